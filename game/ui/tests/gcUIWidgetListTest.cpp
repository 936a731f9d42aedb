// Widget lists: the selection moved by directions, paging keys, presses and the wheel in both item
// orders, the focus on the selected item's cell, message 29, cells run with their items, hiding and
// showing, copies and the record.

#include "core/text/cListSubscriber.h"
#include "engine/platform/input/eInputKeyboard.h"
#include "engine/platform/input/eInputMouse.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/script/core/gcEventParams.h"
#include "game/script/text/gcGenericSubscriber.h"
#include "game/ui/tests/ControlTestSupport.h"
#include "game/ui/widgets/gcUIWidgetList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using W = gcUIWidget;
using L = gcUIWidgetList;
using TagList = std::vector<int>;

// A subscriber over a vector of item numbers the test changes; attaching counts them afresh, as a
// subscriber following its source does.
class tSubscriber : public cListSubscriber
{
    SNOW_TYPE(tSubscriber)
public:
    explicit tSubscriber(cBase* owner) : cListSubscriber(owner) {}
    // Base fields are copied, but the source is shared: a copy points at the same vector as the
    // original, so both see later changes to the test's items.
    void AssignCopy(const cBase* source) override
    {
        if (const tSubscriber* other = cCopySource(this, source)) {
            CopyFields(*other);
            m_pSource = other->m_pSource;
        }
    }
    void Attach() override
    {
        // The base attaches first and the count follows from the vector's present size. A
        // selection that is zero or more after that is kept; with an empty vector nothing is
        // selected here.
        cListSubscriber::Attach();
        m_numItems = static_cast<int>(m_pSource->size());
        // As the kinds do when items arrive: the first is selected and the window starts there.
        if (m_numItems > 0 && m_selection < 0) {
            m_selection = 0;
            m_firstVisible = 0;
        }
    }
    // The pointer is the item's number itself, not an address, so the search compares numbers. The
    // first match wins and an absent number gives -1. With 100 to 105 in the vector, 104 is at 4;
    // once 98 and 99 stand in front it is at 6.
    int GetIndex(void* item) const override
    {
        const auto at =
            std::find(m_pSource->begin(), m_pSource->end(), static_cast<int>(reinterpret_cast<intptr_t>(item)));
        return at != m_pSource->end() ? static_cast<int>(at - m_pSource->begin()) : -1;
    }
    // The inverse of GetIndex: the number is packed into the pointer and must not be dereferenced.
    // Null means out of range, so a number 0 could not be told from no item; the tests number
    // theirs well above it.
    void* GetItem(int index) const override
    {
        if (index < 0 || index >= static_cast<int>(m_pSource->size())) {
            return nullptr;
        }
        return reinterpret_cast<void*>(static_cast<intptr_t>((*m_pSource)[static_cast<std::size_t>(index)]));
    }
    // Borrowed from the test, never freed here. It must be set before Attach, which reads through
    // it without a check.
    std::vector<int>* m_pSource = nullptr;
};

SNOW_DEFINE_TYPE(tSubscriber, cListSubscriber, 720)

