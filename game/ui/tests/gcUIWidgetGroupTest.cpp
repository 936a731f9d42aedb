/*
 * Checks the grid of widgets that forms a dialog's tree: cells numbered row by row, each heading a
 * circular, doubly linked ring of widgets in drawing order. The first tests write a group record,
 * read it back as a dialog's root and look at the grid, or expect a malformed record to be
 * refused. The others mostly build trees in memory, where a grid needs its dimensions before
 * InsertInDrawOrder can use a cell. They then compare what must stay in step: the ring, each
 * widget's owner and the dialog's table of slots. The static count tWidget::s_live shows whether
 * widgets were destroyed or kept.
 */
#include "game/ui/tests/UITestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using namespace snowtools;

class gcUIWidgetGroupTest : public UITest
{
protected:
    // The widgets of cell index of group, in drawing order.
    static std::vector<gcUIWidget*> Ring(const gcUIWidgetGroup& group, int index)
    {
        std::vector<gcUIWidget*> order;
        gcUIWidget* first = group.GetCellWidget(index);
        // An empty cell gives a null first widget and so an empty list. A lone widget is its own
        // successor, so the walk stops after one step.
        for (gcUIWidget* w = first; w != nullptr; w = w->GetNextZWidget() != first ? w->GetNextZWidget() : nullptr) {
            order.push_back(w);
            EXPECT_EQ(w->GetNextZWidget()->GetPrevZWidget(), w) << "the ring is closed both ways";
            // Each call of Ring therefore also checks ownership: a widget linked into the ring but
            // still owned by another group fails here.
            EXPECT_EQ(w->GetOwner(), &group);
        }
        return order;
    }
    // A dialog whose root is group (sized for numControls slots); null when the read fails.
    gcUIDialog* LoadRoot(const WidgetGroupData& group, int32_t numControls = 8)
    {
        DialogData d;
        // The table must have a slot for each index the test's sub-handles use; eight slots cover
        // indices 0 to 7.
        d.numControls = numControls;
        d.root = group;
        return LoadDialog(d);
    }
};

TEST_F(gcUIWidgetGroupTest, TheRecordBuildsTheGridAndItsRings)
{
    WidgetGroupData g = uiWrite::Group(2, 3, {});
    g.groupFlags = 0x10;
    // The low 16 bits of a sub-handle are the slot index and the high bits tell successive holders
    // of that slot apart: 0x30002 is slot 2, marked 3. A value of 0 is the empty sub-handle.
    g.cells[3] = {uiWrite::Widget(0x10000, "A"), uiWrite::Widget(0, "Dropped"), uiWrite::Widget(0x30002, "C")};
    g.cells[5] = {uiWrite::Widget(0x50001, "B")};
    g.opacity = 200;
    // Two empty references still count as two entries, since the position in the array says which
    // piece of the frame is meant.
    g.frameSprites = {RefData{}, RefData{}};
    g.scrollX = -8;
    g.scrollY = 12;
    g.width = 320.0f;
    g.height = 96.0f;
    gcUIDialog* dialog = LoadRoot(g);
    ASSERT_NE(dialog, nullptr);
    const gcUIWidgetGroup& root = dialog->GetRoot();
    EXPECT_EQ(root.GetNumRows(), 2);
    EXPECT_EQ(root.GetNumCols(), 3);
    EXPECT_EQ(root.m_nGroupFlags, 0x10u);
    // Cell (1, 0) is index 3; the widget with an empty sub-handle was dropped.
    const std::vector<gcUIWidget*> ring = Ring(root, 3);
    ASSERT_EQ(ring.size(), 2u);
    EXPECT_EQ(root.GetCellWidget(gcUICell(1, 0)), ring[0]);
    EXPECT_STREQ(ring[0]->GetName().Get(), "A");
    EXPECT_STREQ(ring[1]->GetName().Get(), "C");
    // Four widgets were written and three live: A, C and B.
    EXPECT_EQ(tWidget::s_live, 3);
    EXPECT_EQ(dialog->GetControl(cSubHandleT<gcUIWidget>(0x30002), 0), ring[1]);
    EXPECT_EQ(root.GetCellWidget(gcUICell(1, 2))->GetHandle().GetWord(), 0x50001u);
    for (int i : {0, 1, 2, 4}) {
        EXPECT_EQ(root.GetCellWidget(i), nullptr) << i;
    }
    EXPECT_EQ(root.m_opacity, 200);
    EXPECT_EQ(root.m_frameSprites.GetSize(), 2);
    EXPECT_EQ(root.m_scrollX, -8);
    EXPECT_EQ(root.m_scrollY, 12);
    EXPECT_EQ(root.m_width, 320.0f);
    EXPECT_EQ(root.m_height, 96.0f);

    gcUICell cell;
    EXPECT_TRUE(root.FindWidgetCell(cSubHandleT<gcUIWidget>(0x30002), &cell));
    EXPECT_EQ(cell.row, 1);
    EXPECT_EQ(cell.col, 0);
    // The values are preset so that a failed search that wrote to its output would show. 0x70002
    // names the same slot 2 as C's 0x30002 but with another high half, so the search has to
    // compare the whole sub-handle and not just the index.
    cell = gcUICell(7, 7);
    EXPECT_FALSE(root.FindWidgetCell(cSubHandleT<gcUIWidget>(0x70002), &cell)) << "stale";
    EXPECT_FALSE(root.FindWidgetCell(cSubHandleT<gcUIWidget>(), &cell)) << "empty";
    EXPECT_EQ(cell.row, 7) << "left as it was";
}

