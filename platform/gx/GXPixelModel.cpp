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

#if defined(SNOW_GX_DRAW_TALLY)
std::atomic<std::uint64_t> g_tallyCovered, g_tallyDepthFirstRejected, g_tallyAlphaRejected, g_tallyDepthAfterRejected;
Tally g_tally;

Tally::~Tally()
{
    std::vector<std::pair<std::string, TallyRow>> sorted(rows.begin(), rows.end());
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return a.second.covered > b.second.covered; });
    // Totals of the whole run: its display copies include loading screens as well as map frames.
    const double frameCount = 1.0;
    std::uint64_t all = 0;
    for (const auto& r : sorted) {
        all += r.second.covered;
    }
    std::fprintf(stderr, "pixel tally: %llu display copies, %.0f pixels covered (%.2f screens)\n",
                 static_cast<unsigned long long>(frames), static_cast<double>(all) / frameCount,
                 static_cast<double>(all) / frameCount / kPixels);
    for (std::size_t i = 0; i < sorted.size() && i < 25; ++i) {
        const TallyRow& r = sorted[i].second;
        std::fprintf(stderr,
                     "%5.1f%% draws %.1f tris %.0f covered %.0f (%.2f screens) z-first out %.0f alpha out %.0f "
                     "z-after out %.0f written %.0f: %s\n",
                     100.0 * static_cast<double>(r.covered) / static_cast<double>(all > 0 ? all : 1),
                     static_cast<double>(r.draws) / frameCount, static_cast<double>(r.triangles) / frameCount,
                     static_cast<double>(r.covered) / frameCount, static_cast<double>(r.covered) / frameCount / kPixels,
                     static_cast<double>(r.depthFirstRejected) / frameCount,
                     static_cast<double>(r.alphaRejected) / frameCount,
                     static_cast<double>(r.depthAfterRejected) / frameCount,
                     static_cast<double>(r.written) / frameCount, sorted[i].first.c_str());
    }
}
#endif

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

using FillFn = void (*)(const State& s, const DrawSetup& d, const ScreenTriangle& t, int band, int bands,
                        std::uint64_t& pixels);
FillFn FillFunction(const DrawSetup& d);

// ---- Triangles ------------------------------------------------------------------------------------

bool TopLeft(long long dx, long long dy)
{
    return dy < 0 || (dy == 0 && dx > 0);
}

long long FloorDiv(long long n, long long d) // d > 0
{
    // The edge values of on-screen triangles fit 32 bits, whose division is several times quicker.
    if (n == static_cast<std::int32_t>(n) && d == static_cast<std::int32_t>(d)) {
        const auto n32 = static_cast<std::int32_t>(n);
        const auto d32 = static_cast<std::int32_t>(d);
        // Truncation, one lower where a remainder is left below zero.
        return n32 / d32 - (n32 % d32 < 0 ? 1 : 0);
    }
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}

long long CeilDiv(long long n, long long d) // d > 0
{
    return -FloorDiv(-n, d);
}

// A colour channel's component as the stages read it: the interpolated value rounded and clamped to 8 bits.
int RasterComponent(float v)
{
    return Clamp(static_cast<int>(RoundHalfAway(v)), 0, 255);
}

#if !defined(__SSE2__)
// RasterComponent of two pixels' interpolated values (doubles, each rounded to a float first) side by side.
inline void RasterComponents(Double2 v, int out[2])
{
    out[0] = RasterComponent(static_cast<float>(v[0]));
    out[1] = RasterComponent(static_cast<float>(v[1]));
}
#endif

#if defined(__SSE2__)
// A colour channel whose components vary across a triangle: each component's corner values in both lanes (zero
// for the components held flat), and the flat ones' values in their 16-bit lanes for two pixels.
struct ChannelCorners
{
    int ch;
    Double2 corner[4][3];
    __m128i flat;     // the flat components' values, zero elsewhere
    __m128i flatMask; // all ones in the flat components' lanes
};

// RasterComponent of a whole channel at two pixels from its components' interpolated values rounded to floats:
// components 0 and 1, then 2 and 3, each for the first pixel then the second. As 16-bit lanes, the first pixel's
// four then the second's, the flat components' values in their places. Floats within 2^30 of zero are rounded and
// clamped in lanes (see ColourComponents), others take the scalar steps.
[[gnu::always_inline]] inline __m128i RasterChannelOf(__m128 f01, __m128 f23, __m128i flat, __m128i flatMask)
{
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 limit = _mm_set1_ps(1073741824.0f);
    __m128i words;
    if (_mm_movemask_ps(_mm_and_ps(_mm_cmplt_ps(_mm_and_ps(f01, magnitude), limit),
                                   _mm_cmplt_ps(_mm_and_ps(f23, magnitude), limit))) == 15) {
        words = linear::ColourComponents(f01, f23);
        // From component-major to pixel-major order.
        words = _mm_shufflehi_epi16(_mm_shufflelo_epi16(words, _MM_SHUFFLE(3, 1, 2, 0)), _MM_SHUFFLE(3, 1, 2, 0));
        words = _mm_shuffle_epi32(words, _MM_SHUFFLE(3, 1, 2, 0));
    } else {
        alignas(16) float values[8];
        _mm_store_ps(values, f01);
        _mm_store_ps(values + 4, f23);
        alignas(16) std::int16_t lanes[8];
        for (int l = 0; l < 2; ++l) {
            for (int k = 0; k < 4; ++k) {
                lanes[4 * l + k] = static_cast<std::int16_t>(RasterComponent(values[4 * (k / 2) + 2 * (k % 2) + l]));
            }
        }
        words = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes));
    }
    return _mm_or_si128(_mm_andnot_si128(flatMask, words), flat);
}

// RasterComponent of a whole channel at two pixels: the four components interpolated pixel by pixel as the single
// sums are (cvtpd2ps rounds as the cast does).
[[gnu::always_inline]] inline __m128i RasterChannel(const Double2 pw[3], const ChannelCorners& cc)
{
    Double2 v[4];
    for (int k = 0; k < 4; ++k) {
        v[k] = pw[0] * cc.corner[k][0] + pw[1] * cc.corner[k][1] + pw[2] * cc.corner[k][2];
    }
    const __m128 f01 =
        _mm_movelh_ps(_mm_cvtpd_ps(std::bit_cast<__m128d>(v[0])), _mm_cvtpd_ps(std::bit_cast<__m128d>(v[1])));
    const __m128 f23 =
        _mm_movelh_ps(_mm_cvtpd_ps(std::bit_cast<__m128d>(v[2])), _mm_cvtpd_ps(std::bit_cast<__m128d>(v[3])));
    return RasterChannelOf(f01, f23, cc.flat, cc.flatMask);
}
#endif

// Whether all three corners hold the same finite value, which the perspective-correct sums give back exactly:
// the weights are never negative inside the triangle and add up to one but for rounding far below a float's
// precision.
bool Flat(float a, float b, float c)
{
    return std::isfinite(a) && std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) &&
           std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(c);
}

// A used coordinate's corners, s and t paired: each lane of a pair does what the single sums did, so the values
// are the same.
struct CoordCorners
{
    int g;
    Double2 a, b, c; // s and t
    double qa, qb, qc;
    Double2 s[3], t[3], q[3]; // each corner's s, t and q in both lanes
};

// The perspective-correct coordinates of a pixel from its weights' products with the corners' 1 / w and their
// sum.
[[gnu::always_inline]] inline void CoordinatesAt(const Double2& products, double product2, double invW,
                                                 const CoordCorners* coords, int coordCount, float (*tc)[2])
{
    const Double2 pw01 = products / Double2{invW, invW};
    const double pw[3] = {pw01[0], pw01[1], product2 / invW};
    const Double2 pw0{pw[0], pw[0]};
    const Double2 pw1{pw[1], pw[1]};
    const Double2 pw2{pw[2], pw[2]};
    for (int n = 0; n < coordCount; ++n) {
        const CoordCorners& cc = coords[n];
        Double2 st = pw0 * cc.a + pw1 * cc.b + pw2 * cc.c;
        const double q = pw[0] * cc.qa + pw[1] * cc.qb + pw[2] * cc.qc;
        // Dividing by exactly one changes nothing: only other q pay for the divisions.
        if (q != 1.0 && q != 0.0) {
            st = st / Double2{q, q};
        }
        tc[cc.g][0] = static_cast<float>(st[0]);
        tc[cc.g][1] = static_cast<float>(st[1]);
    }
}

