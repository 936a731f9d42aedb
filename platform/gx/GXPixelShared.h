#pragma once
// What every part of the pixel model shares (internal to platform/gx): the frame buffer and the model's switches
// and counts, the band workers, the integer and rounding steps the stages agree on, the vector lanes the run and
// pair code works in, and the speed tally of tally builds.

#include "platform/gx/GXBandWorkers.h"
#include "platform/gx/GXControl.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#if defined(SNOW_GX_DRAW_TALLY)
#include <atomic>
#include <map>
#include <string>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#endif

namespace platform::gx::pixel {

constexpr int kPixels = kEfbWidth * kEfbHeight;

// The embedded frame buffer, the last display copy, the model's switches (as the test controls set them) and its
// counts.
extern GXColor g_color[kPixels];
extern std::uint32_t g_depth[kPixels];
extern Image g_displayCopy;
extern bool g_rasterizing;
extern bool g_shading;
extern int g_bands; // 0: as many as a batch is worth
extern bool g_deferFill;
extern bool g_overlapCopies;
extern RasterCounts g_counts;

#if defined(SNOW_GX_DRAW_TALLY)
// Where the fill goes, per kind of draw, printed when the program ends: a build-time aid for speed work
// (SNOW_GX_DRAW_TALLY), never in a shipped build. Pixels are counted as the rows' spans cover them, then as the
// depth test before shading, the alpha test and the depth test after it turn them away.
struct TallyRow
{
    std::uint64_t draws = 0, triangles = 0, covered = 0, depthFirstRejected = 0, alphaRejected = 0,
                  depthAfterRejected = 0, written = 0;
};
extern std::atomic<std::uint64_t> g_tallyCovered, g_tallyDepthFirstRejected, g_tallyAlphaRejected,
    g_tallyDepthAfterRejected;
struct Tally
{
    std::map<std::string, TallyRow> rows;
    std::uint64_t frames = 0;
    ~Tally();
};
extern Tally g_tally;
#define SNOW_GX_TALLY(counter) g_tally##counter.fetch_add(1, std::memory_order_relaxed)
#else
#define SNOW_GX_TALLY(counter) ((void)0)
#endif

// The workers that fill bands of rows, and that copies and clears share out their rows to.
inline GXBandWorkers& Workers()
{
    static GXBandWorkers workers;
    return workers;
}

#if defined(__x86_64__) && defined(__SSE2__)
// Whether the host has AVX2, for the few texel and row loops with a wider form; asked once.
inline bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// The alpha byte of a colour seen as one 32-bit word, whatever the host's byte order.
constexpr std::uint32_t kAlphaBits = std::bit_cast<std::uint32_t>(GXColor{0, 0, 0, 255});

inline bool HasAlpha(const State& s)
{
    return s.pixelFormat == GX_PF_RGBA6_Z24;
}

inline int Clamp(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

inline std::uint8_t Byte(int v)
{
    return static_cast<std::uint8_t>(Clamp(v, 0, 255));
}

// x / 255 of a sum that cannot be negative: the unsigned division by a constant is a multiply and a shift,
// the signed one pays for the sign as well.
[[gnu::always_inline]] inline int Div255(int x)
{
    return static_cast<int>(static_cast<unsigned>(x) / 255u);
}

// A float to an integer without undefined behaviour for huge or non-finite values.
inline long long SafeFloor(double v)
{
    if (!std::isfinite(v)) {
        return 0;
    }
    v = std::clamp(v, -1.0e12, 1.0e12);
    // The floor without a library call: truncation, one lower for a negative fraction.
    const auto i = static_cast<long long>(v);
    return static_cast<double>(i) > v ? i - 1 : i;
}

// std::lround to the last bit without the library call: half-way cases away from zero; NaN, the infinities
// and values past the 64-bit range give the lowest 64-bit value, as the C library's does.
inline long long RoundHalfAway(double v)
{
    if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) {
        return std::numeric_limits<long long>::min();
    }
    const auto i = static_cast<long long>(v);
    // Exact: v and its truncation share their sign and differ by less than one. No branches: the fractions
    // are as good as random.
    const double fraction = v - static_cast<double>(i);
    return i + static_cast<long long>(fraction >= 0.5) - static_cast<long long>(fraction <= -0.5);
}

// Big-endian words of texture and display-list data.
inline std::uint16_t Be16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

inline std::uint32_t Be32(const std::uint8_t* p)
{
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

// A component of the given bits widened to eight, its top bits repeated below.
inline std::uint8_t Expand(unsigned v, int bits)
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

// Two doubles worked on together, lane by lane, with the compilers' vector extension.
using Double2 = double __attribute__((vector_size(16)));

#if defined(__SSE2__)
// RoundHalfAway of two values within 0 and 2^31: the truncation, one more for a fraction of a half or more. Two
// 32-bit results in the low lanes.
[[gnu::always_inline]] inline __m128i RoundPair(__m128d v)
{
    const __m128i whole = _mm_cvttpd_epi32(v);
    const __m128d up = _mm_cmpge_pd(_mm_sub_pd(v, _mm_cvtepi32_pd(whole)), _mm_set1_pd(0.5));
    // The all-ones masks of the two lanes as two 32-bit minus ones, subtracted to round up.
    return _mm_sub_epi32(whole, _mm_shuffle_epi32(_mm_castpd_si128(up), _MM_SHUFFLE(3, 3, 2, 0)));
}

// x / 255 in 16-bit lanes of unsigned sums up to 65535: (x 0x8081) >> 23.
[[gnu::always_inline]] inline __m128i Div255Lanes(__m128i x)
{
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}

// Two pixels' four lanes each: the mask of their alpha lanes, and each pixel's alpha in all four of its lanes.
[[gnu::always_inline]] inline __m128i AlphaLanes()
{
    return _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
}

[[gnu::always_inline]] inline __m128i EachAlpha(__m128i x)
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// Two pixels' lanes of a run's row.
[[gnu::always_inline]] inline __m128i LoadLanes(const std::int16_t* p)
{
    return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
}

[[gnu::always_inline]] inline void StoreLanes(std::int16_t* p, __m128i v)
{
    _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
}
#endif

#if defined(__x86_64__) && defined(__SSE2__)
// Four pixels' lanes of a run's row.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i LoadWide(const std::int16_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

[[gnu::target("avx2"), gnu::always_inline]] inline void StoreWide(std::int16_t* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Div255Lanes and EachAlpha on four pixels' lanes.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i Div255Wide(__m256i x)
{
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i EachAlphaWide(__m256i x)
{
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}
#endif

} // namespace platform::gx::pixel
