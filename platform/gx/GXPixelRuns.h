#pragma once
// Shading in runs in the pixel model (internal to platform/gx): a row's covered pixels gather their attributes, each
// TEV stage then works the whole run, and the tail writes the pixels, two (or, with AVX2, four) side by side where
// every pixel passes and only replaces or blends by its alpha. Hosts without SSE2 shade a pixel at a time.

#include "platform/gx/GXPixelBlend.h"
#include "platform/gx/GXPixelGeometry.h"
#include "platform/gx/GXPixelSetup.h"
#include "platform/gx/GXPixelShared.h"
#include "platform/gx/GXPixelTev.h"
#include "platform/gx/GXPixelTextures.h"

#include <cstdint>
#include <cstring>

namespace platform::gx::pixel {

// Interpolated attributes at one pixel: the colour channels the stages read (rounded to 8 bits and clamped)
// and the generated coordinates they sample at.
struct Fragment
{
    std::uint32_t depth;
    int ras[2][4];
    float tc[kTexCoords][2];
    // Along a span whose nearest texels step by whole texels, each sampling stage's texel column and row at the
    // span's first pixel and their steps a pixel, and the pixel's place in the span: no coordinate is worked out.
    bool spanTexels;
    int spanOffset;
    int spanTexel[16][4];
};

// Forgets the calling thread's texel tables, made for the draw it filled last.
void ForgetTexelTables();

#if !defined(__SSE2__)
// Everything after the early depth test, one pixel at a time: the TEV, then the tail.
template <int Depth, bool Fog, bool AlphaAlways, int Blend>
[[gnu::always_inline]] inline void ShadePixel(const DrawSetup& d, int index, const Fragment& f, int* v,
                                              std::uint64_t& pixels)
{
    // The value table v holds the constants already; each pixel starts from the registers as set.
    std::memcpy(v, d.registers, sizeof d.registers);
    GXColor texels[16];
    LinearTaps taps[16];
    for (int i = 0; i < d.stages; ++i) {
        const StageSetup& st = d.stage[i];
        GXColor texel{0, 0, 0, 0};
        if (st.sameTexel >= 0) {
            texel = texels[st.sameTexel];
        } else if (st.sameTaps >= 0) {
            texel = st.texture.mix(st.texture, taps[st.sameTaps]);
        } else if (st.textured && f.spanTexels) {
            const int* p = f.spanTexel[i];
            texel = st.texture.read(st.texture.image, static_cast<std::size_t>(st.texture.width),
                                    p[0] + p[1] * f.spanOffset, p[2] + p[3] * f.spanOffset);
        } else if (st.textured) {
            const float* tc = st.texCoord >= 0 ? f.tc[st.texCoord] : nullptr;
            const float ts = tc != nullptr ? tc[0] : 0.0f;
            const float tt = tc != nullptr ? tc[1] : 0.0f;
            if (st.keepsTaps) {
                // Masked or not, the taps come out the same: masking is the wrap of repeating power-of-two sides.
                taps[i] = TapsOf<false>(st.texture, ts, tt);
                texel = st.texture.mix(st.texture, taps[i]);
            } else {
                texel = st.texture.sample(st.texture, ts, tt);
            }
        }
        texels[i] = texel;
        const int tex[4] = {texel.r, texel.g, texel.b, texel.a};
        static constexpr int kNone[4] = {0, 0, 0, 0};
        const int* ras = st.channel >= 0 ? f.ras[st.channel] : kNone;
        if (st.straight) {
            std::memcpy(v + kTex * 4, tex, sizeof tex);
            std::memcpy(v + kRas * 4, ras, sizeof tex);
        } else {
            for (int k = 0; k < 4; ++k) {
                v[kTex * 4 + k] = tex[st.texSwap[k]];
                v[kRas * 4 + k] = ras[st.rasSwap[k]];
            }
        }
        st.combine(st, v);
    }
    int src[4];
    for (int k = 0; k < 4; ++k) {
        src[k] = Clamp(v[kPrev * 4 + k], 0, 255);
    }

    PixelTail<Depth, Fog, AlphaAlways, Blend>(d, index, f.depth, d.depthTexCoord >= 0 ? f.tc[d.depthTexCoord] : nullptr,
                                              src, pixels);
}
#endif

#if defined(__SSE2__)
// Pixels are shaded a run at a time: a row's covered pixels gather their attributes, then each TEV stage works
// the whole run, two pixels to a vector of 16-bit lanes, and the writes follow. Pixels of a run are distinct, so
// the order in which their stages run changes nothing.
constexpr int kRun = 64;

// A gathered pixel's attributes.
struct RunPixel
{
    int index;  // in the buffers
    int offset; // its place in the span, for stepped texels
    std::uint32_t depth;
    float tc[kTexCoords][2];
};

// A band's run: the pixels, and the TEV value table's rows with four 16-bit lanes a pixel. The padding pixel
// of an odd run computes on whatever its lanes hold and is never written.
struct RunScratch
{
    RunPixel pixel[kRun];
    alignas(16) std::int16_t reg[4][kRun][4];
    alignas(16) std::int16_t ras[2][kRun][4];
    alignas(16) std::int16_t tex[16][kRun][4];
    alignas(16) std::int16_t swapped[2][kRun][4];  // a stage's swapped texture and rasterised colours
    alignas(16) std::int16_t constant[3][kRun][4]; // one, a half and zero
    alignas(16) GXColor texel[16][kRun];
    LinearTaps taps[16][kRun];
    unsigned premixed; // stages whose texels an earlier stage mixed for this run already (bit per stage)

