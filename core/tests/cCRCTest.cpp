/*
 * Checks the CRC-32 code in two forms: CalcBytes over whole bytes and Calc over an arbitrary bit
 * range with a caller-supplied register. Table and check value are compared with known constants,
 * and both functions with slow, simple loops on random data. Calc differs from the standard CRC in
 * folding in one more byte before the complement.
 */
#include "core/files/cCRC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// Bit-at-a-time reference of the bit-range CRC: gathers the bits into bytes one by one.
unsigned int ReferenceCalc(const unsigned char* data, int startBit, int endBit, unsigned int crc)
{
    // An empty range gives the register back without the final complement, so a digest can be
    // asked for again with no new bits.
    if (startBit == endBit) {
        return crc;
    }
    auto step = [](unsigned int reg, unsigned int byte) {
        reg ^= byte;
        for (int k = 0; k < 8; ++k) {
            reg = (reg & 1u) != 0 ? 0xEDB88320u ^ (reg >> 1) : reg >> 1;
        }
        return reg;
    };
    unsigned int reg = crc;
    unsigned int byte = 0;
    int n = 0;
    for (int b = startBit; b < endBit; ++b) {
        // Bits count from the lowest bit of each byte: bit 13 is bit 5 of byte 1.
        byte |= ((data[b >> 3] >> (b & 7)) & 1u) << n;
        if (++n == 8) {
            reg = step(reg, byte);
            byte = 0;
            n = 0;
        }
    }
    // This step runs even when no bits are left over. Eight bits therefore take two steps, the
    // second with a zero byte.
    reg = step(reg, byte);
    return ~reg;
}

} // namespace

TEST(cCRC, TableIsTheReflectedIeeeTable)
{
    for (unsigned int i = 0; i < 256; ++i) {
        unsigned int c = i;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        ASSERT_EQ(cCRC::s_nCRCTable[i], c) << i;
    }
    EXPECT_EQ(cCRC::s_nCRCTable[1], 0x77073096u);
    EXPECT_EQ(cCRC::s_nCRCTable[255], 0x2D02EF8Du);
}

TEST(cCRC, StandardCheckValue)
{
    EXPECT_EQ(cCRC::CalcBytes("123456789", 9), 0xCBF43926u);
    // With no bytes the initial 0xFFFFFFFF is simply complemented, giving 0.
    EXPECT_EQ(cCRC::CalcBytes("", 0), 0u);
}

TEST(cCRC, BytesMatchTheBytewiseLoopAtEveryLengthAndOffset)
{
    std::mt19937 rng(5);
    std::vector<unsigned char> data(80);
    for (auto& b : data) {
        b = static_cast<unsigned char>(rng());
    }
    // Eight start offsets and the lengths that fit behind them cover different alignments and tail
    // sizes.
    for (std::size_t offset = 0; offset < 8; ++offset) {
        for (std::size_t size = 0; size + offset <= data.size(); ++size) {
            unsigned int reg = 0xFFFFFFFFu;
            for (std::size_t i = 0; i < size; ++i) {
                reg = (reg >> 8) ^ cCRC::s_nCRCTable[(reg ^ data[offset + i]) & 0xFFu];
            }
            ASSERT_EQ(cCRC::CalcBytes(data.data() + offset, size), ~reg) << offset << "+" << size;
        }
    }
}

TEST(cCRC, ZeroBitsReturnTheRegisterUnchanged)
{
    const unsigned char data[4] = {1, 2, 3, 4};
    for (unsigned int crc : {0u, 0x12345678u, 0xFFFFFFFFu}) {
        EXPECT_EQ(cCRC::Calc(data, 0, 0, crc), crc);
        EXPECT_EQ(cCRC::Calc(data, 13, 13, crc), crc);
    }
}

TEST(cCRC, OneByteIsFollowedByAZeroByteBeforeTheComplement)
{
    const unsigned char one = 0x31;
    unsigned int reg = 0xFFFFFFFFu;
    reg = (reg >> 8) ^ cCRC::s_nCRCTable[(reg ^ 0x31u) & 0xFFu];
    reg = (reg >> 8) ^ cCRC::s_nCRCTable[reg & 0xFFu];
    EXPECT_EQ(cCRC::Calc(&one, 0, 8, 0xFFFFFFFFu), ~reg);

    // So over whole bytes it equals the standard CRC of the bytes and one zero byte.
    const unsigned char text[10] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', 0};
    EXPECT_EQ(cCRC::Calc(text, 0, 72, 0xFFFFFFFFu), cCRC::CalcBytes(text, 10));
}

TEST(cCRC, AnyBitRangeMatchesTheBitwiseReference)
{
    std::mt19937 rng(1234);
    std::vector<unsigned char> data(64);
    for (auto& b : data) {
        b = static_cast<unsigned char>(rng());
    }
    for (int trial = 0; trial < 500; ++trial) {
        const int start = static_cast<int>(rng() % 256);
        // The end is at most bit 510, within the 512 bits of data. The length may be 0, which also
        // exercises the empty range.
        const int end = start + static_cast<int>(rng() % (512 - start - 1));
        const unsigned int crc = rng();
        ASSERT_EQ(cCRC::Calc(data.data(), start, end, crc), ReferenceCalc(data.data(), start, end, crc))
            << start << ".." << end;
    }
}
