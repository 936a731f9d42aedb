// Texture sampling in the pixel model: compressed texels, the wrap of coordinates outside the image, and the
// choice of each texture's sampler and mix by format, filter and wrap, once per texture and draw.

#include "platform/gx/GXPixelTextures.h"

namespace platform::gx::pixel {
namespace {

// Reads neither the image nor the axes, so it can be called through a sampler whose image is null.
GXColor SampleNothing(const Sampler&, float, float)
{
    return GXColor{0, 0, 0, 0};
}

// Level 0 only, filtered by the magnification filter.
// Masked samplers serve textures whose two axes both repeat by their low bits, the usual case, without the
// wrap's tests.
template <TexelReader Read, bool Masked> GXColor SampleNearest(const Sampler& t, float s, float tc)
{
    const double u = static_cast<double>(s) * t.axisS.size;
    const double v = static_cast<double>(tc) * t.axisT.size;
    // A NaN would pass through FloorFinite's clamp and leave its cast to an integer undefined, so
    // a position that is not finite reads as texel 0.
    const long long x = std::isfinite(u) ? FloorFinite(u) : 0;
    const long long y = std::isfinite(v) ? FloorFinite(v) : 0;
    if constexpr (Masked) {
        // The low bits give the remainder for negative positions too: on a side of 8 the mask is
        // 7, and x = -1 gives 7. This holds only when both axes are kWrapMask, which SamplerOf
        // checks before it asks for a masked sampler.
        return Read(t.image, static_cast<std::size_t>(t.width), static_cast<int>(x & t.axisS.mask),
                    static_cast<int>(y & t.axisT.mask));
    }
    return Read(t.image, static_cast<std::size_t>(t.width), WrapOn(t.axisS, x), WrapOn(t.axisT, y));
}

template <TexelReader Read, bool Masked> GXColor SampleLinear(const Sampler& t, float s, float tc)
{
    // TapsOf does the wrapping and works out the weights, so the mix reads four texels already
    // inside the image. MixFunction's functions start from the same taps, which lets a caller work
    // them out once and reuse them.
    return MixLinear<Read>(t, TapsOf<Masked>(t, s, tc));
}

template <TexelReader Read, bool AlphaIsGrey, bool Masked> GXColor SampleLinearGrey(const Sampler& t, float s, float tc)
{
    return MixLinearGrey<Read, AlphaIsGrey>(t, TapsOf<Masked>(t, s, tc));
}

#if defined(__SSE2__)
template <bool Masked> GXColor SampleLinearRGBA8(const Sampler& t, float s, float tc)
{
    return MixLinearRGBA8(t, TapsOf<Masked>(t, s, tc));
}

#if defined(__x86_64__) && defined(__SSE2__)
template <bool Masked> [[gnu::target("avx2")]] GXColor SampleLinearRGBA8Wide(const Sampler& t, float s, float tc)
{
    return MixLinearRGBA8Wide(t, TapsOf<Masked>(t, s, tc));
}

#endif
#endif

template <TexelReader Read, bool Masked> SampleFn SampleOf(bool linear)
{
#if defined(__SSE2__)
    if constexpr (Read == TexelRGBA8) {
#if defined(__x86_64__) && defined(__SSE2__)
        // The wide sampler is compiled for AVX2 whatever the rest of the build targets, so it may
        // be chosen only after this test at run time.
        if (linear && HasAvx2()) {
            return SampleLinearRGBA8Wide<Masked>;
        }
#endif
        return linear ? SampleLinearRGBA8<Masked> : SampleNearest<Read, Masked>;
    }
#endif
    // The second template argument says whether alpha equals the grey value: true here, so one mix
    // fills all four components, and false for the IA formats below, whose alpha is mixed
    // separately.
    if constexpr (Read == TexelI4 || Read == TexelI8) {
        return linear ? SampleLinearGrey<Read, true, Masked> : SampleNearest<Read, Masked>;
    }
    if constexpr (Read == TexelIA4 || Read == TexelIA8) {
        return linear ? SampleLinearGrey<Read, false, Masked> : SampleNearest<Read, Masked>;
    }
    return linear ? SampleLinear<Read, Masked> : SampleNearest<Read, Masked>;
}

template <TexelReader Read> SampleFn SampleOf(bool linear, bool masked)
{
    // Turns the run-time flag into a template argument here, so that the test is not repeated for
    // each sample.
    return masked ? SampleOf<Read, true>(linear) : SampleOf<Read, false>(linear);
}

SampleFn SampleFunction(int format, bool linear, bool masked)
{
    switch (format) {
    case GX_TF_I4:
        return SampleOf<TexelI4>(linear, masked);
    case GX_TF_I8:
        return SampleOf<TexelI8>(linear, masked);
    case GX_TF_IA4:
        return SampleOf<TexelIA4>(linear, masked);
    case GX_TF_IA8:
        return SampleOf<TexelIA8>(linear, masked);
    case GX_TF_RGB565:
        return SampleOf<TexelRGB565>(linear, masked);
    case GX_TF_RGB5A3:
        return SampleOf<TexelRGB5A3>(linear, masked);
    case GX_TF_RGBA8:
        return SampleOf<TexelRGBA8>(linear, masked);
    case GX_TF_Z8:
        return SampleOf<TexelZ8>(linear, masked);
    case GX_TF_Z16:
        return SampleOf<TexelZ16>(linear, masked);
    case GX_TF_Z24X8:
        return SampleOf<TexelZ24X8>(linear, masked);
    case GX_TF_CMPR:
        return SampleOf<TexelCompressed>(linear, masked);
    default:
        // Formats the model does not decode read as transparent black, filtered or not.
        return SampleNothing;
    }
}

// Unlike SampleFunction, this gives null for a format that is not decoded, so the result has to be
// tested before it is called. For the others it has to pick the same mix as SampleOf, or a sample
// from shared taps could differ from a direct one.
MixFn MixFunction(int format)
{
    switch (format) {
    case GX_TF_I4:
        return MixOf<TexelI4>;
    case GX_TF_I8:
        return MixOf<TexelI8>;
    case GX_TF_IA4:
        return MixOf<TexelIA4>;
    case GX_TF_IA8:
        return MixOf<TexelIA8>;
    case GX_TF_RGB565:
        return MixOf<TexelRGB565>;
    case GX_TF_RGB5A3:
        return MixOf<TexelRGB5A3>;
    case GX_TF_RGBA8:
#if defined(__x86_64__) && defined(__SSE2__)
        if (HasAvx2()) {
            return MixOfRGBA8Wide;
        }
#endif
        return MixOf<TexelRGBA8>;
    case GX_TF_Z8:
        return MixOf<TexelZ8>;
    case GX_TF_Z16:
        return MixOf<TexelZ16>;
    case GX_TF_Z24X8:
        return MixOf<TexelZ24X8>;
    case GX_TF_CMPR:
        return MixOf<TexelCompressed>;
    default:
        return nullptr;
    }
}

// Compressed textures up to this many texels are decoded whole once per draw, then read as RGBA8: a texel of
// a compressed block costs the decoding of its block's colours on every read.
constexpr int kDecodedTexels = 64 * 64;

} // namespace

#if defined(__x86_64__) && defined(__SSE2__)
// Gives the always-inlined mix an address for MixFunction to hand out. It carries the avx2 target
// itself, as the body inlined into it needs.
[[gnu::target("avx2")]] GXColor MixOfRGBA8Wide(const Sampler& t, const LinearTaps& taps)
{
    return MixLinearRGBA8Wide(t, taps);
}
#endif

GXColor CompressedTexel(const std::uint8_t* image, int width, int x, int y)
{
    // Rounds up, as a row of blocks covers the whole width: 12 texels take 2 blocks.
    const std::size_t blocksPerRow = (static_cast<std::size_t>(width) + 7) / 8;
    const std::size_t block = static_cast<std::size_t>(y / 8) * blocksPerRow + static_cast<std::size_t>(x / 8);
    const std::size_t sub = static_cast<std::size_t>((y % 8) / 4) * 2 + static_cast<std::size_t>((x % 8) / 4);
    // A block is 32 bytes and a sub-block 8. For a width of 16, texel (13, 6) is in block 1 and
    // sub-block 3, at byte 32 + 24 = 56.
    const std::uint8_t* p = image + block * 32 + sub * 8;
    const std::uint16_t c0 = Be16(p);
    const std::uint16_t c1 = Be16(p + 2);
    // Texel (13, 6) is column 1, row 2 of its sub-block, the tenth index, so its two bits are
    // reached by a shift of 30 - 2 * 9 = 12.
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
            // The raw 16-bit words are compared, not the expanded colours, and the divisions
            // truncate. With ends 255 and 0, index 2 gives 170 and index 3 gives 85 when c0 is
            // above c1; otherwise they give 127 and 0.
            rgb[i] = c0 > c1 ? (2 * e0[i] + e1[i]) / 3 : (e0[i] + e1[i]) / 2;
            break;
        default:
            rgb[i] = c0 > c1 ? (e0[i] + 2 * e1[i]) / 3 : 0;
            break;
        }
    }
    // Equal end colours count as the transparent case too, matching the test in the loop.
    const std::uint8_t alpha = index == 3 && c0 <= c1 ? 0 : 255;
    return GXColor{static_cast<std::uint8_t>(rgb[0]), static_cast<std::uint8_t>(rgb[1]),
                   static_cast<std::uint8_t>(rgb[2]), alpha};
}

