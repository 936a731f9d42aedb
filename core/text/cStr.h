#pragma once
// Fixed-capacity narrow string: 256 bytes of storage, at most 255 characters, always terminated.
// Never allocates; formatting that does not fit is cut.

#include "core/text/cStringUtil.h"

class cReadBlock;

class cStr
{
public:
    static constexpr int kSize = 256;

    // The empty text.
    cStr() { m_text[0] = 0; }
    // Formats printf-style; a null format gives the empty text.
    explicit cStr(const char* format, ...) SNOW_PRINTF_FORMAT(2, 3);

    // Replaces the text with the formatted result; a null format gives the empty text.
    cStr& Set(const char* format, ...) SNOW_PRINTF_FORMAT(2, 3);
    // Formats behind the current text with the room left; a null format changes nothing.
    cStr& Append(const char* format, ...) SNOW_PRINTF_FORMAT(2, 3);
    // va_list forms of Set and Append.
    cStr& SetV(const char* format, va_list args);
    cStr& AppendV(const char* format, va_list args);

    // Reads the 256 stored bytes from the block's file. A short read fails and leaves the text as it
    // was; the last byte is always made the terminator, whatever the file holds.
    bool Read(cReadBlock& block);

    const char* c_str() const { return m_text; }
    operator const char*() const { return m_text; }
    // The storage, for callers that write kSize bytes at most and keep it terminated.
    char* GetBuffer() { return m_text; }
    int Length() const { return cStrLength(m_text); }
    bool IsEmpty() const { return m_text[0] == 0; }

    // cStrCompare against another text.
    int Compare(const char* other, bool ignoreCase = false) const { return cStrCompare(m_text, other, ignoreCase); }
    bool operator==(const cStr& other) const { return Compare(other.m_text) == 0; }
    bool operator==(const char* other) const { return Compare(other) == 0; }

private:
    char m_text[kSize];
};

static_assert(sizeof(cStr) == cStr::kSize, "cStr is its storage and nothing else");
