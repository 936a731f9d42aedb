#pragma once
// Big-endian loads and stores of 16- and 32-bit words: the byte order of the console's data and saves, whatever
// the host's.

#include <cstdint>
#include <cstring>

inline std::uint16_t cLoadBE16(const unsigned char* p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

inline std::uint32_t cLoadBE32(const unsigned char* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The 32-bit float whose bits stand big-endian at p.
inline float cLoadBEFloat(const unsigned char* p)
{
    const std::uint32_t bits = cLoadBE32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

inline void cStoreBE16(unsigned char* p, std::uint16_t v)
{
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
}

inline void cStoreBE32(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}
