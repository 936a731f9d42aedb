// A run's texels in the pixel model: the linear taps of a run's pixels, the mixes of a run from its taps (the wide
// RGBA8 and I8 forms, and tables of small RGBA8 textures as doubles), stepped texels along a span, and the texels
// widened to the run's 16-bit lanes.

#include "platform/gx/GXPixelRuns.h"

#include <cstring>
#include <limits>
#include <memory>

namespace platform::gx::pixel {

#if defined(__SSE2__)
namespace {

#if defined(__x86_64__) && defined(__SSE2__)
// The wide RGBA8 filter over a whole run, one call a run rather than a pixel.
[[gnu::target("avx2")]] void MixRunRGBA8Wide(const Sampler& t, const LinearTaps* taps, GXColor* out, int n)
{
    for (int p = 0; p < n; ++p) {
        out[p] = MixLinearRGBA8Wide(t, taps[p]);
    }
}

// TapsOf<false> of the run's pixels at their coordinate, two pixels at a time on hosts with AVX2: the floors
// and fractions lane by lane as TapFloors works them, and each axis's pair of taps as TapPair gives them where the
// axis repeats by its low bits or clamps, or both taps lie inside the image; the other pixels take the scalar
// steps. Inside the image a clamp changes no tap, so clamping both taps is TapPair's choice on a clamping axis.
[[gnu::target("avx2")]] void TapsRunWide(const Sampler& t, const RunPixel* pixels, int coord, LinearTaps* out, int n)
{
    const __m256d size = _mm256_setr_pd(t.axisS.size, t.axisT.size, t.axisS.size, t.axisT.size);
    constexpr int kLowest = std::numeric_limits<int>::min();
    constexpr int kHighest = std::numeric_limits<int>::max();
    // Per axis: the bits the taps keep, the range they are clamped to, and the range of first taps it takes
    // without the scalar steps.
    struct AxisLanes
    {
        int mask, lo, hi, firstLo, firstHi;
    };
    const auto lanesOf = [](const SamplerAxis& a) {
        const int mask = static_cast<int>(a.mask);
        switch (a.kind) {
        case kWrapMask:
            return AxisLanes{mask, kLowest, kHighest, kLowest, kHighest};
        case kWrapClamp:
            return AxisLanes{-1, 0, mask, kLowest, kHighest};
        default:
            return AxisLanes{-1, kLowest, kHighest, 0, mask - 1};
        }
    };
    const AxisLanes ls = lanesOf(t.axisS);
    const AxisLanes lt = lanesOf(t.axisT);
    const __m128i mask = _mm_setr_epi32(ls.mask, lt.mask, ls.mask, lt.mask);
    const __m128i lo = _mm_setr_epi32(ls.lo, lt.lo, ls.lo, lt.lo);
    const __m128i hi = _mm_setr_epi32(ls.hi, lt.hi, ls.hi, lt.hi);
    const __m128i firstLo = _mm_setr_epi32(ls.firstLo, lt.firstLo, ls.firstLo, lt.firstLo);
    const __m128i firstHi = _mm_setr_epi32(ls.firstHi, lt.firstHi, ls.firstHi, lt.firstHi);
    const __m128i one = _mm_set1_epi32(1);
    int p = 0;
    for (; p + 1 < n; p += 2) {
        const float* c0 = pixels[p].tc[coord];
        const float* c1 = pixels[p + 1].tc[coord];
        // Each pixel's s and t loaded as a pair.
        const __m128 st = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(c0)),
                                       reinterpret_cast<const __m64*>(c1));
        const __m256d uv = _mm256_mul_pd(_mm256_cvtps_pd(st), size);
        __m128i floor;
        __m256d fraction;
        if (linear::TapFloorsWide(uv, floor, fraction)) {
            // Floors within 2^30: the next tap and the comparisons stay within 32 bits.
            const __m128i outside = _mm_or_si128(_mm_cmplt_epi32(floor, firstLo), _mm_cmpgt_epi32(floor, firstHi));
            if (_mm_movemask_epi8(outside) == 0) {
                const __m128i first = _mm_min_epi32(_mm_max_epi32(_mm_and_si128(floor, mask), lo), hi);
                const __m128i second =
                    _mm_min_epi32(_mm_max_epi32(_mm_and_si128(_mm_add_epi32(floor, one), mask), lo), hi);
                // LinearTaps: xa, xb, ya, yb, then ax and ay.
                _mm_storeu_si128(reinterpret_cast<__m128i*>(&out[p].xa), _mm_unpacklo_epi32(first, second));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(&out[p + 1].xa), _mm_unpackhi_epi32(first, second));
                _mm_storeu_pd(&out[p].ax, _mm256_castpd256_pd128(fraction));
                _mm_storeu_pd(&out[p + 1].ax, _mm256_extractf128_pd(fraction, 1));
                continue;
            }
        }
        out[p] = TapsOf<false>(t, c0[0], c0[1]);
        out[p + 1] = TapsOf<false>(t, c1[0], c1[1]);
    }
    if (p < n) {
        out[p] = TapsOf<false>(t, pixels[p].tc[coord][0], pixels[p].tc[coord][1]);
    }
}
#endif