// Two pixels' depths from their window depths: clamped to 0 to 1, scaled to the buffer's range and rounded half
// away from zero; a NaN gives 0.
[[gnu::always_inline]] inline void DepthsOf(Double2 zw, std::uint32_t out[2])
{
#if defined(__SSE2__)
    // Both lanes at once: maxpd gives its second operand for a NaN, so a NaN clamps to 0, the depth the one-lane
    // form gives it.
    const __m128d clamped = _mm_min_pd(_mm_max_pd(std::bit_cast<__m128d>(zw), _mm_setzero_pd()), _mm_set1_pd(1.0));
    const __m128i rounded = RoundPair(_mm_mul_pd(clamped, _mm_set1_pd(static_cast<double>(kMaxDepth))));
    out[0] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(rounded));
    out[1] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(rounded, 4)));
#else
    for (int l = 0; l < 2; ++l) {
        out[l] =
            static_cast<std::uint32_t>(RoundHalfAway(std::clamp(zw[l], 0.0, 1.0) * static_cast<double>(kMaxDepth)));
    }
#endif
}

#if defined(__x86_64__) && defined(__SSE2__)
// A row's pixels are weighed this many at a time on hosts with AVX2 (SpanWeights).
constexpr int kWeighed = 64;

// What the pair loop of FillTriangle works out for its pixel pairs, worked out ahead for up to kWeighed pixels of a
// span: which of a pair's pixels the triangle covers, their depths, rasterised channels and coordinates.
struct SpanWeights
{
    int covered[kWeighed / 2];
    std::uint32_t depth[kWeighed];
    __m128i ras[2][kWeighed / 2];
    __m128 st[kTexCoords][kWeighed / 2];
};

// The corners as the weighing reads them.
struct WeighCorners
{
    double inv;
    double invW[3];
    double z[3];
    double vpNear, vpRange;
    int channelCount;
    double channel[2][4][3];
    __m128i flat[2], flatMask[2];
    int coordCount;
    double s[kTexCoords][3], t[kTexCoords][3], q[kTexCoords][3];
};

// An edge's values at four pixels side by side, from its integer value at the first and its step.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d EdgeLanes(long long v, long long k)
{
    return _mm256_setr_pd(static_cast<double>(v), static_cast<double>(v + k), static_cast<double>(v + 2 * k),
                          static_cast<double>(v + 3 * k));
}

// An attribute at four pixels from their weights over 1 / w and its corner values, summed as the pair loop sums.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d CornerSum(__m256d pw0, __m256d pw1, __m256d pw2,
                                                                     const double* corner)
{
    return _mm256_add_pd(
        _mm256_add_pd(_mm256_mul_pd(pw0, _mm256_set1_pd(corner[0])), _mm256_mul_pd(pw1, _mm256_set1_pd(corner[1]))),
        _mm256_mul_pd(pw2, _mm256_set1_pd(corner[2])));
}

// The pair loop's sums four pixels a step on hosts with AVX2, each lane doing a pixel's operations in their order
// (AVX2 alone has no fused multiply-add to contract into), so every value is the one the pixel alone gets. e are
// the edge values at the first pixel; every edge value is an integer below 2^48 (see doubleEdges), so the doubles
// stepped along are each the double of the integer, as in the pair loop. DepthsOf's clamp: maxpd gives its second
// operand for a NaN, so a NaN clamps to 0, and RoundWide rounds as DepthsOf does.
template <bool Depths, bool Weighs>
[[gnu::target("avx2")]] void WeighSpanWide(const WeighCorners& c, const long long e[3], const long long step[3],
                                           int count, SpanWeights& out)
{
    __m256d edge[3];
    __m256d edgeStep[3];
    for (int i = 0; i < 3; ++i) {
        edge[i] = EdgeLanes(e[i], step[i]);
        edgeStep[i] = _mm256_set1_pd(static_cast<double>(4 * step[i]));
    }
    const __m256d inv = _mm256_set1_pd(c.inv);
    const __m256d zero = _mm256_setzero_pd();
    for (int p = 0; p < count; p += 4) {
        // Edge 1 (b to c) faces a, edge 2 (c to a) faces b, edge 0 (a to b) faces c.
        const __m256d w0 = _mm256_mul_pd(edge[1], inv);
        const __m256d w1 = _mm256_mul_pd(edge[2], inv);
        const __m256d w2 = _mm256_mul_pd(edge[0], inv);
        for (int i = 0; i < 3; ++i) {
            edge[i] = _mm256_add_pd(edge[i], edgeStep[i]);
        }
        const __m256d p0 = _mm256_mul_pd(w0, _mm256_set1_pd(c.invW[0]));
        const __m256d p1 = _mm256_mul_pd(w1, _mm256_set1_pd(c.invW[1]));
        const __m256d p2 = _mm256_mul_pd(w2, _mm256_set1_pd(c.invW[2]));
        const __m256d invW = _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(zero, p0), p1), p2);
        const int covered = _mm256_movemask_pd(_mm256_cmp_pd(invW, zero, _CMP_GT_OQ));
        out.covered[p / 2] = covered & 3;
        out.covered[p / 2 + 1] = covered >> 2;
        if constexpr (Depths) {
            const __m256d zn =
                _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(zero, _mm256_mul_pd(w0, _mm256_set1_pd(c.z[0]))),
                                            _mm256_mul_pd(w1, _mm256_set1_pd(c.z[1]))),
                              _mm256_mul_pd(w2, _mm256_set1_pd(c.z[2])));
            const __m256d zw = _mm256_add_pd(_mm256_set1_pd(c.vpNear), _mm256_mul_pd(zn, _mm256_set1_pd(c.vpRange)));
            const __m256d clamped = _mm256_min_pd(_mm256_max_pd(zw, zero), _mm256_set1_pd(1.0));
            const __m256d v = _mm256_mul_pd(clamped, _mm256_set1_pd(static_cast<double>(kMaxDepth)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out.depth + p), RoundWide(v));
        }
        if constexpr (Weighs) {
            const __m256d pw0 = _mm256_div_pd(p0, invW);
            const __m256d pw1 = _mm256_div_pd(p1, invW);
            const __m256d pw2 = _mm256_div_pd(p2, invW);
            for (int m = 0; m < c.channelCount; ++m) {
                // Each component's four pixels as floats, then a pair's components as RasterChannel orders them.
                __m128 k[4];
                for (int j = 0; j < 4; ++j) {
                    k[j] = _mm256_cvtpd_ps(CornerSum(pw0, pw1, pw2, c.channel[m][j]));
                }
                out.ras[m][p / 2] =
                    RasterChannelOf(_mm_movelh_ps(k[0], k[1]), _mm_movelh_ps(k[2], k[3]), c.flat[m], c.flatMask[m]);
                out.ras[m][p / 2 + 1] =
                    RasterChannelOf(_mm_movehl_ps(k[1], k[0]), _mm_movehl_ps(k[3], k[2]), c.flat[m], c.flatMask[m]);
            }
            for (int n = 0; n < c.coordCount; ++n) {
                __m256d sv = CornerSum(pw0, pw1, pw2, c.s[n]);
                __m256d tv = CornerSum(pw0, pw1, pw2, c.t[n]);
                const __m256d q = CornerSum(pw0, pw1, pw2, c.q[n]);
                // cmpneq holds for a NaN, as != does.
                const __m256d divides = _mm256_and_pd(_mm256_cmp_pd(q, _mm256_set1_pd(1.0), _CMP_NEQ_UQ),
                                                      _mm256_cmp_pd(q, zero, _CMP_NEQ_UQ));
                if (_mm256_movemask_pd(divides) != 0) {
                    sv = _mm256_blendv_pd(sv, _mm256_div_pd(sv, q), divides);
                    tv = _mm256_blendv_pd(tv, _mm256_div_pd(tv, q), divides);
                }
                const __m128 sf = _mm256_cvtpd_ps(sv);
                const __m128 tf = _mm256_cvtpd_ps(tv);
                out.st[n][p / 2] = _mm_unpacklo_ps(sf, tf);
                out.st[n][p / 2 + 1] = _mm_unpackhi_ps(sf, tf);
            }
        }
    }
}
#endif

// Spans of this many pixels or more try to step their nearest texels.
constexpr int kSteppedSpan = 8;

// Whether the nearest texels of one axis along a span of n + 1 pixels are first, first + k, ... for k 0 or 1,
// all inside the image, given the coordinates the span's end pixels sample at. The triangle maps the screen to
// the texture affinely (one 1 / w and one q at its corners); every pixel's texel position then lies within
// 1/4096 of the exact affine value (coordinates within 4096 texels round to floats that close, and the double
// sums are far closer), so ends whose fraction lies a safe margin away from a texel's edge, and that are n or 0
// texels apart to within 1/16, floor to those texels at every pixel between them.
bool SteppedTexels(const SamplerAxis& a, float first, float last, long long n, int* base, int* step)
{
    const double u0 = static_cast<double>(first) * a.size;
    const double u1 = static_cast<double>(last) * a.size;
    if (!(std::fabs(u0) < 4096.0 && std::fabs(u1) < 4096.0)) {
        return false;
    }
    const double apart = u1 - u0;
    int k;
    if (std::fabs(apart) <= 1.0 / 16) {
        k = 0;
    } else if (std::fabs(apart - static_cast<double>(n)) <= 1.0 / 16) {
        k = 1;
    } else {
        return false;
    }
    const double whole = std::floor(u0);
    const double fraction = u0 - whole;
    const auto x0 = static_cast<long long>(whole);
    // Inside the image no wrap mode moves a texel.
    if (fraction < 0.125 || fraction > 0.875 || x0 < 0 || x0 + k * n >= a.n) {
        return false;
    }
    *base = static_cast<int>(x0);
    *step = k;
    return true;
}

