// The interface values: the family's record and target rules, the flag members, opacity and text
// parameters, the dialog and widget variables, position and size with their fixed-point storage and
// easing, and the texture coordinates of a control's sprites.

#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/objects/cManager.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/text/gcGenericSubscriber.h"
#include "game/script/ui/gcValUI.h"
#include "game/script/ui/gcValUIGeometry.h"
#include "game/script/ui/gcValUIListInfo.h"
#include "game/script/ui/gcValUITexCoord.h"
#include "game/script/ui/gcValUIVar.h"
#include "game/ui/controls/gcUIButton.h"
#include "game/ui/controls/gcUICheckBox.h"
#include "game/ui/controls/gcUITextControl.h"
#include "game/ui/tests/ControlTestSupport.h"
#include "game/ui/widgets/gcUIWidgetList.h"
#include "tools/testsupport/UIValueWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <memory>

namespace {

using snowtools::ChunkFileWriter;
using snowtools::ScriptObject;
using snowtools::UIWidgetSelectorData;
using Primary = gcDesiredUIWidgetHelper::gcPrimary;

// Fixture for values that name a dialog or widget through a selector and then read or write one
// property of it. The helpers make such a value, read a record over it, and evaluate it inside or
// outside a script run. Values belong to the fixture, controls to the dialog they are put in.
class gcValUITest : public ControlTest
{
protected:
    void TearDown() override
    {
        // The values go while the dialogs they name and the pool they came from are still there.
        // Left to the destructor, they would outlive the base class's teardown.
        m_values.clear();
        m_ui.CloseAllDialogs();
        ControlTest::TearDown();
    }

    // A value of class T naming widget of dialog by handle (kind 7); no widget names the dialog alone.
    template <class T> T* Value(gcUIDialog* dialog, const gcUIWidget* widget, int kind = 7)
    {
        auto* value = static_cast<T*>(T::New(&m_pool, nullptr));
        // The fixture owns the value from here on; the pointer returned to the test is only
        // borrowed.
        m_values.emplace_back(value);
        value->m_widget.nPrimary = static_cast<Primary>(kind);
        value->m_widget.hDialog = cHandleT<gcUIDialog>(dialog);
        // An empty id is a real case, not a failure: some values then work on the dialog itself,
        // others find nothing.
        value->m_widget.widgetId = widget != nullptr ? widget->GetHandle() : cSubHandleT<gcUIWidget>();
        return value;
    }
    // Short form for the fixture's main dialog, always with the default kind 7.
    template <class T> T* Value(const gcUIWidget* widget) { return Value<T>(m_dialog, widget); }

    // Reads record over object, as a data file holds it; the read's result.
    bool ReadOver(cBase& object, const ScriptObject& record)
    {
        ChunkFileWriter w;
        w.BeginFile();
        record(w);
        w.EndFile();
        cFile file;
        EXPECT_TRUE(file.Open(Put("Scripts/uivalue.scr", w).c_str()));
        bool ok = false;
        {
            cReadBlock outer(file, 1);
            // The type id stands before the object's own block. It is read and dropped here
            // because the object already exists; otherwise Read would start on the wrong word.
            int32_t typeId = 0;
            outer.Read(typeId);
            ok = object.Read(file, &m_pool);
        }
        // The inner scope has ended the outer block by now, so the block is finished before its
        // file is closed.
        file.Close(true);
        return ok;
    }

    // Runs fn inside a script run whose receiver (object 0) is object.
    static void InFrame(cBase* object, const std::function<void()>& fn)
    {
        // The note is an expression that calls fn when it is evaluated, so anything fn evaluates
        // sees the event set up here as the running one.
        tNote note(nullptr);
        note.m_do = fn;
        gcEventParams params;
        params.pObject[0] = object;
        gcEventStackData data;
        gcEvent::EvaluateInStackItem(&note, params, data);
    }
    static float EvaluateIn(cBase* object, const gcExpression* value)
    {
        // The result travels out through the capture, since fn returns nothing; if the note were
        // never evaluated, 0.0 would come back.
        float result = 0.0f;
        InFrame(object, [&] { result = value->Evaluate(); });
        return result;
    }

    // A control of class T in cell index of group, with a slot in the dialog's table.
    template <class T> T* AddTo(gcUIWidgetGroup* group, int index = 0)
    {
        auto* control = new (&m_pool) T(m_dialog);
        group->InsertInDrawOrder(index, control, nullptr);
        // The slot gives the control its handle, which Value copies into the selector, so a
        // control must pass through here before a value can name it.
        control->InsertIntoDialog(m_dialog);
        return control;
    }
    // Opens dialog on the test's manager and lets its first update run (with ticks elapsed).
    void Open(gcUIDialog* dialog, int ticks = -1)
    {
        // Holds only for dialogs that open in place. A spawnable dialog comes back as a separate
        // instance, so such a test calls OpenDialog itself.
        ASSERT_EQ(m_ui.OpenDialog(dialog, nullptr, cHandle(), cHandle(), 0.0f, 0.0f, 0.0f), dialog);
        // The default of -1 runs no update at all, which leaves the dialog shown but not yet
        // settled; 0 would still run one.
        if (ticks >= 0) {
            dialog->Update(ticks);
        }
    }

