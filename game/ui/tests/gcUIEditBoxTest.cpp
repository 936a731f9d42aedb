// Edit boxes: inserting and deleting in the own buffer with the cursor following, the keys and
// directions of a focused box, the blinking cursor, outside text changes and the record.

#include "engine/platform/input/eInputKeyboard.h"
#include "game/script/core/gcEventParams.h"
#include "game/ui/controls/gcUIEditBox.h"
#include "game/ui/tests/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using W = gcUIWidget;

// Drives gcUIEditBox through its public calls and through a faked keyboard frame. MakeBox builds a
// box with a buffer, text and cursor. Key fills the static keyboard state, and Update or
// HandleBlink then lets the box react, after which the tests read text, cursor, flags and timer.
// The keyboard state is shared by the whole process, so the fixture resets it on both sides of a
// test. Within a test the order is focus, Key, extra keyboard fields, then Update, because Key
// wipes what was set before it.
class EditBoxTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // Static state outlives the fixture, so a key left down by an earlier test would otherwise
        // edit the boxes of this one.
        eInputKeyboard::s_state.Reset();
    }
    void TearDown() override
    {
        eInputKeyboard::s_state.Reset();
        ControlTest::TearDown();
    }
    // A focusable edit box of capacity holding text, the cursor at cursor.
    gcUIEditBox* MakeBox(const char16_t* text, int cursor, int capacity = 16)
    {
        auto* box = Add<gcUIEditBox>(nullptr, m_next++);
        box->SetWidgetFlag(W::kFlagFocusable, true);
        // The buffer must exist before the text is set, since text is cut to it. The capacity
        // counts the terminator: 8 holds 7 characters.
        EXPECT_TRUE(box->SetCapacity(capacity));
        box->SetText(text, -1);
        // Comes after SetText, which moves the cursor to the end of the new text.
        box->SetCursorPos(cursor);
        return box;
    }
    // Copies into a string so that comparisons go by content and not by pointer. The box must have
    // a buffer: without one GetText returns null, which a string cannot be built from.
    static std::u16string Text(const gcUIEditBox* box) { return box->GetText(); }
    // One frame with key down (pressed, or repeating when repeat is set).
    static void Key(int key, bool repeat = false)
    {
        // Clears the key and the typed character of the previous frame, so exactly one key is
        // down. Anything else a test wants in the frame, such as a typed character or a held
        // shift, has to be set after this call.
        eInputKeyboard::s_state.Reset();
        eInputKeyboard::s_state.m_present = true;
        eInput::eButtonState& state = eInputKeyboard::s_state.m_keys[key];
        state.m_value = 1.0f;
        (repeat ? state.m_repeated : state.m_pressed) = true;
    }
    int m_next = 0;
};

TEST_F(EditBoxTest, AnInsertionThatDoesNotFitIsRefusedWholeAndUnannounced)
{
    gcUIEditBox* box = MakeBox(u"abc", 3, 8);
    // Position -1 means at the cursor. 3 + 4 characters make 7, which with the terminator just
    // fills the capacity of 8.
    box->InsertString(u"defg", -1);
    EXPECT_EQ(Text(box), u"abcdefg");
    EXPECT_EQ(box->GetCursorPos(), 7);

    gcUIEditBox* full = MakeBox(u"abc", 1, 8);
    // Cleared first, so that finding it set later could only come from the insertion.
    full->SetWidgetFlag(W::kFlagSizeDirty, false);
    // 3 + 5 characters make 8 and leave no room for the terminator. The insertion is not shortened
    // to what would fit: text, cursor and dirty flag all stay as they were.
    full->InsertString(u"defgh", -1);
    EXPECT_EQ(Text(full), u"abc");
    EXPECT_EQ(full->GetCursorPos(), 1);
    EXPECT_FALSE(full->GetWidgetFlag(W::kFlagSizeDirty)) << "a refused insertion is not announced";

    // Nothing to insert, or no buffer at all.
    full->InsertString(u"", 0);
    full->InsertString(nullptr, 0);
    EXPECT_EQ(Text(full), u"abc");
    // SetCapacity is not called here, so there is no buffer. Both edits must return without
    // touching text or cursor.
    auto* bare = Add<gcUIEditBox>(nullptr, m_next++);
    bare->InsertString(u"x", 0);
    bare->DeleteString(1, 0);
    EXPECT_EQ(bare->GetText(), nullptr);
    EXPECT_EQ(bare->GetCursorPos(), 0);
}