class WidgetListTest : public ControlTest
{
protected:
    void SetUp() override
    {
        // The input states are static and outlive a test, so they are cleared on both sides: a key
        // or button left pressed would otherwise act in the next test.
        ControlTest::SetUp();
        eInputKeyboard::s_state.Reset();
        eInputMouse::s_state.Reset();
    }
    void TearDown() override
    {
        eInputKeyboard::s_state.Reset();
        eInputMouse::s_state.Reset();
        ControlTest::TearDown();
    }
    // A focusable list of rows x cols in the root's cell 0, a focusable test widget in each cell, over
    // count items numbered 100 on; a focusable widget outside it in the root's cell 1 for leaving.
    L* MakeList(int rows, int cols, unsigned int flags, int count)
    {
        // Tests that loop over cases call this repeatedly, so the items and the cell table start
        // empty each time.
        m_items.clear();
        for (int i = 0; i < count; ++i) {
            m_items.push_back(100 + i);
        }
        gcUIWidgetGroup& root = m_dialog->GetRoot();
        EXPECT_TRUE(root.SetDimensions(1, 2));
        auto* list = new (&m_pool) L(m_dialog);
        EXPECT_TRUE(list->SetDimensions(rows, cols));
        root.InsertInDrawOrder(0, list, nullptr);
        list->InsertIntoDialog(m_dialog);
        list->SetWidgetFlag(W::kFlagFocusable, true);
        list->SetWidgetFlag(W::kFlagIgnoresPointers, false);
        m_cells.clear();
        // m_cells is filled row by row whichever order the list gives its items, so Cell can look
        // a widget up without knowing the list's flags.
        for (int i = 0; i < rows * cols; ++i) {
            tWidget* w = AddWidget(m_dialog, i, list);
            w->SetWidgetFlag(W::kFlagFocusable, true);
            m_cells.push_back(w);
        }
        m_outside = AddWidget(m_dialog, 1);
        m_outside->SetWidgetFlag(W::kFlagFocusable, true);
        // Each direction leads to the same widget, so a test sees that the focus left the list by
        // comparing with m_outside alone.
        for (int way = 0; way < W::kNumNeighbors; ++way) {
            list->SetNeighbor(static_cast<W::gcUINeighbor>(way), m_outside->GetHandle());
        }
        auto* sub = new (&m_pool) tSubscriber(list);
        // Set before the list receives the subscriber, since attaching reads the vector.
        sub->m_pSource = &m_items;
        list->SetSubscriber(sub);
        // The list's flags are assigned whole, and the cells are validated only now that each
        // holds a widget; validating earlier would find empty cells and leave the valid flag off.
        list->m_nListFlags = flags | (list->ValidateCells() ? static_cast<unsigned int>(L::kListCellsValid) : 0u);
        // The effective flags are cleared first so that the two calls work them out anew down the
        // tree. Without this the new list and its cells would not count as enabled and shown, and
        // could not take the focus.
        root.SetWidgetFlag(W::kFlagEffectivelyEnabled | W::kFlagEffectivelyShown, false);
        root.HandleEnable(false);
        root.HandleShow(false);
        return list;
    }
    tWidget* Cell(int row, int col, const L* list) const
    {
        // For a 2 x 2 list, row 1 and column 0 give 1 * 2 + 0 = 2, the third widget made.
        return m_cells[static_cast<std::size_t>(row * list->GetNumCols() + col)];
    }
    static void Press(int key, bool present = true)
    {
        // Starting from a cleared state leaves this key as the sole one pressed. The key is marked
        // even when present is false, so that case proves the presence check and not a missing
        // key.
        eInputKeyboard::s_state.Reset();
        eInputKeyboard::s_state.m_present = present;
        eInputKeyboard::s_state.m_keys[key].m_pressed = true;
        eInputKeyboard::s_state.m_keys[key].m_value = 1.0f;
    }
    static bool IsCell(gcUICell cell, int row, int col) { return cell.row == row && cell.col == col; }

    // GetItem and GetIndex read this vector directly, but its size is counted only in Attach. A
    // test that changes it must attach again before the list knows the new count.
    std::vector<int> m_items;
    std::vector<tWidget*> m_cells;
    tWidget* m_outside = nullptr;
};

TEST_F(WidgetListTest, RowMajorRightMovesTheWindowAndUpOrDownLeaveTheList)
{
    L* list = MakeList(1, 4, L::kListNavigate | L::kListRowMajor, 10);
    ASSERT_TRUE(m_dialog->FocusControl(list->GetHandle()));
    // Four cells show items 0 to 3, so item 3 is in the last one and the next step right has to
    // move the window.
    list->SelectItem(3, false);
    cListSubscriber* sub = list->GetSubscriber();
    EXPECT_TRUE(IsCell(list->GetCurrentCell(), 0, 3));
    EXPECT_TRUE(Cell(0, 3, list)->GetWidgetFlag(W::kFlagFocused));

    // Item 4 needs the window to begin at 1, and 4 - 1 = 3 keeps it in the last column: the items
    // move while the current cell stays.
    list->Scroll(W::kRight);
    EXPECT_EQ(sub->GetSelection(), 4);
    EXPECT_EQ(sub->GetFirstVisible(), 1);
    EXPECT_TRUE(IsCell(list->GetCurrentCell(), 0, 3));
    list->Scroll(W::kLeft);
    EXPECT_EQ(sub->GetSelection(), 3);

    for (W::gcUINeighbor way : {W::kUp, W::kDown}) {
        // The previous direction took the focus to the outside widget, so the list has to get it
        // back before each try.
        ASSERT_TRUE(m_dialog->FocusControl(list->GetHandle()));
        // The frame's update puts the selection's cell back first.
        list->SelectItem(sub->GetSelection(), false);
        list->Scroll(way);
        EXPECT_EQ(sub->GetSelection(), 3) << way;
        EXPECT_EQ(m_dialog->GetFocusedControl(), m_outside) << way;
    }
}

