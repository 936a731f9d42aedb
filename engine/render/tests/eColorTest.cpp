/*
 * Checks a packed 32-bit colour whose word reads alpha, red, green, blue from the top byte down
 * and whose bytes lie in memory in that same order. After plain access come the two operations
 * that have to round, alpha scaling and interpolation, and both drop the fraction. The arithmetic
 * tests also check that the channels not under test stay as they were.
 */
#include "engine/render/video/eColor.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(eColor, WordAndBytesInMemoryOrderAlphaRedGreenBlue)
{
    const eColor c(0x80112233);
    EXPECT_EQ(c.GetColor(), 0x80112233u);
    EXPECT_EQ(c.GetA(), 0x80);
    EXPECT_EQ(c.GetR(), 0x11);
    EXPECT_EQ(c.GetG(), 0x22);
    EXPECT_EQ(c.GetB(), 0x33);
    // Copying the object out shows its storage and not its accessors, so alpha must come first
    // whatever the byte order of the host.
    unsigned char bytes[4];
    std::memcpy(bytes, &c, 4);
    EXPECT_EQ(bytes[0], 0x80);
    EXPECT_EQ(bytes[3], 0x33);

    eColor d(0xFFFFFFFF);
    d.SetAlpha(0x12);
    EXPECT_EQ(d.GetColor(), 0x12FFFFFFu);
    d = c;
    EXPECT_EQ(d, c);
    EXPECT_EQ(eColor().GetColor(), 0u);
}

TEST(eColor, ModulateAlphaTruncates)
{
    const struct
    {
        // The product is divided by 255, not 256: 255 x 128 / 255 gives 128, and 100 x 127 / 255 =
        // 49.8 gives 49.
        unsigned alpha, m, expected;
    } table[] = {{255, 128, 128}, {1, 128, 0}, {200, 255, 200}, {200, 0, 0}, {255, 255, 255}, {100, 127, 49}};
    for (const auto& t : table) {
        eColor c(0x00ABCDEF | (t.alpha << 24));
        c.ModulateAlpha(static_cast<std::uint8_t>(t.m));
        EXPECT_EQ(c.GetA(), t.expected) << t.alpha << " x " << t.m;
        EXPECT_EQ(c.GetColor() & 0xFFFFFF, 0xABCDEFu);
    }
}

TEST(eColor, LerpIsPerChannelAndTruncates)
{
    // t = 0 reproduces every channel value exactly.
    for (unsigned v = 0; v < 256; ++v) {
        const eColor from(v << 24 | v << 16 | v << 8 | v);
        eColor c;
        c.Lerp(from, eColor(0xFF00FF00), 0.0f);
        EXPECT_EQ(c, from) << v;
    }
    // Each channel on its own; results are truncated, so one a hair under a whole number gives the lower byte.
    const struct
    {
        unsigned from, to;
        float t;
        unsigned expected;
    } table[] = {
        {0, 255, 0.5f, 127},  // 127.5
        {255, 0, 0.25f, 191}, // 191.25
        {7, 23, 0.75f, 18},   // 18.999998
        {14, 2, 0.75f, 4},    // 4.9999995
        {0, 128, 0.5f, 64},
    };
    for (const auto& t : table) {
        for (int shift = 0; shift < 32; shift += 8) {
            eColor c(0x5A5A5A5A);
            // Both ends hold 0x5A in the other three channels, so a carry or borrow out of the
            // tested one would show there.
            c.Lerp(eColor((0x5A5A5A5Au & ~(0xFFu << shift)) | (t.from << shift)),
                   eColor((0x5A5A5A5Au & ~(0xFFu << shift)) | (t.to << shift)), t.t);
            EXPECT_EQ((c.GetColor() >> shift) & 0xFF, t.expected) << t.from << " to " << t.to << " at " << t.t;
            EXPECT_EQ(c.GetColor() & ~(0xFFu << shift), 0x5A5A5A5Au & ~(0xFFu << shift));
        }
    }
}