TEST_F(EditBoxTest, InsertingMovesACursorAtOrAfterThePosition)
{
    struct Case
    {
        const char16_t* text;
        int position;
        int cursor;
        const char16_t* after;
        int cursorAfter;
    };
    // The place of insertion is limited to the text length, but the cursor is compared with the
    // position as passed in. With "abc" and the cursor at 3, position 3 moves it to 5, while
    // position 10 also appends "xy" yet leaves it at 3, because 3 lies before 10. Position -1
    // stands for the cursor, so cursor 2 gives "abxyc" and 4.
    const Case cases[] = {
        {u"xy", 1, 3, u"axybc", 5},  {u"xy", 1, 0, u"axybc", 0},  {u"xy", 1, 1, u"axybc", 3},
        {u"xy", 10, 3, u"abcxy", 3}, {u"xy", 10, 2, u"abcxy", 2}, {u"xy", -1, 2, u"abxyc", 4},
        {u"xy", 3, 3, u"abcxy", 5},
    };
    for (const Case& c : cases) {
        gcUIEditBox* box = MakeBox(u"abc", c.cursor);
        // Building the box changes its text too, so the flag is cleared to show that this
        // insertion sets it again.
        box->SetWidgetFlag(W::kFlagSizeDirty, false);
        box->InsertString(c.text, c.position);
        EXPECT_EQ(Text(box), c.after) << c.position << " " << c.cursor;
        EXPECT_EQ(box->GetCursorPos(), c.cursorAfter) << c.position << " " << c.cursor;
        EXPECT_TRUE(box->GetWidgetFlag(W::kFlagSizeDirty)) << "the text control is told";
    }
}

TEST_F(EditBoxTest, DeletingCutsTheCountAndPullsTheCursorBackNotBeforeThePosition)
{
    struct Case
    {
        int count;
        int position;
        int cursor;
        const char16_t* after;
        int cursorAfter;
    };
    // The count is first limited to what follows the position, then taken off the cursor, which
    // stops at the position. For 10 at 1 in "abcd" three characters go, and cursor 3 would fall to
    // 0 but is held at 1. Position -1 deletes at the cursor. A count of zero or less, or a
    // position at or past the end, changes nothing.
    const Case cases[] = {
        {10, 1, 3, u"a", 1},    {1, 1, 3, u"acd", 2},  {1, 1, 1, u"acd", 1},
        {2, 0, 1, u"cd", 0},    {1, -1, 2, u"abd", 2}, {0, 1, 3, u"abcd", 3},
        {-1, 1, 3, u"abcd", 3}, {1, 4, 4, u"abcd", 4}, {1, 9, 2, u"abcd", 2},
    };
    for (const Case& c : cases) {
        gcUIEditBox* box = MakeBox(u"abcd", c.cursor);
        box->DeleteString(c.count, c.position);
        EXPECT_EQ(Text(box), c.after) << c.count << " at " << c.position;
        EXPECT_EQ(box->GetCursorPos(), c.cursorAfter) << c.count << " at " << c.position;
        EXPECT_EQ(box->GetTextBuffer()[static_cast<int>(Text(box).size())], 0);
    }
}