    struct Deleter
    {
        void operator()(gcExpression* value) const { delete value; }
    };
    // Growing the vector moves the owning pointers and not the values, so raw pointers held by a
    // test stay good until an erase or the teardown.
    std::vector<std::unique_ptr<gcExpression, Deleter>> m_values;
};

// ---- The family ----

template <class T> gcDesiredUIWidgetHelper& Selector(cBase* value)
{
    // The instantiations share one signature, so a case table can hold them as function pointers.
    // The cast is unchecked: T must be the class that belongs to the type id in the same row.
    return static_cast<T*>(value)->m_widget;
}

TEST_F(gcValUITest, EveryMemberReadsVersionTwoRefusesOthersAndKeepsToItsTargetClass)
{
    auto* text = Add<gcUITextControl>(m_dialog, 0);
    auto* box = Add<gcUICheckBox>(m_dialog, 1);
    gcUIWidgetGroup* group = AddGroup(m_dialog, 1, 1, 2);
    // This block gives the targets the state from which each row's expected value is read, such as
    // number 0 being 5.0 for the text parameter.
    text->GetNumbers().SetSize(1, 5.0f);
    text->m_sprites[0] = Sprite(1);
    box->Check(true);
    group->m_nGroupFlags |= gcUIWidgetGroup::kGroupWrapAround | gcUIWidgetGroup::kGroupFixedSize;
    group->m_width = 12.0f;
    // Positions are stored in thirty-seconds, so 64 reads as the 2.0 that the position row
    // expects.
    text->m_posX = 64;
    group->m_posX = 64;
    text->SetWidgetFlag(gcUIWidget::kFlagPointedAt, true);

    struct Case
    {
        int32_t typeId;
        gcDesiredUIWidgetHelper& (*selector)(cBase*);
        ScriptObject fields;
        gcUIWidget* good;
        float goodValue;
        gcUIWidget* wrong;
    };
    // A wrong target that is a widget of another class; null where every widget qualifies.
    const Case cases[] = {
        {snowtools::kValUIVisibleTypeId, Selector<gcValUIVisible>, snowtools::UIFields(), text, 1.0f, nullptr},
        {snowtools::kValUIEnabledTypeId, Selector<gcValUIEnabled>, snowtools::UIFields(), text, 1.0f, nullptr},
        {snowtools::kValUIMouseOverTypeId, Selector<gcValUIMouseOver>, snowtools::UIFields(), text, 1.0f, nullptr},
        {snowtools::kValUICheckedTypeId, Selector<gcValUIChecked>, snowtools::UIFields(), box, 1.0f, text},
        {snowtools::kValUIOpacityTypeId, Selector<gcValUIOpacity>, snowtools::UIFields(), text, 1.0f, nullptr},
        {snowtools::kValUIGroupWrapTypeId, Selector<gcValUIGroupWrap>, snowtools::UIFields(), group, 1.0f, text},
        {snowtools::kValUIScrollableTypeId, Selector<gcValUIScrollable>, snowtools::UIFields(), group, 1.0f, text},
        {snowtools::kValUITextParamTypeId, Selector<gcValUITextParam>, snowtools::UIFields(0), text, 5.0f, group},
        {snowtools::kValUIVarTypeId, Selector<gcValUIVar>, snowtools::UIFields(15), text, 320.0f, group},
        {snowtools::kValUIPositionTypeId, Selector<gcValUIPosition>, snowtools::UIEasedFields(0), text, 2.0f, nullptr},
        {snowtools::kValUISizeTypeId, Selector<gcValUISize>, snowtools::UIEasedFields(2), group, 12.0f, text},
        {snowtools::kValUITexCoordTypeId, Selector<gcValUITexCoord>, snowtools::UITexCoordFields(0, 2), text, 1.0f,
         group},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeId);
        const cType* type = cType::FromId(c.typeId);
        ASSERT_NE(type, nullptr);
        ASSERT_NE(type->GetNewFunc(), nullptr);
        // All values in this table can be written as well as read, which is why their parent type
        // is gcLValue.
        EXPECT_EQ(type->GetParentType(), gcLValue::Type());
        auto* value = static_cast<gcLValue*>(type->GetNewFunc()(&m_pool, nullptr));
        m_values.emplace_back(value);
        gcDesiredUIWidgetHelper& selector = c.selector(value);
        const UIWidgetSelectorData good{.kind = 7, .widget = c.good->GetHandle().GetWord()};
        for (uint32_t version : {1u, 3u}) {
            // The record would store kind 7, so a kind of kIterator that survives the read shows
            // that the version was refused before the selector was touched.
            selector.nPrimary = gcDesiredUIWidgetHelper::kIterator;
            EXPECT_FALSE(ReadOver(*value, snowtools::UIValueObject(c.typeId, good, c.fields, version))) << version;
            EXPECT_EQ(selector.nPrimary, gcDesiredUIWidgetHelper::kIterator) << "fields kept";
        }
        // Without a version argument the record is written as the accepted version 2.
        ASSERT_TRUE(ReadOver(*value, snowtools::UIValueObject(c.typeId, good, c.fields)));
        EXPECT_EQ(selector.nPrimary, gcDesiredUIWidgetHelper::kHandle);
        // The record names no dialog: the test supplies it.
        selector.hDialog = cHandleT<gcUIDialog>(m_dialog);
        EXPECT_FLOAT_EQ(value->Evaluate(), c.goodValue) << "kind 7 needs no running event";
        // Any other kind finds nothing outside a run, and in a run only its event object.
        selector.nPrimary = gcDesiredUIWidgetHelper::kInitiator;
        EXPECT_EQ(value->Evaluate(), 0.0f);
        EXPECT_FLOAT_EQ(EvaluateIn(c.good, value), c.goodValue);
        if (c.wrong != nullptr) {
            EXPECT_EQ(EvaluateIn(c.wrong, value), 0.0f);
            // Writing 0.0 would show up, because the wrong targets stand at x 64 and have flags
            // set. Both are compared to prove that Set leaves a widget of another class alone.
            const unsigned int before = c.wrong->GetWidgetFlags();
            const short x = c.wrong->m_posX;
            InFrame(c.wrong, [&] { value->Set(0.0f); });
            EXPECT_EQ(c.wrong->GetWidgetFlags(), before);
            EXPECT_EQ(c.wrong->m_posX, x);
        }
    }
}

TEST_F(gcValUITest, KindSevenFindsTheSpawnedInstanceAndNeedsTheRightTag)
{
    gcUIDialog* spawnable = MakeDialog("Spawnable");
    spawnable->m_nFlags |= gcUIDialog::kFlagSpawnable;
    auto* text = Add<gcUITextControl>(spawnable, 0);
    // 32 thirty-seconds read as 1.0; the copy gets 96, or 3.0, so the two can be told apart by
    // value.
    text->m_posX = 32;
    auto* value = Value<gcValUIPosition>(spawnable, text);
    EXPECT_EQ(value->Evaluate(), 1.0f) << "no open instance: the template itself";

    gcUIDialog* instance = m_ui.OpenDialog(spawnable, nullptr, cHandle(), cHandle(), 0.0f, 0.0f, 0.0f);
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(instance, spawnable);
    // The copy answers to the template's own handle, which is what lets one value find either of
    // them.
    gcUIWidget* copy = instance->GetControl(text->GetHandle(), 0);
    ASSERT_NE(copy, nullptr);
    copy->m_posX = 96;
    {
        // Makes the test's manager the current UI, the one in which the instance is open.
        gcUI::s_pCurUI = &m_ui;
        EXPECT_EQ(value->Evaluate(), 3.0f) << "the open instance's widget";
        value->Set(5.0f);
        // 5.0 times 32 is 160, stored in the instance's widget while the template keeps its 32.
        EXPECT_EQ(copy->m_posX, 160);
        EXPECT_EQ(text->m_posX, 32);
    }
    // The right slot with another tag names nothing.
    value->m_widget.widgetId = cSubHandleT<gcUIWidget>(text->GetHandle().GetWord() ^ 0x20000u);
    EXPECT_EQ(value->Evaluate(), 0.0f);
    m_ui.CloseAllDialogs();
}