    RunScratch()
    {
        std::memset(static_cast<void*>(this), 0, sizeof *this);
        for (int p = 0; p < kRun; ++p) {
            for (int k = 0; k < 4; ++k) {
                constant[0][p][k] = 255;
                constant[1][p][k] = 128;
            }
        }
    }
};
static_assert(kRun % 4 == 0, "the wide stages and tails take four pixels a step");

// The calling thread's run.
RunScratch& Scratch();

// The texels of a textured stage i for the run's pixels: stepped along the span, mixed from an earlier stage's
// taps, or sampled at each pixel's coordinate; widened to the stage's texture row of the run.
void RunTexels(const DrawSetup& d, int i, RunScratch& r, int n, const Fragment& span);

// Writes the n pixels from index on as a draw that copies its texels (DrawSetup::copiesTexels) under a white
// rasterised colour, replacing, without depth, fog or alpha test: each pixel's word is its texel's where the draw
// writes, the buffer's own elsewhere. q steps the texels along the span as Fragment::spanTexel does.
void CopyTexelSpan(const DrawSetup& d, int index, int n, const int* q);

#if defined(__x86_64__) && defined(__SSE2__)
// The pair tail of ShadeRun for a run of pixels side by side, on hosts with AVX2: four pixels a step, each lane
// doing the pair tail's operations (16-bit lanes exact, fog's doubles lane by lane). Gives the pixels done, a
// multiple of four; the pair tail takes the rest.
template <bool Fog, int Blend>
[[gnu::target("avx2")]] int ShadeTailWide(const DrawSetup& d, const RunScratch& r, int first, int n,
                                          const WriteBits& bits)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i alphaLanes = _mm256_broadcastsi128_si256(AlphaLanes());
    const __m128i fromSourceBits = _mm_set1_epi32(static_cast<int>(bits.fromSource));
    const __m128i keepBits = _mm_set1_epi32(static_cast<int>(bits.keep));
    const __m128i constantBits = _mm_set1_epi32(static_cast<int>(bits.constant));
    int p = 0;
    for (; p + 4 <= n; p += 4) {
        auto* out = reinterpret_cast<__m128i*>(g_color + first + p);
        const __m128i old = _mm_loadu_si128(out);
        __m256i src = _mm256_min_epi16(_mm256_max_epi16(LoadWide(r.reg[kPrev][p]), zero), full);
        if constexpr (Fog) {
            const RunPixel* px = r.pixel + p;
            src = FogWide(d,
                          _mm_setr_epi32(static_cast<int>(px[0].depth), static_cast<int>(px[1].depth),
                                         static_cast<int>(px[2].depth), static_cast<int>(px[3].depth)),
                          src);
        }
        if constexpr (Blend == kAlphaBlend) {
            const __m256i dst = _mm256_cvtepu8_epi16(old);
            const __m256i a = EachAlphaWide(src);
            const __m256i sum = _mm256_add_epi16(
                _mm256_add_epi16(_mm256_mullo_epi16(src, a), _mm256_mullo_epi16(dst, _mm256_sub_epi16(full, a))),
                _mm256_set1_epi16(127));
            src = _mm256_blendv_epi8(Div255Wide(sum), src, alphaLanes);
        }
        // Each half's two pixels packed to bytes in its low eight, the halves' then brought together.
        const __m256i packed = _mm256_packus_epi16(src, src);
        const __m128i bytes = _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0)));
        _mm_storeu_si128(out,
                         _mm_or_si128(_mm_or_si128(_mm_and_si128(bytes, fromSourceBits), _mm_and_si128(old, keepBits)),
                                      constantBits));
    }
    return p;
}
#endif

