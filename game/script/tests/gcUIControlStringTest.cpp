// The interface control's text value: the control found through the widget selector, the text shown or a
// parameter read, texts and values handed to the control, the entry reference, and the record.

#include "core/objects/cManager.h"
#include "game/script/tests/TextTestSupport.h"
#include "tools/testsupport/StaticModelWriter.h"
#include "game/script/text/gcFormatString.h"
#include "game/script/text/gcUIControlString.h"
#include "game/ui/controls/gcUITextControl.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Entry = gcStringValue::gcStringEntry;

// A text value that names an entry and gives a text.
class tNamed : public gcStringValue
{
public:
    // The text pointer is kept, not copied, so the text must outlive the value; the tests pass
    // string literals.
    explicit tNamed(const Entry& entry, const char16_t* text) : gcStringValue(nullptr), m_entry(entry), m_text(text) {}
    using gcStringValue::Get;
    void AssignCopy(const cBase*) override {}
    void Get(char16_t* buffer, int capacity) const override { cStrCopy(buffer, m_text, capacity); }
    // A default Entry here means that the value names no entry, and a control given such a value
    // takes the text instead.
    void Get(Entry* out) const override { *out = m_entry; }
    Entry m_entry;
    const char16_t* m_text;
};

class gcUIControlStringTest : public TextTest
{
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        // The current UI is a global, so the old pointer is kept and TearDown puts it back.
        m_savedUI = gcUI::s_pCurUI;
        gcUI::s_pCurUI = &m_ui;
        m_table = MakeTable(1, {{0x10000, u"zero"}, {0x30001, u"one"}, {0, nullptr}});
        m_dialog = MakeDialog("Main");
        m_text = AddControl<gcUITextControl>(m_dialog, 0);
    }
    // Values go first, then the UI closes its dialogs so that it holds none that is about to be
    // deleted. Each dialog is taken off the manager before its delete, newest first, so a spawned
    // copy goes before the template that owns it.
    void TearDown() override
    {
        for (gcUIControlString* value : m_values) {
            delete value;
        }
        m_values.clear();
        m_ui.CloseAllDialogs();
        for (auto it = m_dialogs.rbegin(); it != m_dialogs.rend(); ++it) {
            cManager::Remove(*it);
            delete *it;
        }
        m_dialogs.clear();
        gcUI::s_pCurUI = m_savedUI;
        TextTest::TearDown();
    }
    gcUIDialog* MakeDialog(const char* name, bool spawnable = false)
    {
        auto* dialog = new (&m_pool.pool) gcUIDialog(nullptr);
        EXPECT_TRUE(cManager::Add(dialog));
        dialog->SetName(name);
        dialog->m_nFlags = spawnable ? static_cast<unsigned int>(gcUIDialog::kFlagSpawnable) : 0u;
        m_dialogs.push_back(dialog);
        return dialog;
    }
    template <class T> T* AddControl(gcUIDialog* dialog, int cell)
    {
        gcUIWidgetGroup& root = dialog->GetRoot();
        // The group grows only when cell lies outside it: with one cell, adding at cell 1 asks for
        // 1 by 2.
        if (root.GetNumCells() <= cell) {
            EXPECT_TRUE(root.SetDimensions(1, cell + 1));
        }
        auto* control = new (&m_pool.pool) T(dialog);
        root.InsertInDrawOrder(cell, control, nullptr);
        control->InsertIntoDialog(dialog);
        return control;
    }
    // A value of kind 7 naming widget of dialog, reading text part part and parameter index.
    gcUIControlString* Value(gcUIDialog* dialog, const gcUIWidget* widget, int part = 0, int index = 0, int kind = 7)
    {
        auto* value = Make<gcUIControlString>();
        // TearDown deletes the values listed here, so tests must not delete them.
        m_values.push_back(value);
        value->m_widget.nPrimary = static_cast<gcDesiredUIWidgetHelper::gcPrimary>(kind);
        value->m_widget.hDialog = cHandleT<gcUIDialog>(dialog);
        value->m_widget.widgetId = widget != nullptr ? widget->GetHandle() : cSubHandleT<gcUIWidget>();
        value->m_nTextPart = part;
        value->m_nParamIndex = index;
        return value;
    }
    Entry TableEntry(unsigned int sub) const
    {
        return Entry(cHandleT<gcStringTable>(m_table), cSubHandleT<gcString>(sub));
    }
    static Entry Reference(const gcUIControlString* value)
    {
        // Starts out default, so a value that reports no reference compares equal to Entry().
        Entry entry;
        value->Get(&entry);
        return entry;
    }

    gcUI m_ui{nullptr, 0};
    gcUI* m_savedUI = nullptr;
    gcStringTable* m_table = nullptr;
    gcUIDialog* m_dialog = nullptr;
    gcUITextControl* m_text = nullptr;
    std::vector<gcUIDialog*> m_dialogs;
    std::vector<gcUIControlString*> m_values;
};