TEST_F(gcValUITest, CopiesTakeTheSelectorAndFieldsAndVisitsReachTheDialog)
{
    auto* text = Add<gcUITextControl>(m_dialog, 0);
    auto* source = Value<gcValUITexCoord>(text);
    source->m_nState = 2;
    source->m_nCoordinate = 3;
    source->m_bSmoothing = true;
    source->m_fSmoothing = 0.5f;
    // Starts with another kind and no dialog or widget, so the equal fields below can only come
    // from the copy.
    auto* copy = Value<gcValUITexCoord>(nullptr, nullptr, 3);
    copy->AssignCopy(source);
    EXPECT_EQ(copy->m_widget.nPrimary, gcDesiredUIWidgetHelper::kHandle);
    EXPECT_EQ(copy->m_widget.hDialog.Get(), m_dialog);
    EXPECT_EQ(copy->m_widget.widgetId.GetWord(), text->GetHandle().GetWord());
    EXPECT_EQ(copy->m_nState, 2);
    EXPECT_EQ(copy->m_nCoordinate, 3);
    EXPECT_TRUE(copy->m_bSmoothing);
    EXPECT_EQ(copy->m_fSmoothing, 0.5f);
    // Another class copies nothing.
    auto* other = Value<gcValUIVar>(nullptr, nullptr, 0);
    // Starts as kind 0. If the copy went ahead in spite of the different class, the kind would
    // become kHandle.
    other->AssignCopy(source);
    EXPECT_EQ(other->m_widget.nPrimary, gcDesiredUIWidgetHelper::kNone);

    std::vector<std::pair<cBase*, cBase*>> seen;
    auto visit = [](cBase* referrer, cBase* object, void* context) {
        static_cast<std::vector<std::pair<cBase*, cBase*>>*>(context)->emplace_back(referrer, object);
    };
    // A dialog already marked in this pass is only reported.
    m_dialog->AddFlags(0x200);
    copy->VisitReferences(0x200, nullptr, visit, &seen, 0);
    // Two reports: the value itself, then the dialog its selector names, with the value as
    // referrer.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].second, copy);
    m_dialog->ClearFlags(0x200);
    EXPECT_EQ(seen[1], std::make_pair(static_cast<cBase*>(copy), static_cast<cBase*>(m_dialog)));
}

// ---- Flags, opacity, text parameters ----

TEST_F(gcValUITest, AnyNonzeroNumberCountsAsTrueAndAHiddenGroupHidesItsWidgets)
{
    gcUIWidgetGroup* group = AddGroup(m_dialog, 1, 1, 0);
    auto* box = AddTo<gcUICheckBox>(group);
    auto* button = Add<gcUIButton>(m_dialog, 1);
    Open(m_dialog, 1);
    auto* visible = Value<gcValUIVisible>(box);
    auto* enabled = Value<gcValUIEnabled>(box);
    auto* checked = Value<gcValUIChecked>(box);
    for (gcLValue* value : std::initializer_list<gcLValue*>{visible, enabled, checked}) {
        // 0.5 would become 0 if it were cut to an integer, and -3.0 would fail a test for greater
        // than zero, so the rule has to be "not equal to 0.0".
        for (float yes : {0.5f, -3.0f}) {
            // Going back to 0.0 first keeps the 1.0 of the round before from passing for the
            // result of this one.
            value->Set(0.0f);
            EXPECT_EQ(value->Evaluate(), 0.0f);
            value->Set(yes);
            EXPECT_EQ(value->Evaluate(), 1.0f) << yes;
        }
    }
    EXPECT_EQ(Value<gcValUIChecked>(button)->Evaluate(), 0.0f) << "a button is no check box";

    // Hidden through its group, the box reads 0.0 and showing it changes nothing: its own flag is set.
    Value<gcValUIVisible>(group)->Set(0.0f);
    // Reading combines the widget's own flag with its group's, while Set reaches only its own.
    // That is why writing 1.0 below has no effect until the group is shown again.
    EXPECT_EQ(visible->Evaluate(), 0.0f);
    visible->Set(1.0f);
    EXPECT_EQ(visible->Evaluate(), 0.0f);
    Value<gcValUIVisible>(group)->Set(1.0f);
    EXPECT_EQ(visible->Evaluate(), 1.0f);

    // Only the pointer test sets the pointed-at flag.
    auto* over = Value<gcValUIMouseOver>(box);
    over->Set(1.0f);
    EXPECT_EQ(over->Evaluate(), 0.0f);
    // Set directly on the widget, because the value ignores writes in both directions: neither 1.0
    // before nor 0.0 after changes what it reads.
    box->SetWidgetFlag(gcUIWidget::kFlagPointedAt, true);
    over->Set(0.0f);
    EXPECT_EQ(over->Evaluate(), 1.0f);
}

TEST_F(gcValUITest, GroupFlagsChangeOnlyTheirBit)
{
    gcUIWidgetGroup* group = AddGroup(m_dialog, 1, 1, 0);
    const unsigned int others = group->m_nGroupFlags;
    auto* wrap = Value<gcValUIGroupWrap>(group);
    auto* scrollable = Value<gcValUIScrollable>(group);
    wrap->Set(2.0f);
    scrollable->Set(-1.0f);
    // The two values own one bit each, together 0x50; the rest of the word must stay as it was.
    EXPECT_EQ(group->m_nGroupFlags, others | 0x40u | 0x10u);
    EXPECT_EQ(wrap->Evaluate(), 1.0f);
    EXPECT_EQ(scrollable->Evaluate(), 1.0f);
    wrap->Set(0.0f);
    scrollable->Set(0.0f);
    // Equality with the first reading also shows that a new group starts with both bits clear.
    EXPECT_EQ(group->m_nGroupFlags, others);
}

TEST_F(gcValUITest, OpacityClampsAndFallsBackToTheDialog)
{
    auto* text = Add<gcUITextControl>(m_dialog, 0);
    auto* opacity = Value<gcValUIOpacity>(text);
    struct Case
    {
        float set;
        unsigned char stored;
    };
    // The byte is the clamped value times 255 with the fraction cut off: 0.5 gives 127.5 and
    // stores 127, while 1.7 and -1.0 end at 255 and 0.
    for (const Case c : {Case{0.5f, 127}, Case{1.7f, 255}, Case{-1.0f, 0}, Case{0.0f, 0}, Case{1.0f, 255}}) {
        opacity->Set(c.set);
        EXPECT_EQ(text->m_opacity, c.stored) << c.set;
    }
    opacity->Set(0.5f);
    // What comes back is the stored byte, 127/255 or about 0.498, and not the 0.5 that was
    // written.
    EXPECT_FLOAT_EQ(opacity->Evaluate(), 127.0f / 255.0f);
    // 51 of 255 is 0.2, a second factor that is applied on reading and left alone on writing.
    text->m_effectOpacity = 51;
    EXPECT_FLOAT_EQ(opacity->Evaluate(), (127.0f / 255.0f) * 0.2f) << "times the effect's opacity";
    opacity->Set(1.0f);
    EXPECT_EQ(text->m_effectOpacity, 51) << "the effect's opacity stays";

    // No widget (an empty id, or a dialog as the event object): the dialog's opacity, stored exactly.
    auto* dialogs = Value<gcValUIOpacity>(nullptr);
    dialogs->Set(0.5f);
    // The dialog keeps a float, so no rounding to 255 steps takes place here.
    EXPECT_EQ(m_dialog->m_opacity, 0.5f);
    EXPECT_EQ(dialogs->Evaluate(), 0.5f);
    auto* initiator = Value<gcValUIOpacity>(nullptr, nullptr, 1);
    // The event object is the dialog and not a widget, so the write goes to the dialog's opacity,
    // and 2.0 is clamped to 1.0.
    InFrame(m_dialog, [&] { initiator->Set(2.0f); });
    EXPECT_EQ(m_dialog->m_opacity, 1.0f);
    // Still 255 from the write above: setting the dialog's opacity does not pass into its widgets.
    EXPECT_EQ(text->m_opacity, 255);
    EXPECT_EQ(Value<gcValUIOpacity>(nullptr, nullptr, 0)->Evaluate(), 0.0f);
}

