// The text control: its text (own buffer or string-table reference), parameters, the change
// notice, measuring with the font, and its record and copy.

#include "core/text/cStringUtil.h"
#include "engine/render/text/eFontDraw.h"
#include "game/script/core/gcStringValue.h"
#include "game/script/text/gcString.h"
#include "game/script/text/gcStringTable.h"
#include "game/ui/controls/gcUITextControl.h"
#include "game/ui/tests/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using W = gcUIWidget;
using T = gcUITextControl;
using TextRef = gcUITextControl::TextRef;

// A text control that counts the announcements of a new text.
class tText : public gcUITextControl
{
public:
    using gcUITextControl::gcUITextControl;
    // The base version runs first so that the control's own reaction is kept, and the call is
    // counted afterwards. A test can thus tell an announced change from a text that was merely set
    // again.
    void OnTextChanged() override
    {
        gcUITextControl::OnTextChanged();
        ++m_changes;
    }
    int m_changes = 0;
};

// A text value with an optional entry and a text.
class tValue : public gcStringValue
{
public:
    tValue() : gcStringValue(nullptr) {}
    using gcStringValue::Get;
    // The base requires this method, but no test copies a value, so it does nothing.
    void AssignCopy(const cBase*) override {}
    void Get(char16_t* buffer, int capacity) const override { cStrCopy(buffer, m_text.c_str(), capacity); }
    // Hands out the entry even when it is empty. The control has to tell the two kinds of value
    // apart by that, and falls back on the text if it has a buffer.
    void Get(gcStringEntry* out) const override { *out = m_entry; }
    std::u16string m_text;
    gcStringEntry m_entry;
};

// Adds a string table of number words to the control fixture, with "zero", "one" and "two" in
// slots 0 to 2. Tests refer to its slots through Entry and may drop the table midway to see what a
// control does with a stale reference.
class TextControlTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        m_table = NumberTable();
    }
    void TearDown() override
    {
        DropTable();
        ControlTest::TearDown();
    }
    // Called by tests as well as by TearDown, so the pointer is cleared to make a second call do
    // nothing. The table leaves the object manager before it is deleted, so that no handle
    // resolves to freed memory.
    void DropTable()
    {
        if (m_table != nullptr) {
            cManager::Remove(m_table);
            delete m_table;
            m_table = nullptr;
        }
    }
    // A reference is a pair: the table's handle and the handle of the string in that slot. The
    // slot must be filled, since the string is dereferenced here.
    TextRef Entry(int slot) const
    {
        return TextRef(cHandleT<gcStringTable>(m_table), m_table->GetString(slot)->GetHandle());
    }
    // The measured width of text on a control with the fixed-advance font.
    float Measure(tText* control, const char16_t* text, unsigned short flags = 0)
    {
        // The flags go in before the text because SetText itself sets or clears the tag flag
        // according to the characters it finds. The other order would overwrite its result.
        control->m_nTextFlags = flags;
        control->SetText(text, -1);
        // Marks the cached measurement as stale. Without it a text that equals the previous one
        // could return the old width although the flags differ.
        control->SetSizeDirty();
        mVec2 out;
        control->GetAdditionalDrawSize(&out, W::kLayoutMeasureText);
        return out.x;
    }

    gcStringTable* m_table = nullptr;
};

TEST_F(TextControlTest, BufferCutsTheTextTerminatesAndAnnouncesOnlyChanges)
{
    auto* control = Add<tText>();
    // Room for seven characters and the terminator, so the ten letters are cut to "abcdefg" and
    // index 7 holds the zero.
    ASSERT_TRUE(control->SetCapacity(8));
    control->SetText(u"abcdefghij", -1);
    EXPECT_EQ(Str(control->GetText()), u"abcdefg");
    EXPECT_EQ(control->GetTextBuffer()[7], 0);
    EXPECT_EQ(control->m_changes, 1);
    control->SetText(u"abcdefg", -1);
    EXPECT_EQ(control->m_changes, 1) << "the same text again";
    // The comparison uses the uncut argument. Ten letters differ from the stored seven, so a
    // change is announced although the stored text ends up identical.
    control->SetText(u"abcdefghij", -1);
    EXPECT_EQ(control->m_changes, 2) << "the cut text compares as different";
    // The cast picks the overload for wide text, as a bare nullptr would fit the one for
    // gcStringValue equally well.
    control->SetText(static_cast<const char16_t*>(nullptr), -1);
    EXPECT_EQ(Str(control->GetText()), u"");
    EXPECT_EQ(control->m_changes, 3);
    control->SetText(u"", -1);
    EXPECT_EQ(control->m_changes, 3) << "null and empty are the same text";
}

