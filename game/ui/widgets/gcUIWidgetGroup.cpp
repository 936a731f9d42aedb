/*
 * Keeps a grid of cells in one row-major array, where a non-empty cell points to the first widget
 * of a circular, doubly linked ring whose order is the drawing order. Loading and copying size the
 * grid first and then link the widgets in; resizing carries rings over by row and column. A widget
 * is unlinked from its ring before it is destroyed, so no ring is left pointing at it. Row and
 * column counts are the sizes of the height and width arrays, which must therefore change together
 * with the cell array.
 */
#include "game/ui/widgets/gcUIWidgetGroup.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "engine/render/text/eSprite.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpression.h"
#include "game/ui/dialogs/gcUIDialog.h"

#include <climits>

GC_DEFINE_GAME_TYPE(gcUIWidgetGroup, 133)

gcUIWidgetGroup::gcUIWidgetGroup(cBase* owner) : gcUIWidget(owner) {}

gcUIWidgetGroup::~gcUIWidgetGroup()
{
    // The widgets go first because the cell array is the way to reach them.
    DeleteAllWidgets(false);
    ReleaseCells();
}

gcUIWidgetGroup& gcUIWidgetGroup::operator=(const gcUIWidgetGroup& source)
{
    // A group cannot take the copy of one of its own widgets: deleting its widgets would take the
    // source with them.
    if (source.IsSelfOrAncestor(this)) {
        return *this;
    }
    gcUIWidget::operator=(source);
    // This comes before the resize, which would delete widgets outside the new grid directly,
    // bypassing the dialog.
    DeleteAllWidgets(true);
    SetDimensions(source.GetNumRows(), source.GetNumCols());
    m_nGroupFlags = source.m_nGroupFlags;
    m_frameSprites = source.m_frameSprites;
    m_scrollX = source.m_scrollX;
    m_scrollY = source.m_scrollY;
    m_width = source.m_width;
    m_height = source.m_height;

    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    // SetDimensions can fail and leave the old grid in place, so the smaller count bounds both
    // arrays.
    const int cells = GetNumCells() < source.GetNumCells() ? GetNumCells() : source.GetNumCells();
    for (int i = 0; i < cells; ++i) {
        gcUIWidget* first = source.m_ppCells[i];
        for (gcUIWidget* widget = first; widget != nullptr;) {
            // A ring has no null end: coming back to the first widget ends the walk, and a lone
            // widget, linked to itself, ends it at once.
            gcUIWidget* next = widget->m_pNext != first ? widget->m_pNext : nullptr;
            if (gcUIWidget* copy = static_cast<gcUIWidget*>(widget->Copy(pool, this))) {
                // Without a widget to follow, each copy goes last in its cell, so the copied ring
                // keeps the source's order.
                InsertInDrawOrder(i, copy, nullptr);
            }
            widget = next;
        }
    }
    return *this;
}

void gcUIWidgetGroup::AssignCopy(const cBase* source)
{
    if (const gcUIWidgetGroup* group = cCopySource(this, source)) {
        *this = *group;
    }
}

