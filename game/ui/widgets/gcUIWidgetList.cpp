/*
 * Shows a window of a subscriber's items in a fixed grid of cells, handing each cell's widgets
 * their item index as event argument 0. Paging keys, directions, clicks and the wheel lead to
 * SelectItem, which sets the subscriber's selection, moves the cell focus and announces a changed
 * item. Update feeds the subscriber's own selection through the same call. These paths share
 * m_curCell and m_pSelectedItem, and handlers run by a focus change may re-enter them. The list
 * owns its subscriber, and cells are filled only while kListCellsValid is set.
 */
#include "game/ui/widgets/gcUIWidgetList.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/text/cListSubscriber.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputKeyboard.h"
#include "engine/platform/input/eInputMouse.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcEventParams.h"
#include "game/script/core/gcExpression.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUI.h"

GC_DEFINE_GAME_TYPE(gcUIWidgetList, 134)

namespace {

enum eKey : int
{
    kKeyHome = 79,
    kKeyPageUp = 80,
    kKeyEnd = 82,
    kKeyPageDown = 83,
};
// Lies below the controller indices, which start at 0, so one pointer number can stand for the
// mouse or a controller.
constexpr int kMouse = -1;
constexpr int kMousePrimary = 0;
constexpr int kRemotePrimary = 30;

// Repeats count as presses, so a held key keeps acting.
bool KeyPressed(int key)
{
    const eInput::eButtonState& state = eInputKeyboard::s_state.m_keys[key];
    return state.m_pressed || state.m_repeated;
}

// A fresh stack data whose argument 0 is arg.
gcEventStackData ItemStack(float arg)
{
    gcEventStackData stack;
    stack.fArg[0] = arg;
    return stack;
}

// Accepts null, so a walk up the owners may simply run off the top.
bool IsGroup(const cBase* object)
{
    return object != nullptr && object->IsA(gcUIWidgetGroup::Type());
}

} // namespace

gcUIWidgetList::~gcUIWidgetList()
{
    DestroySubscriber();
}

// Detaches the subscriber before deleting it. The pointer is cleared afterwards, so a second call
// does nothing.
void gcUIWidgetList::DestroySubscriber()
{
    if (m_pSubscriber != nullptr) {
        m_pSubscriber->Detach();
        delete m_pSubscriber;
        m_pSubscriber = nullptr;
    }
}

// Takes ownership of the subscriber. Passing the current one again must return early, or it would
// be deleted and then stored. The visible count is the number of cells, so a grid of 3 by 4 shows
// 12 items.
void gcUIWidgetList::SetSubscriber(cListSubscriber* subscriber)
{
    if (subscriber == m_pSubscriber) {
        return;
    }
    DestroySubscriber();
    m_pSubscriber = subscriber;
    if (m_pSubscriber != nullptr) {
        m_pSubscriber->SetNumVisible(GetNumRows() * GetNumCols());
    }
}

gcUIWidgetList& gcUIWidgetList::operator=(const gcUIWidgetList& source)
{
    if (&source == this) {
        return *this;
    }
    gcUIWidgetGroup::operator=(source);
    DestroySubscriber();
    if (source.m_pSubscriber != nullptr) {
        // The list gets a subscriber of its own, since both lists delete theirs. A copy that is
        // not a cListSubscriber is deleted, and the list is left without one.
        cBase* copy = source.m_pSubscriber->Copy(cMemPool::GetPoolFromPtr(this), this);
        m_pSubscriber = dcast<cListSubscriber*>(copy);
        if (m_pSubscriber == nullptr) {
            delete copy;
        }
    }
    m_pSelectedItem = source.m_pSelectedItem;
    m_curCell = source.m_curCell;
    m_nListFlags = source.m_nListFlags;
    return *this;
}

void gcUIWidgetList::AssignCopy(const cBase* source)
{
    if (const gcUIWidgetList* list = cCopySource(this, source)) {
        *this = *list;
    }
}