// Rows go to the bands in blocks of this many, dealt out in turn, so that every band gets a share of the
// screen's busy parts. A block is the least work a thread takes: a draw that covers only part of the screen must
// still cut into enough of them to keep every thread busy to its end.
constexpr int kBandRowsShift = 2;

// The first row from y on that belongs to the band (of bands).
int BandRowFrom(int y, int band, int bands)
{
    const int block = y >> kBandRowsShift;
    return std::max(y, (block + (band - block % bands + bands) % bands) << kBandRowsShift);
}

// Fills the rows of the triangle that belong to band (of bands), counting the pixels that reach the writes.
template <int Depth, bool Fog, bool AlphaAlways, int Blend>
void FillTriangle(const State& s, const DrawSetup& d, const ScreenTriangle& t, int band, int bands,
                  std::uint64_t& pixels)
{
    const ScreenVertex& a = t.a;
    const ScreenVertex& b = t.b;
    const ScreenVertex& c = t.c;
    const long long area = t.area;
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
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    // Small triangles often have no row in the band at all.
    if (bands > 1 && BandRowFrom(y0, band, bands) >= y1) {
        return;
    }

    const ScreenVertex* v[3] = {&a, &b, &c};
    // Edge i runs from v[i] to v[i + 1]; its function is positive inside. A pixel is inside when every edge
    // function is at least its bias there: 0 on a top or left edge, which owns its pixels, else 1.
    long long ex[3];
    long long ey[3];
    long long bias[3];
    // Each edge function at x0 on a row at py is ex py + rowBase: the terms of the column and the corner are
    // the same on every row.
    long long rowBase[3];
    long long step[3];
    for (int i = 0; i < 3; ++i) {
        const ScreenVertex& p = *v[i];
        const ScreenVertex& q = *v[(i + 1) % 3];
        ex[i] = q.x - p.x;
        ey[i] = q.y - p.y;
        bias[i] = TopLeft(ex[i], ey[i]) ? 0 : 1;
        rowBase[i] = -ex[i] * p.y - ey[i] * (16LL * x0 + 8 - p.x);
        step[i] = -16 * ey[i];
    }
    const double inv = 1.0 / static_cast<double>(area);
    const Double2 inv2{inv, inv};
    const Double2 invW0{a.invW, a.invW};
    const Double2 invW1{b.invW, b.invW};
    const Double2 invW2{c.invW, c.invW};
    const Double2 z0{a.z, a.z};
    const Double2 z1{b.z, b.z};
    const Double2 z2{c.z, c.z};
    [[maybe_unused]] const Double2 vpNear{d.vpNear, d.vpNear};
    [[maybe_unused]] const Double2 vpRange{d.vpRange, d.vpRange};
    const double invWs[3] = {a.invW, b.invW, c.invW};
    // With every corner within 2^22 sixteenths of a pixel of the origin, every edge value and step of the triangle
    // lies below 2^48 (edge deltas below 2^23 times positions below 2^23, and steps below 2^27 times 640), so
    // their doubles add exactly: a row's edge values can go on as doubles, each the double of the integer.
    const auto within = [](long long v) { return v > -(1LL << 22) && v < (1LL << 22); };
    const bool doubleEdges = within(a.x) && within(a.y) && within(b.x) && within(b.y) && within(c.x) && within(c.y);

    // The channel components that vary across the triangle; the others are worked out once.
    Fragment f{};
    int varying[8][2];
    int varyingCount = 0;
    for (int ch = 0; ch < 2; ++ch) {
        for (int k = 0; k < 4 && d.channelUsed[ch]; ++k) {
            const float ca = a.v->chan[ch][k];
            if (Flat(ca, b.v->chan[ch][k], c.v->chan[ch][k])) {
                f.ras[ch][k] = RasterComponent(ca);
            } else {
                varying[varyingCount][0] = ch;
                varying[varyingCount][1] = k;
                ++varyingCount;
            }
        }
    }
#if !defined(__SSE2__)
    // The varying components' corner values, each in both lanes.
    Double2 varyingCorners[8][3];
    for (int n = 0; n < varyingCount; ++n) {
        const int ch = varying[n][0];
        const int k = varying[n][1];
        const double ca = a.v->chan[ch][k];
        const double cb = b.v->chan[ch][k];
        const double cc = c.v->chan[ch][k];
        varyingCorners[n][0] = Double2{ca, ca};
        varyingCorners[n][1] = Double2{cb, cb};
        varyingCorners[n][2] = Double2{cc, cc};
    }
#endif
#if defined(__SSE2__)
    // The channels with varying components, worked out a channel at a time.
    ChannelCorners channels[2];
    int channelCount = 0;
    bool varies[2] = {false, false};
    for (int n = 0; n < varyingCount; ++n) {
        varies[varying[n][0]] = true;
    }
    for (int ch = 0; ch < 2; ++ch) {
        if (!varies[ch]) {
            continue;
        }
        ChannelCorners& cc = channels[channelCount++];
        cc.ch = ch;
        alignas(16) std::int16_t flat[8] = {};
        alignas(16) std::int16_t flatMask[8] = {};
        for (int k = 0; k < 4; ++k) {
            const bool isFlat = std::find_if(varying, varying + varyingCount, [&](const int* vk) {
                                    return vk[0] == ch && vk[1] == k;
                                }) == varying + varyingCount;
            const double ca = isFlat ? 0.0 : a.v->chan[ch][k];
            const double cb = isFlat ? 0.0 : b.v->chan[ch][k];
            const double cc2 = isFlat ? 0.0 : c.v->chan[ch][k];
            cc.corner[k][0] = Double2{ca, ca};
            cc.corner[k][1] = Double2{cb, cb};
            cc.corner[k][2] = Double2{cc2, cc2};
            for (int l = 0; l < 2; ++l) {
                flat[4 * l + k] = isFlat ? static_cast<std::int16_t>(f.ras[ch][k]) : std::int16_t{0};
                flatMask[4 * l + k] = isFlat ? std::int16_t{-1} : std::int16_t{0};
            }
        }
        cc.flat = _mm_load_si128(reinterpret_cast<const __m128i*>(flat));
        cc.flatMask = _mm_load_si128(reinterpret_cast<const __m128i*>(flatMask));
    }
#endif
    CoordCorners coords[kTexCoords];
    int coordCount = 0;
    // Nearest texels can be stepped along spans where the triangle maps the screen to the texture affinely: one
    // 1 / w and one q at every corner, and corners within reach of the texture.
    bool stepTexels = Blend != kCountOnly && d.nearestOnly && varyingCount == 0 && a.invW == b.invW &&
                      a.invW == c.invW && std::isfinite(a.invW) && a.invW > 0.0;
    for (int g = 0; g < d.texCoords; ++g) {
        if (d.texCoordUsed[g]) {
            const float* ta = a.v->tc[g];
            const float* tb = b.v->tc[g];
            const float* tc = c.v->tc[g];
            CoordCorners& cc = coords[coordCount++];
            cc = CoordCorners{
                g, Double2{ta[0], ta[1]}, Double2{tb[0], tb[1]}, Double2{tc[0], tc[1]}, ta[2], tb[2], tc[2], {}, {},
                {}};
            const float* corners[3] = {ta, tb, tc};
            for (int k = 0; k < 3; ++k) {
                cc.s[k] = Double2{corners[k][0], corners[k][0]};
                cc.t[k] = Double2{corners[k][1], corners[k][1]};
                cc.q[k] = Double2{corners[k][2], corners[k][2]};
            }
            stepTexels = stepTexels && Flat(ta[2], tb[2], tc[2]);
            for (int k = 0; k < 2; ++k) {
                stepTexels = stepTexels && std::fabs(ta[k]) <= 1024.0f && std::fabs(tb[k]) <= 1024.0f &&
                             std::fabs(tc[k]) <= 1024.0f;
            }
        }
    }
    const bool needWeights = Blend != kCountOnly && (varyingCount > 0 || coordCount > 0);
    // Inside a span every edge function is at least zero and, as the three add up to the area, one is at least a
    // third of it: with every corner's 1 / w a normal positive double, a pixel's 1 / w, a sum of non-negative
    // products of which one is at least about a third of a corner's, cannot round to zero. Every pixel of a span
    // is then covered.
    const auto normal = [](double v) { return v >= 1.0e-290 && v <= 1.0e290; };
    [[maybe_unused]] const bool wholeSpans = normal(a.invW) && normal(b.invW) && normal(c.invW);
    f.spanTexels = false;
    f.spanOffset = 0;
#if defined(__SSE2__)
    // Spans of a draw that copies its texels, under a white rasterised colour, go straight to the buffer.
    bool copyTexels = Depth == kNoDepth && Blend == kReplace && !Fog && AlphaAlways && d.copiesTexels && stepTexels;
    for (int k = 0; k < 4 && copyTexels; ++k) {
        copyTexels = f.ras[d.stage[0].channel][k] == 255;
    }
    RunScratch& run = Scratch();
#if defined(__x86_64__) && defined(__SSE2__)
    // Rows are weighed four pixels a step where the host has AVX2 and the edge values go on as doubles.
    const bool weighWide = Blend != kCountOnly && doubleEdges && HasAvx2();
    WeighCorners weighCorners;
    SpanWeights spanWeights;
    if (weighWide) {
        weighCorners.inv = inv;
        for (int k = 0; k < 3; ++k) {
            weighCorners.invW[k] = invWs[k];
            weighCorners.z[k] = v[k]->z;
        }
        weighCorners.vpNear = d.vpNear;
        weighCorners.vpRange = d.vpRange;
        weighCorners.channelCount = channelCount;
        for (int m = 0; m < channelCount; ++m) {
            for (int k = 0; k < 4; ++k) {
                for (int corner = 0; corner < 3; ++corner) {
                    weighCorners.channel[m][k][corner] = channels[m].corner[k][corner][0];
                }
            }
            weighCorners.flat[m] = channels[m].flat;
            weighCorners.flatMask[m] = channels[m].flatMask;
        }
        weighCorners.coordCount = coordCount;
        for (int n = 0; n < coordCount; ++n) {
            for (int corner = 0; corner < 3; ++corner) {
                weighCorners.s[n][corner] = coords[n].s[corner][0];
                weighCorners.t[n][corner] = coords[n].t[corner][0];
                weighCorners.q[n][corner] = coords[n].q[corner][0];
            }
        }
    }
#endif
    int runCount = 0;
    // The channels' components the triangle holds flat, copied to every pixel of a run.
    alignas(8) std::int16_t flatRas[2][4];
    for (int ch = 0; ch < 2; ++ch) {
        for (int k = 0; k < 4; ++k) {
            flatRas[ch][k] = static_cast<std::int16_t>(f.ras[ch][k]);
        }
    }
    // A flat channel's colours are the same at every pixel of the triangle: set once in every place of the run
    // that its pixels can take.
    if constexpr (Blend != kCountOnly) {
        const int places = static_cast<int>(std::min<long long>(kRun, static_cast<long long>(x1 - x0) * (y1 - y0)));
        for (int ch = 0; ch < 2; ++ch) {
            if (d.channelUsed[ch] && !varies[ch]) {
                for (int p = 0; p < places; ++p) {
                    std::memcpy(run.ras[ch][p], flatRas[ch], sizeof flatRas[ch]);
                }
            }
        }
    }
    // Shades the waiting pixels.
    const auto shadeRun = [&] {
        if constexpr (Blend != kCountOnly) {
            if (runCount > 0) {
                ShadeRun<Depth, Fog, AlphaAlways, Blend>(d, run, runCount, f, pixels);
                runCount = 0;
            }
        }
    };
    // The run's next pixel, its flat rasterised colours in place; counted in by gathered once its attributes are.
    const auto nextPixel = [&](int index, int offset, std::uint32_t depth) -> RunPixel& {
        RunPixel& px = run.pixel[runCount];
        px.index = index;
        px.offset = offset;
        px.depth = depth;
        return px;
    };
    const auto gathered = [&] {
        if (++runCount == kRun) {
            shadeRun();
        }
    };
#else
    // The pixels' TEV value table, its constant rows filled once.
    int table[kValueRows * 4];
    for (int k = 0; k < 4; ++k) {
        table[kOne * 4 + k] = 255;
        table[kHalf * 4 + k] = 128;
        table[kZero * 4 + k] = 0;
    }
#endif

    for (int y = y0; y < y1; ++y) {
        if (bands > 1) {
            const int next = BandRowFrom(y, band, bands);
            if (next != y) {
                // On to the first row of the band's next block.
                y = next - 1;
                continue;
            }
        }
        const long long py = 16LL * y + 8;
        // Each edge function along the row from x0, falling by 16 ey a pixel, cuts the row to the span where
        // it lets pixels in.
        long long e[3];
        long long lo = x0;
        long long hi = x1 - 1;
        for (int i = 0; i < 3; ++i) {
            e[i] = ex[i] * py + rowBase[i];
            if (step[i] == 0) {
                if (e[i] < bias[i]) {
                    hi = lo - 1;
                }
            } else if (step[i] > 0) {
                lo = std::max(lo, x0 + CeilDiv(bias[i] - e[i], step[i]));
            } else {
                hi = std::min(hi, x0 + FloorDiv(e[i] - bias[i], -step[i]));
            }
        }
        if (lo > hi) {
            continue;
        }
        for (int i = 0; i < 3; ++i) {
            e[i] += step[i] * (lo - x0);
        }
        if (stepTexels) {
            f.spanTexels = false;
            if (hi - lo >= kSteppedSpan) {
                // The coordinates at the span's ends, worked out as a pixel's are.
                Fragment ends[2];
                bool covered = true;
                for (int end = 0; end < 2; ++end) {
                    const long long at = end == 0 ? 0 : hi - lo;
                    const double w[3] = {static_cast<double>(e[1] + step[1] * at) * inv,
                                         static_cast<double>(e[2] + step[2] * at) * inv,
                                         static_cast<double>(e[0] + step[0] * at) * inv};
                    const Double2 products = Double2{w[0], w[1]} * Double2{invWs[0], invWs[1]};
                    const double product2 = w[2] * invWs[2];
                    const double invW = 0.0 + products[0] + products[1] + product2;
                    covered = covered && invW > 0.0;
                    if (covered) {
                        CoordinatesAt(products, product2, invW, coords, coordCount, ends[end].tc);
                    }
                }
                bool stepped = covered;
                for (int i = 0; i < d.stages && stepped; ++i) {
                    const StageSetup& st = d.stage[i];
                    if (st.textured && st.sameTexel < 0) {
                        const float* t0 = ends[0].tc[st.texCoord];
                        const float* t1 = ends[1].tc[st.texCoord];
                        int* p = f.spanTexel[i];
                        stepped = SteppedTexels(st.texture.axisS, t0[0], t1[0], hi - lo, &p[0], &p[1]) &&
                                  SteppedTexels(st.texture.axisT, t0[1], t1[1], hi - lo, &p[2], &p[3]);
                    }
                }
#if defined(__SSE2__)
                // The waiting pixels of earlier rows sample at their coordinates: shaded before this row steps.
                if (stepped) {
                    shadeRun();
                }
#endif
                f.spanTexels = stepped;
            }
        }
        const int row = y * kEfbWidth;
#if defined(__SSE2__)
        if constexpr (Depth == kNoDepth && Blend != kCountOnly) {
            // Stepped texels need no weights, and without depth nothing else of a pixel's does: every pixel of
            // the span is covered (see wholeSpans), so the span goes to the runs as it is.
            if (f.spanTexels && wholeSpans && copyTexels) {
                for (auto x = static_cast<int>(lo); x <= hi; ++x) {
                    SNOW_GX_TALLY(Covered);
                }
                CopyTexelSpan(d, row + static_cast<int>(lo), static_cast<int>(hi - lo + 1), f.spanTexel[0]);
                pixels += static_cast<std::uint64_t>(hi - lo + 1);
                continue;
            }
            if (f.spanTexels && wholeSpans) {
                for (auto x = static_cast<int>(lo); x <= hi; ++x) {
                    SNOW_GX_TALLY(Covered);
                    nextPixel(row + x, static_cast<int>(x - lo), 0);
                    gathered();
                }
                shadeRun();
                continue;
            }
        }
#endif
        // Two pixels at a time: each lane does a pixel's sums, so every value is the one the pixel alone gets.
        // The edge values of the next pixel pair, and their step a pair, as doubles.
        Double2 pairEdge[3];
        Double2 pairStep[3];
        for (int i = 0; i < 3; ++i) {
            pairEdge[i] = Double2{static_cast<double>(e[i]), static_cast<double>(e[i] + step[i])};
            pairStep[i] = Double2{static_cast<double>(2 * step[i]), static_cast<double>(2 * step[i])};
        }
        const bool weighs = Blend != kCountOnly && !f.spanTexels && needWeights;
#if defined(__x86_64__) && defined(__SSE2__)
        // The pixels weighed ahead, from and up to.
        int weighedFrom = 0;
        int weighedTo = 0;
#endif
        for (auto x = static_cast<int>(lo); x <= hi; x += 2) {
            const int count = x < hi ? 2 : 1;
            int coveredLanes;
            std::uint32_t depths[2] = {0, 0};
#if defined(__SSE2__)
            __m128i rasPair[2];
            __m128 stPair[kTexCoords];
#else
            Double2 cs[kTexCoords];
            Double2 ct[kTexCoords];
            int components[8][2];
#endif
#if defined(__x86_64__) && defined(__SSE2__)
            if (weighWide) {
                if (x >= weighedTo) {
                    const int ahead = static_cast<int>(std::min<long long>(kWeighed, hi - x + 1));
                    long long at[3];
                    for (int i = 0; i < 3; ++i) {
                        at[i] = e[i] + step[i] * (x - lo);
                    }
                    constexpr bool kDepths = Depth != kNoDepth;
                    (weighs ? WeighSpanWide<kDepths, true> : WeighSpanWide<kDepths, false>)(weighCorners, at, step,
                                                                                            ahead, spanWeights);
                    weighedFrom = x;
                    weighedTo = x + ahead;
                }
                const int pair = (x - weighedFrom) / 2;
                coveredLanes = spanWeights.covered[pair];
                if constexpr (Depth != kNoDepth) {
                    depths[0] = spanWeights.depth[2 * pair];
                    depths[1] = spanWeights.depth[2 * pair + 1];
                }
                if (weighs) {
                    for (int m = 0; m < channelCount; ++m) {
                        rasPair[m] = spanWeights.ras[m][pair];
                    }
                    for (int n = 0; n < coordCount; ++n) {
                        stPair[n] = spanWeights.st[n][pair];
                    }
                }
            } else
#endif
            {
                // Edge 1 (b to c) faces a, edge 2 (c to a) faces b, edge 0 (a to b) faces c.
                Double2 w0, w1, w2;
                if (doubleEdges) {
                    w0 = pairEdge[1] * inv2;
                    w1 = pairEdge[2] * inv2;
                    w2 = pairEdge[0] * inv2;
                    for (int i = 0; i < 3; ++i) {
                        pairEdge[i] += pairStep[i];
                    }
                } else {
                    w0 = Double2{static_cast<double>(e[1]), static_cast<double>(e[1] + step[1])} * inv2;
                    w1 = Double2{static_cast<double>(e[2]), static_cast<double>(e[2] + step[2])} * inv2;
                    w2 = Double2{static_cast<double>(e[0]), static_cast<double>(e[0] + step[0])} * inv2;
                    for (int i = 0; i < 3; ++i) {
                        e[i] += 2 * step[i];
                    }
                }
                const Double2 p0 = w0 * invW0;
                const Double2 p1 = w1 * invW1;
                const Double2 p2 = w2 * invW2;
                const Double2 invW = Double2{0.0, 0.0} + p0 + p1 + p2;
                if constexpr (Depth != kNoDepth) {
                    const Double2 zn = Double2{0.0, 0.0} + w0 * z0 + w1 * z1 + w2 * z2;
                    DepthsOf(vpNear + zn * vpRange, depths);
                }
                // The weights over 1 / w, and from them the coordinates, s and t each over their q where q is
                // neither one nor zero.
                Double2 pw[3];
                if (weighs) {
                    pw[0] = p0 / invW;
                    pw[1] = p1 / invW;
                    pw[2] = p2 / invW;
#if defined(__SSE2__)
                    for (int m = 0; m < channelCount; ++m) {
                        rasPair[m] = RasterChannel(pw, channels[m]);
                    }
#else
                    for (int n = 0; n < varyingCount; ++n) {
                        const Double2* corner = varyingCorners[n];
                        RasterComponents(pw[0] * corner[0] + pw[1] * corner[1] + pw[2] * corner[2], components[n]);
                    }
#endif
                    for (int n = 0; n < coordCount; ++n) {
                        const CoordCorners& cc = coords[n];
                        Double2 sv = pw[0] * cc.s[0] + pw[1] * cc.s[1] + pw[2] * cc.s[2];
                        Double2 tv = pw[0] * cc.t[0] + pw[1] * cc.t[1] + pw[2] * cc.t[2];
                        const Double2 q = pw[0] * cc.q[0] + pw[1] * cc.q[1] + pw[2] * cc.q[2];
#if defined(__SSE2__)
                        // cmpneq holds for a NaN, as != does.
                        const __m128d qd = std::bit_cast<__m128d>(q);
                        const __m128d divides =
                            _mm_and_pd(_mm_cmpneq_pd(qd, _mm_set1_pd(1.0)), _mm_cmpneq_pd(qd, _mm_setzero_pd()));
                        // Flat screen maps have q one everywhere: no division to pay for.
                        if (_mm_movemask_pd(divides) != 0) {
                            const auto over = [&](Double2 v) {
                                return std::bit_cast<Double2>(
                                    _mm_or_pd(_mm_and_pd(divides, std::bit_cast<__m128d>(v / q)),
                                              _mm_andnot_pd(divides, std::bit_cast<__m128d>(v))));
                            };
                            sv = over(sv);
                            tv = over(tv);
                        }
                        // Both pixels' s and t as floats (cvtpd2ps rounds as the cast does): s, t of the first, then of
                        // the second.
                        stPair[n] = _mm_unpacklo_ps(_mm_cvtpd_ps(std::bit_cast<__m128d>(sv)),
                                                    _mm_cvtpd_ps(std::bit_cast<__m128d>(tv)));
#else
                        const auto divides = q != 1.0 && q != 0.0;
                        // Flat screen maps have q one everywhere: no division to pay for.
                        if (divides[0] != 0 || divides[1] != 0) {
                            sv = divides ? sv / q : sv;
                            tv = divides ? tv / q : tv;
                        }
                        cs[n] = sv;
                        ct[n] = tv;
#endif
                    }
                }
                // Which lanes the triangle covers: a NaN fails the comparison, as it does > 0.
#if defined(__SSE2__)
                coveredLanes = _mm_movemask_pd(_mm_cmpgt_pd(std::bit_cast<__m128d>(invW), _mm_setzero_pd()));
#else
                coveredLanes = (invW[0] > 0.0 ? 1 : 0) | (invW[1] > 0.0 ? 2 : 0);
#endif
            }
            // A lane's pixel, its lane a constant so that each lane's picks are made once.
            const auto lane = [&](auto laneIndex) {
                constexpr int l = decltype(laneIndex)::value;
                if ((coveredLanes & (1 << l)) == 0) {
                    return;
                }
                SNOW_GX_TALLY(Covered);
                const int index = row + x + l;
                if constexpr (Depth != kNoDepth) {
                    f.depth = depths[l];
                    if constexpr (Depth == kDepthFirst) {
                        if (!Compare(d.zFunc, f.depth, g_depth[index])) {
                            SNOW_GX_TALLY(DepthFirstRejected);
                            return;
                        }
                        if (d.zUpdate) {
                            g_depth[index] = f.depth;
                        }
                    }
                }
                if constexpr (Blend == kCountOnly) {
                    ++pixels;
                    return;
                }
#if defined(__SSE2__)
                float(*tc)[2] = nextPixel(index, x + l - static_cast<int>(lo), f.depth).tc;
#else
                f.spanOffset = x + l - static_cast<int>(lo);
                float(*tc)[2] = f.tc;
#endif
                if (weighs) {
#if defined(__SSE2__)
                    for (int m = 0; m < channelCount; ++m) {
                        _mm_storel_epi64(reinterpret_cast<__m128i*>(run.ras[channels[m].ch][runCount]),
                                         l == 0 ? rasPair[m] : _mm_unpackhi_epi64(rasPair[m], rasPair[m]));
                    }
#else
                    for (int n = 0; n < varyingCount; ++n) {
                        f.ras[varying[n][0]][varying[n][1]] = components[n][l];
                    }
#endif
#if defined(__SSE2__)
                    for (int n = 0; n < coordCount; ++n) {
                        auto* place = reinterpret_cast<__m64*>(tc[coords[n].g]);
                        if (l == 0) {
                            _mm_storel_pi(place, stPair[n]);
                        } else {
                            _mm_storeh_pi(place, stPair[n]);
                        }
                    }
#else
                    for (int n = 0; n < coordCount; ++n) {
                        tc[coords[n].g][0] = static_cast<float>(cs[n][l]);
                        tc[coords[n].g][1] = static_cast<float>(ct[n][l]);
                    }
#endif
                }
#if defined(__SSE2__)
                gathered();
#else
                ShadePixel<Depth, Fog, AlphaAlways, Blend>(d, index, f, table, pixels);
#endif
            };
            lane(std::integral_constant<int, 0>{});
            if (count == 2) {
                lane(std::integral_constant<int, 1>{});
            }
        }
#if defined(__SSE2__)
        // A stepped run keeps to its row, whose texels it steps; other runs go on into the next rows.
        if (f.spanTexels) {
            shadeRun();
        }
#endif
    }
#if defined(__SSE2__)
    shadeRun();
#endif
}