TEST_F(gcUIControlStringTest, TheControlIsFoundAfreshAndOnlyTextControlsCount)
{
    // A capacity gives the control a buffer of its own to hold plain characters.
    ASSERT_TRUE(m_text->SetCapacity(16));
    m_text->SetText(u"shown", -1);
    auto* plain = AddControl<gcUIControl>(m_dialog, 1);
    struct Case
    {
        const char* what;
        gcUIControlString* value;
        std::u16string text;
    };
    const Case cases[] = {
        {"the text control", Value(m_dialog, m_text), u"shown"},
        {"kind 0, even with a dialog", Value(m_dialog, m_text, 0, 0, 0), u""},
        {"a control that shows no text", Value(m_dialog, plain), u""},
        {"sub-handle 0", Value(m_dialog, nullptr), u""},
        {"no dialog", Value(nullptr, m_text), u""},
        {"text part 2 reads the main text", Value(m_dialog, m_text, 2), u"shown"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextOf(*c.value, 256, u"old"), c.text) << c.what;
    }
    for (const Case& c : cases) {
        // Reset for each case, because the case before may have changed the text. A selector that
        // read empty must write nothing, so the text stays "shown"; one that read the text must
        // change it, text part 2 included.
        m_text->SetText(u"shown", -1);
        c.value->Set(u"set");
        EXPECT_EQ(std::u16string(m_text->GetText()), c.text.empty() ? u"shown" : u"set") << c.what;
    }
    // The selector is resolved again at every call: a control that goes leaves nothing behind.
    gcUIControlString* value = Value(m_dialog, m_text);
    // The value holds handles and no pointer to the control, so after this delete both the read
    // and the Set below find nobody.
    delete m_text;
    m_text = nullptr;
    EXPECT_EQ(TextOf(*value), u"");
    value->Set(u"nobody");
}

TEST_F(gcUIControlStringTest, TextShownParametersAndCuts)
{
    // A reference to a live table whose entry is gone: "???" and the empty reference.
    m_text->SetText(TableEntry(0x10000), 0, -1);
    gcUIControlString* main = Value(m_dialog, m_text);
    EXPECT_EQ(TextOf(*main), u"zero");
    EXPECT_TRUE(Reference(main) == TableEntry(0x10000));
    // Slot 0 is the entry with sub-handle 0x10000. The table stays alive, so only the lookup of
    // the entry fails.
    m_table->Set(0, nullptr);
    EXPECT_EQ(TextOf(*main), u"???");
    EXPECT_TRUE(Reference(main) == Entry());
    m_text->SetText(Entry(), 0, -1);
    EXPECT_EQ(TextOf(*main), u"") << "no table and a buffer of capacity 0";

    // Size 1 writes only the terminator; a longer text is cut to size - 1.
    ASSERT_TRUE(m_text->SetCapacity(16));
    m_text->SetText(u"abcdef", -1);
    EXPECT_EQ(TextOf(*main, 1, u"xyz"), u"");
    EXPECT_EQ(TextOf(*main, 4), u"abc");
}