TEST_F(gcValUITest, TextParametersInRangeAreStoredWhenDifferent)
{
    auto* text = Add<gcUITextControl>(m_dialog, 0);
    // Both new numbers are filled with 1.5, so index 1 is the last valid one.
    ASSERT_TRUE(text->GetNumbers().SetSize(2, 1.5f));
    auto* param = Value<gcValUITextParam>(text);
    param->m_nIndex = 1;
    EXPECT_EQ(param->Evaluate(), 1.5f);
    // Cleared first, so that a set flag can only come from the write that follows; the later tests
    // do the same.
    text->SetWidgetFlag(gcUIWidget::kFlagSizeDirty, false);
    param->Set(1.5f);
    EXPECT_FALSE(text->GetWidgetFlag(gcUIWidget::kFlagSizeDirty)) << "an equal value marks nothing";
    param->Set(4.0f);
    EXPECT_EQ(text->GetNumbers()[1], 4.0f);
    EXPECT_TRUE(text->GetWidgetFlag(gcUIWidget::kFlagSizeDirty));
    // The two indices just outside the range 0 to 1. Reads give 0.0, and the 9.0 written must not
    // land in either number.
    for (int index : {-1, 2}) {
        param->m_nIndex = index;
        EXPECT_EQ(param->Evaluate(), 0.0f) << index;
        param->Set(9.0f);
    }
    EXPECT_EQ(text->GetNumbers()[0], 1.5f);
    EXPECT_EQ(text->GetNumbers()[1], 4.0f);
}

// ---- The variable value ----

TEST_F(gcValUITest, DialogVariablesAreSharedStoredAndZeroedOnAFreshOpening)
{
    struct Case
    {
        int code;
        int variable;
    };
    // The codes do not run in the order of the variables: code 9 is variable 1 and code 1 is
    // variable 3, so the mapping has to be checked pair by pair.
    const Case cases[] = {{0, 0}, {9, 1}, {11, 2}, {1, 3}, {5, 4}, {10, 5}, {12, 6}};
    for (const Case c : cases) {
        auto* value = Value<gcValUIVar>(nullptr);
        value->m_nCode = c.code;
        // A different number for each variable, 10.0 to 16.0, so a code that reached the wrong
        // variable would be noticed.
        value->Set(10.0f + static_cast<float>(c.variable));
        EXPECT_EQ(m_dialog->m_variables[c.variable], 10.0f + static_cast<float>(c.variable)) << c.code;
        auto* other = Value<gcValUIVar>(nullptr);
        other->m_nCode = c.code;
        EXPECT_EQ(other->Evaluate(), 10.0f + static_cast<float>(c.variable)) << "shared through the dialog";
    }
    auto* closing = Value<gcValUIVar>(nullptr);
    closing->m_nCode = gcValUIVar::kCloseValue;
    // The dialog has to be open for CloseDialog to succeed and leave the closing value behind.
    Open(m_dialog, 1);
    float three = 3.0f;
    ASSERT_TRUE(m_ui.CloseDialog(m_dialog, nullptr, &three, false));
    EXPECT_EQ(closing->Evaluate(), 3.0f);

    // Opened again after closing: the closing value and the free ones go back to 0.0.
    for (const Case c : cases) {
        // Filled by hand with 7.0, so the zeros found below can only come from the opening.
        m_dialog->m_variables[c.variable] = 7.0f;
    }
    Open(m_dialog);
    for (const Case c : cases) {
        auto* value = Value<gcValUIVar>(nullptr);
        value->m_nCode = c.code;
        EXPECT_EQ(value->Evaluate(), 0.0f) << c.code;
        // Prepares the next step, which opens the dialog again without closing it.
        value->Set(8.0f);
    }
    // Opened again while open: they stay.
    Open(m_dialog);
    for (const Case c : cases) {
        // Variables 0 to 2 are outside this rule, so only 3 to 6 must still read 8.0.
        if (c.variable >= 3) {
            EXPECT_EQ(m_dialog->m_variables[c.variable], 8.0f) << c.code;
        }
    }
}

TEST_F(gcValUITest, DialogStatesFollowTheOpeningUpdatesAndFocus)
{
    auto* value = Value<gcValUIVar>(nullptr);
    // Reuses a single value and leaves the last code set in it, so a later value->Set acts on
    // whichever code was read last.
    auto code = [&](int n) {
        value->m_nCode = n;
        return value->Evaluate();
    };
    EXPECT_EQ(code(gcValUIVar::kSettled), 1.0f) << "never shown";
    EXPECT_EQ(code(gcValUIVar::kOpen), 0.0f);
    EXPECT_EQ(code(gcValUIVar::kFocused), 0.0f);

    // The shown message's handlers see no time open; the first update settles it.
    auto* initiator = Value<gcValUIVar>(nullptr, nullptr, 1);
    initiator->m_nCode = gcValUIVar::kTimeOpen;
    // Not a result the value gives here, so the 0.0 expected below also proves that the handler
    // ran.
    float seenAtShow = -1.0f;
    tNote* note = Note(On(m_dialog->GetOwnHandlers(), gcStateMessages::kUIShown), 1);
    note->m_do = [&] { seenAtShow = initiator->Evaluate(); };
    // Stands for time left from an earlier opening. The handler reading 0.0 shows that the time is
    // reset before the shown message goes out.
    m_dialog->m_timeOpen = 50;
    Open(m_dialog);
    EXPECT_EQ(seenAtShow, 0.0f);
    EXPECT_EQ(code(gcValUIVar::kSettled), 0.0f) << "shown, first update to come";
    EXPECT_EQ(code(gcValUIVar::kOpen), 1.0f);
    EXPECT_EQ(code(gcValUIVar::kFocused), 1.0f);
    m_dialog->Update(30);
    m_dialog->Update(60);
    EXPECT_EQ(code(gcValUIVar::kSettled), 1.0f);
    EXPECT_FLOAT_EQ(code(gcValUIVar::kTimeOpen), 0.15f);
    // The code is still kTimeOpen from the line above, so this tries to write the time.
    value->Set(9.0f);
    EXPECT_FLOAT_EQ(code(gcValUIVar::kTimeOpen), 0.15f) << "read-only";

    // Below another dialog that takes the focus.
    gcUIDialog* above = MakeDialog("Above");
    Open(above);
    EXPECT_EQ(code(gcValUIVar::kFocused), 0.0f);
    EXPECT_EQ(code(gcValUIVar::kOpen), 1.0f);

    value->m_nCode = gcValUIVar::kBackdrop;
    // A nonzero fraction counts as true, so the flag is set and reads back as 1.0, not as 0.25.
    value->Set(0.25f);
    EXPECT_NE(m_dialog->m_nFlags & gcUIDialog::kFlagBackdrop, 0u);
    EXPECT_EQ(value->Evaluate(), 1.0f);
    value->Set(0.0f);
    EXPECT_EQ(m_dialog->m_nFlags & gcUIDialog::kFlagBackdrop, 0u);

    // Codes outside the known ones read 0.0 and take no writes, so a bad code in a record does no
    // harm to the variables.
    for (int n : {17, -1, 100}) {
        value->m_nCode = n;
        EXPECT_EQ(value->Evaluate(), 0.0f) << n;
        value->Set(1.0f);
    }
}

