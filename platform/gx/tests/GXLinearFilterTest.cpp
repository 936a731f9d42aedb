// The linear filter's quick forms against the plain double steps the model's bytes were first drawn with, kept
// here as they were written: the same doubles and bytes on a large table of cases, the awkward ones included.

#include "platform/gx/GXLinearFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace linear = platform::gx::linear;

namespace {

// The plain steps: one component mixed, rounded half up through the truncation.
std::uint8_t PlainMix(std::uint8_t p00, std::uint8_t p10, std::uint8_t p01, std::uint8_t p11, double ax, double ay)
{
    const double top = p00 + (p10 - p00) * ax;
    const double bottom = p01 + (p11 - p01) * ax;
    const double mixed = top + (bottom - top) * ay;
    const int whole = static_cast<int>(mixed);
    return static_cast<std::uint8_t>(whole + static_cast<int>(mixed - whole >= 0.5));
}

int PlainRound(double mixed)
{
    const int whole = static_cast<int>(mixed);
    return whole + static_cast<int>(mixed - whole >= 0.5);
}

// The plain steps of one axis's taps at u texels: the floor of u - 0.5 and the weight of the upper tap.
struct PlainTap
{
    long long floor;
    double fraction;
};

PlainTap PlainTapAt(double u)
{
    const double f = std::isfinite(u) ? u - 0.5 : 0.0;
    const double bounded = std::clamp(f, -1.0e12, 1.0e12);
    const auto i = static_cast<long long>(bounded);
    const long long floor = static_cast<double>(i) > bounded ? i - 1 : i;
    return {floor, std::clamp(f - static_cast<double>(floor), 0.0, 1.0)};
}

double Below(double v, int steps)
{
    for (int i = 0; i < steps; ++i) {
        v = std::nextafter(v, -std::numeric_limits<double>::infinity());
    }
    return v;
}

double Above(double v, int steps)
{
    for (int i = 0; i < steps; ++i) {
        v = std::nextafter(v, std::numeric_limits<double>::infinity());
    }
    return v;
}

// Texture coordinates as the rasteriser hands them over, floats, times the sides textures have.
std::vector<double> TexelPositions(std::mt19937& random, int count)
{
    static constexpr int kSides[] = {1, 2, 3, 4, 8, 13, 16, 32, 64, 100, 128, 256, 640, 1024};
    std::uniform_real_distribution<float> near(-4.0f, 4.0f);
    std::uniform_real_distribution<float> small(-0.01f, 0.01f);
    std::vector<double> positions;
    for (int i = 0; i < count; ++i) {
        const float s = i % 4 == 0 ? small(random) : near(random);
        positions.push_back(static_cast<double>(s) * kSides[static_cast<std::size_t>(i) % std::size(kSides)]);
    }
    return positions;
}

// The ends, halves, values a unit in the last place from them, and thirds and tenths, whose bits never end.
std::vector<double> AwkwardWeights()
{
    return {0.0,
            1.0,
            0.5,
            0.25,
            0.75,
            Below(1.0, 1),
            Above(0.0, 1),
            Below(0.5, 1),
            Above(0.5, 1),
            Below(0.5, 2),
            std::ldexp(1.0, -25),
            std::ldexp(1.0, -54),
            1.0 / 3.0,
            2.0 / 3.0,
            0.1,
            0.9};
}

// Weights the filter meets: the awkward ones, fractions of real texel positions, and doubles with every bit of
// their mantissa in use.
std::vector<double> Weights(std::mt19937& random)
{
    std::vector<double> weights = AwkwardWeights();
    for (const double u : TexelPositions(random, 3000)) {
        weights.push_back(PlainTapAt(u).fraction);
    }
    std::uniform_real_distribution<double> any(0.0, 1.0);
    for (int i = 0; i < 1000; ++i) {
        weights.push_back(any(random));
    }
    return weights;
}

TEST(GXLinearFilter, RoundingHalfUpMatchesTheTruncatingForm)
{
    std::vector<double> values;
    for (int n = 0; n <= 255; ++n) {
        for (const double centre : {static_cast<double>(n), n + 0.5}) {
            for (int steps = 0; steps <= 3; ++steps) {
                values.push_back(Below(centre, steps));
                values.push_back(Above(centre, steps));
            }
        }
    }
    // Just under a half: m + 0.5 would round up to 1 there.
    values.push_back(Below(0.5, 1));
    std::mt19937 random(11);
    std::uniform_real_distribution<double> any(0.0, 255.0);
    for (int i = 0; i < 100000; ++i) {
        values.push_back(any(random));
    }
    for (const double m : values) {
        if (m < 0.0 || m > 255.0) {
            continue;
        }
        ASSERT_EQ(linear::RoundHalfUp(m), PlainRound(m)) << std::hexfloat << m;
    }
}

#if defined(__x86_64__) && defined(__SSE2__)
[[gnu::target("avx2")]] std::uint32_t MixRGBA8Wide(const std::uint8_t (&texels)[4][4], double ax, double ay)
{
    return linear::MixRGBA8Wide(texels[0], texels[1], texels[2], texels[3], ax, ay);
}

// The same mix from the texels turned into doubles first, as the runs' tables hold them.
[[gnu::target("avx2")]] std::uint32_t MixRGBA8Table(const std::uint8_t (&texels)[4][4], double ax, double ay)
{
    alignas(32) double table[4][4];
    for (int i = 0; i < 4; ++i) {
        _mm256_store_pd(table[i], linear::WideTexelDoubles(texels[i]));
    }
    return linear::MixRGBA8Table(table[0], table[1], table[2], table[3], ax, ay);
}

// TapFloorsWide on two samples, its floors and fractions in the order u0, v0, u1, v1.
struct WideTaps
{
    bool quick;
    int floor[4];
    double fraction[4];
};

[[gnu::target("avx2")]] WideTaps TapFloorsWide(double u0, double v0, double u1, double v1)
{
    WideTaps taps{};
    __m128i floor;
    __m256d fraction;
    taps.quick = linear::TapFloorsWide(_mm256_setr_pd(u0, v0, u1, v1), floor, fraction);
    if (taps.quick) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(taps.floor), floor);
        _mm256_storeu_pd(taps.fraction, fraction);
    }
    return taps;
}