TEST_F(gcUIControlStringTest, ParametersAreReadByIndexAndSetPassesTheIndexOn)
{
    ASSERT_TRUE(m_text->SetCapacity(16));
    m_text->SetText(u"main", -1);
    // Text part 1 reads the parameter at the index, and -1 is no parameter. Set hands the index to
    // the control unchanged, where -1 means the main text, so the same value reads empty and yet
    // writes the main text.
    gcUIControlString* none = Value(m_dialog, m_text, 1, -1);
    EXPECT_EQ(TextOf(*none), u"") << "parameter -1 reads empty";
    none->Set(u"changed");
    EXPECT_EQ(std::u16string(m_text->GetText()), u"changed") << "while Set with -1 changes the main text";
    // Index 0 would be the first parameter, but the control has none, so it reads empty and Set is
    // dropped.
    gcUIControlString* past = Value(m_dialog, m_text, 1, 0);
    EXPECT_EQ(TextOf(*past), u"") << "no parameters";
    past->Set(u"lost");
    EXPECT_EQ(std::u16string(m_text->GetText()), u"changed") << "an index past the parameters changes nothing";

    // Reading the parameter does not change which reference the value reports.
    gcUITextControl* referencing = AddControl<gcUITextControl>(m_dialog, 1);
    referencing->SetText(TableEntry(0x30001), 0, -1);
    // Part 1 asks for a parameter, yet the reference reported is the one of the control's main
    // text.
    EXPECT_TRUE(Reference(Value(m_dialog, referencing, 1, 0)) == TableEntry(0x30001));
}

TEST_F(gcUIControlStringTest, ValuesReachTheControlWhole)
{
    gcUIControlString* value = Value(m_dialog, m_text);
    // The text differs from the entry's, so if Set had copied characters the control would read
    // "ignored" and not "one".
    const tNamed named(TableEntry(0x30001), u"ignored");
    value->Set(&named);
    EXPECT_TRUE(m_text->GetStringEntry() == TableEntry(0x30001)) << "the entry itself, not its text";
    EXPECT_EQ(TextOf(*value), u"one");
    // A control with a buffer of its own takes the text of a value that names no entry.
    auto* owned = AddControl<gcUITextControl>(m_dialog, 1);
    // Eight units hold seven characters and the terminator, so "plain text" is cut to "plain t".
    ASSERT_TRUE(owned->SetCapacity(8));
    value = Value(m_dialog, owned);
    const tNamed plain(Entry(), u"plain text");
    value->Set(&plain);
    EXPECT_EQ(TextOf(*value), u"plain t");
}

TEST_F(gcUIControlStringTest, AFormatOfTheControlsOwnTextSetsItOnce)
{
    tRun run;
    constexpr uint32_t kFormat = 0x00410000u;
    gcStringTable* formats = MakeTable(2, {{kFormat, u"Score: {0:s}"}});
    ASSERT_TRUE(m_text->SetCapacity(32));
    m_text->SetText(u"10", -1);
    // set text of Score = format("Score: {0:s}", text of Score)
    auto* format = Make<gcFormatString>();
    format->m_hFormatTable = cHandleT<gcStringTable>(formats);
    format->m_formatEntry = cSubHandleT<gcString>(kFormat);
    ASSERT_TRUE(format->m_textArguments.SetSize(1));
    // The argument is made with the format as its owner and not through Value(), so TearDown does
    // not delete it.
    auto* own = Make<gcUIControlString>(format);
    own->m_widget.nPrimary = static_cast<gcDesiredUIWidgetHelper::gcPrimary>(7);
    own->m_widget.hDialog = cHandleT<gcUIDialog>(m_dialog);
    own->m_widget.widgetId = m_text->GetHandle();
    format->m_textArguments[0] = own;
    // The control is both source and target. The text must be formatted completely before the
    // control's buffer is overwritten: "10" becomes "Score: 10" once, and the format is not
    // applied again to its own result.
    Value(m_dialog, m_text)->Set(format);
    EXPECT_EQ(std::u16string(m_text->GetText()), u"Score: 10");
    delete format;
}

TEST_F(gcUIControlStringTest, ASpawnableTemplateReadsItsOpenInstance)
{
    gcUIDialog* spawnable = MakeDialog("Template", true);
    auto* control = AddControl<gcUITextControl>(spawnable, 0);
    ASSERT_TRUE(control->SetCapacity(8));
    control->SetText(u"tmpl", -1);
    // The value names the template's control. While no copy is open there is nothing to read, and
    // the template's own "tmpl" is not used in its place.
    gcUIControlString* value = Value(spawnable, control);
    EXPECT_EQ(TextOf(*value), u"") << "no instance open";

    // A second dialog becomes an instance in three steps: the template is made its owner, the
    // spawned flag is set, and the template's contents are assigned to it. It is then opened
    // through the UI.
    gcUIDialog* copy = MakeDialog("Copy");
    copy->SetOwner(spawnable);
    copy->m_nRunTimeFlags |= gcUIDialog::kRunSpawned;
    *copy = *spawnable;
    ASSERT_EQ(m_ui.OpenDialog(copy, nullptr, cHandle(), cHandle(), 0.0f, 0.0f, 0.0f), copy);
    // The copied control answers to the same handle as the template's, which is how a selector
    // naming the template's control can reach the copy.
    auto* twin = static_cast<gcUITextControl*>(copy->GetControl(control->GetHandle(), 0));
    ASSERT_NE(twin, nullptr);
    // Different texts in copy and template show which control was read and, after Set, which was
    // written.
    twin->SetText(u"copy", -1);
    EXPECT_EQ(TextOf(*value), u"copy");
    value->Set(u"set");
    EXPECT_EQ(std::u16string(twin->GetText()), u"set");
    EXPECT_EQ(std::u16string(control->GetText()), u"tmpl");
}

