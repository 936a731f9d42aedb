/*
 * Scans a caller's text with one forward-moving cursor. Next, NextAny and ValueAny first step over
 * the characters to skip, then search or copy from there; a search that fails leaves the cursor
 * after the skipped part. Every loop stops at the terminator, which InSet never reports as a
 * member of a set.
 */
#include "core/text/cParser.h"

#include "core/text/cStringUtil.h"

// m_pPos is initialised from m_pStart, so m_pStart must stay declared before it in the class.
cParser::cParser(const char* text, bool ignoreCase)
    : m_bIgnoreCase(ignoreCase), m_pStart(text != nullptr ? text : ""), m_pPos(m_pStart)
{
}

bool cParser::InSet(char c, const char* set)
{
    if (c == 0 || set == nullptr) {
        return false;
    }
    for (; *set != 0; ++set) {
        if (*set == c) {
            return true;
        }
    }
    return false;
}

void cParser::Skip(const char* skip)
{
    while (InSet(*m_pPos, skip)) {
        ++m_pPos;
    }
}

int cParser::MatchAt(const char* at, const char* token) const
{
    int i = 0;
    for (; token[i] != 0; ++i) {
        if (at[i] == 0) {
            return -1;
        }
        // Cast to unsigned char so that characters from 0x80 up are not passed on as negative
        // numbers.
        const bool same = m_bIgnoreCase ? cToLower(static_cast<unsigned char>(at[i])) ==
                                              cToLower(static_cast<unsigned char>(token[i]))
                                        : at[i] == token[i];
        if (!same) {
            return -1;
        }
    }
    // An empty token gives 0, which is a match; callers therefore test for a negative result, not
    // for zero.
    return i;
}

bool cParser::Next(const char* token, const char* skip, bool anchored)
{
    Skip(skip);
    if (token == nullptr) {
        return false;
    }
    if (anchored) {
        const int length = MatchAt(m_pPos, token);
        if (length < 0) {
            return false;
        }
        m_pPos += length;
        return true;
    }
    // Every start is tried, so a partial match (the "--" of "--->") never hides the real one.
    for (const char* at = m_pPos;; ++at) {
        // Tried before the end check, so an empty token still matches at the terminator.
        const int length = MatchAt(at, token);
        if (length >= 0) {
            m_pPos = at + length;
            return true;
        }
        if (*at == 0) {
            return false;
        }
    }
}

char cParser::NextAny(const char* delimiters, const char* skip)
{
    Skip(skip);
    for (const char* at = m_pPos; *at != 0; ++at) {
        if (InSet(*at, delimiters)) {
            m_pPos = at + 1;
            return *at;
        }
    }
    return 0;
}

char cParser::ValueAny(char* buffer, int size, const char* delimiters, const char* skip)
{
    Skip(skip);
    const bool canWrite = buffer != nullptr && size > 0;
    int kept = 0;
    while (*m_pPos != 0 && !InSet(*m_pPos, delimiters)) {
        // Reading goes on when the buffer is full, so the cursor still ends at the delimiter. Size
        // 3 on "name=5" with delimiter "=" stores "na" and returns '='.
        if (canWrite && kept < size - 1) {
            buffer[kept++] = *m_pPos;
        }
        ++m_pPos;
    }
    if (canWrite) {
        buffer[kept] = 0;
    }
    return *m_pPos;
}
