// The pixel model: frame buffer, copies, display-list decoding and the rasteriser with its colour channel,
// texture-coordinate generation, TEV, depth, alpha compare and blending stages.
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

#include "platform/gx/GXLinearFilter.h"
#include "platform/gx/GXPixelBlend.h"
#include "platform/gx/GXPixelCopies.h"
#include "platform/gx/GXPixelGeometry.h"
#include "platform/gx/GXPixelQueue.h"
#include "platform/gx/GXPixelRaster.h"
#include "platform/gx/GXPixelRuns.h"
#include "platform/gx/GXPixelSetup.h"
#include "platform/gx/GXPixelShared.h"
#include "platform/gx/GXPixelTev.h"
#include "platform/gx/GXPixelTextures.h"

#include "platform/os/OS.h"

#include <algorithm>
#include <array>
#include <bit>
#if defined(SNOW_GX_DRAW_TALLY)
#include <atomic>
#include <map>
#include <string>
#endif
#include <cmath>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// ---- Display-list decoding ------------------------------------------------------------------------

int ComponentSize(int type)
{
    switch (type) {
    case GX_U8:
    case GX_S8:
        return 1;
    case GX_U16:
    case GX_S16:
        return 2;
    default:
        return 4;
    }
}

class Reader
{
public:
    Reader(const std::uint8_t* p, std::uint32_t size) : m_p(p), m_end(p + size) {}
    bool Has(std::size_t n) const { return static_cast<std::size_t>(m_end - m_p) >= n; }
    bool AtEnd() const { return m_p >= m_end; }
    std::uint8_t U8() { return *m_p++; }
    std::uint16_t U16()
    {
        const std::uint16_t v = Be16(m_p);
        m_p += 2;
        return v;
    }
    void Skip(std::size_t n) { m_p += n; }
    // One component of the given type, scaled by its fraction bits.
    float Component(int type, int fracBits)
    {
        float v = 0.0f;
        switch (type) {
        case GX_U8:
            v = static_cast<float>(m_p[0]);
            break;
        case GX_S8:
            v = static_cast<float>(static_cast<std::int8_t>(m_p[0]));
            break;
        case GX_U16:
            v = static_cast<float>(Be16(m_p));
            break;
        case GX_S16:
            v = static_cast<float>(static_cast<std::int16_t>(Be16(m_p)));
            break;
        default: {
            const std::uint32_t bits = Be32(m_p);
            std::memcpy(&v, &bits, sizeof v);
            m_p += 4;
            return v;
        }
        }
        m_p += ComponentSize(type);
        return std::ldexp(v, -Clamp(fracBits, 0, 31));
    }
    // A colour of the given direct format.
    void Color(int type, std::uint8_t out[4])
    {
        switch (type) {
        case GX_RGB565: {
            const std::uint16_t w = U16();
            out[0] = Expand(w >> 11, 5), out[1] = Expand((w >> 5) & 0x3F, 6), out[2] = Expand(w & 0x1F, 5);
            out[3] = 255;
            break;
        }
        case GX_RGB8:
        case GX_RGBX8:
            out[0] = m_p[0], out[1] = m_p[1], out[2] = m_p[2], out[3] = 255;
            m_p += type == GX_RGB8 ? 3 : 4;
            break;
        case GX_RGBA4: {
            const std::uint16_t w = U16();
            out[0] = Expand(w >> 12, 4), out[1] = Expand((w >> 8) & 0xF, 4), out[2] = Expand((w >> 4) & 0xF, 4);
            out[3] = Expand(w & 0xF, 4);
            break;
        }
        case GX_RGBA6: {
            const std::uint32_t w = (static_cast<std::uint32_t>(m_p[0]) << 16) | (m_p[1] << 8) | m_p[2];
            m_p += 3;
            out[0] = Expand((w >> 18) & 0x3F, 6), out[1] = Expand((w >> 12) & 0x3F, 6);
            out[2] = Expand((w >> 6) & 0x3F, 6), out[3] = Expand(w & 0x3F, 6);
            break;
        }
        default:
            out[0] = m_p[0], out[1] = m_p[1], out[2] = m_p[2], out[3] = m_p[3];
            m_p += 4;
            break;
        }
    }

private:
    const std::uint8_t* m_p;
    const std::uint8_t* m_end;
};

int ColorSize(int type)
{
    switch (type) {
    case GX_RGB565:
    case GX_RGBA4:
        return 2;
    case GX_RGB8:
    case GX_RGBA6:
        return 3;
    default:
        return 4;
    }
}

// Bytes one attribute's data takes, direct in the stream or as one entry of its array.
std::size_t AttributeSize(const State& s, int format, int attr)
{
    const AttrFmt& f = s.vtxAttrFmt[format][attr];
    if (attr <= GX_VA_TEX7MTXIDX) {
        return 1;
    }
    if (attr == GX_VA_POS) {
        return static_cast<std::size_t>(f.count == GX_POS_XY ? 2 : 3) * ComponentSize(f.type);
    }
    if (attr == GX_VA_NRM) {
        return static_cast<std::size_t>(f.count == GX_NRM_NBT ? 9 : 3) * ComponentSize(f.type);
    }
    if (attr == GX_VA_CLR0 || attr == GX_VA_CLR1) {
        return ColorSize(f.type);
    }
    return static_cast<std::size_t>(f.count == GX_TEX_S ? 1 : 2) * ComponentSize(f.type);
}

