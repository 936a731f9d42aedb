// The graphics stand-in's pixel model, each figure against its peer in the same run:
// - the sample disc's map frame as `snowvale` plays it, with rasterising off (a run without /dump_frame) and on
//   (a run that writes its last frame): the time is the wall time per map frame the program's summary reports,
//   "frame_share" that time over a 16.7 ms frame;
// - a full-frame display copy and full-frame texture copies of each copied format against a plain memcpy of
//   the frame's bytes, the limit of any copy;
// - a screen of 10,000 small textured triangles against a plain loop writing as many pixels as they cover
//   ("pixels" per run).

#include "platform/gx/GX.h"
#include "platform/gx/GXControl.h"
#include "platform/gx/MTX.h"
#include "tools/sampledisc/SampleDisc.h"
#include "tools/testsupport/GXPixelSpace.h"
#include "tools/testsupport/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace gx = platform::gx;

namespace {

constexpr double kFrameMs = 16.7;
constexpr std::size_t kFrameBytes = static_cast<std::size_t>(gx::kEfbWidth) * gx::kEfbHeight * 4;

// ---- The sample disc's map frame ------------------------------------------------------------------

// The sample disc, written once for every run of the program.
const std::string& SampleDisc()
{
    static snowtools::TempFolder folder("snow_pixel_bench");
    static const bool written = snowsample::WriteSampleDisc(folder.Path());
    static const std::string none;
    return written ? folder.Path() : none;
}

// Plays frames map frames of the sample disc, writing the last one when dump is set; the wall milliseconds per
// map frame from the program's summary, or a negative value when the run failed.
double PlaySampleDisc(int frames, bool dump)
{
    const std::string& disc = SampleDisc();
    if (disc.empty()) {
        return -1.0;
    }
    std::string command = std::string(SNOW_SNOWVALE) + " /disc=" + disc + " /frames=" + std::to_string(frames);
    if (dump) {
        command += " /dump_frame=" + disc + "/frame.ppm";
    }
    command += " 2>&1";
    std::FILE* run = popen(command.c_str(), "r");
    if (run == nullptr) {
        return -1.0;
    }
    double ms = -1.0;
    char line[4096];
    while (std::fgets(line, sizeof line, run) != nullptr) {
        const char* summary = std::strstr(line, "s of console time; ");
        if (std::strstr(line, "summary:") != nullptr && summary != nullptr) {
            std::sscanf(summary + std::strlen("s of console time; "), "%lf", &ms);
        }
    }
    return pclose(run) == 0 ? ms : -1.0;
}

void BM_SampleMapFrame(benchmark::State& state)
{
    const bool rasterizing = state.range(0) != 0;
    double total = 0.0;
    for (auto _ : state) {
        const double ms = PlaySampleDisc(rasterizing ? 100 : 300, rasterizing);
        if (ms < 0.0) {
            state.SkipWithError("the sample disc did not play");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        total += ms;
    }
    state.counters["frame_share"] = total / static_cast<double>(state.iterations()) / kFrameMs;
}
BENCHMARK(BM_SampleMapFrame)
    ->ArgName("rasterizing")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// ---- Copies ---------------------------------------------------------------------------------------

// A frame buffer of varied colours and depths.
void FillFrame()
{
    gx::Reset();
    gx::SetLogging(false);
    for (int y = 0; y < gx::kEfbHeight; y += 8) {
        for (int x = 0; x < gx::kEfbWidth; x += 8) {
            gx::FillColor(x, y, 8, 8, GXColor{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 99, 200});
            gx::FillDepth(x, y, 8, 8, static_cast<std::uint32_t>(x * 977 + y * 31337));
        }
    }
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
}

void BM_MemcpyFrame(benchmark::State& state)
{
    std::vector<std::uint8_t> from(kFrameBytes, 7);
    std::vector<std::uint8_t> to(kFrameBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kFrameBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFrameBytes));
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond);

void BM_DisplayCopy(benchmark::State& state)
{
    FillFrame();
    GXSetDispCopySrc(0, 0, gx::kEfbWidth, gx::kEfbHeight);
    for (auto _ : state) {
        GXCopyDisp(nullptr, GX_FALSE);
        benchmark::DoNotOptimize(gx::LastDisplayCopy().pixels.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFrameBytes));
    gx::Reset();
}
BENCHMARK(BM_DisplayCopy)->Unit(benchmark::kMicrosecond);

// A clearing display copy, as every frame ends: the copy and the clear of colour and depth.
void BM_DisplayCopyAndClear(benchmark::State& state)
{
    FillFrame();
    GXSetDispCopySrc(0, 0, gx::kEfbWidth, gx::kEfbHeight);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    for (auto _ : state) {
        GXCopyDisp(nullptr, GX_TRUE);
        benchmark::DoNotOptimize(gx::LastDisplayCopy().pixels.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFrameBytes));
    gx::Reset();
}
BENCHMARK(BM_DisplayCopyAndClear)->Unit(benchmark::kMicrosecond);

void BM_TextureCopy(benchmark::State& state)
{
    const auto format = static_cast<_GXTexFmt>(state.range(0));
    FillFrame();
    std::vector<std::uint8_t> texture(kFrameBytes);
    GXSetTexCopySrc(0, 0, gx::kEfbWidth, gx::kEfbHeight);
    GXSetTexCopyDst(gx::kEfbWidth, gx::kEfbHeight, format, GX_FALSE);
    for (auto _ : state) {
        GXCopyTex(texture.data(), GX_FALSE);
        benchmark::DoNotOptimize(texture.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFrameBytes));
    gx::Reset();
}
BENCHMARK(BM_TextureCopy)
    ->ArgName("format")
    ->Arg(GX_TF_RGBA8)
    ->Arg(GX_TF_RGB565)
    ->Arg(GX_TF_Z24X8)
    ->Unit(benchmark::kMicrosecond);

// ---- Triangles ------------------------------------------------------------------------------------

constexpr int kColumns = 100;
constexpr int kRows = 100;

// One display list of 10,000 small triangles over the screen, each half of a 6.4 x 5.28-pixel cell, with
// texture coordinates across an 8 x 8 texture.
std::vector<std::uint8_t> TriangleList()
{
    std::vector<std::uint8_t> bytes;
    const auto put = [&bytes](float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
        }
    };
    const int count = kColumns * kRows * 3;
    for (const int byte : {static_cast<int>(GX_TRIANGLES) | static_cast<int>(GX_VTXFMT2), count >> 8, count}) {
        bytes.push_back(static_cast<std::uint8_t>(byte));
    }
    const float w = static_cast<float>(gx::kEfbWidth) / kColumns;
    const float h = static_cast<float>(gx::kEfbHeight) / kRows;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const float x = static_cast<float>(column) * w;
            const float y = static_cast<float>(row) * h;
            const float corners[3][2] = {{x, y}, {x, y + h}, {x + w, y}};
            for (const auto& corner : corners) {
                put(corner[0]);
                put(corner[1]);
                put(0.0f);
                for (const int byte : {200, column * 2, row * 2, 255}) {
                    bytes.push_back(static_cast<std::uint8_t>(byte));
                }
                put(corner[0] / 80.0f);
                put(corner[1] / 66.0f);
            }
        }
    }
    while (bytes.size() % 32 != 0) {
        bytes.push_back(0);
    }
    return bytes;
}

