/*
 * Checks the life of a widget inside its dialog: built in code or read from a record, given a slot
 * in the control table, linked to neighbours, copied, detached and deleted. A widget's handle word
 * holds its slot in the low half and a serial in the high half, and a link resolves through the
 * dialog's table only when both match. Most tests therefore take handles first, change the dialog,
 * and then check what the old handles and links still find. The cells of the widget groups are a
 * second, separate structure: a widget can leave its cell and keep its slot. The last test repeats
 * the link checks on an instance spawned from a loaded dialog.
 */
#include "game/script/core/gcMessageHandler.h"
#include "game/ui/tests/UITestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace snowtools;
using Dir = gcUIWidget::gcUINeighbor;

// Adds a way to read one widget record through a whole dialog record, so that the skipping of
// refused blocks is exercised together with the records around them.
class gcUIWidgetTest : public UITest
{
protected:
    // A root of one cell holding a widget read from d; the dialog is sized to hold slot 3.
    tWidget* ReadWidget(gcUIDialog* dialog, const WidgetData& d, bool* ok)
    {
        // Four controls give slots 0 to 3, which is just enough for the handle 0x00050003 used
        // below: slot 3, serial 5.
        DialogData data;
        data.numControls = 4;
        data.root = uiWrite::Group(1, 1, {{TestWidget(d)}});
        *ok = ReadDialog(dialog, data);
        // A refused widget leaves the cell empty, so this can be null while ok is true; callers
        // check both.
        return static_cast<tWidget*>(dialog->GetRoot().GetCellWidget(0));
    }
};

TEST_F(gcUIWidgetTest, ANewWidgetHasItsDefaults)
{
    gcUIDialog* dialog = MakeDialog();
    tWidget* w = AddWidget(dialog);
    // The bits are 0x1, 0x2, 0x1000 and 0x02000000; the last is also among the marks that a read
    // sets.
    EXPECT_EQ(w->GetWidgetFlags(), 0x02001003u);
    EXPECT_EQ(w->m_anchor, 5);
    EXPECT_EQ(w->m_posX, 0);
    EXPECT_EQ(w->m_posY, 0);
    EXPECT_EQ(w->m_padLeft + w->m_padTop + w->m_padRight + w->m_padBottom, 0);
    EXPECT_EQ(w->m_angle, 0.0f);
    EXPECT_EQ(w->m_opacity, 255);
    EXPECT_EQ(w->m_effectOpacity, 255);
    // The effect scale is fixed-point with 2048 for 1.0, so a new widget is drawn unscaled.
    EXPECT_EQ(w->m_effectScale, 2048);
    EXPECT_EQ(w->GetParentDialog(), dialog);
    EXPECT_EQ(w->GetParentGroup(), &dialog->GetRoot());
    for (int d = 0; d < gcUIWidget::kNumNeighbors; ++d) {
        // A fresh link already carries the widget's dialog and lacks only the sub-handle, so
        // setting a neighbour later needs just the sub-handle.
        EXPECT_EQ(w->GetNeighborRef(static_cast<Dir>(d)).Get(), dialog);
        EXPECT_EQ(w->GetNeighbor(static_cast<Dir>(d)).GetWord(), 0u);
    }
    // A flag mask touches only its own bits.
    w->SetWidgetFlag(0x8 | 0x40, true);
    EXPECT_TRUE(w->GetWidgetFlag(0x40));
    w->SetWidgetFlag(0x8, false);
    // Setting 0x48 gives 0x0200104B, and clearing 0x8 leaves 0x02001043: the 0x40 set in the same
    // call survives.
    EXPECT_EQ(w->GetWidgetFlags(), 0x02001043u);
    EXPECT_FALSE(w->GetWidgetFlag(0x4 | 0x10));
}