template <int Depth, bool Fog, bool AlphaAlways> FillFn FillOf(int blend)
{
    switch (blend) {
    case kAlphaBlend:
        return FillTriangle<Depth, Fog, AlphaAlways, kAlphaBlend>;
    case kOtherBlend:
        return FillTriangle<Depth, Fog, AlphaAlways, kOtherBlend>;
    default:
        return FillTriangle<Depth, Fog, AlphaAlways, kReplace>;
    }
}

template <int Depth> FillFn FillOf(bool fog, bool alphaAlways, int blend)
{
    if (fog) {
        return alphaAlways ? FillOf<Depth, true, true>(blend) : FillOf<Depth, true, false>(blend);
    }
    return alphaAlways ? FillOf<Depth, false, true>(blend) : FillOf<Depth, false, false>(blend);
}

FillFn FillFunction(const DrawSetup& d)
{
    // A draw that can change no colour or alpha, whose every pixel passes the alpha test and whose depth no
    // texture changes, needs no shading: its pixels are covered, depth tested and counted as ever.
    if (d.writesNothing && d.alphaAlways && !d.depthTexture) {
        if (!d.zCompare) {
            return FillTriangle<kNoDepth, false, true, kCountOnly>;
        }
        return FillTriangle<kDepthFirst, false, true, kCountOnly>;
    }
    const int blend = d.alphaBlend ? kAlphaBlend : d.replaces ? kReplace : kOtherBlend;
    const bool fog = d.fog != 0;
    if (!d.needDepth) {
        return FillOf<kNoDepth>(false, d.alphaAlways, blend);
    }
    if (!d.zCompare) {
        return FillOf<kDepthForFog>(fog, d.alphaAlways, blend);
    }
    // Where neither the alpha test nor a depth texture can change a pixel's depth test, testing before
    // shading gives the same pixels and skips the hidden ones' texturing.
    if (d.earlyZ || (d.alphaAlways && !d.depthTexture)) {
        return FillOf<kDepthFirst>(fog, d.alphaAlways, blend);
    }
    return FillOf<kDepthAfter>(fog, d.alphaAlways, blend);
}

