/*
 * Takes gcUIDialog through its life: defaults, reading from a record, copying, spawning, opening,
 * saving and destruction. Most tests start from TreeRecord, which describes a small widget tree;
 * LoadDialog or ReadDialog turns that into a live dialog, and the assertions then look at its
 * fields, its control table and tWidget::s_live. That count covers the leaf widgets but not the
 * groups, so it shows both widgets that outlive their dialog and widgets that were never made.
 * Controller ids and network settings are shared statics, which the fixture resets after each
 * test.
 */
#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/objects/cManager.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcMessageHandler.h"
#include "game/script/core/gcValNumber.h"
#include "game/ui/tests/UITestSupport.h"
#include "net/gcNetGame.h"
#include "tools/testsupport/ScriptWriter.h"
#include "tools/testsupport/StateMachineWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

using namespace snowtools;

// A dialog record with a root of 1 x 3 cells: a widget, a group of two widgets, a widget.
DialogData TreeRecord(const char* name = "Menu")
{
    DialogData d;
    d.name = name;
    // One more than the five controls of the tree, so slot 5 stays empty. Tests use the spare slot
    // to place an extra widget and to see trailing empties trimmed.
    d.numControls = 6;
    d.firstControl = 0x30000;
    // The low 16 bits of a sub-handle are the slot in the control table and the high bits tell
    // apart successive users of that slot: 0x50002 is slot 2 with 5 above it. The group takes slot
    // 1, ahead of its own widgets in slots 2 and 3.
    WidgetGroupData inner =
        uiWrite::Group(1, 2, {{uiWrite::Widget(0x50002, "B")}, {uiWrite::Widget(0x70003, "C")}}, 0x10001);
    d.root =
        uiWrite::Group(1, 3, {{uiWrite::Widget(0x30000, "A")}, {WidgetGroup(inner)}, {uiWrite::Widget(0x90004, "D")}});
    d.handlers = {uiWrite::Handler(20), uiWrite::Handler(21)};
    return d;
}

// Keeps the controller ids and network settings that the pausing test overwrites from reaching
// later tests, since both are static and outlive the fixture.
class gcUIDialogTest : public UITest
{
protected:
    void TearDown() override
    {
        // Runs before the base class tears down, in the reverse order of SetUp. The ids go back to
        // their saved values, while the network settings are simply zeroed.
        std::memcpy(gcPlayer::s_nLocalControllerId, m_savedControllers, sizeof(m_savedControllers));
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_nMaxConnections = 0;
        UITest::TearDown();
    }
    void SetUp() override
    {
        UITest::SetUp();
        // Saved after the base SetUp, so the copy holds whatever ids that call leaves in place.
        std::memcpy(m_savedControllers, gcPlayer::s_nLocalControllerId, sizeof(m_savedControllers));
    }
    int m_savedControllers[gcPlayer::kNumLocalControllers] = {};
};

TEST_F(gcUIDialogTest, ANewDialogHasItsDefaults)
{
    gcUIDialog* d = MakeDialog();
    EXPECT_EQ(d->m_nFlags, 0x400u);
    EXPECT_EQ(d->m_nSpawnLimit, 1);
    EXPECT_EQ(d->m_opacity, 1.0f);
    EXPECT_EQ(d->m_anchor, 5);
    EXPECT_EQ(d->m_size.x, 640.0f);
    EXPECT_EQ(d->m_size.y, 480.0f);
    EXPECT_EQ(d->m_backdropOpacity, 0.5f);
    EXPECT_EQ(d->m_nController, -1);
    EXPECT_EQ(d->GetNumControls(), 0);
    EXPECT_EQ(d->GetRoot().GetParentDialog(), d);
    // The root sits outside the control table, so its sub-handle is zero and it does not add to
    // GetNumControls.
    EXPECT_EQ(d->GetRoot().GetHandle().GetWord(), 0u);
    // A dialog that was not spawned answers with its own handler array; a spawned instance answers
    // with its template's.
    EXPECT_EQ(&d->GetHandlers(), &d->GetOwnHandlers());
    EXPECT_EQ(d->GetType(), cType::FromId(129));
    EXPECT_STREQ(d->GetType()->GetDataDirectory(), "Dialogs");
    EXPECT_STREQ(d->GetType()->GetFileExtension(), "dlg");
    EXPECT_NE(gcUIDialog::GetNewFunc(), nullptr);
    EXPECT_NE(gcUIWidgetGroup::GetNewFunc(), nullptr);
    // Unlike the dialog and the group, the plain widget class offers no creation function.
    EXPECT_EQ(gcUIWidget::GetNewFunc(), nullptr);
    EXPECT_EQ(gcUIDialog::FromHandle(d->GetHandle()), d);
}

