#pragma once
// 64-bit object identifier: a high and a low word; both zero means none.

class cReadBlock;
class cOutStream;
class cInStream;

// Stable identity of a resource object across files and runs.
struct cGUID
{
    // Characters of the text form "%08X%08X" with its terminator.
    static constexpr int kTextSize = 17;

    unsigned int m_high = 0;
    unsigned int m_low = 0;

    constexpr cGUID() = default;
    constexpr cGUID(unsigned int high, unsigned int low) : m_high(high), m_low(low) {}

    // A new identifier from two successive values of the clock-seeded generator.
    static cGUID Generate();

    constexpr bool IsNull() const { return m_high == 0 && m_low == 0; }
    friend constexpr bool operator==(const cGUID& a, const cGUID& b)
    {
        return a.m_high == b.m_high && a.m_low == b.m_low;
    }

    // The text form used in file and default names: 16 upper-case hexadecimal digits, high word first.
    void GetText(char (&out)[kTextSize]) const;

    // Data-file form: high word, then low word, big-endian.
    bool Read(cReadBlock& block);
    // Bit-stream form: high word, then low word, each unsigned 32-bit compact.
    void Write(cOutStream& stream) const;
    void Read(cInStream& stream);
};

// A GUID that names an object of class T.
template <class T> struct cGUIDT : cGUID
{
    constexpr cGUIDT() = default;
    constexpr explicit cGUIDT(const cGUID& guid) : cGUID(guid) {}
};
