#pragma once
// CRC-32 (the reflected IEEE 802.3 polynomial 0xEDB88320) over bit ranges and byte strings.

#include <cstddef>

class cCRC
{
public:
    static const unsigned int s_nCRCTable[256];

    // CRC over the bits [startBit, endBit) of data, continuing from the register crc, always
    // followed by one byte of the 0-7 leftover bits; the result is complemented.
    static unsigned int Calc(const void* data, int startBit, int endBit, unsigned int crc);

    // Standard CRC-32 of a byte string: register 0xFFFFFFFF, one table step per byte, complemented.
    static unsigned int CalcBytes(const void* data, std::size_t size);
};
