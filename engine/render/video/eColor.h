#pragma once
// The 32-bit colour every drawing call passes: the word 0xAARRGGBB, kept in memory as the bytes alpha, red,
// green, blue. The video back-end reorders it to red, green, blue, alpha for the graphics processor.

#include <cstdint>

class eColor
{
public:
    // Transparent black.
    eColor() = default;
    // From a 0xAARRGGBB word.
    constexpr eColor(std::uint32_t argb)
        : m_a(static_cast<std::uint8_t>(argb >> 24)), m_r(static_cast<std::uint8_t>(argb >> 16)),
          m_g(static_cast<std::uint8_t>(argb >> 8)), m_b(static_cast<std::uint8_t>(argb))
    {
    }
    eColor(const eColor&) = default;
    eColor& operator=(const eColor&) = default;

    // The 0xAARRGGBB word.
    constexpr std::uint32_t GetColor() const
    {
        return (static_cast<std::uint32_t>(m_a) << 24) | (static_cast<std::uint32_t>(m_r) << 16) |
               (static_cast<std::uint32_t>(m_g) << 8) | m_b;
    }
    constexpr std::uint8_t GetA() const { return m_a; }
    constexpr std::uint8_t GetR() const { return m_r; }
    constexpr std::uint8_t GetG() const { return m_g; }
    constexpr std::uint8_t GetB() const { return m_b; }
    void SetR(std::uint8_t r) { m_r = r; }
    void SetG(std::uint8_t g) { m_g = g; }
    void SetB(std::uint8_t b) { m_b = b; }

    // Replaces the alpha byte; the colour channels stay.
    void SetAlpha(std::uint8_t a) { m_a = a; }
    // alpha = alpha x m / 255, truncated.
    void ModulateAlpha(std::uint8_t m);
    // Per channel from + t x (to - from) in single precision on the 0-1 scale, truncated back to a byte.
    void Lerp(eColor from, eColor to, float t);

    constexpr bool operator==(const eColor& other) const { return GetColor() == other.GetColor(); }
    constexpr bool operator!=(const eColor& other) const { return !(*this == other); }

private:
    // Byte order as the word reads: alpha first.
    std::uint8_t m_a = 0;
    std::uint8_t m_r = 0;
    std::uint8_t m_g = 0;
    std::uint8_t m_b = 0;
};
static_assert(sizeof(eColor) == 4, "eColor is one 32-bit word");