bool gcUIWidgetGroup::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 9);
    if (!block.CheckVersion<gcUIWidget>(this, pool, 8, 9)) {
        return false;
    }
    // Shared exit for damage found after the version check: the block is skipped before false is
    // returned.
    auto fail = [&block]() {
        block.Skip();
        return false;
    };
    block.Read(m_nGroupFlags);
    // In version 8 the column flag stands for the rows too, so stored flags of 0x1 load as 0x21;
    // version 9 flags are taken as they are.
    if (block.GetVersion() == 8 && (m_nGroupFlags & kGroupKeepColumnWidths) != 0) {
        m_nGroupFlags |= kGroupKeepRowHeights;
    }
    int rows = 0;
    int cols = 0;
    block.Read(rows);
    block.Read(cols);
    // Each cell's list takes at least its 4-byte end mark: a grid the block cannot hold is damage.
    const unsigned int position = file.GetCurrentPos();
    // The position is compared first because the unsigned subtraction would wrap to a huge room if
    // reading had already passed the end. With 40 bytes left room is 10: a 2 x 5 grid passes, a 3
    // x 4 grid is refused.
    const unsigned int room = position <= block.GetEnd() ? (block.GetEnd() - position) / 4 : 0;
    // Signs are tested first, since two negative counts have a positive product, and the product
    // is taken in 64 bits so that it cannot overflow before the comparison.
    if (rows < 0 || cols < 0 || static_cast<long long>(rows) * cols > room || !SetDimensions(rows, cols)) {
        return fail();
    }

    gcUIDialog* dialog = GetDialog();
    const int cells = GetNumCells();
    for (int i = 0; i < cells; ++i) {
        for (;;) {
            const unsigned int at = file.GetCurrentPos();
            int id = -1;
            // A cell whose end mark is missing runs into the end of the block and is refused here,
            // rather than reading on into whatever follows.
            if (at >= block.GetEnd() || !file.Read(id)) {
                return fail();
            }
            if (id == -1) {
                break;
            }
            // The id was only peeked at to spot the end mark; going back lets ReadBase take the
            // record from its start.
            file.SetCurrentPos(at);
            // Cells hold widgets only: a record of another class is dropped.
            cBase* object = nullptr;
            const bool read = block.ReadBase(pool, dialog, object, gcUIWidget::Type());
            auto* widget = static_cast<gcUIWidget*>(object);
            // A widget whose own record was refused has been skipped whole: it is left out and
            // the cell reads on.
            if (!read) {
                delete widget;
                continue;
            }
            if (widget == nullptr) {
                continue;
            }
            if (widget->m_handle.GetWord() == 0) {
                delete widget;
                continue;
            }
            // Appending makes the order of the records in the file the drawing order.
            Append(i, widget);
            widget->SetOwner(this);
            // Of two widgets with one index the later takes the slot; the earlier stays in its cell.
            const int slot = widget->m_handle.GetIndex();
            // A widget whose index is not below the control count stays in its cell but gets no
            // slot.
            if (dialog != nullptr && slot < dialog->GetNumControls()) {
                dialog->m_ppControls[slot] = widget;
            }
        }
    }
    block.Read(m_opacity);
    if (!m_frameSprites.Read(block)) {
        return fail();
    }
    block.Read(m_scrollX);
    block.Read(m_scrollY);
    block.Read(m_width);
    block.Read(m_height);
    // The trailing fields are read without checks of their own; this one test of the position
    // catches a block too short for them.
    if (file.GetCurrentPos() > block.GetEnd()) {
        return fail();
    }
    return block.Finish();
}

void gcUIWidgetGroup::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                      unsigned int mode)
{
    gcUIWidget::VisitReferences(flags, referrer, visit, context, mode);
    // The group passes itself on as the referrer of its sprites and children, in place of the
    // referrer it was given.
    for (int i = 0; i < m_frameSprites.GetSize(); ++i) {
        gcVisitChild(m_frameSprites[i].Get(), flags, this, visit, context, mode);
    }
    ForEachChild([&](gcUIWidget* child) { gcVisitChild(child, flags, this, visit, context, mode); });
}

void gcUIWidgetGroup::InsertIntoDialog(gcUIDialog* dialog)
{
    gcUIWidget::InsertIntoDialog(dialog);
    // A child that is itself a group runs this same override, so one call covers the whole
    // subtree.
    ForEachChild([dialog](gcUIWidget* child) { child->InsertIntoDialog(dialog); });
}

const gcUIWidget::SpriteArray* gcUIWidgetGroup::GetResizableSprites() const
{
    if ((m_nGroupFlags & kGroupOwnFrameSprites) != 0) {
        return &m_frameSprites;
    }
    return gcUIWidget::GetResizableSprites();
}

