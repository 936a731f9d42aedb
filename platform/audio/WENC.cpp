#include "platform/audio/WENC.h"

#include <cstring>

// Not the console's encoding: each sample becomes the top four bits of its difference from the
// previous one (kept in the state across blocks), two samples to a byte, first in the high nibble.
std::int32_t WENCGetEncodeData(WENCInfo* info, std::uint32_t flag, const std::int16_t* pcm, std::int32_t samples,
                               std::uint8_t* out)
{
    if (info == nullptr || pcm == nullptr || out == nullptr || samples <= 0) {
        return 0;
    }
    if (flag == WENC_FLAG_FIRST) {
        std::memset(info->data, 0, sizeof(info->data));
    }
    std::int32_t previous = static_cast<std::int16_t>((info->data[0] << 8) | info->data[1]);
    const std::int32_t bytes = samples / 2;
    for (std::int32_t i = 0; i < bytes * 2; ++i) {
        const std::int32_t difference = pcm[i] - previous;
        const std::uint8_t nibble = static_cast<std::uint8_t>((difference >> 13) & 0xF);
        previous = pcm[i];
        if (i % 2 == 0) {
            out[i / 2] = static_cast<std::uint8_t>(nibble << 4);
        } else {
            out[i / 2] = static_cast<std::uint8_t>(out[i / 2] | nibble);
        }
    }
    info->data[0] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(previous) >> 8);
    info->data[1] = static_cast<std::uint8_t>(previous & 0xFF);
    return bytes;
}