TEST_F(WidgetListTest, ColumnMajorStepsUpAndDownAndLeavesLeftAndRight)
{
    L* list = MakeList(4, 1, L::kListNavigate, 10);
    cListSubscriber* sub = list->GetSubscriber();
    // Four rows of one column: down goes from 1 to 2, and two steps up end at 0. Left and right
    // have no column to go to and leave the list.
    list->SelectItem(1, false);
    list->Scroll(W::kDown);
    EXPECT_EQ(sub->GetSelection(), 2);
    list->Scroll(W::kUp);
    list->Scroll(W::kUp);
    EXPECT_EQ(sub->GetSelection(), 0);
    for (W::gcUINeighbor way : {W::kLeft, W::kRight}) {
        ASSERT_TRUE(m_dialog->FocusControl(list->GetHandle()));
        list->SelectItem(sub->GetSelection(), false);
        list->Scroll(way);
        EXPECT_EQ(sub->GetSelection(), 0) << way;
        EXPECT_EQ(m_dialog->GetFocusedControl(), m_outside) << way;
    }
}

TEST_F(WidgetListTest, ItemsStandInCellsByTheListsOrder)
{
    struct Case
    {
        bool rowMajor;
        int item;
        int row;
        int col;
    };
    // With two rows and the window at 0, column-major puts item n at row n % 2, column n / 2, so
    // item 2 is at (0,1). Row-major swaps the two, and item 2 is at (1,0).
    const Case cases[] = {{false, 1, 1, 0}, {false, 2, 0, 1}, {false, 3, 1, 1}, {true, 1, 0, 1}, {true, 2, 1, 0}};
    for (const Case& c : cases) {
        L* list = MakeList(2, 2, c.rowMajor ? static_cast<unsigned int>(L::kListRowMajor) : 0u, 4);
        list->SelectItem(c.item, false);
        EXPECT_TRUE(IsCell(list->GetCurrentCell(), c.row, c.col)) << c.rowMajor << " " << c.item;
        EXPECT_TRUE(Cell(c.row, c.col, list)->GetWidgetFlag(W::kFlagFocused)) << c.rowMajor << " " << c.item;
        EXPECT_EQ(list->GetItemFromCell(gcUICell(c.row, c.col)), c.item);
        // The next case puts its own list in the same root cell, so this one goes first.
        delete list;
    }
}

TEST_F(WidgetListTest, PagingKeysStepSixWrappingOrClamped)
{
    struct Case
    {
        const char* what;
        unsigned int flags;
        int key;
        int from;
        int selected;
    };
    // Six steps overshoot five items either way. Wrapping then goes to the opposite end and does
    // not count on modulo the size: 2 - 6 = -4 selects 4, not 1, and 2 + 6 = 8 selects 0, not 3.
    // Without wrapping the same steps stop at 0 and 4.
    const Case cases[] = {
        {"page up, wrapping", L::kListWrap, 80, 2, 4},
        {"page up", 0, 80, 2, 0},
        {"page down, wrapping", L::kListWrap, 83, 2, 0},
        {"page down", 0, 83, 2, 4},
        {"home", 0, 79, 3, 0},
        {"end", 0, 82, 1, 4},
        {"paging ignored", L::kListNoPaging, 80, 2, 2},
    };
    for (const Case& c : cases) {
        L* list = MakeList(1, 4, L::kListNavigate | L::kListRowMajor | c.flags, 5);
        list->SelectItem(c.from, false);
        Press(c.key);
        list->HandleKeyboard();
        EXPECT_EQ(list->GetSubscriber()->GetSelection(), c.selected) << c.what;
        delete list;
    }
    // Without a keyboard present nothing happens.
    L* list = MakeList(1, 4, L::kListNavigate, 5);
    list->SelectItem(2, false);
    // The end key would select item 4, so a selection still at 2 shows that the key was not read.
    Press(82, false);
    list->HandleKeyboard();
    EXPECT_EQ(list->GetSubscriber()->GetSelection(), 2);
}

