// The pixel model's rasteriser: a triangle's rows cut to spans by its edge functions, the pixels' depths, colours
// and texture coordinates weighed from the corners (two pixels side by side, or four with AVX2), nearest texels
// stepped along spans that map to the texture affinely, and each covered pixel tested and gathered into runs.

#include "platform/gx/GXPixelRaster.h"

#include "platform/gx/GXPixelRuns.h"
#include "platform/gx/GXPixelShared.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace platform::gx::pixel {
namespace {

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

// The first row from y on that belongs to the band (of bands).
int BandRowFrom(int y, int band, int bands)
{
    const int block = y >> kBandRowsShift;
    return std::max(y, (block + (band - block % bands + bands) % bands) << kBandRowsShift);
}

// A triangle's pixel box inside the scissor box and the buffer, and its edge functions. Edge i runs from corner i to
// corner i + 1 (a, b, c); its function is positive inside. A pixel is inside when every edge function is at least its
// bias there: 0 on a top or left edge, which owns its pixels, else 1.
struct TriangleEdges
{
    int x0, x1, y0, y1; // the box's first and end column and row
    long long ex[3], ey[3], bias[3];
    // Each edge function at x0 on a row at py is ex py + rowBase: the terms of the column and the corner are the same
    // on every row.
    long long rowBase[3];
    long long step[3]; // a pixel to the right
    double inv;        // 1 / twice the area
    // With every corner within 2^22 sixteenths of a pixel of the origin, every edge value and step of the triangle
    // lies below 2^48 (edge deltas below 2^23 times positions below 2^23, and steps below 2^27 times 640), so their
    // doubles add exactly: a row's edge values can go on as doubles, each the double of the integer.
    bool doubleEdges;
};

// The triangle's box and edges; false when the box is empty or has none of the band's rows (small triangles often
// have none).
[[gnu::always_inline]] inline bool EdgesOf(const State& s, const ScreenTriangle& t, int band, int bands,
                                           TriangleEdges& g)
{
    const ScreenVertex& a = t.a;
    const ScreenVertex& b = t.b;
    const ScreenVertex& c = t.c;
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
    g.x0 = static_cast<int>(std::min(width, std::max({0LL, sx0, (minX - 8 + 15) / 16 - 1})));
    g.x1 = static_cast<int>(std::min({width, sx1, maxX / 16 + 2}));
    g.y0 = static_cast<int>(std::min(height, std::max({0LL, sy0, (minY - 8 + 15) / 16 - 1})));
    g.y1 = static_cast<int>(std::min({height, sy1, maxY / 16 + 2}));
    if (g.x0 >= g.x1 || g.y0 >= g.y1 || (bands > 1 && BandRowFrom(g.y0, band, bands) >= g.y1)) {
        return false;
    }
    const ScreenVertex* v[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        const ScreenVertex& p = *v[i];
        const ScreenVertex& q = *v[(i + 1) % 3];
        g.ex[i] = q.x - p.x;
        g.ey[i] = q.y - p.y;
        g.bias[i] = TopLeft(g.ex[i], g.ey[i]) ? 0 : 1;
        g.rowBase[i] = -g.ex[i] * p.y - g.ey[i] * (16LL * g.x0 + 8 - p.x);
        g.step[i] = -16 * g.ey[i];
    }
    g.inv = 1.0 / static_cast<double>(t.area);
    const auto within = [](long long v) { return v > -(1LL << 22) && v < (1LL << 22); };
    g.doubleEdges = within(a.x) && within(a.y) && within(b.x) && within(b.y) && within(c.x) && within(c.y);
    return true;
}

// Cuts row y to the span its edge functions let pixels in, lo to hi (each edge function falls by 16 ey a pixel);
// e are the edge values at lo. False for an empty span.
[[gnu::always_inline]] inline bool RowSpan(const TriangleEdges& g, int y, long long e[3], long long& lo, long long& hi)
{
    const long long py = 16LL * y + 8;
    lo = g.x0;
    hi = g.x1 - 1;
    for (int i = 0; i < 3; ++i) {
        e[i] = g.ex[i] * py + g.rowBase[i];
        if (g.step[i] == 0) {
            if (e[i] < g.bias[i]) {
                hi = lo - 1;
            }
        } else if (g.step[i] > 0) {
            lo = std::max(lo, g.x0 + CeilDiv(g.bias[i] - e[i], g.step[i]));
        } else {
            hi = std::min(hi, g.x0 + FloorDiv(e[i] - g.bias[i], -g.step[i]));
        }
    }
    if (lo > hi) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        e[i] += g.step[i] * (lo - g.x0);
    }
    return true;
}

