// The show-dialog statement: its record across versions, the manager it chooses, close-all, closing with a
// value, the result slot, and what the dialog takes from it (transition, kept values, focus, events).

#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/objects/cGroup.h"
#include "engine/render/material/eOnePassModelMtl.h"
#include "game/core/gcGame.h"
#include "game/core/gcLoadingScreen.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/world/gcDoUIShowDialog.h"
#include "game/ui/managers/gcViewport.h"
#include "game/ui/tests/UITestSupport.h"
#include "tools/testsupport/ShowDialogWriter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using snowtools::ChunkFileWriter;
using snowtools::ScriptObject;

using snowtools::ShowDialogObject;

// Builds show-dialog statements in two ways, by reading a written record and directly in code,
// runs them in a script run, and checks the answer, the managers, the dialog's fields and the note
// log. Control goes from the statement to a manager it picks, and from there to the dialog, which
// keeps pointers back to the statement and its events. The statements are made in the test's pool
// without an owner, so the fixture keeps them in one list and deletes them. The full screen's
// manager and the viewports are static, so what a test opens there has to be closed before its
// dialogs are destroyed.
class gcDoUIShowDialogTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        gcViewport::Initialize();
    }
    void TearDown() override
    {
        // The statements go first, while dialogs and managers still exist: deleting one makes an
        // open dialog drop its pointers to the statement and its hidden event, so the closing
        // below runs no event of a deleted statement.
        for (gcDoUIShowDialog* action : m_actions) {
            delete action;
        }
        // Tests open dialogs in three places: the test's manager, the full screen's and the
        // viewports'. All are emptied here because UITest::TearDown ends the dialogs' lives, and
        // the static managers outlast the test.
        m_ui.CloseAllDialogs();
        gcUI::s_fullscreenUI.CloseAllDialogs();
        gcViewport::CloseAllDialogs();
        // Tests also write to the static viewports directly, such as the active flags in the
        // close-all test, so they are initialised again for whoever comes next.
        gcViewport::Initialize();
        UITest::TearDown();
    }

    // The record read as an object; null when the read fails.
    gcDoUIShowDialog* ReadAction(const ScriptObject& record)
    {
        ChunkFileWriter w;
        w.BeginFile();
        record(w);
        w.EndFile();
        cFile file;
        EXPECT_TRUE(file.Open(Put("Scripts/show.scr", w).c_str()));
        cBase* object = nullptr;
        bool ok = false;
        {
            // The block works on file, so its scope ends before the file is closed.
            cReadBlock outer(file, 1);
            ok = outer.ReadBase(&m_pool, nullptr, object);
        }
        file.Close(true);
        auto* action = dcast<gcDoUIShowDialog*>(object);
        // The object is kept before ok is looked at: a read that fails halfway may still have made
        // a statement, and that one has to be deleted at the end too although the caller gets
        // null.
        if (action != nullptr) {
            m_actions.push_back(action);
        }
        return ok ? action : nullptr;
    }
    // A statement made by code naming dialog.
    gcDoUIShowDialog* Action(gcUIDialog* dialog, unsigned int flags)
    {
        // The statement has no owner, so m_actions is what gets it deleted.
        auto* action = new (&m_pool) gcDoUIShowDialog(nullptr);
        m_actions.push_back(action);
        action->nFlags = flags;
        // With kHandle the selector takes hObject as it is and looks at nothing in the running
        // script. A null dialog becomes an empty handle, which is how tests ask for a statement
        // that names no dialog.
        action->dialog.m_record.nPrimary = gcDesiredObjectHelper::kHandle;
        action->dialog.m_record.hObject = dialog != nullptr ? cHandle(dialog) : cHandle();
        return action;
    }
    // An event of action in slot whose one statement notes tag.
    tNote* Event(gcDoUIShowDialog* action, cBasePtrT<gcEvent>& slot, int tag)
    {
        // Ownership runs in a chain: the note belongs to the event, the event to the statement
        // through slot. Deleting the statement therefore ends all three, and tests must not delete
        // the note or the event themselves.
        auto* made = new (&m_pool) gcEvent(action, "Event");
        auto* note = new (&m_pool) tNote(made);
        note->m_tag = tag;
        made->GetStatements().Append(note);
        slot.Store(made);
        return note;
    }
    static void SetNumber(gcDesiredValue& slot, float value)
    {
        // The number comes from the same pool as the slot, so the slot has to be part of an object
        // made in a pool, as the statements here are. Calling this again on the same slot replaces
        // the earlier number.
        auto* number = new (cMemPool::GetPoolFromPtr(&slot)) gcValNumber(slot.GetOwner());
        number->SetValue(value);
        slot.Set(number);
    }
    // Evaluates action inside a script run; data receives the run's temporary objects.
    static float Run(const gcDoUIShowDialog* action, gcEventStackData& data)
    {
        // Fresh parameters mean the statement runs without an initiator or other participants. The
        // stack data comes from the caller, because a stored result is found in its pObjects after
        // the run.
        gcEventParams params;
        return gcEvent::EvaluateInStackItem(action, params, data);
    }

    static float Eval(const gcDoUIShowDialog* action)
    {
        gcEventStackData data;
        return Run(action, data);
    }

    // Owning pointers. A test that deletes a statement itself must take it out of this list first,
    // or TearDown deletes it a second time.
    std::vector<gcDoUIShowDialog*> m_actions;
};