TEST_F(WidgetListTest, TheWheelAndAPressSelectUnderTheMouse)
{
    struct Case
    {
        const char* what;
        unsigned int flags;
        float wheel;
        int selected;
    };
    // A positive wheel value goes towards the first item, a negative one towards the last. Each
    // case starts at item 2, and the lists lack kListNavigate, so the wheel works without it.
    const Case cases[] = {
        {"wheel up at the top", 0, 1.0f, 0},
        {"wheel up at the top, wrapping", L::kListWrap, 1.0f, 4},
        {"wheel down", 0, -1.0f, 4},
        {"wheel ignored", L::kListNoWheel, 1.0f, 2},
    };
    for (const Case& c : cases) {
        L* list = MakeList(1, 4, L::kListRowMajor | c.flags, 5);
        list->SelectItem(2, false);
        // No pointer test runs here, so its results are set by hand: the mark on the list and the
        // widget under the mouse, which is pointer -1.
        list->SetWidgetFlag(W::kFlagPointedAt, true);
        m_dialog->GetPointer(-1)->pOver = Cell(0, 1, list);
        eInputMouse::s_state.m_present = true;
        eInputMouse::s_state.m_buttons[eInputMouse::kWheel].m_value = c.wheel;
        list->HandleMouse();
        EXPECT_EQ(list->GetSubscriber()->GetSelection(), c.selected) << c.what;
        // The pointer is cleared before the list is deleted, so that the dialog is not left naming
        // a widget of a list that is gone.
        eInputMouse::s_state.Reset();
        m_dialog->GetPointer(-1)->pOver = nullptr;
        delete list;
    }

    // A press on a widget straight in a cell of the (focusable) list selects that cell's item.
    L* list = MakeList(1, 4, L::kListRowMajor, 10);
    // Item 5 in the last of four cells puts the window at 5 - 3 = 2, so the press on column 1 must
    // select 2 + 1 = 3, not item 1.
    list->SelectItem(5, false);
    ASSERT_EQ(list->GetSubscriber()->GetFirstVisible(), 2);
    list->SetWidgetFlag(W::kFlagPointedAt, true);
    m_dialog->GetPointer(-1)->pOver = Cell(0, 1, list);
    eInputMouse::s_state.m_present = true;
    eInputMouse::s_state.m_buttons[0].m_pressed = true;
    list->HandleMouse();
    EXPECT_EQ(list->GetSubscriber()->GetSelection(), 3);
    // Not under a pointer: nothing.
    list->SetWidgetFlag(W::kFlagPointedAt, false);
    m_dialog->GetPointer(-1)->pOver = Cell(0, 3, list);
    list->HandleMouse();
    EXPECT_EQ(list->GetSubscriber()->GetSelection(), 3);
    m_dialog->GetPointer(-1)->pOver = nullptr;
}