// What a triangle's pixels weigh from its corners: the colour channels' components that vary across it (the flat
// ones are worked out once, into the fragment) and the used texture coordinates.
struct TriangleCorners
{
    int varying[8][2]; // channel and component
    int varyingCount;
#if defined(__SSE2__)
    // The channels with varying components, worked out a channel at a time.
    ChannelCorners channels[2];
    int channelCount;
    bool varies[2];
#else
    // The varying components' corner values, each in both lanes.
    Double2 varyingCorners[8][3];
#endif
    CoordCorners coords[kTexCoords];
    int coordCount;
    bool stepTexels;  // nearest texels can be stepped along spans
    bool needWeights; // a pixel's colours or coordinates are weighed
    bool wholeSpans;  // every pixel of a span is covered
};

// The channel components that vary across the triangle; the flat ones' values go to the fragment.
[[gnu::always_inline]] inline void ChannelCornersOf(const DrawSetup& d, const ScreenTriangle& t, Fragment& f,
                                                    TriangleCorners& c)
{
    const ScreenVertex& a = t.a;
    const ScreenVertex& b = t.b;
    c.varyingCount = 0;
    for (int ch = 0; ch < 2; ++ch) {
        for (int k = 0; k < 4 && d.channelUsed[ch]; ++k) {
            const float ca = a.v->chan[ch][k];
            if (Flat(ca, b.v->chan[ch][k], t.c.v->chan[ch][k])) {
                f.ras[ch][k] = RasterComponent(ca);
            } else {
                c.varying[c.varyingCount][0] = ch;
                c.varying[c.varyingCount][1] = k;
                ++c.varyingCount;
            }
        }
    }
#if !defined(__SSE2__)
    for (int n = 0; n < c.varyingCount; ++n) {
        const int ch = c.varying[n][0];
        const int k = c.varying[n][1];
        const double ca = a.v->chan[ch][k];
        const double cb = b.v->chan[ch][k];
        const double cc = t.c.v->chan[ch][k];
        c.varyingCorners[n][0] = Double2{ca, ca};
        c.varyingCorners[n][1] = Double2{cb, cb};
        c.varyingCorners[n][2] = Double2{cc, cc};
    }
#else
    c.channelCount = 0;
    c.varies[0] = c.varies[1] = false;
    for (int n = 0; n < c.varyingCount; ++n) {
        c.varies[c.varying[n][0]] = true;
    }
    for (int ch = 0; ch < 2; ++ch) {
        if (!c.varies[ch]) {
            continue;
        }
        ChannelCorners& cc = c.channels[c.channelCount++];
        cc.ch = ch;
        alignas(16) std::int16_t flat[8] = {};
        alignas(16) std::int16_t flatMask[8] = {};
        for (int k = 0; k < 4; ++k) {
            const auto* varying = c.varying;
            const bool isFlat = std::find_if(varying, varying + c.varyingCount, [&](const int* vk) {
                                    return vk[0] == ch && vk[1] == k;
                                }) == varying + c.varyingCount;
            const double ca = isFlat ? 0.0 : a.v->chan[ch][k];
            const double cb = isFlat ? 0.0 : b.v->chan[ch][k];
            const double cc2 = isFlat ? 0.0 : t.c.v->chan[ch][k];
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
}

// The used coordinates' corners, and whether nearest texels can be stepped along spans: where the triangle maps the
// screen to the texture affinely (one 1 / w and one q at every corner) and its corners lie within reach of the
// texture. shades: the draw's pixels are shaded, not only counted.
[[gnu::always_inline]] inline void CoordCornersOf(const DrawSetup& d, const ScreenTriangle& t, bool shades,
                                                  TriangleCorners& c)
{
    const ScreenVertex& a = t.a;
    const ScreenVertex& b = t.b;
    c.coordCount = 0;
    c.stepTexels = shades && d.nearestOnly && c.varyingCount == 0 && a.invW == b.invW && a.invW == t.c.invW &&
                   std::isfinite(a.invW) && a.invW > 0.0;
    for (int g = 0; g < d.texCoords; ++g) {
        if (!d.texCoordUsed[g]) {
            continue;
        }
        const float* ta = a.v->tc[g];
        const float* tb = b.v->tc[g];
        const float* tc = t.c.v->tc[g];
        CoordCorners& cc = c.coords[c.coordCount++];
        cc = CoordCorners{
            g, Double2{ta[0], ta[1]}, Double2{tb[0], tb[1]}, Double2{tc[0], tc[1]}, ta[2], tb[2], tc[2], {}, {}, {}};
        const float* corners[3] = {ta, tb, tc};
        for (int k = 0; k < 3; ++k) {
            cc.s[k] = Double2{corners[k][0], corners[k][0]};
            cc.t[k] = Double2{corners[k][1], corners[k][1]};
            cc.q[k] = Double2{corners[k][2], corners[k][2]};
        }
        c.stepTexels = c.stepTexels && Flat(ta[2], tb[2], tc[2]);
        for (int k = 0; k < 2; ++k) {
            c.stepTexels = c.stepTexels && std::fabs(ta[k]) <= 1024.0f && std::fabs(tb[k]) <= 1024.0f &&
                           std::fabs(tc[k]) <= 1024.0f;
        }
    }
}

// The triangle's corners as its pixels weigh them.
[[gnu::always_inline]] inline void CornersOf(const DrawSetup& d, const ScreenTriangle& t, bool shades, Fragment& f,
                                             TriangleCorners& c)
{
    ChannelCornersOf(d, t, f, c);
    CoordCornersOf(d, t, shades, c);
    c.needWeights = shades && (c.varyingCount > 0 || c.coordCount > 0);
    // Inside a span every edge function is at least zero and, as the three add up to the area, one is at least a
    // third of it: with every corner's 1 / w a normal positive double, a pixel's 1 / w, a sum of non-negative
    // products of which one is at least about a third of a corner's, cannot round to zero. Every pixel of a span is
    // then covered.
    const auto normal = [](double v) { return v >= 1.0e-290 && v <= 1.0e290; };
    c.wholeSpans = normal(t.a.invW) && normal(t.b.invW) && normal(t.c.invW);
}

// Whether the nearest texels of every sampling stage step by whole texels along the span of n + 1 pixels whose first
// pixel's edge values are e (see SteppedTexels); each stage's first texel and steps then in spanTexel. The
// coordinates at the span's ends are worked out as a pixel's are.
[[gnu::always_inline]] inline bool SteppedSpan(const DrawSetup& d, const ScreenTriangle& t, const TriangleEdges& g,
                                               const TriangleCorners& c, const long long e[3], long long n,
                                               int (*spanTexel)[4])
{
    const double invWs[3] = {t.a.invW, t.b.invW, t.c.invW};
    Fragment ends[2];
    for (int end = 0; end < 2; ++end) {
        const long long at = end == 0 ? 0 : n;
        const double w[3] = {static_cast<double>(e[1] + g.step[1] * at) * g.inv,
                             static_cast<double>(e[2] + g.step[2] * at) * g.inv,
                             static_cast<double>(e[0] + g.step[0] * at) * g.inv};
        const Double2 products = Double2{w[0], w[1]} * Double2{invWs[0], invWs[1]};
        const double product2 = w[2] * invWs[2];
        const double invW = 0.0 + products[0] + products[1] + product2;
        if (!(invW > 0.0)) {
            return false;
        }
        CoordinatesAt(products, product2, invW, c.coords, c.coordCount, ends[end].tc);
    }
    for (int i = 0; i < d.stages; ++i) {
        const StageSetup& st = d.stage[i];
        if (st.textured && st.sameTexel < 0) {
            const float* t0 = ends[0].tc[st.texCoord];
            const float* t1 = ends[1].tc[st.texCoord];
            int* p = spanTexel[i];
            if (!SteppedTexels(st.texture.axisS, t0[0], t1[0], n, &p[0], &p[1]) ||
                !SteppedTexels(st.texture.axisT, t0[1], t1[1], n, &p[2], &p[3])) {
                return false;
            }
        }
    }
    return true;
}

#if defined(__x86_64__) && defined(__SSE2__)
// The corners as WeighSpanWide reads them.
[[gnu::always_inline]] inline WeighCorners WeighCornersOf(const DrawSetup& d, const ScreenTriangle& t,
                                                          const TriangleEdges& g, const TriangleCorners& c)
{
    WeighCorners w;
    w.inv = g.inv;
    const ScreenVertex* v[3] = {&t.a, &t.b, &t.c};
    for (int k = 0; k < 3; ++k) {
        w.invW[k] = v[k]->invW;
        w.z[k] = v[k]->z;
    }
    w.vpNear = d.vpNear;
    w.vpRange = d.vpRange;
    w.channelCount = c.channelCount;
    for (int m = 0; m < c.channelCount; ++m) {
        for (int k = 0; k < 4; ++k) {
            for (int corner = 0; corner < 3; ++corner) {
                w.channel[m][k][corner] = c.channels[m].corner[k][corner][0];
            }
        }
        w.flat[m] = c.channels[m].flat;
        w.flatMask[m] = c.channels[m].flatMask;
    }
    w.coordCount = c.coordCount;
    for (int n = 0; n < c.coordCount; ++n) {
        for (int corner = 0; corner < 3; ++corner) {
            w.s[n][corner] = c.coords[n].s[corner][0];
            w.t[n][corner] = c.coords[n].t[corner][0];
            w.q[n][corner] = c.coords[n].q[corner][0];
        }
    }
    return w;
}
#endif

// The corners' values a pixel pair weighs, in both lanes.
struct PairCorners
{
    Double2 inv, invW[3], z[3], vpNear, vpRange;
};

PairCorners PairCornersOf(const DrawSetup& d, const ScreenTriangle& t, const TriangleEdges& g)
{
    return PairCorners{Double2{g.inv, g.inv},
                       {Double2{t.a.invW, t.a.invW}, Double2{t.b.invW, t.b.invW}, Double2{t.c.invW, t.c.invW}},
                       {Double2{t.a.z, t.a.z}, Double2{t.b.z, t.b.z}, Double2{t.c.z, t.c.z}},
                       Double2{d.vpNear, d.vpNear},
                       Double2{d.vpRange, d.vpRange}};
}

// What a pixel pair's sums give: which of its pixels the triangle covers, their depths, and where weighed, their
// rasterised channels and coordinates.
struct PairWeights
{
    int covered;
    std::uint32_t depths[2];
#if defined(__SSE2__)
    __m128i ras[2];
    __m128 st[kTexCoords];
#else
    Double2 s[kTexCoords];
    Double2 t[kTexCoords];
    int components[8][2];
#endif
};

// A pixel pair's colours and coordinates from its weights over 1 / w: each lane does a pixel's sums, so every value
// is the one the pixel alone gets; s and t each go over their q where q is neither one nor zero.
[[gnu::always_inline]] inline void WeighAttributes(const TriangleCorners& c, const Double2 pw[3], PairWeights& w)
{
#if defined(__SSE2__)
    for (int m = 0; m < c.channelCount; ++m) {
        w.ras[m] = RasterChannel(pw, c.channels[m]);
    }
#else
    for (int n = 0; n < c.varyingCount; ++n) {
        const Double2* corner = c.varyingCorners[n];
        RasterComponents(pw[0] * corner[0] + pw[1] * corner[1] + pw[2] * corner[2], w.components[n]);
    }
#endif
    for (int n = 0; n < c.coordCount; ++n) {
        const CoordCorners& cc = c.coords[n];
        Double2 sv = pw[0] * cc.s[0] + pw[1] * cc.s[1] + pw[2] * cc.s[2];
        Double2 tv = pw[0] * cc.t[0] + pw[1] * cc.t[1] + pw[2] * cc.t[2];
        const Double2 q = pw[0] * cc.q[0] + pw[1] * cc.q[1] + pw[2] * cc.q[2];
#if defined(__SSE2__)
        // cmpneq holds for a NaN, as != does.
        const __m128d qd = std::bit_cast<__m128d>(q);
        const __m128d divides = _mm_and_pd(_mm_cmpneq_pd(qd, _mm_set1_pd(1.0)), _mm_cmpneq_pd(qd, _mm_setzero_pd()));
        // Flat screen maps have q one everywhere: no division to pay for.
        if (_mm_movemask_pd(divides) != 0) {
            const auto over = [&](Double2 v) {
                return std::bit_cast<Double2>(_mm_or_pd(_mm_and_pd(divides, std::bit_cast<__m128d>(v / q)),
                                                        _mm_andnot_pd(divides, std::bit_cast<__m128d>(v))));
            };
            sv = over(sv);
            tv = over(tv);
        }
        // Both pixels' s and t as floats (cvtpd2ps rounds as the cast does): s, t of the first, then of the second.
        w.st[n] = _mm_unpacklo_ps(_mm_cvtpd_ps(std::bit_cast<__m128d>(sv)), _mm_cvtpd_ps(std::bit_cast<__m128d>(tv)));
#else
        const auto divides = q != 1.0 && q != 0.0;
        // Flat screen maps have q one everywhere: no division to pay for.
        if (divides[0] != 0 || divides[1] != 0) {
            sv = divides ? sv / q : sv;
            tv = divides ? tv / q : tv;
        }
        w.s[n] = sv;
        w.t[n] = tv;
#endif
    }
}

#if defined(__x86_64__) && defined(__SSE2__)
// A pixel pair's weights as WeighSpanWide worked them out ahead.
[[gnu::always_inline]] inline void TakeWeighed(const SpanWeights& ahead, int pair, bool depths, bool weighs,
                                               const TriangleCorners& c, PairWeights& w)
{
    w.covered = ahead.covered[pair];
    if (depths) {
        w.depths[0] = ahead.depth[2 * pair];
        w.depths[1] = ahead.depth[2 * pair + 1];
    }
    if (weighs) {
        for (int m = 0; m < c.channelCount; ++m) {
            w.ras[m] = ahead.ras[m][pair];
        }
        for (int n = 0; n < c.coordCount; ++n) {
            w.st[n] = ahead.st[n][pair];
        }
    }
}
#endif

// Rows are weighed four pixels a step where the host has AVX2 and the edge values go on as doubles: the corners as
// WeighSpanWide reads them, and the pixels it weighed ahead. Kept apart from SpanFill, whose own state stays in
// registers only while nothing takes its address.
struct WideWeights
{
#if defined(__x86_64__) && defined(__SSE2__)
    bool on;
    WeighCorners corners;
    SpanWeights ahead;
#endif
};

// Fills a triangle's spans, row by row: the covered pixels of a row are tested and gathered into runs, which are
// shaded as they fill; hosts without SSE2 shade each pixel as it comes. Specialised on the draw's kind: its depth
// path, fog, alpha test and blend. The members forced inline are defined below the class, so they are declared
// inline too: GCC will not promise to inline an always-inline function that is not an inline function.
template <int Depth, bool Fog, bool AlphaAlways, int Blend> class SpanFill
{
public:
    SpanFill(const DrawSetup& d, const ScreenTriangle& t, const TriangleEdges& g, const TriangleCorners& c, Fragment& f,
             WideWeights& wide, std::uint64_t& pixels);

    // Fills the span lo to hi of row y, whose first pixel's edge values are e.
    [[gnu::always_inline]] inline void Span(int y, long long e[3], long long lo, long long hi);
    // Shades the pixels still waiting.
    void Finish() { ShadeWaiting(); }

private:
    // Whether the span's nearest texels are stepped (Fragment::spanTexels), for spans where they can be.
    [[gnu::always_inline]] inline void StepTexels(const long long e[3], long long lo, long long hi);
    // Spans whose every pixel is covered and whose texels are stepped, without depth, need no weights: they go to
    // the runs as they are, or straight to the buffer where the draw copies its texels. False for other spans.
    [[gnu::always_inline]] inline bool WholeSpan(int row, long long lo, long long hi);
    // The span two pixels at a time: each lane does a pixel's sums.
    [[gnu::always_inline]] inline void Pairs(int row, long long e[3], long long lo, long long hi);
    // A pixel pair's weights from its edge values, which step on to the next pair.
    [[gnu::always_inline]] inline void WeighPair(const PairCorners& k, long long e[3], Double2 pairEdge[3],
                                                 const Double2 pairStep[3], bool weighs, PairWeights& w);
    // A lane's pixel: tested, then gathered (or shaded), its lane a constant so that each lane's picks are made once.
    template <int L>
    [[gnu::always_inline]] inline void Pixel(const PairWeights& w, int row, int x, int offset, bool weighs);
#if defined(__SSE2__)
    // Shades the pixels gathered so far.
    [[gnu::always_inline]] inline void ShadeWaiting();
    // The run's next pixel, its flat rasterised colours in place; counted in by Gathered once its attributes are.
    [[gnu::always_inline]] inline RunPixel& NextPixel(int index, int offset, std::uint32_t depth);
    [[gnu::always_inline]] inline void Gathered();
#else
    void ShadeWaiting() {}
#endif

    const DrawSetup& m_d;
    const ScreenTriangle& m_t;
    const TriangleEdges& m_g;
    const TriangleCorners& m_c;
    Fragment& m_f;
    WideWeights& m_wide;
    std::uint64_t& m_pixels;
#if defined(__SSE2__)
    RunScratch& m_run = Scratch();
    int m_runCount = 0;
    bool m_copyTexels; // spans of a draw that copies its texels, under a white rasterised colour
#else
    int m_table[kValueRows * 4]; // the pixels' TEV value table
#endif
};

template <int Depth, bool Fog, bool AlphaAlways, int Blend>
SpanFill<Depth, Fog, AlphaAlways, Blend>::SpanFill(const DrawSetup& d, const ScreenTriangle& t, const TriangleEdges& g,
                                                   const TriangleCorners& c, Fragment& f, WideWeights& wide,
                                                   std::uint64_t& pixels)
    : m_d(d), m_t(t), m_g(g), m_c(c), m_f(f), m_wide(wide), m_pixels(pixels)
{
#if defined(__SSE2__)
    m_copyTexels = Depth == kNoDepth && Blend == kReplace && !Fog && AlphaAlways && d.copiesTexels && c.stepTexels;
    for (int k = 0; k < 4 && m_copyTexels; ++k) {
        m_copyTexels = f.ras[d.stage[0].channel][k] == 255;
    }
#if defined(__x86_64__)
    wide.on = Blend != kCountOnly && g.doubleEdges && HasAvx2();
    if (wide.on) {
        wide.corners = WeighCornersOf(d, t, g, c);
    }
#endif
    // A flat channel's colours are the same at every pixel of the triangle: set once in every place of the run that
    // its pixels can take.
    if constexpr (Blend != kCountOnly) {
        alignas(8) std::int16_t flatRas[2][4];
        for (int ch = 0; ch < 2; ++ch) {
            for (int k = 0; k < 4; ++k) {
                flatRas[ch][k] = static_cast<std::int16_t>(f.ras[ch][k]);
            }
        }
        const long long box = static_cast<long long>(g.x1 - g.x0) * (g.y1 - g.y0);
        const int places = static_cast<int>(std::min<long long>(kRun, box));
        for (int ch = 0; ch < 2; ++ch) {
            if (d.channelUsed[ch] && !c.varies[ch]) {
                for (int p = 0; p < places; ++p) {
                    std::memcpy(m_run.ras[ch][p], flatRas[ch], sizeof flatRas[ch]);
                }
            }
        }
    }
#else
    for (int k = 0; k < 4; ++k) {
        m_table[kOne * 4 + k] = 255;
        m_table[kHalf * 4 + k] = 128;
        m_table[kZero * 4 + k] = 0;
    }
#endif
}

template <int Depth, bool Fog, bool AlphaAlways, int Blend>
void SpanFill<Depth, Fog, AlphaAlways, Blend>::Span(int y, long long e[3], long long lo, long long hi)
{
    if (m_c.stepTexels) {
        StepTexels(e, lo, hi);
    }
    const int row = y * kEfbWidth;
    if (WholeSpan(row, lo, hi)) {
        return;
    }
    Pairs(row, e, lo, hi);
#if defined(__SSE2__)
    // A stepped run keeps to its row, whose texels it steps; other runs go on into the next rows.
    if (m_f.spanTexels) {
        ShadeWaiting();
    }
#endif
}

template <int Depth, bool Fog, bool AlphaAlways, int Blend>
void SpanFill<Depth, Fog, AlphaAlways, Blend>::StepTexels(const long long e[3], long long lo, long long hi)
{
    m_f.spanTexels = false;
    if (hi - lo < kSteppedSpan) {
        return;
    }
    const bool stepped = SteppedSpan(m_d, m_t, m_g, m_c, e, hi - lo, m_f.spanTexel);
    // The waiting pixels of earlier rows sample at their coordinates: shaded before this row steps.
    if (stepped) {
        ShadeWaiting();
    }
    m_f.spanTexels = stepped;
}

template <int Depth, bool Fog, bool AlphaAlways, int Blend>
bool SpanFill<Depth, Fog, AlphaAlways, Blend>::WholeSpan([[maybe_unused]] int row, [[maybe_unused]] long long lo,
                                                         [[maybe_unused]] long long hi)
{
#if defined(__SSE2__)
    if constexpr (Depth == kNoDepth && Blend != kCountOnly) {
        if (!m_f.spanTexels || !m_c.wholeSpans) {
            return false;
        }
        if (m_copyTexels) {
            for (auto x = static_cast<int>(lo); x <= hi; ++x) {
                SNOW_GX_TALLY(Covered);
            }
            CopyTexelSpan(m_d, row + static_cast<int>(lo), static_cast<int>(hi - lo + 1), m_f.spanTexel[0]);
            m_pixels += static_cast<std::uint64_t>(hi - lo + 1);
            return true;
        }
        for (auto x = static_cast<int>(lo); x <= hi; ++x) {
            SNOW_GX_TALLY(Covered);
            NextPixel(row + x, static_cast<int>(x - lo), 0);
            Gathered();
        }
        ShadeWaiting();
        return true;
    }
#endif
    return false;
}

template <int Depth, bool Fog, bool AlphaAlways, int Blend>
void SpanFill<Depth, Fog, AlphaAlways, Blend>::Pairs(int row, long long e[3], long long lo, long long hi)
{
    const PairCorners k = PairCornersOf(m_d, m_t, m_g);
    // The edge values of the next pixel pair, and their step a pair, as doubles.
    Double2 pairEdge[3];
    Double2 pairStep[3];
    for (int i = 0; i < 3; ++i) {
        pairEdge[i] = Double2{static_cast<double>(e[i]), static_cast<double>(e[i] + m_g.step[i])};
        pairStep[i] = Double2{static_cast<double>(2 * m_g.step[i]), static_cast<double>(2 * m_g.step[i])};
    }
    const bool weighs = Blend != kCountOnly && !m_f.spanTexels && m_c.needWeights;
#if defined(__x86_64__) && defined(__SSE2__)
    // The pixels weighed ahead, from and up to.
    int weighedFrom = 0;
    int weighedTo = 0;
#endif
    for (auto x = static_cast<int>(lo); x <= hi; x += 2) {
        PairWeights w;
        w.depths[0] = w.depths[1] = 0;
#if defined(__x86_64__) && defined(__SSE2__)
        if (m_wide.on) {
            if (x >= weighedTo) {
                const int ahead = static_cast<int>(std::min<long long>(kWeighed, hi - x + 1));
                long long at[3];
                for (int i = 0; i < 3; ++i) {
                    at[i] = e[i] + m_g.step[i] * (x - lo);
                }
                constexpr bool kDepths = Depth != kNoDepth;
                (weighs ? WeighSpanWide<kDepths, true> : WeighSpanWide<kDepths, false>)(m_wide.corners, at, m_g.step,
                                                                                        ahead, m_wide.ahead);
                weighedFrom = x;
                weighedTo = x + ahead;
            }
            TakeWeighed(m_wide.ahead, (x - weighedFrom) / 2, Depth != kNoDepth, weighs, m_c, w);
        } else
#endif
        {
            WeighPair(k, e, pairEdge, pairStep, weighs, w);
        }
        const int offset = x - static_cast<int>(lo);
        Pixel<0>(w, row, x, offset, weighs);
        if (x < hi) {
            Pixel<1>(w, row, x, offset, weighs);
        }
    }
}

template <int Depth, bool Fog, bool AlphaAlways, int Blend>
void SpanFill<Depth, Fog, AlphaAlways, Blend>::WeighPair(const PairCorners& k, long long e[3], Double2 pairEdge[3],
                                                         const Double2 pairStep[3], bool weighs, PairWeights& w)
{
    // Edge 1 (b to c) faces a, edge 2 (c to a) faces b, edge 0 (a to b) faces c.
    Double2 w0, w1, w2;
    if (m_g.doubleEdges) {
        w0 = pairEdge[1] * k.inv;
        w1 = pairEdge[2] * k.inv;
        w2 = pairEdge[0] * k.inv;
        for (int i = 0; i < 3; ++i) {
            pairEdge[i] += pairStep[i];
        }
    } else {
        const long long* step = m_g.step;
        w0 = Double2{static_cast<double>(e[1]), static_cast<double>(e[1] + step[1])} * k.inv;
        w1 = Double2{static_cast<double>(e[2]), static_cast<double>(e[2] + step[2])} * k.inv;
        w2 = Double2{static_cast<double>(e[0]), static_cast<double>(e[0] + step[0])} * k.inv;
        for (int i = 0; i < 3; ++i) {
            e[i] += 2 * step[i];
        }
    }
    const Double2 p0 = w0 * k.invW[0];
    const Double2 p1 = w1 * k.invW[1];
    const Double2 p2 = w2 * k.invW[2];
    const Double2 invW = Double2{0.0, 0.0} + p0 + p1 + p2;
    if constexpr (Depth != kNoDepth) {
        const Double2 zn = Double2{0.0, 0.0} + w0 * k.z[0] + w1 * k.z[1] + w2 * k.z[2];
        DepthsOf(k.vpNear + zn * k.vpRange, w.depths);
    }
    if (weighs) {
        const Double2 pw[3] = {p0 / invW, p1 / invW, p2 / invW};
        WeighAttributes(m_c, pw, w);
    }
    // Which lanes the triangle covers: a NaN fails the comparison, as it does > 0.
#if defined(__SSE2__)
    w.covered = _mm_movemask_pd(_mm_cmpgt_pd(std::bit_cast<__m128d>(invW), _mm_setzero_pd()));
#else
    w.covered = (invW[0] > 0.0 ? 1 : 0) | (invW[1] > 0.0 ? 2 : 0);
#endif
}

template <int Depth, bool Fog, bool AlphaAlways, int Blend>
template <int L>
void SpanFill<Depth, Fog, AlphaAlways, Blend>::Pixel(const PairWeights& w, int row, int x, int offset, bool weighs)
{
    if ((w.covered & (1 << L)) == 0) {
        return;
    }
    SNOW_GX_TALLY(Covered);
    const int index = row + x + L;
    if constexpr (Depth != kNoDepth) {
        m_f.depth = w.depths[L];
        if constexpr (Depth == kDepthFirst) {
            if (!Compare(m_d.zFunc, m_f.depth, g_depth[index])) {
                SNOW_GX_TALLY(DepthFirstRejected);
                return;
            }
            if (m_d.zUpdate) {
                g_depth[index] = m_f.depth;
            }
        }
    }
    if constexpr (Blend == kCountOnly) {
        ++m_pixels;
        return;
    }
#if defined(__SSE2__)
    float(*tc)[2] = NextPixel(index, offset + L, m_f.depth).tc;
    if (weighs) {
        for (int m = 0; m < m_c.channelCount; ++m) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(m_run.ras[m_c.channels[m].ch][m_runCount]),
                             L == 0 ? w.ras[m] : _mm_unpackhi_epi64(w.ras[m], w.ras[m]));
        }
        for (int n = 0; n < m_c.coordCount; ++n) {
            auto* place = reinterpret_cast<__m64*>(tc[m_c.coords[n].g]);
            if (L == 0) {
                _mm_storel_pi(place, w.st[n]);
            } else {
                _mm_storeh_pi(place, w.st[n]);
            }
        }
    }
    Gathered();
#else
    m_f.spanOffset = offset + L;
    if (weighs) {
        for (int n = 0; n < m_c.varyingCount; ++n) {
            m_f.ras[m_c.varying[n][0]][m_c.varying[n][1]] = w.components[n][L];
        }
        for (int n = 0; n < m_c.coordCount; ++n) {
            m_f.tc[m_c.coords[n].g][0] = static_cast<float>(w.s[n][L]);
            m_f.tc[m_c.coords[n].g][1] = static_cast<float>(w.t[n][L]);
        }
    }
    ShadePixel<Depth, Fog, AlphaAlways, Blend>(m_d, index, m_f, m_table, m_pixels);
#endif
}