// ---- The fill queue ------------------------------------------------------------------------------
// Draws are not filled as they are made: their triangles wait, each draw with the state and set-up its pixels
// read, until a copy follows them, enough of them gather, or something needs the pixels (a read or write of the
// buffer or a read of the counts, the end of drawing). A batch is filled in bands of rows, every band walking all the
// draws in order over its own rows: a pixel sees the same draws in the same order as when each draw is filled on its
// own, and many small draws share one wake of the workers. Batches and copies go to the processor (below), which runs
// them in the order they were made while the caller gathers the next draws.

// A draw waiting to be filled.
struct QueuedDraw
{
    State state; // as the draw found it: the fill reads its scissor
    DrawSetup setup;
    FillFn fill = nullptr;          // the fill of the set-up's kind of draw
    std::size_t first = 0, end = 0; // its triangles in its batch
};

// Corners of the waiting triangles, in blocks that stay in place as the batch grows and are kept from batch to
// batch.
class CornerStore
{
public:
    struct Mark
    {
        std::size_t block, used;
    };

    // Room for n corners side by side.
    ClipVertex* Take(std::size_t n)
    {
        while (m_block < m_blocks.size() && m_used + n > m_blocks[m_block].size) {
            ++m_block;
            m_used = 0;
        }
        if (m_block == m_blocks.size()) {
            const std::size_t size = std::max(n, kBlock);
            m_blocks.push_back(Block{std::make_unique<ClipVertex[]>(size), size});
        }
        ClipVertex* out = m_blocks[m_block].corners.get() + m_used;
        m_used += n;
        return out;
    }
    Mark Position() const { return Mark{m_block, m_used}; }
    void Rewind(Mark m)
    {
        m_block = m.block;
        m_used = m.used;
    }

private:
    static constexpr std::size_t kBlock = 4096;
    struct Block
    {
        std::unique_ptr<ClipVertex[]> corners;
        std::size_t size;
    };
    std::vector<Block> m_blocks;
    std::size_t m_block = 0;
    std::size_t m_used = 0;
};