TEST_F(gcUIDialogTest, TheRecordReadsTheTreeAndEveryField)
{
    DialogData d = TreeRecord();
    // Flag 0x800 has to be set for the nine border sprites below to be part of the record. The
    // three flags together give the 0xC02 expected after reading.
    d.flags = 0x400 | 0x800 | 0x2;
    d.spawnLimit = 3;
    d.backgroundRows = 2;
    d.backgroundCols = 1;
    d.backgroundSprites = {RefData{}, RefData{}};
    d.borderSprites = std::vector<RefData>(9);
    d.frameSprites = std::vector<RefData>(4);
    d.anchor = 1;
    d.pos[0] = 16.0f;
    d.pos[1] = -8.0f;
    d.size[0] = 300.0f;
    d.size[1] = 200.0f;
    d.backdropOpacity = 0.25f;
    d.transitionKind = 2;
    // The duration is a nested value object rather than a plain number, so the record takes a
    // function that writes it, and the check further down has to evaluate it.
    d.duration = [](ChunkFileWriter& w) { WriteNumberValue(w, 0.75f); };
    d.slideStart[0] = -100.0f;
    d.slideEnd[1] = 50.0f;
    d.instanceBlockSize = 0x4000;
    gcUIDialog* dialog = LoadDialog(d);
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(dialog->GetName().Get(), "Menu");
    EXPECT_EQ(dialog->m_nFlags, 0xC02u);
    EXPECT_EQ(dialog->m_nSpawnLimit, 3);
    EXPECT_EQ(dialog->m_firstControl.GetWord(), 0x30000u);
    EXPECT_EQ(dialog->GetNumControls(), 6);
    // Four and not five: A, B, C and D are counted, the group in slot 1 is not.
    EXPECT_EQ(tWidget::s_live, 4);
    for (unsigned int sub : {0x30000u, 0x10001u, 0x50002u, 0x70003u, 0x90004u}) {
        gcUIWidget* w = dialog->GetControl(cSubHandleT<gcUIWidget>(sub), 0);
        ASSERT_NE(w, nullptr) << sub;
        // The parent dialog is the same at every depth, so B and C name the dialog and not the
        // group that holds them. Their group is reached through GetParentGroup.
        EXPECT_EQ(w->GetParentDialog(), dialog);
        EXPECT_EQ(w->GetDialog(), dialog);
    }
    EXPECT_EQ(dialog->GetControl(cSubHandleT<gcUIWidget>(0x50002), 0)->GetParentGroup(),
              dialog->GetControl(cSubHandleT<gcUIWidget>(0x10001), 0));
    // The root is no control and starts hidden.
    EXPECT_EQ(dialog->GetRoot().GetHandle().GetWord(), 0u);
    EXPECT_FALSE(dialog->GetRoot().GetWidgetFlag(gcUIWidget::kFlagShown));
    EXPECT_EQ(dialog->m_nBackgroundRows, 2);
    EXPECT_EQ(dialog->m_nBackgroundCols, 1);
    EXPECT_EQ(dialog->m_backgroundSprites.GetSize(), 2);
    EXPECT_EQ(dialog->m_borderSprites.GetSize(), 9);
    EXPECT_EQ(dialog->m_frameSprites.GetSize(), 4);
    EXPECT_EQ(dialog->GetRoot().GetResizableSprites(), &dialog->m_frameSprites);
    EXPECT_EQ(dialog->m_anchor, 1);
    EXPECT_EQ(dialog->m_pos.y, -8.0f);
    EXPECT_EQ(dialog->m_size.x, 300.0f);
    EXPECT_EQ(dialog->m_backdropOpacity, 0.25f);
    ASSERT_EQ(dialog->GetOwnHandlers().GetSize(), 2);
    EXPECT_EQ(dialog->GetOwnHandlers()[1]->message.GetSubHandle().GetWord(), 21u);
    EXPECT_EQ(dialog->m_nTransitionKind, 2);
    ASSERT_NE(dialog->m_durationValue.Get(), nullptr);
    EXPECT_EQ(dialog->m_durationValue.Get()->Evaluate(), 0.75f);
    EXPECT_EQ(dialog->m_slideStart.x, -100.0f);
    EXPECT_EQ(dialog->m_slideEnd.y, 50.0f);
    EXPECT_EQ(dialog->m_nInstanceBlockSize, 0x4000);
}

TEST_F(gcUIDialogTest, OlderVersionsLeaveTheLaterFieldsAsTheyWere)
{
    // A version 7 record: no spawn limit, no transition, no fade material.
    DialogData d = TreeRecord();
    d.version = 7;
    // The instance size is still present in version 7. Getting 96 back shows that the reader
    // skipped exactly the fields this version lacks and did not lose its place.
    d.instanceBlockSize = 96;
    gcUIDialog* dialog = LoadDialog(d);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->m_nSpawnLimit, 1);
    EXPECT_EQ(dialog->m_nTransitionKind, 0);
    EXPECT_EQ(dialog->m_durationValue.Get(), nullptr);
    EXPECT_EQ(dialog->m_slideStart.x, 0.0f);
    EXPECT_EQ(dialog->m_slideEnd.y, 0.0f);
    EXPECT_TRUE(dialog->m_fadeMaterial.IsNull());
    EXPECT_EQ(dialog->m_nInstanceBlockSize, 96);

    // Version 8 without flag 0x800 carries no border array: the frame sprites follow the background.
    d.version = 8;
    // Three frame sprites against nine border sprites: the differing counts would expose a reader
    // that took one array for the other.
    d.frameSprites = std::vector<RefData>(3);
    d.borderSprites = std::vector<RefData>(9);
    gcUIDialog* plain = LoadDialog(d);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->m_borderSprites.GetSize(), 0);
    EXPECT_EQ(plain->m_frameSprites.GetSize(), 3);
    // Read after the sprite arrays, so it also confirms that nothing was consumed for the absent
    // border array.
    EXPECT_EQ(plain->m_nInstanceBlockSize, 96);
}

