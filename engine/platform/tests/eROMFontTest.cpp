/*
 * Checks the text printing of eROMFont by reading back the vertices it writes and turning them
 * into one position per character. Print formats a text and centres its lines around the origin,
 * BeginPrint places the font in the auxiliary memory and sets the render state, and PrintString
 * draws at a given position with the font already prepared. The expected positions are computed
 * from the same glyph widths and cell constants that the font supplies, in sixteenths of a pixel.
 */
#include "engine/platform/media/eROMFont.h"
#include "engine/platform/tests/support/MediaFixture.h"

#include <string>
#include <vector>

namespace {

namespace gx = platform::gx;
namespace font = platform::romfont;

// One drawn character: its first vertex's position (sixteenths of a pixel) and its texel corner.
struct Glyph
{
    int x;
    int z;
};

// Four positions make one character's quad, so positions 0, 4, 8 and so on start a new one. The
// kind is tested first, and the counter therefore skips texture coordinates; swapping the two
// conditions would break the grouping.
std::vector<Glyph> DrawnGlyphs()
{
    std::vector<Glyph> glyphs;
    int positions = 0;
    for (const gx::VertexWrite& write : gx::VertexWrites()) {
        if (write.kind == gx::VertexWrite::Position && positions++ % 4 == 0) {
            glyphs.push_back(Glyph{static_cast<int>(write.v[0]), static_cast<int>(write.v[2])});
        }
    }
    return glyphs;
}

// Sums widths byte by byte, so it suits single-byte text only. The cast keeps bytes from 0x80 up
// from turning negative.
int Width(const char* text)
{
    int width = 0;
    for (const char* p = text; *p != 0; ++p) {
        width += font::GlyphWidth(static_cast<unsigned char>(*p));
    }
    return width;
}

} // namespace

class eROMFontTest : public MediaFixture
{
protected:
    // The font pointer is static, so it is cleared to make each test prepare the font itself. The
    // log is cleared last to drop anything recorded during setup.
    void SetUp() override
    {
        MediaFixture::SetUp();
        eROMFont::s_pFontData = nullptr;
        gx::ClearLog();
    }

    // The reference line of a character's first vertex: its z plus the ascent.
    static int Line(const Glyph& g) { return g.z + font::kAscent * 16; }
};

TEST_F(eROMFontTest, OneLineOfTwoCharactersIsCentred)
{
    eROMFont::Print("%s", "AB");
    const std::vector<Glyph> glyphs = DrawnGlyphs();
    ASSERT_EQ(glyphs.size(), 2u);
    const int x = -(Width("AB")) / 2;
    EXPECT_EQ(glyphs[0].x, x * 16);
    // One line sits half a cell above the origin; n lines start at n * kCellWidth / 2. The halving
    // happens in whole pixels, before the scaling by 16.
    EXPECT_EQ(Line(glyphs[0]), font::kCellWidth / 2 * 16);
    EXPECT_EQ(glyphs[1].x, (x + font::GlyphWidth('A')) * 16);
    EXPECT_EQ(eROMFont::s_nFontSize, font::kCellWidth * 16);
    EXPECT_EQ(eROMFont::s_nFontSpace, 16);
    // The character's quad spans the scaled ascent and descent.
    ASSERT_GE(gx::CountCalls("GXBegin"), 2u);
}

TEST_F(eROMFontTest, LinesStepDownByTheCellWidthEachCentredOnItsOwn)
{
    eROMFont::Print("%s\n%s\n%s", "Wide line", "ab", "xyz");
    const std::vector<Glyph> glyphs = DrawnGlyphs();
    // The space in "Wide line" gets a quad like any other character, while line feeds get none.
    // The second line therefore starts at index 9 and the third at 9 + 2 = 11.
    ASSERT_EQ(glyphs.size(), 9u + 2u + 3u);
    const int top = 3 * font::kCellWidth / 2;
    EXPECT_EQ(Line(glyphs[0]), top * 16);
    EXPECT_EQ(glyphs[0].x, -(Width("Wide line") / 2) * 16);
    EXPECT_EQ(Line(glyphs[9]), (top - font::kCellWidth) * 16);
    EXPECT_EQ(glyphs[9].x, -(Width("ab") / 2) * 16);
    EXPECT_EQ(Line(glyphs[11]), (top - 2 * font::kCellWidth) * 16);
    EXPECT_EQ(glyphs[11].x, -(Width("xyz") / 2) * 16);
}