bool gcUIWidgetGroup::NeedsEffectUpdate() const
{
    // The children are not asked here; the flag bit holds what was last noted about them.
    return (m_nGroupFlags & kGroupChildEffects) != 0 || gcUIWidget::NeedsEffectUpdate();
}

// ---- The grid ----

int gcUIWidgetGroup::GetNumCells() const
{
    // The count belongs to the allocated array, so it stays right for m_ppCells even while
    // SetDimensions has already resized the height and width arrays.
    return cArrayBlock::GetCount(m_ppCells);
}

gcUIWidget* gcUIWidgetGroup::GetCellWidget(int index) const
{
    return index >= 0 && index < GetNumCells() ? m_ppCells[index] : nullptr;
}

gcUIWidget* gcUIWidgetGroup::GetCellWidget(gcUICell cell) const
{
    if (!cell.IsValid(GetNumRows(), GetNumCols())) {
        return nullptr;
    }
    // In a grid 3 columns wide, cell (1, 2) is index 1 * 3 + 2 = 5.
    return GetCellWidget(cell.row * GetNumCols() + cell.col);
}

bool gcUIWidgetGroup::SetDimensions(int rows, int cols)
{
    const int oldRows = GetNumRows();
    const int oldCols = GetNumCols();
    if (rows == oldRows && cols == oldCols) {
        return true;
    }
    if (rows < 0 || cols < 0 || static_cast<long long>(rows) * cols > INT_MAX) {
        return false;
    }
    const int count = rows * cols;
    gcUIWidget** cells = nullptr;
    if (count > 0) {
        // The new array is obtained and cleared before the old grid is touched, so a failure here
        // leaves the group as it was.
        cells = static_cast<gcUIWidget**>(
            cArrayBlock::Allocate(this, count, sizeof(gcUIWidget*), alignof(gcUIWidget*), "gcUIWidgetGroup", __LINE__));
        if (cells == nullptr) {
            return false;
        }
        for (int i = 0; i < count; ++i) {
            cells[i] = nullptr;
        }
    }
    // GetNumRows and GetNumCols read these array sizes, so from here on the old grid must be
    // addressed through oldRows and oldCols.
    if (!m_rowHeights.SetSize(rows, 0.0f) || !m_colWidths.SetSize(cols, 0.0f)) {
        m_rowHeights.SetSize(oldRows, 0.0f);
        cArrayBlock::Release(cells);
        return false;
    }
    // The old grid's rings move to the same cells; those left outside go with their widgets.
    for (int r = 0; r < oldRows; ++r) {
        for (int c = 0; c < oldCols; ++c) {
            // Going from 2 x 3 to 3 x 2, the ring of cell (1, 1) moves from index 4 to index 3,
            // while cell (0, 2) falls outside and loses its widgets.
            const int index = r * oldCols + c;
            if (r < rows && c < cols) {
                cells[r * cols + c] = m_ppCells[index];
                m_ppCells[index] = nullptr;
            } else {
                while (gcUIWidget* widget = m_ppCells[index]) {
                    RemoveFromCell(index, widget);
                    DeleteWidget(widget, false);
                }
            }
        }
    }
    // The swap waits until now because RemoveFromCell, used in the loop above, works on m_ppCells
    // with the old indices.
    ReleaseCells();
    m_ppCells = cells;
    return true;
}

// Frees the array of first pointers only, so the rings must have been moved or deleted beforehand.
void gcUIWidgetGroup::ReleaseCells()
{
    if (m_ppCells != nullptr) {
        cArrayBlock::Release(m_ppCells);
        m_ppCells = nullptr;
    }
}

// Nothing is checked: index must lie in the grid and widget must be in no ring, or its old
// neighbours would go on pointing at it.
void gcUIWidgetGroup::Append(int index, gcUIWidget* widget)
{
    gcUIWidget*& first = m_ppCells[index];
    if (first == nullptr) {
        first = widget;
        widget->m_pNext = widget;
        widget->m_pPrev = widget;
        return;
    }
    // The first widget's back link is the last one, so no walk is needed to find the end.
    gcUIWidget* last = first->m_pPrev;
    last->m_pNext = widget;
    widget->m_pPrev = last;
    widget->m_pNext = first;
    first->m_pPrev = widget;
}