TEST_F(WidgetListTest, AnotherItemIsAnnouncedOnceAndTheSameOneNever)
{
    L* list = MakeList(1, 4, L::kListRowMajor, 10);
    Note(On(list->GetOwnHandlers(), gcStateMessages::kUIItemSelected), 29);
    // Attaching already selected item 0, so 2 is another item. The result tells whether the
    // selection changed, and the message carries the item's index.
    EXPECT_TRUE(list->SelectItem(2, true));
    ASSERT_EQ(tNote::s_log.size(), 1u);
    // The log is read before Tags, which empties it as it returns the tags.
    EXPECT_EQ(tNote::s_log[0].arg0, 2.0f);
    EXPECT_EQ(Tags(), TagList{29});
    EXPECT_FALSE(list->SelectItem(2, true));
    EXPECT_EQ(Tags(), TagList{});
    // The second argument governs only the message: the selection changes and true comes back, but
    // nothing is announced.
    EXPECT_TRUE(list->SelectItem(3, false));
    EXPECT_EQ(Tags(), TagList{});
    // Clamped into the list: the last item.
    EXPECT_TRUE(list->SelectItem(50, true));
    EXPECT_EQ(list->GetSubscriber()->GetSelection(), 9);
    EXPECT_EQ(Tags(), TagList{29});

    // The plain update follows a selection the subscriber went through, once.
    list->GetSubscriber()->Select(4);
    list->Update(cTimeValue(10), gcEventStackData());
    list->Update(cTimeValue(10), gcEventStackData());
    EXPECT_EQ(Tags(), TagList{29});
    EXPECT_EQ(list->GetSelectedItem(), reinterpret_cast<void*>(intptr_t{104}));

    // An empty list selects nothing and the current cell loses the focus.
    m_items.clear();
    // Clearing the vector does not change the count, so the subscriber is attached again to count
    // zero items.
    list->GetSubscriber()->Detach();
    list->GetSubscriber()->Attach();
    list->SelectItem(0, true);
    EXPECT_EQ(list->GetSubscriber()->GetSelection(), -1);
    // With nothing selected, the current cell lies outside the 1 x 4 grid, so no cell can be taken
    // for the current one.
    EXPECT_FALSE(list->GetCurrentCell().IsValid(1, 4));
    for (tWidget* w : m_cells) {
        EXPECT_FALSE(w->GetWidgetFlag(W::kFlagFocused));
    }
}

TEST_F(WidgetListTest, ASelectionMadeByACellsFocusHandlerStandsAlone)
{
    L* list = MakeList(1, 4, L::kListRowMajor, 10);
    Note(On(list->GetOwnHandlers(), gcStateMessages::kUIItemSelected), 29);
    tNote* gained = Note(On(Cell(0, 2, list)->GetOwnHandlers(), gcStateMessages::kUIFocused), 24);
    bool done = false;
    gained->m_do = [&] {
        // The guard lets the handler select only once; a later focus on this cell would otherwise
        // start another selection from inside the handler.
        if (!done) {
            done = true;
            list->SelectItem(0, true);
        }
    };
    Tags();
    // Selecting 2 focuses its cell, whose handler selects 0 and announces it. Back in the outer
    // call item 2 is no longer selected, so it returns false and sends nothing: one message 29,
    // with index 0.
    EXPECT_FALSE(list->SelectItem(2, true));
    // Copied because the Tags call below empties the log, while the entries' arguments are still
    // needed.
    const std::vector<tNoteEntry> log = tNote::s_log;
    EXPECT_EQ(Tags(), (TagList{24, 29}));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].arg0, 0.0f);
    EXPECT_EQ(list->GetSubscriber()->GetSelection(), 0);
    EXPECT_EQ(list->GetSelectedItem(), reinterpret_cast<void*>(intptr_t{100}));
    EXPECT_TRUE(IsCell(list->GetCurrentCell(), 0, 0));
    for (int col = 0; col < 4; ++col) {
        EXPECT_EQ(Cell(0, col, list)->GetWidgetFlag(W::kFlagFocused), col == 0) << col;
    }
}

