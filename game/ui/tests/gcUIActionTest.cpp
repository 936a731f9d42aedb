// The interface statements: their records, the target each accepts, and what each does to widgets,
// dialogs and faders when run inside a script.

#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/objects/cManager.h"
#include "core/text/cListSubscriber.h"
#include "core/text/cStringUtil.h"
#include "engine/render/text/eSprite.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcMessageHandler.h"
#include "game/script/core/gcStringValue.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/selectors/gcDesiredEventParams.h"
#include "game/script/text/gcGenericSubscriber.h"
#include "game/script/text/gcString.h"
#include "game/script/text/gcStringTable.h"
#include "game/script/ui/gcDoUIEditBoxOp.h"
#include "game/script/ui/gcDoUIFade.h"
#include "game/script/ui/gcDoUIListOp.h"
#include "game/script/ui/gcDoUISendMessage.h"
#include "game/script/ui/gcDoUISetState.h"
#include "game/script/ui/gcDoUISetText.h"
#include "game/script/ui/gcDoUIWidgetForEach.h"
#include "game/script/ui/gcUIWidgetActions.h"
#include "game/ui/controls/gcUIEditBox.h"
#include "game/ui/controls/gcUITextControl.h"
#include "game/ui/managers/gcViewport.h"
#include "game/ui/tests/ControlTestSupport.h"
#include "game/ui/widgets/gcUIWidgetGroup.h"
#include "game/ui/widgets/gcUIWidgetList.h"
#include "tools/testsupport/UIActionWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using snowtools::ChunkFileWriter;
using snowtools::ScriptObject;
using TextRef = gcUITextControl::TextRef;

// A text value with a fixed text and no entry.
class tValue : public gcStringValue
{
public:
    explicit tValue(cBase* owner, std::u16string text = u"") : gcStringValue(owner), m_text(std::move(text)) {}
    using gcStringValue::Get;
    // Copies nothing, so a test can't count on the text of a copied value.
    void AssignCopy(const cBase*) override {}
    // The copy is cut to the caller's capacity. The tests with very long texts use this to see how
    // large a buffer each statement fetches into.
    void Get(char16_t* buffer, int capacity) const override { cStrCopy(buffer, m_text.c_str(), capacity); }
    std::u16string m_text;
};

// Fixture of the interface statements. A test makes a statement with Make or reads one with
// ReadAction, fills its selectors and values, and calls Run with a widget or dialog as the
// initiator, which is where a statement's target comes from by default. The checks then look at
// the answer, at the target's fields and at the note log. Statements and the controls read outside
// the dialog's tree are owned by the fixture, while widgets added to the tree belong to the
// dialog.
class gcUIActionTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        gcViewport::Initialize();
        // The full screen's fader and the note log are static, so what an earlier test left in
        // them is cleared before this one looks.
        gcUI::s_fullscreenUI.GetScreenFader().Reset();
        m_table = NumberTable();
        tNote::s_log.clear();
    }
    void TearDown() override
    {
        // Statements are deleted before the faders are reset, because a fader may still point at
        // the completion event inside a fade statement. The statement's destructor takes that
        // event off, which needs the fader to be there.
        for (gcAction* action : m_actions) {
            delete action;
        }
        for (gcUIWidget* control : m_controls) {
            delete control;
        }
        m_ui.CloseAllDialogs();
        gcUI::s_fullscreenUI.GetScreenFader().Reset();
        gcViewport::Initialize();
        // The table is taken out of the manager before it is deleted, so the manager is not left
        // with a pointer to it.
        cManager::Remove(m_table);
        delete m_table;
        ControlTest::TearDown();
    }

    template <class T> T* Make()
    {
        // Needs a T that can be built from an owner alone. The owner is null, so the list is what
        // gets the statement deleted; a test that gives it to another owner has to remove it from
        // there.
        auto* action = new (&m_pool) T(nullptr);
        m_actions.push_back(action);
        return action;
    }
    // The record read as an object; null when the read fails.
    gcAction* ReadAction(const ScriptObject& record)
    {
        ChunkFileWriter w;
        w.BeginFile();
        record(w);
        w.EndFile();
        cFile file;
        EXPECT_TRUE(file.Open(Put("Scripts/ui.scr", w).c_str()));
        cBase* object = nullptr;
        bool ok = false;
        {
            cReadBlock outer(file, 1);
            ok = outer.ReadBase(&m_pool, nullptr, object);
        }
        file.Close(true);
        auto* action = dcast<gcAction*>(object);
        if (action != nullptr) {
            m_actions.push_back(action);
        } else {
            // An object of another class can't go into the list of statements, so it is deleted
            // here and the caller gets null.
            delete object;
        }
        return ok ? action : nullptr;
    }
    // Reads record over action; the read's result.
    bool ReadOver(gcAction* action, const ScriptObject& record)
    {
        ChunkFileWriter w;
        w.BeginFile();
        record(w);
        w.EndFile();
        cFile file;
        EXPECT_TRUE(file.Open(Put("Scripts/over.scr", w).c_str()));
        bool ok = false;
        {
            cReadBlock outer(file, 1);
            // ReadBase would make a new object from the type id. To read into an existing one, the
            // id is taken off the file by hand and checked, which leaves the file at the point
            // where Read expects it.
            int32_t typeId = 0;
            file.Read(typeId);
            EXPECT_EQ(typeId, static_cast<int32_t>(action->GetType()->GetTypeId())) << "the type id";
            ok = action->Read(file, &m_pool);
        }
        file.Close(true);
        return ok;
    }
    // Runs action in a script run whose initiator is initiator; data receives what the run left.
    static float Run(const gcExpression* action, cBase* initiator, gcEventStackData* data = nullptr,
                     gcEventParams* params = nullptr)
    {
        gcEventParams own;
        // Tests that look at the handled flag pass their own parameters in; the others get fresh
        // ones. The same goes for the stack data.
        gcEventParams& p = params != nullptr ? *params : own;
        // Without an initiator, the first object of params passed in stays as it was.
        if (initiator != nullptr) {
            p.pObject[0] = initiator;
        }
        gcEventStackData fresh;
        return gcEvent::EvaluateInStackItem(action, p, data != nullptr ? *data : fresh);
    }
    static void SetNumber(gcDesiredValue& slot, float value)
    {
        auto* number = new (cMemPool::GetPoolFromPtr(&slot)) gcValNumber(slot.GetOwner());
        number->SetValue(value);
        slot.Set(number);
    }
    // A text control of the test dialog with an own buffer of capacity characters and params text
    // parameters of 8 characters each.
    gcUITextControl* TextControl(int capacity = 16, int params = 0)
    {
        snowtools::TextControlData d;
        // The low 16 bits of a handle are the slot and the bits above them the tag, so this gives
        // tag 1 with slots 1, 2, 3 and so on. Counting up keeps several controls of one test
        // apart.
        d.control.widget.handle = 0x10000u + static_cast<uint32_t>(m_nextSlot++);
        d.capacity = capacity;
        d.textParams.assign(static_cast<std::size_t>(params), 8);
        gcUIWidget* widget = nullptr;
        EXPECT_TRUE(ReadRecord(snowtools::TextControl(d), &widget));
        // The control is not put into the dialog's tree, so nothing but this list deletes it.
        m_controls.push_back(widget);
        return static_cast<gcUITextControl*>(widget);
    }
    TextRef Entry(int slot) const
    {
        // An entry is named by its table and the handle of the string in it, not by its position.
        // The slot serves here just to look up that handle.
        return TextRef(cHandleT<gcStringTable>(m_table), m_table->GetString(slot)->GetHandle());
    }
    // A logging statement appended to list whose extra work is fn.
    tNote* Statement(gcExpressionList& list, int tag, std::function<void()> fn = {})
    {
        // The note gets the owner of the list as its owner, and appending it hands it to the list,
        // so it goes when the statement holding the list goes.
        auto* note = new (&m_pool) tNote(list.GetOwner());
        note->m_tag = tag;
        note->m_do = std::move(fn);
        list.Append(note);
        return note;
    }

    // Owning pointers, deleted in TearDown. A statement that a test deletes or hands to a
    // statement list must be erased here first.
    std::vector<gcAction*> m_actions;
    // Read controls outside the dialog's tree.
    std::vector<gcUIWidget*> m_controls;
    gcStringTable* m_table = nullptr;
    int m_nextSlot = 1;
};

// ---- The family ----