bool gcUIWidgetList::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 3);
    if (!block.CheckVersion<gcUIWidgetGroup>(this, pool, 3)) {
        return false;
    }
    block.Read(m_nListFlags);
    DestroySubscriber();
    cBase* object = nullptr;
    const bool read = block.ReadBase(cMemPool::GetPoolFromPtr(this), this, object, cListSubscriber::Type());
    if (!read) {
        // A half-read subscriber is not kept; its record was skipped whole, so the list reads on.
        delete object;
        object = nullptr;
    }
    // Reading past the end of the block means the data cannot be relied on: the object is dropped,
    // the file is moved on by Skip and the read fails.
    if (file.GetCurrentPos() > block.GetEnd()) {
        delete object;
        block.Skip();
        return false;
    }
    m_pSubscriber = static_cast<cListSubscriber*>(object);
    m_nListFlags = ValidateCells() ? (m_nListFlags | kListCellsValid) : (m_nListFlags & ~kListCellsValid);
    if (m_pSubscriber != nullptr) {
        m_pSubscriber->SetNumVisible(GetNumRows() * GetNumCols());
    }
    return block.Finish();
}

void gcUIWidgetList::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                     unsigned int mode)
{
    gcUIWidgetGroup::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(m_pSubscriber, flags, this, visit, context, mode);
}

// ---- Cells and items ----

template <class Fn> void gcUIWidgetList::ForEachInCell(gcUICell cell, Fn fn) const
{
    // A cell outside the grid is passed over quietly, so callers may hand in m_curCell without
    // checking it.
    if (!cell.IsValid(GetNumRows(), GetNumCols())) {
        return;
    }
    gcUIWidget* first = GetCellWidget(cell);
    // Scripts the calls run may reorder the ring: no more steps than it had widgets.
    int steps = RingLength(first);
    for (gcUIWidget* w = first; w != nullptr && steps-- > 0;) {
        // Fetched before the call, because fn may move or unlink w.
        gcUIWidget* next = w->GetNextZWidget();
        fn(w);
        w = next != first ? next : nullptr;
    }
}

// The widgets change focus without notifying. SelectItem reports the move to the dialog itself,
// once.
void gcUIWidgetList::FocusCell(gcUICell cell, bool focus)
{
    ForEachInCell(cell, [focus](gcUIWidget* w) { w->Focus(focus, false); });
}

// True when no cell lacks a widget, which also holds for a grid without cells.
bool gcUIWidgetList::ValidateCells() const
{
    const int cells = GetNumCells();
    for (int i = 0; i < cells; ++i) {
        if (GetCellWidget(i) == nullptr) {
            return false;
        }
    }
    return true;
}

// Turns a position counted from the first visible item into a cell. With 3 rows and 4 columns,
// position 6 is row 1, column 2 when row-major, and row 0, column 2 otherwise. Positions past the
// grid are clamped: row-major 13 gives row 3, which becomes 2, and column 1. A negative position
// or an empty grid gives a default cell.
gcUICell gcUIWidgetList::GetCellOfPosition(int position) const
{
    const int rows = GetNumRows();
    const int cols = GetNumCols();
    if (rows <= 0 || cols <= 0 || position < 0) {
        return gcUICell();
    }
    int row = IsRowMajor() ? position / cols : position % rows;
    int col = IsRowMajor() ? position % cols : position / rows;
    row = row < rows ? row : rows - 1;
    col = col < cols ? col : cols - 1;
    return gcUICell(row, col);
}

// The reverse of GetCellOfPosition, with the scroll offset added. In a row-major grid of 4
// columns, row 1, column 2 is offset 6, so with first visible item 10 it returns 16. The result is
// not compared with the item count.
int gcUIWidgetList::GetItemFromCell(gcUICell cell) const
{
    if (m_pSubscriber == nullptr) {
        return -1;
    }
    const int offset = IsRowMajor() ? cell.row * GetNumCols() + cell.col : cell.col * GetNumRows() + cell.row;
    return m_pSubscriber->GetFirstVisible() + offset;
}