TEST_F(gcValUITest, WidgetCodesReadTextLengthFlagsWrapWidthAndPassword)
{
    auto* text = Add<gcUITextControl>(m_dialog, 0);
    auto* button = Add<gcUIButton>(m_dialog, 1);
    // The capacity is set before the text; 16 leaves room for the five characters of "Start".
    ASSERT_TRUE(button->SetCapacity(16));
    button->SetText(u"Start", -1);
    // Makes a new value on each call, so several codes can be held side by side, unlike the single
    // reused value in the test before.
    auto var = [&](const gcUIWidget* widget, int n) {
        auto* value = Value<gcValUIVar>(widget);
        value->m_nCode = n;
        return value;
    };
    EXPECT_EQ(var(text, gcValUIVar::kTextLength)->Evaluate(), 0.0f) << "neither a table nor a text";
    EXPECT_EQ(var(button, gcValUIVar::kTextLength)->Evaluate(), 5.0f);
    // A table that holds no entry of the id: "???".
    auto table = std::make_unique<gcStringTable>(nullptr);
    ASSERT_TRUE(cManager::Add(table.get()));
    text->SetText(gcUITextControl::TextRef(cHandleT<gcStringTable>(table.get()), cSubHandleT<gcString>(0x10005)), 0,
                  -1);
    EXPECT_EQ(var(text, gcValUIVar::kTextLength)->Evaluate(), 3.0f);
    // The control lets go of the table first, then the manager, and only then does the local
    // pointer delete it; in another order a handle would name a table that is gone.
    text->SetText(gcUITextControl::TextRef(), 0, -1);
    cManager::Remove(table.get());

    text->SetWidgetFlag(gcUIWidget::kFlagFocusable, true);
    gcValUIVar* focusable = var(text, gcValUIVar::kFocusable);
    EXPECT_EQ(focusable->Evaluate(), 1.0f);
    focusable->Set(0.0f);
    EXPECT_EQ(focusable->Evaluate(), 1.0f) << "read-only";
    text->SetWidgetFlag(gcUIWidget::kFlagPointedAt, true);
    EXPECT_EQ(var(text, gcValUIVar::kPointedAt)->Evaluate(), 1.0f);

    gcValUIVar* wrap = var(text, gcValUIVar::kWrapWidth);
    struct Case
    {
        float set;
        short stored;
    };
    // The float is cut to an integer, held at the 32-bit limits, and its low 16 bits are kept:
    // 70000 - 65536 is 4464. 3.0e10 stops at 0x7FFFFFFF, whose low half is -1, and -3.0e10 at
    // 0x80000000, whose low half is 0.
    for (const Case c :
         {Case{400.9f, 400}, Case{-7.9f, -7}, Case{70000.0f, 4464}, Case{3.0e10f, -1}, Case{-3.0e10f, 0}}) {
        wrap->Set(c.set);
        EXPECT_EQ(text->m_wrapWidth, c.stored) << c.set;
    }
    wrap->Set(400.0f);
    text->SetWidgetFlag(gcUIWidget::kFlagSizeDirty, false);
    // 400.5 is cut to 400 before it is compared, so it counts as no change and the layout is not
    // marked.
    wrap->Set(400.5f);
    EXPECT_FALSE(text->GetWidgetFlag(gcUIWidget::kFlagSizeDirty)) << "the stored width again";
    EXPECT_EQ(wrap->Evaluate(), 400.0f);

    gcValUIVar* password = var(text, gcValUIVar::kPassword);
    password->Set(1.0f);
    EXPECT_TRUE(text->IsPassword());
    EXPECT_TRUE(text->GetWidgetFlag(gcUIWidget::kFlagSizeDirty));
    text->SetWidgetFlag(gcUIWidget::kFlagSizeDirty, false);
    // Any nonzero number means masked, so -2.0 asks for the state the control already has and
    // marks nothing.
    password->Set(-2.0f);
    EXPECT_FALSE(text->GetWidgetFlag(gcUIWidget::kFlagSizeDirty)) << "already masked";
    EXPECT_EQ(password->Evaluate(), 1.0f);
    password->Set(0.0f);
    EXPECT_FALSE(text->IsPassword());

    // Kind 7 with no widget id: the dialog codes still reach the dialog, the widget codes nothing.
    auto* dialogOnly = Value<gcValUIVar>(nullptr);
    dialogOnly->m_nCode = gcValUIVar::kOpenValue1;
    // Code kOpenValue1 reaches variable 0 of the dialog, although the selector names no widget.
    dialogOnly->Set(6.0f);
    EXPECT_EQ(m_dialog->m_variables[0], 6.0f);
    dialogOnly->m_nCode = gcValUIVar::kWrapWidth;
    EXPECT_EQ(dialogOnly->Evaluate(), 0.0f);
}

// ---- Position and size ----

