#pragma once
// 64-bit object identifier: a high and a low word; both zero means none.

struct cGUID
{
    unsigned int m_high = 0;
    unsigned int m_low = 0;

    constexpr cGUID() = default;
    constexpr cGUID(unsigned int high, unsigned int low) : m_high(high), m_low(low) {}

    constexpr bool IsNull() const { return m_high == 0 && m_low == 0; }
    friend constexpr bool operator==(const cGUID& a, const cGUID& b) { return a.m_high == b.m_high && a.m_low == b.m_low; }
};