TEST_F(gcUIDialogTest, ReadingAgainKeepsOnlyTheSecondTree)
{
    gcUIDialog* dialog = LoadDialog(TreeRecord());
    ASSERT_NE(dialog, nullptr);
    dialog->m_focusedControl = cSubHandleT<gcUIWidget>(0x30000);
    DialogData second;
    second.numControls = 1;
    second.root = uiWrite::Group(1, 1, {{uiWrite::Widget(0xB0000, "Only")}});
    ASSERT_TRUE(ReadDialog(dialog, second));
    // The four widgets of the first tree are destroyed by the second read, leaving just the new
    // one.
    EXPECT_EQ(tWidget::s_live, 1);
    EXPECT_EQ(dialog->GetNumControls(), 1);
    // The old sub-handle 0x30000 and the new 0xB0000 both name slot 0. The slot is filled, so the
    // lookup returns null because the high bits differ.
    EXPECT_EQ(dialog->GetControl(cSubHandleT<gcUIWidget>(0x30000), 0), nullptr);
    EXPECT_STREQ(dialog->GetControl(cSubHandleT<gcUIWidget>(0xB0000), 0)->GetName().Get(), "Only");
    EXPECT_EQ(dialog->GetRoot().GetNumCells(), 1);
    // The second record has no handlers, and the two from the first read must not survive it.
    EXPECT_EQ(dialog->GetOwnHandlers().GetSize(), 0);
}

TEST_F(gcUIDialogTest, DamagedRecordsFail)
{
    struct Case
    {
        const char* why;
        std::function<void(DialogData&)> damage;
        uint32_t version = 10;
    };
    // Versions 6 and 11 lie just outside the range: 7, 8 and 10 are read elsewhere in these tests.
    // The count 0x7FFFFFF0 is positive as a signed number, so a check for negative counts alone
    // would let it through to the allocation.
    const Case kCases[] = {
        {"version 6", [](DialogData&) {}, 6},
        {"version 11", [](DialogData&) {}, 11},
        {"a negative control table", [](DialogData& d) { d.numControls = -1; }},
        {"a table no pool can hold", [](DialogData& d) { d.numControls = 0x7FFFFFF0; }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        DialogData d = TreeRecord();
        d.version = c.version;
        c.damage(d);
        // The dialog is made apart from the read so that the test still holds it after the failure
        // and can destroy it.
        gcUIDialog* dialog = MakeDialog();
        EXPECT_FALSE(ReadDialog(dialog, d));
        Destroy(dialog);
    }
    // Sprite counts past the block.
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which);
        gcUIDialog* dialog = MakeDialog();
        // The record is written field by field here, so that it can announce a sprite count with
        // no sprites behind it.
        EXPECT_FALSE(ReadDialog(dialog, [which](ChunkFileWriter& w) {
            w.BeginBlock(10);
            WriteObjectPart(w, "Damaged");
            w.U32(0x400);
            w.S32(1);
            w.S32(0);
            w.U32(0);
            WriteWidgetGroupBlock(w, WidgetGroupData{});
            w.U8(0);
            w.U8(0);
            // The first count is the largest signed 32-bit number, the second turns negative when
            // read as signed. The block ends right after it, so either count reaches past the
            // data.
            w.U32(which == 0 ? 0x7FFFFFFFu : 0x80000000u);
            w.EndBlock();
        }));
        Destroy(dialog);
    }
    // Whatever widgets a failed read had already made must go with their dialog.
    EXPECT_EQ(tWidget::s_live, 0);
}