TEST_F(gcUIActionTest, EachStatementReadsItsVersionsAndRefusesOthers)
{
    // The range of record versions a statement reads, both ends included. The loop tries each
    // version in it and then the one below and the one above.
    struct Case
    {
        int32_t id;
        uint32_t lowest;
        uint32_t highest;
        const cType* type;
    };
    const Case cases[] = {
        {snowtools::kUISetTextTypeId, 6, 6, gcDoUISetText::Type()},
        {snowtools::kUISetFontTypeId, 1, 1, gcDoUISetFont::Type()},
        {snowtools::kUISetTextColorTypeId, 1, 1, gcDoUISetTextColor::Type()},
        {snowtools::kUISetOriginTypeId, 1, 1, gcDoUISetOrigin::Type()},
        {snowtools::kUISetSpriteTypeId, 1, 1, gcDoUISetSprite::Type()},
        {snowtools::kUISetResizableSpriteTypeId, 1, 1, gcDoUISetResizableSprite::Type()},
        {snowtools::kUISetFocusTypeId, 2, 3, gcDoUISetFocus::Type()},
        {snowtools::kUIEffectTypeId, 2, 4, gcDoUIEffect::Type()},
        {snowtools::kUISetStateTypeId, 1, 1, gcDoUISetState::Type()},
        {snowtools::kUISendMessageTypeId, 1, 1, gcDoUISendMessage::Type()},
        {snowtools::kUIFadeTypeId, 3, 4, gcDoUIFade::Type()},
        {snowtools::kUIWidgetForEachTypeId, 1, 1, gcDoUIWidgetForEach::Type()},
        {snowtools::kUIEditBoxOpTypeId, 2, 2, gcDoUIEditBoxOp::Type()},
        {snowtools::kUIListOpTypeId, 2, 2, gcDoUIListOp::Type()},
    };
    for (const Case& c : cases) {
        for (uint32_t version = c.lowest; version <= c.highest; ++version) {
            gcAction* action = ReadAction(snowtools::UIActionObject(c.id, version, 9));
            ASSERT_NE(action, nullptr) << c.id << " v" << version;
            EXPECT_EQ(action->GetType(), c.type) << c.id;
            EXPECT_EQ(action->GetType()->GetTypeId(), static_cast<unsigned int>(c.id));
            EXPECT_EQ(action->GetType()->GetParentType(), gcAction::Type()) << c.id;
        }
        // For the statements that start at version 1 this is version 0.
        EXPECT_EQ(ReadAction(snowtools::UIActionObject(c.id, c.lowest - 1)), nullptr) << c.id;
        EXPECT_EQ(ReadAction(snowtools::UIActionObject(c.id, c.highest + 1)), nullptr) << c.id;
    }
    // The defaults of statements made by code.
    EXPECT_EQ(Make<gcDoUISetTextColor>()->nColor, 0xFFFFFFFFu);
    EXPECT_EQ(Make<gcDoUISetOrigin>()->nAnchor, 5);
    EXPECT_EQ(Make<gcDoUISetState>()->nMask, 0u);
    // Several tests lean on these defaults. A sprite selector starts as a handle, so they set
    // hObject alone, and a widget selector starts at the initiator, so the widget given to Run is
    // the target without further setting.
    EXPECT_EQ(Make<gcDoUISetSprite>()->sprite.m_record.nPrimary, gcDesiredObjectHelper::kHandle);
    EXPECT_EQ(Make<gcDoUISendMessage>()->call.arguments.GetSize(), 8);
    const gcDoUIFade* fade = Make<gcDoUIFade>();
    EXPECT_EQ(fade->nFlags, 3u);
    EXPECT_EQ(fade->eventValues.GetSize(), 1);
    EXPECT_STREQ(fade->GetCompletedEvent().GetName(), "OnCompleted");
    EXPECT_EQ(Make<gcDoUIEditBoxOp>()->nOperation, gcDoUIEditBoxOp::kDeleteBackward);
    EXPECT_EQ(Make<gcDoUIEffect>()->widget.nPrimary, gcDesiredUIWidgetHelper::kInitiator);
}

TEST_F(gcUIActionTest, ARefusedRecordChangesNothing)
{
    auto* text = Make<gcDoUISetText>();
    text->nMode = 1;
    text->widget.nPrimary = gcDesiredUIWidgetHelper::kIterator;
    // Version 5 is one below what the statement reads. The mode and the selector are set to values
    // other than the defaults first, so that a field written or reset before the version check
    // would show.
    EXPECT_FALSE(ReadOver(text, snowtools::UIActionObject(snowtools::kUISetTextTypeId, 5, 3)));
    EXPECT_EQ(text->nMode, 1);
    EXPECT_EQ(text->widget.nPrimary, gcDesiredUIWidgetHelper::kIterator);
    // A statement block of another version is refused as well.
    auto* state = Make<gcDoUISetState>();
    state->nMask = 0x10;
    // The statement's own block has its right version 1, but the block of its base class says 2.
    // The mask and the selector follow that block in the statement, and both must keep their
    // values.
    const ScriptObject badBase =
        snowtools::ScriptRecord(snowtools::kUISetStateTypeId, 1, snowtools::ScriptBase::kAction,
                                [](ChunkFileWriter& w) { snowtools::WriteUIWidgetSelector(w, 3); }, false, {.base = 2});
    EXPECT_FALSE(ReadOver(state, badBase));
    EXPECT_EQ(state->nMask, 0x10u);
    EXPECT_EQ(state->widget.nPrimary, gcDesiredUIWidgetHelper::kInitiator);
}

TEST_F(gcUIActionTest, AWidgetOfAnotherClassIsNoTargetAndChangesNothing)
{
    tWidget* plain = AddWidget(m_dialog);
    plain->m_anchor = 2;
    auto* font = Make<gcDoUISetFont>();
    font->font = Font();
    auto* color = Make<gcDoUISetTextColor>();
    auto* sprite = Make<gcDoUISetSprite>();
    auto* frame = Make<gcDoUISetResizableSprite>();
    auto* loop = Make<gcDoUIWidgetForEach>();
    auto* text = Make<gcDoUISetText>();
    text->nMode = gcDoUISetText::kModeValue;
    auto* state = Make<gcDoUISetState>();
    // Width belongs to a control, so the plain widget is refused. With a mask of 0 the statement
    // would answer 1.0 and show nothing about the class check.
    state->nMask = gcDoUISetState::kWidth;
    auto* origin = Make<gcDoUISetOrigin>();
    origin->nAnchor = 7;
    struct Case
    {
        const gcAction* action;
        float expected;
    };
    // The anchor statement is the one exception: it works on whatever widget it gets, so it
    // answers 1.0 and moves the anchor from 2 to 7.
    const Case cases[] = {{text, 0.0f},  {font, 0.0f}, {color, 0.0f}, {sprite, 0.0f},
                          {frame, 0.0f}, {loop, 0.0f}, {state, 0.0f}, {origin, 1.0f}};
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.action, plain), c.expected) << c.action->GetType()->GetName();
    }
    EXPECT_EQ(plain->m_anchor, 7) << "any widget takes an anchor";
    EXPECT_EQ(plain->m_posX, 0);

    // A widget id of the right slot and another tag names nothing; kind 0 names nothing; the anchor action
    // still answers 1.0.
    origin->nAnchor = 9;
    origin->widget.nPrimary = gcDesiredUIWidgetHelper::kHandle;
    origin->widget.hDialog = cHandleT<gcUIDialog>(m_dialog);
    // Flipping a bit above the low 16 keeps the slot and changes the tag. The slot is in use, so
    // the lookup has to compare the tag to notice that another widget is meant.
    origin->widget.widgetId = cSubHandleT<gcUIWidget>(plain->GetHandle().GetWord() ^ 0x00020000u);
    EXPECT_EQ(Run(origin, nullptr), 1.0f);
    EXPECT_EQ(plain->m_anchor, 7);
    origin->widget.widgetId = plain->GetHandle();
    EXPECT_EQ(Run(origin, nullptr), 1.0f);
    EXPECT_EQ(plain->m_anchor, 9);
    origin->widget.nPrimary = gcDesiredUIWidgetHelper::kNone;
    origin->nAnchor = 1;
    // The widget is passed as the initiator all the same, to show that a selector of kind 0 does
    // not fall back on it.
    EXPECT_EQ(Run(origin, plain), 1.0f);
    EXPECT_EQ(plain->m_anchor, 9);
}