TEST_F(gcUIWidgetTest, TheRecordSetsTheRunTimeMarksAndReadsBothVersions)
{
    gcUIDialog* dialog = MakeDialog();
    WidgetData d;
    d.name = "Ok";
    d.flags = 0x0000000Fu; // focused among them
    d.handle = 0x00050003u;
    // Entry 1 is the right-hand link read back below. The entries are bare sub-handles, so the
    // record never names a dialog.
    d.neighbors = {0x10001u, 0x30002u, 0, 0x50004u};
    d.anchor = 7;
    d.posX = 32;
    d.posY = -64;
    d.padding = {1, 2, 3, 4};
    d.angle = 30.0f;
    d.handlers = {uiWrite::Handler(3), uiWrite::Handler(4)};
    bool ok = false;
    tWidget* w = ReadWidget(dialog, d, &ok);
    ASSERT_TRUE(ok);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->GetName().Get(), "Ok");
    // Of the recorded 0xF the bit 0x4 is dropped, leaving 0xB, and the read adds three high bits
    // that the record does not hold.
    EXPECT_EQ(w->GetWidgetFlags(), 0x0000000Bu | 0x00800000u | 0x01000000u | 0x02000000u);
    EXPECT_EQ(w->GetHandle().GetWord(), 0x00050003u);
    EXPECT_EQ(dialog->GetControl(w->GetHandle(), 0), w);
    EXPECT_EQ(w->GetNeighbor(gcUIWidget::kRight).GetWord(), 0x30002u);
    EXPECT_EQ(w->GetNeighborRef(gcUIWidget::kDown).Get(), dialog) << "neighbours lie in the widget's dialog";
    EXPECT_EQ(w->m_anchor, 7);
    EXPECT_EQ(w->m_posY, -64);
    EXPECT_EQ(w->m_padBottom, 4);
    EXPECT_EQ(w->m_angle, 30.0f);
    ASSERT_EQ(w->GetOwnHandlers().GetSize(), 2);
    // The number given to Handler comes back as the message's sub-handle word, which is how these
    // tests tell one handler from another.
    EXPECT_EQ(w->GetOwnHandlers()[1]->message.GetSubHandle().GetWord(), 4u);
    EXPECT_EQ(&w->GetHandlers(), &w->GetOwnHandlers());
    EXPECT_TRUE(dialog->GetRoot().GetWidgetFlag(gcUIWidget::kFlagSizeDirty)) << "the mark reaches the group";

    // Version 5 has no angle: the handlers follow the padding directly.
    d.version = 5;
    // The same dialog is read over again, so the widget pointer from the read before must be
    // replaced and not used any more.
    w = ReadWidget(dialog, d, &ok);
    ASSERT_TRUE(ok);
    // The data still says 30.0, but a version 5 record does not carry it, so the default stays. A
    // reader that took an angle here would eat the start of the handlers.
    EXPECT_EQ(w->m_angle, 0.0f);
    EXPECT_EQ(w->GetOwnHandlers().GetSize(), 2);

    // Other versions skip to the block's end: the widget is left out of its cell and the records
    // around it read on.
    for (uint32_t version : {4u, 7u}) {
        d.version = version;
        w = ReadWidget(dialog, d, &ok);
        EXPECT_TRUE(ok) << version;
        EXPECT_EQ(w, nullptr) << version;
    }

    // A handler of another version costs only itself.
    d.version = 6;
    MessageHandlerData refused;
    // Writes the header of a version 3 handler and closes its block at once, with no fields, so
    // the reader can go on only by skipping to the block's end.
    refused.replacement = [](ChunkFileWriter& out) {
        out.BeginObject(kMessageHandlerTypeId, 3);
        out.EndBlock();
    };
    d.handlers = {uiWrite::Handler(3), refused, uiWrite::Handler(4)};
    w = ReadWidget(dialog, d, &ok);
    EXPECT_TRUE(ok);
    ASSERT_NE(w, nullptr);
    // The refused handler still takes up its place in the array: the size is 3 and the third
    // handler stays at index 2 instead of moving down.
    ASSERT_EQ(w->GetOwnHandlers().GetSize(), 3);
    EXPECT_EQ(w->GetOwnHandlers()[2]->message.GetSubHandle().GetWord(), 4u);
    EXPECT_EQ(w->m_angle, 30.0f);
}

