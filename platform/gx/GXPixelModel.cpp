// The pixel model: frame buffer, copies, display-list decoding and the rasteriser with its colour channel,
// texture-coordinate generation, TEV, depth, alpha compare and blending stages.
//
// Geometry: positions go through the current position matrix and the projection into clip space, are
// clipped against the near and far planes and a guard band, mapped through the viewport and snapped to
// sixteenths of a pixel; triangles are filled by exact edge functions at pixel centres with a top-left rule,
// so that triangles sharing an edge never draw a pixel twice. Front faces run counter-clockwise as seen on
// the screen, as the engine's screen quads do.

#include "platform/gx/GXPixelModel.h"

#include "platform/os/OS.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform::gx {
namespace {

constexpr int kPixels = kEfbWidth * kEfbHeight;

GXColor g_color[kPixels];
std::uint32_t g_depth[kPixels];
Image g_displayCopy;
bool g_rasterizing = true;
bool g_shading = true;
RasterCounts g_counts;

bool HasAlpha(const State& s)
{
    return s.pixelFormat == GX_PF_RGBA6_Z24;
}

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

int Clamp(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

std::uint8_t Byte(int v)
{
    return static_cast<std::uint8_t>(Clamp(v, 0, 255));
}

// A float to an integer without undefined behaviour for huge or non-finite values.
long long SafeFloor(double v)
{
    if (!std::isfinite(v)) {
        return 0;
    }
    v = std::clamp(v, -1.0e12, 1.0e12);
    return static_cast<long long>(std::floor(v));
}

// ---- Textures ------------------------------------------------------------------------------------

std::uint16_t Be16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::uint32_t Be32(const std::uint8_t* p)
{
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

std::uint8_t Expand(unsigned v, int bits)
{
    switch (bits) {
    case 3:
        return static_cast<std::uint8_t>((v << 5) | (v << 2) | (v >> 1));
    case 4:
        return static_cast<std::uint8_t>((v << 4) | v);
    case 5:
        return static_cast<std::uint8_t>((v << 3) | (v >> 2));
    case 6:
        return static_cast<std::uint8_t>((v << 2) | (v >> 4));
    default:
        return static_cast<std::uint8_t>(v);
    }
}

// Texel (x, y) of a compressed image: 8 x 8 blocks in rows, each four 4 x 4 sub-blocks (left to right, top
// to bottom) of two RGB565 end colours and sixteen 2-bit indices, the first texel's in the top bits. With the
// first end colour above the second the two others lie a third and two thirds of the way between them;
// otherwise one lies half way and the last is transparent black.
GXColor CompressedTexel(const std::uint8_t* image, int width, int x, int y)
{
    const std::size_t blocksPerRow = (static_cast<std::size_t>(width) + 7) / 8;
    const std::size_t block = static_cast<std::size_t>(y / 8) * blocksPerRow + static_cast<std::size_t>(x / 8);
    const std::size_t sub = static_cast<std::size_t>((y % 8) / 4) * 2 + static_cast<std::size_t>((x % 8) / 4);
    const std::uint8_t* p = image + block * 32 + sub * 8;
    const std::uint16_t c0 = Be16(p);
    const std::uint16_t c1 = Be16(p + 2);
    const int shift = 30 - 2 * ((y % 4) * 4 + (x % 4));
    const unsigned index = (Be32(p + 4) >> shift) & 3u;
    const int e0[3] = {Expand(c0 >> 11, 5), Expand((c0 >> 5) & 0x3F, 6), Expand(c0 & 0x1F, 5)};
    const int e1[3] = {Expand(c1 >> 11, 5), Expand((c1 >> 5) & 0x3F, 6), Expand(c1 & 0x1F, 5)};
    int rgb[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        switch (index) {
        case 0:
            rgb[i] = e0[i];
            break;
        case 1:
            rgb[i] = e1[i];
            break;
        case 2:
            rgb[i] = c0 > c1 ? (2 * e0[i] + e1[i]) / 3 : (e0[i] + e1[i]) / 2;
            break;
        default:
            rgb[i] = c0 > c1 ? (e0[i] + 2 * e1[i]) / 3 : 0;
            break;
        }
    }
    const std::uint8_t alpha = index == 3 && c0 <= c1 ? 0 : 255;
    return GXColor{static_cast<std::uint8_t>(rgb[0]), static_cast<std::uint8_t>(rgb[1]),
                   static_cast<std::uint8_t>(rgb[2]), alpha};
}

// Texel (x, y), both inside the image.
GXColor Texel(const GXTexObj& t, int x, int y)
{
    const auto* image = static_cast<const std::uint8_t*>(t.image);
    const std::size_t i = static_cast<std::size_t>(y) * t.width + static_cast<std::size_t>(x);
    switch (t.format) {
    case GX_TF_I4: {
        const std::uint8_t b = image[i / 2];
        const std::uint8_t v = Expand((i % 2) == 0 ? (b >> 4) : (b & 0xF), 4);
        return GXColor{v, v, v, v};
    }
    case GX_TF_I8:
        return GXColor{image[i], image[i], image[i], image[i]};
    case GX_TF_IA4: {
        const std::uint8_t v = Expand(image[i] & 0xF, 4);
        return GXColor{v, v, v, Expand(image[i] >> 4, 4)};
    }
    case GX_TF_IA8:
        return GXColor{image[2 * i + 1], image[2 * i + 1], image[2 * i + 1], image[2 * i]};
    case GX_TF_RGB565: {
        const std::uint16_t w = Be16(image + 2 * i);
        return GXColor{Expand(w >> 11, 5), Expand((w >> 5) & 0x3F, 6), Expand(w & 0x1F, 5), 255};
    }
    case GX_TF_RGB5A3: {
        const std::uint16_t w = Be16(image + 2 * i);
        if ((w & 0x8000) != 0) {
            return GXColor{Expand((w >> 10) & 0x1F, 5), Expand((w >> 5) & 0x1F, 5), Expand(w & 0x1F, 5), 255};
        }
        return GXColor{Expand((w >> 8) & 0xF, 4), Expand((w >> 4) & 0xF, 4), Expand(w & 0xF, 4),
                       Expand((w >> 12) & 0x7, 3)};
    }
    case GX_TF_RGBA8:
        return GXColor{image[4 * i], image[4 * i + 1], image[4 * i + 2], image[4 * i + 3]};
    case GX_TF_Z8:
        return GXColor{image[i], image[i], image[i], 255};
    case GX_TF_Z16: {
        const std::uint16_t w = Be16(image + 2 * i);
        return GXColor{static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w), 0, 255};
    }
    case GX_TF_Z24X8: {
        const std::uint32_t w = Be32(image + 4 * i);
        return GXColor{static_cast<std::uint8_t>(w >> 16), static_cast<std::uint8_t>(w >> 8),
                       static_cast<std::uint8_t>(w), 255};
    }
    case GX_TF_CMPR:
        return CompressedTexel(image, t.width, x, y);
    default:
        return GXColor{0, 0, 0, 0};
    }
}

int Wrap(long long v, int n, int mode)
{
    if (n <= 0) {
        return 0;
    }
    switch (mode) {
    case GX_REPEAT: {
        long long m = v % n;
        return static_cast<int>(m < 0 ? m + n : m);
    }
    case GX_MIRROR: {
        long long m = v % (2LL * n);
        if (m < 0) {
            m += 2LL * n;
        }
        return static_cast<int>(m < n ? m : 2LL * n - 1 - m);
    }
    default:
        return static_cast<int>(std::clamp<long long>(v, 0, n - 1));
    }
}

bool Linear(int filter)
{
    return filter == GX_LINEAR || filter == GX_LIN_MIP_NEAR || filter == GX_LIN_MIP_LIN;
}

// The texture at normalised (s, t); level 0 only, filtered by the magnification filter.
GXColor Sample(const GXTexObj& t, float s, float tc)
{
    if (t.image == nullptr || t.width == 0 || t.height == 0) {
        return GXColor{0, 0, 0, 0};
    }
    const double u = static_cast<double>(s) * t.width;
    const double v = static_cast<double>(tc) * t.height;
    if (!Linear(t.magFilter)) {
        return Texel(t, Wrap(SafeFloor(u), t.width, t.wrapS), Wrap(SafeFloor(v), t.height, t.wrapT));
    }
    const double fu = std::isfinite(u) ? u - 0.5 : 0.0;
    const double fv = std::isfinite(v) ? v - 0.5 : 0.0;
    const long long x0 = SafeFloor(fu);
    const long long y0 = SafeFloor(fv);
    const double ax = std::clamp(fu - static_cast<double>(x0), 0.0, 1.0);
    const double ay = std::clamp(fv - static_cast<double>(y0), 0.0, 1.0);
    const int xa = Wrap(x0, t.width, t.wrapS);
    const int xb = Wrap(x0 + 1, t.width, t.wrapS);
    const int ya = Wrap(y0, t.height, t.wrapT);
    const int yb = Wrap(y0 + 1, t.height, t.wrapT);
    const GXColor c00 = Texel(t, xa, ya);
    const GXColor c10 = Texel(t, xb, ya);
    const GXColor c01 = Texel(t, xa, yb);
    const GXColor c11 = Texel(t, xb, yb);
    auto mix = [&](std::uint8_t p00, std::uint8_t p10, std::uint8_t p01, std::uint8_t p11) {
        const double top = p00 + (p10 - p00) * ax;
        const double bottom = p01 + (p11 - p01) * ax;
        return Byte(static_cast<int>(std::lround(top + (bottom - top) * ay)));
    };
    return GXColor{mix(c00.r, c10.r, c01.r, c11.r), mix(c00.g, c10.g, c01.g, c11.g), mix(c00.b, c10.b, c01.b, c11.b),
                   mix(c00.a, c10.a, c01.a, c11.a)};
}

// The raw depth texel at (s, t), nearest, in the depth texture's format.
std::uint32_t SampleDepth(const GXTexObj& t, int format, float s, float tc)
{
    if (t.image == nullptr || t.width == 0 || t.height == 0) {
        return 0;
    }
    const int x = Wrap(SafeFloor(static_cast<double>(s) * t.width), t.width, t.wrapS);
    const int y = Wrap(SafeFloor(static_cast<double>(tc) * t.height), t.height, t.wrapT);
    const auto* image = static_cast<const std::uint8_t*>(t.image);
    const std::size_t i = static_cast<std::size_t>(y) * t.width + static_cast<std::size_t>(x);
    switch (format) {
    case GX_TF_Z8:
        return image[i];
    case GX_TF_Z16:
        return Be16(image + 2 * i);
    default:
        return Be32(image + 4 * i) & kMaxDepth;
    }
}

// ---- Vertices ------------------------------------------------------------------------------------

constexpr int kTexCoords = 8;

// A vertex as the stream gives it.
struct InVertex
{
    float pos[3] = {0.0f, 0.0f, 0.0f};
    std::uint8_t color[4] = {255, 255, 255, 255};
    float tex[kTexCoords][2] = {};
};

// A vertex ready for clipping: clip position and every attribute interpolated across the primitive.
struct ClipVertex
{
    float clip[4];
    float chan[2][4];        // colour channels 0 and 1, red, green, blue, alpha on 0-255
    float tc[kTexCoords][3]; // generated s, t, q
};

// A clipped vertex on the screen.
struct ScreenVertex
{
    long long x, y; // sixteenths of a pixel
    double z;       // normalised depth 0-1
    double invW;
    const ClipVertex* v;
};

// The 3 x 4 matrix of an identifier (identity when the identifier names nothing loaded).
void MatrixRows(const Matrix* table, std::uint32_t id, std::uint32_t first, float out[3][4])
{
    const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    std::memcpy(out, identity, sizeof identity);
    if (id < first || (id - first) % 3 != 0 || (id - first) / 3 >= 10) {
        return;
    }
    const Matrix& m = table[(id - first) / 3];
    if (m.loaded) {
        std::memcpy(out, m.m, sizeof m.m);
    }
}

// Colour channel output for one of colour / alpha: material x clamp(ambient + lights). Lights that need
// normals (diffuse or specular functions) contribute nothing: the direct formats here carry no normals.
int Channel(const State& s, const ChanCtrl& ctrl, int chan, int component, const std::uint8_t vertex[4])
{
    const GXColor& matReg = s.matColor[chan];
    const GXColor& ambReg = s.ambColor[chan];
    const std::uint8_t matRegC[4] = {matReg.r, matReg.g, matReg.b, matReg.a};
    const std::uint8_t ambRegC[4] = {ambReg.r, ambReg.g, ambReg.b, ambReg.a};
    const int mat = ctrl.matSrc == GX_SRC_VTX ? vertex[component] : matRegC[component];
    if (!ctrl.enable) {
        return mat;
    }
    int sum = ctrl.ambSrc == GX_SRC_VTX ? vertex[component] : ambRegC[component];
    if (ctrl.diffuse == GX_DF_NONE && ctrl.attenuation == GX_AF_NONE) {
        for (int i = 0; i < 8; ++i) {
            if ((ctrl.lightMask & (1u << i)) != 0) {
                const GXColor& lc = s.lights[i].color;
                const std::uint8_t l[4] = {lc.r, lc.g, lc.b, lc.a};
                sum += l[component];
            }
        }
    }
    return (mat * Clamp(sum, 0, 255) + 127) / 255;
}

ClipVertex Transform(const State& s, const InVertex& in)
{
    ClipVertex out{};
    float m[3][4];
    MatrixRows(s.posMtx, s.currentMtx, GX_PNMTX0, m);
    float v[3];
    for (int r = 0; r < 3; ++r) {
        v[r] = m[r][0] * in.pos[0] + m[r][1] * in.pos[1] + m[r][2] * in.pos[2] + m[r][3];
    }
    const float* p = s.projection;
    if (s.projectionType == GX_PERSPECTIVE) {
        out.clip[0] = p[0] * v[0] + p[1] * v[2];
        out.clip[1] = p[2] * v[1] + p[3] * v[2];
        out.clip[2] = p[4] * v[2] + p[5];
        out.clip[3] = -v[2];
    } else {
        out.clip[0] = p[0] * v[0] + p[1];
        out.clip[1] = p[2] * v[1] + p[3];
        out.clip[2] = p[4] * v[2] + p[5];
        out.clip[3] = 1.0f;
    }

    const ChanCtrl* colour[2] = {&s.color0, &s.color1};
    const ChanCtrl* alpha[2] = {&s.alpha0, &s.alpha1};
    for (int c = 0; c < 2; ++c) {
        if (c >= s.numChans) {
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            out.chan[c][k] = static_cast<float>(Channel(s, *colour[c], c, k, in.color));
        }
        out.chan[c][3] = static_cast<float>(Channel(s, *alpha[c], c, 3, in.color));
    }

    for (int g = 0; g < s.numTexGens && g < kTexCoords; ++g) {
        const TexGen& gen = s.texGens[g];
        float src[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        if (gen.source >= GX_TG_TEX0 && gen.source <= GX_TG_TEX7) {
            src[0] = in.tex[gen.source - GX_TG_TEX0][0];
            src[1] = in.tex[gen.source - GX_TG_TEX0][1];
        } else if (gen.source == GX_TG_POS) {
            src[0] = in.pos[0];
            src[1] = in.pos[1];
            src[2] = in.pos[2];
        }
        float tm[3][4];
        MatrixRows(s.texMtx, gen.matrix, GX_TEXMTX0, tm);
        if (gen.type == GX_TG_MTX2x4 || gen.type == GX_TG_MTX3x4) {
            for (int r = 0; r < 3; ++r) {
                out.tc[g][r] = tm[r][0] * src[0] + tm[r][1] * src[1] + tm[r][2] * src[2] + tm[r][3] * src[3];
            }
            if (gen.type == GX_TG_MTX2x4) {
                out.tc[g][2] = 1.0f;
            }
        } else {
            out.tc[g][0] = src[0];
            out.tc[g][1] = src[1];
            out.tc[g][2] = 1.0f;
        }
    }
    return out;
}

ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, float t)
{
    ClipVertex r;
    const float* fa = &a.clip[0];
    const float* fb = &b.clip[0];
    float* fr = &r.clip[0];
    constexpr int n = sizeof(ClipVertex) / sizeof(float);
    static_assert(sizeof(ClipVertex) == n * sizeof(float), "a clip vertex is only floats");
    for (int i = 0; i < n; ++i) {
        fr[i] = fa[i] + (fb[i] - fa[i]) * t;
    }
    return r;
}

// ---- Per-pixel stages -----------------------------------------------------------------------------

bool Compare(int func, std::uint32_t value, std::uint32_t ref)
{
    switch (func) {
    case GX_NEVER:
        return false;
    case GX_LESS:
        return value < ref;
    case GX_EQUAL:
        return value == ref;
    case GX_LEQUAL:
        return value <= ref;
    case GX_GREATER:
        return value > ref;
    case GX_NEQUAL:
        return value != ref;
    case GX_GEQUAL:
        return value >= ref;
    default:
        return true;
    }
}

bool AlphaPasses(const State& s, int alpha)
{
    const auto a = static_cast<std::uint32_t>(alpha);
    const bool p0 = Compare(s.alphaComp0, a, s.alphaRef0);
    const bool p1 = Compare(s.alphaComp1, a, s.alphaRef1);
    switch (s.alphaOp) {
    case GX_AOP_OR:
        return p0 || p1;
    case GX_AOP_XOR:
        return p0 != p1;
    case GX_AOP_XNOR:
        return p0 == p1;
    default:
        return p0 && p1;
    }
}

struct Rgba
{
    int c[4];
};

Rgba ToRgba(const GXColor& c)
{
    return Rgba{{c.r, c.g, c.b, c.a}};
}

Rgba Swap(const Rgba& in, const int table[4])
{
    Rgba out;
    for (int i = 0; i < 4; ++i) {
        out.c[i] = in.c[Clamp(table[i], 0, 3)];
    }
    return out;
}

int ColorArg(int arg, int k, const Rgba reg[4], const Rgba& tex, const Rgba& ras)
{
    switch (arg) {
    case GX_CC_CPREV:
        return reg[0].c[k];
    case GX_CC_APREV:
        return reg[0].c[3];
    case GX_CC_C0:
        return reg[1].c[k];
    case GX_CC_A0:
        return reg[1].c[3];
    case GX_CC_C1:
        return reg[2].c[k];
    case GX_CC_A1:
        return reg[2].c[3];
    case GX_CC_C2:
        return reg[3].c[k];
    case GX_CC_A2:
        return reg[3].c[3];
    case GX_CC_TEXC:
        return tex.c[k];
    case GX_CC_TEXA:
        return tex.c[3];
    case GX_CC_RASC:
        return ras.c[k];
    case GX_CC_RASA:
        return ras.c[3];
    case GX_CC_ONE:
    case GX_CC_KONST: // the constant as the platform initialises it: 1.0
        return 255;
    case GX_CC_HALF:
        return 128;
    default:
        return 0;
    }
}

int AlphaArg(int arg, const Rgba reg[4], const Rgba& tex, const Rgba& ras)
{
    switch (arg) {
    case GX_CA_APREV:
        return reg[0].c[3];
    case GX_CA_A0:
        return reg[1].c[3];
    case GX_CA_A1:
        return reg[2].c[3];
    case GX_CA_A2:
        return reg[3].c[3];
    case GX_CA_TEXA:
        return tex.c[3];
    case GX_CA_RASA:
        return ras.c[3];
    case GX_CA_KONST:
        return 255;
    default:
        return 0;
    }
}

// d op ((1 - c) a + c b), biased, scaled and clamped; a, b and c are 8-bit, d keeps its signed range.
int Combine(int a, int b, int c, int d, int op, int bias, int scale, bool clamp)
{
    a = Clamp(a, 0, 255);
    b = Clamp(b, 0, 255);
    c = Clamp(c, 0, 255);
    const int mix = (a * (255 - c) + b * c + 127) / 255;
    int v = op == GX_TEV_SUB ? d - mix : d + mix;
    if (bias == GX_TB_ADDHALF) {
        v += 128;
    } else if (bias == GX_TB_SUBHALF) {
        v -= 128;
    }
    switch (scale) {
    case GX_CS_SCALE_2:
        v *= 2;
        break;
    case GX_CS_SCALE_4:
        v *= 4;
        break;
    case GX_CS_DIVIDE_2:
        v /= 2;
        break;
    default:
        break;
    }
    return clamp ? Clamp(v, 0, 255) : Clamp(v, -1024, 1023);
}

int BlendFactor(int factor, bool source, const Rgba& src, const Rgba& dst, int k)
{
    switch (factor) {
    case GX_BL_ONE:
        return 255;
    case GX_BL_SRCCLR: // as a source factor the destination colour
        return source ? dst.c[k] : src.c[k];
    case GX_BL_INVSRCCLR:
        return 255 - (source ? dst.c[k] : src.c[k]);
    case GX_BL_SRCALPHA:
        return src.c[3];
    case GX_BL_INVSRCALPHA:
        return 255 - src.c[3];
    case GX_BL_DSTALPHA:
        return dst.c[3];
    case GX_BL_INVDSTALPHA:
        return 255 - dst.c[3];
    default:
        return 0;
    }
}

int LogicOp(int op, int s, int d)
{
    switch (op) {
    case GX_LO_CLEAR:
        return 0;
    case GX_LO_AND:
        return s & d;
    case GX_LO_REVAND:
        return s & ~d;
    case GX_LO_COPY:
        return s;
    case GX_LO_INVAND:
        return ~s & d;
    case GX_LO_NOOP:
        return d;
    case GX_LO_XOR:
        return s ^ d;
    case GX_LO_OR:
        return s | d;
    case GX_LO_NOR:
        return ~(s | d);
    case GX_LO_EQUIV:
        return ~(s ^ d);
    case GX_LO_INV:
        return ~d;
    case GX_LO_REVOR:
        return s | ~d;
    case GX_LO_INVCOPY:
        return ~s;
    case GX_LO_INVOR:
        return ~s | d;
    case GX_LO_NAND:
        return ~(s & d);
    default:
        return 0xFF;
    }
}

// Interpolated attributes at one pixel.
struct Fragment
{
    std::uint32_t depth;
    float chan[2][4];
    float tc[kTexCoords][2];
};

// Linear fog: the eye distance the screen depth stands for (through the fog unit's own near and far), placed
// between fog start and end, blends the colour towards the fog colour. Alpha is left alone.
void ApplyFog(const State& s, std::uint32_t depth, Rgba* colour)
{
    if (s.fogType != GX_FOG_PERSP_LIN && s.fogType != GX_FOG_ORTHO_LIN) {
        return;
    }
    const double nearZ = s.fogNear;
    const double farZ = s.fogFar;
    const double zs = static_cast<double>(depth) / static_cast<double>(kMaxDepth);
    double eye;
    if (s.fogType == GX_FOG_PERSP_LIN) {
        eye = farZ * nearZ / ((farZ - nearZ) * (farZ / (farZ - nearZ) - zs));
    } else {
        eye = nearZ + zs * (farZ - nearZ);
    }
    double amount = (eye - s.fogStart) / (static_cast<double>(s.fogEnd) - s.fogStart);
    // Degenerate ranges give infinities or NaN: no fog rather than garbage.
    if (!(amount > 0.0)) {
        amount = 0.0;
    } else if (amount > 1.0) {
        amount = 1.0;
    }
    const int fog[3] = {s.fogColor.r, s.fogColor.g, s.fogColor.b};
    for (int k = 0; k < 3; ++k) {
        colour->c[k] = static_cast<int>(std::lround(colour->c[k] * (1.0 - amount) + fog[k] * amount));
    }
}

void ShadePixel(const State& s, int x, int y, const Fragment& f)
{
    const int index = y * kEfbWidth + x;
    std::uint32_t z = f.depth;
    const bool earlyZ = s.zCompBeforeTex;
    if (earlyZ && s.zCompare && !Compare(s.zFunc, z, g_depth[index])) {
        return;
    }
    if (earlyZ && s.zCompare && s.zUpdate) {
        g_depth[index] = z;
    }

    // TEV: register 0 is the previous-result register; 1 to 3 the colour registers 0 to 2.
    Rgba reg[4];
    for (int r = 0; r < 4; ++r) {
        reg[r] = ToRgba(s.tevColor[r]);
    }
    const int stages = std::clamp(s.numTevStages, 1, 16);
    const TevStage* last = nullptr;
    for (int i = 0; i < stages; ++i) {
        const TevStage& st = s.tev[i];
        Rgba tex{{0, 0, 0, 0}};
        if (st.texMap >= 0 && st.texMap < 8 && s.texMaps[st.texMap].object != nullptr) {
            float u = 0.0f;
            float v = 0.0f;
            if (st.texCoord >= 0 && st.texCoord < kTexCoords) {
                u = f.tc[st.texCoord][0];
                v = f.tc[st.texCoord][1];
            }
            tex = ToRgba(Sample(s.texMaps[st.texMap].contents, u, v));
        }
        Rgba ras{{0, 0, 0, 0}};
        if (st.channel == GX_COLOR0A0 || st.channel == GX_COLOR1A1) {
            const int c = st.channel == GX_COLOR0A0 ? 0 : 1;
            for (int k = 0; k < 4; ++k) {
                ras.c[k] = Clamp(static_cast<int>(std::lround(f.chan[c][k])), 0, 255);
            }
        }
        tex = Swap(tex, s.swapTable[Clamp(st.texSwap, 0, 3)]);
        ras = Swap(ras, s.swapTable[Clamp(st.rasSwap, 0, 3)]);
        Rgba out = reg[Clamp(st.colorOut, 0, 3)];
        for (int k = 0; k < 3; ++k) {
            out.c[k] = Combine(ColorArg(st.colorIn[0], k, reg, tex, ras), ColorArg(st.colorIn[1], k, reg, tex, ras),
                               ColorArg(st.colorIn[2], k, reg, tex, ras), ColorArg(st.colorIn[3], k, reg, tex, ras),
                               st.colorOp, st.colorBias, st.colorScale, st.colorClamp);
        }
        const int alpha = Combine(AlphaArg(st.alphaIn[0], reg, tex, ras), AlphaArg(st.alphaIn[1], reg, tex, ras),
                                  AlphaArg(st.alphaIn[2], reg, tex, ras), AlphaArg(st.alphaIn[3], reg, tex, ras),
                                  st.alphaOp, st.alphaBias, st.alphaScale, st.alphaClamp);
        Rgba& colourReg = reg[Clamp(st.colorOut, 0, 3)];
        for (int k = 0; k < 3; ++k) {
            colourReg.c[k] = out.c[k];
        }
        reg[Clamp(st.alphaOut, 0, 3)].c[3] = alpha;
        last = &st;
    }
    Rgba src = reg[0];
    for (int k = 0; k < 4; ++k) {
        src.c[k] = Clamp(src.c[k], 0, 255);
    }

    if (!earlyZ && s.zTexOp != GX_ZT_DISABLE && last != nullptr && last->texMap >= 0 && last->texMap < 8 &&
        s.texMaps[last->texMap].object != nullptr) {
        float u = 0.0f;
        float v = 0.0f;
        if (last->texCoord >= 0 && last->texCoord < kTexCoords) {
            u = f.tc[last->texCoord][0];
            v = f.tc[last->texCoord][1];
        }
        const std::uint32_t texel = SampleDepth(s.texMaps[last->texMap].contents, s.zTexFormat, u, v);
        z = s.zTexOp == GX_ZT_REPLACE ? (texel + s.zTexBias) & kMaxDepth : (z + texel + s.zTexBias) & kMaxDepth;
    }

    ApplyFog(s, f.depth, &src);

    if (!AlphaPasses(s, src.c[3])) {
        return;
    }
    if (!earlyZ && s.zCompare) {
        if (!Compare(s.zFunc, z, g_depth[index])) {
            return;
        }
        if (s.zUpdate) {
            g_depth[index] = z;
        }
    }
    ++g_counts.pixels;
    if (!s.colorUpdate && !s.alphaUpdate) {
        return;
    }

    const Rgba dst = ToRgba(EffectiveColor(s, index));
    Rgba result = src;
    switch (s.blendMode) {
    case GX_BM_BLEND:
        for (int k = 0; k < 3; ++k) {
            const int sf = BlendFactor(s.blendSrc, true, src, dst, k);
            const int df = BlendFactor(s.blendDst, false, src, dst, k);
            result.c[k] = Clamp((src.c[k] * sf + dst.c[k] * df + 127) / 255, 0, 255);
        }
        break;
    case GX_BM_SUBTRACT:
        for (int k = 0; k < 3; ++k) {
            result.c[k] = Clamp(dst.c[k] - src.c[k], 0, 255);
        }
        break;
    case GX_BM_LOGIC:
        for (int k = 0; k < 3; ++k) {
            result.c[k] = LogicOp(s.logicOp, src.c[k], dst.c[k]) & 0xFF;
        }
        break;
    default:
        break;
    }
    GXColor& out = g_color[index];
    if (s.colorUpdate) {
        out.r = Byte(result.c[0]);
        out.g = Byte(result.c[1]);
        out.b = Byte(result.c[2]);
    }
    if (s.alphaUpdate && HasAlpha(s)) {
        out.a = s.dstAlphaEnable ? s.dstAlpha : Byte(src.c[3]);
    }
}

// ---- Triangles ------------------------------------------------------------------------------------

bool TopLeft(long long dx, long long dy)
{
    return dy < 0 || (dy == 0 && dx > 0);
}

void FillTriangle(const State& s, ScreenVertex a, ScreenVertex b, ScreenVertex c, long long area)
{
    if (area < 0) {
        std::swap(b, c);
        area = -area;
    }
    // Pixel range: the bounding box inside the scissor box and the buffer.
    const long long minX = std::min({a.x, b.x, c.x});
    const long long maxX = std::max({a.x, b.x, c.x});
    const long long minY = std::min({a.y, b.y, c.y});
    const long long maxY = std::max({a.y, b.y, c.y});
    const long long sx0 = s.scissor[0];
    const long long sy0 = s.scissor[1];
    const long long sx1 = sx0 + s.scissor[2];
    const long long sy1 = sy0 + s.scissor[3];
    // Clamped to the buffer before narrowing: a scissor origin far past it must leave an empty range.
    const long long width = kEfbWidth;
    const long long height = kEfbHeight;
    const int x0 = static_cast<int>(std::min(width, std::max({0LL, sx0, (minX - 8 + 15) / 16 - 1})));
    const int x1 = static_cast<int>(std::min({width, sx1, maxX / 16 + 2}));
    const int y0 = static_cast<int>(std::min(height, std::max({0LL, sy0, (minY - 8 + 15) / 16 - 1})));
    const int y1 = static_cast<int>(std::min({height, sy1, maxY / 16 + 2}));

    const ScreenVertex* v[3] = {&a, &b, &c};
    // Edge i runs from v[i] to v[i + 1]; its function is positive inside.
    long long ex[3];
    long long ey[3];
    bool tl[3];
    for (int i = 0; i < 3; ++i) {
        const ScreenVertex& p = *v[i];
        const ScreenVertex& q = *v[(i + 1) % 3];
        ex[i] = q.x - p.x;
        ey[i] = q.y - p.y;
        tl[i] = TopLeft(ex[i], ey[i]);
    }
    const double inv = 1.0 / static_cast<double>(area);
    for (int y = y0; y < y1; ++y) {
        const long long py = 16LL * y + 8;
        for (int x = x0; x < x1; ++x) {
            const long long px = 16LL * x + 8;
            long long e[3];
            bool in = true;
            for (int i = 0; i < 3 && in; ++i) {
                const ScreenVertex& p = *v[i];
                e[i] = ex[i] * (py - p.y) - ey[i] * (px - p.x);
                in = e[i] > 0 || (e[i] == 0 && tl[i]);
            }
            if (!in) {
                continue;
            }
            // Edge 1 (b to c) faces a, edge 2 (c to a) faces b, edge 0 (a to b) faces c.
            const double w[3] = {static_cast<double>(e[1]) * inv, static_cast<double>(e[2]) * inv,
                                 static_cast<double>(e[0]) * inv};
            double zn = 0.0;
            double invW = 0.0;
            for (int i = 0; i < 3; ++i) {
                zn += w[i] * v[i]->z;
                invW += w[i] * v[i]->invW;
            }
            if (!(invW > 0.0)) {
                continue;
            }
            const double vpNear = s.viewport[4];
            const double vpFar = s.viewport[5];
            const double zw = std::clamp(vpNear + zn * (vpFar - vpNear), 0.0, 1.0);
            Fragment f;
            f.depth = static_cast<std::uint32_t>(std::lround(zw * static_cast<double>(kMaxDepth)));
            double pw[3];
            for (int i = 0; i < 3; ++i) {
                pw[i] = w[i] * v[i]->invW / invW;
            }
            for (int ch = 0; ch < 2; ++ch) {
                for (int k = 0; k < 4; ++k) {
                    f.chan[ch][k] = static_cast<float>(pw[0] * v[0]->v->chan[ch][k] + pw[1] * v[1]->v->chan[ch][k] +
                                                       pw[2] * v[2]->v->chan[ch][k]);
                }
            }
            for (int g = 0; g < kTexCoords && g < s.numTexGens; ++g) {
                double t[3];
                for (int k = 0; k < 3; ++k) {
                    t[k] = pw[0] * v[0]->v->tc[g][k] + pw[1] * v[1]->v->tc[g][k] + pw[2] * v[2]->v->tc[g][k];
                }
                const double q = t[2] != 0.0 ? t[2] : 1.0;
                f.tc[g][0] = static_cast<float>(t[0] / q);
                f.tc[g][1] = static_cast<float>(t[1] / q);
            }
            for (int g = s.numTexGens; g < kTexCoords; ++g) {
                f.tc[g][0] = f.tc[g][1] = 0.0f;
            }
            ShadePixel(s, x, y, f);
        }
    }
}

// Near, far and a guard band eight viewports wide each way: what lies beyond cannot be seen and would
// overflow the fixed-point screen coordinates.
constexpr float kGuard = 8.0f;

float PlaneDistance(const ClipVertex& v, int plane)
{
    const float* c = v.clip;
    switch (plane) {
    case 0:
        return c[2]; // z >= 0
    case 1:
        return c[3] - c[2]; // z <= w
    case 2:
        return c[0] + kGuard * c[3];
    case 3:
        return kGuard * c[3] - c[0];
    case 4:
        return c[1] + kGuard * c[3];
    default:
        return kGuard * c[3] - c[1];
    }
}

// Puts a vertex made by clipping exactly on its plane. Rounding in the intersection of far-off vertices can
// leave it well outside, where a later plane would throw away what the triangle covers.
void PutOnPlane(ClipVertex& v, int plane)
{
    float* c = v.clip;
    switch (plane) {
    case 0:
        c[2] = 0.0f;
        break;
    case 1:
        c[2] = c[3];
        break;
    case 2:
        c[0] = -kGuard * c[3];
        break;
    case 3:
        c[0] = kGuard * c[3];
        break;
    case 4:
        c[1] = -kGuard * c[3];
        break;
    default:
        c[1] = kGuard * c[3];
        break;
    }
}

void DrawTriangle(const State& s, const ClipVertex& a, const ClipVertex& b, const ClipVertex& c)
{
    // Each of the six planes adds at most one corner to the convex polygon, so nine hold it; the corners live
    // on the stack because text and terrain draw many thousands of triangles a frame. A polygon that rounding
    // made to cross a plane more than twice and that would outgrow the room is dropped as clipped away.
    constexpr std::size_t kMaxCorners = 16;
    const ClipVertex* corner[kMaxCorners] = {&a, &b, &c};
    std::size_t corners = 3;
    // Most triangles lie inside every plane and are drawn as they are.
    bool inside = true;
    for (int plane = 0; plane < 6 && inside; ++plane) {
        inside = PlaneDistance(a, plane) >= 0.0f && PlaneDistance(b, plane) >= 0.0f && PlaneDistance(c, plane) >= 0.0f;
    }
    ClipVertex buffers[2][kMaxCorners];
    ClipVertex* poly = buffers[0];
    ClipVertex* next = buffers[1];
    if (!inside) {
        poly[0] = a;
        poly[1] = b;
        poly[2] = c;
    }
    for (int plane = 0; plane < 6 && corners > 0 && !inside; ++plane) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < corners && kept + 2 <= kMaxCorners; ++i) {
            const ClipVertex& p = poly[i];
            const ClipVertex& q = poly[(i + 1) % corners];
            const float dp = PlaneDistance(p, plane);
            const float dq = PlaneDistance(q, plane);
            const bool pin = dp >= 0.0f;
            const bool qin = dq >= 0.0f;
            if (pin) {
                next[kept++] = p;
            }
            if (pin != qin) {
                next[kept] = Lerp(p, q, dp / (dp - dq));
                PutOnPlane(next[kept++], plane);
            }
        }
        std::swap(poly, next);
        corners = kept + 2 <= kMaxCorners ? kept : 0;
        for (std::size_t i = 0; i < corners; ++i) {
            corner[i] = &poly[i];
        }
    }
    if (corners < 3) {
        ++g_counts.triangles;
        ++g_counts.culled;
        return;
    }
    const float* vp = s.viewport;
    ScreenVertex sv[kMaxCorners];
    for (std::size_t i = 0; i < corners; ++i) {
        const ClipVertex& p = *corner[i];
        const double w = p.clip[3] > 0.0f ? p.clip[3] : 1e-30;
        const double xn = p.clip[0] / w;
        const double yn = p.clip[1] / w;
        const double xw = vp[0] + (xn + 1.0) * 0.5 * vp[2];
        const double yw = vp[1] + (1.0 - yn) * 0.5 * vp[3];
        // Kept within a million pixels, so that the edge functions' products stay far inside 64 bits even
        // for absurd viewports.
        constexpr long long kLimit = 1LL << 24;
        sv[i] = ScreenVertex{std::clamp(SafeFloor(xw * 16.0 + 0.5), -kLimit, kLimit),
                             std::clamp(SafeFloor(yw * 16.0 + 0.5), -kLimit, kLimit), p.clip[2] / w, 1.0 / w, &p};
    }
    // Facing from the whole clipped polygon: with y down, a negative area runs counter-clockwise as seen.
    long long area = 0;
    for (std::size_t i = 1; i + 1 < corners; ++i) {
        area += (sv[i].x - sv[0].x) * (sv[i + 1].y - sv[0].y) - (sv[i].y - sv[0].y) * (sv[i + 1].x - sv[0].x);
    }
    ++g_counts.triangles;
    const bool culled = area == 0 || s.cullMode == GX_CULL_ALL || (s.cullMode == GX_CULL_BACK && area > 0) ||
                        (s.cullMode == GX_CULL_FRONT && area < 0);
    if (culled) {
        ++g_counts.culled;
        return;
    }
    for (std::size_t i = 1; i + 1 < corners; ++i) {
        const long long a2 =
            (sv[i].x - sv[0].x) * (sv[i + 1].y - sv[0].y) - (sv[i].y - sv[0].y) * (sv[i + 1].x - sv[0].x);
        if (a2 != 0 && g_shading) {
            FillTriangle(s, sv[0], sv[i], sv[i + 1], a2);
        }
    }
}

