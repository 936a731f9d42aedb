// Fonts and sprites from their files, the character look-up, tag expansion, line breaking with glyph counts,
// measuring, and printing into the frame's dynamic display list through the page materials.

#include "engine/render/tests/MaterialTestSupport.h"
#include "core/system/cByteOrder.h"
#include "engine/render/tests/RenderTestSupport.h"

#include "engine/render/text/eFont.h"
#include "engine/render/text/eFontDraw.h"
#include "engine/render/text/eSprite.h"
#include "engine/render/video/eDynamicVertChunk.h"
#include "engine/world/camera/eCamera.h"
#include "math/mOCS.h"
#include "tools/testsupport/RenderKindWriter.h"

#include <cstring>
#include <string>

using snowtools::ChunkFileWriter;
using snowtools::FontCharData;

// A font page material that counts its per-draw calls and keeps the last colour.
class tPageMtl : public eSpriteMtl
{
    SNOW_TYPE(tPageMtl)
public:
    explicit tPageMtl(cBase* owner) : eSpriteMtl(owner) {}
    void AssignCopy(const cBase*) override {}
    // The override is const, so the counters below have to be mutable. Counting Apply apart from
    // ApplyDynamic lets a test tell one material set-up from several passes drawn under it.
    void Apply(const eCamera*, const eWorld*) const override { ++m_applies; }
    void Unapply() const override {}
    // The colour and placement of an earlier call are overwritten, so after a print with several
    // passes they describe the last one.
    void ApplyDynamic(const eCamera&, const mOCS& placement, eColor colour, float) const override
    {
        ++m_dynamics;
        m_colour = colour;
        m_placement = placement;
    }
    mutable int m_applies = 0;
    mutable int m_dynamics = 0;
    mutable eColor m_colour;
    mutable mOCS m_placement;
};

SNOW_DEFINE_TYPE(tPageMtl, eSpriteMtl, 736)

namespace {

// Text is laid out in the x-z plane with z upward, so bottom and top come from a vertex's third
// float, not its second.
struct Quad
{
    float left, bottom, right, top;
};

// Every quad written into the current display list, in order.
std::vector<Quad> Quads()
{
    std::vector<Quad> quads;
    const eDisplayList* list = eDisplayList::GetCurrent();
    // Only the bytes between the base and the write position are walked. Every step has to land on
    // a chunk header, or vertex data would be read as a count.
    for (const unsigned char* p = list->m_pBase; p < list->m_pCurrent;) {
        // The count is stored high byte first: 0x00 0x18 is 24 vertices, which the inner loop
        // turns into six quads.
        const int count = (p[2] << 8) | p[3];
        for (int i = 0; i + 3 < count; i += 4) {
            const unsigned char* v = p + 4 + eDynamicVertChunk::kVertexSize * i;
            // Vertices 0 and 2 are diagonally opposite, the lower left and the upper right corner,
            // so these two are enough to describe the quad.
            const unsigned char* t = v + 2 * eDynamicVertChunk::kVertexSize;
            quads.push_back({cLoadBEFloat(v), cLoadBEFloat(v + 8), cLoadBEFloat(t), cLoadBEFloat(t + 8)});
        }
        p += eDynamicVertChunk::GetBlockSize(count);
    }
    return quads;
}

// Text from narrow characters.
std::u16string Text(const char* narrow)
{
    std::u16string text;
    for (const char* p = narrow; *p != 0; ++p) {
        // Going through unsigned char keeps bytes above 0x7F from being sign-extended where char
        // is signed: 0xE9 becomes 0x00E9, not 0xFFE9.
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
    }
    return text;
}

// Builds a two-page font in memory with round metrics, so that expected widths can be worked out
// by hand. A glyph adds its left bearing and its advance to the line, except that the first glyph
// of a line leaves out its left bearing: "aaa" is 10 + 11 + 11 = 32.
class FontTest : public RenderDataTest
{
protected:
    void SetUp() override
    {
        RenderDataTest::SetUp();
        ASSERT_TRUE(m_lists.Ok());
        // The extra transform is static and outlives the fixture, so it is set to identity here
        // and again in TearDown; otherwise one test's value would move another test's sprites.
        eSprite::s_extraTransform = mOCS::Identity();
        m_font = Make<eFont>();
        m_page0 = Make<tPageMtl>();
        m_page1 = Make<tPageMtl>();
        ASSERT_TRUE(m_font->m_pageMaterials.SetSize(2, cHandleT<eMaterial>()));
        m_font->m_pageMaterials[0] = cHandleT<eMaterial>(cHandle(m_page0));
        m_font->m_pageMaterials[1] = cHandleT<eMaterial>(cHandle(m_page1));
        // Letters advance 10 with a left bearing of 1; space 5 (bearing 1); "." 3 on page 1; "-" and "*" 10.
        std::vector<eFontCharKern> chars;
        // All glyphs are 8 wide and 12 high with no right bearing; only the advance, left bearing
        // and page vary.
        auto add = [&](char16_t c, int advance, int left, int page) {
            chars.push_back(eFontCharKern{c, 0, 0, 8, 12, 0, static_cast<std::int8_t>(left),
                                          static_cast<std::uint8_t>(advance), 0, static_cast<std::uint8_t>(page)});
        };
        // Characters go in by ascending code (0x20, 0x2A, 0x2D, 0x2E, digits, letters), so the
        // first and last records are the lowest and highest characters, which the look-up test
        // probes.
        add(u' ', 5, 1, 0);
        add(u'*', 10, 1, 0);
        add(u'-', 10, 1, 0);
        add(u'.', 3, 0, 1);
        for (char16_t c = u'0'; c <= u'9'; ++c) {
            add(c, 10, 1, 0);
        }
        for (char16_t c = u'a'; c <= u'z'; ++c) {
            add(c, 10, 1, 0);
        }
        ASSERT_TRUE(m_font->m_chars.SetSize(static_cast<int>(chars.size()), eFontCharKern{}));
        for (int i = 0; i < static_cast<int>(chars.size()); ++i) {
            m_font->m_chars[i] = chars[static_cast<std::size_t>(i)];
        }
        // Reset derives the page information and the ellipsis width from the materials and
        // records, so it has to come after both are filled in.
        m_font->Reset(&m_pool, false);
    }
    void TearDown() override
    {
        eSprite::s_extraTransform = mOCS::Identity();
        RenderDataTest::TearDown();
    }