TEST_F(gcUIWidgetTest, InsertsTakeTheLowestFreeSlotWithAnOddSerial)
{
    gcUIDialog* dialog = MakeDialog();
    tWidget* w[3];
    for (int i = 0; i < 3; ++i) {
        w[i] = AddWidget(dialog);
        // Slots 0, 1 and 2 are handed out in order because nothing has been freed yet.
        EXPECT_EQ(w[i]->GetHandle().GetIndex(), i);
        EXPECT_EQ(w[i]->GetDialog(), dialog);
    }
    EXPECT_EQ(dialog->GetNumControls(), 3);
    // The widget of slot 1 leaves; the next insert takes slot 1 with a serial of its own.
    const cSubHandleT<gcUIWidget> gone = w[1]->GetHandle();
    // The link is made while slot 1 is still held by its first widget, so it keeps the old serial
    // through all the reuse below.
    w[0]->SetNeighbor(gcUIWidget::kRight, gone);
    ASSERT_EQ(w[0]->GetNeighborWidget(gcUIWidget::kRight), w[1]);
    delete w[1];
    EXPECT_EQ(dialog->GetControl(gone, 0), nullptr);
    std::set<unsigned int> serials;
    // Slots 0 and 2 stay taken, so slot 1 is the lowest free one in each round; the delete at the
    // end of the round frees it again.
    for (int i = 0; i < 64; ++i) {
        tWidget* again = AddWidget(dialog);
        EXPECT_EQ(again->GetHandle().GetIndex(), 1);
        const unsigned int serial = again->GetHandle().GetWord() >> 16;
        EXPECT_EQ(serial & 1u, 1u) << "odd, so a control's sub-handle is never 0";
        serials.insert(serial);
        // A link to the reused slot finds nothing unless the serial came round again.
        EXPECT_EQ(w[0]->GetNeighborWidget(gcUIWidget::kRight) == again, again->GetHandle() == gone);
        delete again;
    }
    // The bound is far below 64, so a few repeated serials do not fail the test, while a constant
    // or short-cycled serial does.
    EXPECT_GT(serials.size(), 8u) << "serials are random";
    EXPECT_EQ(dialog->GetNumControls(), 3);
}

TEST_F(gcUIWidgetTest, NeighboursResolveThroughTheirDialog)
{
    gcUIDialog* dialog = MakeDialog();
    tWidget* a = AddWidget(dialog);
    tWidget* b = AddWidget(dialog);
    a->SetNeighbor(gcUIWidget::kDown, b->GetHandle());
    EXPECT_EQ(a->GetNeighborWidget(gcUIWidget::kDown), b);
    EXPECT_EQ(a->GetNeighborRef(gcUIWidget::kDown).Get(), dialog) << "the dialog handle stays";
    struct Case
    {
        unsigned int sub;
        const char* why;
    };
    // With b in slot 1, adding 5 names slot 6, past the two slots in use. Flipping 0x20000 keeps
    // the slot and the odd serial but makes it a different serial.
    const Case kCases[] = {
        {0, "empty"},
        {b->GetHandle().GetWord() + 5, "beyond the table"},
        {b->GetHandle().GetWord() ^ 0x20000u, "another serial"},
    };
    for (const Case& c : kCases) {
        a->SetNeighbor(gcUIWidget::kLeft, cSubHandleT<gcUIWidget>(c.sub));
        EXPECT_EQ(a->GetNeighborWidget(gcUIWidget::kLeft), nullptr) << c.why;
    }
    // A dialog not yet registered (a spawned instance while it is copied) gives its links an empty
    // dialog handle: they still resolve in the widget's own dialog.
    gcUIDialog unmanaged;
    tWidget* c = AddWidget(&unmanaged);
    tWidget* d = AddWidget(&unmanaged);
    c->SetNeighbor(gcUIWidget::kUp, d->GetHandle());
    EXPECT_EQ(c->GetNeighborWidget(gcUIWidget::kUp), d);
}