// Versions 9 to 12 are accepted. In 9 and 10 a transition kind other than 0 also turns on the
// own-transition flag, so kind 2 gives true and kind 0 gives false; from 11 on the kind alone no
// longer does, and the same kind 2 gives false.
TEST_F(gcDoUIShowDialogTest, RecordsOfEachVersionReadTheirFieldsAndOlderOnesTakeTheirTransition)
{
    struct Case
    {
        uint32_t version;
        uint32_t kind;
        bool ownTransition;
    };
    for (const Case c :
         {Case{9, 2, true}, Case{10, 2, true}, Case{10, 0, false}, Case{11, 2, false}, Case{12, 2, false}}) {
        gcDoUIShowDialog* action = ReadAction(ShowDialogObject({.version = c.version, .kind = c.kind}));
        ASSERT_NE(action, nullptr) << c.version;
        EXPECT_EQ((action->nFlags & gcDoUIShowDialog::kFlagOwnTransition) != 0, c.ownTransition) << c.version;
        EXPECT_EQ(action->nTransitionKind, c.kind);
        EXPECT_EQ(action->slideStart.x, -10.0f);
        EXPECT_EQ(action->slideEnd.y, 20.0f);
        // The result fields arrive with version 10. A version 9 record has none, so the statement
        // stores nothing and its slot stays 0 instead of the 3 the writer puts in later ones.
        EXPECT_EQ(action->bStoreResult, c.version >= 10) << c.version;
        EXPECT_EQ(action->nResultSlot, c.version >= 10 ? 3u : 0u);
        ASSERT_NE(action->GetShownEvent(), nullptr);
        EXPECT_STREQ(action->GetShownEvent()->GetName(), "OnShown");
        EXPECT_STREQ(action->GetHiddenEvent()->GetName(), "OnHidden");
    }
    gcDoUIShowDialog* bare = ReadAction(ShowDialogObject({.events = false}));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetShownEvent(), nullptr);

    // The versions just outside the accepted range on both sides: the whole read fails, and no
    // statement comes back.
    for (uint32_t version : {8u, 13u}) {
        EXPECT_EQ(ReadAction(ShowDialogObject({.version = version})), nullptr) << version;
    }
}