TEST_F(WidgetListTest, CellsRunWithTheirItemsAndMinusOnePastTheEnd)
{
    L* list = MakeList(2, 2, 0, 3);
    for (tWidget* w : m_cells) {
        Note(On(w->GetOwnHandlers(), gcStateMessages::kUIUpdateUI), 26);
    }
    list->SelectItem(0, false);
    list->UpdateUI(cTimeValue(10), gcEventStackData());
    std::vector<float> args;
    for (const tNoteEntry& e : tNote::s_log) {
        args.push_back(e.arg0);
    }
    // Column-major: (0,0) 0, (1,0) 1, (0,1) 2, (1,1) past the end; the cells run row by row.
    std::vector<float> expected = {0.0f, 1.0f, 2.0f, -1.0f};
    std::vector<float> byCell(4);
    // The bound of four keeps the writes inside byCell should more cells run than expected; the
    // size check below reports that case.
    for (std::size_t i = 0; i < tNote::s_log.size() && i < 4; ++i) {
        const auto* w = static_cast<const gcUIWidget*>(tNote::s_log[i].receiver);
        const auto at = std::find(m_cells.begin(), m_cells.end(), w);
        ASSERT_NE(at, m_cells.end());
        const int index = static_cast<int>(at - m_cells.begin());
        // Turns the row-by-row widget index into the column-major item place: column times two
        // rows, plus row. Index 1 is cell (0,1) and goes to 1 * 2 + 0 = 2; index 2 is cell (1,0)
        // and goes to 0 * 2 + 1 = 1.
        byCell[static_cast<std::size_t>(index % 2 * 2 + index / 2)] = tNote::s_log[i].arg0;
    }
    EXPECT_EQ(args.size(), 4u);
    EXPECT_EQ(byCell, expected);
    Tags();

    // A cell without a widget shows no items at all.
    delete Cell(1, 1, list);
    EXPECT_FALSE(list->ValidateCells());
}

TEST_F(WidgetListTest, TheInputThatFocusedTheListDoesNotScrollIt)
{
    L* list = MakeList(1, 4, L::kListNavigate | L::kListRowMajor, 10);
    list->SelectItem(1, false);
    // Taking the focus through the dialog also captures the directions, which is what lets the
    // list scroll by keys afterwards.
    ASSERT_TRUE(m_dialog->FocusControl(list->GetHandle()));
    EXPECT_TRUE(list->GetWidgetFlag(W::kFlagCapturedFocus));
    Press(87); // right
    // The key stays pressed through both updates. The first belongs to the input that gave the
    // focus and is passed over; the second moves from 1 to 2.
    list->Update(cTimeValue(10), gcEventStackData());
    EXPECT_EQ(list->GetSubscriber()->GetSelection(), 1);
    list->Update(cTimeValue(10), gcEventStackData());
    EXPECT_EQ(list->GetSubscriber()->GetSelection(), 2);
    list->Focus(false, false);
    EXPECT_FALSE(list->GetWidgetFlag(W::kFlagCapturedFocus));
}

TEST_F(WidgetListTest, HidingAndShowingSelectsTheSameItemAgain)
{
    L* list = MakeList(1, 4, L::kListRowMajor, 6);
    list->SelectItem(4, false);
    ASSERT_EQ(list->GetSelectedItem(), reinterpret_cast<void*>(intptr_t{104}));
    // Hiding detaches the subscriber and drops the current cell, so only the remembered item links
    // the list to its old selection.
    list->Show(false);
    EXPECT_FALSE(list->GetSubscriber()->IsAttached());
    EXPECT_FALSE(list->GetCurrentCell().IsValid(1, 4));
    // Two items in front shift 104 from index 4 to 6. Restoring by index would select 102; the
    // list has to look the item itself up after attaching.
    m_items.insert(m_items.begin(), {98, 99});
    list->Show(true);
    EXPECT_TRUE(list->GetSubscriber()->IsAttached());
    EXPECT_EQ(list->GetSubscriber()->GetSelection(), 6);
    EXPECT_EQ(list->GetSelectedItem(), reinterpret_cast<void*>(intptr_t{104}));
}