void DrawPrimitive(const State& s, int primitive, const std::vector<InVertex>& in)
{
    const std::size_t n = in.size();
    if (primitive != GX_QUADS && primitive != GX_TRIANGLES && primitive != GX_TRIANGLESTRIP &&
        primitive != GX_TRIANGLEFAN) {
        g_counts.skippedVertices += n;
        return;
    }
    // Kept from call to call: a list of text or terrain holds thousands of vertices, and a fresh buffer for
    // each would cost more than drawing them.
    static std::vector<ClipVertex> v;
    v.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        v[i] = Transform(s, in[i]);
    }
    switch (primitive) {
    case GX_QUADS:
        for (std::size_t i = 0; i + 3 < n; i += 4) {
            DrawTriangle(s, v[i], v[i + 1], v[i + 2]);
            DrawTriangle(s, v[i], v[i + 2], v[i + 3]);
        }
        break;
    case GX_TRIANGLES:
        for (std::size_t i = 0; i + 2 < n; i += 3) {
            DrawTriangle(s, v[i], v[i + 1], v[i + 2]);
        }
        break;
    case GX_TRIANGLESTRIP:
        for (std::size_t i = 0; i + 2 < n; ++i) {
            if ((i & 1) == 0) {
                DrawTriangle(s, v[i], v[i + 1], v[i + 2]);
            } else {
                DrawTriangle(s, v[i + 1], v[i], v[i + 2]);
            }
        }
        break;
    default:
        for (std::size_t i = 1; i + 1 < n; ++i) {
            DrawTriangle(s, v[0], v[i], v[i + 1]);
        }
        break;
    }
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

