#pragma once
// Fixed-capacity wide string: 256 16-bit characters of storage, at most 255 characters, always terminated.

#include "core/text/cStringUtil.h"

class cInStream;

class cStrW
{
public:
    static constexpr int kSize = 256;

    // The empty text.
    cStrW() { m_text[0] = 0; }
    // A copy of text, cut at 255 characters; null gives the empty text.
    explicit cStrW(const char16_t* text) { Set(text); }

    // Replaces the text with a copy of text, cut at 255 characters; null gives the empty text.
    cStrW& Set(const char16_t* text)
    {
        cStrCopy(m_text, text, kSize);
        return *this;
    }

    // Reads a length (unsigned 16-bit, compact) and that many 16-bit characters; characters past the
    // capacity are read and dropped, so the stream stays in step whatever the length.
    void Read(cInStream& stream);

    const char16_t* c_str() const { return m_text; }
    operator const char16_t*() const { return m_text; }
    // The storage, for callers that write kSize characters at most and keep it terminated.
    char16_t* GetBuffer() { return m_text; }
    int Length() const { return cStrLength(m_text); }
    bool IsEmpty() const { return m_text[0] == 0; }

    // cStrCompare against another text.
    int Compare(const char16_t* other, bool ignoreCase = false) const { return cStrCompare(m_text, other, ignoreCase); }
    bool operator==(const cStrW& other) const { return Compare(other.m_text) == 0; }
    bool operator==(const char16_t* other) const { return Compare(other) == 0; }

private:
    char16_t m_text[kSize];
};

static_assert(sizeof(cStrW) == cStrW::kSize * sizeof(char16_t), "cStrW is its storage and nothing else");