TEST_F(gcUIControlStringTest, TheTextPartIsReadAfterTheWidgetBlockWhateverItHolds)
{
    snowtools::UIControlStringData d;
    d.kind = 9;
    d.widget = 0x50002;
    d.textPart = 1;
    d.paramIndex = 3;
    // Makes the widget block hold more, so the reader has to go to the block's end before it reads
    // the text part; otherwise 1 and 3 would not come out.
    d.widgetMore = true;
    cBase* made = nullptr;
    EXPECT_TRUE(ReadObject([&](snowtools::ChunkFileWriter& w) { snowtools::WriteUIControlString(w, d); }, made));
    auto* value = dcast<gcUIControlString*>(made);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->m_widget.widgetId.GetWord(), 0x50002u);
    EXPECT_EQ(value->m_nTextPart, 1);
    EXPECT_EQ(value->m_nParamIndex, 3);
    delete made;
}

TEST_F(gcUIControlStringTest, RecordOfVersionTwoOnly)
{
    // Versions 1 and 3 are refused, but the object is still created, so it is checked before ok
    // and deleted in each pass.
    for (uint32_t version : {2u, 1u, 3u}) {
        snowtools::UIControlStringData d;
        d.version = version;
        d.kind = 9;
        d.widget = 0x50002;
        d.textPart = 1;
        d.paramIndex = 3;
        cBase* made = nullptr;
        const bool ok = ReadObject([&](snowtools::ChunkFileWriter& w) { snowtools::WriteUIControlString(w, d); }, made);
        auto* value = dcast<gcUIControlString*>(made);
        ASSERT_NE(value, nullptr) << version;
        EXPECT_EQ(ok, version == 2) << version;
        if (ok) {
            EXPECT_EQ(value->m_widget.nPrimary, gcDesiredUIWidgetHelper::kFocusedControl);
            EXPECT_EQ(value->m_widget.widgetId.GetWord(), 0x50002u);
            EXPECT_EQ(value->m_nTextPart, 1);
            EXPECT_EQ(value->m_nParamIndex, 3);
            auto* copy = Make<gcUIControlString>();
            copy->AssignCopy(value);
            EXPECT_EQ(copy->m_widget.widgetId.GetWord(), 0x50002u);
            EXPECT_EQ(copy->m_nParamIndex, 3);
            delete copy;
        }
        delete made;
    }
}

TEST_F(gcUIControlStringTest, AWidgetRecordLongerThanItsFieldsCostsOnlyItself)
{
    // A widget record of a later version, one word longer than the fields this reader knows.
    cBase* made = nullptr;
    const bool ok = ReadObject(
        [](snowtools::ChunkFileWriter& w) {
            w.BeginObject(snowtools::kUIControlStringTypeId, 2);
            w.BeginBlock(1);
            w.BeginBlock(1);
            w.EndBlock();
            w.EndBlock();
            w.BeginBlock(2);
            w.U32(9);
            snowtools::WriteRef(w, snowtools::RefData());
            w.U32(0x50002);
            // The extra word. A reader that went straight on would take it as the text part and
            // the 1 after the block as the parameter index; going to the block's end first gives 1
            // and 3.
            w.U32(0xDEADBEEF);
            w.EndBlock();
            w.S32(1);
            w.S32(3);
            w.EndBlock();
        },
        made);
    auto* value = dcast<gcUIControlString*>(made);
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(value->m_widget.widgetId.GetWord(), 0x50002u);
    EXPECT_EQ(value->m_nTextPart, 1) << "read after the widget record's end";
    EXPECT_EQ(value->m_nParamIndex, 3);
    delete made;
}

} // namespace