// Bytes one vertex takes in the stream, and whether all its attributes are direct.
std::size_t VertexSize(const State& s, int format, bool* drawable)
{
    std::size_t size = 0;
    *drawable = true;
    for (int attr = 0; attr < GX_VA_MAX_ATTR; ++attr) {
        const int desc = s.vtxDesc[attr];
        if (desc == GX_NONE) {
            continue;
        }
        if (desc == GX_INDEX8 || desc == GX_INDEX16) {
            size += desc == GX_INDEX8 ? 1 : 2;
            *drawable = false;
            continue;
        }
        size += AttributeSize(s, format, attr);
    }
    return size;
}

// Decodes one attribute's data, direct in the stream or fetched from an array, into v.
void ReadAttribute(const State& s, int format, int attr, Reader& r, InVertex& v)
{
    const AttrFmt& f = s.vtxAttrFmt[format][attr];
    if (attr <= GX_VA_TEX7MTXIDX) {
        r.Skip(1);
    } else if (attr == GX_VA_POS) {
        const int n = f.count == GX_POS_XY ? 2 : 3;
        for (int k = 0; k < n; ++k) {
            v.pos[k] = r.Component(f.type, f.fracBits);
        }
    } else if (attr == GX_VA_NRM) {
        r.Skip(static_cast<std::size_t>(f.count == GX_NRM_NBT ? 9 : 3) * ComponentSize(f.type));
    } else if (attr == GX_VA_CLR0) {
        r.Color(f.type, v.color);
    } else if (attr == GX_VA_CLR1) {
        std::uint8_t unused[4];
        r.Color(f.type, unused);
    } else {
        const int t = attr - GX_VA_TEX0;
        const int n = f.count == GX_TEX_S ? 1 : 2;
        for (int k = 0; k < n; ++k) {
            v.tex[t][k] = r.Component(f.type, f.fracBits);
        }
    }
}

InVertex ReadVertex(const State& s, int format, Reader& r)
{
    InVertex v;
    for (int attr = 0; attr < GX_VA_MAX_ATTR; ++attr) {
        if (s.vtxDesc[attr] == GX_DIRECT) {
            ReadAttribute(s, format, attr, r, v);
        }
    }
    return v;
}

// Whether bytes at p lie wholly in one of the console's memory arenas, where the program's arrays live.
bool InConsoleMemory(const std::uint8_t* p, std::size_t bytes)
{
    const std::uint32_t first = OSCachedToPhysical(p);
    return bytes > 0 && first != OS_PHYSICAL_INVALID &&
           OSCachedToPhysical(p + (bytes - 1)) == first + static_cast<std::uint32_t>(bytes - 1);
}

// A vertex whose attributes may also come through indices into the arrays. Normals (which nothing here uses) are
// not fetched. False when an index leads outside the console's memory: the array was never set, or the index
// runs past all memory, and the vertex cannot be drawn.
bool ReadIndexedVertex(const State& s, int format, Reader& r, InVertex* out)
{
    InVertex v;
    for (int attr = 0; attr < GX_VA_MAX_ATTR; ++attr) {
        const int desc = s.vtxDesc[attr];
        if (desc == GX_DIRECT) {
            ReadAttribute(s, format, attr, r, v);
            continue;
        }
        if (desc != GX_INDEX8 && desc != GX_INDEX16) {
            continue;
        }
        const std::uint32_t index = desc == GX_INDEX8 ? r.U8() : r.U16();
        if (attr == GX_VA_NRM || attr <= GX_VA_TEX7MTXIDX) {
            continue;
        }
        const Array& array = s.arrays[attr];
        const std::size_t bytes = AttributeSize(s, format, attr);
        const auto* base = static_cast<const std::uint8_t*>(array.base);
        if (base == nullptr || array.stride < 0) {
            return false;
        }
        const std::uint8_t* p = base + static_cast<std::size_t>(index) * static_cast<std::size_t>(array.stride);
        if (!InConsoleMemory(p, bytes)) {
            return false;
        }
        Reader fetched(p, static_cast<std::uint32_t>(bytes));
        ReadAttribute(s, format, attr, fetched, v);
    }
    *out = v;
    return true;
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
    return platform::gx::VertexSize(s, format, drawable);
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
    Reader r(list, size);
    // Kept from list to list, like the clip vertices.
    static std::vector<InVertex> vertices;
    while (!r.AtEnd()) {
        const std::uint8_t command = r.U8();
        if (command == 0x00 || command == 0x48) {
            continue; // no-op; vertex-cache invalidation
        }
        if ((command & 0x80) == 0 || (command & 0xF8) == 0x88) {
            ++g_counts.stoppedLists;
            return;
        }
        const int primitive = command & 0xF8;
        const int format = command & 0x07;
        if (!r.Has(2)) {
            ++g_counts.stoppedLists;
            return;
        }
        const std::uint16_t count = r.U16();
        bool drawable = true;
        const std::size_t vertexSize = VertexSize(s, format, &drawable);
        if (!r.Has(vertexSize * count)) {
            ++g_counts.stoppedLists;
            return;
        }
        if (vertexSize == 0) {
            g_counts.skippedVertices += count;
            continue;
        }
        vertices.clear();
        bool fetched = true;
        for (int i = 0; i < count; ++i) {
            InVertex v;
            if (drawable) {
                v = ReadVertex(s, format, r);
            } else if (fetched) {
                fetched = ReadIndexedVertex(s, format, r, &v);
            } else {
                r.Skip(vertexSize);
            }
            vertices.push_back(v);
        }
        if (!fetched) {
            g_counts.skippedVertices += count;
            continue;
        }
        DrawPrimitive(s, primitive, vertices);
    }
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
