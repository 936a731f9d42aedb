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
    // Counted first, so that the copy is a plain loop over what fits before the last slot.
    const long long fits = static_cast<long long>(m_pEnd - m_pPos) - 1;
    const int n = count <= 0 || fits <= 0 ? 0 : (count < fits ? count : static_cast<int>(fits));
    for (int i = 0; i < n; ++i) {
        m_pPos[i] = cWidenByte(text[i]);
    }
    m_pPos += n;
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