// Takes the same formats as SampleFunction; a format added to one has to be added to the other, or
// texels read directly would disagree with sampled ones.
TexelReader ReaderOf(int format)
{
    switch (format) {
    case GX_TF_I4:
        return TexelI4;
    case GX_TF_I8:
        return TexelI8;
    case GX_TF_IA4:
        return TexelIA4;
    case GX_TF_IA8:
        return TexelIA8;
    case GX_TF_RGB565:
        return TexelRGB565;
    case GX_TF_RGB5A3:
        return TexelRGB5A3;
    case GX_TF_RGBA8:
        return TexelRGBA8;
    case GX_TF_Z8:
        return TexelZ8;
    case GX_TF_Z16:
        return TexelZ16;
    case GX_TF_Z24X8:
        return TexelZ24X8;
    case GX_TF_CMPR:
        return TexelCompressed;
    default:
        return TexelNone;
    }
}

int WrapOutside(long long v, int n, int mode)
{
    // An empty side would otherwise divide by zero below.
    if (n <= 0) {
        return 0;
    }
    switch (mode) {
    case GX_REPEAT: {
        long long m = v % n;
        // The remainder keeps the sign of v, so negatives are moved up by one period: v = -1 on a
        // side of 6 gives -1, then 5.
        return static_cast<int>(m < 0 ? m + n : m);
    }
    case GX_MIRROR: {
        long long m = v % (2LL * n);
        if (m < 0) {
            m += 2LL * n;
        }
        // The period is two sides, the second read backwards with the edge texel repeated. On a
        // side of 6, v = 6 gives 5, v = 7 gives 4, and v = -1 becomes 11 and gives 0.
        return static_cast<int>(m < n ? m : 2LL * n - 1 - m);
    }
    default:
        return static_cast<int>(std::clamp<long long>(v, 0, n - 1));
    }
}

