#pragma once
// Bounded writer over a caller's wide buffer: appends while there is room before the last slot and
// keeps the text terminated after every append.

class cStringBufferW
{
public:
    // Writes nothing; size is the buffer's capacity in characters, terminator included.
    cStringBufferW(char16_t* buffer, int size);

    // Appends the text as far as it fits, then terminates; null appends and writes nothing.
    cStringBufferW& operator<<(const char16_t* text);
    // Appends one character if it fits, then terminates.
    cStringBufferW& operator<<(char16_t c);
    // Appends count bytes of text, each widened to the character of the same code (0x00-0xFF to
    // U+0000-U+00FF), as far as they fit, then terminates; null appends and writes nothing.
    cStringBufferW& AppendBytes(const char* text, int count);
    // Moves past text already written at the position (never past the last slot) and terminates there.
    void SkipToEnd();

    // Where the next character goes, for callers that write in place and then call SkipToEnd.
    char16_t* GetPosition() const { return m_pPos; }
    // Characters from the position to the end of the buffer, the last slot included.
    int GetRoom() const { return static_cast<int>(m_pEnd - m_pPos); }

private:
    char16_t* m_pPos;
    char16_t* m_pEnd;
};
