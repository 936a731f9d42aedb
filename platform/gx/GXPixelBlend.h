#pragma once
// The pixel model's stages after the texture environment (internal to platform/gx): the alpha and depth tests,
// the depth texture, fog, blending and logic ops, and the colour and alpha writes. A pixel's tail and the fog of
// two or four pixels side by side are here, inline, for the fills and runs that call them a pixel at a time.

#include "platform/gx/GXPixelSetup.h"
#include "platform/gx/GXPixelShared.h"
#include "platform/gx/GXPixelTextures.h"

#include <bit>
#include <cstdint>

#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#endif

namespace platform::gx::pixel {

// Whether value passes the compare function against ref.
inline bool Compare(int func, std::uint32_t value, std::uint32_t ref)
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

struct Rgba
{
    int c[4];
};

inline Rgba ToRgba(const GXColor& c)
{
    return Rgba{{c.r, c.g, c.b, c.a}};
}

inline int BlendFactor(int factor, bool source, const Rgba& src, const Rgba& dst, int k)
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

inline int LogicOp(int op, int s, int d)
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

// Linear fog: the eye distance the screen depth stands for (through the fog unit's own near and far), placed
// between fog start and end, blends the colour towards the fog colour. Alpha is left alone.
inline void ApplyFog(const DrawSetup& d, std::uint32_t depth, int colour[4])
{
    const double zs = static_cast<double>(depth) / static_cast<double>(kMaxDepth);
    double eye;
    if (d.fog == GX_FOG_PERSP_LIN) {
        eye = d.fogProduct / (d.fogRange * (d.fogRatio - zs));
    } else {
        eye = d.fogNear + zs * d.fogRange;
    }
    double amount = (eye - d.fogStart) / d.fogSpan;
    // Degenerate ranges give infinities or NaN: no fog rather than garbage.
    if (!(amount > 0.0)) {
        amount = 0.0;
    } else if (amount > 1.0) {
        amount = 1.0;
    }
    for (int k = 0; k < 3; ++k) {
        colour[k] = static_cast<int>(RoundHalfAway(colour[k] * (1.0 - amount) + d.fogColor[k] * amount));
    }
}

// Everything after the TEV: depth texture, fog, alpha test, late depth test, blending and the writes. src is
// the TEV's result clamped to 8 bits; depthTc the depth texture's coordinate (null for none).
template <int Depth, bool Fog, bool AlphaAlways, int Blend>
[[gnu::always_inline]] inline void PixelTail(const DrawSetup& d, int index, std::uint32_t depth, const float* depthTc,
                                             int* src, std::uint64_t& pixels)
{
    std::uint32_t z = depth;
    if constexpr (Depth == kDepthAfter) {
        if (d.depthTexture) {
            const std::uint32_t texel =
                SampleDepth(d.depthSampler, d.zTexFormat, depthTc != nullptr ? depthTc[0] : 0.0f,
                            depthTc != nullptr ? depthTc[1] : 0.0f);
            z = d.zTexOp == GX_ZT_REPLACE ? (texel + d.zTexBias) & kMaxDepth : (z + texel + d.zTexBias) & kMaxDepth;
        }
    }

    if constexpr (Fog) {
        ApplyFog(d, depth, src);
    }

    if constexpr (!AlphaAlways) {
        if (!d.alphaPass[src[3]]) {
            SNOW_GX_TALLY(AlphaRejected);
            return;
        }
    }
    if constexpr (Depth == kDepthAfter) {
        if (!Compare(d.zFunc, z, g_depth[index])) {
            SNOW_GX_TALLY(DepthAfterRejected);
            return;
        }
        if (d.zUpdate) {
            g_depth[index] = z;
        }
    }
    ++pixels;
    if (!d.colorChanges && !d.alphaUpdate) {
        return;
    }

    GXColor& out = g_color[index];
    int result[3] = {src[0], src[1], src[2]};
    if constexpr (Blend == kAlphaBlend) {
        // The usual blend by the source's alpha, whose factors are the same for every component.
        const int dst[3] = {out.r, out.g, out.b};
        for (int k = 0; k < 3; ++k) {
            result[k] = Div255(src[k] * src[3] + dst[k] * (255 - src[3]) + 127);
        }
    } else if constexpr (Blend == kOtherBlend) {
        const Rgba dst{{out.r, out.g, out.b, d.hasAlpha ? out.a : 255}};
        const Rgba source{{src[0], src[1], src[2], src[3]}};
        for (int k = 0; k < 3; ++k) {
            if (d.blendMode == GX_BM_BLEND) {
                const int sf = BlendFactor(d.blendSrc, true, source, dst, k);
                const int df = BlendFactor(d.blendDst, false, source, dst, k);
                result[k] = Clamp(Div255(src[k] * sf + dst.c[k] * df + 127), 0, 255);
            } else if (d.blendMode == GX_BM_SUBTRACT) {
                result[k] = Clamp(dst.c[k] - src[k], 0, 255);
            } else {
                result[k] = LogicOp(d.logicOp, src[k], dst.c[k]) & 0xFF;
            }
        }
    }
    // Every path above leaves 8-bit values.
    if (d.colorChanges) {
        out.r = static_cast<std::uint8_t>(result[0]);
        out.g = static_cast<std::uint8_t>(result[1]);
        out.b = static_cast<std::uint8_t>(result[2]);
    }
    if (d.alphaUpdate && d.hasAlpha) {
        out.a = d.dstAlphaEnable ? d.dstAlpha : static_cast<std::uint8_t>(src[3]);
    }
}

// What a passing pixel writes, as bits of its colour word: the source's where it writes colour (and alpha from
// the source), a constant alpha, the buffer's own elsewhere (keep).
struct WriteBits
{
    std::uint32_t fromSource, constant, keep;
};

inline WriteBits WriteBitsOf(const DrawSetup& d)
{
    std::uint32_t fromSource = d.colorChanges ? ~kAlphaBits : 0;
    std::uint32_t constant = 0;
    if (d.alphaUpdate && d.hasAlpha) {
        if (d.dstAlphaEnable) {
            constant = std::bit_cast<std::uint32_t>(GXColor{0, 0, 0, d.dstAlpha});
        } else {
            fromSource |= kAlphaBits;
        }
    }
    const std::uint32_t keep = ~(fromSource | (d.alphaUpdate && d.hasAlpha && d.dstAlphaEnable ? kAlphaBits : 0));
    return WriteBits{fromSource, constant, keep};
}

#if defined(__SSE2__)
// ApplyFog for two pixels' colours (lanes 0 to 2 and 4 to 6) side by side: each lane does its pixel's steps. The
// fogged values lie within 0 and 255.
inline __m128i FogPair(const DrawSetup& d, std::uint32_t depth0, std::uint32_t depth1, __m128i src)
{
    const Double2 zs =
        Double2{static_cast<double>(depth0), static_cast<double>(depth1)} / static_cast<double>(kMaxDepth);
    Double2 eye;
    if (d.fog == GX_FOG_PERSP_LIN) {
        eye = d.fogProduct / (d.fogRange * (d.fogRatio - zs));
    } else {
        eye = d.fogNear + zs * d.fogRange;
    }
    Double2 amount = (eye - d.fogStart) / d.fogSpan;
    // Degenerate ranges give infinities or NaN: no fog rather than garbage. What is not above zero (a NaN
    // included) is masked to zero; minpd then gives the smaller, the other operand only for a NaN, gone by then.
    const __m128d positive =
        _mm_and_pd(std::bit_cast<__m128d>(amount), _mm_cmpgt_pd(std::bit_cast<__m128d>(amount), _mm_setzero_pd()));
    amount = std::bit_cast<Double2>(_mm_min_pd(positive, _mm_set1_pd(1.0)));
    const Double2 keep = 1.0 - amount;
    // The components as 32-bit lanes, each pixel's value of a component side by side.
    const __m128i zero = _mm_setzero_si128();
    const __m128i first = _mm_unpacklo_epi16(src, zero);
    const __m128i second = _mm_unpackhi_epi16(src, zero);
    const __m128i rg = _mm_unpacklo_epi32(first, second); // r0 r1 g0 g1
    const __m128i ba = _mm_unpackhi_epi32(first, second); // b0 b1 a0 a1
    const auto fogged = [&](__m128i pair, int k) {
        const Double2 colour = std::bit_cast<Double2>(_mm_cvtepi32_pd(pair));
        const Double2 v = colour * keep + static_cast<double>(d.fogColor[k]) * amount;
        return RoundPair(std::bit_cast<__m128d>(v));
    };
    const __m128i r = fogged(rg, 0);
    const __m128i g = fogged(_mm_srli_si128(rg, 8), 1);
    const __m128i b = fogged(ba, 2);
    const __m128i pixelsRg = _mm_unpacklo_epi32(r, g);                     // r0 g0 r1 g1
    const __m128i pixelsBa = _mm_unpacklo_epi32(b, _mm_srli_si128(ba, 8)); // b0 a0 b1 a1
    return _mm_packs_epi32(_mm_unpacklo_epi64(pixelsRg, pixelsBa), _mm_unpackhi_epi64(pixelsRg, pixelsBa));
}
#endif

#if defined(__x86_64__) && defined(__SSE2__)
// RoundPair of four values.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128i RoundWide(__m256d v)
{
    const __m128i whole = _mm256_cvttpd_epi32(v);
    const __m256d up = _mm256_cmp_pd(_mm256_sub_pd(v, _mm256_cvtepi32_pd(whole)), _mm256_set1_pd(0.5), _CMP_GE_OQ);
    return _mm_add_epi32(whole, _mm256_cvttpd_epi32(_mm256_and_pd(up, _mm256_set1_pd(1.0))));
}

// One pixel's fogged colour from its four components (16-bit lanes): FogPair's steps with the pixel's own amount and
// its complement in every lane, alpha left as it was.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128i FoggedPixel(__m128i components, __m256d keep, __m256d amount,
                                                                       __m256d fogColour)
{
    const __m128i words = _mm_cvtepi16_epi32(components);
    const __m256d v = _mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(words), keep), _mm256_mul_pd(fogColour, amount));
    return _mm_blend_epi32(RoundWide(v), words, 8);
}