void gcUIWidgetList::FillCell(gcUICell, int) {}

// Returns true only when the selected item changed and no nested selection took over. The focused
// cell can move even when the item stays the same, for instance after scrolling.
bool gcUIWidgetList::SelectItem(int index, bool notify)
{
    cListSubscriber* sub = m_pSubscriber;
    if (sub == nullptr) {
        return false;
    }
    // Wrapping goes to the opposite end however far the index overshoots: with 10 items, -1 and -5
    // both give 9, while 10 and 14 give 0.
    if ((m_nListFlags & kListWrap) != 0) {
        if (index < 0) {
            index = sub->GetNumItems() - 1;
        } else if (index >= sub->GetNumItems()) {
            index = 0;
        }
    }
    sub->Select(index);
    // The subscriber decides what is really selected, so the result is read back instead of
    // trusting index.
    const int selected = sub->GetSelection();
    // Nothing selected has no item to fetch.
    void* item = selected >= 0 ? sub->GetItem(selected) : nullptr;
    // A cell's focus handler may select another item: that selection stands, and this one stops.
    const unsigned int selecting = ++m_nSelecting;
    auto replaced = [&] { return m_nSelecting != selecting; };

    if (selected < 0) {
        FocusCell(m_curCell, false);
        if (replaced()) {
            return false;
        }
        m_curCell = gcUICell();
    } else {
        // The selection counts from the first item but cells count from the first visible one:
        // selection 14 with first visible 12 is position 2.
        const gcUICell cell = GetCellOfPosition(selected - sub->GetFirstVisible());
        if (cell.row != m_curCell.row || cell.col != m_curCell.col) {
            const bool oldValid = m_curCell.IsValid(GetNumRows(), GetNumCols());
            gcUIWidget* before = oldValid ? GetCellWidget(m_curCell) : nullptr;
            if (oldValid) {
                FocusCell(m_curCell, false);
                if (replaced()) {
                    return false;
                }
            }
            // Set before the new cell is focused, so a nested selection starts from the right
            // cell.
            m_curCell = cell;
            FocusCell(cell, true);
            if (replaced()) {
                return false;
            }
            // Looked up only now, since the focus handlers may have changed which widget comes
            // first in the cell.
            gcUIWidget* now = GetCellWidget(cell);
            if (now != before && GetDialog() != nullptr) {
                GetDialog()->OnFocusChanged(now, before);
                if (replaced()) {
                    return false;
                }
            }
        }
    }

    // Items are compared by pointer, so an item that only moved to another index is not announced
    // again.
    if (item == m_pSelectedItem) {
        return false;
    }
    // Stored before the message goes out, so a handler that selects the same item again sends no
    // second message.
    m_pSelectedItem = item;
    if (notify) {
        const gcEventStackData stack = ItemStack(static_cast<float>(selected));
        SendSystem(kMessageItemSelected, &stack);
    }
    return true;
}

// Moves the selection one step, or leaves the list at an edge. Leaving applies only on the axis
// where a step skips a whole line of cells. In a row-major grid of 4 columns, down goes from item
// 5 to 9 and leaves from the last row, while right goes from 5 to 6 and carries on past the last
// column.
void gcUIWidgetList::Scroll(gcUINeighbor direction)
{
    const bool rowMajor = IsRowMajor();
    const int rows = GetNumRows();
    const int cols = GetNumCols();
    const bool leave = (direction == kLeft && !rowMajor && m_curCell.col <= 0) ||
                       (direction == kRight && !rowMajor && m_curCell.col + 1 >= cols) ||
                       (direction == kUp && rowMajor && m_curCell.row <= 0) ||
                       (direction == kDown && rowMajor && m_curCell.row + 1 >= rows);
    if (leave) {
        if (GetDialog() != nullptr) {
            GetDialog()->FocusNextControl(direction, nullptr);
        }
        return;
    }
    if (m_pSubscriber == nullptr) {
        return;
    }
    const int s = m_pSubscriber->GetSelection();
    const int across = rowMajor ? 1 : rows;
    const int along = rowMajor ? cols : 1;
    switch (direction) {
    case kLeft:
        SelectItem(s - across, true);
        break;
    case kRight:
        SelectItem(s + across, true);
        break;
    case kUp:
        SelectItem(s - along, true);
        break;
    case kDown:
        SelectItem(s + along, true);
        break;
    default:
        break;
    }
}