TEST_F(gcDoUIShowDialogTest, OpeningChoosesTheManagerStoresTheResultAndFailsWithoutADialog)
{
    gcUIDialog* dialog = MakeDialog("Title");
    gcDoUIShowDialog* open = Action(dialog, gcDoUIShowDialog::kDefaultFlags);
    SetNumber(open->firstValue, 4.0f);
    open->bStoreResult = true;
    // Slots count from 0 while the script's names count from 1, so slot 3 is <TempObject4>.
    open->nResultSlot = 3;
    gcEventStackData data;
    EXPECT_EQ(Run(open, data), 1.0f);
    EXPECT_TRUE(m_ui.IsDialogOpen(dialog)) << "the current manager";
    EXPECT_EQ(data.pObjects[3], dialog) << "<TempObject4>";
    // When opening, the statement's first value lands in variable 0 of the dialog; closing puts it
    // in variable 3 instead.
    EXPECT_EQ(dialog->m_variables[0], 4.0f);

    // Without a current manager, or with 0x20 and no 0x40, the full screen's.
    gcUIDialog* other = MakeDialog("Other");
    gcUI::s_pCurUI = nullptr;
    EXPECT_EQ(Eval(Action(other, gcDoUIShowDialog::kDefaultFlags)), 1.0f);
    EXPECT_TRUE(gcUI::s_fullscreenUI.IsDialogOpen(other));
    // The current manager is set again before the third dialog, so that the full screen's manager
    // is chosen there by the flags and not because there was no other.
    gcUI::s_pCurUI = &m_ui;
    gcUIDialog* third = MakeDialog("Third");
    EXPECT_EQ(Eval(Action(third, gcDoUIShowDialog::kFlagOpen | gcDoUIShowDialog::kFlagAllViewports)), 1.0f);
    EXPECT_TRUE(gcUI::s_fullscreenUI.IsDialogOpen(third));

    // No dialog, or a fade without its material: 0.0 and the slot cleared; a slot past the ten stores nothing.
    gcDoUIShowDialog* missing = Action(nullptr, gcDoUIShowDialog::kDefaultFlags);
    missing->bStoreResult = true;
    missing->nResultSlot = 3;
    // data still holds the dialog of the first run in slot 3, so a null afterwards shows that the
    // failing statement cleared the slot and did not merely leave it alone.
    EXPECT_EQ(Run(missing, data), 0.0f);
    EXPECT_EQ(data.pObjects[3], nullptr);
    gcDoUIShowDialog* fade = Action(MakeDialog("Faded"), gcDoUIShowDialog::kDefaultFlags);
    // The kind alone is enough for the refusal: the test adds no own-transition flag, and with no
    // fade material set the statement answers 0.0.
    fade->nTransitionKind = gcUIDialog::kTransitionFade;
    EXPECT_EQ(Eval(fade), 0.0f);
    gcDoUIShowDialog* farSlot = Action(MakeDialog("Far"), gcDoUIShowDialog::kDefaultFlags);
    farSlot->bStoreResult = true;
    farSlot->nResultSlot = 12;
    // New stack data, so an entry that is not null could have come from this run alone. The answer
    // stays 1.0, because a slot number out of range spoils the storing and not the opening.
    gcEventStackData untouched;
    EXPECT_EQ(Run(farSlot, untouched), 1.0f);
    for (cBase* object : untouched.pObjects) {
        EXPECT_EQ(object, nullptr);
    }
}

TEST_F(gcDoUIShowDialogTest, CloseAllOverViewportsSparesInactiveOnesAndClosingHandsTheFirstValue)
{
    gcViewport::s_viewports[0].m_bActive = true;
    gcViewport::s_viewports[1].m_bActive = false;
    gcUIDialog* active = MakeDialog("Active");
    gcUIDialog* inactive = MakeDialog("Inactive");
    gcUIDialog* full = MakeDialog("Full");
    // The dialogs are opened through the managers directly, with no opening statement, so that the
    // close-all statement is the first one to run in this test.
    gcViewport::s_viewports[0].GetUI().OpenDialog(active, nullptr, cHandle(), cHandle(), 0, 0, 0);
    gcViewport::s_viewports[1].GetUI().OpenDialog(inactive, nullptr, cHandle(), cHandle(), 0, 0, 0);
    gcUI::s_fullscreenUI.OpenDialog(full, nullptr, cHandle(), cHandle(), 0, 0, 0);
    // Close-all needs no dialog, so the statement names none. With the viewport flag it covers the
    // active viewports and the full screen, but the dialog of the inactive viewport stays open.
    EXPECT_EQ(Eval(Action(nullptr, gcDoUIShowDialog::kFlagCloseAll | gcDoUIShowDialog::kFlagAllViewports)), 1.0f);
    EXPECT_FALSE(gcViewport::s_viewports[0].GetUI().IsDialogOpen(active));
    EXPECT_TRUE(gcViewport::s_viewports[1].GetUI().IsDialogOpen(inactive));
    EXPECT_FALSE(gcUI::s_fullscreenUI.IsDialogOpen(full));

    gcUIDialog* dialog = MakeDialog("Closing");
    m_ui.OpenDialog(dialog, nullptr, cHandle(), cHandle(), 0, 0, 0);
    // Flags of 0 make the statement a close of the dialog it names.
    gcDoUIShowDialog* close = Action(dialog, 0);
    SetNumber(close->firstValue, 7.0f);
    EXPECT_EQ(Eval(close), 1.0f);
    EXPECT_FALSE(m_ui.IsDialogOpen(dialog));
    EXPECT_EQ(dialog->m_variables[3], 7.0f);
    // Closing a dialog that is no longer open counts as done and answers 1.0, so a script can't
    // tell from the answer whether something was closed.
    EXPECT_EQ(Eval(close), 1.0f) << "nothing left to close";
}