constexpr int kBandsPerThread = 16;

// Draws waiting to be filled, with their triangles and corners; the storage is kept from batch to batch.
struct FillBatch
{
    std::vector<ScreenTriangle> pending;
    // Each triangle's rows on the screen, the first and the end, as its box bounds them: a band skips the
    // triangles that have none of its rows, most of them on a busy screen.
    std::vector<std::array<std::int16_t, 2>> rows;
    std::vector<std::unique_ptr<QueuedDraw>> draws; // the first queued wait
    std::size_t queued = 0;
    CornerStore corners;
    // The pixels the waiting triangles' boxes cover on the screen, each weighing as many times as its draw has
    // stages (a dearer pixel); in all and in each block of band rows.
    long long boxes = 0;
    long long blockBoxes[(kEfbHeight >> kBandRowsShift) + 1] = {};
    int weight = 1; // of the draw being queued
    int bands = 0;  // cut into, once handed over (0: not yet worked out)
    // The bands in the order they are taken: the busiest first, so that the last ones to finish are short.
    int order[kBandsPerThread * 8] = {};
    int bandOfBlock[(kEfbHeight >> kBandRowsShift) + 1] = {};
    // Each band's count of pixels that reached the writes.
    std::uint64_t pixels[kBandsPerThread * 8] = {};
};

FillBatch g_firstBatch;
FillBatch* g_building = &g_firstBatch; // where draws are queued
// A band is worth waking a worker for from this many pixels, and a batch worth handing over on its own from
// kStartPixels.
constexpr long long kBandPixels = 4096;
constexpr long long kStartPixels = 16 * kBandPixels;
// A batch is filled once it holds this many draws or triangles, which bounds what it keeps.
constexpr std::size_t kMaxQueuedDraws = 2048;
constexpr std::size_t kMaxQueuedTriangles = std::size_t{1} << 18;

// Clips, projects, culls and counts the triangle, and queues what is left of it for filling. The corners live on
// the stack because text and terrain draw many thousands of triangles a frame.
void DrawTriangle(const State& s, const ClipVertex& a, const ClipVertex& b, const ClipVertex& c)
{
    ClippedPolygon polygon;
    ClipTriangle(a, b, c, polygon);
    const std::size_t corners = polygon.corners;
    const ClipVertex** corner = polygon.corner;
    if (corners < 3) {
        ++g_counts.triangles;
        ++g_counts.culled;
        return;
    }
    if (!polygon.inside && g_shading) {
        ClipVertex* kept = g_building->corners.Take(corners);
        for (std::size_t i = 0; i < corners; ++i) {
            kept[i] = *corner[i];
            corner[i] = &kept[i];
        }
    }
    ScreenVertex sv[kMaxCorners];
    for (std::size_t i = 0; i < corners; ++i) {
        sv[i] = ToScreen(s.viewport, *corner[i]);
    }
    // Facing from the whole clipped polygon: with y down, a positive area runs clockwise as seen, a front face.
    long long area = 0;
    for (std::size_t i = 1; i + 1 < corners; ++i) {
        area += TwiceArea(sv[0], sv[i], sv[i + 1]);
    }
    ++g_counts.triangles;
    const bool culled = area == 0 || s.cullMode == GX_CULL_ALL || (s.cullMode == GX_CULL_FRONT && area > 0) ||
                        (s.cullMode == GX_CULL_BACK && area < 0);
    if (culled) {
        ++g_counts.culled;
        return;
    }
    for (std::size_t i = 1; i + 1 < corners; ++i) {
        const long long a2 = TwiceArea(sv[0], sv[i], sv[i + 1]);
        if (a2 != 0 && g_shading) {
            ScreenTriangle t{sv[0], sv[i], sv[i + 1], a2};
            if (t.area < 0) {
                std::swap(t.b, t.c);
                t.area = -t.area;
            }
            const long long w = std::clamp(std::max({t.a.x, t.b.x, t.c.x}) / 16 + 2, 0LL, 1LL * kEfbWidth) -
                                std::clamp(std::min({t.a.x, t.b.x, t.c.x}) / 16 - 1, 0LL, 1LL * kEfbWidth);
            const long long top = std::clamp(std::min({t.a.y, t.b.y, t.c.y}) / 16 - 1, 0LL, 1LL * kEfbHeight);
            const long long bottom = std::clamp(std::max({t.a.y, t.b.y, t.c.y}) / 16 + 2, 0LL, 1LL * kEfbHeight);
            FillBatch& batch = *g_building;
            batch.boxes += w * (bottom - top) * batch.weight;
            for (long long y = top; y < bottom;) {
                const long long block = y >> kBandRowsShift;
                const long long end = std::min(bottom, (block + 1) << kBandRowsShift);
                batch.blockBoxes[block] += w * (end - y) * batch.weight;
                y = end;
            }
            batch.pending.push_back(t);
            batch.rows.push_back({static_cast<std::int16_t>(top), static_cast<std::int16_t>(bottom)});
        }
    }
}

