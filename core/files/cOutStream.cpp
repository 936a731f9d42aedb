/*
 * Packs fields of chosen bit widths into a fixed buffer, lowest bit first. The bit writers note
 * the position, let Reserve advance it and check the space, then fill the bits with StoreBits; raw
 * blocks do their own check. The first write that does not fit sets a lasting overflow mark, after
 * which nothing more is stored while the position keeps counting. GetCRC works over the stored
 * bits and remembers how far it got.
 */
#include "core/files/cOutStream.h"

#include "core/files/cCRC.h"
#include "core/system/cSaturate.h"

#include <bit>
#include <climits>
#include <cstring>

namespace {

// Widths outside 0..32 would reach past the 32-bit value; writer and reader clamp them alike.
int ClampWidth(int bits)
{
    return bits < 0 ? 0 : (bits > 32 ? 32 : bits);
}

// Fraction widths of fixed-point fields, 0..31, as the reader takes them too.
int ClampFraction(int fracBits)
{
    return fracBits < 0 ? 0 : (fracBits > 31 ? 31 : fracBits);
}

} // namespace

cOutStream::cOutStream(void* buffer, int capacity)
    : m_pBuffer(static_cast<unsigned char*>(buffer)), m_capacity(buffer != nullptr && capacity > 0 ? capacity : 0),
      m_position(0), m_crc(0), m_bCRCEnabled(false), m_bSend(false), m_bOverflow(false), m_crcPosition(0)
{
    // Bit positions are ints.
    if (m_capacity > INT_MAX / 8) {
        m_capacity = INT_MAX / 8;
    }
}

bool cOutStream::Reserve(int count)
{
    // Worked in 64 bits so that a position near INT_MAX cannot wrap. With a capacity of 2 bytes, 3
    // bits at position 14 end at 17, which needs 3 bytes and sets the overflow.
    const long long end = static_cast<long long>(m_position) + count;
    m_position = end > INT_MAX ? INT_MAX : static_cast<int>(end);
    if (!m_bOverflow && (end + 7) / 8 > m_capacity) {
        m_bOverflow = true;
    }
    return !m_bOverflow;
}

void cOutStream::StoreBits(int at, unsigned int value, int count)
{
    while (count > 0) {
        const int shift = at & 7;
        const int n = count < 8 - shift ? count : 8 - shift;
        const unsigned int mask = ((1u << n) - 1u) << shift;
        unsigned char& byte = m_pBuffer[at >> 3];
        // The mask keeps the neighbouring bits of the byte. Storing 10110 in 5 bits at position 6
        // puts 10 into bits 6-7, then 101 into bits 0-2 of the next byte.
        byte = static_cast<unsigned char>((byte & ~mask) | ((value << shift) & mask));
        value >>= n;
        at += n;
        count -= n;
    }
}

