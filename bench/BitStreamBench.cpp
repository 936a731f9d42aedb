// Bit-stream throughput: writing and reading a mixed record of widths, compact fields, fixed-point
// floats and raw bytes, the way replication and save data use the streams.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Measures the streams on a buffer in memory. WriteRecord defines the record for both record
// benchmarks: one writes it repeatedly, the other writes it once before timing and then only
// reads. The raw benchmark fills the buffer with byte blocks and reads them back in the same
// iteration.
constexpr int kRecords = 4096;
constexpr int kBufferSize = kRecords * 32;

// BM_ReadRecords repeats these fields by hand, so order, widths and flags must change in both
// places.
void WriteRecord(cOutStream& out, int i)
{
    // A single leading bit puts the fields after it off byte boundaries.
    out.Write(static_cast<unsigned int>(i & 1), 1, false);
    out.Write(static_cast<unsigned int>(i), 32, true);
    out.Write(i - 500, 12, false);
    out.Write(static_cast<float>(i) * 0.25f, 14, 10, true);
    out.Write(static_cast<float>(i) * 1.5f, false);
    out.Write(static_cast<unsigned int>(i & 0xFF), 8, true);
}

void BM_WriteRecords(benchmark::State& state)
{
    std::vector<unsigned char> buffer(kBufferSize);
    for (auto _ : state) {
        cOutStream out(buffer.data(), kBufferSize);
        for (int i = 0; i < kRecords; ++i) {
            WriteRecord(out, i);
        }
        benchmark::DoNotOptimize(out.GetPosition());
        // The size is known only after writing, so the total is built up in each iteration.
        state.SetBytesProcessed(state.bytes_processed() + out.GetByteSize());
    }
}
BENCHMARK(BM_WriteRecords);

void BM_ReadRecords(benchmark::State& state)
{
    std::vector<unsigned char> buffer(kBufferSize);
    cOutStream out(buffer.data(), kBufferSize);
    for (int i = 0; i < kRecords; ++i) {
        WriteRecord(out, i);
    }
    // Reading is limited to the bytes really written, not the whole buffer.
    const int size = out.GetByteSize();
    for (auto _ : state) {
        cInStream in(buffer.data(), size);
        unsigned int u = 0;
        int s = 0;
        float f = 0;
        for (int i = 0; i < kRecords; ++i) {
            in.Read(u, 1, false);
            in.Read(u, 32, true);
            in.Read(s, 12, false);
            in.Read(f, 14, 10, true);
            in.Read(f, false);
            in.Read(u, 8, true);
        }
        benchmark::DoNotOptimize(u + static_cast<unsigned int>(s) + static_cast<unsigned int>(f));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_ReadRecords);

void BM_RawBytes(benchmark::State& state)
{
    std::vector<unsigned char> buffer(kBufferSize);
    std::vector<unsigned char> chunk(static_cast<std::size_t>(state.range(0)), 0x5A);
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        cOutStream out(buffer.data(), kBufferSize);
        // The extra byte makes room for the 3-bit field. With 16-byte blocks, a stream of 131,056
        // bytes stops here, as 131,056 + 17 exceeds 131,072.
        while (!out.HasOverflowed() && out.GetByteSize() + count + 1 <= kBufferSize) {
            out.Write(1u, 3, false);
            out.WriteRaw(count, chunk.data());
        }
        cInStream in(buffer.data(), out.GetByteSize());
        unsigned int lead = 0;
        while (in.GetRemainingBits() >= 8 * (count + 1)) {
            in.Read(lead, 3, false);
            in.ReadRaw(count, chunk.data());
        }
        benchmark::DoNotOptimize(lead);
        // Doubled because each byte is both written and read.
        state.SetBytesProcessed(state.bytes_processed() + 2 * out.GetByteSize());
    }
}
BENCHMARK(BM_RawBytes)->Arg(16)->Arg(1024);

} // namespace
