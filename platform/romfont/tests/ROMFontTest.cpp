/*
 * Decodes the font into static buffers and checks what the text calls report against the header
 * and GlyphWidth, first in the ANSI encoding, then in Shift-JIS after a refused decode. The text
 * calls depend on the last successful OSInitFont, so each test starts from Reset, and the closing
 * Reset drops the pointer into its buffer.
 */
#include "platform/romfont/ROMFont.h"
#include "platform/romfont/ROMFontControl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The alignment matters because OSInitFont aligns the sheet relative to this address.
struct alignas(32) FontMemory
{
    unsigned char bytes[OS_FONT_SIZE_ANSI];
};

TEST(ROMFont, DecodesItsOwnFontAndMeasuresCharacters)
{
    platform::romfont::Reset();
    EXPECT_EQ(OSGetFontEncode(), OS_FONT_ENCODE_ANSI);
    static FontMemory memory;
    auto* font = reinterpret_cast<OSFontHeader*>(memory.bytes);
    ASSERT_TRUE(OSInitFont(font));
    EXPECT_EQ(font->cellWidth, platform::romfont::kCellWidth);
    EXPECT_EQ(font->ascent, platform::romfont::kAscent);
    EXPECT_EQ(font->sheetOffset % 32, 0u);

    std::int32_t width = 0;
    const char* text = "Ab";
    const char* next = OSGetFontWidth(text, &width);
    EXPECT_EQ(next, text + 1);
    EXPECT_EQ(width, platform::romfont::GlyphWidth('A'));
    void* sheet = nullptr;
    std::int32_t s = -1;
    std::int32_t t = -1;
    next = OSGetFontTexture(text + 1, &sheet, &s, &t, &width);
    EXPECT_EQ(next, text + 2);
    EXPECT_EQ(sheet, memory.bytes + font->sheetOffset);
    // 'b' is glyph 66: column 2 and row 4, so the cell starts at (48, 96).
    EXPECT_EQ(s, (('b' - 0x20) % 16) * platform::romfont::kCellWidth);
    EXPECT_EQ(t, (('b' - 0x20) / 16) * platform::romfont::kCellHeight);
    // Characters outside the font take the invalid glyph's width.
    OSGetFontWidth("\x01", &width);
    EXPECT_EQ(width, platform::romfont::GlyphWidth('?'));
    platform::romfont::Reset();
}

TEST(ROMFont, TheJapaneseEncodingAndAFailingInit)
{
    platform::romfont::Reset();
    static FontMemory memory;
    auto* font = reinterpret_cast<OSFontHeader*>(memory.bytes);
    platform::romfont::FailInitFont(true);
    EXPECT_FALSE(OSInitFont(font));
    std::int32_t width = -1;
    OSGetFontWidth("A", &width);
    EXPECT_EQ(width, 0);
    platform::romfont::FailInitFont(false);
    platform::romfont::SetEncode(OS_FONT_ENCODE_SJIS);
    ASSERT_TRUE(OSInitFont(font));
    // Split in two because a hex escape takes every hex digit that follows, and the A would join
    // the second byte.
    const char* text = "\x82\xA0"
                       "A";
    EXPECT_EQ(OSGetFontWidth(text, &width), text + 2);
    EXPECT_EQ(width, platform::romfont::kCellWidth);
    // The refused call counts as well.
    EXPECT_EQ(platform::romfont::InitFontCount(), 2);
    platform::romfont::Reset();
}

} // namespace