TEST_F(gcUIWidgetTest, DetachLeavesTheCellAndEveryLinkToIt)
{
    gcUIDialog* dialog = MakeDialog();
    tWidget* a = AddWidget(dialog);
    tWidget* b = AddWidget(dialog);
    tWidget* c = AddWidget(dialog);
    a->SetNeighbor(gcUIWidget::kRight, b->GetHandle());
    c->SetNeighbor(gcUIWidget::kLeft, b->GetHandle());
    c->SetNeighbor(gcUIWidget::kUp, a->GetHandle());

    // In no ring: nothing changes, not even the links to it.
    gcUIWidgetGroup& root = dialog->GetRoot();
    // Taking b out of its cell directly clears its owner but leaves the links to it alone;
    // clearing those is the work of Detach.
    root.RemoveCellWidget(gcUICell(0, 0), b);
    EXPECT_EQ(b->GetOwner(), nullptr);
    b->Detach();
    EXPECT_EQ(a->GetNeighbor(gcUIWidget::kRight), b->GetHandle());
    EXPECT_EQ(c->GetNeighbor(gcUIWidget::kLeft), b->GetHandle());

    // Back in the cell, b has an owner again, so this time Detach does its full work.
    root.InsertInDrawOrder(0, b, nullptr);
    b->Detach();
    EXPECT_FALSE(b->IsLinked());
    EXPECT_EQ(root.GetCellWidget(0), a);
    // The draw order closes over the gap: a is followed directly by c.
    EXPECT_EQ(a->GetNextZWidget(), c);
    EXPECT_EQ(a->GetNeighbor(gcUIWidget::kRight).GetWord(), 0u);
    EXPECT_EQ(c->GetNeighbor(gcUIWidget::kLeft).GetWord(), 0u);
    EXPECT_EQ(c->GetNeighbor(gcUIWidget::kUp), a->GetHandle()) << "links to others stay";
    EXPECT_EQ(dialog->GetControl(b->GetHandle(), 0), b) << "detaching keeps the slot";
    // A detached widget hangs in no cell, so the test deletes it itself.
    delete b;
}

// Builds root, outer, inner and w, nested in that order, and makes them focusable from the inside
// out. The search climbs from w for as long as the parent is focusable and gives the last one
// reached.
TEST_F(gcUIWidgetTest, TheOutermostFocusableEndsAtStopOrAnUnfocusableGroup)
{
    gcUIDialog* dialog = MakeDialog();
    auto* outer = new (&m_pool) gcUIWidgetGroup(dialog);
    ASSERT_TRUE(dialog->GetRoot().SetDimensions(1, 1));
    dialog->GetRoot().InsertInDrawOrder(0, outer, nullptr);
    auto* inner = new (&m_pool) gcUIWidgetGroup(dialog);
    ASSERT_TRUE(outer->SetDimensions(1, 1));
    outer->InsertInDrawOrder(0, inner, nullptr);
    tWidget* w = AddWidget(dialog, 0, inner);
    EXPECT_EQ(w->GetParentDialog(), dialog);

    EXPECT_EQ(w->GetOuterMostFocusable(nullptr), nullptr) << "nothing focusable";
    w->SetWidgetFlag(gcUIWidget::kFlagFocusable, true);
    EXPECT_EQ(w->GetOuterMostFocusable(nullptr), w);
    inner->SetWidgetFlag(gcUIWidget::kFlagFocusable, true);
    EXPECT_EQ(w->GetOuterMostFocusable(nullptr), inner) << "its group's parent is not focusable";
    outer->SetWidgetFlag(gcUIWidget::kFlagFocusable, true);
    EXPECT_EQ(w->GetOuterMostFocusable(nullptr), outer) << "the chain goes up to the root, which is not";
    EXPECT_EQ(w->GetOuterMostFocusable(outer), inner) << "stop ends the chain";
    dialog->GetRoot().SetWidgetFlag(gcUIWidget::kFlagFocusable, true);
    EXPECT_EQ(w->GetOuterMostFocusable(nullptr), &dialog->GetRoot()) << "the top counts as stop";
}