void gcUIWidgetGroup::RemoveFromCell(int index, gcUIWidget* widget)
{
    gcUIWidget*& first = m_ppCells[index];
    if (widget->m_pNext == widget) {
        first = nullptr;
    } else {
        // When the first widget leaves, the cell has to name its successor, or it would keep a
        // pointer to a widget outside the ring.
        if (first == widget) {
            first = widget->m_pNext;
        }
        widget->m_pPrev->m_pNext = widget->m_pNext;
        widget->m_pNext->m_pPrev = widget->m_pPrev;
    }
    // Null links mark a widget that is in no ring; RemoveCellWidget depends on this when it asks
    // IsLinked after the removal.
    widget->m_pNext = nullptr;
    widget->m_pPrev = nullptr;
}

// Writes index only on success, so callers preset it to -1 and can test that afterwards.
bool gcUIWidgetGroup::FindCellOf(const gcUIWidget* widget, int* index) const
{
    const int cells = GetNumCells();
    for (int i = 0; i < cells; ++i) {
        const gcUIWidget* first = m_ppCells[i];
        for (const gcUIWidget* w = first; w != nullptr; w = w->m_pNext != first ? w->m_pNext : nullptr) {
            if (w == widget) {
                *index = i;
                return true;
            }
        }
    }
    return false;
}

void gcUIWidgetGroup::InsertInDrawOrder(int index, gcUIWidget* widget, gcUIWidget* after)
{
    // The ancestor test keeps a group from going into itself or into a group nested in it, which
    // would close the tree into a loop.
    if (widget == nullptr || widget == after || index < 0 || index >= GetNumCells() || IsSelfOrAncestor(widget)) {
        return;
    }
    // Only a widget in one of this group's rings can lead the way: any other would thread the
    // widget into a ring its group does not own.
    if (after != nullptr && (after->GetOwner() != this || !after->IsLinked())) {
        after = nullptr;
    }
    // Only its place in the drawing order changes: it leaves its ring but keeps every focus link that
    // names it (Detach would clear those, as for a widget about to be destroyed).
    if (widget->IsLinked()) {
        if (gcUIWidgetGroup* from = widget->GetParentGroup()) {
            // The default cell (-1, -1) is never valid, which makes RemoveCellWidget search all of
            // the group's rings.
            from->RemoveCellWidget(gcUICell(), widget);
        }
    }
    if (after != nullptr) {
        // Read only after the removal above, which changes this link when widget stood right
        // behind after. If after is last in its ring, next is the first widget and the new one
        // becomes the last.
        gcUIWidget* next = after->m_pNext;
        after->m_pNext = widget;
        widget->m_pPrev = after;
        widget->m_pNext = next;
        next->m_pPrev = widget;
    } else {
        Append(index, widget);
    }
    widget->SetOwner(this);
}

void gcUIWidgetGroup::InsertInDrawOrder(gcUICell cell, cSubHandleT<gcUIWidget> widget, cSubHandleT<gcUIWidget> after)
{
    gcUIDialog* dialog = GetDialog() != nullptr ? GetDialog()->GetActive() : nullptr;
    if (dialog == nullptr || !cell.IsValid(GetNumRows(), GetNumCols())) {
        return;
    }
    gcUIWidget* moved = dialog->GetControl(widget, 0);
    if (moved != nullptr) {
        // An after handle that finds no widget arrives as null, which puts the moved widget last
        // in the cell.
        InsertInDrawOrder(cell.row * GetNumCols() + cell.col, moved, dialog->GetControl(after, 0));
    }
}

