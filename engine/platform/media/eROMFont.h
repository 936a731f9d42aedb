#pragma once
// Text in the console's built-in (ROM) font, without any game data: the disc-error screen prints its
// message with it, centred on the screen line by line. The decoded font borrows the video layer's
// auxiliary memory after whatever the safety screen keeps there. Draws directly with the graphics
// processor and leaves the render state to its caller. Main thread only.

#include "core/text/cStringUtil.h"
#include "platform/romfont/ROMFont.h"

class eROMFont
{
public:
    // Capacity of the formatting buffer, terminator included.
    static constexpr int kBufferSize = 1024;

    // Formats printf-style (cut to the buffer) and prints the text centred on the screen, line by line.
    static void Print(const char* format, ...) SNOW_PRINTF_FORMAT(1, 2);
    // Decodes the font into the auxiliary memory and sets the render state and the screen's projection.
    static void BeginPrint();
    // One string with its left edge at x and its reference line at y (screen units from the centre, y up);
    // returns the width printed in pixels, rounded up.
    static int PrintString(short x, short y, const char* text);
    // One character quad at (x, y) in sixteenths of a pixel from texel (s, t) of the current sheet.
    static void DrawFontChar(int x, int y, int s, int t);

    // The decoded font; null when there is none.
    static OSFontHeader* s_pFontData;
    static void* s_pLastSheet;
    // The cell width in sixteenths of a pixel.
    static short s_nFontSize;
    static short s_nFontSpace;
};
