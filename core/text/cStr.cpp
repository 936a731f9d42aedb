/*
 * Builds formatted text in a fixed buffer of kSize bytes inside the object. The variadic functions
 * only wrap SetV and AppendV, and each path that writes the buffer sets its last byte to zero, so
 * the text is always terminated.
 */
#include "core/text/cStr.h"

#include "core/files/cReadBlock.h"

#include <cstring>

cStr::cStr(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    SetV(format, args);
    va_end(args);
}

cStr& cStr::Set(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    SetV(format, args);
    va_end(args);
    return *this;
}

cStr& cStr::Append(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendV(format, args);
    va_end(args);
    return *this;
}

cStr& cStr::SetV(const char* format, va_list args)
{
    cStrFormatV(m_text, kSize, format, args);
    m_text[kSize - 1] = 0;
    return *this;
}

cStr& cStr::AppendV(const char* format, va_list args)
{
    if (format != nullptr) {
        cStrAppendV(m_text, kSize, format, args);
        m_text[kSize - 1] = 0;
    }
    return *this;
}

bool cStr::Read(cReadBlock& block)
{
    // Read into a local buffer first, so a short read leaves the current text unchanged.
    char stored[kSize];
    if (block.GetFile().Read(stored, kSize) != kSize) {
        return false;
    }
    std::memcpy(m_text, stored, kSize);
    m_text[kSize - 1] = 0;
    return true;
}