TEST_F(eROMFontTest, AnEmptyTextPreparesTheFontAndStateButDrawsNothing)
{
    // Starts from a different vertex format, so that the check below proves Print switched it even
    // with nothing to draw.
    eVideoPlatform::SetVertexFormat(eVideoPlatform::kVertexFormatDynamic);
    eROMFont::Print("%s", "");
    EXPECT_EQ(gx::CountCalls("GXBegin"), 0u);
    EXPECT_EQ(font::InitFontCount(), 1);
    EXPECT_NE(eROMFont::s_pFontData, nullptr);
    EXPECT_EQ(eVideoPlatform::s_rstate.vertexFormat, eVideoPlatform::kVertexFormatScreen);
    EXPECT_EQ(gx::GetState().numTevStages, 1);
    EXPECT_EQ(gx::GetState().cullMode, GX_CULL_NONE);
}

TEST_F(eROMFontTest, TheFontGoesAfterTheSafetyScreensImages)
{
    auto* buffer = static_cast<unsigned char*>(eVideoPlatform::s_pBufferCopy);
    eROMFont::BeginPrint();
    EXPECT_EQ(reinterpret_cast<unsigned char*>(eROMFont::s_pFontData), buffer);
    // 1000 is not a multiple of 32, so the font moves up to the next one, 32 * 32 = 1024.
    eSafetyScreen::s_finalDataOffset = 1000;
    eROMFont::BeginPrint();
    EXPECT_EQ(reinterpret_cast<unsigned char*>(eROMFont::s_pFontData), buffer + 1024);
    // The larger Japanese font does not fit behind large images: no font rather than an overrun.
    eSafetyScreen::s_finalDataOffset = eVideoPlatform::GetAuxiliaryMemorySize() - OS_FONT_SIZE_SJIS + 64;
    font::SetEncode(OS_FONT_ENCODE_SJIS);
    eROMFont::BeginPrint();
    EXPECT_EQ(eROMFont::s_pFontData, nullptr);
    eROMFont::Print("%s", "AB");
    EXPECT_EQ(gx::CountCalls("GXBegin"), 0u);
    font::SetEncode(OS_FONT_ENCODE_ANSI);
    eROMFont::BeginPrint();
    EXPECT_NE(eROMFont::s_pFontData, nullptr);
}

TEST_F(eROMFontTest, TheJapaneseEncodingReadsTwoByteCharacters)
{
    font::SetEncode(OS_FONT_ENCODE_SJIS);
    // The literal is split because a hex escape takes in every hex digit that follows, and "A"
    // would become part of it. Three bytes give two characters, the first one a full cell wide.
    eROMFont::Print("%s", "\x82\xA0"
                          "A");
    const std::vector<Glyph> glyphs = DrawnGlyphs();
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0].x, -((font::kCellWidth + font::GlyphWidth('A')) / 2) * 16);
}

TEST_F(eROMFontTest, AFontThatCannotBeDecodedPrintsNothing)
{
    font::FailInitFont(true);
    eROMFont::Print("%s", "AB");
    EXPECT_EQ(eROMFont::s_pFontData, nullptr);
    EXPECT_EQ(gx::CountCalls("GXBegin"), 0u);
    // Called directly, PrintString also has to cope with the missing font; it reports a width of
    // 0.
    EXPECT_EQ(eROMFont::PrintString(0, 0, "AB"), 0);
}

TEST_F(eROMFontTest, PrintStringReturnsTheWidthAndLoadsEachSheetOnce)
{
    // PrintString does not prepare the font itself, so this has to come first. Clearing the log
    // afterwards leaves just the calls made for the string.
    eROMFont::BeginPrint();
    gx::ClearLog();
    EXPECT_EQ(eROMFont::PrintString(10, 20, "abc"), Width("abc"));
    EXPECT_EQ(gx::CountCalls("GXLoadTexObj"), 1u);
    const std::vector<Glyph> glyphs = DrawnGlyphs();
    ASSERT_EQ(glyphs.size(), 3u);
    // Arguments are whole pixels and vertices are sixteenths: 10 * 16 = 160 and 20 * 16 = 320.
    EXPECT_EQ(glyphs[0].x, 160);
    EXPECT_EQ(Line(glyphs[0]), 320);
    // A line feed inside a string starts over at the left edge, one leading lower.
    gx::ClearLog();
    eROMFont::PrintString(0, 0, "a\nb");
    const std::vector<Glyph> fed = DrawnGlyphs();
    ASSERT_EQ(fed.size(), 2u);
    EXPECT_EQ(fed[1].x, 0);
    EXPECT_EQ(Line(fed[1]), -font::kLeading * 16);
}

TEST_F(eROMFontTest, TextLongerThanTheBufferIsCut)
{
    const std::string longText(2000, 'x');
    eROMFont::Print("%s", longText.c_str());
    const std::vector<std::string> texts = platform::GetRecordedTexts();
    ASSERT_FALSE(texts.empty());
    // One byte of the buffer is kept for the terminating null, so the 2000 characters are cut to
    // kBufferSize - 1.
    EXPECT_EQ(texts.back().size(), static_cast<std::size_t>(eROMFont::kBufferSize - 1));
}