// The tail of a run whose every pixel passes and only replaces or blends by its alpha: two pixels at a time, or
// four side by side on hosts with AVX2.
template <bool Fog, int Blend> void WriteRunPairs(const DrawSetup& d, RunScratch& r, int n)
{
    const __m128i zero = _mm_setzero_si128();
    const auto [fromSource, constant, keep] = WriteBitsOf(d);
    if (keep == ~0u) {
        return;
    }
    const __m128i full = _mm_set1_epi16(255);
    const __m128i alphaLanes = AlphaLanes();
    const __m128i fromSourceBits = _mm_set1_epi32(static_cast<int>(fromSource));
    const __m128i keepBits = _mm_set1_epi32(static_cast<int>(keep));
    const __m128i constantBits = _mm_set1_epi32(static_cast<int>(constant));
    // A run of pixels side by side, the usual case, needs no look at each pair's places.
    const int first = r.pixel[0].index;
    const bool contiguous = r.pixel[n - 1].index - first == n - 1;
    int done = 0;
#if defined(__x86_64__) && defined(__SSE2__)
    if (contiguous && HasAvx2()) {
        done = ShadeTailWide<Fog, Blend>(d, r, first, n, WriteBits{fromSource, constant, keep});
    }
#endif
    for (int p = done; p < n; p += 2) {
        const bool second = p + 1 < n;
        const int i0 = contiguous ? first + p : r.pixel[p].index;
        const int i1 = !second ? i0 : contiguous ? i0 + 1 : r.pixel[p + 1].index;
        // Two pixels side by side are read and written as one 64-bit word.
        const bool adjacent = second && (contiguous || i1 == i0 + 1);
        std::uint32_t old[2];
        if (adjacent) {
            std::memcpy(old, &g_color[i0], 8);
        } else {
            std::memcpy(&old[0], &g_color[i0], 4);
            std::memcpy(&old[1], &g_color[i1], 4);
        }
        const __m128i oldWords = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(old));
        __m128i src = _mm_min_epi16(_mm_max_epi16(LoadLanes(r.reg[kPrev][p]), zero), full);
        if constexpr (Fog) {
            src = FogPair(d, r.pixel[p].depth, second ? r.pixel[p + 1].depth : r.pixel[p].depth, src);
        }
        if constexpr (Blend == kAlphaBlend) {
            const __m128i dst = _mm_unpacklo_epi8(oldWords, zero);
            const __m128i a = EachAlpha(src);
            const __m128i sum =
                _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(src, a), _mm_mullo_epi16(dst, _mm_sub_epi16(full, a))),
                              _mm_set1_epi16(127));
            const __m128i mixed = Div255Lanes(sum);
            src = _mm_or_si128(_mm_andnot_si128(alphaLanes, mixed), _mm_and_si128(alphaLanes, src));
        }
        const __m128i words = _mm_or_si128(
            _mm_or_si128(_mm_and_si128(_mm_packus_epi16(src, src), fromSourceBits), _mm_and_si128(oldWords, keepBits)),
            constantBits);
        std::uint32_t out[2];
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), words);
        if (adjacent) {
            std::memcpy(&g_color[i0], out, 8);
        } else {
            std::memcpy(&g_color[i0], &out[0], 4);
            if (second) {
                std::memcpy(&g_color[i1], &out[1], 4);
            }
        }
    }
}

// Shades the run's n pixels: the stages over the whole run, then the tail, two pixels at a time where every
// pixel passes and only replaces or blends by its alpha, else one at a time.
template <int Depth, bool Fog, bool AlphaAlways, int Blend>
void ShadeRun(const DrawSetup& d, RunScratch& r, int n, const Fragment& span, std::uint64_t& pixels)
{
    CombineRun(d, r, n, span);
    constexpr bool kPairs = AlphaAlways && Depth != kDepthAfter && (Blend == kReplace || Blend == kAlphaBlend);
    if constexpr (!kPairs) {
        for (int p = 0; p < n; ++p) {
            int src[4];
            for (int k = 0; k < 4; ++k) {
                src[k] = Clamp(r.reg[kPrev][p][k], 0, 255);
            }
            const RunPixel& px = r.pixel[p];
            PixelTail<Depth, Fog, AlphaAlways, Blend>(
                d, px.index, px.depth, d.depthTexCoord >= 0 ? px.tc[d.depthTexCoord] : nullptr, src, pixels);
        }
    } else {
        pixels += static_cast<std::uint64_t>(n);
        WriteRunPairs<Fog, Blend>(d, r, n);
    }
}
#endif

} // namespace platform::gx::pixel
