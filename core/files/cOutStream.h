#pragma once
// Bit-packed output stream over a caller's buffer, with a running CRC-32 over the bits written.

// Writes values of chosen widths, least significant bit first, into a fixed buffer. A write that
// does not fit sets the overflow flag and nothing more is stored; the position still advances.
class cOutStream
{
public:
    // An empty stream over buffer (capacity bytes); the CRC starts disabled at 0.
    cOutStream(void* buffer, int capacity);

    // Appends count bits from source's bytes in memory order, each byte least significant bit first.
    void WriteBits(const void* source, int count);
    // The low bits of value; with compact and more than 2 bits, 0 and 1 take two bits.
    void Write(int value, int bits, bool compact);
    void Write(unsigned int value, int bits, bool compact);
    // A signed field of bits bits (2 to 32): value when the field holds it, else -1 (none), never the other
    // value that its low bits would name.
    void WriteSignedOrNone(int value, int bits, bool compact);
    // Whether a signed field of bits bits (1 to 32) holds value.
    static bool FitsSigned(int value, int bits);
    // The 32 bits of value; with compact, 0.0 and 1.0 take two bits and others a flag bit more.
    void Write(float value, bool compact);
    // Fixed point: value x 2^fracBits rounded half away from zero, in intBits + fracBits signed bits; a
    // value beyond the field goes as the field's nearest end (FitFixed).
    void Write(float value, int intBits, int fracBits, bool compact);
    // value x 2^fracBits rounded half away from zero, saturated to the int range (NaN gives 0).
    static int ToFixed(float value, int fracBits);
    // The integer a signed fixed-point field of intBits + fracBits bits stores for value: ToFixed, held to
    // the field's range. Cutting the upper bits instead would hand the reader another magnitude, often of
    // the other sign (a time scale of 5 in 3.8 bits reads back as -3). The compact form still gives 0.0
    // and 1.0 exactly.
    static int FitFixed(float value, int intBits, int fracBits);
    // Aligns to the next byte and copies count bytes as they lie in memory.
    void WriteRaw(int count, const void* source);

    // Brings the CRC up to the current position (when enabled) and returns it.
    unsigned int GetCRC() const;
    // Runs write with the CRC off, so that what it writes does not count as a change of the digest
    // (a clock that only advances); the CRC goes on from after it when it was on.
    template <class Fn> void WriteOutsideCRC(Fn write)
    {
        const bool tracking = m_bCRCEnabled;
        GetCRC();
        m_bCRCEnabled = false;
        write();
        if (tracking) {
            m_crcPosition = m_position;
            m_bCRCEnabled = true;
        }
    }

    unsigned char* GetBuffer() const { return m_pBuffer; }
    int GetCapacity() const { return m_capacity; }
    // Bits written so far (including those that did not fit after an overflow).
    int GetPosition() const { return m_position; }
    // Moves the write position; owners call GetCRC first and move the CRC position with it.
    void SetPosition(int position) { m_position = position; }
    // Bytes that hold the bits written.
    int GetByteSize() const { return (m_position + 7) / 8; }
    bool HasOverflowed() const { return m_bOverflow; }
    void SetCRC(unsigned int crc) { m_crc = crc; }
    void EnableCRC(bool enable) { m_bCRCEnabled = enable; }
    bool IsCRCEnabled() const { return m_bCRCEnabled; }
    int GetCRCPosition() const { return m_crcPosition; }
    void SetCRCPosition(int position) { m_crcPosition = position; }
    // A flag the connection layer and the replication visitor keep with the stream.
    bool GetSendFlag() const { return m_bSend; }
    void SetSendFlag(bool send) { m_bSend = send; }

private:
    // Advances the position by count bits; false (and the overflow flag set) when they do not fit.
    bool Reserve(int count);
    void StoreBits(int at, unsigned int value, int count);

    unsigned char* m_pBuffer;
    int m_capacity;
    int m_position;
    mutable unsigned int m_crc;
    bool m_bCRCEnabled;
    bool m_bSend;
    bool m_bOverflow;
    mutable int m_crcPosition;
};