// A copy's clear goes through the same write masks as drawing: colour, alpha and depth are cleared only where
// their updates are on, so a pass that turns depth writes off before copying keeps the scene's depth.
void ClearRect(const State& s, int left, int top, int width, int height)
{
    const int x1 = std::min(left + width, kEfbWidth);
    const int y1 = std::min(top + height, kEfbHeight);
    for (int y = std::max(top, 0); y < y1; ++y) {
        for (int x = std::max(left, 0); x < x1; ++x) {
            GXColor& c = g_color[y * kEfbWidth + x];
            if (s.colorUpdate) {
                c.r = s.copyClearColor.r;
                c.g = s.copyClearColor.g;
                c.b = s.copyClearColor.b;
            }
            if (s.alphaUpdate) {
                c.a = s.copyClearColor.a;
            }
            if (s.zUpdate) {
                g_depth[y * kEfbWidth + x] = s.copyClearZ & kMaxDepth;
            }
        }
    }
}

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
    if (!Inside(x, y)) {
        return GXColor{0, 0, 0, 0};
    }
    return EffectiveColor(GetState(), y * kEfbWidth + x);
}

std::uint32_t ReadDepth(int x, int y)
{
    return Inside(x, y) ? g_depth[y * kEfbWidth + x] : 0;
}

