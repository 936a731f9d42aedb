// The pixel model: the frame buffer, the model's side of the recorder's calls and the test controls. Its parts:
// GXPixelLists decodes display lists; GXPixelGeometry transforms, lights and clips vertices; GXPixelQueue gathers
// the triangles in batches (GXPixelBatch) and runs batches and copies in order beside the caller; GXPixelSetup
// resolves a draw's state once; GXPixelRaster walks a triangle's edges and gathers its covered pixels into runs;
// GXPixelRuns shades runs through the texture environment (GXPixelTev) with texels from GXPixelRunTexels and
// GXPixelTextures, then blends, fogs and writes them (GXPixelBlend); GXPixelCopies makes the copies and clears.
//
// Geometry: positions go through the current position matrix and the projection into clip space, are
// clipped against the near and far planes and a guard band, mapped through the viewport and snapped to
// sixteenths of a pixel; triangles are filled by exact edge functions at pixel centres with a top-left rule,
// so that triangles sharing an edge never draw a pixel twice. Front faces run clockwise as seen on the screen:
// the engine's geometry turns the faces it shows counter-clockwise towards the viewer (its screen quads too),
// and the culling of ordinary geometry (GX_CULL_FRONT) removes those turned away.
//
// Speed: what depends only on the state is resolved once per drawn primitive list (texture readers, TEV
// arguments, the alpha test, fog and depth set-up), each row of a triangle is cut to the span its edges let
// through with integer arithmetic, and copies and clears go row by row. Per pixel the attributes are still
// evaluated from the exact edge values with the same double arithmetic as always (two pixels side by side in a
// vector's lanes), so that every texel choice and rounding, and with them the pictures, stay exactly as they
// were; a row's covered pixels are then shaded together in runs, each TEV stage over the whole run. The
// triangles of many draws are set up and queued, then filled together in bands of rows on worker threads when
// something needs the pixels: a pixel belongs to one band and sees the triangles in their order, so any number of
// bands and any batch draws the same picture.

#include "platform/gx/GXPixelModel.h"

#include "platform/gx/GXPixelCopies.h"
#include "platform/gx/GXPixelGeometry.h"
#include "platform/gx/GXPixelLists.h"
#include "platform/gx/GXPixelQueue.h"
#include "platform/gx/GXPixelShared.h"
#include "platform/gx/GXPixelTextures.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace platform::gx::pixel {

GXColor g_color[kPixels];
std::uint32_t g_depth[kPixels];
Image g_displayCopy;
bool g_rasterizing = true;
bool g_shading = true;
int g_bands = 0;
bool g_deferFill = true;
bool g_overlapCopies = false;
RasterCounts g_counts;

} // namespace platform::gx::pixel

namespace platform::gx {

using namespace pixel;

namespace {

bool Inside(int x, int y)
{
    return x >= 0 && y >= 0 && x < kEfbWidth && y < kEfbHeight;
}

// The pixel as the current format reads it.
GXColor EffectiveColor(const State& s, int index)
{
    GXColor c = g_color[index];
    if (!HasAlpha(s)) {
        c.a = 255;
    }
    return c;
}

// Immediate mode.
struct Immediate
{
    bool active = false;
    int primitive = 0;
    int format = 0;
    std::uint32_t count = 0;
    std::vector<InVertex> vertices;
} g_immediate;

bool WriteFile(const char* path, const std::string& header, const std::vector<std::uint8_t>& data)
{
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr) {
        return false;
    }
    bool ok = std::fwrite(header.data(), 1, header.size(), f) == header.size() &&
              std::fwrite(data.data(), 1, data.size(), f) == data.size();
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

std::string Header(const char* magic, int w, int h, int maxValue)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s\n%d %d\n%d\n", magic, w, h, maxValue);
    return text;
}

} // namespace

// ---- Test controls --------------------------------------------------------------------------------