TEST_F(EditBoxTest, KeysOfAFocusedBoxEditAndMoveTheCursor)
{
    struct Case
    {
        const char* what;
        int key;
        bool repeat;
        char typed;
        const char16_t* text;
        int cursor;
        const char16_t* after;
        int cursorAfter;
    };
    // An arrow reaches the box in two ways, as a direction and as a key. A fresh press moves the
    // cursor by the direction alone, 3 to 2, while a repeat counts for both and moves it two
    // places, 3 to 1. Backspace and tab also arrive as typed codes 8 and 9, which must not be
    // inserted as characters. The rows with key 0 test the typed character alone.
    const Case cases[] = {
        {"backspace at 2", 53, false, 0, u"abcd", 2, u"acd", 1},
        {"backspace at 0", 53, false, 0, u"abcd", 0, u"abcd", 0},
        {"delete at 1", 81, false, 0, u"abcd", 1, u"acd", 1},
        {"delete at the end", 81, false, 0, u"abcd", 4, u"abcd", 4},
        {"home", 79, false, 0, u"abcde", 3, u"abcde", 0},
        {"end", 82, false, 0, u"abcde", 0, u"abcde", 5},
        {"left pressed: the direction only", 85, false, 0, u"abcde", 3, u"abcde", 2},
        {"left repeating: direction and key", 85, true, 0, u"abcde", 3, u"abcde", 1},
        {"right repeating", 87, true, 0, u"abcde", 1, u"abcde", 3},
        {"a typed character", 0, false, 'q', u"ab", 1, u"aqb", 2},
        {"typed backspace code", 0, false, 8, u"ab", 1, u"ab", 1},
        {"typed tab code", 0, false, 9, u"ab", 1, u"ab", 1},
    };
    for (const Case& c : cases) {
        gcUIEditBox* box = MakeBox(c.text, c.cursor);
        box->Focus(true, false);
        Key(c.key, c.repeat);
        // Set after Key, whose reset would clear it.
        eInputKeyboard::s_state.m_typedChar = c.typed;
        box->Update(cTimeValue(10), gcEventStackData());
        EXPECT_EQ(Text(box), c.after) << c.what;
        EXPECT_EQ(box->GetCursorPos(), c.cursorAfter) << c.what;
        // Unfocused, nothing is handled.
        box->Focus(false, false);
        // The key and the typed character are still in the keyboard state, so a box that ignored
        // its focus would edit a second time here.
        box->Update(cTimeValue(10), gcEventStackData());
        EXPECT_EQ(Text(box), c.after) << c.what;
        EXPECT_EQ(box->GetCursorPos(), c.cursorAfter) << c.what;
    }
}

TEST_F(EditBoxTest, TheBoxHoldsTheFocusAndMovesItOnByTabAndUpOrDown)
{
    struct Case
    {
        const char* what;
        int key;
        bool shift;
        int focused; // index of the widget focused afterwards: 0 the box
    };
    // Tab goes to the right neighbor and shift tab to the left one, so the results are 1 and 2. Up
    // and down follow their own neighbors. The right arrow belongs to the cursor, so the box keeps
    // the focus although it has a right neighbor.
    const Case cases[] = {
        {"tab", 54, false, 1},  {"shift tab", 54, true, 2}, {"up", 84, false, 3},
        {"down", 86, false, 4}, {"right", 87, false, 0},
    };
    for (const Case& c : cases) {
        m_next = 0;
        gcUIDialog* dialog = MakeDialog(c.what);
        auto* box = Add<gcUIEditBox>(dialog, 0);
        box->SetWidgetFlag(W::kFlagFocusable, true);
        gcUIWidget* others[4];
        for (int i = 0; i < 4; ++i) {
            others[i] = Add<tWidget>(dialog, i + 1);
            others[i]->SetWidgetFlag(W::kFlagFocusable, true);
        }
        // Each direction leads to a different widget, so the one focused afterwards tells which
        // link was followed.
        box->SetNeighbor(W::kRight, others[0]->GetHandle());
        box->SetNeighbor(W::kLeft, others[1]->GetHandle());
        box->SetNeighbor(W::kUp, others[2]->GetHandle());
        box->SetNeighbor(W::kDown, others[3]->GetHandle());
        ASSERT_TRUE(dialog->FocusControl(box->GetHandle()));
        EXPECT_TRUE(box->GetWidgetFlag(W::kFlagCapturedFocus)) << c.what;
        Key(c.key);
        if (c.shift) {
            // Only the value is set, with no press flag: shift counts as held down, not as a key
            // of its own.
            eInputKeyboard::s_state.m_keys[62].m_value = 1.0f;
        }
        box->Update(cTimeValue(10), gcEventStackData());
        gcUIWidget* expected = c.focused == 0 ? static_cast<gcUIWidget*>(box) : others[c.focused - 1];
        EXPECT_EQ(dialog->GetFocusedControl(), expected) << c.what;
        // The capture must go together with the focus, or the box would still claim it after
        // another widget has it.
        EXPECT_EQ(box->GetWidgetFlag(W::kFlagCapturedFocus), c.focused == 0) << c.what;
    }
}

