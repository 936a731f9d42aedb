/*
 * Draws a made-up font into memory the caller supplies, then measures and locates characters from
 * that memory. OSInitFont writes a header, one width byte per glyph and a 4-bit sheet, and keeps
 * the pointer in g_font. OSGetFontWidth and OSGetFontTexture turn a character into a glyph index
 * through Glyph, and that index selects both the width byte and the sheet cell. The caller's
 * memory must therefore stay alive and in place while the font is in use.
 */
#include "platform/romfont/ROMFont.h"

#include "platform/romfont/ROMFontControl.h"

#include <cstring>

namespace {

constexpr std::uint16_t kFirstChar = 0x20;
constexpr std::uint16_t kLastChar = 0xFF;
constexpr std::uint16_t kColumns = 16;
constexpr std::uint16_t kFormatI4 = 0;
// Glyphs: the single-byte characters, then the full-width glyph, then the invalid glyph ('?').
constexpr std::uint32_t kSingleGlyphs = kLastChar - kFirstChar + 1;
constexpr std::uint32_t kWideGlyph = kSingleGlyphs;
constexpr std::uint32_t kGlyphCount = kSingleGlyphs + 1;
// 225 glyphs in 16 columns round up to (225 + 15) / 16 = 15 rows.
constexpr std::uint16_t kRows = (kGlyphCount + kColumns - 1) / kColumns;

struct Font
{
    // Copied into the header by OSInitFont, so a change affects how text is split only after the
    // next decode.
    std::uint16_t encoding = OS_FONT_ENCODE_ANSI;
    bool failInit = false;
    int initCount = 0;
    // Points into the caller's memory and is not owned; null until a decode succeeds.
    const OSFontHeader* font = nullptr;
};

Font g_font;

// Lead bytes of two-byte Shift-JIS characters; the gap from 0xA0 to 0xDF stays single-byte.
bool IsLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// The glyph of the character at s and the length of that character in bytes.
std::uint32_t Glyph(const OSFontHeader& font, const unsigned char* s, int* length)
{
    *length = 1;
    // A lead byte right before the terminator counts as a single byte, otherwise the caller would
    // step past the end of the string.
    if (font.encoding == OS_FONT_ENCODE_SJIS && IsLeadByte(s[0]) && s[1] != 0) {
        *length = 2;
        return kWideGlyph;
    }
    // With the range 0x20 to 0xFF, only codes below 0x20 end up here; '?' gives index 0x3F - 0x20
    // = 31.
    if (s[0] < font.firstChar || s[0] > font.lastChar) {
        return font.invalidChar - font.firstChar;
    }
    return s[0] - font.firstChar;
}

// A glyph's pattern: its frame, and its character code's bits along the middle row.
bool Ink(std::uint32_t glyph, int x, int y, int width)
{
    if (x >= width - 1) {
        return false;
    }
    if (x == 1 || x == width - 2 || y == 2 || y == platform::romfont::kCellHeight - 3) {
        return true;
    }
    // The bits are those of the glyph index: 'A' is 33, bits 0 and 5, so columns 0, 5 and 8 of row
    // 12 are set besides the frame.
    return y == platform::romfont::kCellHeight / 2 && ((glyph >> (x % 8)) & 1) != 0;
}

std::int32_t WidthOf(std::uint32_t glyph)
{
    // Must come first: 224 + 0x20 is 0x100, which the cast below would cut to 0, giving width 0.
    if (glyph == kWideGlyph) {
        return platform::romfont::kCellWidth;
    }
    return platform::romfont::GlyphWidth(static_cast<unsigned char>(glyph + kFirstChar));
}

} // namespace

std::uint16_t OSGetFontEncode()
{
    return g_font.encoding;
}