// A refused handler (or the event in it), root or cell widget costs only itself: the dialog reads on to
// its transition and instance size.
TEST_F(gcUIDialogTest, ARefusedNestedRecordCostsOnlyItself)
{
    // Builds a writer for an object of the given type with version 99 and four bytes of filler.
    // The type id is captured by value because the returned writer runs after this call has ended.
    auto refused = [](int32_t typeId) {
        return [typeId](ChunkFileWriter& w) {
            w.BeginObject(typeId, 99);
            w.U32(0xBADBAD);
            w.EndBlock();
        };
    };
    // The last member is the number of leaf widgets that should be alive after the read.
    struct Case
    {
        const char* why;
        std::function<void(DialogData&)> damage;
        int widgets;
    };
    // Losing the root loses the whole tree, hence 0. In the last case A is refused but E is added
    // in the same cell, in the spare slot 5, so B, C, D and E make 4 again; E also shows that
    // reading goes on within the cell.
    const Case kCases[] = {
        {"a handler of another version",
         [&](DialogData& d) { d.handlers[1].replacement = refused(kMessageHandlerTypeId); }, 4},
        {"a handler whose event is of another version",
         [&](DialogData& d) { d.handlers[1].event = refused(kEventTypeId); }, 4},
        {"a root of another version", [](DialogData& d) { d.root.version = 7; }, 0},
        {"a root with negative rows", [](DialogData& d) { d.root.rows = -3; }, 0},
        {"a cell widget of another version",
         [&](DialogData& d) { d.root.cells[0] = {refused(kTestWidgetTypeId), uiWrite::Widget(0xB0005, "E")}; }, 4},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        DialogData d = TreeRecord();
        // The damaged handler is the middle one, so 20 shows that earlier entries are kept and 22
        // that reading resumes at the right place behind it.
        d.handlers = {uiWrite::Handler(20), uiWrite::Handler(21), uiWrite::Handler(22)};
        d.transitionKind = 2;
        d.slideStart[0] = -100.0f;
        d.slideEnd[1] = 50.0f;
        d.instanceBlockSize = 0x4000;
        c.damage(d);
        gcUIDialog* dialog = MakeDialog();
        EXPECT_TRUE(ReadDialog(dialog, d));
        EXPECT_EQ(tWidget::s_live, c.widgets);
        // A refused handler still takes up its entry, so the array size stays 3 and later handlers
        // keep their index.
        ASSERT_EQ(dialog->GetOwnHandlers().GetSize(), 3);
        EXPECT_EQ(dialog->GetOwnHandlers()[0]->message.GetSubHandle().GetWord(), 20u);
        EXPECT_EQ(dialog->GetOwnHandlers()[2]->message.GetSubHandle().GetWord(), 22u);
        EXPECT_EQ(dialog->m_nTransitionKind, 2);
        EXPECT_EQ(dialog->m_slideStart.x, -100.0f);
        EXPECT_EQ(dialog->m_slideEnd.y, 50.0f);
        EXPECT_EQ(dialog->m_nInstanceBlockSize, 0x4000);
        Destroy(dialog);
    }
    EXPECT_EQ(tWidget::s_live, 0);
}

TEST_F(gcUIDialogTest, HandlersOfAnotherClassAreDropped)
{
    DialogData d = TreeRecord();
    MessageHandlerData intruder;
    // Writes a widget record where the reader expects a message handler.
    intruder.replacement = uiWrite::Widget(0x130000, "Intruder");
    d.handlers = {uiWrite::Handler(20), intruder, uiWrite::Handler(22)};
    gcUIDialog* dialog = LoadDialog(d);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->GetOwnHandlers().GetSize(), 3);
    EXPECT_NE(dialog->GetOwnHandlers()[0], nullptr);
    // The entry stays in the array as null, so code that walks the handlers has to allow for null
    // entries.
    EXPECT_EQ(dialog->GetOwnHandlers()[1], nullptr) << "the widget was not made";
    EXPECT_EQ(dialog->GetOwnHandlers()[2]->message.GetSubHandle().GetWord(), 22u);
    EXPECT_EQ(tWidget::s_live, 4);
}

TEST_F(gcUIDialogTest, DestroyingControls)
{
    gcUIDialog* dialog = LoadDialog(TreeRecord());
    ASSERT_NE(dialog, nullptr);
    const cSubHandleT<gcUIWidget> a(0x30000), group(0x10001), b(0x50002), c(0x70003), d(0x90004);
    // Gives A a link to D and puts the focus on D, so that destroying D has two outside references
    // to clear.
    dialog->GetControl(a, 0)->SetNeighbor(gcUIWidget::kRight, d);
    dialog->m_focusedControl = d;

    // Slot 4 is in use, but by 0x90004; the high bits 7 do not match 9, so D is left alone.
    dialog->DestroyControl(cSubHandleT<gcUIWidget>(0x70004));
    EXPECT_EQ(tWidget::s_live, 4) << "a stale sub-handle destroys nothing";

    // The focused last control: the focus goes, the table shrinks to the last filled slot.
    dialog->DestroyControl(d);
    EXPECT_EQ(dialog->m_focusedControl.GetWord(), 0u);
    // D leaves slot 4 and slot 5 was already empty, so the last filled slot is 3, which holds C,
    // and the size drops from 6 to 4.
    EXPECT_EQ(dialog->GetNumControls(), 4);
    EXPECT_EQ(dialog->GetControl(a, 0)->GetNeighbor(gcUIWidget::kRight).GetWord(), 0u) << "detached first";
    EXPECT_EQ(dialog->GetRoot().GetCellWidget(2), nullptr);

    // A group takes its widgets with it; the trailing empties go, slot 0 stays.
    dialog->DestroyControl(group);
    EXPECT_EQ(tWidget::s_live, 1);
    // Slots 1 to 3 are emptied together with the group, and A in slot 0 keeps the table at one
    // entry.
    EXPECT_EQ(dialog->GetNumControls(), 1);
    for (cSubHandleT<gcUIWidget> gone : {b, c}) {
        EXPECT_EQ(dialog->GetControl(gone, 0), nullptr);
    }
    dialog->DestroyControl(a);
    EXPECT_EQ(dialog->GetNumControls(), 0);
    EXPECT_EQ(tWidget::s_live, 0);
}