#if defined(__SSE2__)
template <int Depth, bool Fog, bool AlphaAlways, int Blend>
void SpanFill<Depth, Fog, AlphaAlways, Blend>::ShadeWaiting()
{
    if constexpr (Blend != kCountOnly) {
        if (m_runCount > 0) {
            ShadeRun<Depth, Fog, AlphaAlways, Blend>(m_d, m_run, m_runCount, m_f, m_pixels);
            m_runCount = 0;
        }
    }
}

template <int Depth, bool Fog, bool AlphaAlways, int Blend>
RunPixel& SpanFill<Depth, Fog, AlphaAlways, Blend>::NextPixel(int index, int offset, std::uint32_t depth)
{
    RunPixel& px = m_run.pixel[m_runCount];
    px.index = index;
    px.offset = offset;
    px.depth = depth;
    return px;
}

template <int Depth, bool Fog, bool AlphaAlways, int Blend> void SpanFill<Depth, Fog, AlphaAlways, Blend>::Gathered()
{
    if (++m_runCount == kRun) {
        ShadeWaiting();
    }
}
#endif

// Fills the rows of the triangle that belong to band (of bands), counting the pixels that reach the writes: the
// triangle's edges and corners, then each of its rows cut to its span and filled.
template <int Depth, bool Fog, bool AlphaAlways, int Blend>
void FillTriangle(const State& s, const DrawSetup& d, const ScreenTriangle& t, int band, int bands,
                  std::uint64_t& pixels)
{
    TriangleEdges g;
    if (!EdgesOf(s, t, band, bands, g)) {
        return;
    }
    Fragment f{};
    TriangleCorners c;
    CornersOf(d, t, Blend != kCountOnly, f, c);
    WideWeights wide;
    SpanFill<Depth, Fog, AlphaAlways, Blend> fill(d, t, g, c, f, wide, pixels);
    for (int y = g.y0; y < g.y1; ++y) {
        if (bands > 1) {
            const int next = BandRowFrom(y, band, bands);
            if (next != y) {
                // On to the first row of the band's next block.
                y = next - 1;
                continue;
            }
        }
        long long e[3];
        long long lo;
        long long hi;
        if (RowSpan(g, y, e, lo, hi)) {
            fill.Span(y, e, lo, hi);
        }
    }
    fill.Finish();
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

} // namespace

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

} // namespace platform::gx::pixel