BOOL OSInitFont(OSFontHeader* fontData)
{
    // Counted before the checks, so refused calls count too.
    ++g_font.initCount;
    if (fontData == nullptr || g_font.failInit) {
        return 0;
    }
    const std::uint32_t sheetWidth = kColumns * platform::romfont::kCellWidth;
    const std::uint32_t sheetHeight = kRows * platform::romfont::kCellHeight;
    OSFontHeader header{};
    header.encoding = g_font.encoding;
    header.firstChar = kFirstChar;
    header.lastChar = kLastChar;
    header.invalidChar = '?';
    header.ascent = platform::romfont::kAscent;
    header.descent = platform::romfont::kDescent;
    header.leading = platform::romfont::kLeading;
    header.cellWidth = platform::romfont::kCellWidth;
    header.cellHeight = platform::romfont::kCellHeight;
    header.sheetFormat = kFormatI4;
    header.sheetWidth = static_cast<std::uint16_t>(sheetWidth);
    header.sheetHeight = static_cast<std::uint16_t>(sheetHeight);
    header.sheetColumns = kColumns;
    header.sheetRows = kRows;
    header.widthOffset = sizeof(OSFontHeader);
    // Rounds up to a multiple of 32: 40 + 225 + 31 = 296 becomes 288. The sheet's address is
    // aligned only if fontData is.
    header.sheetOffset = (header.widthOffset + kGlyphCount + 31) & ~31u;
    header.glyphCount = kGlyphCount;
    static_assert(((sizeof(OSFontHeader) + kGlyphCount + 31) & ~31u) + kColumns * 24 * kRows * 24 / 2 <=
                      OS_FONT_SIZE_ANSI,
                  "the font fits the smaller size");

    auto* base = reinterpret_cast<unsigned char*>(fontData);
    std::memcpy(base, &header, sizeof header);
    for (std::uint32_t g = 0; g < kGlyphCount; ++g) {
        base[header.widthOffset + g] = static_cast<unsigned char>(WidthOf(g));
    }
    // I4: two texels a byte, the left one in the high nibble, rows top to bottom.
    unsigned char* sheet = base + header.sheetOffset;
    // The drawing below only sets bits, so whatever the caller's memory held must be cleared
    // first.
    std::memset(sheet, 0, sheetWidth * sheetHeight / 2);
    for (std::uint32_t g = 0; g < kGlyphCount; ++g) {
        // 'A', glyph 33, sits in column 1 of row 2, so its cell starts at texel (24, 48).
        const std::uint32_t cx = (g % kColumns) * platform::romfont::kCellWidth;
        const std::uint32_t cy = (g / kColumns) * platform::romfont::kCellHeight;
        const int width = WidthOf(g);
        for (int y = 0; y < platform::romfont::kCellHeight; ++y) {
            for (int x = 0; x < width; ++x) {
                if (!Ink(g, x, y, width)) {
                    continue;
                }
                const std::uint32_t texel = (cy + y) * sheetWidth + cx + x;
                sheet[texel / 2] |= (texel % 2) == 0 ? 0xF0 : 0x0F;
            }
        }
    }
    g_font.font = fontData;
    return 1;
}

const char* OSGetFontWidth(const char* string, std::int32_t* width)
{
    const auto* s = reinterpret_cast<const unsigned char*>(string);
    if (g_font.font == nullptr || s[0] == 0) {
        if (width != nullptr) {
            *width = 0;
        }
        // Without a font the text still advances a byte at a time, and at the terminator it stays
        // put, so callers can detect the end.
        return s[0] == 0 ? string : string + 1;
    }
    int length = 1;
    const std::uint32_t glyph = Glyph(*g_font.font, s, &length);
    if (width != nullptr) {
        *width = reinterpret_cast<const unsigned char*>(g_font.font)[g_font.font->widthOffset + glyph];
    }
    return string + length;
}

const char* OSGetFontTexture(const char* string, void** image, std::int32_t* x, std::int32_t* y, std::int32_t* width)
{
    const char* next = OSGetFontWidth(string, width);
    // next equal to string means the end of the text; image, x and y are then left unwritten.
    if (g_font.font == nullptr || next == string) {
        return next;
    }
    int length = 1;
    const std::uint32_t glyph = Glyph(*g_font.font, reinterpret_cast<const unsigned char*>(string), &length);
    const OSFontHeader& font = *g_font.font;
    if (image != nullptr) {
        *image = const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(&font) + font.sheetOffset);
    }
    if (x != nullptr) {
        *x = static_cast<std::int32_t>((glyph % font.sheetColumns) * font.cellWidth);
    }
    if (y != nullptr) {
        *y = static_cast<std::int32_t>((glyph / font.sheetColumns) * font.cellHeight);
    }
    return next;
}

void platform::romfont::Reset()
{
    g_font = Font{};
}

void platform::romfont::SetEncode(std::uint16_t encoding)
{
    g_font.encoding = encoding;
}

void platform::romfont::FailInitFont(bool fail)
{
    g_font.failInit = fail;
}

int platform::romfont::InitFontCount()
{
    return g_font.initCount;
}

// 5 and 8 share no factor, so eight consecutive codes above the space get eight different widths.
// 'A' is 65 * 5 = 325, and 325 % 8 = 5 gives 14.
std::int32_t platform::romfont::GlyphWidth(unsigned char c)
{
    if (c < kFirstChar) {
        return 0;
    }
    if (c == ' ') {
        return 7;
    }
    // Narrow and wide letters alike: 9 to 16 pixels.
    return 9 + (c * 5) % 8;
}
