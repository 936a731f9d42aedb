/*
 * Checks cTimeValue, a signed 32-bit count of ticks at 600 per second, and a few small helpers for
 * masks, alignment and swapping. The time tests cover conversion to and from float seconds,
 * wrapping addition and the bit-packed stream form.
 */
#include "core/containers/cBitmask.h"
#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/system/cTimeValue.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstdint>

TEST(cTimeValue, TicksConvertToSecondsInSinglePrecision)
{
    // Pins the exact bits of 1/600 rounded to float, since a neighbouring value would alter the
    // converted seconds.
    EXPECT_EQ(std::bit_cast<uint32_t>(cTimeValue::SECONDS_PER_TICK), 0x3ADA740Eu);
    const struct
    {
        int ticks;
        // Results are compared exactly, so 20 ticks is written as a product with 1/600, as 20 /
        // 600 could round differently.
        float seconds;
    } cases[] = {{600, 1.0f}, {-300, -0.5f}, {0, 0.0f}, {20, 20.0f * (1.0f / 600.0f)}, {36000, 60.0f}};
    for (const auto& c : cases) {
        EXPECT_EQ(cTimeValue(c.ticks).GetSeconds(), c.seconds) << c.ticks;
    }
}

TEST(cTimeValue, SecondsConvertToTicksTruncatingTowardZero)
{
    // 0.999 seconds is 599.4 ticks and becomes 599, and the negative becomes -599, not -600.
    // Values beyond the int range stop at INT_MAX or INT_MIN.
    const struct
    {
        float seconds;
        int ticks;
    } cases[] = {
        {1.0f, 600}, {0.999f, 599}, {-0.999f, -599}, {0.0f, 0}, {1.0f / 30.0f, 20}, {1e12f, INT_MAX}, {-1e12f, INT_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<int>(cTimeValue::FromSeconds(c.seconds)), c.ticks) << c.seconds;
    }
}

TEST(cTimeValue, AdditionWrapsInThirtyTwoBits)
{
    cTimeValue t(INT_MAX);
    t += cTimeValue(1);
    EXPECT_EQ(static_cast<int>(t), INT_MIN);
    t = cTimeValue(10);
    t += cTimeValue(-25);
    EXPECT_EQ(static_cast<int>(t), -15);
    // Frame periods: whole ticks per frame.
    EXPECT_EQ(cTimeValue::TICKS_PER_SECOND / 30, 20);
    EXPECT_EQ(cTimeValue::TICKS_PER_SECOND / 60, 10);
}

TEST(cTimeValue, StreamFormIsACompactSignedInteger)
{
    const struct
    {
        int ticks;
        // 0 and 1 take 2 bits and the other values 33, including -1, so a small magnitude alone
        // does not make the form short.
        int bits;
    } cases[] = {{0, 2}, {1, 2}, {2, 33}, {-1, 33}, {INT_MIN, 33}, {123456, 33}};
    unsigned char buffer[64] = {};
    cOutStream out(buffer, sizeof(buffer));
    for (const auto& c : cases) {
        const int before = out.GetPosition();
        cTimeValue(c.ticks).Write(out);
        EXPECT_EQ(out.GetPosition() - before, c.bits) << c.ticks;
    }
    cInStream in(buffer, sizeof(buffer));
    for (const auto& c : cases) {
        // 77 is not among the cases, so a Read that left the value untouched would fail. Values
        // are packed back to back and must be read in the order written.
        cTimeValue t(77);
        t.Read(in);
        EXPECT_EQ(static_cast<int>(t), c.ticks);
    }
}

TEST(cBitmask, MasksMatchThroughABitwiseAnd)
{
    const cBitmask surface(0x0000000Cu);
    EXPECT_NE(surface & cBitmask(0x4u), 0u);
    EXPECT_EQ(surface & cBitmask(0x3u), 0u);

    cBitmask mask(0x1u);
    // The conversion yields a reference to the stored bits, so the mask itself changes and not a
    // copy.
    static_cast<unsigned int&>(mask) |= 0x80000000u;
    EXPECT_EQ(static_cast<unsigned int>(mask), 0x80000001u);
}

TEST(cBitmask, FlagAlignAndSwapHelpers)
{
    unsigned int flags = 0xF;
    // Clearing 0x6 from 0xF leaves 0x9, and setting 0x30 then gives 0x39. Other bits stay as they
    // were.
    cSetFlag(flags, 0x6, false);
    EXPECT_EQ(flags, 0x9u);
    cSetFlag(flags, 0x30, true);
    EXPECT_EQ(flags, 0x39u);

    // Rounds up to a multiple of 16 and leaves exact multiples alone. 0xFFFFFFF0 is the largest
    // input whose result still fits in 32 bits.
    const unsigned int aligned[][2] = {{0, 0}, {1, 16}, {15, 16}, {16, 16}, {17, 32}, {0xFFFFFFF0u, 0xFFFFFFF0u}};
    for (const auto& a : aligned) {
        EXPECT_EQ(cAlign16(a[0]), a[1]) << a[0];
    }

    int x = 3;
    int y = -8;
    cSwap(x, y);
    EXPECT_EQ(x, -8);
    EXPECT_EQ(y, 3);
}