TEST_F(gcUIWidgetGroupTest, Version8KeepsRowHeightsWithColumnWidths)
{
    struct Case
    {
        uint32_t version;
        uint32_t written;
        uint32_t read;
    };
    // Reading version 8 adds bit 0x20 when bit 0x1 is set, so 0x1 becomes 0x21. Version 9 is taken
    // as written, and version 8 without bit 0x1 gains nothing, so 0x40 stays 0x40.
    for (const Case& c : {Case{8, 0x1, 0x21}, Case{9, 0x1, 0x1}, Case{8, 0x40, 0x40}}) {
        WidgetGroupData g = uiWrite::Group(1, 1, {});
        g.version = c.version;
        g.groupFlags = c.written;
        gcUIDialog* dialog = LoadRoot(g);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetRoot().m_nGroupFlags, c.read) << c.version;
    }
    // A new group starts with both bits set and without cells, so nothing can be inserted until it
    // gets dimensions.
    gcUIWidgetGroup fresh(nullptr);
    EXPECT_EQ(fresh.m_nGroupFlags, 0x21u);
    EXPECT_EQ(fresh.GetNumCells(), 0);
}

// A broken root fails its own read; the dialog around it reads on without its tree, unless the broken
// cell list runs into the dialog's own fields.
TEST_F(gcUIWidgetGroupTest, BrokenRecordsFail)
{
    struct Case
    {
        const char* why;
        int32_t rows;
        int32_t cols;
        uint32_t version;
        bool cutCell;
    };
    // 0x10000 x 0x10000 is 2^32, which wraps to 0 in 32 bits; a test of the wrapped product alone
    // would take it for an empty grid. 1000 x 1000 does not overflow, but a million cells cannot
    // fit in the data that follows.
    const Case kCases[] = {
        {"version 7", 1, 1, 7, false},
        {"version 10", 1, 1, 10, false},
        {"negative rows", -1, 2, 9, false},
        {"negative columns", 2, -1, 9, false},
        {"rows x columns overflows", 0x10000, 0x10000, 9, false},
        {"more cells than the block holds", 1000, 1000, 9, false},
        {"a cell list without its end", 1, 1, 9, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        WidgetGroupData g = uiWrite::Group(1, 1, {{uiWrite::Widget(0x10000)}});
        g.rows = c.rows;
        g.cols = c.cols;
        g.version = c.version;
        gcUIDialog* dialog = MakeDialog();
        // The two outcomes differ: a cell list without its end makes the whole dialog read fail,
        // while a refused version or dimension leaves a readable dialog with an empty root.
        if (c.cutCell) {
            // The cell's list runs into the rest of the block: its words do not end it.
            EXPECT_FALSE(ReadDialog(dialog, [&](ChunkFileWriter& w) {
                w.BeginBlock(10);
                WriteObjectPart(w, "Cut");
                w.U32(0x400);
                w.S32(1);
                w.S32(1);
                w.U32(0);
                w.BeginBlock(9);
                WriteWidgetPart(w, g.widget);
                w.U32(0x21);
                w.S32(1);
                w.S32(1);
                // The widget itself is complete, but both blocks close right after it without an
                // end for the list. It has been created by the time the read fails, which is why
                // one live widget is expected below.
                uiWrite::Widget(0x10000)(w);
                w.EndBlock();
                w.EndBlock();
            }));
        } else {
            EXPECT_TRUE(ReadDialog(dialog, [&](ChunkFileWriter& w) {
                DialogData d;
                d.numControls = 1;
                d.root = g;
                d.root.cells.clear();
                WriteDialogBlock(w, d);
            }));
            EXPECT_EQ(dialog->GetRoot().GetNumCells(), 0);
        }
        EXPECT_EQ(tWidget::s_live, c.cutCell ? 1 : 0);
        // The live count is shared by all cases, so the dialog and whatever its failed read left
        // behind must go before the next case starts.
        Destroy(dialog);
    }
}

TEST_F(gcUIWidgetGroupTest, CellListsDropWhatIsNoWidget)
{
    WidgetGroupData g = uiWrite::Group(1, 2, {});
    // The handler is a valid object of a class that is not a widget, so it tests the check on the
    // type and not the one on the data.
    MessageHandlerData handler = uiWrite::Handler(1);
    // A widget whose own record is refused is left out too, and the cell reads on.
    g.cells[0] = {uiWrite::Widget(0x10000, "A"), [handler](ChunkFileWriter& w) { WriteMessageHandler(w, handler); },
                  [](ChunkFileWriter& w) {
                      // The type is the test widget's own, but a single stray word stands where
                      // its record should be. The reader has to go on from the end of this block
                      // to reach B.
                      w.BeginObject(kTestWidgetTypeId, 7);
                      w.U32(0xBADBAD);
                      w.EndBlock();
                  },
                  uiWrite::Widget(0x30001, "B")};
    // A class the type table cannot create (the abstract widget) is skipped too.
    g.cells[1] = {[](ChunkFileWriter& w) {
                      w.BeginObject(132, 1);
                      w.EndBlock();
                  },
                  uiWrite::Widget(0x50002, "C")};
    gcUIDialog* dialog = LoadRoot(g);
    ASSERT_NE(dialog, nullptr);
    // Of the four objects in the cell only A and B remain, linked directly to each other.
    EXPECT_EQ(Ring(dialog->GetRoot(), 0).size(), 2u);
    EXPECT_EQ(Ring(dialog->GetRoot(), 1).size(), 1u);
}

TEST_F(gcUIWidgetGroupTest, CellPositionsSumTheColumnsBeforeAndTheRowsBelow)
{
    gcUIWidgetGroup group(nullptr);
    // This sizes the width and height arrays, which the loops below fill; a group without a dialog
    // is enough, as positions come from these arrays.
    ASSERT_TRUE(group.SetDimensions(2, 3));
    const float widths[] = {10.0f, 20.0f, 40.0f};
    const float heights[] = {5.0f, 7.0f};
    for (int i = 0; i < 3; ++i) {
        group.m_colWidths[i] = widths[i];
    }
    for (int i = 0; i < 2; ++i) {
        group.m_rowHeights[i] = heights[i];
    }
    struct Case
    {
        gcUICell cell;
        float x;
        float y;
    };
    // Row 0 is the top row and y grows upwards, so the last row sits at y 0. Cell (0, 2) has
    // columns 10 and 20 before it and row 1 of height 7 below it, giving (30, 7). Cells outside
    // the 2 x 3 grid, and the default cell, give the origin.
    const Case kCases[] = {
        {gcUICell(1, 0), 0.0f, 0.0f},  {gcUICell(0, 2), 30.0f, 7.0f}, {gcUICell(0, 0), 0.0f, 7.0f},
        {gcUICell(1, 1), 10.0f, 0.0f}, {gcUICell(2, 0), 0.0f, 0.0f},  {gcUICell(0, 3), 0.0f, 0.0f},
        {gcUICell(), 0.0f, 0.0f},
    };
    for (const Case& c : kCases) {
        const mVec2 pos = group.GetCellPos(c.cell);
        EXPECT_EQ(pos.x, c.x) << c.cell.row << "," << c.cell.col;
        EXPECT_EQ(pos.y, c.y) << c.cell.row << "," << c.cell.col;
    }
    EXPECT_TRUE(gcUICell(1, 2).IsValid(2, 3));
    EXPECT_FALSE(gcUICell(-1, 0).IsValid(2, 3));
}

TEST_F(gcUIWidgetGroupTest, InsertingAndRemovingKeepTheDrawingOrder)
{
    gcUIDialog* dialog = MakeDialog();
    gcUIWidgetGroup& root = dialog->GetRoot();
    tWidget* a = AddWidget(dialog);
    tWidget* b = AddWidget(dialog);
    tWidget* w = AddWidget(dialog, 1);
    // AddWidget enlarged the grid on its own: putting w at index 1 required a second cell.
    ASSERT_EQ(root.GetNumCells(), 2);

    // A null predecessor means last in the cell. The widget is taken out of its old ring first, so
    // no separate removal is needed for a move.
    root.InsertInDrawOrder(0, w, nullptr);
    EXPECT_EQ(Ring(root, 0), (std::vector<gcUIWidget*>{a, b, w}));
    EXPECT_EQ(root.GetCellWidget(1), nullptr) << "w left its cell";
    root.InsertInDrawOrder(0, w, a);
    EXPECT_EQ(Ring(root, 0), (std::vector<gcUIWidget*>{a, w, b}));
    // This case must be caught before w is unlinked, or there would be no place left in the ring
    // to link it behind.
    root.InsertInDrawOrder(0, w, w);
    EXPECT_EQ(Ring(root, 0), (std::vector<gcUIWidget*>{a, w, b})) << "after itself: nothing";
    // By sub-handles, into cell (0, 1) behind nothing that resolves.
    root.InsertInDrawOrder(gcUICell(0, 1), w->GetHandle(), cSubHandleT<gcUIWidget>(0x7FFF0009u));
    EXPECT_EQ(Ring(root, 1), (std::vector<gcUIWidget*>{w}));

    // Removing only unlinks: the widget stays alive without an owner, and w is inserted again a
    // few lines below.
    root.RemoveCellWidget(gcUICell(0, 1), w);
    EXPECT_EQ(root.GetCellWidget(1), nullptr) << "removing the only widget empties the cell";
    EXPECT_FALSE(w->IsLinked());
    EXPECT_EQ(w->GetOwner(), nullptr);
    root.InsertInDrawOrder(0, w, b);
    // The cell points at the first widget of its ring, so removing a has to move that pointer on
    // to b.
    root.RemoveCellWidget(gcUICell(0, 0), a);
    EXPECT_EQ(Ring(root, 0), (std::vector<gcUIWidget*>{b, w})) << "the second became the first";
    // After the removal a belongs to no group, so the test deletes it itself.
    delete a;

    // A widget without a slot leaves its cell when it moves: it is found by address, not by sub-handle.
    auto* loose = new (&m_pool) tWidget(dialog);
    root.InsertInDrawOrder(1, loose, nullptr);
    root.InsertInDrawOrder(0, loose, w);
    EXPECT_EQ(root.GetCellWidget(1), nullptr);
    EXPECT_EQ(Ring(root, 0), (std::vector<gcUIWidget*>{b, w, loose}));
}

TEST_F(gcUIWidgetGroupTest, InsertsThatWouldBreakTheTreeAreRefused)
{
    gcUIDialog* dialog = MakeDialog();
    gcUIWidgetGroup& root = dialog->GetRoot();
    auto* outer = new (&m_pool) gcUIWidgetGroup(dialog);
    ASSERT_TRUE(root.SetDimensions(1, 1));
    root.InsertInDrawOrder(0, outer, nullptr);
    auto* inner = new (&m_pool) gcUIWidgetGroup(dialog);
    ASSERT_TRUE(outer->SetDimensions(1, 2));
    outer->InsertInDrawOrder(0, inner, nullptr);
    // The tree is now root, outer, inner, with a inside inner and b beside inner in outer's second
    // cell.
    tWidget* a = AddWidget(dialog, 0, inner);
    tWidget* b = AddWidget(dialog, 1, outer);

    // A group is never put into itself or one of its own widgets.
    inner->InsertInDrawOrder(0, outer, nullptr);
    inner->InsertInDrawOrder(0, inner, nullptr);
    // Had outer gone into inner, the two would own each other and hang apart from the root, and a
    // walk up the owners would never end.
    EXPECT_EQ(outer->GetOwner(), &root);
    EXPECT_EQ(inner->GetOwner(), outer);
    // A widget of another group's ring cannot lead the way: b goes last into inner's cell.
    tWidget* c = AddWidget(dialog, 1, outer);
    // c leaves the cell it shared with b. As b is not in the target ring, it is ignored and c goes
    // last, behind a.
    inner->InsertInDrawOrder(0, c, b);
    EXPECT_EQ(Ring(*inner, 0), (std::vector<gcUIWidget*>{a, c}));
    EXPECT_EQ(Ring(*outer, 1), (std::vector<gcUIWidget*>{b}));
    // Indices outside the grid change nothing.
    inner->InsertInDrawOrder(5, b, nullptr);
    inner->InsertInDrawOrder(-1, b, nullptr);
    // The index is checked before b is unlinked; the other order would leave b in no cell at all.
    EXPECT_EQ(b->GetOwner(), outer);
}

TEST_F(gcUIWidgetGroupTest, DeletingThroughTheDialogDestroysOnlyTheWidgetItFinds)
{
    // Two widgets share index 1: the later takes the slot, the earlier stays in its cell without one.
    WidgetGroupData g = uiWrite::Group(
        1, 2,
        {{uiWrite::Widget(0x10001, "Earlier"), uiWrite::Widget(0x30000, "Zero")}, {uiWrite::Widget(0x50001, "Later")}});
    gcUIDialog* dialog = LoadRoot(g, 2);
    ASSERT_NE(dialog, nullptr);
    gcUIWidgetGroup& root = dialog->GetRoot();
    gcUIWidget* later = root.GetCellWidget(1);
    ASSERT_EQ(dialog->GetControl(cSubHandleT<gcUIWidget>(0x50001), 0), later);
    EXPECT_EQ(tWidget::s_live, 3);

    // Earlier's handle 0x10001 and Later's 0x50001 both name slot 1. Deleting by index alone would
    // destroy Later, so the dialog may only be asked when the slot really holds the widget in
    // question.
    root.DeleteCellWidgets(gcUICell(0, 0), true);
    EXPECT_EQ(root.GetCellWidget(0), nullptr);
    EXPECT_EQ(tWidget::s_live, 1) << "the earlier one went directly, its slot's owner stayed";
    EXPECT_EQ(dialog->GetControl(cSubHandleT<gcUIWidget>(0x50001), 0), later);
    // Slot 0 is free now, but slot 1 is still held, so the table cannot shrink from its end.
    EXPECT_EQ(dialog->GetNumControls(), 2);
    root.DeleteAllWidgets(true);
    EXPECT_EQ(tWidget::s_live, 0);
    EXPECT_EQ(dialog->GetNumControls(), 0) << "the dialog shrank its table";

    // A widget without a slot in its table goes directly as well.
    gcUIDialog* other = MakeDialog();
    auto* loose = new (&m_pool) tWidget(other);
    ASSERT_TRUE(other->GetRoot().SetDimensions(1, 1));
    other->GetRoot().InsertInDrawOrder(0, loose, nullptr);
    other->GetRoot().DeleteCellWidgets(gcUICell(0, 0), true);
    EXPECT_EQ(tWidget::s_live, 0);
}

TEST_F(gcUIWidgetGroupTest, ResizingKeepsTheRingsThatStillFit)
{
    gcUIDialog* dialog = MakeDialog();
    gcUIWidgetGroup& root = dialog->GetRoot();
    ASSERT_TRUE(root.SetDimensions(2, 2));
    tWidget* w[4];
    for (int i = 0; i < 4; ++i) {
        w[i] = AddWidget(dialog, i);
    }
    root.m_colWidths[0] = 12.0f;
    // Cells are kept by row and column, not by index: w[2] at (1, 0) moves from index 2 to index
    // 1. Column 1 disappears and takes w[1] and w[3] with it.
    ASSERT_TRUE(root.SetDimensions(3, 1));
    EXPECT_EQ(root.GetNumCells(), 3);
    EXPECT_EQ(root.GetCellWidget(gcUICell(0, 0)), w[0]);
    EXPECT_EQ(root.GetCellWidget(gcUICell(1, 0)), w[2]);
    EXPECT_EQ(root.GetCellWidget(gcUICell(2, 0)), nullptr);
    EXPECT_EQ(tWidget::s_live, 2) << "the second column's widgets went";
    EXPECT_EQ(root.m_colWidths[0], 12.0f) << "kept entries keep their values";
    EXPECT_EQ(root.m_rowHeights[2], 0.0f);
    EXPECT_EQ(dialog->GetControlInSlot(1), nullptr) << "their slots are empty";
    EXPECT_EQ(dialog->GetControlInSlot(3), nullptr);
    EXPECT_EQ(dialog->GetControlInSlot(2), w[2]);
    // The product overflows an int. The call is refused before anything changes, so the three
    // cells survive.
    EXPECT_FALSE(root.SetDimensions(INT_MAX, 3));
    EXPECT_EQ(root.GetNumCells(), 3);
    // Zero by zero is a valid size and destroys the widgets that are left.
    ASSERT_TRUE(root.SetDimensions(0, 0));
    EXPECT_EQ(tWidget::s_live, 0);
}

TEST_F(gcUIWidgetGroupTest, CopiesRebuildTheTreeInTheirOwnDialog)
{
    gcUIDialog* source = MakeDialog("Source");
    auto* frame = new (&m_pool) gcUIWidgetGroup(source);
    ASSERT_TRUE(source->GetRoot().SetDimensions(1, 2));
    source->GetRoot().InsertInDrawOrder(1, frame, nullptr);
    // Linking into a cell gives no slot; this call does, and the copy is later looked up by the
    // handle it assigns.
    frame->InsertIntoDialog(source);
    frame->m_nGroupFlags = 0x18;
    frame->m_scrollY = 3;
    frame->m_width = 64.0f;
    ASSERT_TRUE(frame->m_frameSprites.SetSize(9, cHandleT<eSprite>()));
    tWidget* a = AddWidget(source, 0);
    tWidget* b = AddWidget(source, 0, frame);
    tWidget* c = AddWidget(source, 0, frame);

    gcUIDialog* copy = MakeDialog("Copy");
    auto* old = new (&m_pool) tWidget(copy);
    ASSERT_TRUE(copy->GetRoot().SetDimensions(1, 1));
    copy->GetRoot().InsertInDrawOrder(0, old, nullptr);
    // Copied widgets keep the handles of their sources, so the table must be at least as long as
    // the source's before the assignment.
    ASSERT_TRUE(copy->SetNumControls(source->GetNumControls()));
    // The assignment destroys the target's old widgets and copies the tree: three test widgets in
    // the source and three copies make the six counted below.
    copy->GetRoot() = source->GetRoot();
    EXPECT_EQ(tWidget::s_live, 6) << "the old widget went";
    const gcUIWidgetGroup& root = copy->GetRoot();
    ASSERT_EQ(root.GetNumCols(), 2);
    auto* frameCopy = dcast<gcUIWidgetGroup*>(root.GetCellWidget(1));
    ASSERT_NE(frameCopy, nullptr);
    EXPECT_EQ(frameCopy->GetHandle(), frame->GetHandle());
    EXPECT_EQ(copy->GetControl(frame->GetHandle(), 0), frameCopy);
    EXPECT_EQ(frameCopy->m_nGroupFlags, 0x18u);
    EXPECT_EQ(frameCopy->m_scrollY, 3);
    EXPECT_EQ(frameCopy->m_width, 64.0f);
    // A copied group must use its own sprite array, not the source's; the root uses the array of
    // the dialog it now belongs to.
    EXPECT_EQ(frameCopy->GetResizableSprites(), &frameCopy->m_frameSprites);
    EXPECT_EQ(root.GetResizableSprites(), &copy->m_frameSprites);
    const std::vector<gcUIWidget*> ring = Ring(*frameCopy, 0);
    ASSERT_EQ(ring.size(), 2u);
    EXPECT_EQ(ring[0]->GetHandle(), b->GetHandle());
    EXPECT_EQ(ring[1]->GetHandle(), c->GetHandle());
    EXPECT_EQ(copy->GetControl(c->GetHandle(), 0), ring[1]);
    EXPECT_EQ(ring[1]->GetParentDialog(), copy);
    EXPECT_EQ(copy->GetControl(a->GetHandle(), 0), root.GetCellWidget(0));
    EXPECT_NE(root.GetCellWidget(0), a);
}

TEST_F(gcUIWidgetGroupTest, InsertingAGroupInsertsItsWidgets)
{
    gcUIDialog* dialog = MakeDialog();
    auto* group = new (&m_pool) gcUIWidgetGroup(dialog);
    ASSERT_TRUE(group->SetDimensions(1, 2));
    auto* a = new (&m_pool) tWidget(dialog);
    auto* b = new (&m_pool) tWidget(dialog);
    group->InsertInDrawOrder(0, a, nullptr);
    group->InsertInDrawOrder(1, b, nullptr);
    ASSERT_TRUE(dialog->GetRoot().SetDimensions(1, 1));
    dialog->GetRoot().InsertInDrawOrder(0, group, nullptr);
    // None of the three has a slot before this call. The group takes the first one and then its
    // children in cell order, which gives indices 0, 1 and 2.
    group->InsertIntoDialog(dialog);
    EXPECT_EQ(group->GetHandle().GetIndex(), 0);
    EXPECT_EQ(a->GetHandle().GetIndex(), 1);
    EXPECT_EQ(b->GetHandle().GetIndex(), 2);
    for (gcUIWidget* w : {static_cast<gcUIWidget*>(group), static_cast<gcUIWidget*>(a), static_cast<gcUIWidget*>(b)}) {
        EXPECT_EQ(dialog->GetControl(w->GetHandle(), 0), w);
    }
    // The group takes an effect update from its children's mark.
    EXPECT_FALSE(group->NeedsEffectUpdate());
    // No child runs an effect here, so the answer comes from the mark alone and not from a search
    // through the children.
    group->m_nGroupFlags |= gcUIWidgetGroup::kGroupChildEffects;
    EXPECT_TRUE(group->NeedsEffectUpdate());
}

} // namespace
