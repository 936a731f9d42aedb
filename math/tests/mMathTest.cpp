#include "math/mTrigInline.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

TEST(mMath, ClampTestsTheLowerBoundFirst)
{
    struct Case
    {
        float v, lo, hi, expected;
    };
    const Case cases[] = {
        {5.0f, 0.0f, 1.0f, 1.0f}, {-1.0f, 0.0f, 1.0f, 0.0f}, {0.25f, 0.0f, 1.0f, 0.25f}, {0.5f, 1.0f, 0.0f, 1.0f},
        {2.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f},  {1.0f, 0.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mClamp<float>(c.v, c.lo, c.hi), c.expected) << c.v << " in [" << c.lo << ", " << c.hi << "]";
    }
    EXPECT_TRUE(std::isnan(mClamp<float>(std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f)));
}

TEST(mMath, RoundTakesHalvesAwayFromZeroAndSaturates)
{
    struct Case
    {
        float x;
        int expected;
    };
    const Case cases[] = {{0.5f, 1}, {-0.5f, -1},      {1.49f, 1},        {2.5f, 3}, {-2.5f, -3}, {-0.4f, 0},
                          {0.0f, 0}, {1e10f, INT_MAX}, {-1e10f, INT_MIN}, {7.0f, 7}, {-7.0f, -7}, {0.49999997f, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(mRound(c.x), c.expected) << c.x;
    }
}

TEST(mMath, ApproxZeroBoundIsInclusive)
{
    EXPECT_TRUE(mApproxZero(0.001f, 0.001f));
    EXPECT_TRUE(mApproxZero(-0.001f, 0.001f));
    EXPECT_TRUE(mApproxZero(0.0f, 0.0f));
    EXPECT_FALSE(mApproxZero(0.0011f, 0.001f));
    EXPECT_FALSE(mApproxZero(-0.0011f, 0.001f));
}

TEST(mMath, AdjustHeadingAppliesOneCorrection)
{
    const float cases[][2] = {{190.0f, -170.0f}, {-190.0f, 170.0f},  {600.0f, 240.0f}, {-600.0f, -240.0f},
                              {180.0f, 180.0f},  {-180.0f, -180.0f}, {45.0f, 45.0f},   {360.0f, 0.0f}};
    for (const auto& c : cases) {
        EXPECT_EQ(mAdjustHeading(c[0]), c[1]) << c[0];
    }
}

TEST(mMath, SolveQuadraticGivesBothRootsUnsorted)
{
    struct Case
    {
        float a, b, c;
        bool solved;
        float r0, r1;
    };
    const Case cases[] = {
        {1.0f, -3.0f, 2.0f, true, 2.0f, 1.0f},  // a > 0: r0 is the larger root
        {-1.0f, 3.0f, -2.0f, true, 1.0f, 2.0f}, // a < 0: r0 is the smaller root
        {0.0f, 2.0f, -4.0f, true, 2.0f, 2.0f},  // linear
        {0.000005f, 2.0f, -4.0f, true, 2.0f, 2.0f}, {0.0f, 0.0f, 1.0f, false, 0.0f, 0.0f}, // no equation at all
        {1.0f, 0.0f, 1.0f, false, 0.0f, 0.0f},                                             // negative discriminant
        {1.0f, -2.0f, 1.0f, true, 1.0f, 1.0f},                                             // zero discriminant
    };
    for (const Case& c : cases) {
        float r0 = 99.0f;
        float r1 = 99.0f;
        EXPECT_EQ(mSolveQuadratic(c.a, c.b, c.c, &r0, &r1), c.solved) << c.a << " " << c.b << " " << c.c;
        EXPECT_EQ(r0, c.r0) << c.a << " " << c.b << " " << c.c;
        EXPECT_EQ(r1, c.r1) << c.a << " " << c.b << " " << c.c;
    }
}

TEST(mMath, SolveQuadraticSmallestNonNegativeRoot)
{
    struct Case
    {
        float a, b, c;
        bool solved;
        float r;
    };
    const Case cases[] = {
        {1.0f, -3.0f, 2.0f, true, 1.0f},  // roots 2 and 1
        {-1.0f, 3.0f, -2.0f, true, 1.0f}, // roots 1 and 2, the other way round
        {1.0f, 1.0f, -2.0f, true, 1.0f},  // roots 1 and -2
        {1.0f, -1.0f, 0.0f, true, 0.0f},  // roots 1 and 0: zero counts
        {1.0f, 3.0f, 2.0f, false, 0.0f},  // roots -1 and -2
        {1.0f, 0.0f, 1.0f, false, 0.0f},  // no real root
        {0.0f, 2.0f, -4.0f, true, 2.0f},  // linear
    };
    for (const Case& c : cases) {
        float r = 99.0f;
        EXPECT_EQ(mSolveQuadratic(c.a, c.b, c.c, &r), c.solved) << c.a << " " << c.b << " " << c.c;
        EXPECT_EQ(r, c.r) << c.a << " " << c.b << " " << c.c;
    }
}

// A double settles its rounding to single precision unless it lies within the window around the half-way point
// between two floats.
TEST(mMath, RoundingIsSettledOutsideTheWindowAroundHalfWay)
{
    // 1 + 2^-24 lies half-way between the floats 1 and 1 + 2^-23; one unit in a double's last place is 2^-52.
    const double half = 1.0 + 0x1p-24;
    const struct
    {
        double y;
        bool settled;
    } cases[] = {
        {1.0, true},
        {0.0, true},
        {half, false},
        {half - 0x1p-52 * 4096, false},
        {half + 0x1p-52 * 4096, false},
        {half - 0x1p-52 * 4097, true},
        {half + 0x1p-52 * 4097, true},
        {-half, false},
        {std::ldexp(half, -100), false},
        {std::ldexp(half - 0x1p-52 * 4097, 7), true},
        {1.0 - 0x1p-52, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mTrigDetail::Settled(c.y), c.settled) << std::hexfloat << c.y;
    }
}

// The inline sine and arc cosine round to exactly what the library's do: a stride through every float from 0 to 2
// (past both polynomials' ranges) and its negative, the ends of the ranges, the special values, and arguments whose
// polynomial value is too close to half-way to settle, which the library decides.
TEST(mMath, InlineSineAndArcCosineGiveTheLibrarysBits)
{
    const auto bits = [](float f) {
        std::uint32_t b = 0;
        std::memcpy(&b, &f, sizeof b);
        return b;
    };
    const auto same = [&](float x) {
        EXPECT_EQ(bits(mSinInline(x)), bits(mSin(x))) << "sin " << x;
        EXPECT_EQ(bits(mAcosInline(x)), bits(mAcos(x))) << "acos " << x;
    };
    for (std::uint32_t b = 0; b <= bits(2.0f); b += 4093) {
        float x = 0.0f;
        std::memcpy(&x, &b, sizeof x);
        same(x);
        same(-x);
    }
    const float inf = std::numeric_limits<float>::infinity();
    for (float x : {0.0f, -0.0f, 0.5f, std::nextafter(0.5f, 1.0f), std::nextafter(0.5f, 0.0f), 1.0f, -1.0f,
                    std::nextafter(1.0f, 0.0f), std::nextafter(1.0f, 2.0f), 1.6f, std::nextafter(1.6f, 2.0f), -1.6f,
                    1.5707964f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(), 1e30f, inf,
                    -inf, std::numeric_limits<float>::quiet_NaN()}) {
        same(x);
    }
    EXPECT_TRUE(std::signbit(mSinInline(-0.0f)));
    for (float x : {0x1.9af09cp-4f, 0x1.9bd0a8p-1f, -0x1.9bd0a8p-1f}) {
        EXPECT_FALSE(mTrigDetail::Settled(mTrigDetail::Sin(x))) << x;
        same(x);
    }
    for (float x : {0x1.9c22ccp-4f, 0x1.9a8e6cp-1f, -0x1.9a6c38p-1f}) {
        EXPECT_FALSE(mTrigDetail::Settled(mTrigDetail::Acos(x))) << x;
        same(x);
    }
}