TEST_F(TextControlTest, WithoutBufferTheControlReferencesEntries)
{
    auto* control = Add<tText>();
    EXPECT_EQ(control->GetText(), nullptr);
    control->SetText(u"typed", -1);
    EXPECT_EQ(control->GetText(), nullptr) << "no buffer: a wide text changes nothing";
    EXPECT_EQ(control->m_changes, 0);

    control->SetText(Entry(0), 0, -1);
    EXPECT_EQ(Str(control->GetText()), u"zero");
    EXPECT_EQ(control->m_changes, 1);
    control->SetText(Entry(0), 0, -1);
    EXPECT_EQ(control->m_changes, 1) << "the same pair is not announced";
    // The second argument counts slots onward from the entry: slot 0 plus 2 is "two". The control
    // keeps the resolved entry, which is why it compares equal to Entry(2).
    control->SetText(Entry(0), 2, -1);
    EXPECT_EQ(Str(control->GetText()), u"two");
    EXPECT_TRUE(control->GetStringEntry() == Entry(2));
    EXPECT_EQ(control->m_changes, 2);

    // The entry goes: "???" while the table exists; then nothing.
    m_table->Set(2, nullptr);
    EXPECT_EQ(Str(control->GetText()), u"???");
    DropTable();
    EXPECT_EQ(control->GetText(), nullptr);
    // Neither the old pair nor the empty one yields a text by now. The pairs themselves are
    // compared, so this still counts as a change.
    control->SetText(TextRef(), 0, -1);
    EXPECT_EQ(control->m_changes, 3) << "the stale pair differs from the empty one";
}

TEST_F(TextControlTest, WithBufferEntriesAreCopiedOffsetPlacesOn)
{
    auto* control = Add<tText>();
    ASSERT_TRUE(control->SetCapacity(16));
    control->SetText(Entry(0), 2, -1);
    EXPECT_EQ(Str(control->GetText()), u"two");
    // The characters were copied into the buffer, so no reference is kept and the control no
    // longer depends on the table for them.
    EXPECT_TRUE(control->GetStringEntry() == TextRef());
    // Slot 0 plus 9 lies past the table's entries.
    control->SetText(Entry(0), 9, -1);
    EXPECT_EQ(Str(control->GetText()), u"") << "no such entry empties the text";
    // A stale reference does not hide the own buffer once its table is gone.
    control->SetText(u"own", -1);
    DropTable();
    EXPECT_EQ(Str(control->GetText()), u"own");
}

TEST_F(TextControlTest, TextParametersTakeTextsByIndex)
{
    snowtools::TextControlData d;
    d.control.widget.handle = 0x10000;
    // Parameter 0 has room for three characters and the terminator, parameter 1 exists without
    // storage, and there is no parameter 2. The calls below try each of the three.
    d.textParams = {4, 0};
    // The control is made beforehand so that the record is read into a tText, whose changes are
    // counted. It does not come from Add, so the test deletes it itself.
    gcUIWidget* widget = new (&m_pool) tText(m_dialog);
    ASSERT_TRUE(ReadRecord(snowtools::TextControl(d), &widget));
    auto* control = static_cast<tText*>(widget);
    // Reading the record may already have announced a text, so the checks count from here.
    const int before = control->m_changes;
    control->SetText(u"wxyz", 0);
    EXPECT_EQ(Str(control->GetTextParam(0).GetData()), u"wxy");
    EXPECT_EQ(control->m_changes, before + 1);
    control->SetText(u"a", 1);
    control->SetText(u"a", 2);
    control->SetText(Entry(1), 0, 2);
    // Without a main buffer a missing entry leaves the parameter as it was. With one, as the next
    // test shows, the same call empties it.
    control->SetText(Entry(3), 9, 0);
    EXPECT_EQ(control->m_changes, before + 1) << "no storage, no such parameter or no such entry: nothing";
    control->SetText(Entry(1), 0, 0);
    EXPECT_EQ(Str(control->GetTextParam(0).GetData()), u"one");
    EXPECT_EQ(control->GetText(), nullptr) << "the text itself stays";
    delete control;
}