TEST_F(gcUIDialogTest, ShrinkingTheTableDestroysTheWidgetsBeyondIt)
{
    gcUIDialog* dialog = LoadDialog(TreeRecord());
    ASSERT_NE(dialog, nullptr);
    // Slots 2 and up: B, C and D; the group in slot 1 stays with no widgets left in it.
    ASSERT_TRUE(dialog->SetNumControls(2));
    EXPECT_EQ(tWidget::s_live, 1);
    auto* group = dcast<gcUIWidgetGroup*>(dialog->GetControl(cSubHandleT<gcUIWidget>(0x10001), 0));
    ASSERT_NE(group, nullptr);
    // Destroying B through the table also takes it out of its group's cell, so the surviving group
    // holds no pointer to a dead widget.
    EXPECT_EQ(group->GetCellWidget(0), nullptr);
    EXPECT_EQ(dialog->GetRoot().GetCellWidget(2), nullptr);
    // Growing the table again must keep A in slot 0 under its old sub-handle and must not bring
    // the destroyed widgets back.
    ASSERT_TRUE(dialog->SetNumControls(5));
    EXPECT_EQ(dialog->GetControl(cSubHandleT<gcUIWidget>(0x30000), 0)->GetHandle().GetWord(), 0x30000u);
    EXPECT_EQ(dialog->GetControl(cSubHandleT<gcUIWidget>(0x30000), 4), nullptr);
}

TEST_F(gcUIDialogTest, CopiesTakeTheDataAndTheTreeButNoRunTimeState)
{
    DialogData d = TreeRecord();
    d.flags = 0x400 | 0x8;
    d.duration = [](ChunkFileWriter& w) { WriteNumberValue(w, 2.0f); };
    d.backgroundSprites = std::vector<RefData>(2);
    d.slideEnd[0] = 7.0f;
    gcUIDialog* source = LoadDialog(d);
    ASSERT_NE(source, nullptr);
    source->m_opacity = 0.5f;
    source->m_focusedControl = cSubHandleT<gcUIWidget>(0x90004);
    // From here on the values are run-time state, set away from their defaults so that a copy
    // which took them along would be noticed.
    source->m_variables[2] = 9.0f;
    source->m_timeOpen = 600;
    source->m_nRunTimeFlags = gcUIDialog::kRunClosing;
    source->m_nController = 2;

    gcUIDialog* copy = MakeDialog("Copy");
    // Gives the target a widget of its own, which the assignment has to destroy before taking over
    // the tree.
    AddWidget(copy);
    *copy = *source;
    EXPECT_STREQ(copy->GetName().Get(), "Menu");
    EXPECT_EQ(copy->m_nFlags, 0x408u);
    EXPECT_EQ(copy->m_opacity, 0.5f);
    // The focus can be copied as it is, because a sub-handle names a slot and the copy has the
    // same controls in the same slots.
    EXPECT_EQ(copy->m_focusedControl.GetWord(), 0x90004u);
    EXPECT_EQ(copy->m_backgroundSprites.GetSize(), 2);
    EXPECT_EQ(copy->m_slideEnd.x, 7.0f);
    ASSERT_NE(copy->m_durationValue.Get(), nullptr);
    // The value object is duplicated, so each dialog has its own and neither depends on the
    // other's lifetime.
    EXPECT_NE(copy->m_durationValue.Get(), source->m_durationValue.Get());
    EXPECT_EQ(copy->m_durationValue.Get()->Evaluate(), 2.0f);
    EXPECT_EQ(copy->m_variables[2], 0.0f);
    EXPECT_EQ(static_cast<int>(copy->m_timeOpen), 0);
    EXPECT_EQ(copy->m_nRunTimeFlags, 0u);
    EXPECT_EQ(copy->m_nController, -1);
    EXPECT_EQ(copy->GetNumControls(), 6);
    // Four widgets in the source and four in the copy; a ninth would be the one the target had
    // before.
    EXPECT_EQ(tWidget::s_live, 8) << "the copy's own widget went";
    for (unsigned int sub : {0x30000u, 0x10001u, 0x50002u, 0x70003u, 0x90004u}) {
        gcUIWidget* w = copy->GetControl(cSubHandleT<gcUIWidget>(sub), 0);
        ASSERT_NE(w, nullptr) << sub;
        EXPECT_NE(w, source->GetControl(cSubHandleT<gcUIWidget>(sub), 0));
        EXPECT_EQ(w->GetParentDialog(), copy);
        EXPECT_EQ(&w->GetHandlers(), &w->GetOwnHandlers());
    }
    ASSERT_EQ(copy->GetOwnHandlers().GetSize(), 2);
    EXPECT_NE(copy->GetOwnHandlers()[0], source->GetOwnHandlers()[0]) << "handlers are deep-copied";
    EXPECT_EQ(&copy->GetHandlers(), &copy->GetOwnHandlers());
    // Copying onto itself changes nothing.
    *copy = *copy;
    EXPECT_EQ(tWidget::s_live, 8);
    // A widget is passed where a dialog is needed. AssignCopy has to notice the class and leave
    // the target as it was.
    copy->AssignCopy(copy->GetControl(cSubHandleT<gcUIWidget>(0x30000), 0));
    EXPECT_EQ(copy->GetNumControls(), 6) << "a source of another class is ignored";
}