GXColor ReadColor(int x, int y)
{
    FillQueued();
    if (!Inside(x, y)) {
        return GXColor{0, 0, 0, 0};
    }
    return EffectiveColor(GetState(), y * kEfbWidth + x);
}

std::uint32_t ReadDepth(int x, int y)
{
    FillQueued();
    return Inside(x, y) ? g_depth[y * kEfbWidth + x] : 0;
}

void FillColor(int x, int y, int width, int height, GXColor color)
{
    FillQueued();
    const int x0 = std::max(x, 0);
    const int x1 = std::min(x + width, kEfbWidth);
    for (int j = std::max(y, 0); j < std::min(y + height, kEfbHeight) && x0 < x1; ++j) {
        std::fill(g_color + j * kEfbWidth + x0, g_color + j * kEfbWidth + x1, color);
    }
}

void FillDepth(int x, int y, int width, int height, std::uint32_t depth)
{
    FillQueued();
    const int x0 = std::max(x, 0);
    const int x1 = std::min(x + width, kEfbWidth);
    for (int j = std::max(y, 0); j < std::min(y + height, kEfbHeight) && x0 < x1; ++j) {
        std::fill(g_depth + j * kEfbWidth + x0, g_depth + j * kEfbWidth + x1, depth & kMaxDepth);
    }
}

const Image& LastDisplayCopy()
{
    FillQueued();
    return g_displayCopy;
}

bool WriteColorPPM(const char* path)
{
    FillQueued();
    std::vector<std::uint8_t> data;
    data.reserve(static_cast<std::size_t>(kPixels) * 3);
    for (int i = 0; i < kPixels; ++i) {
        data.push_back(g_color[i].r);
        data.push_back(g_color[i].g);
        data.push_back(g_color[i].b);
    }
    return WriteFile(path, Header("P6", kEfbWidth, kEfbHeight, 255), data);
}

bool WriteAlphaPGM(const char* path)
{
    FillQueued();
    std::vector<std::uint8_t> data;
    data.reserve(kPixels);
    const State& s = GetState();
    for (int i = 0; i < kPixels; ++i) {
        data.push_back(EffectiveColor(s, i).a);
    }
    return WriteFile(path, Header("P5", kEfbWidth, kEfbHeight, 255), data);
}

bool WriteDepthPGM(const char* path)
{
    FillQueued();
    std::vector<std::uint8_t> data;
    data.reserve(static_cast<std::size_t>(kPixels) * 2);
    for (int i = 0; i < kPixels; ++i) {
        data.push_back(static_cast<std::uint8_t>(g_depth[i] >> 16));
        data.push_back(static_cast<std::uint8_t>(g_depth[i] >> 8));
    }
    return WriteFile(path, Header("P5", kEfbWidth, kEfbHeight, 65535), data);
}

bool WriteDisplayCopyPPM(const char* path)
{
    FillQueued();
    if (g_displayCopy.width <= 0 || g_displayCopy.height <= 0) {
        return false;
    }
    std::vector<std::uint8_t> data;
    data.reserve(g_displayCopy.pixels.size() * 3);
    for (const GXColor& c : g_displayCopy.pixels) {
        data.push_back(c.r);
        data.push_back(c.g);
        data.push_back(c.b);
    }
    return WriteFile(path, Header("P6", g_displayCopy.width, g_displayCopy.height, 255), data);
}

GXColor ReadTexel(const void* image, int width, int height, int format, int x, int y)
{
    // The image may be a copy's destination.
    FillQueued();
    if (image == nullptr || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF || x < 0 || y < 0 ||
        x >= width || y >= height) {
        return GXColor{0, 0, 0, 0};
    }
    return ReaderOf(format)(static_cast<const std::uint8_t*>(image), static_cast<std::size_t>(width), x, y);
}

void SetRasterizing(bool on)
{
    FillQueued();
    g_rasterizing = on;
}

bool IsRasterizing()
{
    return g_rasterizing;
}

void SetShading(bool on)
{
    FillQueued();
    g_shading = on;
}

