// The engine's CRC-32 against zlib's crc32 over buffers from 64 bytes to 1 MiB; the bit-range form
// on byte-aligned and unaligned starts.

#include "core/files/cCRC.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#ifdef SNOW_HAVE_ZLIB
#include <zlib.h>
#endif

namespace {

// Hashes one shared 1 MiB block of pseudo-random bytes through each CRC routine. The block is
// filled on the first call from a fixed seed, so all benchmarks and runs see the same input, and
// each takes a prefix of it as long as its size argument. Throughput is reported in bytes
// throughout, so the results compare directly.
const std::vector<unsigned char>& Data()
{
    static std::vector<unsigned char> data = [] {
        std::vector<unsigned char> d(1 << 20);
        std::mt19937 rng(7);
        for (auto& b : d) {
            b = static_cast<unsigned char>(rng());
        }
        return d;
    }();
    return data;
}

void BM_CalcBytes(benchmark::State& state)
{
    const auto& data = Data();
    const auto size = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(cCRC::CalcBytes(data.data(), size));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CalcBytes)->RangeMultiplier(4)->Range(64, 1 << 20);

void BM_CalcBitRange(benchmark::State& state)
{
    const auto& data = Data();
    // The size argument is in bytes but Calc takes a bit count: 64 becomes 512.
    const int bits = static_cast<int>(state.range(0)) * 8;
    const int start = static_cast<int>(state.range(1));
    for (auto _ : state) {
        benchmark::DoNotOptimize(cCRC::Calc(data.data(), start, bits, 0xFFFFFFFFu));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
// Each of the three sizes runs with both start bits, making six runs.
BENCHMARK(BM_CalcBitRange)->ArgsProduct({{64, 4096, 1 << 20}, {0, 3}});

#ifdef SNOW_HAVE_ZLIB
void BM_ZlibCrc32(benchmark::State& state)
{
    const auto& data = Data();
    const auto size = static_cast<uInt>(state.range(0));
    for (auto _ : state) {
        // Zero is zlib's starting value for a new checksum.
        benchmark::DoNotOptimize(crc32(0L, data.data(), size));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ZlibCrc32)->RangeMultiplier(4)->Range(64, 1 << 20);
#endif

} // namespace