TEST_F(gcUIDialogTest, ASpawnedInstanceIsACopyOwnedByItsTemplate)
{
    DialogData d = TreeRecord("Notice12");
    // Both templates here that spawn carry flag 0x200. The instance does not count as spawnable
    // itself, although it is a copy of its template.
    d.flags = 0x400 | 0x200;
    d.instanceBlockSize = 0x8000;
    gcUIDialog* notice = LoadDialog(d);
    ASSERT_NE(notice, nullptr);
    // With a null GUID given, the instance must still end up with a GUID of its own.
    gcUIDialog* instance = notice->CreateDynamicInstance(cGUID());
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(instance), &m_instancePool);
    EXPECT_EQ(instance->GetOwner(), notice);
    EXPECT_EQ(instance->GetTemplate(), notice);
    EXPECT_FALSE(instance->IsSpawnable());
    EXPECT_TRUE(notice->IsSpawnable());
    EXPECT_EQ(instance->m_nRunTimeFlags, gcUIDialog::kRunSpawned);
    EXPECT_TRUE(instance->HasFlags(cObject::kFlagLoaded));
    // The reported size is the instance block size of the template's record, not the sum of the
    // objects in it.
    EXPECT_EQ(instance->GetMemorySize(), 0x8000u);
    EXPECT_FALSE(instance->GetGUID().IsNull());
    EXPECT_EQ(gcUIDialog::FromHandle(instance->GetHandle()), instance);
    // Only the form of the name is fixed: for the template Notice12 it is Notice followed by two
    // digits, eight characters in all. Which digits they are is left open.
    const std::string name = instance->GetName().Get();
    ASSERT_EQ(name.size(), 8u) << name;
    EXPECT_EQ(name.substr(0, 6), "Notice");
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(name[6])) && std::isdigit(static_cast<unsigned char>(name[7])));
    // The handlers are the template's, for the dialog and each widget.
    EXPECT_EQ(&instance->GetHandlers(), &notice->GetOwnHandlers());
    const cSubHandleT<gcUIWidget> a(0x30000);
    gcUIWidget* own = instance->GetControl(a, 0);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(&own->GetHandlers(), &notice->GetControl(a, 0)->GetOwnHandlers());
    EXPECT_EQ(cMemPool::GetPoolFromPtr(own), &m_instancePool);

    // A GUID given is kept; the template stands for an open instance.
    gcUIDialog* second = notice->CreateDynamicInstance(cGUID(0x51, 0x52));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetGUID(), cGUID(0x51, 0x52));
    EXPECT_EQ(notice->GetActive(), notice) << "none open";
    ASSERT_EQ(m_ui.OpenDialog(second, nullptr, cHandle(), cHandle(), 0, 0, 0), second);
    // Once an instance is open the template resolves to it. The other instance, which is not open,
    // resolves to itself.
    EXPECT_EQ(notice->GetActive(), second);
    EXPECT_EQ(instance->GetActive(), instance);
    m_ui.CloseDialog(notice, nullptr, nullptr, false);
    EXPECT_FALSE(second->IsOpen()) << "closing the template closes its instance";

    // Closing does not free an instance, so each one still needs this call; null is accepted. Of
    // the twelve live widgets, the eight in the two instances go and the template's four remain.
    gcUIDialog::FreeDynamicInstance(second);
    gcUIDialog::FreeDynamicInstance(instance);
    gcUIDialog::FreeDynamicInstance(nullptr);
    EXPECT_EQ(tWidget::s_live, 4);
}

