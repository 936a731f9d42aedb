#include "math/mWaveGen.h"

#include <gtest/gtest.h>

namespace {

mWaveGen Wave(int type, float phase = 0.0f, float frequency = 1.0f)
{
    mWaveGen w;
    w.base = 1.0f;
    w.amplitude = 2.0f;
    w.phase = phase;
    w.frequency = frequency;
    w.type = type;
    return w;
}

} // namespace

TEST(mWaveGen, ShapesAroundTheBase)
{
    struct Case
    {
        int type;
        float time;
        float expected;
    };
    const Case cases[] = {
        {0, 0.3f, 1.0f},
        {1, 0.3f, 3.0f}, // constants, whatever the time
        {2, 0.25f, 3.0f},
        {2, 0.0f, 1.0f},
        {2, 0.75f, -1.0f},
        {3, 0.0f, -1.0f},
        {3, 0.25f, 1.0f},
        {3, 0.5f, 3.0f},
        {3, 0.75f, 1.0f},
        {4, 0.49f, 3.0f},
        {4, 0.5f, -1.0f},
        {5, 0.25f, 1.5f},
        {6, 0.25f, 2.5f},
        {7, 0.25f, 1.5f},
        {9, 0.25f, 1.0f},
        {-1, 0.25f, 1.0f}, // unknown shapes give the base
        {5, 1.25f, 1.5f},
        {6, 3.75f, 1.5f}, // periodic
        // Before zero the fraction is negative, not wrapped into [0, 1).
        {5, -0.25f, 0.5f},
        {3, -0.25f, -3.0f},
        {4, -0.75f, 3.0f},
        {5, 1e10f, 1.0f}, // the fraction of a huge time is 0
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Wave(c.type).Calculate(c.time), c.expected) << "type " << c.type << " at " << c.time;
    }
    EXPECT_EQ(Wave(2).Calculate(0.25f), 3.0f);
}

TEST(mWaveGen, PhaseIsAddedBeforeTheFrequencyScales)
{
    // p = 2 * (0.1 + 0.5) = 1.2: the rising ramp is at 0.2.
    EXPECT_FLOAT_EQ(Wave(5, 0.5f, 2.0f).Calculate(0.1f), 1.4f);
    EXPECT_FLOAT_EQ(Wave(4, 0.25f, 1.0f).Calculate(0.3f), -1.0f);
    // Zero frequency freezes the wave at its start.
    EXPECT_FLOAT_EQ(Wave(6, 0.0f, 0.0f).Calculate(123.0f), 3.0f);
}