void FillColor(int x, int y, int width, int height, GXColor color)
{
    for (int j = std::max(y, 0); j < std::min(y + height, kEfbHeight); ++j) {
        for (int i = std::max(x, 0); i < std::min(x + width, kEfbWidth); ++i) {
            g_color[j * kEfbWidth + i] = color;
        }
    }
}

void FillDepth(int x, int y, int width, int height, std::uint32_t depth)
{
    for (int j = std::max(y, 0); j < std::min(y + height, kEfbHeight); ++j) {
        for (int i = std::max(x, 0); i < std::min(x + width, kEfbWidth); ++i) {
            g_depth[j * kEfbWidth + i] = depth & kMaxDepth;
        }
    }
}

const Image& LastDisplayCopy()
{
    return g_displayCopy;
}

bool WriteColorPPM(const char* path)
{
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
    if (image == nullptr || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF || x < 0 || y < 0 ||
        x >= width || y >= height) {
        return GXColor{0, 0, 0, 0};
    }
    GXTexObj object{};
    object.image = const_cast<void*>(image);
    object.width = static_cast<std::uint16_t>(width);
    object.height = static_cast<std::uint16_t>(height);
    object.format = format;
    return Texel(object, x, y);
}

void SetRasterizing(bool on)
{
    g_rasterizing = on;
}