// Whether the triangle's rows hold one of the band's.
bool RowsInBand(const FillBatch& batch, std::size_t triangle, int band, int bands)
{
    const auto [first, end] = batch.rows[triangle];
    if (first >= end) {
        return false;
    }
    const int firstBlock = first >> kBandRowsShift;
    const int lastBlock = (end - 1) >> kBandRowsShift;
    if (lastBlock - firstBlock + 1 >= bands) {
        return true;
    }
    for (int block = firstBlock; block <= lastBlock; ++block) {
        if (batch.bandOfBlock[block] == band) {
            return true;
        }
    }
    return false;
}

// Fills the band's rows of every draw of the batch, in draw order. Workers only read the batch, which the
// calling thread leaves alone until the run is over.
void FillBand(void* context, int taken, int bands)
{
    auto& batch = *static_cast<FillBatch*>(context);
    const int band = batch.order[taken];
    std::uint64_t pixels = 0;
    for (std::size_t i = 0; i < batch.queued; ++i) {
        const QueuedDraw& q = *batch.draws[i];
        // The texel tables are the last draw's.
        ForgetTexelTables();
        for (std::size_t t = q.first; t < q.end; ++t) {
            if (bands > 1 && !RowsInBand(batch, t, band, bands)) {
                continue;
            }
            q.fill(q.state, q.setup, batch.pending[t], band, bands, pixels);
        }
    }
    batch.pixels[band] = pixels;
}

#if defined(SNOW_GX_DRAW_TALLY)
// A draw's kind as the tally names it: the pixel paths, blending, writes, and each stage's texture and lanes.
std::string TallyKind(const State& s, const DrawSetup& d)
{
    static const char* const kDepth[] = {"none", "first", "after", "fog-only"};
    const int depth = !d.needDepth ? 0 : !d.zCompare ? 3 : d.earlyZ || (d.alphaAlways && !d.depthTexture) ? 1 : 2;
    char text[256];
    std::snprintf(text, sizeof text, "depth=%s(func %d upd %d) fog=%d alpha=%s blend=%d(%d,%d lo %d) upd c%d a%d |",
                  kDepth[depth], d.zFunc, d.zUpdate, d.fog, d.alphaAlways ? "always" : "test", d.blendMode, d.blendSrc,
                  d.blendDst, d.logicOp, d.colorUpdate, d.alphaUpdate);
    std::string kind = text;
    for (int i = 0; i < d.stages; ++i) {
        const TevStage& st = s.tev[i];
        const Sampler& t = d.stage[i].texture;
        std::snprintf(
            text, sizeof text,
            " [tex %s %dx%d fmt %d %s wrap %d,%d ch %d c(%d %d %d %d op %d b %d s %d) a(%d %d %d %d op %d b %d "
            "s %d) lanes %d%d%d%d]",
            d.stage[i].textured ? "on" : "off", t.width, t.height,
            d.stage[i].textured ? s.texMaps[st.texMap].contents.format : -1,
            d.stage[i].textured && Linear(s.texMaps[st.texMap].contents.magFilter) ? "lin" : "near", t.wrapS, t.wrapT,
            d.stage[i].channel, st.colorIn[0], st.colorIn[1], st.colorIn[2], st.colorIn[3], st.colorOp, st.colorBias,
            st.colorScale, st.alphaIn[0], st.alphaIn[1], st.alphaIn[2], st.alphaIn[3], st.alphaOp, st.alphaBias,
            st.alphaScale, d.stage[i].lane[0].kind, d.stage[i].lane[1].kind, d.stage[i].lane[2].kind,
            d.stage[i].lane[3].kind);
        kind += text;
    }
    return kind;
}
#endif

// Forgets the batch's draws, keeping their slots and corner blocks for the next batch.
void Forget(FillBatch& batch)
{
    batch.pending.clear();
    batch.rows.clear();
    batch.queued = 0;
    batch.corners.Rewind(CornerStore::Mark{0, 0});
    batch.boxes = 0;
    batch.bands = 0;
    std::fill(std::begin(batch.blockBoxes), std::end(batch.blockBoxes), 0);
    std::fill(std::begin(batch.pixels), std::end(batch.pixels), 0);
}

// The bands a batch is cut into: by default several a thread, so that a thread woken late, or a band busier
// than the others, leaves the rest to those that are free. Puts them in the order they are to be taken.
int BandsOf(FillBatch& batch)
{
    const int bands =
        g_bands > 0
            ? g_bands
            : static_cast<int>(std::clamp(batch.boxes / kBandPixels, 1LL,
                                          static_cast<long long>(kBandsPerThread * GXBandWorkers::DefaultBands())));
    long long cost[kBandsPerThread * 8] = {};
    for (std::size_t block = 0; block < std::size(batch.blockBoxes); ++block) {
        batch.bandOfBlock[block] = static_cast<int>(block % static_cast<std::size_t>(bands));
        cost[block % static_cast<std::size_t>(bands)] += batch.blockBoxes[block];
    }
    std::iota(batch.order, batch.order + bands, 0);
    std::stable_sort(batch.order, batch.order + bands, [&cost](int a, int b) { return cost[a] > cost[b]; });
    return bands;
}

// Fills the batch in bands on the calling thread and the workers, and forgets its draws; the pixels that reached
// the writes.
std::uint64_t FillNow(FillBatch& batch)
{
    Workers().Run(batch.bands > 0 ? batch.bands : BandsOf(batch), FillBand, &batch);
    std::uint64_t pixels = 0;
    for (const std::uint64_t p : batch.pixels) {
        pixels += p;
    }
    Forget(batch);
    return pixels;
}

// Under AddressSanitizer, work handed over runs only once something drains it: memory of a copy's destination
// freed before drawing is done is then reported every time, not by chance of timing.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRunAtDrain = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kRunAtDrain = true;
#else
constexpr bool kRunAtDrain = false;
#endif
#else
constexpr bool kRunAtDrain = false;
#endif

// The console's processor reads its FIFO beside the CPU, and so does this one: filled batches and copies run on
// a thread of their own (which takes bands with the workers) in the order they were handed over, while the
// caller goes on gathering draws. Only what reads the pixels (a read, the frame writers, the counts) or lets the
// CPU change what waiting work reads (drawing done) waits for it to drain.
class Processor
{
public:
    Processor()
    {
        // The workers outlive the thread that runs on them.
        Workers();
        m_thread = std::thread([this] { Loop(); });
    }
    Processor(const Processor&) = delete;
    Processor& operator=(const Processor&) = delete;
    ~Processor()
    {
        Drain();
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    // Hands the batch over; returns an empty batch for the next draws, waiting for one to be filled when
    // kBatches are out already.
    FillBatch* Submit(FillBatch* batch)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        Push(lock, Command{batch, nullptr});
        if (m_free.empty() && m_batches.size() < kBatches) {
            m_batches.push_back(std::make_unique<FillBatch>());
            return m_batches.back().get();
        }
        Release(lock);
        m_done.wait(lock, [this] { return !m_free.empty(); });
        m_released = !kRunAtDrain;
        FillBatch* next = m_free.back();
        m_free.pop_back();
        return next;
    }
    void Submit(std::unique_ptr<CopyCommand> copy)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        Push(lock, Command{nullptr, std::move(copy)});
    }
    // Whether nothing runs or waits.
    bool Idle()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_queue.empty() && !m_running;
    }
    // Whether something waits behind what runs.
    bool Waiting()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return !m_queue.empty();
    }
    // Returns once everything handed over has run, with the pixels its batches wrote since the last drain.
    std::uint64_t Drain()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        Release(lock);
        if (!m_queue.empty() || m_running) {
            const std::uint64_t ran = m_ran.load(std::memory_order_relaxed);
            lock.unlock();
            GXBandWorkers::SpinWhile(m_ran, ran);
            lock.lock();
        }
        m_done.wait(lock, [this] { return m_queue.empty() && !m_running; });
        m_released = !kRunAtDrain;
        return std::exchange(m_pixels, 0);
    }