TEST_F(gcUIActionTest, CopiesTakeTheFlagBitsAndDeepCopiesButNeverTheLink)
{
    auto* text = Make<gcDoUISetText>();
    // Flag bits and the link to the next statement are set together here, because a copy must take
    // the first and leave the second. A copied link would tie the copy into the original's list.
    text->SetLinkFlags(gcAction::kDisabled | gcAction::kFlag1);
    text->SetNext(Make<gcDoUISetOrigin>());
    text->nMode = gcDoUISetText::kModeValue;
    text->nParameterSlot = 2;
    text->widget.nPrimary = gcDesiredUIWidgetHelper::kTempObject3;
    auto* table = new (&m_pool) gcDesiredStringTable(text);
    table->m_record.nPrimary = gcDesiredObjectHelper::kHandle;
    table->m_record.hObject = cHandle(m_table);
    text->m_pTable.Store(table);
    SetNumber(text->index, 3.0f);
    auto* copy = static_cast<gcDoUISetText*>(text->Copy(&m_pool, nullptr));
    ASSERT_NE(copy, nullptr);
    m_actions.push_back(copy);
    EXPECT_EQ(copy->GetLinkFlags(), gcAction::kDisabled | gcAction::kFlag1);
    EXPECT_EQ(copy->GetNext(), nullptr);
    EXPECT_EQ(copy->nMode, gcDoUISetText::kModeValue);
    EXPECT_EQ(copy->nParameterSlot, 2);
    EXPECT_EQ(copy->widget.nPrimary, gcDesiredUIWidgetHelper::kTempObject3);
    const gcDesiredStringTable* copiedTable = copy->m_pTable;
    ASSERT_NE(copiedTable, nullptr);
    // The selector is a new object with the same content: another address, the same table handle.
    // The index value below is checked in the same way.
    EXPECT_NE(copiedTable, table);
    EXPECT_TRUE(copiedTable->m_record.hObject == cHandle(m_table));
    ASSERT_NE(copy->index.Get(), nullptr);
    EXPECT_NE(copy->index.Get(), text->index.Get());
    EXPECT_EQ(copy->index.Get()->Evaluate(), 3.0f);

    // The loop's body, the fade's event and values, and the message's arguments are the copy's own.
    auto* loop = Make<gcDoUIWidgetForEach>();
    Statement(loop->body, 4);
    // Each copy goes into the list of statements as well and is deleted apart from its original,
    // so a shared body, event or argument would be freed twice.
    auto* loopCopy = static_cast<gcDoUIWidgetForEach*>(loop->Copy(&m_pool, nullptr));
    m_actions.push_back(loopCopy);
    ASSERT_NE(loopCopy->body.GetHead(), nullptr);
    EXPECT_NE(loopCopy->body.GetHead(), loop->body.GetHead());
    auto* fade = Make<gcDoUIFade>();
    Statement(fade->m_completed.GetStatements(), 5);
    auto* value = new (&m_pool) gcValNumber(fade);
    value->SetValue(4.0f);
    fade->eventValues[0] = value;
    auto* fadeCopy = static_cast<gcDoUIFade*>(fade->Copy(&m_pool, nullptr));
    m_actions.push_back(fadeCopy);
    EXPECT_STREQ(fadeCopy->GetCompletedEvent().GetName(), "OnCompleted");
    ASSERT_NE(fadeCopy->GetCompletedEvent().GetStatements().GetHead(), nullptr);
    EXPECT_NE(fadeCopy->GetCompletedEvent().GetStatements().GetHead(),
              fade->GetCompletedEvent().GetStatements().GetHead());
    ASSERT_EQ(fadeCopy->eventValues.GetSize(), 1);
    EXPECT_NE(fadeCopy->eventValues[0], fade->eventValues[0]);
    auto* send = Make<gcDoUISendMessage>();
    send->bDialog = true;
    auto* argument = new (&m_pool) gcValNumber(send);
    // The last of the eight places is used, and the first seven stay null, so the copy has to run
    // over empty places to the end.
    send->call.arguments[7] = argument;
    auto* sendCopy = static_cast<gcDoUISendMessage*>(send->Copy(&m_pool, nullptr));
    m_actions.push_back(sendCopy);
    EXPECT_TRUE(sendCopy->bDialog);
    ASSERT_EQ(sendCopy->call.arguments.GetSize(), 8);
    EXPECT_NE(sendCopy->call.arguments[7], nullptr);
    EXPECT_NE(sendCopy->call.arguments[7], argument);

    // A visit reports the statement, then the selector's dialog and what it owns.
    auto* origin = Make<gcDoUISetOrigin>();
    origin->widget.hDialog = cHandleT<gcUIDialog>(m_dialog);
    std::vector<cBase*> seen;
    // The callback has no captures, since it is passed with a separate context pointer; the vector
    // travels through that.
    origin->VisitReferences(
        0, nullptr,
        [](cBase*, cBase* object, void* context) { static_cast<std::vector<cBase*>*>(context)->push_back(object); },
        &seen, 0);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], origin);
    EXPECT_EQ(seen[1], m_dialog);
}

// ---- Text, font, colour, anchor, sprites, focus, effects ----

TEST_F(gcUIActionTest, SetTextByModeAndParameterFlag)
{
    // Mode picks the source of the text, and flag decides between the control's text and its
    // parameter. Flag 2 behaves like 0 in each mode.
    struct Case
    {
        int mode;
        int flag;
        const char16_t* text;
        const char16_t* parameter;
    };
    // Mode 0 names entry 1 moved on by 1; mode 1 a text value; mode 2 the table's third entry. Flag 1 alone
    // writes the parameter.
    const Case cases[] = {
        {0, 0, u"two", u""},   {0, 1, u"", u"two"}, {0, 2, u"two", u""}, {1, 0, u"value", u""}, {1, 1, u"", u"value"},
        {1, 2, u"value", u""}, {2, 0, u"two", u""}, {2, 1, u"", u"two"}, {2, 2, u"two", u""},
    };
    for (const Case& c : cases) {
        // A new control for each case, so that the text or parameter expected to be empty can't
        // hold what an earlier case wrote.
        gcUITextControl* control = TextControl(16, 1);
        auto* action = Make<gcDoUISetText>();
        action->nMode = c.mode;
        action->nParameterFlag = c.flag;
        action->entry = Entry(1);
        // All three sources are filled in for each case, and the mode alone decides which one
        // counts.
        action->m_pText.Store(new (&m_pool) tValue(action, u"value"));
        auto* table = new (&m_pool) gcDesiredStringTable(action);
        table->m_record.nPrimary = gcDesiredObjectHelper::kHandle;
        table->m_record.hObject = cHandle(m_table);
        action->m_pTable.Store(table);
        // Mode 2 truncates: 2.9 becomes position 2, the third entry, which reads "two". Mode 0
        // starts from entry 1 and adds the 1, and so ends at the same text.
        SetNumber(action->index, c.mode == 2 ? 2.9f : 1.0f);
        EXPECT_EQ(Run(action, control), 1.0f) << c.mode << "/" << c.flag;
        EXPECT_EQ(Str(control->GetText()), c.text) << c.mode << "/" << c.flag;
        EXPECT_EQ(Str(control->GetTextParam(0).GetData()), c.parameter) << c.mode << "/" << c.flag;
    }
}

TEST_F(gcUIActionTest, SetTextOutsideTheTableOrWithoutOneKeepsTheText)
{
    gcUITextControl* control = TextControl(16, 1);
    control->SetText(u"kept", -1);
    auto* action = Make<gcDoUISetText>();
    action->nMode = gcDoUISetText::kModeTablePosition;
    EXPECT_EQ(Run(action, control), 0.0f) << "no table selector";
    auto* table = new (&m_pool) gcDesiredStringTable(action);
    table->m_record.nPrimary = gcDesiredObjectHelper::kHandle;
    table->m_record.hObject = cHandle(m_table);
    action->m_pTable.Store(table);
    // One position below the table, one past its end and one too large for an int. Each answers
    // 0.0 and leaves the text as it was.
    for (float position : {-1.0f, 4.0f, 1e10f}) {
        SetNumber(action->index, position);
        EXPECT_EQ(Run(action, control), 0.0f) << position;
        EXPECT_EQ(Str(control->GetText()), u"kept");
    }
    // A parameter slot the control lacks changes nothing; an unknown mode answers 1.0.
    action->nParameterFlag = 1;
    // The control has a single parameter, slot 0, so slot 1 names none. The statement found its
    // text, which is why the answer is still 1.0.
    action->nParameterSlot = 1;
    SetNumber(action->index, 0.0f);
    EXPECT_EQ(Run(action, control), 1.0f);
    EXPECT_EQ(Str(control->GetTextParam(0).GetData()), u"");
    action->nMode = 7;
    EXPECT_EQ(Run(action, control), 1.0f);
    // Mode 1 without a value hands the control a null value.
    action->nMode = gcDoUISetText::kModeValue;
    action->nParameterFlag = 0;
    // The value's absence is passed on and empties the text, unlike the missing table above, which
    // kept it.
    EXPECT_EQ(Run(action, control), 1.0f);
    EXPECT_EQ(Str(control->GetText()), u"");
}

TEST_F(gcUIActionTest, FontColourAndSpritesChangeOnlyWhatDiffers)
{
    gcUITextControl* control = TextControl();
    const cHandleT<eFont> font = Font();
    control->m_font = font;
    // The flag is cleared by hand before a run, so that finding it set afterwards can be put down
    // to the statement. Setting the font the control already has must not ask for a new layout.
    control->SetWidgetFlag(gcUIWidget::kFlagSizeDirty, false);
    auto* setFont = Make<gcDoUISetFont>();
    setFont->font = font;
    EXPECT_EQ(Run(setFont, control), 1.0f);
    EXPECT_FALSE(control->GetWidgetFlag(gcUIWidget::kFlagSizeDirty)) << "the same font";
    setFont->font = Font();
    EXPECT_EQ(Run(setFont, control), 1.0f);
    EXPECT_TRUE(control->m_font == setFont->font);
    EXPECT_TRUE(control->GetWidgetFlag(gcUIWidget::kFlagSizeDirty));

    auto* color = Make<gcDoUISetTextColor>();
    color->nSlot = 3;
    color->nColor = 0x80102030u;
    EXPECT_EQ(Run(color, control), 1.0f);
    EXPECT_EQ(control->m_colors[3], eColor(0x80102030u));
    // Slot 4 still answers 1.0, and the number does not wrap round to colour 0, which stays white.
    color->nSlot = 4;
    color->nColor = 0x1u;
    EXPECT_EQ(Run(color, control), 1.0f);
    EXPECT_EQ(control->m_colors[0], eColor(0xFFFFFFFFu));

    // Sprite slots: a named sprite is set, nothing named clears, a slot outside 0-2 is refused.
    const cHandleT<eSprite> sprite = Sprite(1);
    auto* setSprite = Make<gcDoUISetSprite>();
    setSprite->nSlot = 2;
    setSprite->sprite.m_record.hObject = cHandle(sprite.Get());
    EXPECT_EQ(Run(setSprite, control), 1.0f);
    EXPECT_TRUE(control->m_sprites[2] == sprite);
    control->SetWidgetFlag(gcUIWidget::kFlagSizeDirty, false);
    EXPECT_EQ(Run(setSprite, control), 1.0f);
    EXPECT_FALSE(control->GetWidgetFlag(gcUIWidget::kFlagSizeDirty)) << "the same sprite";
    for (int slot : {-1, 3}) {
        setSprite->nSlot = slot;
        EXPECT_EQ(Run(setSprite, control), 0.0f) << slot;
    }
    setSprite->nSlot = 2;
    // An empty handle is a valid request and clears the slot, whereas the slot numbers -1 and 3
    // above were refused with 0.0.
    setSprite->sprite.m_record.hObject = cHandle();
    EXPECT_EQ(Run(setSprite, control), 1.0f);
    EXPECT_TRUE(control->m_sprites[2] == cHandleT<eSprite>());
}

