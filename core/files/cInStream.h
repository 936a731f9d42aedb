#pragma once
// Bit-packed input stream over a buffer: the exact mirror of cOutStream.

// Reads values of chosen widths, least significant bit first. Streams come from peers and saves,
// so reads never go past the buffer: missing bits read as zero and mark the stream as overrun.
class cInStream
{
public:
    // A stream over size bytes of buffer, positioned at bit 0.
    cInStream(const void* buffer, int size);

    // Copies count bits into destination's bytes in memory order (the mirror of WriteBits).
    void ReadBits(void* destination, int count);
    // A signed field, sign-extended from its top bit; compact as written.
    void Read(int& value, int bits, bool compact);
    // An unsigned field; compact as written.
    void Read(unsigned int& value, int bits, bool compact);
    // A 32-bit float; compact as written.
    void Read(float& value, bool compact);
    // A fixed-point float of intBits + fracBits signed bits, divided by 2^fracBits.
    void Read(float& value, int intBits, int fracBits, bool compact);
    // One bit as a flag.
    bool ReadBit() { return TakeBits(1) != 0; }
    // Aligns to the next byte and copies count bytes.
    void ReadRaw(int count, void* destination);
    // Aligns to the next byte and passes over count bytes, as ReadRaw would take them: a refused raw
    // field is still consumed, so what follows is read from its own place.
    void SkipRaw(int count);

    const unsigned char* GetBuffer() const { return m_pBuffer; }
    int GetSize() const { return m_size; }
    // Bits read so far; never beyond the end of the buffer.
    int GetPosition() const { return m_position; }
    // Moves the read position (clamped to the buffer).
    void SetPosition(int position);
    // Bits left before the end of the buffer.
    int GetRemainingBits() const { return m_size * 8 - m_position; }
    // Whether a read asked for bits beyond the end of the buffer.
    bool IsOverrun() const { return m_bOverrun; }

private:
    // Takes count (0 to 32) bits; bits beyond the end read as zero.
    unsigned int TakeBits(int count);
    bool TakeBit() { return TakeBits(1) != 0; }

    const unsigned char* m_pBuffer;
    int m_size;
    int m_position;
    bool m_bOverrun;
};