TEST_F(gcDoUIShowDialogTest, TheDialogTakesTheActionsTransitionFocusRuleAndKeptValues)
{
    gcUIDialog* dialog = MakeDialog("Slide");
    dialog->m_nTransitionKind = gcUIDialog::kTransitionNone;
    gcDoUIShowDialog* open = Action(dialog, gcDoUIShowDialog::kDefaultFlags | gcDoUIShowDialog::kFlagOwnTransition |
                                                gcDoUIShowDialog::kFlagNoFocus);
    open->nTransitionKind = gcUIDialog::kTransitionSlide;
    SetNumber(open->transitionTime, 1.0f);
    SetNumber(open->secondValue, 5.0f);
    EXPECT_EQ(Eval(open), 1.0f);
    EXPECT_EQ(dialog->m_nTransitionKindInUse, gcUIDialog::kTransitionSlide);
    EXPECT_EQ(dialog->m_nTransitionStage, 1);
    // Transition times are given in seconds and kept in ticks, 600 to the second: 1.0 becomes 600.
    EXPECT_EQ(static_cast<int>(dialog->m_duration), 600);
    EXPECT_NE(dialog->m_nRunTimeFlags & gcUIDialog::kRunOpenedWithoutFocus, 0u);
    EXPECT_EQ(dialog->m_variables[1], 5.0f);
    // The statement's kind goes into the in-use field for this showing, while the dialog's own
    // field is left alone, so a later opening without a statement finds the old setting.
    EXPECT_EQ(dialog->m_nTransitionKind, gcUIDialog::kTransitionNone) << "the dialog's own settings stay";

    // The dialog's own-transition flag keeps its own settings; the keep flag keeps its values.
    gcUIDialog* own = MakeDialog("Own");
    own->m_nFlags |= gcUIDialog::kFlagOwnTransition;
    gcDoUIShowDialog* keep = Action(own, gcDoUIShowDialog::kDefaultFlags | gcDoUIShowDialog::kFlagOwnTransition |
                                             gcDoUIShowDialog::kFlagKeepValues);
    keep->nTransitionKind = gcUIDialog::kTransitionOpacity;
    SetNumber(keep->transitionTime, 1.0f);
    SetNumber(keep->firstValue, 9.0f);
    // Set before the run to a value other than the statement's 9.0, so that an overwrite would
    // show. Without the keep flag the first value would land in this very variable.
    own->m_variables[0] = 3.0f;
    EXPECT_EQ(Eval(keep), 1.0f);
    EXPECT_EQ(own->m_nTransitionStage, 0) << "kind 0 of its own";
    // A transition of kind 0 is over at once: stage 0 and full progress straight after opening,
    // although the statement asked for one second of opacity.
    EXPECT_EQ(own->m_progress, 1.0f);
    EXPECT_EQ(own->m_variables[0], 3.0f);
}