TEST_F(gcUIActionTest, AGroupsOwnFrameSpritesOnlyInsideItsSet)
{
    gcUIWidgetGroup* group = AddGroup(m_dialog, 1, 1);
    const cHandleT<eSprite> sprite = Sprite(1);
    auto* action = Make<gcDoUISetResizableSprite>();
    action->nIndex = 4;
    action->sprite.m_record.hObject = cHandle(sprite.Get());
    // The set is given its 9 places before the flag is on, so the first refusal is due to the
    // missing flag and not to an empty set.
    ASSERT_TRUE(group->m_frameSprites.SetSize(9, cHandleT<eSprite>()));
    EXPECT_EQ(Run(action, group), 0.0f) << "the group draws its dialog's set";
    group->m_nGroupFlags |= gcUIWidgetGroup::kGroupOwnFrameSprites;
    EXPECT_EQ(Run(action, group), 1.0f);
    EXPECT_TRUE(group->m_frameSprites[4] == sprite);
    // Positions 0 to 8 exist, so these are the neighbours of the range on both sides.
    for (int index : {-1, 9}) {
        action->nIndex = index;
        EXPECT_EQ(Run(action, group), 0.0f) << index;
    }
    group->m_frameSprites.RemoveAll();
    action->nIndex = 0;
    EXPECT_EQ(Run(action, group), 0.0f) << "an empty set";
}

TEST_F(gcUIActionTest, FocusBringsTheDialogForwardOnlyWhenAsked)
{
    gcUIDialog* back = MakeDialog("Back");
    tWidget* target = AddWidget(back);
    target->SetWidgetFlag(gcUIWidget::kFlagFocusable, true);
    // The back dialog is opened first, so that the front one lies over it and has the manager's
    // focus when the statement runs.
    ASSERT_EQ(m_ui.OpenDialog(back, nullptr, cHandle(), cHandle(), 0, 0, 0), back);
    gcUIDialog* front = MakeDialog("Front");
    ASSERT_EQ(m_ui.OpenDialog(front, nullptr, cHandle(), cHandle(), 0, 0, 0), front);
    ASSERT_EQ(m_ui.GetFocusedDialog(), front);

    // A version 2 record never brings forward.
    auto* read = static_cast<gcDoUISetFocus*>(ReadAction(snowtools::UIActionObject(snowtools::kUISetFocusTypeId, 2)));
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->bBringForward);
    EXPECT_EQ(Run(read, target), 1.0f);
    EXPECT_EQ(m_ui.GetFocusedDialog(), front);
    // The dialog remembers the widget as its own focus even while another dialog is in front. So
    // there are two levels here: the focus inside a dialog, which changes both times, and the
    // manager's focused dialog, which changes only when asked.
    EXPECT_TRUE(back->m_focusedControl == target->GetHandle());

    auto* action = Make<gcDoUISetFocus>();
    action->bBringForward = true;
    EXPECT_EQ(Run(action, target), 1.0f);
    EXPECT_EQ(m_ui.GetFocusedDialog(), back);
    // Open dialogs are kept from back to front, so the one brought forward is the last.
    EXPECT_EQ(m_ui.GetDialog(m_ui.GetNumOpenDialogs() - 1), back);

    // A widget in no dialog has nothing to focus in.
    tWidget loose(nullptr);
    // A widget without a dialog is the case that answers 0.0; it lives on the stack and goes with
    // the test.
    EXPECT_EQ(Run(action, &loose), 0.0f);
}

TEST_F(gcUIActionTest, EffectsPlayOrMoveInTheDrawingOrder)
{
    tWidget* a = AddWidget(m_dialog);
    tWidget* b = AddWidget(m_dialog);
    tWidget* c = AddWidget(m_dialog);
    // The widgets of a cell form a ring in drawing order, so the walk ends when it meets the first
    // one again. It needs at least one widget in the cell.
    auto order = [&] {
        std::vector<gcUIWidget*> out;
        gcUIWidget* first = m_dialog->GetRoot().GetCellWidget(0);
        gcUIWidget* w = first;
        do {
            out.push_back(w);
            w = w->GetNextZWidget();
        } while (w != first);
        return out;
    };
    ASSERT_EQ(order(), (std::vector<gcUIWidget*>{a, b, c}));
    auto* effect = Make<gcDoUIEffect>();
    // The steps build on each other. Pulling a to the end turns a, b, c into b, c, a; one push
    // moves it a single place back to b, a, c; pushing c to the front gives c, b, a.
    effect->nOperation = gcDoUIEffect::kPullToEnd;
    EXPECT_EQ(Run(effect, a), 1.0f);
    EXPECT_EQ(order(), (std::vector<gcUIWidget*>{b, c, a}));
    effect->nOperation = gcDoUIEffect::kPushOnce;
    EXPECT_EQ(Run(effect, a), 1.0f);
    EXPECT_EQ(order(), (std::vector<gcUIWidget*>{b, a, c}));
    effect->nOperation = gcDoUIEffect::kPushToFront;
    EXPECT_EQ(Run(effect, c), 1.0f);
    EXPECT_EQ(order(), (std::vector<gcUIWidget*>{c, b, a}));
    // Playing: the effect with the value as its duration.
    effect->nOperation = gcDoUIEffect::kPlay;
    effect->nEffect = gcUIWidget::kEffectPulse;
    SetNumber(effect->value, 2.5f);
    EXPECT_EQ(Run(effect, b), 1.0f);
    EXPECT_EQ(b->m_effect, gcUIWidget::kEffectPulse);
    EXPECT_EQ(b->m_effectDuration, 2.5f);
    effect->nOperation = 9;
    EXPECT_EQ(Run(effect, b), 1.0f) << "an unknown operation does nothing";
}

// ---- Widget state ----

TEST_F(gcUIActionTest, SetStateMaskZeroEvaluatesNothing)
{
    tWidget* plain = AddWidget(m_dialog);
    auto* action = Make<gcDoUISetState>();
    int evaluated = 0;
    // Count evaluations through a value that notes each one.
    struct tCounting : gcValNumber
    {
        using gcValNumber::gcValNumber;
        float Evaluate() const override
        {
            // Counts through a pointer, because Evaluate is const.
            ++*m_count;
            return 0.25f;
        }
        int* m_count = nullptr;
    };
    // Each value of the statement gets a counter, so an evaluation the mask did not ask for would
    // be noticed whichever value it hit.
    for (gcDesiredValue& value : action->values) {
        auto* counting = new (&m_pool) tCounting(action);
        counting->m_count = &evaluated;
        value.Set(counting);
    }
    EXPECT_EQ(Run(action, plain), 1.0f);
    EXPECT_EQ(evaluated, 0);
    action->nMask = gcDoUISetState::kOpacity;
    EXPECT_EQ(Run(action, plain), 1.0f);
    EXPECT_EQ(evaluated, 1) << "only the selected value";
}

TEST_F(gcUIActionTest, SetStatePositionsOpacityAndSize)
{
    gcUITextControl* control = TextControl();
    auto* action = Make<gcDoUISetState>();
    // One control goes through all the cases, so x, y and opacity carry over from one line to the
    // next, and each case also shows that the other two fields were left alone.
    struct Case
    {
        unsigned int mask;
        float value;
        int x;
        int y;
        int opacity;
    };
    // Out of range, the rounding saturates before the coordinate keeps its 16 bits.
    const Case cases[] = {
        {gcDoUISetState::kPositionX, 1.5f, 48, 0, 255},  {gcDoUISetState::kPositionY, -0.015625f, 48, -1, 255},
        {gcDoUISetState::kPositionX, -1e9f, 0, -1, 255}, {gcDoUISetState::kPositionX, 100.0f, 3200, -1, 255},
        {gcDoUISetState::kOpacity, -0.5f, 3200, -1, 0},  {gcDoUISetState::kOpacity, 2.0f, 3200, -1, 255},
        {gcDoUISetState::kOpacity, 0.5f, 3200, -1, 127},
    };
    for (const Case& c : cases) {
        action->nMask = c.mask;
        // All values get the same number, so it is the mask alone that decides which field takes
        // it.
        for (gcDesiredValue& value : action->values) {
            SetNumber(value, c.value);
        }
        EXPECT_EQ(Run(action, control), 1.0f);
        EXPECT_EQ(control->m_posX, c.x) << c.value;
        EXPECT_EQ(control->m_posY, c.y) << c.value;
        EXPECT_EQ(control->m_opacity, c.opacity) << c.value;
    }
    // The same position still marks the size stale; the same width does not.
    action->nMask = gcDoUISetState::kPositionY;
    SetNumber(action->values[1], -0.015625f);
    control->SetWidgetFlag(gcUIWidget::kFlagSizeDirty, false);
    EXPECT_EQ(Run(action, control), 1.0f);
    EXPECT_TRUE(control->GetWidgetFlag(gcUIWidget::kFlagSizeDirty));
    action->nMask = gcDoUISetState::kWidth | gcDoUISetState::kHeight;
    // Width and height are compared with what the control has, and equal ones leave the layout
    // alone. The position above has no such check, so writing the same one still marks the size as
    // stale.
    SetNumber(action->values[2], control->m_ownSize.x);
    SetNumber(action->values[3], control->m_ownSize.y);
    control->SetWidgetFlag(gcUIWidget::kFlagSizeDirty, false);
    EXPECT_EQ(Run(action, control), 1.0f);
    EXPECT_FALSE(control->GetWidgetFlag(gcUIWidget::kFlagSizeDirty));
    SetNumber(action->values[2], 70.0f);
    EXPECT_EQ(Run(action, control), 1.0f);
    EXPECT_EQ(control->m_ownSize.x, 70.0f);
    EXPECT_TRUE(control->GetWidgetFlag(gcUIWidget::kFlagSizeDirty));
}

