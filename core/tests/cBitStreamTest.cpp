/*
 * Drives the bit-level writer and reader against small buffers and checks the raw bytes, the bit
 * positions and the values that come back. A round trip writes through cOutStream, then opens a
 * fresh cInStream over the same buffer and repeats the calls in the same order with the same
 * widths and compact flags, since the caller supplies these on both sides. The later tests cover
 * the edges: a writer that runs out of room, a reader that runs out of data, and the CRC that
 * follows the written bits.
 */
#include "core/files/cCRC.h"
#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

TEST(cOutStream, FieldsArePackedLeastSignificantBitFirst)
{
    unsigned char buffer[4] = {};
    cOutStream out(buffer, sizeof(buffer));
    // 5 is 101 in binary and takes bits 0 to 2; the single 1 then lands in bit 3, so the byte
    // becomes 0x05 + 0x08 = 0x0D.
    out.Write(5u, 3, false);
    out.Write(1u, 1, false);
    EXPECT_EQ(buffer[0], 0x0D);
    EXPECT_EQ(out.GetPosition(), 4);

    // A byte-aligned 32-bit field lies in little-endian order.
    unsigned char aligned[4] = {};
    cOutStream word(aligned, sizeof(aligned));
    word.Write(0x11223344u, 32, false);
    EXPECT_EQ(aligned[0], 0x44);
    EXPECT_EQ(aligned[3], 0x11);
}

TEST(cOutStream, WritesLeaveTheOtherBitsOfTouchedBytesAlone)
{
    unsigned char buffer[2] = {0xFF, 0xFF};
    cOutStream out(buffer, sizeof(buffer));
    // Six zero bits from position 3 cover bits 3 to 7 of the first byte and bit 0 of the second.
    // The three bits below and the seven above must survive, which leaves 0x07 and 0xFE.
    out.SetPosition(3);
    out.Write(0u, 6, false);
    EXPECT_EQ(buffer[0], 0x07);
    EXPECT_EQ(buffer[1], 0xFE);
}

// A compact field starts with a flag bit: 1 means one value bit follows, 0 means the full field
// does. So 0 and 1 cost 2 bits, and other values cost one bit more than the width: 2 in 16 bits
// takes 17 bits and reads back raw as 2 << 1 = 4. Fields of 1 and 2 bits would gain nothing and go
// plain.
TEST(cOutStream, CompactIntegers)
{
    struct Case
    {
        unsigned int value;
        int bits;
        int expectedBits;
        unsigned int firstBits; // the bits written, read back as one little-endian field
    };
    const Case cases[] = {
        {0, 16, 2, 0b01},     // 1, then 0
        {1, 16, 2, 0b11},     // 1, then 1
        {2, 16, 17, 2u << 1}, // 0, then 16 bits
        {0xFFFF, 16, 17, 0xFFFFu << 1},
        {1, 2, 2, 0b01}, // 2-bit fields ignore the compact option
        {0, 1, 1, 0},
        {1, 3, 2, 0b11},
    };
    for (const Case& c : cases) {
        unsigned char buffer[8] = {};
        cOutStream out(buffer, sizeof(buffer));
        out.Write(c.value, c.bits, true);
        EXPECT_EQ(out.GetPosition(), c.expectedBits) << c.value << "/" << c.bits;
        // Reading the same bits as one plain field exposes the layout, flag bit included. A round
        // trip alone would still pass if writer and reader agreed on a different layout.
        cInStream raw(buffer, sizeof(buffer));
        unsigned int bits = 0;
        raw.Read(bits, c.expectedBits, false);
        EXPECT_EQ(bits, c.firstBits) << c.value << "/" << c.bits;
        cInStream in(buffer, sizeof(buffer));
        // 99 is none of the values under test, so a read that left its target untouched would be
        // noticed.
        unsigned int back = 99;
        in.Read(back, c.bits, true);
        EXPECT_EQ(back, c.value);
        // The reader must consume exactly what the writer produced, or the next field in a longer
        // stream would start at the wrong bit.
        EXPECT_EQ(in.GetPosition(), c.expectedBits);
    }
}