// Pixel space, the vertex colour modulating a linearly filtered texture.
void TriangleState(GXTexObj* texture)
{
    gx::Reset();
    gx::SetLogging(false);
    snowtools::SetUpPixelSpace();
    GXLoadTexObj(texture, GX_TEXMAP0);
    GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
}

std::uint64_t TrianglePixels()
{
    static const std::uint64_t pixels = [] {
        std::vector<std::uint8_t> texels(8 * 8 * 4, 180);
        GXTexObj texture;
        GXInitTexObj(&texture, texels.data(), 8, 8, GX_TF_RGBA8, GX_REPEAT, GX_REPEAT, GX_FALSE);
        GXInitTexObjLOD(&texture, GX_LINEAR, GX_LINEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
        TriangleState(&texture);
        const std::vector<std::uint8_t> list = TriangleList();
        GXCallDisplayList(list.data(), static_cast<std::uint32_t>(list.size()));
        const std::uint64_t covered = gx::Raster().pixels;
        gx::Reset();
        return covered;
    }();
    return pixels;
}

void BM_SmallTexturedTriangles(benchmark::State& state)
{
    std::vector<std::uint8_t> texels(8 * 8 * 4);
    for (std::size_t i = 0; i < texels.size(); ++i) {
        texels[i] = static_cast<std::uint8_t>(i * 37);
    }
    GXTexObj texture;
    GXInitTexObj(&texture, texels.data(), 8, 8, GX_TF_RGBA8, GX_REPEAT, GX_REPEAT, GX_FALSE);
    GXInitTexObjLOD(&texture, GX_LINEAR, GX_LINEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    TriangleState(&texture);
    gx::SetRasterBands(static_cast<int>(state.range(0)));
    const std::vector<std::uint8_t> list = TriangleList();
    for (auto _ : state) {
        GXCallDisplayList(list.data(), static_cast<std::uint32_t>(list.size()));
        // Draws wait to be filled: each pass is timed to the end of its drawing.
        GXDrawDone();
    }
    state.counters["pixels"] = static_cast<double>(gx::Raster().pixels / state.iterations());
    state.counters["triangles"] = static_cast<double>(gx::Raster().triangles / state.iterations());
    gx::Reset();
}
// With rows in one band, and in one band per core (0).
BENCHMARK(BM_SmallTexturedTriangles)->ArgName("bands")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: a plain loop writing as many pixels as the triangles cover.
void BM_PlainPixelLoop(benchmark::State& state)
{
    const std::uint64_t pixels = TrianglePixels();
    std::vector<std::uint32_t> buffer(static_cast<std::size_t>(gx::kEfbWidth) * gx::kEfbHeight);
    std::uint32_t colour = 0x12345678u;
    for (auto _ : state) {
        for (std::uint64_t i = 0; i < pixels; ++i) {
            buffer[i] = colour;
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
        ++colour;
    }
    state.counters["pixels"] = static_cast<double>(pixels);
}
BENCHMARK(BM_PlainPixelLoop)->Unit(benchmark::kMillisecond);

} // namespace
