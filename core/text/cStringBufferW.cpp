#include "core/text/cStringBufferW.h"

#include "core/text/cStringUtil.h"

cStringBufferW::cStringBufferW(char16_t* buffer, int size)
    : m_pPos(buffer), m_pEnd(buffer != nullptr && size > 0 ? buffer + size : buffer)
{
}

cStringBufferW& cStringBufferW::operator<<(const char16_t* text)
{
    if (text == nullptr) {
        return *this;
    }
    for (; *text != 0 && m_pEnd - m_pPos > 1; ++text) {
        *m_pPos++ = *text;
    }
    // An empty buffer (size 0) has no slot for even the terminator.
    if (m_pEnd - m_pPos > 0) {
        *m_pPos = 0;
    }
    return *this;
}

cStringBufferW& cStringBufferW::operator<<(char16_t c)
{
    if (m_pEnd - m_pPos > 1) {
        *m_pPos++ = c;
    }
    if (m_pEnd - m_pPos > 0) {
        *m_pPos = 0;
    }
    return *this;
}

cStringBufferW& cStringBufferW::AppendBytes(const char* text, int count)
{
    if (text == nullptr) {
        return *this;
    }
    for (int i = 0; i < count && m_pEnd - m_pPos > 1; ++i) {
        *m_pPos++ = cWidenByte(text[i]);
    }
    if (m_pEnd - m_pPos > 0) {
        *m_pPos = 0;
    }
    return *this;
}

void cStringBufferW::SkipToEnd()
{
    if (m_pEnd - m_pPos <= 0) {
        return;
    }
    while (m_pEnd - m_pPos > 1 && *m_pPos != 0) {
        ++m_pPos;
    }
    *m_pPos = 0;
}
