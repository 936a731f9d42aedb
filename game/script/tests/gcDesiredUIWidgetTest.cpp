/*
 * Checks how a widget selector's record, made of a kind, a dialog handle and a widget id, resolves
 * to an event object, a widget, a dialog and a display text, and how the selector around it is
 * read, copied and visited. The fixture installs its own gcUI as the current interface for each
 * test, and its helpers build dialogs and widgets that resolution then finds through that
 * interface or through handles. Tests fill a tRun with event objects, ask a
 * gcDesiredUIWidgetHelper, then change flags, focus or lifetimes and ask again. Ownership matters
 * throughout: widgets in m_widgets are deleted by the fixture, so a widget destroyed in any other
 * way must leave that list first.
 */
#include "core/objects/cManager.h"
#include "game/script/selectors/gcDesiredUIWidget.h"
#include "game/script/tests/SelectorTestSupport.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/widgets/gcUIWidget.h"

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <limits>
#include <string>

namespace {

using Kind = gcDesiredUIWidgetHelper::gcPrimary;
using snowtools::ChunkFileWriter;

Kind K(int value)
{
    // The cast lets tests pass numbers outside the named kinds, such as 19 and -1, to reach the
    // fallback answers.
    return static_cast<Kind>(value);
}

// Widgets of the tests' own: a control, a button derived from it, and a check box beside it.
class tControl : public gcUIWidget
{
    SNOW_TYPE(tControl)
public:
    explicit tControl(cBase* owner) : gcUIWidget(owner) {}
    void AssignCopy(const cBase* source) override
    {
        // Assignment happens only when cCopySource yields a tControl; otherwise the widget keeps
        // its contents.
        if (const tControl* other = cCopySource(this, source)) {
            gcUIWidget::operator=(*other);
        }
    }
    void Draw(const eCamera&, const eRect&, const eRect&, float, float, float, unsigned int) override {}
};

class tButton : public tControl
{
    SNOW_TYPE(tButton)
public:
    using tControl::tControl;
};

class tCheckBox : public tControl
{
    SNOW_TYPE(tCheckBox)
public:
    using tControl::tControl;
};

// The defaults form a record that reads successfully: both versions 1, kind 7, no dialog, widget
// id 0 and no relationship. A test therefore changes just the fields it is about.
struct WidgetRecord
{
    uint32_t version = 1;
    uint32_t baseVersion = 1;
    tWrite::Body relationship = tWrite::None();
    uint32_t primary = 7;
    dWrite::Ref dialog;
    uint32_t widgetId = 0;
};

// The widget selector's record: outer { base { relationship }, record { kind, dialog, widget id } }.
tWrite::Body Record(const WidgetRecord& r)
{
    // Capturing by value copies the whole WidgetRecord, so the body can be run after the caller's
    // record has changed or gone. The order of the writes below is the format itself: the base
    // comes before the inner block, and the kind, dialog and id follow in that order.
    return [=](ChunkFileWriter& w) {
        w.BeginBlock(r.version);
        sWrite::Base(w, r.relationship, r.baseVersion);
        w.BeginBlock(4);
        w.U32(r.primary);
        dWrite::WriteRef(w, r.dialog);
        w.U32(r.widgetId);
        w.EndBlock();
        w.EndBlock();
    };
}

} // namespace

// Both tButton and tCheckBox name tControl as parent and not each other. A request for tControl
// thus accepts either one, while a request for tButton refuses a check box.
SNOW_DEFINE_TYPE(tControl, gcUIWidget, 724)
SNOW_DEFINE_TYPE(tButton, tControl, 727)
SNOW_DEFINE_TYPE(tCheckBox, tControl, 719)

