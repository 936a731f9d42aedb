#pragma once
// The form in which objects name the files they need: a 256-byte text made printf-style.

#include "core/text/cStringUtil.h"

// A file path of at most 255 characters, always terminated.
class cFilename
{
public:
    static constexpr int kSize = 256;

    // The empty path.
    cFilename() { m_text[0] = 0; }
    // Formats the path; a null format gives the empty path, a longer result is cut to 255 characters.
    explicit cFilename(const char* format, ...) SNOW_PRINTF_FORMAT(2, 3);

    const char* Get() const { return m_text; }
    operator const char*() const { return m_text; }

private:
    char m_text[kSize];
};
