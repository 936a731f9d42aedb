#include "core/files/cCRC.h"

#include <zlib.h>

namespace {

constexpr unsigned int CrcEntry(unsigned int n)
{
    unsigned int c = n;
    for (int k = 0; k < 8; ++k) {
        c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c;
}

struct CrcTable
{
    unsigned int v[256];
    constexpr CrcTable() : v()
    {
        for (unsigned int i = 0; i < 256; ++i) {
            v[i] = CrcEntry(i);
        }
    }
};

constexpr CrcTable kTable;

// zlib runs the same reflected CRC-32 over the same table, with the register complemented on the
// way in and out; this register has neither, so it goes in complemented and comes out complemented
// back. Lengths are handed over in pieces that fit zlib's 32-bit length.
unsigned int UpdateBytes(unsigned int reg, const unsigned char* bytes, std::size_t size)
{
    constexpr std::size_t kPiece = 0x40000000;
    while (size > 0) {
        const std::size_t piece = size < kPiece ? size : kPiece;
        reg = static_cast<unsigned int>(crc32(~reg & 0xFFFFFFFFuL, bytes, static_cast<uInt>(piece))) ^ 0xFFFFFFFFu;
        bytes += piece;
        size -= piece;
    }
    return reg;
}

} // namespace

const unsigned int cCRC::s_nCRCTable[256] = {
#define ROW(i)                                                                                                         \
    kTable.v[i], kTable.v[i + 1], kTable.v[i + 2], kTable.v[i + 3], kTable.v[i + 4], kTable.v[i + 5], kTable.v[i + 6], \
        kTable.v[i + 7]
    ROW(0),   ROW(8),   ROW(16),  ROW(24),  ROW(32),  ROW(40),  ROW(48),  ROW(56),  ROW(64),  ROW(72),  ROW(80),
    ROW(88),  ROW(96),  ROW(104), ROW(112), ROW(120), ROW(128), ROW(136), ROW(144), ROW(152), ROW(160), ROW(168),
    ROW(176), ROW(184), ROW(192), ROW(200), ROW(208), ROW(216), ROW(224), ROW(232), ROW(240), ROW(248),
#undef ROW
};

unsigned int cCRC::Calc(const void* data, int startBit, int endBit, unsigned int crc)
{
    if (startBit == endBit) {
        return crc;
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    unsigned int reg = crc;
    int bit = startBit;
    const int shift = startBit & 7;
    if (shift == 0) {
        const int whole = (endBit - bit) / 8;
        if (whole > 0) {
            reg = UpdateBytes(reg, bytes + (bit >> 3), static_cast<std::size_t>(whole));
            bit += whole * 8;
        }
    } else {
        // Each group of eight spans two bytes, both inside the range.
        for (; endBit - bit >= 8; bit += 8) {
            const unsigned int b = (static_cast<unsigned int>(bytes[bit >> 3]) >> shift) |
                                   (static_cast<unsigned int>(bytes[(bit >> 3) + 1]) << (8 - shift));
            reg = (reg >> 8) ^ s_nCRCTable[(reg ^ b) & 0xFFu];
        }
    }
    // The 0-7 leftover bits form one more byte (a zero byte when none remain).
    unsigned int rest = 0;
    for (int i = 0; bit + i < endBit; ++i) {
        const int b = bit + i;
        rest |= ((static_cast<unsigned int>(bytes[b >> 3]) >> (b & 7)) & 1u) << i;
    }
    reg = (reg >> 8) ^ s_nCRCTable[(reg ^ rest) & 0xFFu];
    return reg ^ 0xFFFFFFFFu;
}

unsigned int cCRC::CalcBytes(const void* data, std::size_t size)
{
    return UpdateBytes(0xFFFFFFFFu, static_cast<const unsigned char*>(data), size) ^ 0xFFFFFFFFu;
}
