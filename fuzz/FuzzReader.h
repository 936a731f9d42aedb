#pragma once
// Takes an input apart a byte at a time, for the targets whose inputs are a mode, sized records and a run of
// operation bytes: past the end every byte reads as 0.

#include <cstddef>
#include <cstdint>

struct FuzzByteReader
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    bool Has(std::size_t n) const { return size - at >= n; }
    std::uint8_t Byte() { return Has(1) ? data[at++] : 0; }
    // A big-endian 16-bit size.
    std::size_t Size16()
    {
        const std::size_t high = Byte();
        return (high << 8) | Byte();
    }
};