TEST_F(WidgetListTest, AHiddenListKeepsItsItemThroughItsUpdates)
{
    // The group passes its plain update to hidden children too; the detached subscriber has no
    // selection then, which must not replace the remembered item nor be announced.
    L* list = MakeList(1, 4, L::kListRowMajor, 6);
    list->SelectItem(4, false);
    Note(On(list->GetOwnHandlers(), gcStateMessages::kUIItemSelected), 29);
    list->Show(false);
    ASSERT_FALSE(list->GetWidgetFlag(W::kFlagEffectivelyShown));
    // Updated twice so that a missing selection neither gets announced at first nor replaces the
    // remembered item for the next update.
    list->Update(cTimeValue(10), gcEventStackData());
    list->Update(cTimeValue(10), gcEventStackData());
    EXPECT_EQ(Tags(), TagList{});
    EXPECT_EQ(list->GetSelectedItem(), reinterpret_cast<void*>(intptr_t{104}));
    m_items.insert(m_items.begin(), {98, 99});
    list->Show(true);
    EXPECT_EQ(list->GetSubscriber()->GetSelection(), 6);
    EXPECT_EQ(list->GetSelectedItem(), reinterpret_cast<void*>(intptr_t{104}));
    // Eight items in four cells: index 6 is shown in the last column when the window starts at 6 -
    // 3 = 3.
    EXPECT_TRUE(Cell(0, 3, list)->GetWidgetFlag(W::kFlagFocused));
    // One more update must not undo the restored selection.
    list->Update(cTimeValue(10), gcEventStackData());
    EXPECT_EQ(list->GetSubscriber()->GetSelection(), 6);
}

TEST_F(WidgetListTest, ConfirmRunsTheCurrentCellForTheSelectedItem)
{
    L* list = MakeList(1, 4, L::kListRowMajor, 10);
    // Item 6 brings the window to 3, so its cell is column 3. That cell's handler runs first and
    // gets the index 6; the list's own handler follows, and its 0.5 is the result.
    list->SelectItem(6, false);
    Note(On(Cell(0, 3, list)->GetOwnHandlers(), gcStateMessages::kUIConfirm), 1);
    Note(On(list->GetOwnHandlers(), gcStateMessages::kUIConfirm), 2, 0.5f);
    EXPECT_EQ(list->OnConfirm(gcEventStackData()), 0.5f);
    ASSERT_EQ(tNote::s_log.size(), 2u);
    EXPECT_EQ(tNote::s_log[0].arg0, 6.0f);
    EXPECT_EQ(Tags(), (TagList{1, 2}));
}

// A cell widget whose confirm moves another widget one place in its cell, as a script's push or
// pull does; it stops after a few calls so that a walk that never ends still does.
class tConfirmMover : public tWidget
{
public:
    tConfirmMover(cBase* owner, gcUIWidget* moved, bool push) : tWidget(owner), m_pMoved(moved), m_push(push) {}
    float OnConfirm(const gcEventStackData& stack) override
    {
        // The count rises on each call, past the limit too, so the test can read how often the
        // widget ran. The move comes before the base's confirm, so the cell's order has changed
        // before the walk goes on.
        if (++m_calls < 50) {
            m_pMoved->PushPull(m_push);
        }
        return tWidget::OnConfirm(stack);
    }
    // Borrowed: the moved widget must outlive the confirm calls.
    gcUIWidget* m_pMoved;
    bool m_push;
    int m_calls = 0;
};

TEST_F(WidgetListTest, CellWidgetsReorderingTheirCellAreEachRunOnce)
{
    L* list = MakeList(1, 1, L::kListRowMajor, 3);
    list->SelectItem(0, false);
    tWidget* a = Cell(0, 0, list);
    auto* pull = new (&m_pool) tConfirmMover(m_dialog, a, false);
    // A null position appends, so the cell holds a, pull, push. Both movers shift a while the cell
    // is being walked; a walk following the live order could skip a widget or meet one again.
    list->InsertInDrawOrder(0, pull, nullptr);
    pull->InsertIntoDialog(m_dialog);
    auto* push = new (&m_pool) tConfirmMover(m_dialog, a, true);
    list->InsertInDrawOrder(0, push, nullptr);
    push->InsertIntoDialog(m_dialog);
    ASSERT_EQ(list->GetCellWidget(0), a);
    list->OnConfirm(gcEventStackData());
    EXPECT_EQ(pull->m_calls, 1);
    EXPECT_EQ(push->m_calls, 1);
}