TEST_F(gcUIActionTest, SetStateControlBitsOnAPlainWidgetChangeNothing)
{
    tWidget* plain = AddWidget(m_dialog);
    tWidget* last = AddWidget(m_dialog);
    auto* action = Make<gcDoUISetState>();
    SetNumber(action->values[4], 0.5f);
    action->nMask = gcDoUISetState::kOpacity;
    EXPECT_EQ(Run(action, plain), 1.0f);
    EXPECT_EQ(plain->m_opacity, 127);
    // A value other than the 127 this statement writes for 0.5, so that a write by the refused run
    // would show.
    plain->m_opacity = 200;
    action->nMask = 0x014;
    EXPECT_EQ(Run(action, plain), 0.0f);
    EXPECT_EQ(plain->m_opacity, 200);

    // Shown and enabled through the widget's own operations.
    action->nMask = gcDoUISetState::kShown | gcDoUISetState::kEnabled;
    EXPECT_EQ(Run(action, plain), 1.0f);
    EXPECT_FALSE(plain->GetWidgetFlag(gcUIWidget::kFlagShown));
    EXPECT_FALSE(plain->GetWidgetFlag(gcUIWidget::kFlagEnabled));

    // A sprite slot outside 0-2 is refused before anything changes.
    gcUITextControl* control = TextControl();
    control->m_opacity = 10;
    // Sprite and opacity are asked for together. With a bad sprite slot the whole statement is
    // refused, and the opacity of 10 shows that nothing had been written before the check.
    action->nMask = gcDoUISetState::kSprite | gcDoUISetState::kOpacity;
    action->nSpriteSlot = 3;
    EXPECT_EQ(Run(action, control), 0.0f);
    EXPECT_EQ(control->m_opacity, 10);
    action->nSpriteSlot = 1;
    action->sprite.m_record.hObject = cHandle(Sprite(2).Get());
    EXPECT_EQ(Run(action, control), 1.0f);
    EXPECT_TRUE(control->m_sprites[1].Get() != nullptr);

    // To the back: already last, one step that moves nothing.
    action->nMask = gcDoUISetState::kToBack;
    gcUIWidget* first = m_dialog->GetRoot().GetCellWidget(0);
    EXPECT_EQ(Run(action, last), 1.0f);
    EXPECT_EQ(m_dialog->GetRoot().GetCellWidget(0), first);
    // With two widgets in the cell one step is enough to make the first the last. Being last shows
    // in the ring: its next widget is the first of the cell.
    EXPECT_EQ(Run(action, plain), 1.0f);
    EXPECT_EQ(plain->GetNextZWidget(), m_dialog->GetRoot().GetCellWidget(0)) << "drawn last";
}

// ---- Messages ----

class gcUISendMessageTest : public gcUIActionTest
{
protected:
    gcDoUISendMessage* Send(int message)
    {
        auto* action = Make<gcDoUISendMessage>();
        // The message is given as a fixed entry of the system enumeration, so no selector has to
        // be evaluated to find it.
        action->message.m_record.fixedEntry =
            gcStateMessages::GetEntry(static_cast<gcStateMessages::gcSystemMessage>(message));
        return action;
    }
    // The tests also send this number plus one as a message without a handler. Both lie below the
    // enumeration's 64 entries.
    static constexpr int kMessage = 40;
};

TEST_F(gcUISendMessageTest, ADialogInitiatorReceivesAsObjectZeroWithItsOpenObjects)
{
    gcUIDialog* dialog = MakeDialog("Receiver");
    gcUIDialog* other = MakeDialog("Other");
    tNote* note = Note(On(dialog->GetOwnHandlers(), kMessage), 1, 4.5f);
    cBase* participant1 = nullptr;
    // The log entry holds objects 0, 2 and 3, so object 1 is fetched from the running event's
    // parameters while the handler runs.
    note->m_do = [&] { participant1 = gcEvent::GetCurParams()->pObject[1]; };
    // The dialog is opened with other as its first object. The message then brings it along as
    // object 1, while the receiver itself is object 0.
    ASSERT_EQ(m_ui.OpenDialog(dialog, nullptr, cHandle(other), cHandle(), 0, 0, 0), dialog);
    gcDoUISendMessage* action = Send(kMessage);
    for (int i = 0; i < 3; ++i) {
        auto* number = new (&m_pool) gcValNumber(action);
        number->SetValue(static_cast<float>(i + 1));
        action->call.arguments[i] = number;
    }
    // The answer is the handler's result, 4.5, passed back through the send.
    EXPECT_EQ(Run(action, dialog), 4.5f);
    ASSERT_EQ(tNote::s_log.size(), 1u);
    EXPECT_EQ(tNote::s_log[0].receiver, dialog);
    EXPECT_EQ(tNote::s_log[0].arg0, 1.0f);
    EXPECT_EQ(tNote::s_log[0].arg2, 3.0f);
    EXPECT_EQ(participant1, other);

    // Closed: nothing is sent.
    m_ui.CloseAllDialogs();
    tNote::s_log.clear();
    // The same statement and handler answer 0.0 once the dialog is closed, and the empty log shows
    // that the handler was not even started.
    EXPECT_EQ(Run(action, dialog), 0.0f);
    EXPECT_TRUE(tNote::s_log.empty());
}

TEST_F(gcUISendMessageTest, AWidgetReceivesAndItsHandledFlagComesBack)
{
    tWidget* widget = AddWidget(m_dialog);
    gcMessageHandler* handler = On(widget->GetOwnHandlers(), kMessage);
    tNote* note = Note(handler, 2, 0.0f, true);
    // The handler is meant to clear the flag without returning a result, so the return the helper
    // set up is switched off and the send answers 0.0.
    note->m_return = false;
    ASSERT_EQ(m_ui.OpenDialog(m_dialog, nullptr, cHandle(), cHandle(), 0, 0, 0), m_dialog);
    gcDoUISendMessage* action = Send(kMessage);
    gcEventParams params;
    // The sender's flag starts as true. The receiver runs with parameters of its own, so the
    // statement has to carry the flag back for the sender to see it cleared.
    params.bHandled = true;
    EXPECT_EQ(Run(action, widget, nullptr, &params), 0.0f);
    ASSERT_EQ(tNote::s_log.size(), 1u);
    EXPECT_EQ(tNote::s_log[0].receiver, widget);
    EXPECT_FALSE(params.bHandled) << "the receiver cleared it";
    // A handler that leaves the flag alone leaves the sender's as it was; no handler answers 0.0.
    note->m_clearHandled = false;
    params.bHandled = false;
    Run(action, widget, nullptr, &params);
    EXPECT_FALSE(params.bHandled);
    EXPECT_EQ(Run(Send(kMessage + 1), widget), 0.0f);
    // With the dialog flag the widget's dialog receives instead.
    action->bDialog = true;
    tNote::s_log.clear();
    // Both the widget and its dialog now have a handler for the message. The single log entry
    // shows that the dialog receives it in place of the widget, not as well.
    Note(On(m_dialog->GetOwnHandlers(), kMessage), 3);
    Run(action, widget);
    ASSERT_EQ(tNote::s_log.size(), 1u);
    EXPECT_EQ(tNote::s_log[0].receiver, m_dialog);
}