// The taps of the run's pixels at their coordinate. Masked or not, the taps come out the same: masking is the
// wrap of repeating power-of-two sides.
void TapsRun(const Sampler& t, const RunPixel* pixels, int coord, LinearTaps* out, int n)
{
#if defined(__x86_64__) && defined(__SSE2__)
    if (HasAvx2()) {
        TapsRunWide(t, pixels, coord, out, n);
        return;
    }
#endif
    for (int p = 0; p < n; ++p) {
        out[p] = TapsOf<false>(t, pixels[p].tc[coord][0], pixels[p].tc[coord][1]);
    }
}

#if defined(__x86_64__) && defined(__SSE2__)
// Small RGBA8 textures as doubles, a texel's four components side by side, so that a mix loads its texels ready
// for the arithmetic (see MixRGBA8Table). A band's tables are made for the draw being filled (its textures
// cannot change while it is), each when a run first mixes the stage's texture.
constexpr int kTableTexels = 32 * 32;

struct TexelTables
{
    unsigned made = 0; // bit per stage
    alignas(32) double texel[16][kTableTexels][4];
};

TexelTables& Tables()
{
    static thread_local auto tables = std::make_unique<TexelTables>();
    return *tables;
}

[[gnu::target("avx2")]] void MakeTable(const Sampler& t, double (*table)[4])
{
    const int texels = t.width * t.height;
    for (int i = 0; i < texels; ++i) {
        _mm256_store_pd(table[i], linear::WideTexelDoubles(t.image + 4 * static_cast<std::size_t>(i)));
    }
}

// MixRunRGBA8Wide from a table.
[[gnu::target("avx2")]] void MixRunTable(const Sampler& t, const double (*table)[4], const LinearTaps* taps,
                                         GXColor* out, int n)
{
    const auto width = static_cast<std::size_t>(t.width);
    for (int p = 0; p < n; ++p) {
        const LinearTaps& tp = taps[p];
        const std::uint32_t mixed = linear::MixRGBA8Table(
            table[TexelIndex(width, tp.xa, tp.ya)], table[TexelIndex(width, tp.xb, tp.ya)],
            table[TexelIndex(width, tp.xa, tp.yb)], table[TexelIndex(width, tp.xb, tp.yb)], tp.ax, tp.ay);
        std::memcpy(&out[p], &mixed, sizeof mixed);
    }
}
#endif