TEST_F(WidgetListTest, CopiesOwnACopyOfTheSubscriber)
{
    L* list = MakeList(1, 4, L::kListRowMajor | L::kListWrap, 10);
    list->SelectItem(5, false);
    auto* copy = new (&m_pool) L(m_dialog);
    copy->AssignCopy(list);
    ASSERT_NE(copy->GetSubscriber(), nullptr);
    // The copy must have a subscriber of its own, owned by the copy; sharing one would tie the two
    // lists' selections together.
    EXPECT_NE(copy->GetSubscriber(), list->GetSubscriber());
    EXPECT_EQ(copy->GetSubscriber()->GetOwner(), copy);
    EXPECT_EQ(copy->GetSubscriber()->GetSelection(), 5);
    EXPECT_EQ(copy->m_nListFlags, list->m_nListFlags);
    // Equal because both subscribers hold index 5 and read the same vector.
    EXPECT_EQ(copy->GetSelectedItem(), list->GetSelectedItem());
    EXPECT_EQ(copy->GetNumCells(), 4);
    auto* group = new (&m_pool) gcUIWidgetGroup(m_dialog);
    // A plain group is not a list, so assigning from it leaves the copy's four cells as they were.
    copy->AssignCopy(group);
    EXPECT_EQ(copy->GetNumCells(), 4);
    delete group;
    delete copy;
}

TEST_F(WidgetListTest, RecordTakesTheSubscriberAndAFailedOneIsLeftOut)
{
    struct Case
    {
        const char* what;
        uint32_t version;
        snowtools::FieldWriter subscriber;
        bool filled;
        bool ok;
        bool hasSubscriber;
    };
    // A subscriber that fails to read, or an object of another kind in its place, costs the list
    // only its subscriber and the read still succeeds. Version 2 makes the read itself fail.
    const Case cases[] = {
        {"generic list", 3, snowtools::ListSubscriber(515, 2, 8), true, true, true},
        {"no subscriber", 3, nullptr, true, true, false},
        {"an empty cell", 3, snowtools::ListSubscriber(515, 2, 8), false, true, true},
        {"a subscriber that fails", 3, snowtools::ListSubscriber(515, 1, 8), true, true, false},
        {"not a subscriber", 3, snowtools::TestWidget(0, "Stray"), true, true, false},
        {"version 2", 2, snowtools::ListSubscriber(515, 2, 8), true, false, false},
    };
    for (const Case& c : cases) {
        snowtools::WidgetListData d;
        d.version = c.version;
        d.listFlags = 0x3;
        d.group = snowtools::MakeWidgetGroup(2, 3, {});
        d.group.widget.handle = 0x10000;
        // Five of the six cells are filled in the empty-cell case, which leaves the last one
        // without a widget.
        for (int i = 0; i < (c.filled ? 6 : 5); ++i) {
            d.group.cells[static_cast<std::size_t>(i)] = {
                snowtools::TestWidget(static_cast<uint32_t>(0x30001 + 0x20000 * i + i), "Cell")};
        }
        d.subscriber = c.subscriber;
        gcUIWidget* widget = nullptr;
        EXPECT_EQ(ReadRecord(snowtools::WidgetList(d), &widget), c.ok) << c.what;
        // A list is expected even where the read fails, so the checks below and the delete apply
        // to each case.
        auto* list = dcast<L*>(widget);
        ASSERT_NE(list, nullptr) << c.what;
        EXPECT_EQ(list->GetSubscriber() != nullptr, c.hasSubscriber) << c.what;
        if (c.ok) {
            // The valid flag is worked out while reading and added to the record's 0x3 only when
            // no cell is empty.
            EXPECT_EQ(list->m_nListFlags, 0x3u | (c.filled ? L::kListCellsValid : 0u)) << c.what;
        }
        if (list->GetSubscriber() != nullptr) {
            // Two rows of three cells show six items; the number comes from the grid, so an empty
            // cell does not lower it.
            EXPECT_EQ(list->GetSubscriber()->GetNumVisible(), 6) << c.what;
            EXPECT_EQ(list->GetSubscriber()->GetOwner(), list) << c.what;
        }
        delete widget;
    }
}

} // namespace
