#pragma once
// The arithmetic of the pixel model's linear texture filter (internal to platform/gx): the floors and weights of
// a sample's taps, and the mix of four texels. The model's bytes are those of plain double steps: f = u - 0.5,
// weight f - floor(f), each component mixed as top = p00 + (p10 - p00) * ax, bottom likewise, top + (bottom -
// top) * ay, rounded half up. The forms here are quicker and give the same doubles, operation by operation, or
// values proven equal; the tests hold them to those steps. So are the rounding of rasterised colour components in
// vector lanes, beside them here for the same tests.

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#endif

namespace platform::gx::linear {

// A mixed value, within 0 and 255, rounded half up. floor(m + 0.5) = floor((floor(2m) + 1) / 2) for any real m,
// and 2m is exact, so this is the rounding of the value itself, where m + 0.5 in doubles would not be: a value just
// under a half rounds up to 1 in that sum. The truncation is the floor since m is not below zero.
[[gnu::always_inline]] inline int RoundHalfUp(double m)
{
    return (static_cast<int>(m + m) + 1) >> 1;
}

// One component of a linear sample: the right texels weigh ax, the lower ones ay. Weights within 0 and 1 keep
// every sum within the texels' range, 0 to 255, as rounding to nearest is monotonic and both ends are exact.
[[gnu::always_inline]] inline std::uint8_t MixTaps(std::uint8_t p00, std::uint8_t p10, std::uint8_t p01,
                                                   std::uint8_t p11, double ax, double ay)
{
    const double top = p00 + (p10 - p00) * ax;
    const double bottom = p01 + (p11 - p01) * ax;
    return static_cast<std::uint8_t>(RoundHalfUp(top + (bottom - top) * ay));
}

#if defined(__SSE2__)
// The taps of a sample at (u, v) texels, both axes side by side: the floors and fractions of u - 0.5 and v - 0.5.
// False, and nothing set, unless both lie within 2^30 of zero (large values, infinities and not-a-numbers all
// fail the comparison); the caller takes the scalar steps then.
[[gnu::always_inline]] inline bool TapFloors(__m128d uv, int& x, int& y, double& ax, double& ay)
{
    const __m128d f = _mm_sub_pd(uv, _mm_set1_pd(0.5));
    const __m128d magnitude = _mm_and_pd(f, _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL)));
    if (_mm_movemask_pd(_mm_cmplt_pd(magnitude, _mm_set1_pd(1073741824.0))) != 3) {
        return false;
    }
    // f less its truncation is exact: the bits of f below the unit. Where that is negative the floor is one
    // lower and the fraction that difference plus one, a single rounding of the same real number as
    // f - floor(f). The fraction lies within 0 and 1 with no clamp: the exact one does, and rounding keeps it.
    const __m128i whole = _mm_cvttpd_epi32(f);
    const __m128d below = _mm_sub_pd(f, _mm_cvtepi32_pd(whole));
    const __m128d negative = _mm_cmplt_pd(below, _mm_setzero_pd());
    const __m128i floor = _mm_add_epi32(whole, _mm_shuffle_epi32(_mm_castpd_si128(negative), _MM_SHUFFLE(3, 3, 2, 0)));
    const __m128d fraction = _mm_add_pd(below, _mm_and_pd(negative, _mm_set1_pd(1.0)));
    x = _mm_cvtsi128_si32(floor);
    y = _mm_cvtsi128_si32(_mm_srli_si128(floor, 4));
    ax = _mm_cvtsd_f64(fraction);
    ay = _mm_cvtsd_f64(_mm_unpackhi_pd(fraction, fraction));
    return true;
}

// RoundHalfUp's last step on four 32-bit lanes, each within 0 and 510: (x + 1) >> 1. The unsigned 16-bit
// average with zero is that on the low halves and leaves the high halves, zero, as they are.
[[gnu::always_inline]] inline __m128i HalveUp(__m128i twice)
{
    return _mm_avg_epu16(twice, _mm_setzero_si128());
}