// The fade material is data: an object of another class there is no material for the screen fader.
TEST_F(gcDoUIShowDialogTest, AFadeMaterialOfAnotherClassFadesWithNone)
{
    gcUIDialog* dialog = MakeDialog("Fade");
    gcDoUIShowDialog* open = Action(dialog, gcDoUIShowDialog::kDefaultFlags | gcDoUIShowDialog::kFlagOwnTransition);
    open->nTransitionKind = gcUIDialog::kTransitionFade;
    // A valid handle to an object that exists but is no material. An empty handle would fail for a
    // simpler reason and leave the class check untried.
    open->fadeMaterial = cHandle(dialog);
    SetNumber(open->transitionTime, 1.0f);
    EXPECT_EQ(Eval(open), 0.0f) << "a fade without a material opens nothing";
    EXPECT_FALSE(m_ui.IsDialogOpen(dialog));
    EXPECT_EQ(m_ui.GetScreenFader().m_material.GetWord(), 0u) << "a dialog was handed on as a material";

    // A transition that takes the action's settings hands the fader no such material either.
    dialog->m_pUI = &m_ui;
    // The statement refused to open the dialog, so the state an opening would have left is put in
    // by hand. That lets TransitionStart take the statement's settings and reach the fader on its
    // own path.
    dialog->m_pOpeningAction = open;
    EXPECT_TRUE(dialog->TransitionStart(1, true));
    EXPECT_EQ(dialog->m_nTransitionKindInUse, gcUIDialog::kTransitionFade);
    EXPECT_EQ(m_ui.GetScreenFader().m_material.GetWord(), 0u) << "a dialog was handed on as a material";
    // The pointers set by hand are taken back, since no manager holds this dialog and the
    // statement is deleted before it.
    dialog->m_pOpeningAction = nullptr;
    dialog->m_pUI = nullptr;
}

TEST_F(gcDoUIShowDialogTest, TheActionsEventsRunWhenShownAndHiddenOpeningFirst)
{
    gcUIDialog* dialog = MakeDialog("Events");
    gcDoUIShowDialog* open = Action(dialog, gcDoUIShowDialog::kDefaultFlags);
    Event(open, open->m_pShownEvent, 1);
    Event(open, open->m_pHiddenEvent, 2);
    gcDoUIShowDialog* close = Action(dialog, 0);
    Event(close, close->m_pHiddenEvent, 3);
    // Empties the log, so that what follows is due to the runs below. No Update is needed in this
    // test: both events run within Eval.
    Tags();
    Eval(open);
    EXPECT_EQ(Tags(), std::vector<int>({1}));
    Eval(close);
    // Hiding runs two events: first the one the opening statement left with the dialog, tag 2,
    // then that of the closing statement, tag 3.
    EXPECT_EQ(Tags(), std::vector<int>({2, 3}));
}