TEST_F(TextControlTest, WithBufferAMissingEntryEmptiesTheParameterToo)
{
    snowtools::TextControlData d;
    d.control.widget.handle = 0x10000;
    // This capacity is the difference from the previous test: the control now owns a main buffer,
    // and that decides what a missing entry does to a parameter.
    d.capacity = 8;
    d.textParams = {8};
    gcUIWidget* widget = new (&m_pool) tText(m_dialog);
    ASSERT_TRUE(ReadRecord(snowtools::TextControl(d), &widget));
    auto* control = static_cast<tText*>(widget);
    control->SetText(Entry(1), 0, 0);
    EXPECT_EQ(Str(control->GetTextParam(0).GetData()), u"one");
    const int before = control->m_changes;
    control->SetText(Entry(0), 9, 0);
    EXPECT_EQ(Str(control->GetTextParam(0).GetData()), u"") << "no such entry empties the parameter";
    EXPECT_EQ(control->m_changes, before + 1);
    delete control;
}

TEST_F(TextControlTest, TextValuesGiveTheirEntryOrTheirText)
{
    tValue named;
    named.m_entry = Entry(1);
    named.m_text = u"ignored";
    tValue plain;
    plain.m_text = u"plain text";

    auto* reference = Add<tText>();
    reference->SetText(&named, -1);
    EXPECT_TRUE(reference->GetStringEntry() == Entry(1));
    // The control has nowhere to copy "plain text" to, so it takes the value's empty entry and
    // drops its reference to "one".
    reference->SetText(&plain, -1);
    EXPECT_TRUE(reference->GetStringEntry() == TextRef()) << "no buffer: the value's empty entry is referenced";

    auto* owned = Add<tText>(nullptr, 1);
    // Just enough for the five letters of "plain" and the terminator.
    ASSERT_TRUE(owned->SetCapacity(6));
    owned->SetText(&named, -1);
    EXPECT_EQ(Str(owned->GetText()), u"one");
    owned->SetText(&plain, -1);
    EXPECT_EQ(Str(owned->GetText()), u"plain");
    const int changes = owned->m_changes;
    // A null value acts like an empty text. The buffer is emptied and the change is announced
    // once.
    owned->SetText(static_cast<const gcStringValue*>(nullptr), -1);
    EXPECT_EQ(Str(owned->GetText()), u"");
    EXPECT_EQ(owned->m_changes, changes + 1);
    owned->SetText(&plain, 0);
    EXPECT_EQ(owned->m_changes, changes + 1) << "no parameter 0";
}

TEST_F(TextControlTest, TagsMarkTheTextAndTheFontExpandsThem)
{
    auto* control = Add<tText>();
    ASSERT_TRUE(control->SetCapacity(16));
    control->m_font = Font();
    const float plain = Measure(control, u"ab");
    // Each letter advances 7 in this font, so two letters give 14.
    EXPECT_EQ(plain, 14.0f);
    EXPECT_EQ(control->GetFontOptions() & eFontDraw::kFlagTags, 0u);

    // Either of the characters ~ and ^ marks the text as tagged, and GetFontOptions passes that on
    // to the font. SetText decides this anew for each text, as the plain "ab" below shows.
    control->SetText(u"a~", -1);
    EXPECT_TRUE(control->m_nTextFlags & T::kTextTags);
    EXPECT_EQ(control->GetFontOptions() & eFontDraw::kFlagTags, eFontDraw::kFlagTags);
    control->SetText(u"a^b", -1);
    EXPECT_TRUE(control->m_nTextFlags & T::kTextTags);
    control->SetText(u"ab", -1);
    EXPECT_FALSE(control->m_nTextFlags & T::kTextTags) << "removing the tag clears the flag";

    // A numeric parameter expands into its digits.
    ASSERT_TRUE(control->GetNumbers().SetSize(1, 0.0f));
    control->GetNumbers()[0] = 123.0f;
    control->SetText(u"a^", -1);
    control->SetSizeDirty();
    mVec2 out;
    control->GetAdditionalDrawSize(&out, W::kLayoutMeasureText);
    // The tag is replaced by the digits of the first number, so four characters are measured at 7
    // each.
    EXPECT_EQ(out.x, 28.0f) << "a123";
}

