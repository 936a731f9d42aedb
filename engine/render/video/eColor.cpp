#include "engine/render/video/eColor.h"

#include "core/system/cSaturate.h"

namespace {

// 1/255 as the single-precision constant 0.003921568859.
constexpr float kInv255 = 1.0f / 255.0f;

std::uint8_t LerpChannel(std::uint8_t from, std::uint8_t to, float t)
{
    const float f = static_cast<float>(from) * kInv255;
    const float g = static_cast<float>(to) * kInv255;
    const float v = 255.0f * (f + t * (g - f));
    // No clamping: t outside [0, 1] wraps like a byte store of the truncated value.
    return static_cast<std::uint8_t>(cSaturateCast<int>(v));
}

} // namespace

void eColor::ModulateAlpha(std::uint8_t m)
{
    m_a = static_cast<std::uint8_t>(static_cast<unsigned int>(m_a) * m / 255u);
}

void eColor::Lerp(eColor from, eColor to, float t)
{
    m_a = LerpChannel(from.m_a, to.m_a, t);
    m_r = LerpChannel(from.m_r, to.m_r, t);
    m_g = LerpChannel(from.m_g, to.m_g, t);
    m_b = LerpChannel(from.m_b, to.m_b, t);
}