    // Measures text with the flags; the record keeps the result.
    eFontDraw Measure(const std::u16string& text, unsigned int flags, float wrapWidth = 1000.0f)
    {
        eFontDraw d;
        // The record stores a pointer into the caller's string, not a copy, so the string must
        // outlive any further use of the returned record.
        d.m_pText = text.c_str();
        d.m_nFlags = flags | eFontDraw::kFlagMeasure;
        d.m_fWrapWidth = wrapWidth;
        // Measuring draws nothing, so no camera is passed.
        m_font->PrintEx(nullptr, &d);
        return d;
    }
    // Measures and then draws text as the interface does; returns the quads drawn.
    std::vector<Quad> Print(const std::u16string& text, unsigned int flags, float wrapWidth, eFontDraw* out = nullptr)
    {
        // The draw reuses the record from the measuring pass because its glyph counts per page
        // decide how many quads are reserved.
        eFontDraw d = Measure(text, flags, wrapWidth);
        d.m_nFlags = flags;
        // With an empty rectangle at the origin the text block is centred on (0, 0), so a block 32
        // wide starts at x = -16.
        d.m_rect = eRect(0.0f, 0.0f, 0.0f, 0.0f);
        // The display list keeps growing through a test, so the quads already there are counted
        // first and cut from the front afterwards.
        const std::size_t before = Quads().size();
        m_font->PrintEx(&m_camera, &d);
        if (out != nullptr) {
            *out = d;
        }
        std::vector<Quad> quads = Quads();
        quads.erase(quads.begin(), quads.begin() + static_cast<std::ptrdiff_t>(before));
        return quads;
    }

    ScopedDisplayLists m_lists{400000};
    eCamera m_camera;
    eFont* m_font = nullptr;
    tPageMtl* m_page0 = nullptr;
    tPageMtl* m_page1 = nullptr;
};

} // namespace