TEST_F(EditBoxTest, TheCursorBlinksOncePerPeriodAndAMoveShowsIt)
{
    gcUIEditBox* box = MakeBox(u"abc", 0);
    // An expired timer makes the first update load the full period of 600 without flipping.
    box->m_blinkTimer = cTimeValue(0);
    ASSERT_TRUE(box->IsCursorShown());
    // Steps of 1/60 s: the first update starts the timer, then a flip every 60 updates.
    std::vector<int> flips;
    bool shown = box->IsCursorShown();
    for (int update = 1; update <= 200; ++update) {
        box->HandleBlink(cTimeValue(10));
        if (box->IsCursorShown() != shown) {
            shown = box->IsCursorShown();
            flips.push_back(update);
        }
    }
    // Update 1 loads 600, and updates 2 to 61 take off 10 each, so the first flip comes at 61 and
    // the next ones 60 updates apart. Three flips leave the cursor hidden, which the checks below
    // depend on.
    EXPECT_EQ(flips, (std::vector<int>{61, 121, 181}));

    cHandleT<eSprite> sprite = Sprite(7);
    box->m_cursorSprite = sprite;
    cHandleT<eSprite> drawn;
    ASSERT_FALSE(box->IsCursorShown());
    // While hidden, the position is reported as -1 and the sprite handle comes back empty.
    EXPECT_EQ(box->GetCursor(&drawn), -1);
    EXPECT_EQ(drawn, cHandleT<eSprite>());

    // Typing while hidden shows the cursor for a full period.
    box->InsertString(u"z", -1);
    EXPECT_TRUE(box->IsCursorShown());
    // The insertion reloads the timer as well as showing the cursor, so it cannot vanish right
    // after a keystroke.
    EXPECT_EQ(box->m_blinkTimer, 600);
    EXPECT_EQ(box->GetCursor(&drawn), 1);
    EXPECT_EQ(drawn, sprite);

    // A step longer than the period flips once.
    box->HandleBlink(cTimeValue(5000));
    EXPECT_FALSE(box->IsCursorShown());
    EXPECT_EQ(box->m_blinkTimer, 600);

    // No period: never flips.
    gcUIEditBox* still = MakeBox(u"abc", 0);
    still->m_blinkPeriod = cTimeValue(0);
    still->m_blinkTimer = cTimeValue(0);
    for (int i = 0; i < 100; ++i) {
        still->UpdateUI(cTimeValue(10), gcEventStackData());
    }
    EXPECT_TRUE(still->IsCursorShown());
}

TEST_F(EditBoxTest, TextSetFromOutsidePutsTheCursorAtItsEnd)
{
    gcUIEditBox* box = MakeBox(u"abcdef", 2, 8);
    box->SetText(u"xyz", -1);
    EXPECT_EQ(box->GetCursorPos(), 3);
    // Cut to the buffer: the cursor stays inside it.
    box->SetText(u"0123456789", -1);
    EXPECT_EQ(Text(box), u"0123456");
    EXPECT_EQ(box->GetCursorPos(), 7);
    box->SetCursorPos(-5);
    EXPECT_EQ(box->GetCursorPos(), 0);
    // Both extreme steps must end at a limit of the text and not wrap around: from 0 up to 7, then
    // from 7 down to 0.
    box->DeltaCursorPos(0x7FFFFFFF);
    EXPECT_EQ(box->GetCursorPos(), 7);
    // Written as a subtraction because 0x80000000 does not fit a signed int and would be an
    // unsigned literal.
    box->DeltaCursorPos(-0x7FFFFFFF - 1);
    EXPECT_EQ(box->GetCursorPos(), 0);
}