bool IsRasterizing()
{
    return g_rasterizing;
}

void SetShading(bool on)
{
    g_shading = on;
}

const RasterCounts& Raster()
{
    return g_counts;
}

// ---- The model's side of the calls ----------------------------------------------------------------

namespace model {

void Reset()
{
    std::memset(g_color, 0, sizeof g_color);
    std::memset(g_depth, 0, sizeof g_depth);
    g_displayCopy = Image{};
    g_rasterizing = true;
    g_shading = true;
    g_counts = RasterCounts{};
    g_immediate = Immediate{};
}

void CopyDisplay(const State& s, bool clear)
{
    const int left = s.copySrc[0];
    const int top = s.copySrc[1];
    const int width = s.copySrc[2];
    const int height = s.copySrc[3];
    g_displayCopy.width = width;
    g_displayCopy.height = height;
    g_displayCopy.pixels.assign(static_cast<std::size_t>(width) * height, GXColor{0, 0, 0, 0});
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (Inside(left + x, top + y)) {
                g_displayCopy.pixels[static_cast<std::size_t>(y) * width + x] =
                    EffectiveColor(s, (top + y) * kEfbWidth + left + x);
            }
        }
    }
    if (clear) {
        ClearRect(s, left, top, width, height);
    }
}

void CopyTexture(const State& s, void* dest, bool clear)
{
    const int left = s.texCopySrc[0];
    const int top = s.texCopySrc[1];
    const int srcW = s.texCopySrc[2];
    const int srcH = s.texCopySrc[3];
    const int w = s.texCopyDst[0];
    const int h = s.texCopyDst[1];
    const int step = s.texCopyMipmap ? 2 : 1;
    auto* out = static_cast<std::uint8_t*>(dest);
    const bool known =
        s.texCopyFormat == GX_TF_RGBA8 || s.texCopyFormat == GX_TF_RGB565 || s.texCopyFormat == GX_TF_Z24X8;
    if (out != nullptr && known && !g_shading) {
        // Nothing was shaded to copy; the whole destination is still written, so that a texture too small for
        // the copy shows all the same.
        const std::size_t texel = s.texCopyFormat == GX_TF_RGB565 ? 2 : 4;
        std::memset(out, 0, texel * static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    } else if (out != nullptr && known) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // The average of the step x step source pixels inside the source rectangle.
                int sum[4] = {0, 0, 0, 0};
                long long depth = 0;
                int n = 0;
                for (int j = 0; j < step; ++j) {
                    for (int i = 0; i < step; ++i) {
                        const int sx = x * step + i;
                        const int sy = y * step + j;
                        if (sx >= srcW || sy >= srcH || !Inside(left + sx, top + sy)) {
                            continue;
                        }
                        const int index = (top + sy) * kEfbWidth + left + sx;
                        const GXColor c = EffectiveColor(s, index);
                        sum[0] += c.r, sum[1] += c.g, sum[2] += c.b, sum[3] += c.a;
                        depth += g_depth[index];
                        ++n;
                    }
                }
                GXColor c{0, 0, 0, 0};
                std::uint32_t z = 0;
                if (n > 0) {
                    c = GXColor{Byte((sum[0] + n / 2) / n), Byte((sum[1] + n / 2) / n), Byte((sum[2] + n / 2) / n),
                                Byte((sum[3] + n / 2) / n)};
                    z = static_cast<std::uint32_t>((depth + n / 2) / n);
                }
                const std::size_t i = static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x);
                if (s.texCopyFormat == GX_TF_RGBA8) {
                    out[4 * i] = c.r, out[4 * i + 1] = c.g, out[4 * i + 2] = c.b, out[4 * i + 3] = c.a;
                } else if (s.texCopyFormat == GX_TF_RGB565) {
                    const unsigned word = ((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3);
                    out[2 * i] = static_cast<std::uint8_t>(word >> 8);
                    out[2 * i + 1] = static_cast<std::uint8_t>(word);
                } else {
                    out[4 * i] = 0;
                    out[4 * i + 1] = static_cast<std::uint8_t>(z >> 16);
                    out[4 * i + 2] = static_cast<std::uint8_t>(z >> 8);
                    out[4 * i + 3] = static_cast<std::uint8_t>(z);
                }
            }
        }
    }
    if (clear) {
        ClearRect(s, left, top, srcW, srcH);
    }
}

std::size_t VertexSize(const State& s, int format, bool* drawable)
{
    return platform::gx::VertexSize(s, format, drawable);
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