// Dropping focus also forgets the cell. The next SelectItem then finds a different cell and
// focuses it afresh.
void gcUIWidgetList::FocusCurCell(bool focus)
{
    FocusCell(m_curCell, focus);
    if (!focus) {
        m_curCell = gcUICell();
    }
}

// Sends each cell its item through UpdateUI with a zero time step, so this refresh adds no time of
// its own. Cells past the last item get -1: a grid of 2 by 2 with first visible 10 and 12 items
// receives 10, 11, -1 and -1.
void gcUIWidgetList::FillCurVisibleItems()
{
    if ((m_nListFlags & kListCellsValid) == 0 || m_pSubscriber == nullptr) {
        return;
    }
    const int rows = GetNumRows();
    const int cols = GetNumCols();
    const int first = m_pSubscriber->GetFirstVisible();
    const int count = m_pSubscriber->GetNumItems();
    for (int k = 0; k < rows * cols; ++k) {
        const gcUICell cell = IsRowMajor() ? gcUICell(k / cols, k % cols) : gcUICell(k % rows, k / rows);
        const int item = first + k;
        const gcEventStackData stack = ItemStack(item >= count ? -1.0f : static_cast<float>(item));
        ForEachInCell(cell, [&stack](gcUIWidget* w) { w->UpdateUI(cTimeValue(0), stack); });
    }
}

// ---- Input ----

void gcUIWidgetList::HandleScroll()
{
    if ((m_nListFlags & kListNavigate) == 0 || m_pSubscriber == nullptr) {
        return;
    }
    // Focus sets this flag. Skipping one pass keeps the press that brought focus here from also
    // moving the selection.
    if ((m_nListFlags & kListFocusChanged) != 0) {
        m_nListFlags &= ~kListFocusChanged;
        return;
    }
    const int direction = GetDialog() != nullptr ? GetDialog()->CheckNextNeighbor() : -1;
    if (direction >= 0) {
        Scroll(static_cast<gcUINeighbor>(direction));
    }
}

// At most one key acts per call, with the page keys tested first. kListNoPaging turns off Home and
// End as well as the page keys. With kListWrap, paging past an end jumps to the opposite one.
void gcUIWidgetList::HandleKeyboard()
{
    if (!eInputKeyboard::s_state.m_present || (m_nListFlags & kListNavigate) == 0 ||
        (m_nListFlags & kListNoPaging) != 0 || m_pSubscriber == nullptr) {
        return;
    }
    const int s = m_pSubscriber->GetSelection();
    if (KeyPressed(kKeyPageUp)) {
        SelectItem(s - kPageStep, true);
    } else if (KeyPressed(kKeyPageDown)) {
        SelectItem(s + kPageStep, true);
    } else if (KeyPressed(kKeyHome)) {
        SelectItem(0, true);
    } else if (KeyPressed(kKeyEnd)) {
        SelectItem(m_pSubscriber->GetNumItems() - 1, true);
    }
}

