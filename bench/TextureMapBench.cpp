// Reading a texture map with a large image (a 1024 x 1024 compressed colour image with its mipmap levels and an
// alpha image of the same size: 1,398,112 bytes) from a file in memory (a disc folder under /dev/shm where the
// host has it), against the peer: memcpy of the same bytes. The read opens the file, reads the blocks, allocates
// both images in the graphics-data pool, reads them in and stores them from the cache; the texture is then
// destroyed, which gives the images back. "ratio" is the read's time over the copy's, measured in the same run.

#include "core/files/cFile.h"
#include "core/files/cFileSystem.h"
#include "core/memory/cMemPool.h"
#include "engine/render/texture/eTextureMap.h"
#include "engine/render/video/eGraphicsData.h"
#include "platform/disc/DVDControl.h"
#include "tools/testsupport/ChunkFileWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Mipmap levels of a 1024 x 1024 image at half a byte per texel, largest first.
constexpr int kLevels = 11;
constexpr std::uint32_t ImageBytes()
{
    std::uint32_t bytes = 0;
    for (int i = 0, side = 1024; i < kLevels; ++i, side /= 2) {
        const std::uint32_t blocks = side < 8 ? 8 : static_cast<std::uint32_t>(side);
        bytes += blocks * blocks / 2;
    }
    return bytes;
}
constexpr std::uint32_t kImageBytes = ImageBytes();

// The disc folder with the one texture file, written once.
struct Disc
{
    Disc()
    {
        for (const char* base : {"/dev/shm", "/tmp"}) {
            std::string pattern = std::string(base) + "/snow_bench_texture_XXXXXX";
            if (mkdtemp(pattern.data()) != nullptr) {
                root = pattern;
                break;
            }
        }
        if (root.empty()) {
            std::abort();
        }
        snowtools::ChunkFileWriter w;
        w.Header();
        w.BeginBlock(3);
        w.BeginBlock(2);
        w.BeginBlock(2);
        w.BeginBlock(1);
        w.Name("Snowfield");
        w.EndBlock();
        w.U16(0);
        w.EndBlock();
        w.U8(1);
        w.U8(0);
        w.U8(1);
        w.S16(1024);
        w.S16(1024);
        w.EndBlock();
        w.Bool(true);
        w.U8(255);
        w.BeginBlock(1);
        w.U8(1);
        w.S32(kLevels);
        w.S32(static_cast<std::int32_t>(kImageBytes));
        w.S32(static_cast<std::int32_t>(kImageBytes));
        std::vector<std::uint8_t> image(kImageBytes);
        for (std::size_t i = 0; i < image.size(); ++i) {
            image[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
        }
        w.Bytes(image.data(), image.size());
        w.Bytes(image.data(), image.size());
        w.EndBlock();
        w.EndBlock();
        if (!w.WriteFile(root + "/snowfield.txr")) {
            std::abort();
        }
        platform::disc::SetRoot(root.c_str());
        cFileSystem::Initialize(nullptr);
    }
    ~Disc()
    {
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
    std::string root;
};

Disc& TheDisc()
{
    static Disc s_disc;
    return s_disc;
}

struct Pools
{
    Pools() { loading.SetValue(eGraphicsData::kPoolKey, &graphics); }
    cDynamicMemPool graphics{"BenchGraphics", 4u * kImageBytes, 0};
    cDynamicMemPool loading{"BenchLoading", 0x10000, 0};
};

double ReadSeconds(Pools& pools)
{
    const auto start = std::chrono::steady_clock::now();
    cFile file;
    if (!file.Open("/snowfield.txr")) {
        std::abort();
    }
    eTextureMap* map = static_cast<eTextureMap*>(eTextureMap::New(&pools.loading, nullptr));
    if (map == nullptr || !map->Read(file, &pools.loading) || map->m_pData == nullptr) {
        std::abort();
    }
    benchmark::DoNotOptimize(map->m_pData->m_pAlphaImage);
    delete map;
    file.Close(false);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double CopySeconds(const std::vector<std::uint8_t>& source, std::vector<std::uint8_t>& destination)
{
    const auto start = std::chrono::steady_clock::now();
    std::memcpy(destination.data(), source.data(), source.size());
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_TextureMapRead(benchmark::State& state)
{
    TheDisc();
    Pools pools;
    std::vector<std::uint8_t> source(2u * kImageBytes, 0x5A);
    std::vector<std::uint8_t> destination(2u * kImageBytes);
    double read = 0.0;
    double copy = 0.0;
    for (auto _ : state) {
        const double seconds = ReadSeconds(pools);
        state.SetIterationTime(seconds);
        read += seconds;
        copy += CopySeconds(source, destination);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * kImageBytes);
    state.counters["ratio"] = copy > 0.0 ? read / copy : 0.0;
}

void BM_MemcpySameBytes(benchmark::State& state)
{
    std::vector<std::uint8_t> source(2u * kImageBytes, 0x5A);
    std::vector<std::uint8_t> destination(2u * kImageBytes);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * kImageBytes);
}

} // namespace

BENCHMARK(BM_TextureMapRead)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMicrosecond);
