/*
 * Unpacks bit fields from a byte buffer, lowest bit first. TakeBits does the work for the typed
 * reads: it moves the position, stops at the end and marks the overrun, so a caller can read a
 * whole message and check IsOverrun once afterwards. Raw blocks align to a byte and are copied
 * directly. The stream does not record widths or which fields are compact, so the reader must ask
 * in the writer's order with the same arguments.
 */
#include "core/files/cInStream.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

int ClampWidth(int bits)
{
    return bits < 0 ? 0 : (bits > 32 ? 32 : bits);
}

} // namespace

cInStream::cInStream(const void* buffer, int size)
    : m_pBuffer(static_cast<const unsigned char*>(buffer)), m_size(buffer != nullptr && size > 0 ? size : 0),
      m_position(0), m_bOverrun(false)
{
    // Bit positions are ints.
    if (m_size > INT_MAX / 8) {
        // The largest size is 2147483640 bits, so adding 7 to a position to round it up still fits
        // an int.
        m_size = INT_MAX / 8;
    }
}

void cInStream::SetPosition(int position)
{
    const int end = m_size * 8;
    m_position = position < 0 ? 0 : (position > end ? end : position);
}

unsigned int cInStream::TakeBits(int count)
{
    const int available = m_size * 8 - m_position;
    if (count > available) {
        m_bOverrun = true;
        count = available;
    }
    unsigned int value = 0;
    int got = 0;
    while (got < count) {
        const int shift = m_position & 7;
        // Takes at most the rest of the current byte each turn. Five bits from position 6 are bits
        // 6-7 of one byte, then bits 0-2 of the next, placed from bit 2 of the value.
        const int n = count - got < 8 - shift ? count - got : 8 - shift;
        const unsigned int bits = (static_cast<unsigned int>(m_pBuffer[m_position >> 3]) >> shift) & ((1u << n) - 1u);
        value |= bits << got;
        got += n;
        m_position += n;
    }
    return value;
}

void cInStream::ReadBits(void* destination, int count)
{
    unsigned char* bytes = static_cast<unsigned char*>(destination);
    for (int done = 0; done < count; done += 8) {
        const int n = count - done < 8 ? count - done : 8;
        const unsigned int mask = (1u << n) - 1u;
        unsigned char& byte = bytes[done >> 3];
        byte = static_cast<unsigned char>((byte & ~mask) | TakeBits(n));
    }
}

void cInStream::Read(unsigned int& value, int bits, bool compact)
{
    bits = ClampWidth(bits);
    // A set flag means the next bit is the whole value, 0 or 1. Widths up to 2 carry no flag,
    // since the short form itself takes 2 bits.
    if (compact && bits > 2 && TakeBit()) {
        value = TakeBits(1);
        return;
    }
    value = TakeBits(bits);
}

void cInStream::Read(int& value, int bits, bool compact)
{
    bits = ClampWidth(bits);
    if (compact && bits > 2 && TakeBit()) {
        value = static_cast<int>(TakeBits(1));
        return;
    }
    unsigned int raw = TakeBits(bits);
    // Widths 0 and 32 are left out, as the shifts would be out of range. In 4 bits, raw 1110 has
    // its top bit set and becomes -2.
    if (bits > 0 && bits < 32 && (raw & (1u << (bits - 1))) != 0) {
        raw |= ~((1u << bits) - 1u);
    }
    value = static_cast<int>(raw);
}

void cInStream::Read(float& value, bool compact)
{
    if (compact && TakeBit()) {
        value = TakeBit() ? 1.0f : 0.0f;
        return;
    }
    value = std::bit_cast<float>(TakeBits(32));
}

void cInStream::Read(float& value, int intBits, int fracBits, bool compact)
{
    fracBits = fracBits < 0 ? 0 : (fracBits > 31 ? 31 : fracBits);
    if (compact && TakeBit()) {
        // The bit has the opposite sense to the plain float's short form: set means 0.0 here, as
        // the writer stores it.
        value = TakeBit() ? 0.0f : 1.0f;
        return;
    }
    int n = 0;
    Read(n, intBits + fracBits, false);
    value = static_cast<float>(n) / std::ldexp(1.0f, fracBits);
}

void cInStream::ReadRaw(int count, void* destination)
{
    SetPosition((m_position + 7) & ~7);
    if (count <= 0) {
        return;
    }
    const int available = (m_size * 8 - m_position) / 8;
    const int n = count < available ? count : available;
    if (n > 0) {
        std::memcpy(destination, m_pBuffer + m_position / 8, static_cast<std::size_t>(n));
    }
    if (n < count) {
        std::memset(static_cast<unsigned char*>(destination) + n, 0, static_cast<std::size_t>(count - n));
        m_bOverrun = true;
    }
    m_position += n * 8;
}

void cInStream::SkipRaw(int count)
{
    SetPosition((m_position + 7) & ~7);
    if (count <= 0) {
        return;
    }
    const int available = (m_size * 8 - m_position) / 8;
    if (count > available) {
        m_bOverrun = true;
        count = available;
    }
    m_position += count * 8;
}