void cOutStream::WriteBits(const void* source, int count)
{
    if (count <= 0) {
        return;
    }
    const int at = m_position;
    if (!Reserve(count)) {
        return;
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(source);
    for (int done = 0; done < count; done += 8) {
        const int n = count - done < 8 ? count - done : 8;
        StoreBits(at + done, bytes[done >> 3], n);
    }
}

void cOutStream::Write(unsigned int value, int bits, bool compact)
{
    bits = ClampWidth(bits);
    if (compact && bits > 2) {
        const int at = m_position;
        if (value <= 1u) {
            if (Reserve(2)) {
                StoreBits(at, 1u | (value << 1), 2);
            }
            return;
        }
        if (Reserve(1)) {
            StoreBits(at, 0u, 1);
        }
    }
    // Taken again because the flag may have moved the position.
    const int at = m_position;
    if (bits > 0 && Reserve(bits)) {
        StoreBits(at, value, bits);
    }
}

void cOutStream::Write(int value, int bits, bool compact)
{
    // Only the low bits are stored and the reader extends the sign: -2 in 4 bits goes out as 1110.
    // A -1 is 0xFFFFFFFF here, so it does not take the short form.
    Write(static_cast<unsigned int>(value), bits, compact);
}

bool cOutStream::FitsSigned(int value, int bits)
{
    if (bits >= 32) {
        return true;
    }
    const long long limit = 1LL << (bits - 1);
    return value >= -limit && value < limit;
}

void cOutStream::WriteSignedOrNone(int value, int bits, bool compact)
{
    // -1 is all ones at any width, so it survives the cut to the field and stands for a value that
    // did not fit.
    Write(FitsSigned(value, bits) ? value : -1, bits, compact);
}

void cOutStream::Write(float value, bool compact)
{
    if (compact) {
        const int at = m_position;
        if (value == 0.0f || value == 1.0f) {
            if (Reserve(2)) {
                StoreBits(at, value == 1.0f ? 3u : 1u, 2);
            }
            return;
        }
        if (Reserve(1)) {
            StoreBits(at, 0u, 1);
        }
    }
    const int at = m_position;
    if (Reserve(32)) {
        StoreBits(at, std::bit_cast<unsigned int>(value), 32);
    }
}

// Rounds to the nearest step, ties away from zero: -0.375 with 2 fraction bits scales to -1.5, and
// taking off a half gives -2.
int cOutStream::ToFixed(float value, int fracBits)
{
    fracBits = ClampFraction(fracBits);
    // In double precision: a float times a power of two is exact there, and so is the added half for
    // every value an int holds. In single precision the half is lost from 2^23 up, so a tie goes to
    // even and odd steps round a step away from zero.
    const double scaled = static_cast<double>(value) * static_cast<double>(1u << fracBits);
    // Saturates like the console's conversion.
    return cSaturateCast<int>(scaled >= 0.0 ? scaled + 0.5 : scaled - 0.5);
}

int cOutStream::FitFixed(float value, int intBits, int fracBits)
{
    const int n = ToFixed(value, fracBits);
    const int bits = ClampWidth(intBits + ClampFraction(fracBits));
    if (bits >= 32) {
        return n;
    }
    if (bits == 0) {
        return 0;
    }
    // Clamping keeps an outsized value from wrapping to the other sign. With 1 integer and 7
    // fraction bits, 1.0 is 128 steps and becomes 127; its low 8 bits alone would read back as
    // -1.0.
    const int highest = static_cast<int>((1LL << (bits - 1)) - 1);
    const int lowest = -highest - 1;
    return n < lowest ? lowest : (n > highest ? highest : n);
}

void cOutStream::Write(float value, int intBits, int fracBits, bool compact)
{
    fracBits = ClampFraction(fracBits);
    const int n = ToFixed(value, fracBits);
    // 1.0 keeps its exact short form even where the field itself cannot hold it (1.10 weights).
    if (compact) {
        const int at = m_position;
        // 64 bits wide because 31 fraction bits make it 2147483648, one past the highest int.
        const long long one = 1ll << fracBits;
        if (n == 0 || n == one) {
            if (Reserve(2)) {
                StoreBits(at, n == 0 ? 3u : 1u, 2);
            }
            return;
        }
        if (Reserve(1)) {
            StoreBits(at, 0u, 1);
        }
    }
    Write(FitFixed(value, intBits, fracBits), intBits + fracBits, false);
}

void cOutStream::WriteRaw(int count, const void* source)
{
    const long long aligned = (static_cast<long long>(m_position) + 7) & ~7ll;
    m_position = aligned > INT_MAX ? INT_MAX & ~7 : static_cast<int>(aligned);
    if (!m_bOverflow && m_position / 8 > m_capacity) {
        m_bOverflow = true;
    }
    if (m_bOverflow || count <= 0) {
        return;
    }
    const long long end = static_cast<long long>(m_position) + 8ll * count;
    const int start = m_position / 8;
    // The position passes the block even when it does not fit, and a block is copied whole or not
    // at all.
    m_position = end > INT_MAX ? INT_MAX & ~7 : static_cast<int>(end);
    if (end / 8 > m_capacity) {
        m_bOverflow = true;
        return;
    }
    std::memcpy(m_pBuffer + start, source, static_cast<std::size_t>(count));
}

unsigned int cOutStream::GetCRC() const
{
    if (m_bCRCEnabled && m_position > m_crcPosition) {
        // After an overflow only the stored bits exist; the stream is discarded anyway.
        const int stored = m_capacity * 8 < m_position ? m_capacity * 8 : m_position;
        if (stored > m_crcPosition) {
            // Covers only the bits added since the last call. Calc ends each call with a leftover
            // byte and a complement, so the result depends on where the calls fall; a checker must
            // split the stream at the same positions.
            m_crc = cCRC::Calc(m_pBuffer, m_crcPosition, stored, m_crc);
            m_crcPosition = stored;
        }
    }
    return m_crc;
}
