#pragma once
// Cursor over a narrow text for small hand-written readers (XML, text formatting). The text is not
// copied and must outlive the parser. The position never moves past the terminator.

class cParser
{
public:
    // A parser at the start of text; null reads as the empty text. ignoreCase folds ASCII case in Next.
    explicit cParser(const char* text, bool ignoreCase = false);

    // Skips characters of skip, then matches token: right there when anchored, else at its first
    // occurrence. On a match the position moves past the token and the result is true; otherwise the
    // position stays after the skipped characters. A null token never matches; an empty one always does.
    bool Next(const char* token, const char* skip = nullptr, bool anchored = false);
    // Skips characters of skip, then moves just past the first character of delimiters and returns it;
    // at the end of the text returns 0 with the position after the skipped characters.
    char NextAny(const char* delimiters, const char* skip = nullptr);
    // Skips characters of skip, then copies into buffer up to a character of delimiters (not consumed)
    // or the end; keeps at most size - 1 characters (the rest are consumed and dropped) and always
    // terminates. Returns the delimiter found, or 0 at the end of the text.
    char ValueAny(char* buffer, int size, const char* delimiters, const char* skip = nullptr);

    // The character at the position (0 at the end).
    char Peek() const { return *m_pPos; }
    // Returns the character at the position and moves past it; 0 and no move at the end.
    char Get() { return *m_pPos != 0 ? *m_pPos++ : 0; }
    bool AtEnd() const { return *m_pPos == 0; }
    const char* GetStart() const { return m_pStart; }
    const char* GetPosition() const { return m_pPos; }
    // Moves the cursor back to a position taken from GetPosition of this parser.
    void SetPosition(const char* position) { m_pPos = position; }
    bool IsIgnoringCase() const { return m_bIgnoreCase; }

    // Whether c is a character of set; 0 never is, and a null set holds nothing.
    static bool InSet(char c, const char* set);

private:
    void Skip(const char* skip);
    // Length of token when it matches at, else -1.
    int MatchAt(const char* at, const char* token) const;

    bool m_bIgnoreCase;
    const char* m_pStart;
    const char* m_pPos;
};