TEST_F(gcValUITest, PositionsStoreRoundedThirtySecondsAndAnglesWrapOnce)
{
    auto* text = Add<gcUITextControl>(m_dialog, 0);
    auto* position = Value<gcValUIPosition>(text);
    // An odd value in y, to show that writing x does not disturb it.
    text->m_posY = 77;
    struct Case
    {
        float set;
        short stored;
    };
    // Times 32 and rounded, with halves going away from zero: 10.02 gives 320.64 and stores 321,
    // and 0.5 and -0.5 give 1 and -1. Huge values stop at the 32-bit limits before the low 16 bits
    // are kept, and 1024.0 gives 32768, which wraps to -32768.
    for (const Case c : {Case{10.02f, 321}, Case{-0.015625f, -1}, Case{0.015625f, 1}, Case{1.0e12f, -1},
                         Case{-1.0e12f, 0}, Case{1024.0f, -32768}}) {
        position->Set(c.set);
        EXPECT_EQ(text->m_posX, c.stored) << c.set;
        EXPECT_EQ(text->m_posY, 77) << "y kept";
    }
    position->Set(10.02f);
    // 321 / 32 is 10.03125, so a value read back can differ slightly from the one written.
    EXPECT_EQ(position->Evaluate(), 10.03125f);
    position->m_nComponent = gcValUIPosition::kY;
    text->SetWidgetFlag(gcUIWidget::kFlagSizeDirty, false);
    position->Set(2.0f);
    EXPECT_EQ(text->m_posY, 64);
    EXPECT_EQ(text->m_posX, 321);
    EXPECT_TRUE(text->GetWidgetFlag(gcUIWidget::kFlagSizeDirty));

    position->m_nComponent = gcValUIPosition::kAngle;
    // One full turn is added or taken off at most: 270 - 360 is -90 and -540 + 360 is -180, but
    // 600 - 360 stays at 240, beyond half a turn.
    for (const auto& [set, stored] : {std::pair{270.0f, -90.0f}, {-540.0f, -180.0f}, {600.0f, 240.0f}}) {
        position->Set(set);
        EXPECT_EQ(text->m_angle, stored) << set;
        EXPECT_EQ(position->Evaluate(), stored);
    }

    // Easing: 85% of the present value stays.
    position->m_nComponent = gcValUIPosition::kX;
    position->m_bSmoothing = true;
    position->Set(0.0f);
    // With easing on, the write of 0.0 only moves part of the way from the old position, so the
    // start value is put in directly.
    text->m_posX = 0;
    position->Set(100.0f);
    EXPECT_EQ(position->Evaluate(), 15.0f);
    position->Set(100.0f);
    // The first step gives 15.0. The second gives 15.0 * 0.85 + 100.0 * 0.15 = 27.75, which is 888
    // thirty-seconds.
    EXPECT_EQ(text->m_posX, 888);
    EXPECT_EQ(position->Evaluate(), 27.75f);
    // The factor is the share of the old value that is kept, so 1.0 leaves nothing for the new
    // one.
    position->m_fSmoothing = 1.0f;
    position->Set(-50.0f);
    EXPECT_EQ(text->m_posX, 888) << "a factor of 1.0 freezes it";
}

TEST_F(gcValUITest, ScrollCellAndScreenComponents)
{
    gcUIWidgetGroup* group = AddGroup(m_dialog, 2, 2, 0);
    // Four different sizes, so that a cell position built from the wrong row or column gives a
    // wrong number.
    group->m_colWidths[0] = 30.0f;
    group->m_colWidths[1] = 40.0f;
    group->m_rowHeights[0] = 5.0f;
    group->m_rowHeights[1] = 6.0f;
    auto* inCell = AddTo<gcUITextControl>(group, 1);
    auto* outside = Add<gcUITextControl>(m_dialog, 1);
    auto* scroll = Value<gcValUIPosition>(group);
    scroll->m_nComponent = gcValUIPosition::kScrollX;
    scroll->Set(2.125f);
    // Scroll is stored in quarters, not thirty-seconds: 2.125 * 4 is 8.5, rounds to 9 and reads
    // back as 2.25.
    EXPECT_EQ(group->m_scrollX, 9);
    EXPECT_EQ(scroll->Evaluate(), 2.25f);
    scroll->m_nComponent = gcValUIPosition::kScrollY;
    scroll->m_bSmoothing = true;
    // 40 quarters are 10.0; easing towards 0.0 keeps 85% of that, which is 8.5.
    group->m_scrollY = 40;
    scroll->Set(0.0f);
    EXPECT_EQ(group->m_scrollY, 34) << "8.5 is 34 quarters";
    auto* notGroup = Value<gcValUIPosition>(inCell);
    notGroup->m_nComponent = gcValUIPosition::kScrollX;
    EXPECT_EQ(notGroup->Evaluate(), 0.0f);
    notGroup->Set(3.0f);

    // Cell (0, 1): column 0 lies before it, row 1 below it.
    auto* cell = Value<gcValUIPosition>(inCell);
    cell->m_nComponent = gcValUIPosition::kCellX;
    EXPECT_EQ(cell->Evaluate(), 30.0f);
    cell->m_nComponent = gcValUIPosition::kCellY;
    // y is measured from the bottom, so the cell in row 0 lies above the 6.0 of row 1; the height
    // of its own row, 5.0, plays no part.
    EXPECT_EQ(cell->Evaluate(), 6.0f);
    cell->Set(50.0f);
    EXPECT_EQ(cell->Evaluate(), 6.0f) << "read-only";
    // Held by no cell of its owner, or owned by the dialog's root: (0, 0) from the invalid cell.
    group->RemoveCellWidget(gcUICell(0, 1), inCell);
    // Sets up by hand a widget that has an owner but stands in none of its cells, which removal
    // alone would not leave.
    inCell->SetOwner(group);
    cell->m_nComponent = gcValUIPosition::kCellX;
    EXPECT_EQ(cell->Evaluate(), 0.0f);
    // Puts the widget back in its proper place, with the made-up owner taken off before the insert
    // sets it again.
    inCell->SetOwner(nullptr);
    group->InsertInDrawOrder(1, inCell, nullptr);
    auto* rootCell = Value<gcValUIPosition>(outside);
    rootCell->m_nComponent = gcValUIPosition::kCellX;
    // The expected value is taken from the root itself, since the test gives the root's columns no
    // widths of its own.
    EXPECT_EQ(rootCell->Evaluate(), m_dialog->GetRoot().GetCellPos(gcUICell(0, 1)).x);

    // Written by hand because no layout runs here; the value just reports what the last layout
    // left in these fields.
    outside->m_screenLeft = 12.5f;
    outside->m_screenBottom = -3.0f;
    rootCell->m_nComponent = gcValUIPosition::kScreenLeft;
    EXPECT_EQ(rootCell->Evaluate(), 12.5f);
    rootCell->m_nComponent = gcValUIPosition::kScreenBottom;
    rootCell->Set(1.0f);
    EXPECT_EQ(rootCell->Evaluate(), -3.0f);
    rootCell->m_nComponent = 9;
    EXPECT_EQ(rootCell->Evaluate(), 0.0f);
}

