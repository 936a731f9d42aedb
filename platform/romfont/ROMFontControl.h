#pragma once
// Test controls of the ROM font stand-in. Nothing in the engine calls these.

#include "platform/romfont/ROMFont.h"

namespace platform::romfont {

// Back to the start: the ANSI encoding, OSInitFont succeeding, no font decoded.
void Reset();
void SetEncode(std::uint16_t encoding);
// While set, OSInitFont fails and decodes nothing.
void FailInitFont(bool fail);
// OSInitFont calls since Reset.
int InitFontCount();

// The font's metrics (the same for both encodings).
constexpr std::uint16_t kCellWidth = 24;
constexpr std::uint16_t kCellHeight = 24;
constexpr std::uint16_t kAscent = 19;
constexpr std::uint16_t kDescent = 5;
constexpr std::uint16_t kLeading = 26;
// The advance of a single-byte character of the font, 0x20 to 0xFF (0 below; the font draws those with
// the glyph of '?').
std::int32_t GlyphWidth(unsigned char c);

} // namespace platform::romfont