class gcDesiredUIWidgetTest : public SelectorTest
{
protected:
    void SetUp() override
    {
        SelectorTest::SetUp();
        // The previous interface pointer is kept because s_pCurUI is a global that outlives the
        // test; TearDown puts it back.
        m_savedUI = gcUI::s_pCurUI;
        gcUI::s_pCurUI = &m_ui;
    }
    void TearDown() override
    {
        // Widgets go first, while the dialogs whose trees and control tables refer to them still
        // exist. The dialogs are then closed while m_ui is still a live object, and the base
        // fixture is torn down last.
        for (gcUIWidget* widget : m_widgets) {
            delete widget;
        }
        m_widgets.clear();
        m_ui.CloseAllDialogs();
        gcUI::s_pCurUI = m_savedUI;
        SelectorTest::TearDown();
    }

    // A managed dialog named name.
    gcUIDialog* MakeDialog(const char* name, bool spawnable = false)
    {
        // The dialog is built in the test pool and registered with cManager, since the helpers
        // refer to it by handle rather than by pointer. It is also recorded in m_objects, not in a
        // list of this class.
        auto* dialog = new (&m_pool.pool) gcUIDialog(nullptr);
        EXPECT_TRUE(cManager::Add(dialog));
        m_objects.push_back(dialog);
        dialog->SetName(name);
        // The whole flag word is overwritten, so a dialog starts with kFlagSpawnable or with no
        // flags at all.
        dialog->m_nFlags = spawnable ? static_cast<unsigned int>(gcUIDialog::kFlagSpawnable) : 0u;
        return dialog;
    }
    // A widget of class T named name in dialog's tree (the root's one cell) and control table.
    template <class T> T* MakeWidget(gcUIDialog* dialog, const char* name)
    {
        // A widget is linked in two places: the root's cell 0, which gives draw order, and the
        // dialog's control table, which gives it a slot and an id. The second step must come
        // before GetHandle is used to name the widget. Repeated calls on one dialog share the
        // cell, and the slots count up from 0.
        auto* widget = new (&m_pool.pool) T(dialog);
        widget->SetName(name);
        EXPECT_TRUE(dialog->GetRoot().SetDimensions(1, 1));
        dialog->GetRoot().InsertInDrawOrder(0, widget, nullptr);
        widget->InsertIntoDialog(dialog);
        m_widgets.push_back(widget);
        return widget;
    }
    void DeleteWidget(gcUIWidget* widget)
    {
        // The pointer is dropped from the list before the delete, otherwise TearDown would delete
        // the same widget again.
        m_widgets.erase(std::remove(m_widgets.begin(), m_widgets.end(), widget), m_widgets.end());
        delete widget;
    }
    // A spawned copy of spawnable, open in the interface: its widgets are copies of the template's
    // under their template ids, the given ones renamed with a prime.
    gcUIDialog* Spawn(gcUIDialog* spawnable, std::initializer_list<gcUIWidget*> widgets)
    {
        // The widget copies come into being with the assignment from the template, so they can be
        // looked up and renamed only after it. They are not added to m_widgets, because they
        // belong to the copied dialog.
        gcUIDialog* copy = MakeDialog("Copy");
        copy->SetOwner(spawnable);
        copy->m_nRunTimeFlags |= gcUIDialog::kRunSpawned;
        *copy = *spawnable;
        for (gcUIWidget* widget : widgets) {
            // The prime lets a text show which widget was found: "Cancel" is the template's,
            // "Cancel'" the copy's.
            std::string name = std::string(widget->GetName().Get()) + "'";
            // Offset 0 makes the lookup compare the full id, so finding a twin here also proves
            // that the copy kept the template's ids.
            gcUIWidget* twin = copy->GetControl(widget->GetHandle(), 0);
            EXPECT_NE(twin, nullptr);
            if (twin != nullptr) {
                twin->SetName(name.c_str());
            }
        }
        EXPECT_EQ(m_ui.OpenDialog(copy, nullptr, cHandle(), cHandle(), 0.0f, 0.0f, 0.0f), copy);
        return copy;
    }
    void Open(gcUIDialog* dialog)
    {
        // ASSERT_EQ can stand here because the method returns void. A failure leaves only this
        // method, and the calling test carries on.
        ASSERT_EQ(m_ui.OpenDialog(dialog, nullptr, cHandle(), cHandle(), 0, 0, 0), dialog);
    }

