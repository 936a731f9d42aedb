#pragma once
// Texture sampling in the pixel model (internal to platform/gx): the texel formats, the wrap modes, and the
// samplers a draw resolves once per texture, nearest and linear. The per-sample steps are here, inline, for the
// run and pixel code that calls them a texel at a time.

#include "platform/gx/GXControl.h"
#include "platform/gx/GXLinearFilter.h"
#include "platform/gx/GXPixelShared.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform::gx::pixel {

// Texel (x, y) of a compressed image: 8 x 8 blocks in rows, each four 4 x 4 sub-blocks (left to right, top
// to bottom) of two RGB565 end colours and sixteen 2-bit indices, the first texel's in the top bits. With the
// first end colour above the second the two others lie a third and two thirds of the way between them;
// otherwise one lies half way and the last is transparent black.
GXColor CompressedTexel(const std::uint8_t* image, int width, int x, int y);

// Reads texel (x, y), both inside the image, of an image whose rows are width texels long: one reader per
// format, chosen once per texture and draw.
using TexelReader = GXColor (*)(const std::uint8_t* image, std::size_t width, int x, int y);

inline std::size_t TexelIndex(std::size_t width, int x, int y)
{
    return static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
}

inline GXColor TexelI4(const std::uint8_t* image, std::size_t width, int x, int y)
{
    const std::size_t i = TexelIndex(width, x, y);
    const std::uint8_t b = image[i / 2];
    const std::uint8_t v = Expand((i % 2) == 0 ? (b >> 4) : (b & 0xF), 4);
    return GXColor{v, v, v, v};
}

inline GXColor TexelI8(const std::uint8_t* image, std::size_t width, int x, int y)
{
    const std::uint8_t v = image[TexelIndex(width, x, y)];
    return GXColor{v, v, v, v};
}

inline GXColor TexelIA4(const std::uint8_t* image, std::size_t width, int x, int y)
{
    const std::uint8_t b = image[TexelIndex(width, x, y)];
    const std::uint8_t v = Expand(b & 0xF, 4);
    return GXColor{v, v, v, Expand(b >> 4, 4)};
}

inline GXColor TexelIA8(const std::uint8_t* image, std::size_t width, int x, int y)
{
    const std::uint8_t* p = image + 2 * TexelIndex(width, x, y);
    return GXColor{p[1], p[1], p[1], p[0]};
}

inline GXColor TexelRGB565(const std::uint8_t* image, std::size_t width, int x, int y)
{
    const std::uint16_t w = Be16(image + 2 * TexelIndex(width, x, y));
    return GXColor{Expand(w >> 11, 5), Expand((w >> 5) & 0x3F, 6), Expand(w & 0x1F, 5), 255};
}

inline GXColor TexelRGB5A3(const std::uint8_t* image, std::size_t width, int x, int y)
{
    const std::uint16_t w = Be16(image + 2 * TexelIndex(width, x, y));
    if ((w & 0x8000) != 0) {
        return GXColor{Expand((w >> 10) & 0x1F, 5), Expand((w >> 5) & 0x1F, 5), Expand(w & 0x1F, 5), 255};
    }
    return GXColor{Expand((w >> 8) & 0xF, 4), Expand((w >> 4) & 0xF, 4), Expand(w & 0xF, 4),
                   Expand((w >> 12) & 0x7, 3)};
}

inline GXColor TexelRGBA8(const std::uint8_t* image, std::size_t width, int x, int y)
{
    const std::uint8_t* p = image + 4 * TexelIndex(width, x, y);
    return GXColor{p[0], p[1], p[2], p[3]};
}

inline GXColor TexelZ8(const std::uint8_t* image, std::size_t width, int x, int y)
{
    const std::uint8_t v = image[TexelIndex(width, x, y)];
    return GXColor{v, v, v, 255};
}

inline GXColor TexelZ16(const std::uint8_t* image, std::size_t width, int x, int y)
{
    const std::uint16_t w = Be16(image + 2 * TexelIndex(width, x, y));
    return GXColor{static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w), 0, 255};
}