// Version 8 is read with its records, versions 5 and 7 are accepted but come out with one page and
// no records, and the versions on either side of that range, 4 and 9, are refused.
TEST_F(FontTest, FontFilesKeepTheirPagesRecordsAndTwelveBitsOfEachPagePosition)
{
    const std::vector<FontCharData> chars = {{u'.', 0x1234, 0xF00F, 2, 3, -1, 1, 4, -2, 1},
                                             {u'a', 0x0010, 0x0020, 8, 9, 2, -1, 10, 0, 0}};
    const struct
    {
        uint32_t version;
        int pages;
        int records;
        bool ok;
    } cases[] = {{8, 3, 2, true}, {5, 1, 0, true}, {7, 1, 0, true}, {4, 0, 0, false}, {9, 0, 0, false}};
    for (const auto& c : cases) {
        ChunkFileWriter w;
        w.Header();
        snowtools::WriteFont(w, c.version, "Body", 3, 2.0f, 20.0f, -3.0f, chars);
        cFile file;
        OpenMarked(w, &file);
        eFont* font = Make<eFont>();
        EXPECT_EQ(font->Read(file, &m_pool), c.ok) << c.version;
        // Checked before the refused versions leave the loop, so it applies to a failed Read as
        // well as to a successful one.
        ExpectMarker(file);
        EXPECT_EQ(font->m_pageMaterials.GetSize(), c.pages) << c.version;
        EXPECT_EQ(font->m_pageInfo.GetSize(), c.pages) << c.version;
        EXPECT_EQ(font->m_chars.GetSize(), c.records) << c.version;
        if (!c.ok) {
            continue;
        }
        EXPECT_EQ(font->m_fScale, 2.0f);
        EXPECT_EQ(font->m_fLineHeight, 20.0f);
        EXPECT_EQ(font->m_fBaselineOffset, -3.0f);
        EXPECT_EQ(font->m_nValueA, 0xA5u);
        // Without a record for the dot there is nothing to measure, so the ellipsis width is zero.
        if (c.records == 0) {
            EXPECT_EQ(font->m_fEllipsisWidth, 0.0f);
            continue;
        }
        const eFontCharKern* dot = font->GetKern(u'.');
        ASSERT_NE(dot, nullptr);
        // Only the low twelve bits count as position: 0x1234 gives 0x234 and 0xF00F gives 0x00F.
        EXPECT_EQ(dot->GetPageX(), 0x234);
        EXPECT_EQ(dot->GetPageY(), 0x00F);
        EXPECT_EQ(dot->m_nYOffset, -1);
        EXPECT_EQ(dot->m_nRightBearing, -2);
        EXPECT_EQ(dot->m_nPage, 1);
        // Four advances and three times the bearings.
        EXPECT_EQ(font->m_fEllipsisWidth, 4.0f * 4 + 3.0f * (1 - 2));
        // Pages without a material have no texture size.
        EXPECT_EQ(font->m_pageInfo[2].m_fInvWidth, 0.0f);
    }
}

