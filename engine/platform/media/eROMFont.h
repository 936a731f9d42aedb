#pragma once
// Text in the console's built-in font, for the disc-error screen. For now the text is formatted
// and noted, not drawn; the printer grows here later.

#include "core/text/cStringUtil.h"

class eROMFont
{
public:
    // Capacity of the formatting buffer, terminator included.
    static constexpr int kBufferSize = 1024;

    // Formats printf-style and prints the text centred on the screen, line by line.
    static void Print(const char* format, ...) SNOW_PRINTF_FORMAT(1, 2);
};