TEST_F(TextControlTest, PasswordsMeasureAsAsterisksAndFlagsMapToFontOptions)
{
    auto* control = Add<tText>();
    ASSERT_TRUE(control->SetCapacity(16));
    control->m_font = Font();
    EXPECT_EQ(Measure(control, u"abc"), 21.0f);
    // Three asterisks at 10 each. The letters themselves would give 21, so the width shows what
    // was really measured.
    EXPECT_EQ(Measure(control, u"abc", T::kTextPassword), 30.0f);
    EXPECT_TRUE(control->IsPassword());

    struct Case
    {
        unsigned short flags;
        unsigned int options;
    };
    // Each row gives the text flags and the font options expected from them. The bits are not
    // simply shifted: 0x8000 becomes 0x02 and 0x0040 becomes 0x20. The flag 0x0001 yields no
    // option, and the last row combines the first five into 0x01 + 0x04 + 0x08 + 0x20 + 0x02 =
    // 0x2F.
    const Case cases[] = {{0x0008, 0x01}, {0x0010, 0x04}, {0x0020, 0x08}, {0x0040, 0x20},
                          {0x8000, 0x02}, {0x0001, 0x00}, {0x8078, 0x2F}};
    for (const Case& c : cases) {
        control->m_nTextFlags = c.flags;
        EXPECT_EQ(control->GetFontOptions(), c.options) << std::hex << c.flags;
    }
}

TEST_F(TextControlTest, MeasuringRunsOnlyWhenAskedAndStaleOrForced)
{
    auto* control = Add<tText>();
    ASSERT_TRUE(control->SetCapacity(16));
    const cHandleT<eFont> font = Font();
    control->m_font = font;
    EXPECT_EQ(Measure(control, u"abc"), 21.0f);
    // Wider glyphs the cache does not know of yet.
    for (int i = 0; i < font->m_chars.GetSize(); ++i) {
        // Changing the font behind the control's back makes a cached width distinguishable from a
        // new one: three letters were 21 and would now measure 27.
        font->m_chars[i].m_nAdvance = 9;
    }
    control->SetWidgetFlag(W::kFlagSizeDirty, false);
    mVec2 out;
    control->GetAdditionalDrawSize(&out, W::kLayoutMeasureText);
    EXPECT_EQ(out.x, 21.0f) << "clean: the cache";
    // Being stale is not enough. The call with options 0 still returns 21, and only the one that
    // asks for measuring yields 27.
    control->SetSizeDirty();
    control->GetAdditionalDrawSize(&out, 0);
    EXPECT_EQ(out.x, 21.0f) << "without option 0x4: the cache";
    control->GetAdditionalDrawSize(&out, W::kLayoutMeasureText);
    EXPECT_EQ(out.x, 27.0f) << "stale";
    control->SetWidgetFlag(W::kFlagSizeDirty, false);
    for (int i = 0; i < font->m_chars.GetSize(); ++i) {
        font->m_chars[i].m_nAdvance = 10;
    }
    // The size is marked clean here, so it is the second option alone that forces the measurement
    // and brings 3 times 10.
    control->GetAdditionalDrawSize(&out, W::kLayoutMeasureText | W::kLayoutIgnoreRunTime);
    EXPECT_EQ(out.x, 30.0f) << "forced by option 0x2";
    EXPECT_EQ(control->GetTextInfo().m_fWidth, 30.0f);

    // No font, or no text: the cache empties to nothing.
    control->m_font = cHandleT<eFont>();
    control->GetAdditionalDrawSize(&out, W::kLayoutMeasureText | W::kLayoutIgnoreRunTime);
    EXPECT_TRUE(Is(out, 0.0f, 0.0f));
    EXPECT_EQ(control->GetTextInfo().m_fWidth, 0.0f);
}

