#pragma once
// Category bit sets and the small value helpers that go with them.

// A 32-bit set of category bits; users test two masks against each other with a bitwise AND.
class cBitmask
{
public:
    constexpr cBitmask() = default;
    constexpr cBitmask(unsigned int mask) : m_mask(mask) {}

    constexpr operator unsigned int() const { return m_mask; }
    // The mask itself, for setting and clearing bits in place.
    constexpr operator unsigned int&() { return m_mask; }

private:
    unsigned int m_mask = 0;
};

// Sets the mask's bits in flags when set is true, clears them otherwise; other bits are unchanged.
constexpr void cSetFlag(unsigned int& flags, unsigned int mask, bool set)
{
    flags = set ? (flags | mask) : (flags & ~mask);
}

// value raised to the next multiple of 16; a multiple of 16 is returned unchanged.
constexpr unsigned int cAlign16(unsigned int value)
{
    return (value + 15u) & ~15u;
}

// Exchanges two values through a temporary copy.
template <class T> void cSwap(T& a, T& b)
{
    T temp = a;
    a = b;
    b = temp;
}