void gcUIWidgetGroup::RemoveCellWidget(gcUICell cell, gcUIWidget* widget)
{
    if (widget == nullptr) {
        return;
    }
    if (widget->IsLinked()) {
        // The ring the cell names when it holds the widget, else whichever of this group's does.
        int index = -1;
        if (cell.IsValid(GetNumRows(), GetNumCols())) {
            const int named = cell.row * GetNumCols() + cell.col;
            int found = -1;
            if (FindCellOf(widget, &found) && found == named) {
                index = named;
            }
        }
        if (index < 0) {
            FindCellOf(widget, &index);
        }
        if (index >= 0) {
            RemoveFromCell(index, widget);
        }
    }
    // A widget still in some other group's ring stays that group's.
    if (!widget->IsLinked()) {
        widget->SetOwner(nullptr);
    }
}

void gcUIWidgetGroup::DeleteWidget(gcUIWidget* widget, bool throughDialog)
{
    widget->SetOwner(nullptr);
    gcUIDialog* dialog = throughDialog ? widget->GetDialog() : nullptr;
    // The dialog destroys only the widget its sub-handle finds: one without a slot, or one whose slot
    // another took, goes directly.
    if (dialog != nullptr && dialog->GetActive()->GetControl(widget->GetHandle(), 0) == widget) {
        dialog->DestroyControl(widget->GetHandle());
    } else {
        delete widget;
    }
}

void gcUIWidgetGroup::DeleteCellWidgets(gcUICell cell, bool throughDialog)
{
    if (!cell.IsValid(GetNumRows(), GetNumCols())) {
        return;
    }
    const int index = cell.row * GetNumCols() + cell.col;
    // The count and the first pointer are read again on each pass, so the loop still holds if a
    // destruction changes the ring or the grid.
    while (index < GetNumCells() && m_ppCells[index] != nullptr) {
        gcUIWidget* widget = m_ppCells[index];
        RemoveFromCell(index, widget);
        DeleteWidget(widget, throughDialog);
    }
}

void gcUIWidgetGroup::DeleteAllWidgets(bool throughDialog)
{
    for (int i = 0; i < GetNumCells(); ++i) {
        while (i < GetNumCells() && m_ppCells[i] != nullptr) {
            gcUIWidget* widget = m_ppCells[i];
            RemoveFromCell(i, widget);
            DeleteWidget(widget, throughDialog);
        }
    }
}

bool gcUIWidgetGroup::FindWidgetCell(cSubHandleT<gcUIWidget> handle, gcUICell* out) const
{
    gcUIDialog* dialog = GetDialog() != nullptr ? GetDialog()->GetActive() : nullptr;
    const gcUIWidget* widget = dialog != nullptr ? dialog->GetControl(handle, 0) : nullptr;
    int index = -1;
    if (widget == nullptr || !FindCellOf(widget, &index)) {
        return false;
    }
    // A widget was found, so there is at least one column and the division is sound. With 3
    // columns, index 7 gives cell (2, 1).
    const int cols = GetNumCols();
    *out = gcUICell(index / cols, index % cols);
    return true;
}

mVec2 gcUIWidgetGroup::GetCellPos(gcUICell cell) const
{
    mVec2 pos(0.0f, 0.0f);
    if (!cell.IsValid(GetNumRows(), GetNumCols())) {
        return pos;
    }
    for (int c = 0; c < cell.col; ++c) {
        pos.x += m_colWidths[c];
    }
    // Rows stack upward from the bottom: the last row lies at 0.
    for (int r = cell.row + 1; r < GetNumRows(); ++r) {
        // With heights 10, 20 and 30 for rows 0 to 2, row 2 lies at 0, row 1 at 30 and row 0 at
        // 50.
        pos.y += m_rowHeights[r];
    }
    return pos;
}

// Counts direct children only: a nested group adds at most 1, whatever it holds.
int gcUIWidgetGroup::GetNumShownChildren() const
{
    int shown = 0;
    ForEachChild([&shown](const gcUIWidget* child) { shown += child->GetWidgetFlag(kFlagEffectivelyShown) ? 1 : 0; });
    return shown;
}