// MixOf<TexelI8> over a run on hosts with AVX2, four pixels a step: each lane does MixTaps's operations in its order
// on the same values (an integer difference converted is the difference of the converted values, both exact), and
// the rounded grey goes to all four components. The texel places are worked out in 32 bits: the image's texels are
// fewer than 2^31 (checked by the caller).
[[gnu::target("avx2")]] void MixRunI8Wide(const Sampler& t, const LinearTaps* taps, GXColor* out, int n)
{
    const std::uint8_t* image = t.image;
    const __m128i width = _mm_set1_epi32(t.width);
    const __m128i eachGrey = _mm_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12);
    int p = 0;
    for (; p + 4 <= n; p += 4) {
        // LinearTaps: xa, xb, ya, yb, then ax and ay. The four pixels' taps turned into one vector a tap.
        const __m128i t0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&taps[p].xa));
        const __m128i t1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&taps[p + 1].xa));
        const __m128i t2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&taps[p + 2].xa));
        const __m128i t3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&taps[p + 3].xa));
        const __m128i x01 = _mm_unpacklo_epi32(t0, t1);
        const __m128i x23 = _mm_unpacklo_epi32(t2, t3);
        const __m128i y01 = _mm_unpackhi_epi32(t0, t1);
        const __m128i y23 = _mm_unpackhi_epi32(t2, t3);
        const __m128i xa = _mm_unpacklo_epi64(x01, x23);
        const __m128i xb = _mm_unpackhi_epi64(x01, x23);
        const __m128i rowA = _mm_mullo_epi32(_mm_unpacklo_epi64(y01, y23), width);
        const __m128i rowB = _mm_mullo_epi32(_mm_unpackhi_epi64(y01, y23), width);
        alignas(16) std::int32_t index[4][4];
        _mm_store_si128(reinterpret_cast<__m128i*>(index[0]), _mm_add_epi32(rowA, xa));
        _mm_store_si128(reinterpret_cast<__m128i*>(index[1]), _mm_add_epi32(rowA, xb));
        _mm_store_si128(reinterpret_cast<__m128i*>(index[2]), _mm_add_epi32(rowB, xa));
        _mm_store_si128(reinterpret_cast<__m128i*>(index[3]), _mm_add_epi32(rowB, xb));
        __m128i texel[4];
        for (int k = 0; k < 4; ++k) {
            const std::int32_t* i = index[k];
            texel[k] = _mm_setr_epi32(image[i[0]], image[i[1]], image[i[2]], image[i[3]]);
        }
        const __m256d p00 = _mm256_cvtepi32_pd(texel[0]);
        const __m256d p01 = _mm256_cvtepi32_pd(texel[2]);
        const __m256d d10 = _mm256_cvtepi32_pd(_mm_sub_epi32(texel[1], texel[0]));
        const __m256d d11 = _mm256_cvtepi32_pd(_mm_sub_epi32(texel[3], texel[2]));
        const __m128d w0 = _mm_loadu_pd(&taps[p].ax);
        const __m128d w1 = _mm_loadu_pd(&taps[p + 1].ax);
        const __m128d w2 = _mm_loadu_pd(&taps[p + 2].ax);
        const __m128d w3 = _mm_loadu_pd(&taps[p + 3].ax);
        const __m256d ax = _mm256_set_m128d(_mm_unpacklo_pd(w2, w3), _mm_unpacklo_pd(w0, w1));
        const __m256d ay = _mm256_set_m128d(_mm_unpackhi_pd(w2, w3), _mm_unpackhi_pd(w0, w1));
        const __m256d top = _mm256_add_pd(p00, _mm256_mul_pd(d10, ax));
        const __m256d bottom = _mm256_add_pd(p01, _mm256_mul_pd(d11, ax));
        const __m256d mixed = _mm256_add_pd(top, _mm256_mul_pd(_mm256_sub_pd(bottom, top), ay));
        const __m128i grey = linear::HalveUp(_mm256_cvttpd_epi32(_mm256_add_pd(mixed, mixed)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + p), _mm_shuffle_epi8(grey, eachGrey));
    }
    for (; p < n; ++p) {
        out[p] = MixOf<TexelI8>(t, taps[p]);
    }
}

#if defined(__x86_64__) && defined(__SSE2__)
// MixRunTable for two textures of one size mixed at the same taps (as the stages of a material sharing them are):
// each texel's place worked out once for both tables, every mix as MixRunTable's.
[[gnu::target("avx2")]] void MixRunTables(const Sampler& t, const double (*first)[4], const double (*second)[4],
                                          const LinearTaps* taps, GXColor* firstOut, GXColor* secondOut, int n)
{
    const auto width = static_cast<std::size_t>(t.width);
    for (int p = 0; p < n; ++p) {
        const LinearTaps& tp = taps[p];
        const std::size_t i00 = TexelIndex(width, tp.xa, tp.ya);
        const std::size_t i10 = TexelIndex(width, tp.xb, tp.ya);
        const std::size_t i01 = TexelIndex(width, tp.xa, tp.yb);
        const std::size_t i11 = TexelIndex(width, tp.xb, tp.yb);
        const std::uint32_t mixed0 =
            linear::MixRGBA8Table(first[i00], first[i10], first[i01], first[i11], tp.ax, tp.ay);
        const std::uint32_t mixed1 =
            linear::MixRGBA8Table(second[i00], second[i10], second[i01], second[i11], tp.ax, tp.ay);
        std::memcpy(&firstOut[p], &mixed0, sizeof mixed0);
        std::memcpy(&secondOut[p], &mixed1, sizeof mixed1);
    }
}

// The texel table of a stage's texture for a run of n pixels, made when the draw's runs first need it; null
// where the texture takes no table: only small RGBA8 ones do, and a table pays for itself over a full run, or at
// once for a texture of no more texels than a run has. Once made, it serves the draw's shorter runs too.
const double (*TableOf(const Sampler& t, int stage, int n))[4]
{
    if (t.mix != MixOfRGBA8Wide) {
        return nullptr;
    }
    const int texels = t.width * t.height;
    TexelTables& tables = Tables();
    if ((tables.made & (1u << stage)) != 0) {
        return tables.texel[stage];
    }
    if (texels > kTableTexels || (n != kRun && texels > kRun)) {
        return nullptr;
    }
    MakeTable(t, tables.texel[stage]);
    tables.made |= 1u << stage;
    return tables.texel[stage];
}
#endif