TEST_F(gcUISendMessageTest, EightArgumentsAndA127CharacterTextArrive)
{
    tWidget* widget = AddWidget(m_dialog);
    std::u16string seen;
    float eighth = -1.0f;
    tNote* note = Note(On(widget->GetOwnHandlers(), kMessage), 1);
    note->m_do = [&] {
        const gcEventParams* params = gcEvent::GetCurParams();
        // A null text is turned into a marker, so that a failing comparison tells it apart from an
        // empty one.
        seen = params->pText != nullptr ? params->pText : u"<none>";
        eighth = gcEvent::GetCurStackData()->fArg[7];
    };
    ASSERT_EQ(m_ui.OpenDialog(m_dialog, nullptr, cHandle(), cHandle(), 0, 0, 0), m_dialog);
    // Ten arguments in the record: eight are kept.
    std::vector<ScriptObject> arguments;
    // The arguments count up from 1.0, so the number that arrives in a place tells which argument
    // it was: place 7 must hold 8.0.
    for (int i = 0; i < 10; ++i) {
        arguments.push_back(snowtools::NumberObject(static_cast<float>(i + 1)));
    }
    auto* action =
        static_cast<gcDoUISendMessage*>(ReadAction(snowtools::UISendMessageObject({}, {.arguments = arguments})));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->call.arguments.GetSize(), 8);
    action->message.m_record.fixedEntry =
        gcStateMessages::GetEntry(static_cast<gcStateMessages::gcSystemMessage>(kMessage));
    auto* params = new (&m_pool) gcDesiredEventParams(action);
    // 200 characters go in and 127 arrive: the text is cut, and the message is still sent.
    params->pTextValue.Store(new (&m_pool) tValue(params, std::u16string(200, u'x')));
    action->call.pParams.Store(params);
    Run(action, widget);
    EXPECT_EQ(seen, std::u16string(127, u'x'));
    EXPECT_EQ(eighth, 8.0f);
}

// ---- Fades ----

TEST_F(gcUIActionTest, FadeStartsTheChosenFaderWithItsTicksAndEvent)
{
    // The sprite is made just to get at a material; a fade starts nothing without one.
    const cHandleT<eMaterial> material = Sprite(1).Get()->m_material;
    gcUIFader& screen = gcUI::s_fullscreenUI.GetScreenFader();
    // A level between the two ends, so it shows whether the fade starts from where the fader
    // stands or jumps to an end.
    screen.m_level = 0.25f;
    auto* fade = Make<gcDoUIFade>();
    EXPECT_EQ(Run(fade, nullptr), 0.0f) << "no material";
    EXPECT_FALSE(screen.IsActive());
    fade->material = material;
    SetNumber(fade->duration, 0.5f);
    Statement(fade->m_completed.GetStatements(), 5);
    EXPECT_EQ(Run(fade, nullptr), 1.0f);
    EXPECT_TRUE(screen.IsActive());
    EXPECT_TRUE((screen.m_nFlags & gcUIFader::kFlagRising) != 0);
    EXPECT_EQ(screen.m_level, 0.25f) << "from its level";
    // Half a second at 600 ticks to the second. Below, 0.0011 seconds come to 0.66 ticks and are
    // cut to 0.
    EXPECT_EQ(static_cast<int>(screen.m_remainingTime), 300);
    // The fader points at the event inside the statement and makes no copy, so the statement has
    // to take it off the fader when it is destroyed.
    EXPECT_EQ(screen.m_pEvent, &fade->GetCompletedEvent());
    SetNumber(fade->duration, 0.0011f);
    Run(fade, nullptr);
    EXPECT_EQ(static_cast<int>(screen.m_remainingTime), 0);

    // A fader number other than 0 and 1 starts nothing; 1 is the letterbox.
    fade->nFader = 2;
    EXPECT_EQ(Run(fade, nullptr), 0.0f);
    fade->nFader = 1;
    // Restart and no up flag: the fade begins at the far end, level 1.0, and goes down, whatever
    // level the letterbox had.
    fade->nFlags = gcDoUIFade::kFlagFullScreen | gcDoUIFade::kFlagRestart;
    SetNumber(fade->size, 12.0f);
    EXPECT_EQ(Run(fade, nullptr), 1.0f);
    const gcUIFader& letterbox = gcUI::s_fullscreenUI.GetLetterboxFader();
    EXPECT_EQ(letterbox.m_level, 1.0f) << "down from the far end";
    EXPECT_EQ(letterbox.m_size, 12.0f);
}

TEST_F(gcUIActionTest, FadeInitiatorValueAndSizeFromTheRecord)
{
    const cHandleT<eMaterial> material = Sprite(1).Get()->m_material;
    // A version 3 record has no size; its initiator is a widget (no managed object) and its value 7.
    snowtools::UIFadeData d;
    d.version = 3;
    d.values = {snowtools::NumberObject(7.0f)};
    d.completed = {snowtools::LogObject("done")};
    auto* fade = static_cast<gcDoUIFade*>(ReadAction(snowtools::UIFadeObject(d)));
    ASSERT_NE(fade, nullptr);
    fade->material = material;
    // A widget is no managed object: the empty handle goes to the fader.
    auto* initiator = new (&m_pool) gcDesiredUIWidget(fade);
    fade->m_pInitiator.Store(initiator);
    gcUIFader& screen = gcUI::s_fullscreenUI.GetScreenFader();
    // Size and initiator are given leftovers from a supposed earlier fade. The record has neither
    // a size nor a usable initiator, so the 0.0 and the empty handle show that the start
    // overwrites both.
    screen.m_size = 3.0f;
    screen.m_initiator = cHandle(m_table);
    EXPECT_EQ(Run(fade, AddWidget(m_dialog)), 1.0f);
    EXPECT_EQ(screen.m_size, 0.0f);
    EXPECT_EQ(screen.m_value, 7.0f);
    EXPECT_TRUE(screen.m_initiator == cHandle());
    EXPECT_STREQ(fade->GetCompletedEvent().GetName(), "OnCompleted");

    // An empty value array reads 0.0; a count past the block fails the read.
    d.values = {};
    auto* empty = static_cast<gcDoUIFade*>(ReadAction(snowtools::UIFadeObject(d)));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->eventValues.GetSize(), 0);
    empty->material = material;
    EXPECT_EQ(Run(empty, nullptr), 1.0f);
    EXPECT_EQ(screen.m_value, 0.0f);
    // The record claims a million values and holds none. The count is checked against what is left
    // of the block, so the read fails.
    d.valueCount = 1000000;
    EXPECT_EQ(ReadAction(snowtools::UIFadeObject(d)), nullptr);
}

TEST_F(gcUIActionTest, AFadeOfACameraAndTheEventWhenItEnds)
{
    const cHandleT<eMaterial> material = Sprite(1).Get()->m_material;
    auto* fade = Make<gcDoUIFade>();
    fade->material = material;
    fade->nFlags = gcDoUIFade::kFlagUp;
    // Without the full-screen flag the camera selector picks the fader. The kinds count viewports
    // from 1 and the array from 0, so kViewport2 is s_viewports[1].
    fade->camera.nKind = gcDesiredCamera::kViewport2;
    EXPECT_EQ(Run(fade, nullptr), 1.0f);
    gcUIFader& fader = gcViewport::s_viewports[1].GetUI().GetScreenFader();
    EXPECT_TRUE(fader.IsActive());
    EXPECT_FALSE(gcUI::s_fullscreenUI.GetScreenFader().IsActive());
    EXPECT_EQ(fader.m_pEvent, nullptr) << "an event without statements is not kept";
    fade->camera.nKind = 0;
    EXPECT_EQ(Run(fade, nullptr), 0.0f) << "no camera";

    // The event runs once the time is up, with the value as its first argument.
    fade->camera.nKind = gcDesiredCamera::kViewport2;
    SetNumber(fade->duration, 0.1f);
    auto* value = new (&m_pool) gcValNumber(fade);
    value->SetValue(2.0f);
    fade->eventValues[0] = value;
    Statement(fade->m_completed.GetStatements(), 8);
    EXPECT_EQ(Run(fade, nullptr), 1.0f);
    // 0.1 seconds are 60 ticks, so a single step of 120 ends the fade, and the event runs within
    // this call.
    fader.Update(120);
    ASSERT_EQ(tNote::s_log.size(), 1u);
    EXPECT_EQ(tNote::s_log[0].tag, 8);
    EXPECT_EQ(tNote::s_log[0].arg0, 2.0f);

    // A statement destroyed mid-fade takes its event off the fader.
    EXPECT_EQ(Run(fade, nullptr), 1.0f);
    ASSERT_EQ(fader.m_pEvent, &fade->GetCompletedEvent());
    // The fade is deleted in the middle of its second run, so it leaves the list first. The update
    // after that passes the end of the fade and would run the event if the fader still pointed at
    // it.
    m_actions.erase(std::find(m_actions.begin(), m_actions.end(), fade));
    delete fade;
    EXPECT_EQ(fader.m_pEvent, nullptr);
    fader.Update(120);
    EXPECT_EQ(tNote::s_log.size(), 1u);
}

// ---- Edit boxes ----

class gcUIEditBoxOpTest : public gcUIActionTest
{
protected:
    gcUIEditBox* Box(const char16_t* text, int cursor, int capacity = 16)
    {
        auto* box = Add<gcUIEditBox>(nullptr, m_next++);
        // The order matters: a box without a capacity has no buffer to take the text, and the
        // cursor can be placed only inside a text that is there.
        EXPECT_TRUE(box->SetCapacity(capacity));
        box->SetText(text, -1);
        box->SetCursorPos(cursor);
        return box;
    }
    gcDoUIEditBoxOp* Op(int operation, const char16_t* text = nullptr)
    {
        auto* action = Make<gcDoUIEditBoxOp>();
        action->nOperation = operation;
        if (text != nullptr) {
            action->m_pText.Store(new (&m_pool) tValue(action, text));
        }
        return action;
    }
    static std::u16string Text(const gcUIEditBox* box) { return Str(box->GetText()); }
    // Passed to Add and counted up, so each box of a test gets a number of its own.
    int m_next = 0;
};