TEST_F(gcUIDialogTest, SpawningFailsCleanly)
{
    DialogData d = TreeRecord("Popup");
    gcUIDialog* plain = LoadDialog(d);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->CreateDynamicInstance(cGUID()), nullptr) << "not spawnable";

    d.flags = 0x600;
    // One megabyte is more than the instance pool can supply, so spawning fails at its first large
    // allocation.
    d.instanceBlockSize = 0x100000;
    gcUIDialog* big = LoadDialog(d);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->CreateDynamicInstance(cGUID()), nullptr) << "the block cannot be had";

    // Objects larger than the block the data recorded live on the pool's lists and still go cleanly.
    for (int32_t size : {0, 64}) {
        big->m_nInstanceBlockSize = size;
        gcUIDialog* small = big->CreateDynamicInstance(cGUID());
        ASSERT_NE(small, nullptr) << size;
        EXPECT_EQ(small->GetNumControls(), 6);
        gcUIDialog::FreeDynamicInstance(small);
    }

    // A full instance table frees the half-made instance.
    big->m_nInstanceBlockSize = 0x8000;
    std::vector<int> filled;
    for (int slot = 0; slot < cManager::kSlotCount; ++slot) {
        // Only free slots are filled, and their numbers are kept, so that clearing them later does
        // not drop objects that were registered before.
        if (cManager::GetSlot(slot) == nullptr) {
            cManager::s_pInstances[slot].store(big);
            filled.push_back(slot);
        }
    }
    // An EXPECT and not an ASSERT: the test has to go on after a failure, or the filled slots
    // would never be cleared.
    EXPECT_EQ(big->CreateDynamicInstance(cGUID(7, 7)), nullptr);
    for (int slot : filled) {
        cManager::s_pInstances[slot].store(nullptr);
    }
    EXPECT_EQ(cManager::Find(cObjectKey(cGUID(7, 7))), nullptr);
    // Four widgets each for the two templates; the abandoned instance must have left none behind.
    EXPECT_EQ(tWidget::s_live, 8);

    // Comes last, because spawning gets its pool through the game and nothing after this could
    // spawn.
    gcGame::s_pGame = nullptr;
    EXPECT_EQ(big->CreateDynamicInstance(cGUID()), nullptr) << "no game, no pool";
}

TEST_F(gcUIDialogTest, PausingAloneCountsTheBoundControllers)
{
    gcUIDialog* d = MakeDialog();
    for (int& id : gcPlayer::s_nLocalControllerId) {
        id = -1;
    }
    struct Case
    {
        unsigned int flags;
        int bound;
        bool network;
        int maxConnections;
        bool pauses;
    };
    // The columns are flags, bound controllers, network active, connection limit and result. Flag
    // 0x2 alone pauses in any situation, and 0x4000 without it never does. With both, two bound
    // controllers prevent the pause, and so does an active network game that allows 4 connections;
    // a limit without an active game, or an active game with limit 0, does not.
    const Case kCases[] = {
        {0x0, 0, false, 0, false},   {0x4000, 1, false, 0, false}, {0x2, 2, true, 4, true},
        {0x4002, 0, false, 0, true}, {0x4002, 1, false, 0, true},  {0x4002, 2, false, 0, false},
        {0x4002, 1, true, 4, false}, {0x4002, 1, true, 0, true},   {0x4002, 1, false, 4, true},
    };
    for (const Case& c : kCases) {
        d->m_nFlags = c.flags;
        for (int i = 0; i < gcPlayer::kNumLocalControllers; ++i) {
            // An id of -1 means unbound. Two bound controllers get the ids 0 and 2, so an id need
            // not equal its index.
            gcPlayer::s_nLocalControllerId[i] = i < c.bound ? i * 2 : -1;
        }
        gcNetGame::s_nFlags = c.network ? static_cast<unsigned int>(gcNetGame::kFlagActive) : 0u;
        gcNetGame::s_nMaxConnections = c.maxConnections;
        EXPECT_EQ(d->PausesGame(), c.pauses) << std::hex << c.flags << " " << c.bound << " " << c.network;
    }
    // The interface's pausing dialog asks the same.
    d->m_nFlags = 0x2;
    ASSERT_EQ(m_ui.OpenDialog(d, nullptr, cHandle(), cHandle(), 0, 0, 0), d);
    EXPECT_EQ(m_ui.GetPausingDialog(), d);
    // The flags are changed while the dialog is open, and the answers follow at once: the
    // interface reads them on each call and does not remember them from opening.
    d->m_nFlags = 0x10000;
    EXPECT_EQ(m_ui.GetPausingDialog(), nullptr);
    EXPECT_EQ(m_ui.GetFocusedDialog(), nullptr) << "flag 0x10000 never takes the focus";
    d->m_nFlags = 0;
    d->m_nRunTimeFlags = gcUIDialog::kRunOpenedWithoutFocus;
    EXPECT_EQ(m_ui.GetFocusedDialog(), nullptr);
    d->m_nRunTimeFlags = 0;
    EXPECT_EQ(m_ui.GetFocusedDialog(), d);
}

