#pragma once
// Host stand-in for the Wii Remote speaker encoder: 16-bit samples in, 4-bit speaker data out.

#include <cstdint>

// One remote's encoder state, carried from block to block.
struct WENCInfo
{
    std::uint8_t data[32];
};

// Encoding modes: the first block of a sound, or a block that continues the previous one.
constexpr std::uint32_t WENC_FLAG_FIRST = 0;
constexpr std::uint32_t WENC_FLAG_CONT = 1;

// Encodes samples (an even count) into samples / 2 bytes at out; returns the bytes written.
std::int32_t WENCGetEncodeData(WENCInfo* info, std::uint32_t flag, const std::int16_t* pcm, std::int32_t samples,
                               std::uint8_t* out);