TEST_F(gcUIEditBoxOpTest, OperationsEditAtTheCursorAndAnswerOneEvenWhenNothingChanged)
{
    struct Case
    {
        int operation;
        const char16_t* text;
        float value;
        int cursor;
        const char16_t* expectText;
        int expectCursor;
    };
    // The box holds 16 characters. Appending 13 to the 4 there would make 17, and the text is
    // refused whole instead of being cut. Fractions are truncated toward zero in both directions:
    // 2.9 sets the cursor to 2, and -1.5 moves it back by 1, from 3 to 2.
    const Case cases[] = {
        {3, nullptr, 0.0f, 0, u"abcd", 0},          // the default at the start: nothing
        {3, nullptr, 0.0f, 2, u"acd", 1},           // backspace
        {2, nullptr, 0.0f, 1, u"acd", 1},           // delete at the cursor
        {2, nullptr, 0.0f, 4, u"abcd", 4},          // nothing after the last character
        {0, u"XY", 0.0f, 2, u"abcdXY", 2},          // appended after the last character, the cursor stays
        {1, u"XY", 0.0f, 2, u"abXYcd", 4},          // inserted at the cursor
        {0, u"0123456789ABC", 0.0f, 1, u"abcd", 1}, // does not fit: refused whole
        {4, nullptr, 2.9f, 0, u"abcd", 2},          // truncated toward zero
        {4, nullptr, 99.0f, 0, u"abcd", 4},         // clamped into the text
        {5, nullptr, -1.5f, 3, u"abcd", 2},         // one back
        {9, nullptr, 0.0f, 3, u"abcd", 3},          // unknown
    };
    for (const Case& c : cases) {
        gcUIEditBox* box = Box(u"abcd", c.cursor);
        gcDoUIEditBoxOp* action = Op(c.operation, c.text);
        SetNumber(action->value, c.value);
        EXPECT_EQ(Run(action, box), 1.0f) << c.operation;
        EXPECT_EQ(Text(box), c.expectText) << c.operation << " at " << c.cursor;
        EXPECT_EQ(box->GetCursorPos(), c.expectCursor) << c.operation << " at " << c.cursor;
    }
}

TEST_F(gcUIEditBoxOpTest, NoBoxOrNoTextIsRefused)
{
    gcUIEditBox* box = Box(u"ab", 1);
    // Appending and inserting are the two operations that need a text; without a text value they
    // answer 0.0.
    for (int operation : {0, 1}) {
        EXPECT_EQ(Run(Op(operation), box), 0.0f) << operation;
    }
    EXPECT_EQ(Text(box), u"ab");
    EXPECT_EQ(Run(Op(3), TextControl()), 0.0f) << "a text control is no edit box";
    // Without a buffer, appending does nothing and still answers 1.0.
    auto* bare = Add<gcUIEditBox>(nullptr, m_next++);
    // The target is an edit box, so the statement counts as done, although the box has no buffer
    // and its text stays null.
    EXPECT_EQ(Run(Op(0, u"x"), bare), 1.0f);
    EXPECT_EQ(bare->GetText(), nullptr);
    // A text longer than the fetch buffer arrives cut to it and is refused by a small box.
    EXPECT_EQ(Run(Op(1, std::u16string(5000, u'y').c_str()), box), 1.0f);
    EXPECT_EQ(Text(box), u"ab");
}

// ---- Widget lists ----

// A subscriber that scripts may not change, over the items 1 to count.
class tFixedSubscriber : public cListSubscriber
{
public:
    explicit tFixedSubscriber(cBase* owner) : cListSubscriber(owner) {}
    void AssignCopy(const cBase*) override {}
    // An item is its index plus 1, so the item at index 0 is 1 and not a null pointer. GetItem
    // below is the inverse, and the two must change together.
    int GetIndex(void* item) const override { return static_cast<int>(reinterpret_cast<std::uintptr_t>(item)) - 1; }
    void* GetItem(int index) const override { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(index + 1)); }
};

class gcUIListOpTest : public gcUIActionTest
{
protected:
    // A 1 x 3 list in the root with a generic subscriber of capacity slots holding values.
    gcUIWidgetList* List(int capacity, const std::vector<float>& values)
    {
        auto* list = new (&m_pool) gcUIWidgetList(m_dialog);
        EXPECT_TRUE(list->SetDimensions(1, 3));
        gcUIWidgetGroup& root = m_dialog->GetRoot();
        // The root grows by one column and the list goes into that new last cell, so a test can
        // make several lists without disturbing the cells already filled.
        EXPECT_TRUE(root.SetDimensions(1, root.GetNumCols() + 1));
        root.InsertInDrawOrder(root.GetNumCols() - 1, list, nullptr);
        list->InsertIntoDialog(m_dialog);
        for (int i = 0; i < 3; ++i) {
            // One widget for each of the list's three cells. They are added after
            // InsertIntoDialog, so that the list is part of the dialog when its children arrive.
            AddWidget(m_dialog, i, list);
        }
        ChunkFileWriter w;
        w.BeginFile();
        snowtools::ListSubscriber(snowtools::kGenericSubscriberTypeId, 2, capacity)(w);
        w.EndFile();
        cFile file;
        EXPECT_TRUE(file.Open(Put("Scripts/subscriber.dat", w).c_str()));
        cBase* object = nullptr;
        {
            cReadBlock outer(file, 1);
            // The list is the owner of the subscriber read from the record.
            EXPECT_TRUE(outer.ReadBase(&m_pool, list, object));
        }
        file.Close(true);
        auto* subscriber = dcast<gcGenericSubscriber*>(object);
        EXPECT_NE(subscriber, nullptr);
        list->SetSubscriber(subscriber);
        for (float value : values) {
            // A generic subscriber's items are floats packed into pointers, so the value goes
            // through MakeItem and not as the address of a float.
            subscriber->OnAdded(gcGenericSubscriber::MakeItem(value));
        }
        return list;
    }
    static std::vector<float> Items(const gcUIWidgetList* list)
    {
        // The cast is unchecked and holds for lists with the generic subscriber that List gives
        // them, not for one switched to tFixedSubscriber.
        const auto* subscriber = static_cast<const gcGenericSubscriber*>(list->GetSubscriber());
        std::vector<float> out;
        for (int i = 0; i < subscriber->GetNumItems(); ++i) {
            out.push_back(subscriber->GetSlot(i));
        }
        return out;
    }
    gcDoUIListOp* Op(int operation, float value)
    {
        auto* action = Make<gcDoUIListOp>();
        action->nOperation = operation;
        SetNumber(action->value, value);
        return action;
    }
};

TEST_F(gcUIListOpTest, OperationsChangeTheSubscribersItemsAndAlwaysAnswerZero)
{
    using V = std::vector<float>;
    struct Case
    {
        int operation;
        float value;
        V before;
        V after;
    };
    // All lists have room for 4. Index 1.9 is truncated to 1 and removes the 8.0. Asking for the
    // count the list already has changes nothing, but any other count refills it from 0.0 upward,
    // which loses the old values; 1e10 stops when the four places are full.
    const Case cases[] = {
        {1, 2.5f, {7.0f}, {7.0f, 2.5f}},                   // added by its bits
        {5, 2.5f, {7.0f, 2.5f, 9.0f}, {7.0f, 9.0f}},       // removed by its bits
        {5, 3.0f, {7.0f}, {7.0f}},                         // a value not held
        {2, 1.9f, {7.0f, 8.0f, 9.0f}, {7.0f, 9.0f}},       // removed at the truncated index
        {3, 0.0f, {7.0f, 8.0f}, {}},                       // cleared
        {4, 3.0f, {7.0f, 8.0f, 9.0f}, {7.0f, 8.0f, 9.0f}}, // the count it has: untouched
        {4, 2.0f, {7.0f, 8.0f, 9.0f}, {0.0f, 1.0f}},       // another: 0.0, 1.0, ...
        {4, 0.0f, {7.0f, 8.0f}, {}},                       // count 0 clears
        {4, 1e10f, {7.0f}, {0.0f, 1.0f, 2.0f, 3.0f}},      // a full subscriber ends the count
        {9, 1.0f, {7.0f}, {7.0f}},                         // unknown
    };
    for (const Case& c : cases) {
        gcUIWidgetList* list = List(4, c.before);
        // The answer is 0.0 whether or not something changed, so the items are the one thing that
        // tells.
        EXPECT_EQ(Run(Op(c.operation, c.value), list), 0.0f) << c.operation;
        EXPECT_EQ(Items(list), c.after) << c.operation << " with " << c.value;
    }
    // The item of 2.5 is its bit pattern, zero-extended.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(gcGenericSubscriber::MakeItem(2.5f)), 0x40200000u);
}