TEST(GXLinearFilter, MixesGiveThePlainStepsBytes)
{
    std::mt19937 random(7);
    const std::size_t awkward = AwkwardWeights().size();
    const std::vector<double> weights = Weights(random);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<std::size_t> pick(0, weights.size() - 1);
    const bool wide = __builtin_cpu_supports("avx2");
    for (int i = 0; i < 400000; ++i) {
        std::uint8_t texels[4][4];
        for (auto& texel : texels) {
            for (auto& c : texel) {
                // Every eighth case takes the extremes alone, where halves and ends meet most.
                c = static_cast<std::uint8_t>(i % 8 == 0 ? (byte(random) & 1) * 255 : byte(random));
            }
        }
        // Every pair of the awkward weights, with many texels each, then random picks.
        const auto pair = static_cast<std::size_t>(i) % (4 * awkward * awkward) / 4;
        const bool picked = i >= 100000;
        const double ax = picked ? weights[pick(random)] : weights[pair % awkward];
        const double ay = picked ? weights[pick(random)] : weights[pair / awkward];
        std::uint8_t expected[4];
        for (int c = 0; c < 4; ++c) {
            expected[c] = PlainMix(texels[0][c], texels[1][c], texels[2][c], texels[3][c], ax, ay);
            ASSERT_EQ(linear::MixTaps(texels[0][c], texels[1][c], texels[2][c], texels[3][c], ax, ay), expected[c])
                << std::hexfloat << ax << " " << ay;
        }
        std::uint32_t packed;
        std::memcpy(&packed, expected, sizeof packed);
        ASSERT_EQ(linear::MixRGBA8(texels[0], texels[1], texels[2], texels[3], ax, ay), packed)
            << std::hexfloat << ax << " " << ay;
        if (wide) {
            ASSERT_EQ(MixRGBA8Wide(texels, ax, ay), packed) << std::hexfloat << ax << " " << ay;
            ASSERT_EQ(MixRGBA8Table(texels, ax, ay), packed) << std::hexfloat << ax << " " << ay;
        }
    }
}