TEST_F(TextControlTest, SizeWithSpriteSizeFlagCoversSpriteAndText)
{
    auto* control = Add<tText>();
    ASSERT_TRUE(control->SetCapacity(32));
    control->m_font = Font();
    control->m_sprites[0] = Sprite(0, 64.0f, 16.0f);
    control->SetText(u"abcdefghijkl", -1);
    mVec2 size;
    mVec2 content;
    control->GetSize(&size, &content, W::kLayoutMeasureText);
    // Twelve letters at 7 each make 84, against the sprite's 64. The height of 16 comes from the
    // sprite.
    EXPECT_EQ(size.x, 84.0f) << "twelve letters are wider than the sprite";
    EXPECT_EQ(size.y, 16.0f);
    EXPECT_EQ(Draw(control, W::kLayoutMeasureText), (std::vector<int>{0, kTextTag})) << "the text over the sprite";
    std::vector<tQuad> quads = Quads();
    ASSERT_FALSE(quads.empty());
    // The control's size grew to cover the text, but the sprite must not be stretched along with
    // it.
    EXPECT_EQ(quads[0].width, 64.0f) << "the sprite keeps its own size";
}

TEST_F(TextControlTest, RecordKeepsBuffersTerminatedAndRefusesBadCounts)
{
    struct Case
    {
        const char* what;
        uint32_t version;
        int32_t capacity;
        int32_t numbers;
        std::vector<int32_t> params;
        std::optional<int32_t> paramCount;
        bool ok;
    };
    // The first case must load and the others must be refused. The count of 1000 comes with a
    // single parameter in the block, so it has to be rejected before anything is read or allocated
    // for it.
    const Case cases[] = {
        {"plain", 1, 8, 2, {3, 0}, {}, true},
        {"version 2", 2, 8, 0, {}, {}, false},
        {"negative capacity", 1, -1, 0, {}, {}, false},
        {"negative numbers", 1, 0, -2, {}, {}, false},
        {"negative parameter count", 1, 0, 0, {}, -1, false},
        {"parameter count past the block", 1, 0, 0, {2}, 1000, false},
        {"negative parameter capacity", 1, 0, 0, {-4}, {}, false},
    };
    for (const Case& c : cases) {
        snowtools::TextControlData d;
        d.version = c.version;
        d.control.widget.handle = 0x10000;
        d.capacity = c.capacity;
        d.numbers = c.numbers;
        d.textParams = c.params;
        d.textParamCount = c.paramCount;
        d.margins = {1, 2, 3, 4};
        d.anchor = 7;
        d.colors = {1, 2, 3, 4};
        d.wrapWidth = 99;
        d.textFlags = 0x48;
        // With a null widget the read makes the control. It is expected even for a refused record,
        // and the test has to delete it in both cases.
        gcUIWidget* widget = nullptr;
        EXPECT_EQ(ReadRecord(snowtools::TextControl(d), &widget), c.ok) << c.what;
        auto* control = dcast<gcUITextControl*>(widget);
        ASSERT_NE(control, nullptr) << c.what;
        if (c.ok) {
            EXPECT_EQ(control->GetTextBuffer().GetSize(), 8);
            EXPECT_EQ(control->GetNumbers().GetSize(), 2);
            ASSERT_EQ(control->GetNumTextParams(), 2);
            EXPECT_EQ(control->GetTextParam(0).GetSize(), 3);
            // The new parameter is empty and terminated, so it can be read as a string before
            // anything is set.
            EXPECT_EQ(control->GetTextParam(0)[0], 0);
            EXPECT_EQ(control->GetTextParam(1).GetSize(), 0);
            EXPECT_EQ(control->m_margins[3], 4);
            EXPECT_EQ(control->m_textAnchor, 7);
            EXPECT_EQ(control->m_colors[2].GetColor(), 3u);
            EXPECT_EQ(control->m_wrapWidth, 99);
            EXPECT_EQ(control->m_nTextFlags, 0x48);
            EXPECT_TRUE(Is(control->m_ownSize, 32.0f, 4.0f));
        }
        delete control;
    }

    // Read again over a control holding text, with a smaller capacity: cut and still terminated.
    auto* control = new (&m_pool) tText(m_dialog);
    ASSERT_TRUE(control->SetCapacity(8));
    control->SetText(u"abcdefg", -1);
    snowtools::TextControlData d;
    d.control.widget.handle = 0x10000;
    d.capacity = 4;
    gcUIWidget* widget = control;
    ASSERT_TRUE(ReadRecord(snowtools::TextControl(d), &widget));
    // The record was read into the existing control and no other was made, so there is one object
    // to delete.
    ASSERT_EQ(widget, control);
    // Capacity 4 leaves three letters of "abcdefg" and the terminator in the last place.
    EXPECT_EQ(Str(control->GetText()), u"abc");
    delete control;
}