TEST_F(gcValUITest, SizesOfControlsGroupsLayoutAndEffectScale)
{
    auto* sized = Add<gcUITextControl>(m_dialog, 0);
    sized->m_sprites[0] = Sprite(1, 48.0f, 20.0f);
    // With this flag the width read is the sprite's, while a write still goes to the control's own
    // size underneath. The 10.0 stays hidden until the flag is cleared.
    sized->m_nControlFlags |= gcUIControl::kControlSpriteSize;
    auto* width = Value<gcValUISize>(sized);
    EXPECT_EQ(width->Evaluate(), 48.0f) << "the sprite's width";
    width->Set(10.0f);
    EXPECT_EQ(sized->m_ownSize.x, 10.0f);
    EXPECT_EQ(width->Evaluate(), 48.0f);
    sized->m_nControlFlags &= ~gcUIControl::kControlSpriteSize;
    EXPECT_EQ(width->Evaluate(), 10.0f);
    width->m_nComponent = gcValUISize::kControlHeight;
    EXPECT_EQ(width->Evaluate(), sized->m_ownSize.y);

    width->m_nComponent = gcValUISize::kControlWidth;
    sized->SetWidgetFlag(gcUIWidget::kFlagSizeDirty, false);
    width->Set(10.0f);
    EXPECT_FALSE(sized->GetWidgetFlag(gcUIWidget::kFlagSizeDirty)) << "an equal width marks nothing";
    width->m_bSmoothing = true;
    width->Set(20.0f);
    // 10.0 * 0.85 + 20.0 * 0.15 is 11.5.
    EXPECT_FLOAT_EQ(sized->m_ownSize.x, 11.5f);
    EXPECT_TRUE(sized->GetWidgetFlag(gcUIWidget::kFlagSizeDirty));

    gcUIWidgetGroup* group = AddGroup(m_dialog, 1, 1, 1);
    auto* groupHeight = Value<gcValUISize>(group);
    groupHeight->m_nComponent = gcValUISize::kGroupHeight;
    groupHeight->Set(33.0f);
    EXPECT_EQ(group->m_height, 33.0f);
    EXPECT_EQ(groupHeight->Evaluate(), 33.0f);
    groupHeight->m_nComponent = gcValUISize::kControlWidth;
    // The component decides the class that is needed: a control's width asked of a group gives
    // 0.0, although the group has a width of its own.
    EXPECT_EQ(groupHeight->Evaluate(), 0.0f) << "a group is no control";

    auto* layout = Value<gcValUISize>(sized);
    layout->m_nComponent = gcValUISize::kLayoutWidth;
    mVec2 outer;
    mVec2 content;
    // The layout width is the content's, not the outer one's, and text is measured for it, so the
    // same call serves as the expected value.
    sized->GetSize(&outer, &content, gcUIWidget::kLayoutMeasureText);
    EXPECT_EQ(layout->Evaluate(), content.x);
    layout->Set(500.0f);
    // Still the eased 11.5: the write of 500.0 must not slip through to the control's own size.
    EXPECT_EQ(sized->m_ownSize.x, 11.5f);
    EXPECT_EQ(layout->Evaluate(), content.x) << "read-only";

    auto* scale = Value<gcValUISize>(sized);
    scale->m_nComponent = gcValUISize::kEffectScale;
    // 2048 stands for 1.0, so 1.5 stores 3072. 0.00024 comes to about 0.49 and stores 0, and -0.5
    // comes to -1024, which reads as 64512 in 16 unsigned bits.
    for (const auto& [set, stored] : {std::pair{1.5f, 3072}, {0.00024f, 0}, {-0.5f, 64512}}) {
        scale->Set(set);
        EXPECT_EQ(sized->m_effectScale, stored) << set;
    }
    scale->Set(1.5f);
    sized->SetWidgetFlag(gcUIWidget::kFlagSizeDirty, false);
    // The same scale as before, yet the mark is set, unlike for the widths, which compare first.
    scale->Set(1.5f);
    EXPECT_TRUE(sized->GetWidgetFlag(gcUIWidget::kFlagSizeDirty)) << "the effect scale always marks it";
    EXPECT_EQ(scale->Evaluate(), 1.5f);
}

// ---- Texture coordinates ----

TEST_F(gcValUITest, TextureCoordinatesChangeTheSharedSprite)
{
    auto* first = Add<gcUITextControl>(m_dialog, 0);
    auto* second = Add<gcUICheckBox>(m_dialog, 1);
    const cHandleT<eSprite> sprite = Sprite(1);
    first->m_sprites[0] = sprite;
    // The same sprite goes into another control and another state slot, so only the sprite itself
    // can carry a change from one value to the other.
    second->m_sprites[2] = sprite;
    auto* coordinate = Value<gcValUITexCoord>(first);
    // A new sprite covers its whole texture: 0.0 for the first corner's pair and 1.0 for the
    // second's.
    const float fresh[] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        coordinate->m_nCoordinate = i;
        EXPECT_EQ(coordinate->Evaluate(), fresh[i]) << i;
    }
    coordinate->m_nCoordinate = gcValUITexCoord::kU1;
    coordinate->Set(0.25f);
    EXPECT_EQ(sprite.Get()->m_texCoord1.x, 0.25f);
    auto* other = Value<gcValUITexCoord>(second);
    other->m_nState = 2;
    EXPECT_EQ(other->Evaluate(), 0.25f) << "the sprite is shared";

    coordinate->m_nCoordinate = gcValUITexCoord::kU2;
    coordinate->m_bSmoothing = true;
    coordinate->Set(0.0f);
    EXPECT_FLOAT_EQ(coordinate->Evaluate(), 0.85f);
    coordinate->Set(0.0f);
    // Each write of 0.0 keeps 85% of what is there: 1.0 becomes 0.85, then 0.7225.
    EXPECT_FLOAT_EQ(coordinate->Evaluate(), 0.7225f);

    // An empty disabled slot, a coordinate or a state out of range: 0.0, nothing stored.
    const mVec2 before1 = sprite.Get()->m_texCoord1;
    const mVec2 before2 = sprite.Get()->m_texCoord2;
    struct Case
    {
        int state;
        int coordinate;
    };
    // State 1 is a valid slot without a sprite; coordinates 4 and -1 and states 3, -1 and 1000 are
    // out of range. Evaluate and Set must both check before they touch the sprite array.
    for (const Case c : {Case{1, 0}, Case{0, 4}, Case{0, -1}, Case{3, 0}, Case{-1, 0}, Case{1000, 2}}) {
        coordinate->m_nState = c.state;
        coordinate->m_nCoordinate = c.coordinate;
        EXPECT_EQ(coordinate->Evaluate(), 0.0f) << c.state << " " << c.coordinate;
        coordinate->Set(0.5f);
    }
    EXPECT_TRUE(Is(sprite.Get()->m_texCoord1, before1.x, before1.y));
    EXPECT_TRUE(Is(sprite.Get()->m_texCoord2, before2.x, before2.y));
    gcUIWidgetGroup* group = AddGroup(m_dialog, 1, 1, 2);
    EXPECT_EQ(Value<gcValUITexCoord>(group)->Evaluate(), 0.0f) << "a group is no control";
}