inline GXColor TexelZ24X8(const std::uint8_t* image, std::size_t width, int x, int y)
{
    const std::uint32_t w = Be32(image + 4 * TexelIndex(width, x, y));
    return GXColor{static_cast<std::uint8_t>(w >> 16), static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w),
                   255};
}

inline GXColor TexelCompressed(const std::uint8_t* image, std::size_t width, int x, int y)
{
    return CompressedTexel(image, static_cast<int>(width), x, y);
}

inline GXColor TexelNone(const std::uint8_t*, std::size_t, int, int)
{
    return GXColor{0, 0, 0, 0};
}

// The reader of a texel format; formats the model does not decode read as transparent black.
TexelReader ReaderOf(int format);

// The wrap of a coordinate outside the image: a division for the repeating modes.
int WrapOutside(long long v, int n, int mode);

// Inside the image every mode keeps the coordinate; outside, an image whose side is a power of two needs no
// division, as the repeating modes' remainders are the coordinate's low bits.
inline int Wrap(long long v, int n, int mode)
{
    if (v >= 0 && v < n) {
        return static_cast<int>(v);
    }
    if (n > 0 && (n & (n - 1)) == 0) {
        if (mode == GX_REPEAT) {
            return static_cast<int>(v & (n - 1));
        }
        if (mode == GX_MIRROR) {
            const auto m = static_cast<int>(v & (2LL * n - 1));
            return m < n ? m : 2 * n - 1 - m;
        }
    }
    return WrapOutside(v, n, mode);
}

inline bool Linear(int filter)
{
    return filter == GX_LINEAR || filter == GX_LIN_MIP_NEAR || filter == GX_LIN_MIP_LIN;
}

struct Sampler;
// Samples a texture at normalised (s, t): one function per format and filter, chosen once per texture and draw.
using SampleFn = GXColor (*)(const Sampler& t, float s, float tc);

// The four texels a linear sample mixes, and the weights of the right and lower ones.
struct LinearTaps
{
    int xa, xb, ya, yb;
    double ax, ay;
};
// Mixes a linear sample from taps worked out already: stages that sample textures of one size and wrap at one
// coordinate share the taps.
using MixFn = GXColor (*)(const Sampler& t, const LinearTaps& taps);

// How one axis of a texture wraps, chosen once per texture and draw: a power-of-two side repeats or mirrors
// with its low bits, clamping needs no division, and only the other sides' repeating modes divide, and only
// outside the image.
enum WrapKind : int
{
    kWrapMask,
    kWrapMirrorMask,
    kWrapClamp,
    kWrapDivide,
};

struct SamplerAxis
{
    double size = 0.0; // the side as a double, the scale of normalised coordinates
    int n = 0;
    int mode = 0;
    WrapKind kind = kWrapClamp;
    long long mask = 0; // n - 1 for the masking kinds
};

// The axis of a side of n texels wrapped by the mode.
SamplerAxis AxisOf(int n, int mode);

// Wrap's result for the axis, without its per-call tests.
[[gnu::always_inline]] inline int WrapOn(const SamplerAxis& a, long long v)
{
    switch (a.kind) {
    case kWrapMask:
        return static_cast<int>(v & a.mask);
    case kWrapMirrorMask: {
        const auto m = static_cast<int>(v & (2 * a.mask + 1));
        return m < a.n ? m : 2 * a.n - 1 - m;
    }
    case kWrapClamp:
        return static_cast<int>(std::clamp<long long>(v, 0, a.mask));
    default:
        return Wrap(v, a.n, a.mode);
    }
}

// A loaded texture as the sampler reads it, resolved once per draw.
struct Sampler
{
    const std::uint8_t* image = nullptr; // null for no image or an empty one: every sample is transparent black
    SampleFn sample = nullptr;
    MixFn mix = nullptr; // linear samplers only
    TexelReader read = TexelNone;
    bool nearest = false; // an image sampled by the nearest texel
    int width = 0;
    int height = 0;
    int wrapS = 0;
    int wrapT = 0;
    SamplerAxis axisS, axisT;
};

// SafeFloor of a finite value.
[[gnu::always_inline]] inline long long FloorFinite(double v)
{
    v = std::clamp(v, -1.0e12, 1.0e12);
    const auto i = static_cast<long long>(v);
    return static_cast<double>(i) > v ? i - 1 : i;
}