TEST_F(gcDoUIShowDialogTest, AReopenDropsTheHiddenEventOfTheCloseItCancels)
{
    gcUIDialog* dialog = MakeDialog("Menu");
    dialog->m_nTransitionKind = gcUIDialog::kTransitionOpacity;
    auto* seconds = new (&m_pool) gcValNumber(dialog);
    seconds->SetValue(1.0f);
    // One second is 600 ticks. The test needs a closing that takes time, because a reopen can
    // cancel a close only while its transition is still running.
    dialog->m_durationValue.Set(seconds);
    gcDoUIShowDialog* open = Action(dialog, gcDoUIShowDialog::kDefaultFlags);
    gcDoUIShowDialog* quit = Action(dialog, 0);
    Event(quit, quit->m_pHiddenEvent, 1);
    gcDoUIShowDialog* plain = Action(dialog, 0);
    gcDoUIShowDialog* back = Action(dialog, 0);
    Event(back, back->m_pHiddenEvent, 3);
    auto reopen = [&] {
        ASSERT_EQ(m_ui.OpenDialog(dialog, open, cHandle(), cHandle(), 0, 0, 0), dialog);
        // Four steps of 300 make 1200 ticks, twice the transition, so the dialog is fully shown
        // when the lambda ends. A failed ASSERT in here leaves the lambda, not the test.
        for (int i = 0; i < 4; ++i) {
            m_ui.Update(300);
        }
    };
    auto halfClose = [&](const gcDoUIShowDialog* action) {
        // With true as the last argument the close plays its transition. After 300 of the 600
        // ticks the dialog is still open, in the state in which a reopen or a second close can
        // reach it.
        ASSERT_TRUE(m_ui.CloseDialog(dialog, action, nullptr, true));
        m_ui.Update(300);
        ASSERT_TRUE(m_ui.IsDialogOpen(dialog)) << "still closing";
    };
    reopen();

    // Quitting is called off by a reopen; a later close of its own never runs it.
    halfClose(quit);
    reopen();
    Tags();
    halfClose(plain);
    m_ui.Update(600);
    EXPECT_FALSE(m_ui.IsDialogOpen(dialog));
    // The plain close runs to its end, yet tag 1 stays away: the reopen dropped the event of the
    // quit it cancelled. Had it stayed with the dialog, it would have run here, at a close that
    // has nothing to do with it.
    EXPECT_TRUE(Tags().empty()) << "the cancelled close's event ran";

    // A close with its own event, asked again by one without: its event runs once.
    reopen();
    halfClose(back);
    // The second request comes while the first close is under way and brings no event. It must not
    // wipe out the one that is waiting.
    ASSERT_TRUE(m_ui.CloseDialog(dialog, plain, nullptr, true));
    m_ui.Update(600);
    EXPECT_FALSE(m_ui.IsDialogOpen(dialog));
    reopen();
    m_ui.CloseDialog(dialog, plain, nullptr, true);
    m_ui.Update(600);
    EXPECT_FALSE(m_ui.IsDialogOpen(dialog));
    // The log covers two complete closings since it was last emptied. A single 3 means the event
    // ran at the first and was not kept for the second.
    EXPECT_EQ(Tags(), std::vector<int>({3}));
}

TEST_F(gcDoUIShowDialogTest, ADialogClosedByItsShownMessageRunsNothingOfThatShowing)
{
    gcUIDialog* dialog = MakeDialog("Brief");
    gcDoUIShowDialog* open = Action(dialog, gcDoUIShowDialog::kDefaultFlags);
    Event(open, open->m_pShownEvent, 1);
    Note(On(dialog->GetOwnHandlers(), gcStateMessages::kUIUpdateUI), 26);
    tNote* shown = Note(On(dialog->GetOwnHandlers(), gcStateMessages::kUIShown), 22);
    // With false as the last argument the dialog closes at once, so it is gone while the shown
    // message is still being handled.
    auto close = [&] { m_ui.CloseDialog(dialog, nullptr, nullptr, false); };
    struct Case
    {
        const char* what;
        bool reopen;
        std::vector<int> tags;
    };
    // Opened again inside the handler, the new showing runs in full and the first adds nothing after it.
    const Case cases[] = {
        {"closed", false, {22}},
        {"closed and opened again", true, {22, 22, 1, 26, 26}},
    };
    for (const Case& c : cases) {
        bool done = false;
        shown->m_do = [&] {
            if (!done) {
                // Set before the calls below, because opening the dialog again runs this same
                // handler from within; without the guard it would close and open without end.
                done = true;
                close();
                if (c.reopen) {
                    m_ui.OpenDialog(dialog, open, cHandle(), cHandle(), 0, 0, 0);
                }
            }
        };
        Tags();
        m_ui.OpenDialog(dialog, open, cHandle(), cHandle(), 0, 0, 0);
        EXPECT_EQ(Tags(), c.tags) << c.what;
        EXPECT_EQ(m_ui.IsDialogOpen(dialog), c.reopen) << c.what;
        // The function holds references to done and c, which end with this pass of the loop, so it
        // must be gone before the next showing.
        shown->m_do = nullptr;
        close();
    }
}