private:
    // Batches out at once at most: each keeps its draws' storage for the next.
    static constexpr std::size_t kBatches = 4;
    struct Command
    {
        FillBatch* batch;
        std::unique_ptr<CopyCommand> copy;
    };

    // Lets the thread run what waits.
    void Release(std::unique_lock<std::mutex>&)
    {
        if (!m_released) {
            m_released = true;
            m_wake.notify_one();
        }
    }

    void Push(std::unique_lock<std::mutex>&, Command command)
    {
        m_queue.push_back(std::move(command));
        m_pushed.fetch_add(1, std::memory_order_release);
        m_wake.notify_one();
    }

    void Loop()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            if ((m_queue.empty() || !m_released) && !m_stop) {
                const std::uint64_t pushed = m_pushed.load(std::memory_order_relaxed);
                lock.unlock();
                GXBandWorkers::SpinWhile(m_pushed, pushed);
                lock.lock();
                m_wake.wait(lock, [this] { return m_stop || (!m_queue.empty() && m_released); });
            }
            if (m_queue.empty()) {
                return;
            }
            Command command = std::move(m_queue.front());
            m_queue.pop_front();
            m_running = true;
            lock.unlock();
            std::uint64_t pixels = 0;
            if (command.batch != nullptr) {
                pixels = FillNow(*command.batch);
            } else {
                RunCopy(*command.copy);
                command.copy.reset();
            }
            lock.lock();
            m_pixels += pixels;
            if (command.batch != nullptr) {
                m_free.push_back(command.batch);
            }
            m_running = false;
            m_ran.fetch_add(1, std::memory_order_release);
            m_done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Command> m_queue;
    bool m_running = false;
    bool m_stop = false;
    bool m_released = !kRunAtDrain; // whether the thread may run what waits
    std::uint64_t m_pixels = 0;
    // Commands handed over and run, for the threads that spin before they sleep.
    std::atomic<std::uint64_t> m_pushed{0};
    std::atomic<std::uint64_t> m_ran{0};
    std::vector<std::unique_ptr<FillBatch>> m_batches;
    std::vector<FillBatch*> m_free;
    std::thread m_thread;
};

bool g_processorStarted = false;

Processor& TheProcessor()
{
    static Processor processor;
    g_processorStarted = true;
    return processor;
}

// The destinations of the texture copies handed over since the processor last drained: a draw that decodes a
// texture as it is queued must not read one before its copy has run.
std::vector<std::array<std::uintptr_t, 2>> g_copiedRanges;

// Hands the waiting draws over to the processor, the next draws gathering in a fresh batch.
void SubmitQueued()
{
    if (g_building->queued > 0) {
        // Cut into bands here, where the processor does not wait for it.
        g_building->bands = BandsOf(*g_building);
        g_building = TheProcessor().Submit(g_building);
    }
}

// Fills the waiting draws and runs every copy handed over, and returns once all of it is done.
void FillAndDrain()
{
    g_copiedRanges.clear();
    if (!g_processorStarted) {
        // Nothing was ever handed over: the calling thread fills with the workers.
        g_counts.pixels += g_building->queued > 0 ? FillNow(*g_building) : 0;
        return;
    }
    Processor& processor = TheProcessor();
    if (g_building->queued > 0 && processor.Idle()) {
        g_counts.pixels += FillNow(*g_building);
    } else {
        SubmitQueued();
    }
    g_counts.pixels += processor.Drain();
}

// FillAndDrain, which tally builds count per draw.
void FillQueued()
{
#if defined(SNOW_GX_DRAW_TALLY)
    if (g_building->queued > 0) {
        // Tally builds fill each draw on its own: counted on leaving, once the draw's counts are in.
        const std::uint64_t written = g_counts.pixels;
        const std::size_t triangles = g_building->pending.size();
        struct Record
        {
            const State& s;
            const DrawSetup& d;
            std::uint64_t written;
            std::size_t triangles;
            ~Record()
            {
                TallyRow& r = g_tally.rows[TallyKind(s, d)];
                ++r.draws;
                r.triangles += triangles;
                r.covered += g_tallyCovered.exchange(0);
                r.depthFirstRejected += g_tallyDepthFirstRejected.exchange(0);
                r.alphaRejected += g_tallyAlphaRejected.exchange(0);
                r.depthAfterRejected += g_tallyDepthAfterRejected.exchange(0);
                r.written += g_counts.pixels - written;
            }
        } record{g_building->draws[0]->state, g_building->draws[0]->setup, written, triangles};
        FillAndDrain();
        return;
    }
#endif
    FillAndDrain();
}

// Forgets every waiting draw: work handed over is finished first, as it writes the buffers.
void DropQueued()
{
    FillQueued();
    Forget(*g_building);
}

// Whether the draw's set-up decodes a texture (a small compressed one) that a copy still waiting writes into.
bool DecodesCopied(const State& s)
{
    for (int i = 0; i < std::clamp(s.numTevStages, 1, 16); ++i) {
        const int map = s.tev[i].texMap;
        if (map < 0 || map >= 8 || s.texMaps[map].object == nullptr) {
            continue;
        }
        const GXTexObj& t = s.texMaps[map].contents;
        if (t.format != GX_TF_CMPR || t.image == nullptr) {
            continue;
        }
        // Blocks of 8 x 8 texels, 32 bytes each.
        const auto first = reinterpret_cast<std::uintptr_t>(t.image);
        const std::uintptr_t end = first + ((t.width + 7u) / 8u) * ((t.height + 7u) / 8u) * 32u;
        for (const auto& range : g_copiedRanges) {
            if (first < range[1] && range[0] < end) {
                return true;
            }
        }
    }
    return false;
}

void DrawPrimitive(const State& s, int primitive, const std::vector<InVertex>& in)
{
    const std::size_t n = in.size();
    if (primitive != GX_QUADS && primitive != GX_TRIANGLES && primitive != GX_TRIANGLESTRIP &&
        primitive != GX_TRIANGLEFAN) {
        g_counts.skippedVertices += n;
        return;
    }
    // The state holds still for the whole list: resolve what the pixels need of it once, into the draw's slot
    // in the queue.
    if (!g_copiedRanges.empty() && DecodesCopied(s)) {
        FillQueued();
    }
    FillBatch& batch = *g_building;
    QueuedDraw* draw = nullptr;
    if (g_shading) {
        if (batch.queued == batch.draws.size()) {
            batch.draws.push_back(std::make_unique<QueuedDraw>());
        }
        draw = batch.draws[batch.queued].get();
        draw->state = s;
        BuildDrawSetup(s, &draw->setup);
        draw->fill = FillFunction(draw->setup);
        draw->first = batch.pending.size();
        // Every further stage makes the draw's pixels dearer: its boxes weigh as much again a stage, so that a
        // small draw of many stages still spreads over the workers.
        batch.weight = std::max(draw->setup.stages, 1);
    }
    // The corners live in the queue's store, where the triangles that wait can find them.
    const CornerStore::Mark mark = batch.corners.Position();
    ClipVertex* v = batch.corners.Take(n);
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
    if (draw == nullptr || batch.pending.size() == draw->first) {
        // Nothing of the list is left to fill, and nothing needs its corners.
        batch.corners.Rewind(mark);
        return;
    }
    draw->end = batch.pending.size();
    ++batch.queued;
#if defined(SNOW_GX_DRAW_TALLY)
    constexpr bool kFillEachDraw = true;
#else
    constexpr bool kFillEachDraw = false;
#endif
    if (kFillEachDraw || !g_deferFill) {
        FillQueued();
    } else if (batch.queued == kMaxQueuedDraws || batch.pending.size() >= kMaxQueuedTriangles) {
        SubmitQueued();
    } else if (batch.boxes >= kStartPixels && (!g_processorStarted || !TheProcessor().Waiting())) {
        // Worth filling now, and nothing else waits for the processor.
        SubmitQueued();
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

// Hands a copy over behind the draws made before it; unless copies overlap, runs it at once with them filled.
void HandOver(std::unique_ptr<CopyCommand> copy)
{
    if (!g_deferFill || !g_overlapCopies) {
        FillQueued();
        RunCopy(*copy);
        return;
    }
    SubmitQueued();
    TheProcessor().Submit(std::move(copy));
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
    RowEncoder encode = nullptr;
    const std::size_t texel = CopyTexelSize(s.texCopyFormat, &encode);
    if (dest != nullptr && texel > 0) {
        const auto first = reinterpret_cast<std::uintptr_t>(dest);
        g_copiedRanges.push_back({first, first + texel * static_cast<std::size_t>(s.texCopyDst[0]) * s.texCopyDst[1]});
    }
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
