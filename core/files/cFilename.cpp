/*
 * Formats a path into the object's own buffer, emptied first so that a null format leaves a valid
 * text.
 */
#include "core/files/cFilename.h"

#include <cstdarg>

cFilename::cFilename(const char* format, ...)
{
    m_text[0] = 0;
    if (format == nullptr) {
        return;
    }
    va_list args;
    va_start(args, format);
    cStrFormatV(m_text, kSize, format, args);
    va_end(args);
    m_text[kSize - 1] = 0;
}