// A statement can go while the dialog it opened stays open: the spawned dialog whose script held it is freed
// once closed. The open dialog then runs on with its own settings and none of the statement's events.
TEST_F(gcDoUIShowDialogTest, AStatementThatGoesIsForgottenByTheDialogItOpened)
{
    gcUIDialog* dialog = MakeDialog("Kept");
    dialog->m_nTransitionKind = gcUIDialog::kTransitionNone;
    gcDoUIShowDialog* open = Action(dialog, gcDoUIShowDialog::kDefaultFlags | gcDoUIShowDialog::kFlagOwnTransition);
    open->nTransitionKind = gcUIDialog::kTransitionSlide;
    SetNumber(open->transitionTime, 1.0f);
    // Built by hand because the test compares the event's address with the one the dialog keeps.
    auto* hidden = new (&m_pool) gcEvent(open, "OnHidden");
    auto* note = new (&m_pool) tNote(hidden);
    note->m_tag = 7;
    hidden->GetStatements().Append(note);
    open->m_pHiddenEvent.Store(hidden);
    ASSERT_EQ(Eval(open), 1.0f);
    gcUI* ui = dialog->m_pUI;
    ASSERT_NE(ui, nullptr);
    ASSERT_EQ(dialog->m_pOpeningAction, open);
    ASSERT_EQ(dialog->m_pHiddenEvent, hidden);

    // Taken off the list first, because the test deletes the statement itself.
    m_actions.erase(std::find(m_actions.begin(), m_actions.end(), open));
    delete open;
    EXPECT_EQ(dialog->m_pOpeningAction, nullptr);
    EXPECT_EQ(dialog->m_pHiddenEvent, nullptr);

    Tags();
    // 1200 ticks, twice the statement's slide of one second, so that a dialog still using the
    // deleted statement's settings would be caught at it. The same number of steps after the close
    // leaves no transition unfinished.
    for (int i = 0; i < 4; ++i) {
        ui->Update(300);
    }
    ui->CloseDialog(dialog, nullptr, nullptr, true);
    for (int i = 0; i < 4; ++i) {
        ui->Update(300);
    }
    EXPECT_FALSE(ui->IsDialogOpen(dialog));
    EXPECT_TRUE(Tags().empty());
}

TEST_F(gcDoUIShowDialogTest, ObjectsOfAnotherClassInTheEventAndObjectSlotsLeaveThemEmptyAndTheRecordReads)
{
    // A number where the shown event belongs, a game where the first object's selector belongs.
    const cBase* game = gcGame::s_pGame;
    const ScriptObject gameRecord = [](ChunkFileWriter& w) {
        w.S32(static_cast<int32_t>(gcGame::Type()->GetTypeId()));
        // A record of the game's type with an empty block. The statement has to skip it by its
        // class without making the object, since a new game would take over gcGame::s_pGame.
        w.BeginBlock(34);
        w.EndBlock();
    };
    gcDoUIShowDialog* read =
        ReadAction(ShowDialogObject({.shownSlot = snowtools::NumberObject(3.0f), .firstObject = gameRecord}));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(gcGame::s_pGame, game) << "no game is made to become the current one";
    EXPECT_EQ(static_cast<gcEvent*>(read->m_pShownEvent), nullptr);
    EXPECT_EQ(static_cast<gcDesiredObject*>(read->m_pFirstObject), nullptr);
    ASSERT_NE(read->GetHiddenEvent(), nullptr);
    EXPECT_STREQ(read->GetHiddenEvent()->GetName(), "OnHidden");
    EXPECT_TRUE(read->bStoreResult) << "the fields after the slots are read in step";
    EXPECT_EQ(read->nResultSlot, 3u);

    gcUIDialog* dialog = MakeDialog("Foreign");
    // Filled beforehand, so that the null handle checked below shows that opening wrote the field
    // and didn't just leave it.
    dialog->m_firstObject = cHandle(dialog);
    read->dialog.m_record.nPrimary = gcDesiredObjectHelper::kHandle;
    read->dialog.m_record.hObject = cHandle(dialog);
    read->bStoreResult = false;
    EXPECT_EQ(Eval(read), 1.0f);
    EXPECT_TRUE(m_ui.IsDialogOpen(dialog));
    EXPECT_EQ(dialog->m_firstObject, cHandle()) << "no selector: a null handle";
    EXPECT_EQ(dialog->m_pShownEvent, nullptr);
}