// The mixes of the run's pixels from their taps; stage is the stage whose table a small RGBA8 texture takes.
void MixRun(const Sampler& t, int stage, const LinearTaps* taps, GXColor* out, int n)
{
#if defined(__x86_64__) && defined(__SSE2__)
    if (t.mix == MixOfRGBA8Wide) {
        const double(*table)[4] = TableOf(t, stage, n);
        if (table != nullptr) {
            MixRunTable(t, table, taps, out, n);
            return;
        }
        MixRunRGBA8Wide(t, taps, out, n);
        return;
    }
    if (t.mix == MixOf<TexelI8> && HasAvx2() && t.width <= 65535 && t.height <= 32767) {
        MixRunI8Wide(t, taps, out, n);
        return;
    }
#endif
    for (int p = 0; p < n; ++p) {
        out[p] = t.mix(t, taps[p]);
    }
}

// The mixes of a stage whose taps a later one shares: the later one's mixed too, in the same pass, where both
// take tables (marked in the run's premixed stages).
void MixRunShared(const DrawSetup& d, int stage, RunScratch& r, int n)
{
    const Sampler& t = d.stage[stage].texture;
#if defined(__x86_64__) && defined(__SSE2__)
    const int sharer = d.stage[stage].tapsSharer;
    if (sharer >= 0) {
        const Sampler& other = d.stage[sharer].texture;
        const double(*first)[4] = TableOf(t, stage, n);
        const double(*second)[4] = first != nullptr ? TableOf(other, sharer, n) : nullptr;
        if (second != nullptr) {
            MixRunTables(t, first, second, r.taps[stage], r.texel[stage], r.texel[sharer], n);
            r.premixed |= 1u << sharer;
            return;
        }
    }
#endif
    MixRun(t, stage, r.taps[stage], r.texel[stage], n);
}

} // namespace

void RunTexels(const DrawSetup& d, int i, RunScratch& r, int n, const Fragment& span)
{
    const StageSetup& st = d.stage[i];
    GXColor* out = r.texel[i];
    const Sampler& t = st.texture;
    const auto width = static_cast<std::size_t>(t.width);
    if ((r.premixed & (1u << i)) != 0) {
        r.premixed &= ~(1u << i);
    } else if (st.sameTaps >= 0) {
        MixRun(t, i, r.taps[st.sameTaps], out, n);
    } else if (span.spanTexels) {
        const int* q = span.spanTexel[i];
        if (t.read == TexelRGBA8 && q[1] == 1 && q[3] == 0 && r.pixel[n - 1].offset - r.pixel[0].offset == n - 1) {
            // Every pixel of the run in turn, stepping along a texel row: the texels lie side by side.
            const int o = r.pixel[0].offset;
            std::memcpy(out, t.image + 4 * TexelIndex(width, q[0] + o, q[2]), 4 * static_cast<std::size_t>(n));
        } else if (t.read == TexelRGBA8) {
            for (int p = 0; p < n; ++p) {
                const int o = r.pixel[p].offset;
                std::memcpy(&out[p], t.image + 4 * TexelIndex(width, q[0] + q[1] * o, q[2] + q[3] * o), 4);
            }
        } else {
            for (int p = 0; p < n; ++p) {
                const int o = r.pixel[p].offset;
                out[p] = t.read(t.image, width, q[0] + q[1] * o, q[2] + q[3] * o);
            }
        }
    } else if (st.texCoord < 0) {
        for (int p = 0; p < n; ++p) {
            out[p] = st.keepsTaps ? t.mix(t, r.taps[i][p] = TapsOf<false>(t, 0.0f, 0.0f)) : t.sample(t, 0.0f, 0.0f);
        }
    } else if (st.keepsTaps || t.mix != nullptr) {
        // A linear sample is the mix at its taps, whichever form samples it.
        TapsRun(t, r.pixel, st.texCoord, r.taps[i], n);
        if (st.keepsTaps) {
            MixRunShared(d, i, r, n);
        } else {
            MixRun(t, i, r.taps[i], out, n);
        }
    } else {
        const SampleFn sample = t.sample;
        for (int p = 0; p < n; ++p) {
            const float* tc = r.pixel[p].tc[st.texCoord];
            out[p] = sample(t, tc[0], tc[1]);
        }
    }
    // Widened to 16-bit lanes, four pixels at a time (those past the run within its places compute on whatever
    // they hold and are never written).
    const __m128i zero = _mm_setzero_si128();
    for (int p = 0; p < n; p += 4) {
        const __m128i four = _mm_load_si128(reinterpret_cast<const __m128i*>(out + p));
        StoreLanes(r.tex[i][p], _mm_unpacklo_epi8(four, zero));
        StoreLanes(r.tex[i][p + 2], _mm_unpackhi_epi8(four, zero));
    }
}
#endif

void ForgetTexelTables()
{
#if defined(__x86_64__) && defined(__SSE2__)
    Tables().made = 0;
#endif
}

} // namespace platform::gx::pixel