    // Without a dialog the handle is null, and without a widget the id is 0. A widget passed in
    // must already be in a dialog's control table, since its id is read here once and stored.
    static gcDesiredUIWidgetHelper Helper(int kind, gcUIDialog* dialog = nullptr, gcUIWidget* widget = nullptr)
    {
        gcDesiredUIWidgetHelper helper;
        helper.nPrimary = K(kind);
        helper.hDialog = cHandleT<gcUIDialog>(dialog);
        helper.widgetId = widget != nullptr ? widget->GetHandle() : cSubHandleT<gcUIWidget>();
        return helper;
    }
    static std::string Text(const gcDesiredUIWidgetHelper& helper, int size = 128)
    {
        // The size handed on includes the terminator and must not exceed the 256 bytes here.
        // Zeroing the buffer makes a call that writes nothing come back as an empty string.
        char buffer[256] = {};
        helper.GetText(buffer, size);
        return buffer;
    }
    bool ReadSelector(gcDesiredUIWidget& selector, const tWrite::Body& record)
    {
        // Starting from false makes the result a failure if the callback is not reached.
        bool ok = false;
        ReadBack(record, [&](cReadBlock&, cFile& file) { ok = selector.Read(file, &m_pool.pool); });
        return ok;
    }

    gcUI m_ui{nullptr, 0};
    gcUI* m_savedUI = nullptr;
    // Widgets that TearDown still has to delete, in order of creation.
    std::vector<gcUIWidget*> m_widgets;
};