TEST_F(gcUIDialogTest, TheSavedStateRoundTrips)
{
    gcUIDialog* saved = LoadDialog(TreeRecord());
    ASSERT_NE(saved, nullptr);
    gcUIDialog* first = MakeDialog("First", cGUID(0x1234, 0x5678));
    first->AddFlags(cObject::kFlagLoaded);
    gcUIDialog* gone = MakeDialog("Gone", cGUID(0x9999, 0x1));
    gone->AddFlags(cObject::kFlagLoaded);
    saved->m_firstObject = cHandle(first);
    saved->m_secondObject = cHandle(gone);
    // Different from the flags in the restored dialog's own record, so the value read back must
    // come from the stream.
    saved->m_nFlags = 0x20045;
    saved->m_opacity = 0.3f;
    const float values[gcUIDialog::kNumVariables] = {1.0f, 0.0f, -2.5f, 4.0f, 1e6f, 0.125f, -7.0f};
    std::memcpy(saved->m_variables, values, sizeof(values));
    saved->m_timeOpen = 1234;
    unsigned char buffer[256] = {};
    cOutStream out(buffer, sizeof(buffer));
    saved->Write(out);
    // Destroyed between writing and reading, so the saved reference has nothing left to resolve to
    // and must come back as null.
    Destroy(gone);

    gcUIDialog* restored = LoadDialog(TreeRecord("Restored"));
    ASSERT_NE(restored, nullptr);
    // The stream covers the whole buffer and not just the written part, so Read has to know by
    // itself where the state ends.
    cInStream in(buffer, sizeof(buffer));
    restored->Read(in);
    EXPECT_EQ(restored->m_firstObject.Get(), first);
    EXPECT_TRUE(restored->m_secondObject.IsNull()) << "an object that went reads as none";
    EXPECT_EQ(restored->m_nFlags, 0x20045u);
    EXPECT_EQ(restored->m_opacity, 0.3f);
    // Compared byte by byte, so the variables must be stored without any rounding.
    EXPECT_EQ(std::memcmp(restored->m_variables, values, sizeof(values)), 0);
    EXPECT_EQ(static_cast<int>(restored->m_timeOpen), 1234);
    // The tree is enabled and shown again.
    EXPECT_TRUE(restored->GetRoot().GetWidgetFlag(gcUIWidget::kFlagShown));
    EXPECT_TRUE(restored->GetRoot().GetWidgetFlag(gcUIWidget::kFlagEffectivelyShown));
    EXPECT_TRUE(restored->GetRoot().GetWidgetFlag(gcUIWidget::kFlagEffectivelyEnabled));
}

TEST_F(gcUIDialogTest, DestructionClosesAndForgets)
{
    gcUIDialog* open = LoadDialog(TreeRecord());
    ASSERT_NE(open, nullptr);
    ASSERT_EQ(m_ui.OpenDialog(open, nullptr, cHandle(), cHandle(), 0, 0, 0), open);
    // Set by hand so that the destructor has a current dialog to forget, besides the entry in the
    // interface's list of open dialogs.
    gcUIDialog::s_pCurDialog = open;
    Destroy(open);
    EXPECT_EQ(m_ui.GetNumOpenDialogs(), 0);
    EXPECT_EQ(gcUIDialog::s_pCurDialog, nullptr);
    EXPECT_EQ(tWidget::s_live, 0);

    // Actions and events that go away with a pool are forgotten.
    gcUIDialog* dialog = MakeDialog();
    cDynamicMemPool scripts("Scripts", 0x4000, 0);
    // This event lives in the pool and the next one on the stack, so just one of the two pointers
    // falls within the pool being reset.
    auto* event = new (&scripts) gcEvent(nullptr, "OnShown");
    gcEvent kept(nullptr, "OnHidden");
    dialog->m_pShownEvent = event;
    dialog->m_pHiddenEvent = &kept;
    // The notice is sent directly and the pool itself is not reset, so the event is still alive
    // afterwards and has to be deleted before the pool goes out of scope.
    dialog->OnMemPoolReset(&scripts, 0);
    EXPECT_EQ(dialog->m_pShownEvent, nullptr);
    EXPECT_EQ(dialog->m_pHiddenEvent, &kept);
    delete event;
}

TEST_F(gcUIDialogTest, VisitsItsSpritesHandlersTreeAndValue)
{
    DialogData d = TreeRecord();
    d.duration = [](ChunkFileWriter& w) { WriteNumberValue(w, 1.0f); };
    gcUIDialog* dialog = LoadDialog(d);
    ASSERT_NE(dialog, nullptr);
    std::vector<cBase*> seen;
    // Captures nothing and receives the vector through the context pointer instead.
    auto note = [](cBase*, cBase* object, void* context) {
        static_cast<std::vector<cBase*>*>(context)->push_back(object);
    };
    dialog->VisitReferences(0x400, nullptr, note, &seen, 0);
    dialog->ClearFlags(0x400);
    // Stops the test before the fixed indices 0 to 3 could read past the end.
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0], dialog);
    EXPECT_EQ(seen[1], dialog->GetOwnHandlers()[0]);
    EXPECT_EQ(seen[2], dialog->GetOwnHandlers()[1]);
    EXPECT_EQ(seen[3], &dialog->GetRoot());
    // The duration value comes after the tree. The widgets lie somewhere between the root and that
    // value, and since their order is not fixed here, each one is searched for.
    EXPECT_EQ(seen.back(), dialog->m_durationValue.Get());
    // Every widget of the tree is visited.
    for (unsigned int sub : {0x30000u, 0x10001u, 0x50002u, 0x70003u, 0x90004u}) {
        EXPECT_NE(std::find(seen.begin(), seen.end(), dialog->GetControl(cSubHandleT<gcUIWidget>(sub), 0)), seen.end());
    }
}

} // namespace