void gcUIWidgetList::HandleMouse()
{
    gcUIDialog* dialog = GetDialog();
    if (dialog == nullptr || GetWidgetFlag(kFlagIgnoresPointers) ||
        (dialog->m_nFlags & gcUIDialog::kFlagIgnoresPointers) != 0) {
        return;
    }
    if ((dialog->m_nFlags & gcUIDialog::kFlagPointerOnlyWhenFocused) != 0 &&
        (dialog->m_pUI == nullptr || dialog->m_pUI->GetFocusedDialog() != dialog)) {
        return;
    }
    if (m_pSubscriber == nullptr || !GetWidgetFlag(kFlagPointedAt)) {
        return;
    }
    if (eInputMouse::s_state.m_present) {
        HandleMouse(kMouse);
    }
    // A dialog tied to one controller listens to that one alone. A negative number admits each
    // remote that is pointing.
    if (dialog->m_nController >= 0) {
        HandleMouse(dialog->m_nController);
        return;
    }
    for (int remote = 0; remote < eInputJoystick::kMaxControllers; ++remote) {
        if (gcUIDialog::IsRemotePointing(remote)) {
            HandleMouse(remote);
        }
    }
}

void gcUIWidgetList::HandleMouse(int pointer)
{
    gcUIDialog* dialog = GetDialog();
    // The subscriber is tested again here because handlers run for an earlier pointer may have
    // removed it.
    if (pointer >= eInputJoystick::kMaxControllers || dialog == nullptr || m_pSubscriber == nullptr) {
        return;
    }
    const gcUIDialog::gcPointer* record = dialog->GetPointer(pointer);
    gcUIWidget* over = record != nullptr ? record->pOver : nullptr;
    if (over == nullptr) {
        return;
    }
    const eInput::eButtonState& primary = pointer == kMouse
                                              ? eInputMouse::s_state.m_buttons[kMousePrimary]
                                              : eInputJoystick::s_state[pointer].m_buttons[kRemotePrimary];
    if (primary.m_pressed) {
        // The outermost focusable group below this list, else the widget itself. The search ends
        // at the list: the list holds no cell of its own.
        gcUIWidget* pressed = nullptr;
        for (cBase* at = over->GetOwner(); at != this && IsGroup(at); at = at->GetOwner()) {
            auto* group = static_cast<gcUIWidgetGroup*>(at);
            if (!group->GetWidgetFlag(kFlagFocusable)) {
                continue;
            }
            const cBase* owner = group->GetOwner();
            // Stops at the top of an unbroken run of focusable groups. The list has its own test
            // because it may be focusable itself, and the group directly below it would then be
            // passed over.
            if (owner == this || !IsGroup(owner) ||
                !static_cast<const gcUIWidget*>(owner)->GetWidgetFlag(kFlagFocusable)) {
                pressed = group;
                break;
            }
        }
        if (pressed == nullptr && over->GetWidgetFlag(kFlagFocusable)) {
            pressed = over;
        }
        gcUICell cell;
        // A click on something that belongs to no cell selects nothing.
        if (pressed != nullptr && FindWidgetCell(pressed->GetHandle(), &cell) &&
            cell.IsValid(GetNumRows(), GetNumCols())) {
            SelectItem(GetItemFromCell(cell), true);
        }
    }
    // The subscriber is checked once more, since the click above may have run handlers. The wheel
    // selects the item just outside the window: with first visible 10 and 12 shown, up selects 9
    // and down selects 22.
    if (pointer == kMouse && (m_nListFlags & kListNoWheel) == 0 && m_pSubscriber != nullptr) {
        const float wheel = eInputMouse::GetWheel();
        if (wheel > 0.0f) {
            SelectItem(m_pSubscriber->GetFirstVisible() - 1, true);
        } else if (wheel < 0.0f) {
            SelectItem(m_pSubscriber->GetFirstVisible() + m_pSubscriber->GetNumVisible(), true);
        }
    }
}

// ---- Updates ----

