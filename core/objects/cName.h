#pragma once
// Short object names: at most 19 characters in a 20-byte zero-filled text, with length and hash.

#include "core/text/cStringUtil.h"

class cReadBlock;
class cOutStream;
class cInStream;

// The name of a resource or script object. Every byte after the last character is zero, so two
// names compare equal byte for byte when their texts are equal.
class cName
{
public:
    // Bytes of the text field; the last one is always the terminator.
    static constexpr int kSize = 20;
    static constexpr int kMaxLength = kSize - 1;

    // The empty name: length 0, hash 0.
    cName();

    // Formats, keeps at most 19 characters and hashes them; a null format gives the empty name.
    void Set(const char* format, ...) SNOW_PRINTF_FORMAT(2, 3);
    // Stores text literally (never as a format): names from data, streams and generators.
    void SetText(const char* text) { Set("%s", text != nullptr ? text : ""); }

    const char* Get() const { return m_text; }
    int GetLength() const { return m_length; }
    unsigned short GetHash() const { return m_hash; }
    bool IsEmpty() const { return m_length == 0; }

    // Reads the 28-byte record of a data file; length and hash are taken as stored. False, the name
    // unchanged, when the file ends inside the record.
    bool Read(cReadBlock& block);
    // Bit-stream form: the length (16-bit compact), then 8 bits per character.
    void Write(cOutStream& stream) const;
    void Read(cInStream& stream);

    // The 16-bit hash of a text: characters as signed bytes, times 7 at even and 3 at odd positions.
    static unsigned short Hash(const char* text, int length);

    // Same length, then same hash, then the same 20 text bytes (the bytes past the terminator included, as
    // names read from data keep them).
    friend bool operator==(const cName& a, const cName& b);

private:
    char m_text[kSize];
    short m_length;
    unsigned short m_hash;
};