// Probes the places where a search goes wrong at its ends: no records, one record with a neighbour
// on either side, the first and last records, a gap between the digits and the lower-case letters,
// and a code above them all.
TEST_F(FontTest, GetKernFindsExactlyTheRecordsThere)
{
    eFont* empty = Make<eFont>();
    EXPECT_EQ(empty->GetKern(u'a'), nullptr);
    ASSERT_TRUE(empty->m_chars.SetSize(1, eFontCharKern{u'm', 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_NE(empty->GetKern(u'm'), nullptr);
    EXPECT_EQ(empty->GetKern(u'l'), nullptr);
    EXPECT_EQ(empty->GetKern(u'n'), nullptr);
    for (const eFontCharKern& k : {m_font->m_chars[0], m_font->m_chars[m_font->m_chars.GetSize() - 1]}) {
        EXPECT_EQ(m_font->GetKern(k.m_nChar)->m_nChar, k.m_nChar);
    }
    EXPECT_EQ(m_font->GetKern(u'A'), nullptr);
    EXPECT_EQ(m_font->GetKern(0xFFFF), nullptr);
}

TEST_F(FontTest, PageInfoComesFromThePageTextures)
{
    tImageTexture* texture = Make<tImageTexture>();
    texture->m_nWidth = 256;
    texture->m_nHeight = 64;
    m_page1->m_textures[0] = cHandleT<eTexture>(cHandle(texture));
    // SetUp has already called Reset while the page had no texture, so it must run again for the
    // new size to be seen.
    m_font->Reset(&m_pool, false);
    EXPECT_EQ(m_font->m_pageInfo[0].m_fInvWidth, 0.0f);
    EXPECT_EQ(m_font->m_pageInfo[1].m_fInvWidth, 1.0f / 256.0f);
    EXPECT_EQ(m_font->m_pageInfo[1].m_fInvHeight, 1.0f / 64.0f);
    // Four dot advances of 3 with no bearings; the texture has no part in it.
    EXPECT_EQ(m_font->m_fEllipsisWidth, 12.0f);
}

TEST_F(FontTest, SpriteFilesConvertVersionThreeTexelsOnlyWithATexture)
{
    const struct
    {
        uint32_t version;
        bool ok;
    } cases[] = {{4, true}, {3, true}, {2, false}, {5, false}};
    for (const auto& c : cases) {
        ChunkFileWriter w;
        w.Header();
        snowtools::WriteSprite(w, c.version, "Arrow", 2, 40.0f, 20.0f, 16.0f, 8.0f, 48.0f, 24.0f);
        cFile file;
        OpenMarked(w, &file);
        eSprite* sprite = Make<eSprite>();
        EXPECT_EQ(sprite->Read(file, &m_pool), c.ok);
        ExpectMarker(file);
        if (!c.ok) {
            // The file says 40, so 32 shows that a refused file leaves the sprite's size alone.
            EXPECT_EQ(sprite->m_size.x, 32.0f);
            continue;
        }
        EXPECT_EQ(sprite->m_nOrientation, 2u);
        EXPECT_EQ(sprite->m_size.x, 40.0f);
        // Without a material the texels stay as read.
        EXPECT_EQ(sprite->m_texCoord1.x, 16.0f);
        EXPECT_EQ(sprite->m_texCoord2.y, 24.0f);
        EXPECT_EQ(sprite->m_offset.y, -4.0f);
    }
    // With a texture the texels become fractions; without one the setters refuse.
    eSprite* sprite = Make<eSprite>();
    EXPECT_FALSE(sprite->SetTexCoord1(mVec2(16.0f, 8.0f)));
    mVec2 size;
    EXPECT_FALSE(sprite->GetTextureSize(&size));
    EXPECT_EQ(size.x, 0.0f);
    tImageTexture* texture = Make<tImageTexture>();
    // Width and height differ so that swapped axes would show: 16 / 64 and 8 / 32 are both 0.25,
    // while 16 / 32 would give 0.5.
    texture->m_nWidth = 64;
    texture->m_nHeight = 32;
    m_page0->m_textures[0] = cHandleT<eTexture>(cHandle(texture));
    sprite->m_material = cHandleT<eMaterial>(cHandle(m_page0));
    EXPECT_TRUE(sprite->SetTexCoord1(mVec2(16.0f, 8.0f)));
    EXPECT_TRUE(sprite->SetTexCoord2(mVec2(48.0f, 24.0f)));
    EXPECT_EQ(sprite->m_texCoord1.x, 0.25f);
    EXPECT_EQ(sprite->m_texCoord1.y, 0.25f);
    EXPECT_EQ(sprite->m_texCoord2.x, 0.75f);
    EXPECT_EQ(sprite->m_texCoord2.y, 0.75f);
}

// A "^" takes the next number, cut toward zero (3.9 gives 3, -2.5 gives -2, -0.5 gives a plain 0),
// and a "~" takes the next string. A null string uses up its mark and adds nothing. Once the
// values run out, the marks left over are copied as they are.
TEST_F(FontTest, TagsTakeNumbersAndStringsInOrderOnce)
{
    cArray<float> numbers;
    cArray<const char16_t*> strings;
    const struct
    {
        const char* text;
        std::vector<float> numbers;
        std::vector<const char16_t*> strings;
        const char* want;
    } cases[] = {
        {"Level ^ of ^", {3.9f, -2.5f}, {}, "Level 3 of -2"},
        {"^^", {7.0f}, {}, "7^"},
        {"[~][~]", {}, {nullptr}, "[][~]"},
        {"~ and ~: ^", {-0.5f}, {u"one", u"two"}, "one and two: 0"},
        {"no tags", {1.0f}, {u"x"}, "no tags"},
    };
    for (const auto& c : cases) {
        // Both arrays are resized for every case, so values from the case before cannot feed a
        // mark that should find none.
        ASSERT_TRUE(numbers.SetSize(static_cast<int>(c.numbers.size()), 0.0f));
        for (std::size_t i = 0; i < c.numbers.size(); ++i) {
            numbers[static_cast<int>(i)] = c.numbers[i];
        }
        ASSERT_TRUE(strings.SetSize(static_cast<int>(c.strings.size()), nullptr));
        for (std::size_t i = 0; i < c.strings.size(); ++i) {
            strings[static_cast<int>(i)] = c.strings[i];
        }
        eFontDraw d;
        d.m_pNumbers = &numbers;
        d.m_pStrings = &strings;
        char16_t out[eFont::kMaxChars];
        const std::u16string src = Text(c.text);
        EXPECT_EQ(std::u16string(eFont::ParseTags(&d, src.c_str(), out)), Text(c.want)) << c.text;
    }
    // Output past the buffer is dropped, the terminator kept.
    const std::u16string longText(5000, u'x');
    eFontDraw d;
    char16_t out[eFont::kMaxChars];
    // 4095 characters and the terminator fill 4096 units.
    EXPECT_EQ(std::u16string(eFont::ParseTags(&d, longText.c_str(), out)).size(), 4095u);
}

TEST_F(FontTest, LinesBreakAtSpacesAfterHyphensAndNeverPastTheLimit)
{
    int breaks[eFont::kMaxBreaks];
    float widths[eFont::kMaxLines];
    auto layout = [&](const std::u16string& text, float wrapWidth, bool wrap, bool truncate, int* lines) {
        eFontDraw d;
        d.m_fWrapWidth = wrapWidth;
        // The count works both ways: it goes in as the room in the break array and comes back as
        // the number of breaks found, so it has to be set again before each call.
        int count = eFont::kMaxBreaks;
        *lines = 0;
        m_font->ComputeWordBreaksAndLineWidths(&d, text.c_str(), breaks, &count, widths, lines, wrap, truncate);
        return std::make_pair(count, d.m_textInfo);
    };
    int lines = 0;
    // "aaa bbb": the break falls on the space; "bbb" starts its line without its left bearing.
    auto r = layout(u"aaa bbb", 45.0f, true, false, &lines);
    EXPECT_EQ(r.first, 1);
    EXPECT_EQ(breaks[0], 3);
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(widths[0], 32.0f);
    EXPECT_EQ(widths[1], 32.0f);
    EXPECT_EQ(r.second.m_nPageCounts[0], 6);
    // "well-known" breaks after the hyphen.
    r = layout(u"well-known", 60.0f, true, false, &lines);
    ASSERT_EQ(r.first, 1);
    EXPECT_EQ(breaks[0], 5);
    EXPECT_EQ(widths[0], 54.0f);
    // A glyph wider than the line on an empty line stays there.
    r = layout(u"a", 4.0f, true, false, &lines);
    EXPECT_EQ(r.first, 0);
    EXPECT_EQ(lines, 1);
    // Only spaces: no glyph, the width of the spaces with the first one's bearing left out, rounded up.
    r = layout(u"   ", 1000.0f, true, false, &lines);
    EXPECT_EQ(r.second.m_nPageCounts[0], 0);
    EXPECT_EQ(widths[0], 5.0f + 6.0f + 6.0f);
    // Truncation: the glyph that does not fit gives way to three dots, counted on the dots' page.
    r = layout(u"abcdef", 40.0f, false, true, &lines);
    ASSERT_EQ(r.first, 1);
    EXPECT_EQ(breaks[0], 2);
    EXPECT_EQ(r.second.m_nPageCounts[0], 2);
    EXPECT_EQ(r.second.m_nPageCounts[1], 3);
    // The 1,025th line never starts.
    std::u16string many;
    for (int i = 0; i < 1100; ++i) {
        many += u"a\n";
    }
    // Glyphs on lines beyond the limit are not counted either: each line holds one letter, so the
    // count stops at 1024.
    r = layout(many, 1000.0f, false, false, &lines);
    EXPECT_EQ(lines, eFont::kMaxLines);
    EXPECT_EQ(r.second.m_nPageCounts[0], 1024);
}

// Draws from the measured counts, so measuring and drawing must agree on every character: too few
// quads would leave no room for a glyph, too many would leave empty ones. In password text each of
// the six characters counts, spaces and line ends included. "A" and "?" have no record and take no
// quad.
TEST_F(FontTest, MeasuredCountsAreTheQuadsDrawn)
{
    const struct
    {
        const char* text;
        unsigned int flags;
        float wrap;
        int page0;
        int page1;
    } cases[] = {
        {"aaa bbb", eFontDraw::kFlagWrap, 45.0f, 6, 0},
        {"well-known words", eFontDraw::kFlagWrap, 60.0f, 15, 0},
        {"abcdef", eFontDraw::kFlagTruncate, 40.0f, 2, 3},
        // Cut at the space: the space was never a glyph, so nothing gives way to the dots.
        {"ab cd", eFontDraw::kFlagTruncate, 36.0f, 2, 3},
        {"a b\nc\r", eFontDraw::kFlagPassword, 1000.0f, 6, 0},
        {"x\ny\r\n\nz", 0, 1000.0f, 3, 0},
        {"A ? a", eFontDraw::kFlagWrap, 1000.0f, 1, 0},
    };
    for (const auto& c : cases) {
        const std::u16string text = Text(c.text);
        const eFontDraw measured = Measure(text, c.flags, c.wrap);
        EXPECT_EQ(measured.m_textInfo.m_nPageCounts[0], c.page0) << c.text;
        EXPECT_EQ(measured.m_textInfo.m_nPageCounts[1], c.page1) << c.text;
        const std::vector<Quad> quads = Print(text, c.flags, c.wrap);
        ASSERT_EQ(quads.size(), static_cast<std::size_t>(c.page0 + c.page1)) << c.text;
        // Every reserved quad holds a glyph.
        for (const Quad& q : quads) {
            // A reserved quad that was never filled would show up as one without width.
            EXPECT_GT(q.right - q.left, 0.0f) << c.text;
        }
    }
}

TEST_F(FontTest, WrappedTextDrawsTheSecondLineBelowWithoutTheSpace)
{
    eFontDraw d;
    const std::vector<Quad> quads = Print(u"aaa bbb", eFontDraw::kFlagWrap, 45.0f, &d);
    ASSERT_EQ(quads.size(), 6u);
    // Block of 32 x 32 units, left-aligned: lines start at -16, the first line's glyph without its bearing.
    EXPECT_FLOAT_EQ(d.m_textInfo.m_fWidth, 32.0f);
    EXPECT_FLOAT_EQ(d.m_textInfo.m_fHeight, 32.0f);
    EXPECT_FLOAT_EQ(quads[0].left, -16.0f);
    EXPECT_FLOAT_EQ(quads[1].left, -16.0f + 10.0f + 1.0f);
    // Index 3 is the first "b", since the space has no quad.
    EXPECT_FLOAT_EQ(quads[3].left, -16.0f);
    EXPECT_FLOAT_EQ(quads[0].bottom, 0.0f);
    EXPECT_FLOAT_EQ(quads[3].bottom, -16.0f);
    // A break after a hyphen that falls on a carriage return still starts the second line there.
    const std::vector<Quad> hyphen = Print(u"a-\rbbbb", eFontDraw::kFlagWrap, 45.0f);
    ASSERT_EQ(hyphen.size(), 6u);
    EXPECT_FLOAT_EQ(hyphen[1].bottom, 0.0f);
    EXPECT_FLOAT_EQ(hyphen[2].bottom, -16.0f);
    EXPECT_FLOAT_EQ(hyphen[2].left, hyphen[0].left);
    // Truncation draws the dots in place of the glyph that does not fit, and nothing after.
    const std::vector<Quad> cut = Print(u"abcdef", eFontDraw::kFlagTruncate, 40.0f);
    ASSERT_EQ(cut.size(), 5u);
    // Index 2 is the first dot, coming after the two letters that were kept.
    EXPECT_FLOAT_EQ(cut[2].right - cut[2].left, 8.0f);
    // One call in the whole test, as neither of the earlier texts has a dot and measuring does not
    // reach the material.
    EXPECT_EQ(m_page1->m_dynamics, 1);
}

// Paddings 0 and 2 add to the width and 1 and 3 to the height, all scaled: 2 * (1 + 3) = 8 and 2 *
// (2 + 4) = 12. Empty text still has the height of one line.
TEST_F(FontTest, MeasuringAddsPaddingsAndLines)
{
    eFontDraw d;
    d.m_pText = u"";
    d.m_nFlags = eFontDraw::kFlagMeasure;
    d.m_fScale = 2.0f;
    d.m_fPadding[0] = 1.0f;
    d.m_fPadding[1] = 2.0f;
    d.m_fPadding[2] = 3.0f;
    d.m_fPadding[3] = 4.0f;
    m_font->PrintEx(nullptr, &d);
    EXPECT_FLOAT_EQ(d.m_textInfo.m_fWidth, 8.0f);
    EXPECT_FLOAT_EQ(d.m_textInfo.m_fHeight, 16.0f * 2.0f + 12.0f);
    d.m_pText = u"ab\ncd";
    // The result is cleared before the record is used again, so a stale size cannot satisfy the
    // checks.
    d.m_textInfo = {};
    m_font->PrintEx(nullptr, &d);
    // The wider line counts, not the sum: "ab" is 10 + 11 = 21.
    EXPECT_FLOAT_EQ(d.m_textInfo.m_fWidth, 2.0f * 21.0f + 8.0f);
    EXPECT_FLOAT_EQ(d.m_textInfo.m_fHeight, 2.0f * 32.0f + 12.0f);
    // A font without pages measures nothing.
    eFont* bare = Make<eFont>();
    d.m_textInfo = {};
    bare->PrintEx(nullptr, &d);
    EXPECT_EQ(d.m_textInfo.m_fWidth, 0.0f);
}

TEST_F(FontTest, ShadowDrawsTheChunksTwiceAndShiftsTheRectangle)
{
    const std::u16string text = u"ab";
    eFontDraw d = Measure(text, 0);
    d.m_nFlags = eFontDraw::kFlagShadow;
    d.m_textColor = eColor(0xFFFF0000u);
    d.m_shadowColor = eColor(0x80000000u);
    d.m_fOpacity = 0.5f;
    d.m_rect = eRect(0.0f, 0.0f, 0.0f, 0.0f);
    m_font->PrintEx(&m_camera, &d);
    // The shift is left in the caller's rectangle, so a record must have its rectangle set again
    // before it is printed a second time.
    EXPECT_FLOAT_EQ(d.m_rect.x, 1.5f);
    EXPECT_FLOAT_EQ(d.m_rect.y, -1.5f);
    // The shadow and the text share one Apply and differ only in their ApplyDynamic call.
    EXPECT_EQ(m_page0->m_dynamics, 2);
    EXPECT_EQ(m_page0->m_applies, 1);
    // The text pass last: red at half opacity.
    EXPECT_EQ(m_page0->m_colour.GetColor(), 0x7FFF0000u);
}

TEST_F(FontTest, ACursorOnTheSpaceALineBrokeOnStartsTheNextLine)
{
    // The cursor has a material of its own, so the font pages' calls do not touch the placement
    // recorded for it.
    tPageMtl* cursorMtl = Make<tPageMtl>();
    eSprite* cursor = Make<eSprite>();
    cursor->m_material = cHandleT<eMaterial>(cHandle(cursorMtl));
    cursor->m_size = mVec2(2.0f, 16.0f);
    // Where the cursor is drawn for each index of "aaa bbb" wrapped after the space.
    const std::u16string text = u"aaa bbb";
    // Every index is measured and printed with a fresh record, so nothing one print changes in it
    // reaches the next.
    auto at = [&](int index) {
        eFontDraw d = Measure(text, eFontDraw::kFlagWrap, 45.0f);
        d.m_nFlags = eFontDraw::kFlagWrap;
        d.m_rect = eRect(0.0f, 0.0f, 0.0f, 0.0f);
        d.m_nCursorIndex = index;
        d.m_cursorSprite = cHandleT<eSprite>(cHandle(cursor));
        const int before = cursorMtl->m_dynamics;
        m_font->PrintEx(&m_camera, &d);
        // Exactly one more call shows that the cursor is drawn once, not at the end of one line
        // and again at the start of the next.
        EXPECT_EQ(cursorMtl->m_dynamics, before + 1) << index;
        return cursorMtl->m_placement.origin;
    };
    const mVec3 onB = at(4);
    // Index 3 is the space the line broke on; it has no place of its own and shares that of index
    // 4, the first "b".
    const mVec3 onSpace = at(3);
    EXPECT_FLOAT_EQ(onSpace.x, onB.x);
    EXPECT_FLOAT_EQ(onSpace.z, onB.z);
    // The second line is below the first.
    EXPECT_LT(onB.z, at(0).z);
}