TEST_F(TextControlTest, CopyTakesTextParametersAndLayoutIntoItsOwnStorage)
{
    snowtools::TextControlData d;
    d.control.widget.handle = 0x10000;
    d.capacity = 8;
    d.textParams = {6};
    d.numbers = 1;
    gcUIWidget* widget = new (&m_pool) tText(m_dialog);
    ASSERT_TRUE(ReadRecord(snowtools::TextControl(d), &widget));
    auto* source = static_cast<tText*>(widget);
    source->SetText(u"text", -1);
    source->SetText(u"param", 0);
    source->m_wrapWidth = 77;
    source->m_font = Font();

    // The copy starts without a buffer or parameters, so AssignCopy has to create both before it
    // can take the texts over.
    auto* copy = Add<tText>();
    copy->AssignCopy(source);
    EXPECT_EQ(Str(copy->GetText()), u"text");
    // Different addresses show that the characters were copied and the buffer is not shared, which
    // matters once the source is deleted below.
    EXPECT_NE(copy->GetText(), source->GetText());
    ASSERT_EQ(copy->GetNumTextParams(), 1);
    EXPECT_EQ(Str(copy->GetTextParam(0).GetData()), u"param");
    EXPECT_EQ(copy->GetNumbers().GetSize(), 1);
    EXPECT_EQ(copy->m_wrapWidth, 77);
    EXPECT_TRUE(copy->m_font == source->m_font);
    delete source;
    // The copy's parameters are its own: the font reads them after the source is gone.
    copy->m_nTextFlags = 0;
    copy->SetText(u"~", -1);
    copy->SetSizeDirty();
    mVec2 out;
    copy->GetAdditionalDrawSize(&out, W::kLayoutMeasureText);
    // The ~ stands for the first text parameter, whose five letters at 7 each make 35.
    EXPECT_EQ(out.x, 35.0f) << "param";
}

} // namespace

namespace {

TEST_F(TextControlTest, TextIsDrawnInTheColourOfItsState)
{
    auto* control = Add<tText>();
    ASSERT_TRUE(control->SetCapacity(8));
    control->m_font = Font();
    // The letters are drawn with the material of the font's first page, and this test material
    // remembers the last tint it was given. That is how the text colour is observed.
    auto* page = static_cast<tSpriteMtl*>(control->m_font->m_pageMaterials[0].Get());
    control->SetText(u"abc", -1);
    control->SetWidgetFlag(W::kFlagFocusable, true);
    struct Case
    {
        const char* what;
        bool enabled;
        bool focused;
        unsigned int colour;
    };
    const Case cases[] = {
        {"normal", true, false, 0xFFFFFFFFu},
        {"highlighted", true, true, 0xFFFFFF00u},
        {"disabled", false, false, 0xFF808080u},
        {"disabled and focused", false, true, 0xFF808080u},
    };
    // The flags are set directly, so each row is independent of the one before. The last row
    // settles the precedence: a disabled control shows the disabled colour even while it has
    // focus.
    for (const Case& c : cases) {
        control->SetWidgetFlag(W::kFlagEffectivelyEnabled, c.enabled);
        control->SetWidgetFlag(W::kFlagFocused, c.focused);
        EXPECT_EQ(Draw(control, W::kLayoutMeasureText), std::vector<int>{kTextTag}) << c.what;
        EXPECT_EQ(page->m_lastTint.GetColor(), c.colour) << c.what;
    }
    // No text and no cursor: nothing.
    control->SetText(u"", -1);
    EXPECT_EQ(Draw(control, W::kLayoutMeasureText), std::vector<int>{});
}

} // namespace