TEST(cInStream, SignedFieldsAreSignExtended)
{
    unsigned char buffer[8] = {};
    cOutStream out(buffer, sizeof(buffer));
    // -3 in four bits is 1101. The signed overload copies the top bit upwards and gives -3; the
    // unsigned one fills with zeros and gives 8 + 4 + 1 = 13.
    out.Write(-3, 4, false);
    cInStream in(buffer, sizeof(buffer));
    int s = 0;
    in.Read(s, 4, false);
    EXPECT_EQ(s, -3);
    cInStream again(buffer, sizeof(buffer));
    unsigned int u = 0;
    again.Read(u, 4, false);
    EXPECT_EQ(u, 13u);
}

// A field of n bits holds -2^(n-1) to 2^(n-1) - 1, so four bits hold -8 to 7. Values outside that
// range are sent as -1 instead of being cut to their low bits: 256 in 8 bits would otherwise
// arrive as 0, which looks like a valid value.
TEST(cOutStream, ASignedValueTheFieldCannotHoldGoesAsNone)
{
    const struct
    {
        int value;
        int bits;
        int read;
    } cases[] = {
        {7, 4, 7},      {-8, 4, -8},   {8, 4, -1},        {-9, 4, -1},         {15, 4, -1},
        {127, 8, 127},  {128, 8, -1},  {256, 8, -1},      {-129, 8, -1},       {32767, 16, 32767},
        {32768, 16, -1}, {0, 2, 0},    {INT_MIN, 32, INT_MIN}, {INT_MAX, 32, INT_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        unsigned char buffer[16] = {};
        cOutStream out(buffer, sizeof(buffer));
        out.WriteSignedOrNone(c.value, c.bits, true);
        // The range check and the writer must agree: a value fits exactly when it comes back
        // unchanged. Comparing with the expected read works because -1 itself fits at these
        // widths.
        EXPECT_EQ(cOutStream::FitsSigned(c.value, c.bits), c.read == c.value);
        cInStream in(buffer, sizeof(buffer));
        int read = 0;
        in.Read(read, c.bits, true);
        EXPECT_EQ(read, c.read) << c.bits << " bits";
    }
}

// Runs through the widths 1 to 32, plain and compact, with the values at the ends of each range,
// where shifts, masks and sign extension are most likely to go wrong.
TEST(cBitStream, IntegersRoundTripAtTheirBoundaries)
{
    for (int bits = 1; bits <= 32; ++bits) {
        // Width 32 needs its own branch because shifting a 32-bit value by 32 is undefined. For 4
        // bits the limits come out as umax 15, smin -8 and smax 7.
        const unsigned int umax = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
        const int smin = bits == 32 ? INT_MIN : -(1 << (bits - 1));
        const int smax = bits == 32 ? INT_MAX : (1 << (bits - 1)) - 1;
        // At width 1 the largest unsigned value is 1, so the entry 2 is replaced by 1 to stay
        // within the field.
        const unsigned int uvalues[] = {0u, 1u, umax, umax / 2, umax > 1 ? 2u : 1u};
        // A signed 1-bit field holds just -1 and 0. There smin already supplies -1, and the last
        // two entries fall back to 0 because 1 does not fit.
        const int svalues[] = {0, smin, smax, bits > 1 ? -1 : 0, smax > 0 ? 1 : 0};
        for (bool compact : {false, true}) {
            // Ten values of at most 33 bits each need 330 bits, well within these 512, so the
            // overflow check below should not trip.
            unsigned char buffer[64] = {};
            cOutStream out(buffer, sizeof(buffer));
            for (unsigned int v : uvalues) {
                out.Write(v, bits, compact);
            }
            for (int v : svalues) {
                out.Write(v, bits, compact);
            }
            ASSERT_FALSE(out.HasOverflowed());
            // The reader gets the written size, not the buffer size, so reading more bits than the
            // writer produced can show up as an overrun.
            cInStream in(buffer, out.GetByteSize());
            for (unsigned int v : uvalues) {
                unsigned int back = 0xDEAD;
                in.Read(back, bits, compact);
                EXPECT_EQ(back, v) << bits << (compact ? " compact" : "");
            }
            for (int v : svalues) {
                int back = 0xDEAD;
                in.Read(back, bits, compact);
                EXPECT_EQ(back, v) << bits << (compact ? " compact" : "");
            }
            EXPECT_EQ(in.GetPosition(), out.GetPosition());
            EXPECT_FALSE(in.IsOverrun());
        }
    }
}

TEST(cBitStream, FloatsRoundTripBitForBit)
{
    const float values[] = {0.0f,
                            1.0f,
                            -0.0f,
                            -1.0f,
                            0.5f,
                            3.25e-7f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::lowest(),
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::infinity(),
                            std::bit_cast<float>(0x7FC01234u)};
    for (bool compact : {false, true}) {
        unsigned char buffer[128] = {};
        cOutStream out(buffer, sizeof(buffer));
        out.Write(1u, 3, false); // start unaligned
        // The sequence is compared by bit pattern later, since == cannot do it: a NaN is unequal
        // to itself, and -0.0 equals 0.0.
        for (float v : values) {
            out.Write(v, compact);
        }
        cInStream in(buffer, out.GetByteSize());
        unsigned int lead = 0;
        in.Read(lead, 3, false);
        for (float v : values) {
            float back = 42.0f;
            in.Read(back, compact);
            // The comparison with 0.0f also holds for -0.0, so both zeros take this branch. The
            // compact short form has no room for the sign, whereas the plain form keeps it.
            if (compact && v == 0.0f) {
                EXPECT_EQ(std::bit_cast<unsigned int>(back), 0u); // -0.0 travels as 0.0
            } else {
                EXPECT_EQ(std::bit_cast<unsigned int>(back), std::bit_cast<unsigned int>(v)) << v;
            }
        }
        EXPECT_EQ(in.GetPosition(), out.GetPosition());
    }
    // Sizes: 32 bits plain; compact 2 bits for 0.0 and 1.0, 33 otherwise.
    unsigned char buffer[16] = {};
    cOutStream out(buffer, sizeof(buffer));
    out.Write(1.0f, true);
    EXPECT_EQ(out.GetPosition(), 2);
    EXPECT_EQ(buffer[0] & 3, 3); // 1, then 1 for 1.0
    out.Write(0.0f, true);
    EXPECT_EQ(out.GetPosition(), 4);
    EXPECT_EQ((buffer[0] >> 2) & 3, 1); // 1, then 0 for 0.0
    // Positions add up from the two short forms: 4 + 33 = 37 for a compact 2.0 (flag bit and 32
    // bits), then 37 + 32 = 69 for the plain one.
    out.Write(2.0f, true);
    EXPECT_EQ(out.GetPosition(), 37);
    out.Write(2.0f, false);
    EXPECT_EQ(out.GetPosition(), 69);
}

// A fixed-point field stores the value times 2^fracBits as a signed integer of intBits + fracBits
// bits, the sign bit being one of the intBits. With 8.8, 0.5 becomes 128 and -0.5 becomes -128,
// which is 0xFF80 in 16 bits.
TEST(cBitStream, FixedPointEncoding)
{
    struct Case
    {
        float value;
        int intBits, fracBits;
        bool compact;
        int expectedBits;
        unsigned int stored; // the bits written as one little-endian field
        // Compared exactly, so it holds what the reader computes after rounding and clamping. For
        // 17.11 the top value 2^27 - 1 has no float of its own; it rounds to 2^27, and the read
        // yields 65536.0.
        float readBack;
    };
    // The second bit of the short form is the reverse of the plain float's: here 0 stands for 1.0
    // and 1 for 0.0. Clamping matters in rows such as 8.0 in 2.2: that is 32 steps, whose low four
    // bits are 0, but the field must hold its maximum 7, which reads as 1.75.
    const Case cases[] = {
        {0.5f, 8, 8, false, 16, 128u, 0.5f},
        {-0.5f, 8, 8, false, 16, 0xFF80u, -0.5f},
        {1.0f, 8, 8, true, 2, 0b01u, 1.0f},      // 1, then 0 for 1.0
        {0.0f, 8, 8, true, 2, 0b11u, 0.0f},      // 1, then 1 for 0.0
        {0.5f, 8, 8, true, 17, 128u << 1, 0.5f}, // 0, then the field
        {0.0f, 8, 8, false, 16, 0u, 0.0f},
        {1.0f / 2048.0f, 14, 10, false, 24, 1u, 1.0f / 1024.0f}, // 0.5 of a step rounds away from zero
        {-1.0f / 2048.0f, 14, 10, false, 24, 0xFFFFFFu, -1.0f / 1024.0f},
        {0.4f / 1024.0f, 14, 10, false, 24, 0u, 0.0f},
        {-1.5f, 2, 10, true, 13, (0xA00u) << 1, -1.5f}, // weight field: -1536 in 12 bits
        // Beyond the field: its nearest end, never the other value (or sign) the low bits would name.
        {8.0f, 2, 2, false, 4, 7u, 1.75f},
        {-8.0f, 2, 2, false, 4, 8u, -2.0f},
        {5.0f, 3, 8, true, 12, 1023u << 1, 1023.0f / 256.0f},             // a time scale of 5
        {1.5f, 1, 10, true, 12, 1023u << 1, 1023.0f / 1024.0f},           // a weight of 1.5
        {1.0f, 1, 10, true, 2, 0b01u, 1.0f},                              // 1.0 keeps its short form
        {1.0e10f, 17, 11, false, 28, 0x7FFFFFFu, 134217727.0f / 2048.0f}, // saturated to the field
        {-1.0e10f, 17, 11, false, 28, 0x8000000u, -65536.0f},
    };
    for (const Case& c : cases) {
        unsigned char buffer[8] = {};
        cOutStream out(buffer, sizeof(buffer));
        out.Write(c.value, c.intBits, c.fracBits, c.compact);
        EXPECT_EQ(out.GetPosition(), c.expectedBits) << c.value;
        cInStream raw(buffer, sizeof(buffer));
        unsigned int bits = 0;
        // For compact fields this raw value includes the flag in bit 0, which is why the expected
        // patterns are shifted left by one.
        raw.Read(bits, c.expectedBits, false);
        EXPECT_EQ(bits, c.stored) << c.value;
        cInStream in(buffer, sizeof(buffer));
        float back = 42.0f;
        in.Read(back, c.intBits, c.fracBits, c.compact);
        EXPECT_EQ(back, c.readBack) << c.value;
        EXPECT_EQ(in.GetPosition(), c.expectedBits);
    }
}

TEST(cBitStream, FixedPointRangeEndsRoundTrip)
{
    // Integer and fraction bits. The pairs include the smallest field possible here, {1, 0} with a
    // single bit, and two that use the full 32 bits.
    const int widths[][2] = {{14, 10}, {10, 10}, {17, 11}, {2, 10}, {1, 0}, {16, 16}, {1, 31}};
    for (const auto& w : widths) {
        const int total = w[0] + w[1];
        // The limits are worked out in double, which holds 32-bit integers exactly. For {2, 10}
        // the step is 1/1024, the low end -2048 steps = -2.0 and the high end 2047 steps.
        const double step = std::ldexp(1.0, -w[1]);
        const double lo = -std::ldexp(1.0, total - 1) * step;
        const double hi = (std::ldexp(1.0, total - 1) - 1.0) * step;
        const float values[] = {static_cast<float>(lo), static_cast<float>(hi), static_cast<float>(step),
                                static_cast<float>(-step), 0.0f};
        for (float v : values) {
            // At {17, 11} the high end is 2^27 - 1 steps, which rounds up to 2^27 as a float and
            // so lies past the field. This also skips the step 1.0 at {1, 0}, where the field
            // holds just -1 and 0.
            if (static_cast<double>(v) > hi) {
                continue; // not representable in single precision
            }
            unsigned char buffer[8] = {};
            cOutStream out(buffer, sizeof(buffer));
            out.Write(v, w[0], w[1], false);
            cInStream in(buffer, sizeof(buffer));
            float back = 42.0f;
            in.Read(back, w[0], w[1], false);
            EXPECT_EQ(back, v) << w[0] << "." << w[1];
        }
    }
}

TEST(cBitStream, FixedPointRoundsHalvesAwayFromZeroAtEveryMagnitude)
{
    // F(14, 11), the position field: from 4096 up a step is the float's own precision, so the half added
    // for rounding must not be rounded away.
    constexpr float kStep = 1.0f / 2048.0f;
    // Shows why the half must not be added in single precision. 4096 + kStep is 8388609 steps;
    // adding 0.5 there lands midway between two floats and rounds to the even one, 8388610, a step
    // too far. 4096 - kStep / 2 is 8388607.5 steps, a true half, and has to go up to 4096.
    const struct
    {
        float value;
        float readBack;
    } cases[] = {
        {4096.0f + kStep, 4096.0f + kStep},
        {-4096.0f - kStep, -4096.0f - kStep},
        {4097.0f + kStep, 4097.0f + kStep},
        {4096.0f - kStep, 4096.0f - kStep},
        {4096.0f - kStep / 2, 4096.0f},
        {-4096.0f + kStep / 2, -4096.0f},
        {6000.0f + 3 * kStep, 6000.0f + 3 * kStep},
        {8192.0f - kStep, 8192.0f - kStep}, // the largest value the field holds
        {8192.0f - 3 * kStep, 8192.0f - 3 * kStep},
        {-8192.0f + kStep, -8192.0f + kStep},
        {-8192.0f, -8192.0f},
        {8192.0f, 8192.0f - kStep}, // one past the field keeps to its end
        {-8192.0f - kStep, -8192.0f},
        {1234.0f + kStep / 2, 1234.0f + kStep},
        {-1234.0f - kStep / 2, -1234.0f - kStep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        unsigned char buffer[8] = {};
        cOutStream out(buffer, sizeof(buffer));
        out.Write(c.value, 14, 11, false);
        // 14 + 11 bits with no flag bit, since the compact option is off.
        EXPECT_EQ(out.GetPosition(), 25);
        cInStream in(buffer, sizeof(buffer));
        float back = 42.0f;
        in.Read(back, 14, 11, false);
        EXPECT_EQ(back, c.readBack);
    }
}

TEST(cBitStream, RawBytesStartAtTheNextByte)
{
    unsigned char buffer[8] = {};
    cOutStream out(buffer, sizeof(buffer));
    out.Write(7u, 3, false);
    const unsigned char raw[3] = {0xAA, 0xBB, 0xCC};
    // Raw data is byte-aligned: from bit 3 the writer moves on to bit 8, then stores 24 bits and
    // ends at 32. The five skipped bits are still zero, so the first byte reads 0x07.
    out.WriteRaw(3, raw);
    EXPECT_EQ(out.GetPosition(), 32);
    EXPECT_EQ(buffer[0], 0x07);
    EXPECT_EQ(buffer[1], 0xAA);
    EXPECT_EQ(buffer[3], 0xCC);

    cInStream in(buffer, sizeof(buffer));
    unsigned int lead = 0;
    in.Read(lead, 3, false);
    unsigned char back[3] = {};
    // The reader has to make the same jump from bit 3 to bit 8; without it the bytes would come
    // back shifted.
    in.ReadRaw(3, back);
    EXPECT_EQ(std::memcmp(back, raw, 3), 0);
    EXPECT_EQ(in.GetPosition(), 32);
}

TEST(cInStream, SkippedRawBytesEndWhereReadingThemWould)
{
    unsigned char buffer[8] = {};
    cOutStream out(buffer, sizeof(buffer));
    out.Write(5u, 3, false);
    const unsigned char raw[3] = {0xAA, 0xBB, 0xCC};
    out.WriteRaw(3, raw);
    // A field right behind the raw bytes proves that the skip ends on the correct bit, not merely
    // at a plausible position.
    out.Write(0x2Du, 6, false);

    cInStream in(buffer, sizeof(buffer));
    unsigned int value = 0;
    in.Read(value, 3, false);
    // Skipping aligns first, as reading does: from bit 3 to 8, then 3 * 8 bits further to 32.
    in.SkipRaw(3);
    EXPECT_EQ(in.GetPosition(), 32);
    in.Read(value, 6, false);
    EXPECT_EQ(value, 0x2Du);
    EXPECT_FALSE(in.IsOverrun());

    // Past the end: stops at the end and marks the stream overrun; nothing negative moves it back.
    cInStream shortStream(buffer, 2);
    // The stream holds 16 bits. A negative count leaves the position at 0, and five bytes would
    // need 40 bits, so the position stops at 16.
    shortStream.SkipRaw(-4);
    EXPECT_EQ(shortStream.GetPosition(), 0);
    shortStream.SkipRaw(5);
    EXPECT_EQ(shortStream.GetPosition(), 16);
    EXPECT_TRUE(shortStream.IsOverrun());
}

TEST(cBitStream, BitsRoundTripWithAPartialLastByte)
{
    const unsigned char source[3] = {0x5A, 0xC3, 0x7F};
    unsigned char buffer[4] = {};
    cOutStream out(buffer, sizeof(buffer));
    out.Write(1u, 1, false);
    // The leading bit pushes the source off its byte boundaries, so each source byte is split over
    // two buffer bytes. Unlike WriteRaw, WriteBits does not align: 1 + 20 = 21.
    out.WriteBits(source, 20);
    EXPECT_EQ(out.GetPosition(), 21);
    cInStream in(buffer, sizeof(buffer));
    unsigned int lead = 0;
    in.Read(lead, 1, false);
    // The last byte starts with its upper half set, so the check can tell merged bits from a plain
    // overwrite. The low half of 0x7F is F, which gives 0xF0 | 0x0F = 0xFF.
    unsigned char back[3] = {0, 0, 0xF0};
    in.ReadBits(back, 20);
    EXPECT_EQ(back[0], 0x5A);
    EXPECT_EQ(back[1], 0xC3);
    EXPECT_EQ(back[2], 0xFF); // low four bits read, upper four kept
}

// Writes 400 random operations and reads them back in the same order, to catch faults that depend
// on what came before a field, such as its bit offset or an alignment jump.
TEST(cBitStream, MixedSequenceRoundTrips)
{
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 rng(99);
    // The longest operation is a raw one, at most 7 alignment bits and 40 data bits. 400 of them
    // need 18800 bits, or 2350 bytes, so this buffer is large enough.
    std::vector<unsigned char> buffer(4096);
    struct Op
    {
        int kind, bits, intBits, fracBits;
        bool compact;
        unsigned int u;
        int s;
        float f;
        unsigned char raw[5];
    };
    std::vector<Op> ops(400);
    cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
    for (Op& op : ops) {
        op.kind = static_cast<int>(rng() % 5);
        op.bits = 1 + static_cast<int>(rng() % 32);
        op.compact = (rng() & 1) != 0;
        // The generator yields 32-bit values; shifting right keeps the top op.bits of them, so the
        // value fits its field.
        op.u = rng() >> (32 - op.bits);
        // One value in four becomes 0 or 1. Random wide values would hardly hit the compact short
        // form, and both of these fit even a 1-bit field.
        if (rng() % 4 == 0) {
            op.u = rng() % 2;
        }
        // Sign-extends the same bits by moving the field's top bit to bit 31 and back. With 4
        // bits, 13 becomes 0xD0000000 and then -3.
        op.s = static_cast<int>(op.u << (32 - op.bits)) >> (32 - op.bits);
        op.intBits = 1 + static_cast<int>(rng() % 16);
        op.fracBits = static_cast<int>(rng() % 12);
        // Multiples of 1/64 between -15.625 and 15.609375. Six fraction bits hold them exactly, so
        // the 12.6 fixed-point case can be compared with == after reading.
        op.f = static_cast<float>(static_cast<int>(rng() % 2000) - 1000) / 64.0f;
        for (auto& r : op.raw) {
            r = static_cast<unsigned char>(rng());
        }
        switch (op.kind) {
        case 0:
            out.Write(op.u, op.bits, op.compact);
            break;
        case 1:
            out.Write(op.s, op.bits, op.compact);
            break;
        case 2:
            out.Write(op.f, op.compact);
            break;
        case 3:
            out.Write(op.f, 12, 6, op.compact);
            break;
        default:
            out.WriteRaw(5, op.raw);
            break;
        }
    }
    ASSERT_FALSE(out.HasOverflowed());
    cInStream in(buffer.data(), out.GetByteSize());
    // The checks in this loop are ASSERTs because one misread field moves the start of those
    // behind it, and going on would just report follow-on failures.
    for (const Op& op : ops) {
        switch (op.kind) {
        case 0: {
            unsigned int v = 0;
            in.Read(v, op.bits, op.compact);
            ASSERT_EQ(v, op.u);
            break;
        }
        case 1: {
            int v = 0;
            in.Read(v, op.bits, op.compact);
            ASSERT_EQ(v, op.s);
            break;
        }
        case 2: {
            float v = 0;
            in.Read(v, op.compact);
            ASSERT_EQ(v, op.f);
            break;
        }
        case 3: {
            float v = 0;
            in.Read(v, 12, 6, op.compact);
            ASSERT_EQ(v, op.f);
            break;
        }
        default: {
            unsigned char v[5] = {};
            in.ReadRaw(5, v);
            ASSERT_EQ(std::memcmp(v, op.raw, 5), 0);
            break;
        }
        }
    }
    EXPECT_EQ(in.GetPosition(), out.GetPosition());
    EXPECT_FALSE(in.IsOverrun());
}

TEST(cOutStream, AWriteThatDoesNotFitSetsOverflowAndStoresNothing)
{
    unsigned char buffer[3] = {0x11, 0x22, 0x33};
    unsigned char guard[3] = {0x11, 0x22, 0x33};
    // The stream is told of two bytes although the buffer has three, so the third shows whether a
    // write strays past the end.
    cOutStream out(buffer, 2);
    // Nine zero bits clear the first byte and bit 0 of the second, hence the 0x22 & 0xFE below.
    out.Write(0u, 9, false);
    EXPECT_FALSE(out.HasOverflowed());
    // The position still advances, from 9 to 17, so it tells how much room the data would have
    // taken.
    out.Write(0xFFu, 8, false); // would need a third byte
    EXPECT_TRUE(out.HasOverflowed());
    EXPECT_EQ(out.GetPosition(), 17);
    EXPECT_EQ(buffer[1], 0x22 & 0xFE);
    out.Write(0u, 1, false); // nothing more is stored, even what would fit
    EXPECT_EQ(buffer[1], 0x22 & 0xFE);
    EXPECT_EQ(out.GetPosition(), 18);
    EXPECT_EQ(buffer[2], guard[2]);

    unsigned char rawBuffer[4] = {};
    cOutStream raw(rawBuffer, 4);
    raw.Write(1u, 1, false);
    const unsigned char bytes[4] = {1, 2, 3, 4};
    // Aligning moves the position from 1 to 8, and four bytes then end at 40, past the 32 bits
    // available. The write is refused as a whole, not stored up to the limit.
    raw.WriteRaw(4, bytes); // starts at byte 1: one byte short
    EXPECT_TRUE(raw.HasOverflowed());
    EXPECT_EQ(rawBuffer[1], 0);
    EXPECT_EQ(raw.GetPosition(), 40);
    raw.WriteRaw(1, bytes); // after an overflow only the alignment moves the position
    EXPECT_EQ(raw.GetPosition(), 40);
}

TEST(cOutStream, CrcFollowsTheWritesLazily)
{
    unsigned char buffer[32] = {};
    cOutStream out(buffer, sizeof(buffer));
    // Sets the starting register. With the CRC disabled it can be read back but takes no part in
    // writes.
    out.SetCRC(0xFFFFFFFFu);
    EXPECT_EQ(out.GetCRC(), 0xFFFFFFFFu); // disabled: unchanged
    out.EnableCRC(true);
    out.Write(0x12345u, 20, false);
    // GetCRC must cover the 20 bits written so far, starting from the register set above.
    const unsigned int first = cCRC::Calc(buffer, 0, 20, 0xFFFFFFFFu);
    EXPECT_EQ(out.GetCRC(), first);
    EXPECT_EQ(out.GetCRCPosition(), 20);
    EXPECT_EQ(out.GetCRC(), first); // nothing new written
    // The next digest continues from the previous one over bits 20 to 36. The points at which
    // GetCRC is called are therefore part of the result.
    out.Write(0xABCDu, 16, false);
    const unsigned int second = cCRC::Calc(buffer, 20, 36, first);
    EXPECT_EQ(out.GetCRC(), second);
    // Stepwise differs from one pass over everything; a verifier repeats the writer's steps.
    EXPECT_NE(second, cCRC::Calc(buffer, 0, 36, 0xFFFFFFFFu));
}

TEST(cOutStream, BitsWrittenOutsideTheCrcDoNotChangeIt)
{
    // Same counted fields around different uncounted ones: one digest. A stream whose CRC was off
    // stays off.
    auto digest = [](unsigned int uncounted, bool enabled, int* position) {
        unsigned char buffer[16] = {};
        cOutStream out(buffer, sizeof(buffer));
        out.EnableCRC(enabled);
        out.Write(0x5u, 3, false);
        // The 12 bits still go into the stream and move the position, giving 3 + 12 + 4 = 19; just
        // the digest leaves them out. Afterwards the CRC must be back in the state it had before
        // the call, on or off.
        out.WriteOutsideCRC([&]() { out.Write(uncounted, 12, false); });
        EXPECT_EQ(out.IsCRCEnabled(), enabled);
        out.Write(0x9u, 4, false);
        *position = out.GetPosition();
        return out.GetCRC();
    };
    int position = 0;
    const unsigned int a = digest(0x123u, true, &position);
    EXPECT_EQ(position, 19);
    EXPECT_EQ(digest(0xFEDu, true, &position), a);
    // With the CRC off, the register keeps its initial 0 whatever is written.
    EXPECT_EQ(digest(0x123u, false, &position), 0u);
}

TEST(cOutStream, CrcAfterAnOverflowCoversOnlyTheStoredBits)
{
    unsigned char buffer[2] = {0xA5, 0x5A};
    cOutStream out(buffer, sizeof(buffer));
    out.EnableCRC(true);
    // Moves to the end of the buffer without writing, so the two preset bytes count as covered and
    // the following 32-bit write cannot fit.
    out.SetPosition(16);
    out.Write(0xFFFFFFFFu, 32, false);
    ASSERT_TRUE(out.HasOverflowed());
    // The digest stops at bit 16, the end of the storage. Following the advanced position instead
    // would read beyond the buffer.
    EXPECT_EQ(out.GetCRC(), cCRC::Calc(buffer, 0, 16, 0));
}

TEST(cInStream, ReadsPastTheEndYieldZeroBitsAndMarkOverrun)
{
    const unsigned char data[2] = {0xFF, 0x0F};
    cInStream in(data, sizeof(data));
    unsigned int v = 0;
    in.Read(v, 8, false);
    EXPECT_EQ(v, 0xFFu);
    EXPECT_FALSE(in.IsOverrun());
    // The eight bits that exist become the low part, and the missing upper eight are zero, giving
    // 0x000F. The position stops at 16 instead of moving on by the full width.
    in.Read(v, 16, false); // 8 bits exist
    EXPECT_EQ(v, 0x0Fu);
    EXPECT_TRUE(in.IsOverrun());
    EXPECT_EQ(in.GetPosition(), 16);

    // The targets below start with nonzero values so that the zeros prove they were written. In
    // the compact reads the missing flag bit counts as 0, so the full field is taken, and it is
    // zero too.
    int s = 5;
    in.Read(s, 12, true);
    EXPECT_EQ(s, 0);
    float f = 3.0f;
    in.Read(f, true);
    EXPECT_EQ(f, 0.0f);
    in.Read(f, 10, 10, false);
    EXPECT_EQ(f, 0.0f);
    unsigned char raw[4] = {1, 2, 3, 4};
    in.ReadRaw(4, raw);
    EXPECT_EQ(raw[0], 0);
    EXPECT_EQ(raw[3], 0);
    EXPECT_EQ(in.GetPosition(), 16);

    cInStream partial(data, sizeof(data));
    partial.Read(v, 4, false);
    unsigned char two[3] = {9, 9, 9};
    // Reading raw data from bit 4 aligns to byte 1, which leaves just 0x0F. The remaining bytes of
    // the target are cleared, so the 9s must vanish.
    partial.ReadRaw(3, two); // one byte left after alignment
    EXPECT_EQ(two[0], 0x0F);
    EXPECT_EQ(two[1], 0);
    EXPECT_TRUE(partial.IsOverrun());

    // A null buffer counts as empty whatever size is given with it, so the read below must not
    // touch memory.
    cInStream empty(nullptr, 100);
    EXPECT_EQ(empty.GetSize(), 0);
    empty.Read(v, 32, false);
    EXPECT_EQ(v, 0u);
    EXPECT_TRUE(empty.IsOverrun());
}