TEST(GXLinearFilter, TapFloorsGiveThePlainStepsTaps)
{
    std::vector<double> positions = {0.0,
                                     -0.0,
                                     0.5,
                                     -0.5,
                                     Below(0.5, 1),
                                     Above(0.5, 1),
                                     std::ldexp(1.0, -60),
                                     -std::ldexp(1.0, -60),
                                     -0.3,
                                     1.0,
                                     -1.0,
                                     Below(-1.5, 1),
                                     Above(-1.5, 1),
                                     -1.5,
                                     1073741824.0 - 1.0,
                                     1073741824.0 + 0.5,
                                     1073741824.0 + 0.25,
                                     -1073741824.0 + 0.5,
                                     -1073741824.0 + 0.75,
                                     1.0e13,
                                     -1.0e13,
                                     std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity(),
                                     std::numeric_limits<double>::quiet_NaN()};
    std::mt19937 random(5);
    for (const double u : TexelPositions(random, 20000)) {
        positions.push_back(u);
    }
    const bool wide = __builtin_cpu_supports("avx2");
    for (std::size_t i = 0; i < positions.size(); ++i) {
        // Each position on each axis, beside its neighbour in the table and beside the first ones.
        const std::size_t others[] = {(i + 1) % positions.size(), i % 24, (i * 7) % 24};
        for (const std::size_t j : others) {
            const double u = positions[i];
            const double v = positions[j];
            if (wide) {
                // Two samples at once: the pair and the pair the other way round.
                const WideTaps taps = TapFloorsWide(u, v, v, u);
                const bool inside = std::abs(u - 0.5) < 1073741824.0 && std::abs(v - 0.5) < 1073741824.0;
                ASSERT_EQ(taps.quick, inside) << std::hexfloat << u << " " << v;
                for (int lane = 0; lane < 4 && taps.quick; ++lane) {
                    const PlainTap plain = PlainTapAt(lane == 0 || lane == 3 ? u : v);
                    EXPECT_EQ(taps.floor[lane], plain.floor) << std::hexfloat << u << " " << v;
                    EXPECT_EQ(std::bit_cast<std::uint64_t>(taps.fraction[lane]),
                              std::bit_cast<std::uint64_t>(plain.fraction))
                        << std::hexfloat << u << " " << v;
                }
            }
            int x = 0, y = 0;
            double ax = 0.0, ay = 0.0;
            const bool quick = linear::TapFloors(_mm_set_pd(v, u), x, y, ax, ay);
            const bool inside = std::abs(u - 0.5) < 1073741824.0 && std::abs(v - 0.5) < 1073741824.0;
            ASSERT_EQ(quick, inside) << std::hexfloat << u << " " << v;
            if (!quick) {
                continue;
            }
            const PlainTap s = PlainTapAt(u);
            const PlainTap t = PlainTapAt(v);
            EXPECT_EQ(x, s.floor) << std::hexfloat << u;
            EXPECT_EQ(y, t.floor) << std::hexfloat << v;
            // The very same doubles, zero's sign included.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(ax), std::bit_cast<std::uint64_t>(s.fraction)) << std::hexfloat << u;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(ay), std::bit_cast<std::uint64_t>(t.fraction)) << std::hexfloat << v;
        }
    }
}

#endif

#if defined(__SSE2__)
// RasterComponent's plain steps: the value as a double, rounded half away from zero, clamped to 0 to 255.
int PlainComponent(float f)
{
    const double v = f;
    const auto whole = static_cast<long long>(v);
    const double fraction = v - static_cast<double>(whole);
    const long long rounded = whole + (fraction >= 0.5 ? 1 : 0) - (fraction <= -0.5 ? 1 : 0);
    return static_cast<int>(std::clamp<long long>(rounded, 0, 255));
}

TEST(GXLinearFilter, ColourComponentsRoundAndClampAsThePlainSteps)
{
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 255.0f,
                                 256.0f,
                                 -1.0f,
                                 1.0e9f,
                                 -1.0e9f,
                                 1073741760.0f,
                                 -1073741760.0f,
                                 std::nextafter(0.5f, 0.0f),
                                 0.5f,
                                 std::nextafter(0.5f, 1.0f),
                                 -0.5f,
                                 std::nextafter(-0.5f, 0.0f),
                                 std::nextafter(-0.5f, -1.0f)};
    // Every whole value and half from below zero to past the top, and the floats next to them.
    for (int n = -4; n <= 260; ++n) {
        for (const float centre : {static_cast<float>(n), n + 0.5f}) {
            values.push_back(centre);
            values.push_back(std::nextafter(centre, -1.0e30f));
            values.push_back(std::nextafter(centre, 1.0e30f));
        }
    }
    std::mt19937 random(13);
    std::uniform_real_distribution<float> colours(-8.0f, 264.0f);
    std::uniform_real_distribution<float> wide(-1.0e6f, 1.0e6f);
    for (int i = 0; i < 200000; ++i) {
        values.push_back(i % 8 == 0 ? wide(random) : colours(random));
    }
    while (values.size() % 8 != 0) {
        values.push_back(0.0f);
    }
    for (std::size_t i = 0; i < values.size(); i += 8) {
        const float* v = &values[i];
        alignas(16) std::int16_t lanes[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes),
                        linear::ColourComponents(_mm_loadu_ps(v), _mm_loadu_ps(v + 4)));
        for (int k = 0; k < 8; ++k) {
            ASSERT_EQ(lanes[k], PlainComponent(v[k])) << std::hexfloat << v[k];
        }
    }
}
#endif

} // namespace
