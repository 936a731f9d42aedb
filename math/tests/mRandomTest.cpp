/*
 * Tests the random helpers by replacing their source of raw 32-bit draws with a scripted one, so
 * each result can be worked out by hand. The fixture installs the scripted source before a test
 * and puts the former one back afterwards; a test must call Script before it draws. The script and
 * its draw counter are globals shared by the fixture and the source function. The last test runs
 * without the fixture and checks ranges only.
 */
#include "math/mRandom.h"
#include "math/mRandomControl.h"
#include "math/mVec3.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>

namespace {

// A scripted source: hands out the queued values in order (then zeros) and counts the draws.
std::vector<unsigned int> g_script;
// Serves as both read position and count, and keeps rising past the end of the script, so surplus
// draws show up in the checks.
std::size_t g_draws = 0;

unsigned int Scripted()
{
    const unsigned int v = g_draws < g_script.size() ? g_script[g_draws] : 0u;
    ++g_draws;
    return v;
}

class mRandomScripted : public ::testing::Test
{
protected:
    // SetSource hands back the source it replaces, which TearDown needs in order to restore it for
    // later tests.
    void SetUp() override { m_previous = mRandomControl::SetSource(Scripted); }
    void TearDown() override { mRandomControl::SetSource(m_previous); }

    void Script(std::vector<unsigned int> values)
    {
        g_script = std::move(values);
        // Without this reset a new script would be read from where the last one stopped.
        g_draws = 0;
    }

private:
    mRandomControl::Source m_previous = nullptr;
};

} // namespace

TEST_F(mRandomScripted, UnitAndToleranceValuesScaleTheDrawByTwoToTheMinus32)
{
    struct Case
    {
        unsigned int u;
        float unit;
        float tol;
    };
    // The tolerance value is 1 - 2 * unit, so a draw of 0 gives +1, not -1. Floats just below 2^32
    // are 256 apart: 0xFFFFFF7F still rounds down, while 0xFFFFFF80 lies halfway and rounds up to
    // 2^32.
    const Case cases[] = {
        {0u, 0.0f, 1.0f},
        {0x80000000u, 0.5f, 0.0f},
        {0x40000000u, 0.25f, 0.5f},
        {0xFFFFFF7Fu, 0.99999994f, -0.9999999f},
        // The conversion to float rounds the top draws up to 2^32: 1 is included.
        {0xFFFFFF80u, 1.0f, -1.0f},
        {0xFFFFFFFFu, 1.0f, -1.0f},
    };
    for (const Case& c : cases) {
        // The value is queued twice because each of the two functions takes one draw.
        Script({c.u, c.u});
        EXPECT_EQ(mIRand(), c.unit) << std::hex << c.u;
        EXPECT_EQ(mIRandTol(), c.tol) << std::hex << c.u;
        EXPECT_EQ(g_draws, 2u);
    }
}

TEST_F(mRandomScripted, IntRangeIncludesBothEndsAndClampsReversedRanges)
{
    struct Case
    {
        int lo, hi;
        unsigned int u;
        int expected;
    };
    // The result is lo plus the whole part of x * (hi - lo + 1): for 0 to 9 and x = 0.5 that is 5.
    // From INT_MIN to INT_MAX the width is 2^32, too large for an int.
    const Case cases[] = {
        {3, 3, 0u, 3},
        {3, 3, 0xFFFFFFFFu, 3},
        {5, 2, 0u, 2}, // reversed: always hi
        {5, 2, 0x80000000u, 2},
        {5, 2, 0xFFFFFFFFu, 2},
        {-10, 2, 0xFFFFFFFFu - 1000u, 2},
        {0, 9, 0u, 0},
        {0, 9, 0x80000000u, 5},
        {0, 9, 0xFFFFFFFFu, 9}, // x = 1 would give 10: lowered to hi
        {-3, 3, 0u, -3},
        {-3, 3, 0xFFFFFFFFu, 3},
        {INT_MIN, INT_MAX, 0u, INT_MIN}, // the widest range neither overflows nor wraps
        {INT_MIN, INT_MAX, 0x80000000u, 0},
        {INT_MIN, INT_MAX, 0xFFFFFFFFu, INT_MAX},
    };
    for (const Case& c : cases) {
        Script({c.u});
        EXPECT_EQ(mIRandIntRange(c.lo, c.hi), c.expected) << c.lo << ".." << c.hi << " u=" << std::hex << c.u;
        // One draw is used even when the range holds a single value or is reversed, so the
        // sequence that follows does not depend on the bounds.
        EXPECT_EQ(g_draws, 1u);
    }
    // Every value of 0 to 9 over an even sweep of draws, and never 10.
    std::vector<unsigned int> sweep;
    for (unsigned int i = 0; i < 100; ++i) {
        // The last step is 99 * 43383508 = 2^32 - 4, so the sweep spans the whole draw range
        // without wrapping.
        sweep.push_back(i * 43383508u);
    }
    sweep.push_back(0xFFFFFFFFu);
    Script(sweep);
    std::set<int> seen;
    for (std::size_t i = 0; i < sweep.size(); ++i) {
        seen.insert(mIRandIntRange(0, 9));
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(mRandomScripted, RandomDirectionDrawsTiltThenSpin)
{
    // First draw 0 gives the full tilt (tolerance 1), second 2^30 a spin of 90 degrees.
    Script({0u, 0x40000000u, 0u, 0x40000000u});
    mVec3 v(5.0f, 5.0f, 5.0f);
    v.w = 42.0f;
    v.IRandDir(30.0f);
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    // A tilt of 30 degrees from +y leaves cos 30 on y and sin 30 = 0.5 sideways, which the quarter
    // turn puts on z. With the draws taken in the other order the tilt would be 15 degrees.
    EXPECT_NEAR(v.y, std::sqrt(3.0f) / 2.0f, 1e-6f);
    EXPECT_NEAR(v.z, 0.5f, 1e-6f);
    EXPECT_EQ(v.w, 42.0f);
    // A cone of 0 degrees still uses both draws and gives exactly +y.
    v.IRandDir(0.0f);
    EXPECT_EQ(g_draws, 4u); // two calls, four values
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 1.0f);
    EXPECT_EQ(v.z, 0.0f);
}

TEST(mRandom, ClockSeededDrawsStayInRange)
{
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const float u = mIRand();
        EXPECT_TRUE(u >= 0.0f && u <= 1.0f) << u;
        const float t = mIRandTol();
        EXPECT_TRUE(t >= -1.0f && t <= 1.0f) << t;
        const int n = mIRandIntRange(0, 9);
        EXPECT_TRUE(n >= 0 && n <= 9) << n;
        seen.insert(n);
        EXPECT_EQ(mIRandIntRange(3, 3), 3);
        EXPECT_EQ(mIRandIntRange(5, 2), 2);

        mVec3 d;
        d.IRandDir(90.0f);
        EXPECT_GE(d.y, 0.0f);
        EXPECT_NEAR(d.Dot(d), 1.0f, 1e-5f);
        d.IRandDir(20.0f);
        // Within 20 degrees of +y, y cannot fall below cos 20; the small allowance is for
        // rounding.
        EXPECT_GE(d.y, std::cos(20.0f * 0.017453292f) - 1e-6f);
    }
    // In 2000 draws the chance of missing one of ten values is negligible.
    EXPECT_EQ(seen.size(), 10u);
}