TEST_F(gcUIWidgetTest, CopiesKeepOrTakeIdentityByDialog)
{
    gcUIDialog* first = MakeDialog("First");
    tWidget* source = AddWidget(first);
    tWidget* neighbor = AddWidget(first);
    source->SetNeighbor(gcUIWidget::kDown, neighbor->GetHandle());
    source->SetName("Source");
    source->m_posX = 96;
    source->m_opacity = 40;
    source->SetWidgetFlag(0x8, true);
    // A value other than the default 2048, so that the check on the copy can tell a copied scale
    // from a fresh one.
    source->m_effectScale = 3000;
    auto* handler = new (&m_pool) gcMessageHandler(source);
    ASSERT_TRUE(source->GetOwnHandlers().SetSize(1));
    source->GetOwnHandlers()[0] = handler;

    // Within one dialog the copy keeps its own sub-handle and takes the neighbours.
    tWidget* same = AddWidget(first);
    // Taken before the assignment, since the assignment is what could overwrite it.
    const cSubHandleT<gcUIWidget> own = same->GetHandle();
    *same = *source;
    EXPECT_EQ(same->GetHandle(), own);
    EXPECT_STREQ(same->GetName().Get(), "Source");
    EXPECT_EQ(same->m_posX, 96);
    EXPECT_EQ(same->m_opacity, 40);
    EXPECT_EQ(same->GetWidgetFlags(), source->GetWidgetFlags());
    EXPECT_EQ(same->m_effectScale, 2048) << "effects are not copied";
    EXPECT_EQ(same->GetNeighborWidget(gcUIWidget::kDown), neighbor);
    ASSERT_EQ(same->GetOwnHandlers().GetSize(), 1);
    EXPECT_NE(same->GetOwnHandlers()[0], handler) << "a deep copy";

    // Into another dialog's group: the source's sub-handle and slot; whatever was there goes.
    gcUIDialog* second = MakeDialog("Second");
    tWidget* occupant = AddWidget(second);
    tWidget* pointing = AddWidget(second);
    // Room for a third control, with occupant in slot 0 and pointing in slot 1.
    ASSERT_TRUE(second->SetNumControls(3));
    // The case needs this: only a widget in the very slot that the source's handle names gets
    // displaced by the copy.
    ASSERT_EQ(occupant->GetHandle().GetIndex(), source->GetHandle().GetIndex());
    pointing->SetNeighbor(gcUIWidget::kLeft, occupant->GetHandle());
    tWidget* taking = AddWidget(second);
    *taking = *source;
    EXPECT_EQ(taking->GetHandle(), source->GetHandle());
    EXPECT_EQ(second->GetControl(source->GetHandle(), 0), taking);
    EXPECT_EQ(pointing->GetNeighbor(gcUIWidget::kLeft).GetWord(), 0u) << "the displaced widget was detached";
    EXPECT_EQ(second->GetRoot().GetCellWidget(0), pointing) << "and is out of its cell";
    // The link's sub-handle is carried over unchanged while its dialog becomes the copy's own, so
    // the same word now refers to the second dialog's table.
    EXPECT_EQ(taking->GetNeighbor(gcUIWidget::kDown), neighbor->GetHandle());
    EXPECT_EQ(taking->GetNeighborRef(gcUIWidget::kDown).Get(), second);

    // Not in a group: no identity of the source's, no neighbours.
    auto* loose = new (&m_pool) tWidget(second);
    *loose = *source;
    EXPECT_EQ(loose->GetHandle().GetWord(), 0u);
    EXPECT_EQ(loose->GetNeighbor(gcUIWidget::kDown).GetWord(), 0u);
    // The copy was never put in a group or a slot, so the test has to delete it.
    delete loose;
}