// RGBA8 texels, four bytes each, mixed with their four components in two pairs of doubles; the result's bytes are
// in the texels' order. Every lane does MixTaps's operations in MixTaps's order.
[[gnu::always_inline]] inline std::uint32_t MixRGBA8(const std::uint8_t* t00, const std::uint8_t* t10,
                                                     const std::uint8_t* t01, const std::uint8_t* t11, double ax,
                                                     double ay)
{
    const __m128i zero = _mm_setzero_si128();
    const auto texel = [&](const std::uint8_t* p) {
        std::int32_t word;
        std::memcpy(&word, p, sizeof word);
        return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero);
    };
    const __m128i p00 = texel(t00);
    const __m128i p01 = texel(t01);
    const __m128i d10 = _mm_sub_epi32(texel(t10), p00);
    const __m128i d11 = _mm_sub_epi32(texel(t11), p01);
    const __m128d wx = _mm_set1_pd(ax);
    const __m128d wy = _mm_set1_pd(ay);
    // Components 0 and 1 from the low lanes, 2 and 3 from the high ones, each as floor(2 * mixed).
    const auto pair = [&](auto lanes) {
        const __m128d top = _mm_add_pd(_mm_cvtepi32_pd(lanes(p00)), _mm_mul_pd(_mm_cvtepi32_pd(lanes(d10)), wx));
        const __m128d bottom = _mm_add_pd(_mm_cvtepi32_pd(lanes(p01)), _mm_mul_pd(_mm_cvtepi32_pd(lanes(d11)), wx));
        const __m128d mixed = _mm_add_pd(top, _mm_mul_pd(_mm_sub_pd(bottom, top), wy));
        return _mm_cvttpd_epi32(_mm_add_pd(mixed, mixed));
    };
    const __m128i low = pair([](__m128i v) { return v; });
    const __m128i high = pair([](__m128i v) { return _mm_unpackhi_epi64(v, v); });
    const __m128i words = HalveUp(_mm_unpacklo_epi64(low, high));
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(words, zero), zero);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes));
}
#endif

#if defined(__x86_64__) && defined(__SSE2__)
// An RGBA8 texel's four bytes as four 32-bit lanes.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128i WideTexel(const std::uint8_t* p)
{
    std::int32_t word;
    std::memcpy(&word, p, sizeof word);
    return _mm_cvtepu8_epi32(_mm_cvtsi32_si128(word));
}

// TapFloors of two samples at once, (u0, v0, u1, v1) texels: the floors and fractions, lane by lane the same steps
// (the floor's correction taken from the fraction's one as an integer). False, and nothing set, unless all four
// lie within 2^30 of zero.
[[gnu::target("avx2"), gnu::always_inline]] inline bool TapFloorsWide(__m256d uv, __m128i& floor, __m256d& fraction)
{
    const __m256d f = _mm256_sub_pd(uv, _mm256_set1_pd(0.5));
    const __m256d magnitude = _mm256_and_pd(f, _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFLL)));
    if (_mm256_movemask_pd(_mm256_cmp_pd(magnitude, _mm256_set1_pd(1073741824.0), _CMP_LT_OQ)) != 15) {
        return false;
    }
    const __m128i whole = _mm256_cvttpd_epi32(f);
    const __m256d below = _mm256_sub_pd(f, _mm256_cvtepi32_pd(whole));
    const __m256d one = _mm256_and_pd(_mm256_cmp_pd(below, _mm256_setzero_pd(), _CMP_LT_OQ), _mm256_set1_pd(1.0));
    floor = _mm_sub_epi32(whole, _mm256_cvttpd_epi32(one));
    fraction = _mm256_add_pd(below, one);
    return true;
}