TEST_F(EditBoxTest, UpdatesAreNeededForTheBlinkAndAKeyboard)
{
    gcUIEditBox* box = MakeBox(u"", 0);
    // With the first argument true the blink period decides: a running blink needs updates, a
    // period of 0 does not. With it false and no blink, a present keyboard is what makes updates
    // necessary.
    EXPECT_FALSE(box->IsUpdateEmpty(true, false));
    box->m_blinkPeriod = cTimeValue(0);
    EXPECT_TRUE(box->IsUpdateEmpty(true, false));
    eInputKeyboard::s_state.m_present = false;
    EXPECT_TRUE(box->IsUpdateEmpty(false, false));
    eInputKeyboard::s_state.m_present = true;
    EXPECT_FALSE(box->IsUpdateEmpty(false, false));
}

TEST_F(EditBoxTest, RecordKeepsOneCursorSpriteAndAcceptsOnlyVersion4)
{
    // The stored count can differ from the sprites really written. A count of -2 is read as no
    // sprites and accepted, while 40 with a single sprite runs past the block and fails the read.
    const tSpriteRecordCase cases[] = {
        {"one sprite", 4, 1, {}, true},     {"three sprites: the first kept", 4, 3, {}, true},
        {"negative count", 4, 0, -2, true}, {"count past the block", 4, 1, 40, false},
        {"version 3", 3, 1, {}, false},
    };
    for (const tSpriteRecordCase& c : cases) {
        snowtools::EditBoxData d;
        d.version = c.version;
        d.text.control.widget.handle = 0x10000;
        d.text.capacity = 12;
        d.flags = 0x12345678u;
        d.blinkPeriod = 300;
        d.sprites.resize(static_cast<std::size_t>(c.refs));
        d.spriteCount = c.count;
        gcUIWidget* widget = nullptr;
        EXPECT_EQ(ReadRecord(snowtools::EditBox(d), &widget), c.ok) << c.what;
        auto* box = dcast<gcUIEditBox*>(widget);
        // The widget is handed out even when the read fails, so it is checked for every case and
        // must be deleted below.
        ASSERT_NE(box, nullptr) << c.what;
        if (c.ok) {
            EXPECT_EQ(box->m_nEditFlags, 0x12345678u) << c.what;
            EXPECT_EQ(box->m_blinkPeriod, 300) << c.what;
            EXPECT_EQ(box->GetTextBuffer().GetSize(), 12) << c.what;
        }
        delete widget;
    }
}

TEST_F(EditBoxTest, CopiesTakeTheEditStateFromEditBoxesOnly)
{
    gcUIEditBox* box = MakeBox(u"hello", 2);
    box->m_nEditFlags = 0x7u;
    box->m_blinkPeriod = cTimeValue(120);
    box->m_blinkTimer = cTimeValue(33);
    box->m_cursorSprite = Sprite(3);
    // The target gets no capacity of its own, so its text after the copy shows that the buffer is
    // set up by AssignCopy.
    auto* copy = Add<gcUIEditBox>(nullptr, m_next++);
    copy->AssignCopy(box);
    EXPECT_EQ(Text(copy), u"hello");
    EXPECT_EQ(copy->GetCursorPos(), 2);
    EXPECT_EQ(copy->m_nEditFlags, 0x7u);
    EXPECT_EQ(copy->m_blinkPeriod, 120);
    EXPECT_EQ(copy->m_blinkTimer, 33);
    EXPECT_EQ(copy->m_cursorSprite, box->m_cursorSprite);

    // A plain text control has no edit state to give, and copying from it leaves the box's text
    // alone.
    auto* text = Add<gcUITextControl>(nullptr, m_next++);
    copy->AssignCopy(text);
    EXPECT_EQ(Text(copy), u"hello");
}

} // namespace