TEST_F(gcUIWidgetTest, AWidgetGoingAwayLeavesNoPointerBehind)
{
    gcUIDialog* dialog = MakeDialog();
    tWidget* a = AddWidget(dialog);
    tWidget* b = AddWidget(dialog);
    tWidget* c = AddWidget(dialog);
    // Different fields of different pointers are set, so the delete must clear more than the first
    // match. Valid pointer indices run from -1 to 3; -2 and 4 give null, as checked at the end.
    dialog->GetPointer(-1)->pOver = b;
    dialog->GetPointer(2)->pPressed = b;
    dialog->GetPointer(3)->pNext = c;
    delete b;
    EXPECT_EQ(dialog->GetPointer(-1)->pOver, nullptr);
    EXPECT_EQ(dialog->GetPointer(2)->pPressed, nullptr);
    EXPECT_EQ(dialog->GetPointer(3)->pNext, c);
    EXPECT_EQ(a->GetNextZWidget(), c);
    // The draw order is a ring: with b gone, a leads to c and c leads back to a.
    EXPECT_EQ(c->GetNextZWidget(), a);
    // The count is the size of the table, not the number of widgets, so it does not fall when a
    // slot empties.
    EXPECT_EQ(dialog->GetNumControls(), 3);
    EXPECT_EQ(dialog->GetControlInSlot(1), nullptr) << "slot 1 is empty";
    EXPECT_EQ(dialog->GetPointer(4), nullptr);
    EXPECT_EQ(dialog->GetPointer(-2), nullptr);
}

TEST_F(gcUIWidgetTest, VisitsTheNeighboursDialogsThenItsHandlers)
{
    gcUIDialog* dialog = MakeDialog();
    tWidget* w = AddWidget(dialog);
    auto* handler = new (&m_pool) gcMessageHandler(w);
    ASSERT_TRUE(w->GetOwnHandlers().SetSize(1));
    w->GetOwnHandlers()[0] = handler;
    std::vector<std::pair<cBase*, cBase*>> seen;
    auto note = [](cBase* referrer, cBase* object, void* context) {
        static_cast<std::vector<std::pair<cBase*, cBase*>>*>(context)->push_back({referrer, object});
    };
    // The dialog is marked already in this pass: its neighbours only report it.
    dialog->AddFlags(0x200);
    w->VisitReferences(0x200, dialog, note, &seen, 0);
    // Six reports: the widget itself, the dialog once for each of the four neighbour links
    // although they are empty, and the handler.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0], (std::pair<cBase*, cBase*>{dialog, w}));
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(seen[i].second, dialog);
    }
    EXPECT_EQ(seen[5], (std::pair<cBase*, cBase*>{w, handler}));
    // The mark was set by hand for this pass, so it is taken off by hand; left on, a later pass
    // with 0x200 would not go into the dialog.
    dialog->ClearFlags(0x200);
}

} // namespace

TEST_F(gcUIWidgetTest, NeighboursOfASpawnedInstanceResolveInTheInstance)
{
    WidgetData left;
    left.name = "Left";
    // Slot 0 with serial 3, while the other widget is slot 1 with serial 5; each names the other
    // in its neighbour list.
    left.handle = 0x30000;
    left.neighbors = {0, 0x50001, 0, 0};
    WidgetData right;
    right.name = "Right";
    right.handle = 0x50001;
    right.neighbors = {0x30000, 0, 0, 0};
    DialogData d;
    d.name = "Popup";
    d.flags = 0x400 | 0x200;
    d.instanceBlockSize = 0x8000;
    d.numControls = 2;
    d.root = uiWrite::Group(1, 2, {{TestWidget(left)}, {TestWidget(right)}});
    gcUIDialog* popup = LoadDialog(d);
    ASSERT_NE(popup, nullptr);
    gcUIDialog* instance = popup->CreateDynamicInstance(cGUID());
    ASSERT_NE(instance, nullptr);
    // The instance's table answers to the handles of the record, so a spawned widget keeps its
    // slot and serial.
    gcUIWidget* a = instance->GetControl(cSubHandleT<gcUIWidget>(0x30000), 0);
    gcUIWidget* b = instance->GetControl(cSubHandleT<gcUIWidget>(0x50001), 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Compared with the instance's own b: a link still tied to the loaded dialog would give that
    // dialog's widget instead.
    EXPECT_EQ(a->GetNeighborWidget(gcUIWidget::kRight), b);
    EXPECT_EQ(b->GetNeighborWidget(gcUIWidget::kLeft), a);
    EXPECT_EQ(a->GetNeighborWidget(gcUIWidget::kUp), nullptr);
    // Must come after the last use of a and b, which belong to the instance.
    gcUIDialog::FreeDynamicInstance(instance);
}