TEST_F(gcDesiredUIWidgetTest, WidgetsTakeSlotsAndTaggedIdsInTheirDialog)
{
    gcUIDialog* dialog = MakeDialog("Main");
    tControl* a = MakeWidget<tControl>(dialog, "A");
    tButton* b = MakeWidget<tButton>(dialog, "B");
    EXPECT_EQ(a->GetDialog(), dialog);
    EXPECT_EQ(a->GetHandle().GetIndex(), 0);
    EXPECT_EQ(b->GetHandle().GetIndex(), 1);
    // The upper 16 bits of an id word hold the tag, the part that tells successive users of a slot
    // apart from an empty id.
    EXPECT_NE(a->GetHandle().GetWord() >> 16, 0u) << "a nonzero tag";
    EXPECT_EQ(dialog->GetControl(b->GetHandle(), 0), b);
    EXPECT_EQ(dialog->GetControl(a->GetHandle(), 1), b) << "with an offset the id is not compared";
    // Flipping 0x20000 changes a bit of the tag and leaves the slot at 0. The slot is occupied,
    // yet the lookup fails because the ids differ.
    EXPECT_EQ(dialog->GetControl(cSubHandleT<gcUIWidget>(a->GetHandle().GetWord() ^ 0x20000u), 0), nullptr);
    EXPECT_EQ(dialog->GetControl(cSubHandleT<gcUIWidget>(), 1), nullptr);
    // Counting from slot 0 in a dialog with two controls, offset 1 reaches the last one. Offset 2
    // is past the end, -1 is before the start, and the two integer limits must be refused as well.
    for (int offset : {2, -1, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        EXPECT_EQ(dialog->GetControl(a->GetHandle(), offset), nullptr) << offset;
    }

    // Moving leaves the old slot empty; a deleted widget leaves its slot and its cell; a deleted
    // dialog takes its controls with it.
    gcUIDialog* other = MakeDialog("Other");
    // The id is saved before the move, as the widget's handle afterwards describes its place in
    // the other dialog.
    const cSubHandleT<gcUIWidget> oldId = a->GetHandle();
    a->InsertIntoDialog(other);
    EXPECT_EQ(a->GetDialog(), other);
    EXPECT_EQ(dialog->GetControl(oldId, 0), nullptr);
    EXPECT_EQ(other->GetControl(a->GetHandle(), 0), a);
    const cSubHandleT<gcUIWidget> bId = b->GetHandle();
    DeleteWidget(b);
    EXPECT_EQ(dialog->GetControl(bId, 0), nullptr);
    // Moving a changed only its control table, so it still sits in the first dialog's cell. With b
    // gone it is the sole widget there, and the ring of widgets in draw order leads from it back
    // to itself.
    EXPECT_EQ(dialog->GetRoot().GetCellWidget(0), a);
    EXPECT_EQ(a->GetNextZWidget(), a);
    // Destroying the other dialog deletes a, which is now one of its controls, so the fixture must
    // give it up first. The last check shows that the deletion also clears a's cell in the first
    // dialog's tree.
    m_widgets.erase(std::remove(m_widgets.begin(), m_widgets.end(), a), m_widgets.end());
    Destroy(other);
    EXPECT_EQ(dialog->GetRoot().GetCellWidget(0), nullptr);
}

TEST_F(gcDesiredUIWidgetTest, EachKindNamesItsEventObjectAndText)
{
    // Fifteen distinct objects give each source its own answer: 0 to 3 for the event parameters, 4
    // for the loop object, and 5 to 14 for the ten temporary objects.
    cObject* objects[15];
    for (cObject*& object : objects) {
        object = MakeThing();
    }
    // These kinds are asked before tRun exists, so there are no event parameters or temporary
    // objects to read.
    for (int kind : {1, 6, 9, 13}) {
        EXPECT_EQ(Helper(kind).GetEventObject(), nullptr) << "nothing outside a run, kind " << kind;
    }
    tRun run;
    for (int i = 0; i < gcEventParams::kNumObjects; ++i) {
        run.params.pObject[i] = objects[i];
    }
    run.data.pLoopObject = objects[4];
    for (int i = 0; i < gcEventStackData::kNumObjects; ++i) {
        run.data.pObjects[i] = objects[5 + i];
    }
    struct Case
    {
        int kind;
        cBase* object;
        const char* text;
    };
    const Case kCases[] = {
        {0, nullptr, "<none>"},
        {1, objects[0], "<Initiator>"},
        {2, objects[1], "<Participant1>"},
        {3, objects[2], "<Participant2>"},
        {4, objects[3], "<Participant3>"},
        {5, objects[4], "<Iterator>"},
        {6, objects[5], "<TempObject1>"},
        {7, nullptr, "<none>"},
        {8, objects[6], "<TempObject2>"},
        {9, nullptr, "<FocusedControl>"},
        {10, objects[7], "<TempObject3>"},
        {11, objects[8], "<TempObject4>"},
        {12, objects[9], "<TempObject5>"},
        {13, nullptr, "<MouseOverControl>"},
        {14, objects[10], "<TempObject6>"},
        {15, objects[11], "<TempObject7>"},
        {16, objects[12], "<TempObject8>"},
        {17, objects[13], "<TempObject9>"},
        {18, objects[14], "<TempObject10>"},
        {19, nullptr, "???"},
        {-1, nullptr, "???"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(Helper(c.kind).GetEventObject(), c.object);
        EXPECT_EQ(Text(Helper(c.kind)), c.text);
        // None of these objects is a widget or a dialog.
        EXPECT_EQ(Helper(c.kind).GetWidget(gcUIWidget::Type(), false), nullptr);
        EXPECT_EQ(Helper(c.kind).GetDialog(false), nullptr);
    }
    // The handle kind has no fixed label; GetText builds its text from the dialog and widget names
    // instead.
    EXPECT_STREQ(gcDesiredUIWidgetHelper::GetPrimaryText(gcDesiredUIWidgetHelper::kHandle), "???");
}

TEST_F(gcDesiredUIWidgetTest, TheFocusedControlComesFromTheFocusedDialog)
{
    tRun run;
    const gcDesiredUIWidgetHelper focused = Helper(gcDesiredUIWidgetHelper::kFocusedControl);
    EXPECT_EQ(focused.GetEventObject(), nullptr) << "no dialog is open";

    gcUIDialog* dialog = MakeDialog("Menu");
    tControl* a = MakeWidget<tControl>(dialog, "A");
    tButton* b = MakeWidget<tButton>(dialog, "B");
    dialog->m_nFlags |= gcUIDialog::kFlagNeverFocused;
    Open(dialog);
    // The control is valid and stored as focused, so the null result comes from the dialog's flag
    // alone.
    dialog->m_focusedControl = a->GetHandle();
    EXPECT_EQ(focused.GetEventObject(), nullptr) << "no dialog can take the focus";
    dialog->m_nFlags &= ~gcUIDialog::kFlagNeverFocused;
    dialog->m_focusedControl = cSubHandleT<gcUIWidget>();
    EXPECT_EQ(focused.GetEventObject(), nullptr) << "no control has the focus";
    dialog->m_focusedControl = a->GetHandle();
    EXPECT_EQ(focused.GetEventObject(), a);
    EXPECT_EQ(focused.GetWidget(tControl::Type(), false), a);
    EXPECT_EQ(focused.GetDialog(false), dialog);

    // The control under the pointer, while another has the focus.
    const gcDesiredUIWidgetHelper over = Helper(gcDesiredUIWidgetHelper::kMouseOverControl);
    EXPECT_EQ(over.GetEventObject(), nullptr);
    // Pointer and focus are separate state: pOver holds a widget pointer, while m_focusedControl
    // holds an id that is looked up in the dialog.
    dialog->GetPointer(-1)->pOver = b;
    EXPECT_EQ(over.GetEventObject(), b);
    EXPECT_EQ(focused.GetEventObject(), a);
    DeleteWidget(b);
    EXPECT_EQ(over.GetEventObject(), nullptr) << "a deleted control is no longer under the pointer";

    // Without an interface manager nothing has the focus.
    gcUI::s_pCurUI = nullptr;
    // The dialog and its focused id are still in place, but both kinds start from s_pCurUI.
    // TearDown restores the saved pointer, so the test need not.
    EXPECT_EQ(focused.GetEventObject(), nullptr);
    EXPECT_EQ(over.GetEventObject(), nullptr);
}

TEST_F(gcDesiredUIWidgetTest, SpawnableDialogsLeadToTheirActiveCopy)
{
    tRun run;
    gcUIDialog* spawnable = MakeDialog("Popup", true);
    tControl* ok = MakeWidget<tControl>(spawnable, "Ok");
    tControl* cancel = MakeWidget<tControl>(spawnable, "Cancel");

    // Without a copy the dialog itself.
    EXPECT_EQ(Helper(7, spawnable, cancel).GetWidget(gcUIWidget::Type(), false), cancel);
    EXPECT_EQ(gcUI::GetActiveSpawnedDialog(nullptr), nullptr);

    // Two copies of one template are open at once, so the checks can tell the newest from merely
    // any copy.
    gcUIDialog* older = Spawn(spawnable, {ok, cancel});
    gcUIDialog* copy = Spawn(spawnable, {ok, cancel});
    EXPECT_EQ(gcUI::GetActiveSpawnedDialog(spawnable), copy) << "the most recent copy";
    gcUIWidget* cancelCopy = copy->GetControl(cancel->GetHandle(), 0);
    ASSERT_NE(cancelCopy, nullptr);
    ASSERT_NE(cancelCopy, cancel);

    // The helper keeps the template's handle and id and resolves them anew on each call. The same
    // object therefore yields the newer copy here, the template once the flag is cleared, and the
    // older copy at the end.
    const gcDesiredUIWidgetHelper fixed = Helper(7, spawnable, cancel);
    EXPECT_EQ(fixed.GetWidget(gcUIWidget::Type(), false), cancelCopy);
    EXPECT_EQ(fixed.GetDialog(false), copy);
    EXPECT_EQ(Text(fixed), "Popup.Cancel'");

    // An event object that is the template, or a widget of it, also moves on.
    run.params.pObject[0] = spawnable;
    EXPECT_EQ(Helper(1).GetDialog(false), copy);
    run.params.pObject[0] = ok;
    EXPECT_EQ(Helper(1).GetDialog(false), copy);
    // The focused control's id is the focused dialog's, read in its active copy.
    copy->m_focusedControl = ok->GetHandle();
    EXPECT_EQ(Helper(9).GetEventObject(), copy->GetControl(ok->GetHandle(), 0));

    // The dialog record does not move on.
    auto* selector = Make<gcDesiredUIDialog>();
    run.params.pObject[0] = spawnable;
    // The same template as initiator led the widget helper to the copy above, so code using the
    // two selectors must expect different dialogs.
    EXPECT_EQ(selector->Get(false), spawnable);
    selector->m_record.nPrimary = gcDesiredObjectHelper::kHandle;
    selector->m_record.hObject = spawnable->GetHandle();
    EXPECT_EQ(selector->Get(false), spawnable);
    delete selector;

    // Not spawnable: no move.
    spawnable->m_nFlags = 0;
    EXPECT_EQ(fixed.GetWidget(gcUIWidget::Type(), false), cancel);
    // Closing the newest copy leaves the older one as the active copy, which shows once the
    // template is spawnable again.
    m_ui.CloseDialog(copy, nullptr, nullptr, false);
    spawnable->m_nFlags = gcUIDialog::kFlagSpawnable;
    EXPECT_EQ(fixed.GetDialog(false), older);
}

TEST_F(gcDesiredUIWidgetTest, AWidgetIsKeptOnlyForTheRequestedClass)
{
    tRun run;
    gcUIDialog* dialog = MakeDialog("Form");
    tButton* button = MakeWidget<tButton>(dialog, "Go");
    tCheckBox* box = MakeWidget<tCheckBox>(dialog, "Tick");
    run.params.pObject[0] = button;
    const gcDesiredUIWidgetHelper initiator = Helper(1);
    EXPECT_EQ(initiator.GetWidget(tCheckBox::Type(), false), nullptr);
    EXPECT_EQ(initiator.GetWidget(tControl::Type(), true), button);
    EXPECT_EQ(initiator.GetWidget(tButton::Type(), false), button);
    // A null type matches nothing, even though the event object is a widget.
    EXPECT_EQ(initiator.GetWidget(nullptr, false), nullptr);
    const gcDesiredUIWidgetHelper fixed = Helper(7, dialog, box);
    EXPECT_EQ(fixed.GetWidget(tCheckBox::Type(), false), box);
    EXPECT_EQ(fixed.GetWidget(tButton::Type(), false), nullptr);
    EXPECT_EQ(Helper(0, dialog, box).GetWidget(gcUIWidget::Type(), false), nullptr) << "kind 0";

    // The selector yields a widget of any class, through its record even with a relationship.
    auto* selector = Make<gcDesiredUIWidget>();
    EXPECT_EQ(selector->GetType()->GetTypeId(), 489u);
    EXPECT_EQ(selector->GetDesiredType(), gcUIWidget::Type());
    EXPECT_EQ(selector->m_record.nPrimary, gcDesiredUIWidgetHelper::kInitiator);
    EXPECT_EQ(selector->Get(false), button);
    selector->SetRelationship(new (&m_pool.pool) tRelationship(selector));
    // The relationship would lead to box. Getting button shows that GetObject answers from the
    // record and passes the relationship by.
    tRelationship::s_target = box;
    EXPECT_EQ(selector->GetObject(false), button);
    char text[32] = {};
    selector->GetText(text, sizeof(text));
    EXPECT_STREQ(text, "<Initiator>");
    delete selector;
}

TEST_F(gcDesiredUIWidgetTest, DialogsOfWidgetsAndOfHandles)
{
    tRun run;
    gcUIDialog* dialog = MakeDialog("Shop");
    tControl* widget = MakeWidget<tControl>(dialog, "Buy");
    run.params.pObject[0] = widget;
    EXPECT_EQ(Helper(1).GetDialog(false), dialog);
    run.params.pObject[0] = dialog;
    EXPECT_EQ(Helper(1).GetDialog(true), dialog);
    EXPECT_EQ(Helper(1).GetWidget(gcUIWidget::Type(), false), nullptr) << "a dialog is no widget";
    // Kind 0 ignores a stored dialog handle; the same handle counts as soon as the kind is 7.
    EXPECT_EQ(Helper(0, dialog).GetDialog(false), nullptr);
    EXPECT_EQ(Helper(7, dialog).GetDialog(false), dialog);
    EXPECT_EQ(Helper(7).GetDialog(false), nullptr);
    // A handle to an object of another class is no dialog.
    gcDesiredUIWidgetHelper wrong = Helper(7);
    // The handle is typed for a dialog but names a live object of another class, so the class has
    // to be checked when the handle is resolved. The widget id is a real one from "Shop", yet
    // without a dialog there is no control table to find it in.
    wrong.hDialog = cHandleT<gcUIDialog>(MakeThing()->GetHandle());
    wrong.widgetId = widget->GetHandle();
    EXPECT_EQ(wrong.GetDialog(false), nullptr);
    EXPECT_EQ(wrong.GetWidget(gcUIWidget::Type(), false), nullptr);
    EXPECT_EQ(Text(wrong), "<none>.???");

    // The dialog record: kind 1 takes a widget's dialog, kind 7 its handle's dialog.
    auto* selector = Make<gcDesiredUIDialog>();
    run.params.pObject[0] = widget;
    EXPECT_EQ(selector->Get(false), dialog);
    // An initiator that is neither a dialog nor a widget gives no dialog.
    run.params.pObject[0] = MakeThing();
    EXPECT_EQ(selector->Get(false), nullptr);
    gcUIDialog* other = MakeDialog("Other");
    selector->m_record.nPrimary = gcDesiredObjectHelper::kHandle;
    selector->m_record.hObject = other->GetHandle();
    EXPECT_EQ(selector->Get(false), other);
    selector->m_record.hObject = widget->GetDialog()->GetHandle();
    EXPECT_EQ(selector->m_record.Get(true), dialog);
    delete selector;
}

TEST_F(gcDesiredUIWidgetTest, TheFixedWidgetShowsAsDialogDotWidget)
{
    gcUIDialog* dialog = MakeDialog("Options");
    tControl* slider = MakeWidget<tControl>(dialog, "Volume");
    const gcDesiredUIWidgetHelper fixed = Helper(7, dialog, slider);
    EXPECT_EQ(Text(fixed), "Options.Volume");
    // Size 10 leaves room for nine characters and the terminator: "Options." takes eight, so one
    // letter of "Volume" fits.
    EXPECT_EQ(Text(fixed, 10), "Options.V");
    EXPECT_EQ(Text(Helper(7, dialog)), "Options") << "widget id 0";
    DeleteWidget(slider);
    EXPECT_EQ(Text(fixed), "Options.???") << "a widget gone";
    dialog->SetName("");
    EXPECT_EQ(Text(Helper(7, dialog)), "( Unnamed )");
    EXPECT_EQ(Text(Helper(7)), "<none>");
}

TEST_F(gcDesiredUIWidgetTest, TheRecordReadsCopiesAndVisits)
{
    auto* selector = Make<gcDesiredUIWidget>();
    WidgetRecord r;
    r.primary = 13;
    // The id has tag 7 and slot 2 and belongs to no widget. It must still be read back unchanged,
    // although kind 13 does not use it.
    r.widgetId = 0x00070002u;
    r.relationship = sWrite::Relationship(4);
    ASSERT_TRUE(ReadSelector(*selector, Record(r)));
    EXPECT_EQ(selector->m_record.nPrimary, gcDesiredUIWidgetHelper::kMouseOverControl);
    EXPECT_EQ(selector->m_record.widgetId.GetWord(), 0x00070002u);
    EXPECT_TRUE(selector->m_record.hDialog.IsNull());
    ASSERT_NE(selector->GetRelationship(), nullptr);

    // Each pair breaks one version: the outer one too high, the outer one too low, then the base
    // one too high. The records carry kind 1 while the selector holds 13, so a refused read that
    // had stored its kind would be noticed.
    for (auto [version, baseVersion] : {std::pair{2u, 1u}, std::pair{0u, 1u}, std::pair{1u, 2u}}) {
        WidgetRecord refused;
        refused.version = version;
        refused.baseVersion = baseVersion;
        refused.primary = 1;
        EXPECT_FALSE(ReadSelector(*selector, Record(refused))) << version << " " << baseVersion;
        EXPECT_EQ(selector->m_record.nPrimary, gcDesiredUIWidgetHelper::kMouseOverControl);
    }
    // A dialog reference naming an object of another class reads as no dialog.
    MakeEnumeration(0x52);
    WidgetRecord wrongClass;
    // The reference names an object that exists, so only its class is wrong. The read as a whole
    // succeeds and just the handle stays null.
    wrongClass.dialog = dWrite::EnumerationRef(Guid(0x52));
    ASSERT_TRUE(ReadSelector(*selector, Record(wrongClass)));
    EXPECT_TRUE(selector->m_record.hDialog.IsNull());
    // This record has no relationship, so reading it also removes the one left by the first read.
    EXPECT_EQ(selector->GetRelationship(), nullptr);

    // Copies take the three words and a relationship of their own.
    gcUIDialog* dialog = MakeDialog("Hud");
    selector->m_record.nPrimary = gcDesiredUIWidgetHelper::kTempObject3;
    selector->m_record.hDialog = cHandleT<gcUIDialog>(dialog);
    // No widget has this id; copying is checked on the raw word and needs no lookup.
    selector->m_record.widgetId = cSubHandleT<gcUIWidget>(0x00090001u);
    auto* relationship = new (&m_pool.pool) tRelationship(selector);
    selector->SetRelationship(relationship);
    auto* copy = static_cast<gcDesiredUIWidget*>(selector->Copy(&m_pool.pool, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_record.nPrimary, gcDesiredUIWidgetHelper::kTempObject3);
    EXPECT_EQ(copy->m_record.hDialog.GetWord(), selector->m_record.hDialog.GetWord());
    EXPECT_EQ(copy->m_record.widgetId.GetWord(), 0x00090001u);
    ASSERT_NE(copy->GetRelationship(), nullptr);
    EXPECT_NE(copy->GetRelationship(), relationship);
    // The copied relationship must point back to the copy, as one that still named the original
    // would refer to the wrong selector.
    EXPECT_EQ(copy->GetRelationship()->GetOwner(), copy);
    // Assigning the selector to itself through a reference must leave its record intact.
    const gcDesiredUIWidget& same = *copy;
    *copy = same;
    EXPECT_EQ(copy->m_record.widgetId.GetWord(), 0x00090001u);

    // Visits: itself, the relationship, the dialog whatever the kind (which goes on with its widget tree).
    tThing parent(nullptr);
    tVisits seen;
    selector->VisitReferences(0x2000, &parent, tNoteVisit, &seen, 1);
    // Each pair is the referring object followed by the one visited, in order of the calls. The
    // dialog appears although the kind is kTempObject3, so a stored handle is reported even while
    // resolution ignores it.
    EXPECT_EQ(seen, (tVisits{{&parent, selector}, {selector, relationship}, {selector, dialog},
                             {dialog, &dialog->GetRoot()}}));
    delete copy;
    delete selector;
}