void gcUIWidgetList::Update(cTimeValue dt, const gcEventStackData& stack)
{
    gcUIWidget::Update(dt, stack);
    // Hidden, the subscriber is detached and has forgotten its selection: taking that over would
    // lose the item that showing the list selects again, and announce a selection of nothing.
    if (m_pSubscriber != nullptr && GetWidgetFlag(kFlagEffectivelyShown)) {
        // Picks up a selection changed directly in the subscriber, so that focus and the message
        // follow it.
        SelectItem(m_pSubscriber->GetSelection(), true);
    }
    const float selected = m_pSubscriber != nullptr ? static_cast<float>(m_pSubscriber->GetSelection()) : 0.0f;
    const gcEventStackData item = ItemStack(selected);
    ForEachInCell(m_curCell, [&](gcUIWidget* w) { w->Update(dt, item); });
    HandleMouse();
    if (GetWidgetFlag(kFlagFocused)) {
        HandleKeyboard();
        HandleScroll();
    }
}

// Replaces the group's pass over its children: filling the cells gives each widget its own item
// instead of the caller's stack.
void gcUIWidgetList::UpdateUI(cTimeValue dt, const gcEventStackData& stack)
{
    FillCurVisibleItems();
    gcUIWidget::UpdateUI(dt, stack);
    UpdateChildEffects(dt);
    FocusCurCell(true);
}

// Never empty for the plain update, because the list polls input and follows its subscriber there.
// An enclosing group must not skip it.
bool gcUIWidgetList::IsUpdateEmpty(bool ui, bool withSelf) const
{
    return ui ? gcUIWidgetGroup::IsUpdateEmpty(ui, withSelf) : false;
}

// The current cell's widgets receive the selected index, or 0 without a subscriber. Unlike the
// group's version, their results are dropped and only the list's own is returned.
float gcUIWidgetList::OnConfirm(const gcEventStackData& stack)
{
    const gcEventStackData item =
        ItemStack(m_pSubscriber != nullptr ? static_cast<float>(m_pSubscriber->GetSelection()) : 0.0f);
    ForEachInCell(m_curCell, [&](gcUIWidget* w) { w->OnConfirm(item); });
    return gcUIWidget::OnConfirm(stack);
}

// Passes the event on in the same way as OnConfirm.
float gcUIWidgetList::OnBack(const gcEventStackData& stack)
{
    const gcEventStackData item =
        ItemStack(m_pSubscriber != nullptr ? static_cast<float>(m_pSubscriber->GetSelection()) : 0.0f);
    ForEachInCell(m_curCell, [&](gcUIWidget* w) { w->OnBack(item); });
    return gcUIWidget::OnBack(stack);
}

void gcUIWidgetList::Focus(bool focus, bool notify)
{
    // Comes first because the captured flag below depends on whether the list really holds focus
    // after this call.
    gcUIWidget::Focus(focus, notify);
    FocusCurCell(focus);
    SetWidgetFlag(kFlagCapturedFocus, focus && GetWidgetFlag(kFlagFocused));
    m_nListFlags |= kListFocusChanged;
}

bool gcUIWidgetList::HandleShow(bool notify)
{
    const cBase* owner = GetOwner();
    // Works out the coming visibility by hand, since the effective flag is not refreshed until the
    // group's HandleShow below. The subscriber is thus attached or detached before the children
    // react.
    bool willShow = GetWidgetFlag(kFlagShown);
    if (IsGroup(owner)) {
        willShow = willShow && static_cast<const gcUIWidget*>(owner)->GetWidgetFlag(kFlagEffectivelyShown);
    }
    if (m_pSubscriber != nullptr) {
        if (willShow) {
            m_pSubscriber->Attach();
        } else {
            m_pSubscriber->Detach();
        }
    }
    // Forgets the current cell, so the selection made below focuses its cell again even if it is
    // the same one.
    FocusCurCell(false);
    if (!gcUIWidgetGroup::HandleShow(notify)) {
        return false;
    }
    if (GetWidgetFlag(kFlagEffectivelyShown) && m_pSubscriber != nullptr) {
        // Finds the remembered item by pointer, as its index may have changed while the list was
        // hidden. If it is gone, nothing is selected here.
        const int index = m_pSubscriber->GetIndex(m_pSelectedItem);
        if (index >= 0) {
            SelectItem(index, true);
        }
    }
    return true;
}