TEST_F(gcDoUIShowDialogTest, AFadeMaterialNamingAnotherClassReadsAsNone)
{
    // A factory behind the pool, holding a material and an enumeration the reference can find.
    gcLoadingScreen* factory = new (&m_pool) gcLoadingScreen(nullptr);
    ASSERT_NE(factory, nullptr);
    constexpr cGUID kMaterial{0x4D415400, 1};
    constexpr cGUID kEnumeration{0x454E5500, 1};
    eMaterial* material = new (&m_pool) eOnePassModelMtl(nullptr);
    gcEnumeration* enumeration = new (&m_pool) gcEnumeration(nullptr);
    ASSERT_TRUE(factory->FindGroup(eMaterial::Type())->AddObject(material, kMaterial, false, false));
    ASSERT_TRUE(factory->FindGroup(gcEnumeration::Type())->AddObject(enumeration, kEnumeration, false, false));

    // The fade draws with the material as it stands: an enumeration there reads as none.
    const auto ref = [](const cType* type, const cGUID& guid) {
        snowtools::EntityRef r;
        r.type = static_cast<int16_t>(type->GetTypeId());
        r.high = guid.m_high;
        r.low = guid.m_low;
        return r;
    };
    gcDoUIShowDialog* foreign =
        ReadAction(ShowDialogObject({.fadeMaterial = ref(gcEnumeration::Type(), kEnumeration)}));
    ASSERT_NE(foreign, nullptr);
    EXPECT_EQ(foreign->fadeMaterial.Get(), nullptr);
    // The wrong reference is dropped without failing the read, and the result slot after it still
    // arrives as 3.
    EXPECT_EQ(foreign->nResultSlot, 3u) << "the fields after the material are read in step";
    gcDoUIShowDialog* own = ReadAction(ShowDialogObject({.fadeMaterial = ref(eMaterial::Type(), kMaterial)}));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->fadeMaterial.Get(), material);

    // Deleted here and not in TearDown, because the factory with the material that one of them
    // names goes next. The list is emptied so that TearDown doesn't delete them again.
    for (gcDoUIShowDialog* action : m_actions) {
        delete action;
    }
    m_actions.clear();
    delete factory;
}

TEST_F(gcDoUIShowDialogTest, AFullStackStillGivesOneWithNoResultAndCopiesOwnTheirEvents)
{
    for (int i = 0; i < gcUI::kMaxDialogs; ++i) {
        m_ui.OpenDialog(MakeDialog("Filler"), nullptr, cHandle(), cHandle(), 0, 0, 0);
    }
    gcDoUIShowDialog* open = Action(MakeDialog("Late"), gcDoUIShowDialog::kDefaultFlags);
    open->bStoreResult = true;
    open->nResultSlot = 0;
    gcEventStackData data;
    // The slot holds an object before the run, so the null afterwards is the statement's doing. A
    // full stack differs from a missing dialog in the answer alone: 1.0 here, 0.0 there, and the
    // slot is cleared both times.
    data.pObjects[0] = open;
    EXPECT_EQ(Run(open, data), 1.0f);
    EXPECT_EQ(data.pObjects[0], nullptr);

    gcDoUIShowDialog* read = ReadAction(ShowDialogObject({.version = 12, .kind = 4}));
    ASSERT_NE(read, nullptr);
    auto* copy = static_cast<gcDoUIShowDialog*>(read->Copy(&m_pool, nullptr));
    ASSERT_NE(copy, nullptr);
    m_actions.push_back(copy);
    // Original and copy each delete their events and values, so a shared pointer would be freed
    // twice. That is why the addresses are compared as well as the contents.
    EXPECT_NE(copy->GetShownEvent(), read->GetShownEvent());
    ASSERT_NE(copy->GetHiddenEvent(), nullptr);
    EXPECT_STREQ(copy->GetHiddenEvent()->GetName(), "OnHidden");
    EXPECT_EQ(copy->nTransitionKind, 4u);
    EXPECT_EQ(copy->slideEnd.x, 10.0f);
    ASSERT_NE(copy->transitionTime.Get(), nullptr);
    EXPECT_NE(copy->transitionTime.Get(), read->transitionTime.Get());
    EXPECT_EQ(copy->transitionTime.Get()->Evaluate(), 0.5f);
}

} // namespace