void SetRasterBands(int bands)
{
    FillQueued();
    g_bands = std::clamp(bands, 0, 8);
}

void SetDeferredFill(bool on)
{
    FillQueued();
    g_deferFill = on;
}

void SetOverlappedCopies(bool on)
{
    FillQueued();
    g_overlapCopies = on;
}

const RasterCounts& Raster()
{
    // The pixel count grows as the waiting draws are filled.
    FillQueued();
    return g_counts;
}

// ---- The model's side of the calls ----------------------------------------------------------------

namespace model {

void Reset()
{
    // Whatever still waits would only be cleared away.
    DropQueued();
    std::memset(g_color, 0, sizeof g_color);
    std::memset(g_depth, 0, sizeof g_depth);
    g_displayCopy = Image{};
    g_rasterizing = true;
    g_shading = true;
    g_bands = 0;
    g_deferFill = true;
    g_overlapCopies = false;
    g_counts = RasterCounts{};
    g_immediate = Immediate{};
}

void CopyDisplay(const State& s, bool clear)
{
#if defined(SNOW_GX_DRAW_TALLY)
    ++g_tally.frames;
#endif
    // Without rasterising nothing is drawn, and nothing reads the picture: the copy and its clear would only
    // move the clear colour about. The call is still logged and counted.
    if (!g_rasterizing) {
        return;
    }
    auto copy = std::make_unique<CopyCommand>();
    copy->state = s;
    copy->display = true;
    copy->clear = clear;
    HandOver(std::move(copy));
}

void CopyTexture(const State& s, void* dest, bool clear)
{
    // As for the display copy: a run that draws nothing copies and clears no pixels.
    if (!g_rasterizing) {
        return;
    }
    auto copy = std::make_unique<CopyCommand>();
    copy->state = s;
    copy->dest = dest;
    copy->clear = clear;
    copy->shading = g_shading;
    HandOver(std::move(copy));
}

std::size_t VertexSize(const State& s, int format, bool* drawable)
{
    return pixel::VertexSize(s, format, drawable);
}

void FinishDrawing()
{
    FillQueued();
}

void SyncPixels()
{
    if (!g_overlapCopies) {
        FillQueued();
    }
}

void CallDisplayList(const State& s, const std::uint8_t* list, std::uint32_t size)
{
    if (!g_rasterizing || list == nullptr) {
        return;
    }
    DrawList(s, list, size);
}

void BeginImmediate(const State& s, int primitive, int format, std::uint32_t count)
{
    (void)s;
    g_immediate.active = true;
    g_immediate.primitive = primitive;
    g_immediate.format = format;
    g_immediate.count = count;
    g_immediate.vertices.clear();
}

void ImmediatePosition(const State& s, float x, float y, float z)
{
    (void)s;
    if (!g_immediate.active || g_immediate.vertices.size() >= 0x10000) {
        return;
    }
    InVertex v;
    v.pos[0] = x;
    v.pos[1] = y;
    v.pos[2] = z;
    g_immediate.vertices.push_back(v);
}

void ImmediateColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    if (g_immediate.active && !g_immediate.vertices.empty()) {
        std::uint8_t* c = g_immediate.vertices.back().color;
        c[0] = r, c[1] = g, c[2] = b, c[3] = a;
    }
}

void ImmediateTexCoord(float s, float t)
{
    if (g_immediate.active && !g_immediate.vertices.empty()) {
        g_immediate.vertices.back().tex[0][0] = s;
        g_immediate.vertices.back().tex[0][1] = t;
    }
}

void EndImmediate(const State& s)
{
    if (!g_immediate.active) {
        return;
    }
    g_immediate.active = false;
    if (!g_rasterizing) {
        return;
    }
    if (g_immediate.vertices.size() != g_immediate.count) {
        g_counts.skippedVertices += g_immediate.vertices.size();
        return;
    }
    DrawPrimitive(s, g_immediate.primitive, g_immediate.vertices);
}

} // namespace model
} // namespace platform::gx
