#pragma once
// A peer's address as the transport gives it: five words, opaque to the layers above.

// Filled by the transport; all zero is no address. Two addresses name the same peer when all five words
// are equal.
struct nwAddress
{
    static constexpr int kNumWords = 5;

    unsigned int m_words[kNumWords] = {};

    bool IsNone() const
    {
        for (unsigned int word : m_words) {
            if (word != 0) {
                return false;
            }
        }
        return true;
    }
    bool operator==(const nwAddress& other) const
    {
        for (int i = 0; i < kNumWords; ++i) {
            if (m_words[i] != other.m_words[i]) {
                return false;
            }
        }
        return true;
    }
    bool operator!=(const nwAddress& other) const { return !(*this == other); }
    void Clear() { *this = nwAddress(); }
};