TEST_F(gcUIListOpTest, ResettingAListWithoutStorageCountsAtOnce)
{
    // Without storage a generic subscriber only counts: any count a script gives is taken, also one
    // far past what a frame could add item by item.
    struct Case
    {
        float count;
        int items;
        int selection;
    };
    const Case cases[] = {
        {5.0f, 5, 0},
        {0.0f, 0, -1},
        {-3.0f, 0, -1},
        {1e10f, 0x7FFFFFFF, 0},
    };
    for (const Case& c : cases) {
        gcUIWidgetList* list = List(0, {7.0f, 8.0f});
        cListSubscriber* subscriber = list->GetSubscriber();
        // Select the second item first, so that the expected selection of 0 or -1 is a visible
        // change.
        subscriber->Select(1);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Run(Op(4, c.count), list), 0.0f);
        // The last case asks for 1e10, which saturates at 0x7FFFFFFF items. Adding them one at a
        // time would take far longer than the second allowed here.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.count;
        EXPECT_EQ(subscriber->GetNumItems(), c.items) << c.count;
        EXPECT_EQ(subscriber->GetSelection(), c.selection) << c.count;
        EXPECT_EQ(subscriber->GetFirstVisible(), c.selection) << c.count;
        if (c.items > 0) {
            // Items and indices still convert both ways at the very end of the range, where adding
            // 1 to the last index would overflow an int.
            EXPECT_EQ(subscriber->GetIndex(subscriber->GetItem(c.items - 1)), c.items - 1);
        }
    }
}

TEST_F(gcUIListOpTest, SelectingNeedsNoModifiableSubscriberButChangesDo)
{
    gcUIWidgetList* list = List(4, {7.0f, 8.0f, 9.0f});
    EXPECT_EQ(Run(Op(0, 2.0f), list), 0.0f);
    EXPECT_EQ(list->GetSubscriber()->GetSelection(), 2);

    auto* fixed = new (&m_pool) tFixedSubscriber(list);
    list->SetSubscriber(fixed);
    // The items are reported through OnAdded after attaching, since this subscriber stores none
    // and derives them from the index.
    fixed->Attach();
    for (int i = 0; i < 3; ++i) {
        fixed->OnAdded(fixed->GetItem(i));
    }
    EXPECT_EQ(Run(Op(0, 1.0f), list), 0.0f);
    EXPECT_EQ(fixed->GetSelection(), 1) << "selected although not modifiable";
    // All five changing operations are refused with the same 0.0 that a success gives, so the
    // count of 3 is checked after each.
    for (int operation : {1, 2, 3, 4, 5}) {
        EXPECT_EQ(Run(Op(operation, 0.0f), list), 0.0f);
        EXPECT_EQ(fixed->GetNumItems(), 3) << operation;
    }
    // No list, or a list without a subscriber.
    EXPECT_EQ(Run(Op(1, 1.0f), AddWidget(m_dialog)), 0.0f);
    list->SetSubscriber(nullptr);
    EXPECT_EQ(Run(Op(0, 1.0f), list), 0.0f);
}

// ---- Widget iteration ----

class gcUIWidgetForEachTest : public gcUIActionTest
{
protected:
    // The iterator each pass saw.
    std::function<void()> Record()
    {
        // The list is captured through the fixture, so the function may be used in several bodies
        // of one test and they all add to one sequence.
        return [this] { m_seen.push_back(gcEvent::GetCurStackData()->pLoopObject); };
    }
    std::vector<cBase*> m_seen;
};

TEST_F(gcUIWidgetForEachTest, CellsRowByRowAndEachCellInDrawingOrder)
{
    gcUIWidgetGroup* group = AddGroup(m_dialog, 2, 3);
    std::vector<cBase*> expected;
    for (int cell = 0; cell < 6; ++cell) {
        expected.push_back(AddWidget(m_dialog, cell, group));
    }
    // Cell 4 holds two more; the nested group counts as one widget.
    tWidget* extra1 = AddWidget(m_dialog, 4, group);
    gcUIWidgetGroup* nested = AddGroup(m_dialog, 1, 1, 4, group);
    AddWidget(m_dialog, 0, nested);
    // The three widgets of cell 4 follow each other in the order they were added. Its first one is
    // at position 4 of expected, so the other two go in at 5. The widget inside the nested group
    // is not expected, because the loop does not go down into groups.
    expected.insert(expected.begin() + 5, {extra1, nested});
    auto* loop = Make<gcDoUIWidgetForEach>();
    Statement(loop->body, 1, Record());
    cBase* outer = m_dialog;
    gcEventStackData data;
    // The iterator is set to some other object before the run. The loop puts its own in for each
    // pass and has to give this one back at the end, also when there was nothing to loop over.
    data.pLoopObject = outer;
    data.fResult = 3.0f;
    Run(loop, group, &data);
    EXPECT_EQ(m_seen, expected);
    EXPECT_EQ(data.pLoopObject, outer);

    // Empty cells run nothing.
    m_seen.clear();
    gcUIWidgetGroup* empty = AddGroup(m_dialog, 2, 2);
    data.fResult = 0.0f;
    EXPECT_EQ(Run(loop, empty, &data), 0.0f);
    EXPECT_TRUE(m_seen.empty());
    EXPECT_EQ(data.pLoopObject, outer);
}

TEST_F(gcUIWidgetForEachTest, BreakEndsTheLoopAndReturnEndsTheListToo)
{
    gcUIWidgetGroup* group = AddGroup(m_dialog, 1, 3);
    for (int cell = 0; cell < 3; ++cell) {
        AddWidget(m_dialog, cell, group);
    }
    auto* loop = Make<gcDoUIWidgetForEach>();
    int passes = 0;
    tNote* body = Statement(loop->body, 1, [&] {
        if (++passes == 2) {
            // On the second pass the first statement asks for the break. The passes log 1, 2 and
            // then 1 alone, and the note after the loop logs 3.
            gcEvent::GetCurStackData()->nFlags |= gcEventStackData::kBreak;
        }
    });
    Statement(loop->body, 2);
    // Run as a statement list: the loop, then a note after it.
    gcEvent event(nullptr);
    event.GetStatements().Append(loop);
    // The event's list owns the loop from here on and deletes it with the event, so it must not
    // stay in the fixture's list.
    m_actions.erase(std::find(m_actions.begin(), m_actions.end(), loop));
    Statement(event.GetStatements(), 3);
    gcEventParams params;
    params.pObject[0] = group;
    gcEventStackData data;
    event.Run(params, data);
    EXPECT_EQ(Tags(), (std::vector<int>{1, 2, 1, 3})) << "break skips the rest of the body and ends the loop";
    // The loop takes back the break flag it acted on. If it stayed set, it would reach the list
    // around the loop and stop that as well.
    EXPECT_EQ(data.nFlags, 0u);

    passes = 0;
    body->m_do = [&] { ++passes; };
    // The first note now returns 6.0. Neither the second note of the body nor the one after the
    // loop runs, and the value arrives as the result of the whole event.
    body->m_return = true;
    body->m_result = 6.0f;
    gcEventStackData second;
    event.Run(params, second);
    EXPECT_EQ(Tags(), (std::vector<int>{1})) << "return ends both";
    EXPECT_EQ(second.fResult, 6.0f);
}

TEST_F(gcUIWidgetForEachTest, ANestedLoopRestoresTheOuterIterator)
{
    gcUIWidgetGroup* outerGroup = AddGroup(m_dialog, 1, 2);
    gcUIWidgetGroup* innerGroup = AddGroup(m_dialog, 1, 2, 0, outerGroup);
    AddWidget(m_dialog, 1, outerGroup);
    AddWidget(m_dialog, 0, innerGroup);
    AddWidget(m_dialog, 1, innerGroup);
    auto* outer = Make<gcDoUIWidgetForEach>();
    auto* inner = new (&m_pool) gcDoUIWidgetForEach(outer);
    inner->widget.nPrimary = gcDesiredUIWidgetHelper::kIterator;
    // The inner loop is appended before the recording note, so the note sees the iterator as the
    // inner loop left it.
    outer->body.Append(inner);
    Statement(outer->body, 1, Record());
    Run(outer, outerGroup);
    ASSERT_EQ(m_seen.size(), 2u);
    EXPECT_EQ(m_seen[0], innerGroup) << "after the inner loop, its own iterator again";
    // In the second pass the iterator is a plain widget. The inner loop has no group to walk and
    // does nothing, and the outer loop carries on.
    EXPECT_NE(m_seen[1], innerGroup);
}

TEST_F(gcUIWidgetForEachTest, ABodyThatRemovesWidgetsNeverWalksOntoThem)
{
    gcUIWidgetGroup* group = AddGroup(m_dialog, 1, 2);
    tWidget* first = AddWidget(m_dialog, 0, group);
    tWidget* second = AddWidget(m_dialog, 0, group);
    tWidget* third = AddWidget(m_dialog, 0, group);
    tWidget* other = AddWidget(m_dialog, 1, group);
    auto* loop = Make<gcDoUIWidgetForEach>();
    // At the first widget the body removes it and the third.
    Statement(loop->body, 1, [&, this] {
        m_seen.push_back(gcEvent::GetCurStackData()->pLoopObject);
        if (m_seen.size() == 1) {
            // Two cases at once: the widget being visited goes, and so does one that is still
            // ahead in the same cell. The loop has to go on to the second widget, skip the third
            // and then reach the next cell.
            delete third;
            delete first;
        }
    });
    const int live = tWidget::s_live;
    Run(loop, group);
    // The first widget is freed by now; its address is compared and not followed.
    EXPECT_EQ(m_seen, (std::vector<cBase*>{first, second, other}));
    EXPECT_EQ(tWidget::s_live, live - 2);
}

} // namespace