// MixRGBA8 for hosts with AVX2, the four components in one register of four doubles: the same operations per
// lane: AVX2 alone brings no fused multiply-add to contract into. Callers, compiled for AVX2 themselves, check
// the host first.
[[gnu::target("avx2"), gnu::always_inline]] inline std::uint32_t
MixRGBA8Wide(const std::uint8_t* t00, const std::uint8_t* t10, const std::uint8_t* t01, const std::uint8_t* t11,
             double ax, double ay)
{
    const __m128i p00 = WideTexel(t00);
    const __m128i p01 = WideTexel(t01);
    const __m128i d10 = _mm_sub_epi32(WideTexel(t10), p00);
    const __m128i d11 = _mm_sub_epi32(WideTexel(t11), p01);
    const __m256d wx = _mm256_set1_pd(ax);
    const __m256d top = _mm256_add_pd(_mm256_cvtepi32_pd(p00), _mm256_mul_pd(_mm256_cvtepi32_pd(d10), wx));
    const __m256d bottom = _mm256_add_pd(_mm256_cvtepi32_pd(p01), _mm256_mul_pd(_mm256_cvtepi32_pd(d11), wx));
    const __m256d mixed = _mm256_add_pd(top, _mm256_mul_pd(_mm256_sub_pd(bottom, top), _mm256_set1_pd(ay)));
    const __m128i words = HalveUp(_mm256_cvttpd_epi32(_mm256_add_pd(mixed, mixed)));
    const __m128i bytes =
        _mm_shuffle_epi8(words, _mm_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes));
}

// A texel's four components as doubles, for MixRGBA8Table.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d WideTexelDoubles(const std::uint8_t* p)
{
    return _mm256_cvtepi32_pd(WideTexel(p));
}

// MixRGBA8Wide from texels turned into doubles already (WideTexelDoubles, four to a texel): the conversions are
// exact, and so is the difference of two converted values, which is then the converted integer difference that
// MixRGBA8Wide takes; the rest is its operations in its order.
[[gnu::target("avx2"), gnu::always_inline]] inline std::uint32_t
MixRGBA8Table(const double* t00, const double* t10, const double* t01, const double* t11, double ax, double ay)
{
    const __m256d p00 = _mm256_load_pd(t00);
    const __m256d p01 = _mm256_load_pd(t01);
    const __m256d wx = _mm256_set1_pd(ax);
    const __m256d top = _mm256_add_pd(p00, _mm256_mul_pd(_mm256_sub_pd(_mm256_load_pd(t10), p00), wx));
    const __m256d bottom = _mm256_add_pd(p01, _mm256_mul_pd(_mm256_sub_pd(_mm256_load_pd(t11), p01), wx));
    const __m256d mixed = _mm256_add_pd(top, _mm256_mul_pd(_mm256_sub_pd(bottom, top), _mm256_set1_pd(ay)));
    const __m128i words = HalveUp(_mm256_cvttpd_epi32(_mm256_add_pd(mixed, mixed)));
    const __m128i bytes =
        _mm_shuffle_epi8(words, _mm_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes));
}
#endif

#if defined(__SSE2__)
// Rasterised colour components from their interpolated values as floats, eight of them in two vectors of four,
// each within 2^30 of zero (the caller checks): each value rounded half away from zero and clamped to 0 to 255,
// as 16-bit lanes in the order given. The clamp to 0 to 256 comes first: rounding is monotonic and keeps 0 and
// 256, so only 256 itself differs from the clamp after rounding, and the last min takes it to 255. On values not
// below zero the truncation and the fraction f - truncation are exact in floats, and one more for a fraction of a
// half or more is RoundHalfAway's step on the same values in doubles.
[[gnu::always_inline]] inline __m128i ColourComponents(__m128 low, __m128 high)
{
    const auto round = [](__m128 f) {
        f = _mm_min_ps(_mm_max_ps(f, _mm_setzero_ps()), _mm_set1_ps(256.0f));
        const __m128i whole = _mm_cvttps_epi32(f);
        const __m128 up = _mm_cmpge_ps(_mm_sub_ps(f, _mm_cvtepi32_ps(whole)), _mm_set1_ps(0.5f));
        return _mm_sub_epi32(whole, _mm_castps_si128(up));
    };
    return _mm_min_epi16(_mm_packs_epi32(round(low), round(high)), _mm_set1_epi16(255));
}
#endif

} // namespace platform::gx::linear