// The two taps of one axis: when both lie inside the image no mode moves them.
template <bool Masked> [[gnu::always_inline]] inline void TapPair(const SamplerAxis& a, long long v0, int& lo, int& hi)
{
    if (Masked || a.kind == kWrapMask) {
        lo = static_cast<int>(v0 & a.mask);
        hi = static_cast<int>((v0 + 1) & a.mask);
    } else if (v0 >= 0 && v0 < a.mask) {
        lo = static_cast<int>(v0);
        hi = lo + 1;
    } else {
        lo = WrapOn(a, v0);
        hi = WrapOn(a, v0 + 1);
    }
}

template <bool Masked> [[gnu::always_inline]] inline LinearTaps TapsOf(const Sampler& t, float s, float tc)
{
#if defined(__SSE2__)
    // Both axes side by side, positions within 32-bit integers; the others take the scalar steps.
    int xs, ys;
    double as, at;
    if (linear::TapFloors(_mm_mul_pd(_mm_set_pd(static_cast<double>(tc), static_cast<double>(s)),
                                     _mm_set_pd(t.axisT.size, t.axisS.size)),
                          xs, ys, as, at)) {
        LinearTaps taps;
        TapPair<Masked>(t.axisS, xs, taps.xa, taps.xb);
        TapPair<Masked>(t.axisT, ys, taps.ya, taps.yb);
        taps.ax = as;
        taps.ay = at;
        return taps;
    }
#endif
    const double u = static_cast<double>(s) * t.axisS.size;
    const double v = static_cast<double>(tc) * t.axisT.size;
    const double fu = std::isfinite(u) ? u - 0.5 : 0.0;
    const double fv = std::isfinite(v) ? v - 0.5 : 0.0;
    const long long x0 = FloorFinite(fu);
    const long long y0 = FloorFinite(fv);
    LinearTaps taps;
    TapPair<Masked>(t.axisS, x0, taps.xa, taps.xb);
    TapPair<Masked>(t.axisT, y0, taps.ya, taps.yb);
    taps.ax = std::clamp(fu - static_cast<double>(x0), 0.0, 1.0);
    taps.ay = std::clamp(fv - static_cast<double>(y0), 0.0, 1.0);
    return taps;
}

template <TexelReader Read> [[gnu::always_inline]] inline GXColor MixLinear(const Sampler& t, const LinearTaps& taps)
{
    const auto width = static_cast<std::size_t>(t.width);
    const int xa = taps.xa, xb = taps.xb, ya = taps.ya, yb = taps.yb;
    const double ax = taps.ax, ay = taps.ay;
    const GXColor c00 = Read(t.image, width, xa, ya);
    const GXColor c10 = Read(t.image, width, xb, ya);
    const GXColor c01 = Read(t.image, width, xa, yb);
    const GXColor c11 = Read(t.image, width, xb, yb);
    auto mix = [&](std::uint8_t p00, std::uint8_t p10, std::uint8_t p01, std::uint8_t p11) {
        return linear::MixTaps(p00, p10, p01, p11, ax, ay);
    };
    return GXColor{mix(c00.r, c10.r, c01.r, c11.r), mix(c00.g, c10.g, c01.g, c11.g), mix(c00.b, c10.b, c01.b, c11.b),
                   mix(c00.a, c10.a, c01.a, c11.a)};
}

// Intensity formats, whose red, green and blue are one value (and alpha too for the plain ones): the same mix
// as SampleLinear's, worked out once per distinct value.
template <TexelReader Read, bool AlphaIsGrey>
[[gnu::always_inline]] inline GXColor MixLinearGrey(const Sampler& t, const LinearTaps& taps)
{
    const auto width = static_cast<std::size_t>(t.width);
    const GXColor c00 = Read(t.image, width, taps.xa, taps.ya);
    const GXColor c10 = Read(t.image, width, taps.xb, taps.ya);
    const GXColor c01 = Read(t.image, width, taps.xa, taps.yb);
    const GXColor c11 = Read(t.image, width, taps.xb, taps.yb);
    const double ax = taps.ax, ay = taps.ay;
    auto mix = [&](std::uint8_t p00, std::uint8_t p10, std::uint8_t p01, std::uint8_t p11) {
        return linear::MixTaps(p00, p10, p01, p11, ax, ay);
    };
    const std::uint8_t grey = mix(c00.r, c10.r, c01.r, c11.r);
    if constexpr (AlphaIsGrey) {
        // The byte in all four places by one multiplication.
        const std::uint32_t fill = grey * 0x01010101u;
        GXColor c;
        std::memcpy(&c, &fill, sizeof c);
        return c;
    }
    return GXColor{grey, grey, grey, mix(c00.a, c10.a, c01.a, c11.a)};
}