// FogPair for four pixels side by side (a run's 16-bit lanes), each lane doing its steps.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i FogWide(const DrawSetup& d, __m128i depths, __m256i src)
{
    const __m256d zs = _mm256_div_pd(_mm256_cvtepi32_pd(depths), _mm256_set1_pd(static_cast<double>(kMaxDepth)));
    __m256d eye;
    if (d.fog == GX_FOG_PERSP_LIN) {
        eye = _mm256_div_pd(_mm256_set1_pd(d.fogProduct),
                            _mm256_mul_pd(_mm256_set1_pd(d.fogRange), _mm256_sub_pd(_mm256_set1_pd(d.fogRatio), zs)));
    } else {
        eye = _mm256_add_pd(_mm256_set1_pd(d.fogNear), _mm256_mul_pd(zs, _mm256_set1_pd(d.fogRange)));
    }
    const __m256d amountRaw = _mm256_div_pd(_mm256_sub_pd(eye, _mm256_set1_pd(d.fogStart)), _mm256_set1_pd(d.fogSpan));
    const __m256d positive = _mm256_and_pd(amountRaw, _mm256_cmp_pd(amountRaw, _mm256_setzero_pd(), _CMP_GT_OQ));
    const __m256d amount = _mm256_min_pd(positive, _mm256_set1_pd(1.0));
    const __m256d keep = _mm256_sub_pd(_mm256_set1_pd(1.0), amount);
    const __m256d fogColour = _mm256_setr_pd(d.fogColor[0], d.fogColor[1], d.fogColor[2], 0.0);
    const __m128i low = _mm256_castsi256_si128(src);
    const __m128i high = _mm256_extracti128_si256(src, 1);
    const __m128i p0 =
        FoggedPixel(low, _mm256_permute4x64_pd(keep, 0x00), _mm256_permute4x64_pd(amount, 0x00), fogColour);
    const __m128i p1 = FoggedPixel(_mm_srli_si128(low, 8), _mm256_permute4x64_pd(keep, 0x55),
                                   _mm256_permute4x64_pd(amount, 0x55), fogColour);
    const __m128i p2 =
        FoggedPixel(high, _mm256_permute4x64_pd(keep, 0xAA), _mm256_permute4x64_pd(amount, 0xAA), fogColour);
    const __m128i p3 = FoggedPixel(_mm_srli_si128(high, 8), _mm256_permute4x64_pd(keep, 0xFF),
                                   _mm256_permute4x64_pd(amount, 0xFF), fogColour);
    return _mm256_set_m128i(_mm_packs_epi32(p2, p3), _mm_packs_epi32(p0, p1));
}
#endif

} // namespace platform::gx::pixel