SamplerAxis AxisOf(int n, int mode)
{
    SamplerAxis a;
    a.size = static_cast<double>(n);
    a.n = n;
    a.mode = mode;
    const bool powerOfTwo = n > 0 && (n & (n - 1)) == 0;
    // A mode that is neither repeat nor mirror clamps, as in WrapOutside's default.
    if (mode != GX_REPEAT && mode != GX_MIRROR) {
        a.kind = kWrapClamp;
    } else if (powerOfTwo) {
        a.kind = mode == GX_REPEAT ? kWrapMask : kWrapMirrorMask;
    } else {
        a.kind = kWrapDivide;
    }
    // Set for the other kinds as well: there it is the last texel's position, which WrapOn clamps
    // to and TapPair tests against.
    a.mask = n - 1;
    return a;
}

// When the texture is decoded, the sampler's image points into the vector's storage, so the vector
// has to outlive the sampler and must not be resized or reused while it is in use.
Sampler SamplerOf(const GXTexObj& t, std::vector<GXColor>* decoded)
{
    Sampler s;
    s.sample = SampleNothing;
    // Leaves the image null and the sample function callable, so callers need no test before
    // sampling.
    if (t.image == nullptr || t.width == 0 || t.height == 0) {
        return s;
    }
    s.image = static_cast<const std::uint8_t*>(t.image);
    s.width = t.width;
    s.height = t.height;
    s.wrapS = t.wrapS;
    s.wrapT = t.wrapT;
    s.axisS = AxisOf(s.width, s.wrapS);
    s.axisT = AxisOf(s.height, s.wrapT);
    // One flag covers both axes, so a texture that repeats by its low bits on one side only takes
    // the general samplers.
    const bool masked = s.axisS.kind == kWrapMask && s.axisT.kind == kWrapMask;
    s.sample = SampleFunction(t.format, Linear(t.magFilter), masked);
    s.mix = Linear(t.magFilter) ? MixFunction(t.format) : nullptr;
    s.read = ReaderOf(t.format);
    s.nearest = !Linear(t.magFilter);
    // The limit is on the area, not the sides: 128 x 32 is 4096 texels and is still decoded.
    if (t.format == GX_TF_CMPR && decoded != nullptr && s.width * s.height <= kDecodedTexels) {
        decoded->resize(static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height));
        for (int y = 0; y < s.height; ++y) {
            for (int x = 0; x < s.width; ++x) {
                (*decoded)[TexelIndex(static_cast<std::size_t>(s.width), x, y)] =
                    CompressedTexel(s.image, s.width, x, y);
            }
        }
        // Colours are stored red, green, blue, alpha: the bytes of RGBA8 texels.
        s.image = reinterpret_cast<const std::uint8_t*>(decoded->data());
        // The functions chosen above read compressed blocks, so all three are replaced together
        // with the image. The size, the axes and the masked flag still hold, because decoding
        // keeps the dimensions.
        s.sample = SampleFunction(GX_TF_RGBA8, Linear(t.magFilter), masked);
        s.mix = Linear(t.magFilter) ? MixFunction(GX_TF_RGBA8) : nullptr;
        s.read = TexelRGBA8;
    }
    return s;
}

} // namespace platform::gx::pixel