#if defined(__SSE2__)
// RGBA8, the common case, with its four components side by side.
[[gnu::always_inline]] inline GXColor MixLinearRGBA8(const Sampler& t, const LinearTaps& taps)
{
    const auto width = static_cast<std::size_t>(t.width);
    const std::uint32_t mixed = linear::MixRGBA8(t.image + 4 * TexelIndex(width, taps.xa, taps.ya),
                                                 t.image + 4 * TexelIndex(width, taps.xb, taps.ya),
                                                 t.image + 4 * TexelIndex(width, taps.xa, taps.yb),
                                                 t.image + 4 * TexelIndex(width, taps.xb, taps.yb), taps.ax, taps.ay);
    GXColor c;
    std::memcpy(&c, &mixed, sizeof c);
    return c;
}

#if defined(__x86_64__) && defined(__SSE2__)
// The same on hosts with AVX2.
[[gnu::target("avx2"), gnu::always_inline]] inline GXColor MixLinearRGBA8Wide(const Sampler& t, const LinearTaps& taps)
{
    const auto width = static_cast<std::size_t>(t.width);
    const std::uint32_t mixed = linear::MixRGBA8Wide(
        t.image + 4 * TexelIndex(width, taps.xa, taps.ya), t.image + 4 * TexelIndex(width, taps.xb, taps.ya),
        t.image + 4 * TexelIndex(width, taps.xa, taps.yb), t.image + 4 * TexelIndex(width, taps.xb, taps.yb), taps.ax,
        taps.ay);
    GXColor c;
    std::memcpy(&c, &mixed, sizeof c);
    return c;
}

// The mix of a linear RGBA8 sampler on hosts with AVX2.
[[gnu::target("avx2")]] GXColor MixOfRGBA8Wide(const Sampler& t, const LinearTaps& taps);
#endif
#endif

// The mix of a linear sampler of the format, alike to SampleOf's choice.
template <TexelReader Read> GXColor MixOf(const Sampler& t, const LinearTaps& taps)
{
#if defined(__SSE2__)
    if constexpr (Read == TexelRGBA8) {
        return MixLinearRGBA8(t, taps);
    }
#endif
    if constexpr (Read == TexelI4 || Read == TexelI8) {
        return MixLinearGrey<Read, true>(t, taps);
    }
    if constexpr (Read == TexelIA4 || Read == TexelIA8) {
        return MixLinearGrey<Read, false>(t, taps);
    }
    return MixLinear<Read>(t, taps);
}

// The sampler of a texture; decoded, when it is a small compressed one, into the given scratch image.
Sampler SamplerOf(const GXTexObj& t, std::vector<GXColor>* decoded = nullptr);

// The raw depth texel at (s, t), nearest, in the depth texture's format.
inline std::uint32_t SampleDepth(const Sampler& t, int format, float s, float tc)
{
    if (t.image == nullptr) {
        return 0;
    }
    const int x = Wrap(SafeFloor(static_cast<double>(s) * t.width), t.width, t.wrapS);
    const int y = Wrap(SafeFloor(static_cast<double>(tc) * t.height), t.height, t.wrapT);
    const std::size_t i = TexelIndex(static_cast<std::size_t>(t.width), x, y);
    switch (format) {
    case GX_TF_Z8:
        return t.image[i];
    case GX_TF_Z16:
        return Be16(t.image + 2 * i);
    default:
        return Be32(t.image + 4 * i) & kMaxDepth;
    }
}

} // namespace platform::gx::pixel