// ---- List information ----

TEST_F(gcValUITest, ListInformationReadsTheSubscriberAndTranslatesItemsAndPositions)
{
    auto* list = new (&m_pool) gcUIWidgetList(m_dialog);
    // The list is put in by hand, so the root must have its cells before the insert; cell 1 is for
    // the text control.
    ASSERT_TRUE(m_dialog->GetRoot().SetDimensions(1, 2));
    m_dialog->GetRoot().InsertInDrawOrder(0, list, nullptr);
    list->InsertIntoDialog(m_dialog);
    auto* text = Add<gcUITextControl>(m_dialog, 1);
    auto* info = Value<gcValUIListInfo>(list);
    EXPECT_EQ(info->m_nQuery, gcValUIListInfo::kSelection);
    EXPECT_EQ(info->Evaluate(), 0.0f) << "no subscriber";

    // Without slots the generic subscriber's item for position i is the word i + 1.
    auto* subscriber = new (&m_pool) gcGenericSubscriber(list);
    list->SetSubscriber(subscriber);
    auto query = [&](int n, gcValue* argument = nullptr) {
        info->m_nQuery = n;
        // Replaces the argument of the query before, so calls do not affect each other; the
        // default null empties the slot.
        info->m_argument.Set(argument);
        return info->Evaluate();
    };
    auto number = [&](float value) {
        // Made with info as its owner and meant to go straight into its argument slot, which keeps
        // it.
        auto* v = new (&m_pool) gcValNumber(info);
        v->SetValue(value);
        return v;
    };
    EXPECT_EQ(query(0), 0.0f);
    // With no items there is no selection and no first visible item, and both are reported as
    // position -1, since 0 would name a real item.
    EXPECT_EQ(query(1), -1.0f);
    EXPECT_EQ(query(2), -1.0f);
    for (int i = 0; i < 5; ++i) {
        subscriber->OnAdded(gcGenericSubscriber::MakeItem(static_cast<float>(i)));
    }
    subscriber->SetNumVisible(3);
    // Position 3 differs from the item count of 5 but equals the number visible, so queries 1 and
    // 3 both give 3.0 below.
    subscriber->Select(3);
    EXPECT_EQ(query(0), 5.0f);
    EXPECT_EQ(query(1), 3.0f);
    EXPECT_EQ(query(2), static_cast<float>(subscriber->GetFirstVisible()));
    EXPECT_EQ(query(3), 3.0f);

    // Query 4 truncates its position; the word comes back as the float's bits.
    EXPECT_EQ(std::bit_cast<uint32_t>(query(4, number(2.9f))), 3u) << "position 2";
    EXPECT_EQ(std::bit_cast<uint32_t>(query(4)), 1u) << "an empty argument is position 0";
    // The item word for position 3 is 4, carried as the bits of a float. It is a tiny number and
    // not 4.0, so it must be passed on unchanged; query 5 turns it back into 3.0.
    const float third = query(4, number(3.0f));
    EXPECT_EQ(query(5, number(third)), 3.0f);
    // 3.0e10 stops at 0x7FFFFFFF, and the one added for the item word brings it to 0x80000000.
    EXPECT_EQ(std::bit_cast<uint32_t>(query(4, number(3.0e10f))), 0x80000000u) << "a saturated position";
    for (int n : {6, -1}) {
        EXPECT_EQ(query(n), 0.0f) << n;
    }
    EXPECT_EQ(Value<gcValUIListInfo>(text)->Evaluate(), 0.0f) << "a text control is no list";

    // A copy owns its argument: it outlives its source.
    info->m_nQuery = gcValUIListInfo::kIndexOf;
    info->m_argument.Set(number(third));
    auto* copy = Value<gcValUIListInfo>(nullptr, nullptr, 0);
    copy->AssignCopy(info);
    ASSERT_NE(copy->m_argument.Get(), nullptr);
    EXPECT_NE(copy->m_argument.Get(), info->m_argument.Get());
    // The copied argument must belong to the copy; with the source as owner it would point at a
    // deleted value after the erase below.
    EXPECT_EQ(copy->m_argument.Get()->GetOwner(), copy);
    // Deletes info together with its argument. The query and number helpers capture info, so
    // neither may be called after this.
    m_values.erase(std::find_if(m_values.begin(), m_values.end(), [&](const auto& v) { return v.get() == info; }));
    EXPECT_EQ(copy->Evaluate(), 3.0f);

    std::vector<cBase*> seen;
    copy->VisitReferences(
        0x200, nullptr, [](cBase*, cBase* object, void* c) { static_cast<std::vector<cBase*>*>(c)->push_back(object); },
        &seen, 0);
    // The argument is reached through the copy, so a pass over references does not miss objects
    // held in the slot.
    EXPECT_NE(std::find(seen.begin(), seen.end(), copy->m_argument.Get()), seen.end());
}

TEST_F(gcValUITest, ListInformationRecordsReadTheirArgumentInPlace)
{
    using snowtools::NumberObject;
    auto* info = Value<gcValUIListInfo>(nullptr, nullptr, 0);
    // List information can only be read, so its parent is gcValue and not gcLValue as for the
    // other values here.
    EXPECT_EQ(cType::FromId(snowtools::kValUIListInfoTypeId)->GetParentType(), gcValue::Type());
    const UIWidgetSelectorData selector{.kind = 7};
    ASSERT_TRUE(ReadOver(*info, snowtools::UIValueObject(snowtools::kValUIListInfoTypeId, selector,
                                                         snowtools::UIListInfoFields(4, NumberObject(2.0f)))));
    EXPECT_EQ(info->m_nQuery, 4);
    // Kept to compare addresses after the second read: the number must change while the object
    // stays the same.
    gcValue* held = info->m_argument.Get();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->Evaluate(), 2.0f);
    ASSERT_TRUE(ReadOver(*info, snowtools::UIValueObject(snowtools::kValUIListInfoTypeId, selector,
                                                         snowtools::UIListInfoFields(5, NumberObject(7.0f)))));
    EXPECT_EQ(info->m_argument.Get(), held) << "a held argument of the same class reads in place";
    EXPECT_EQ(held->Evaluate(), 7.0f);
    for (uint32_t version : {1u, 3u}) {
        EXPECT_FALSE(ReadOver(*info, snowtools::UIValueObject(snowtools::kValUIListInfoTypeId, selector,
                                                              snowtools::UIListInfoFields(0), version)));
        // The refused record asks for query 0, so the 5 from the read before shows that nothing
        // was stored.
        EXPECT_EQ(info->m_nQuery, 5) << version;
    }
    ASSERT_TRUE(ReadOver(
        *info, snowtools::UIValueObject(snowtools::kValUIListInfoTypeId, selector, snowtools::UIListInfoFields(2))));
    EXPECT_EQ(info->m_argument.Get(), nullptr) << "none empties the slot";
}

} // namespace
