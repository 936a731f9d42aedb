#pragma once
// Host stand-in for the console's built-in (ROM) font. The font is this stand-in's own: glyphs of the
// printable single-byte characters 0x20 to 0xFF (and, in the Japanese encoding, one full-width glyph for
// every two-byte character), each cell an I4 image on one texture sheet, with widths that differ from
// character to character. OSInitFont decodes it into the caller's memory: the header below, then the width
// table, then the sheet.

#include <cstdint>

using BOOL = int;

// Character encodings of OSGetFontEncode.
constexpr std::uint16_t OS_FONT_ENCODE_ANSI = 0;
constexpr std::uint16_t OS_FONT_ENCODE_SJIS = 1;

// Bytes the decoded font needs, by encoding.
constexpr std::uint32_t OS_FONT_SIZE_ANSI = 0x20120;
constexpr std::uint32_t OS_FONT_SIZE_SJIS = 0x120F00;

// The decoded font's header, at the start of the memory given to OSInitFont.
struct OSFontHeader
{
    std::uint16_t encoding;
    std::uint16_t firstChar;   // first single-byte character with a glyph
    std::uint16_t lastChar;    // last single-byte character with a glyph
    std::uint16_t invalidChar; // glyph of characters outside the font
    std::uint16_t ascent;      // pixels above the reference line
    std::uint16_t descent;     // pixels below it
    std::uint16_t leading;     // pixels from one line to the next
    std::uint16_t cellWidth;
    std::uint16_t cellHeight;
    std::uint16_t sheetFormat; // texture format of the sheet (I4)
    std::uint16_t sheetWidth;  // sheet size in texels
    std::uint16_t sheetHeight;
    std::uint16_t sheetColumns; // cells per sheet row
    std::uint16_t sheetRows;
    std::uint32_t widthOffset; // bytes from the header to the width table (one byte per glyph)
    std::uint32_t sheetOffset; // bytes from the header to the sheet (32-byte aligned)
    std::uint32_t glyphCount;
};

// The console's font encoding (set for tests through ROMFontControl.h).
std::uint16_t OSGetFontEncode();
// Decodes the font of the current encoding into fontData, which holds OS_FONT_SIZE_ANSI or
// OS_FONT_SIZE_SJIS bytes (32-byte aligned); the font is then the one the calls below use. False when it
// cannot.
BOOL OSInitFont(OSFontHeader* fontData);
// The advance in pixels of the character string starts with; returns the text after that character (one
// byte, or two for a Japanese full-width character). Without a decoded font the width is 0.
const char* OSGetFontWidth(const char* string, std::int32_t* width);
// The sheet of the character string starts with, its cell's top-left texel and its advance in pixels;
// returns the text after that character.
const char* OSGetFontTexture(const char* string, void** image, std::int32_t* x, std::int32_t* y, std::int32_t* width);
