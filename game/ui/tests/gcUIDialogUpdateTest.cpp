// The dialog's messages and update: the first-update message, the update and user-interface update
// messages with the time open, which dialog counts as focused, and the confirm and back inputs with
// the game's global events.

#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputKeyboard.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/core/gcMessageHandler.h"
#include "game/ui/tests/UITestSupport.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using TagList = std::vector<int>;
using Msg = gcStateMessages;

// Several of these tests write to state that outlives the fixture: the full-screen manager, the
// game's confirm and back events, the static input states and the default controller. TearDown has
// to put back whatever a test touches there, or the next test starts with stray dialogs, notes or
// presses.
class gcUIDialogUpdateTest : public UITest
{
protected:
    void TearDown() override
    {
        // Closing comes before freeing so that any dialog the closing queues is freed here as
        // well. m_ui is left to the base class.
        gcUI::s_fullscreenUI.CloseAllDialogs();
        gcUI::s_fullscreenUI.FreeQueuedDialogs();
        for (gcEvent* event : {&m_game.GetEvent(gcGame::kEventUIConfirm), &m_game.GetEvent(gcGame::kEventUIBack)}) {
            // GameNote places its notes in the fixture's m_scriptPool, so the events must let go
            // of them before the base TearDown and the end of the fixture.
            event->GetStatements().DeleteExpressions();
        }
        eInputKeyboard::s_state.Reset();
        for (eInputJoystick::eInputState& remote : eInputJoystick::s_state) {
            remote.Reset();
        }
        // With -1 a press on any remote counts; a controller number left here would make later
        // tests ignore the other remotes.
        gcPlayer::s_nDefaultController = -1;
        UITest::TearDown();
    }
    // Opens on m_ui unless another manager is given. The check is an EXPECT because the fatal
    // ASSERT macros cannot be used in a function that returns a value.
    gcUIDialog* Open(gcUIDialog* dialog, gcUI* ui = nullptr)
    {
        gcUI& on = ui != nullptr ? *ui : m_ui;
        EXPECT_EQ(on.OpenDialog(dialog, nullptr, cHandle(), cHandle(), 0, 0, 0), dialog);
        return dialog;
    }
    // A handler of message n on the dialog that notes tag (and answers result when given).
    gcMessageHandler* Noting(gcUIDialog* dialog, int n, int tag)
    {
        gcMessageHandler* h = On(dialog->GetOwnHandlers(), n);
        Note(h, tag);
        return h;
    }
    // A note in the game's event.
    void GameNote(gcGame::eEvent which, int tag)
    {
        gcEvent& event = m_game.GetEvent(which);
        auto* note = new (&m_scriptPool) tNote(&event);
        note->m_tag = tag;
        // The note is appended to the event's own statements, so it is logged whenever the event
        // runs, whichever dialog led to it.
        event.GetStatements().Append(note);
    }
    // float argument 0 of every note with tag.
    std::vector<float> Args(int tag) const
    {
        // Reads the log without emptying it, unlike Tags(), which takes the entries out. Call Args
        // before Tags when both are needed for the same updates.
        std::vector<float> args;
        for (const tNoteEntry& e : tNote::s_log) {
            if (e.tag == tag) {
                args.push_back(e.arg0);
            }
        }
        return args;
    }
};

TEST_F(gcUIDialogUpdateTest, TheFirstUpdateComesOnceAndTheUpdatesCarryTheTimeOpen)
{
    gcUIDialog* dialog = MakeDialog();
    Noting(dialog, Msg::kFirstUpdate, 12);
    Noting(dialog, Msg::kUIUpdate, 27);
    Noting(dialog, Msg::kUIUpdateUI, 26);
    Open(dialog);
    // Showing and focusing it ran user-interface updates.
    EXPECT_EQ(Tags(), (TagList{26, 26}));

    // Not while the opening transition still runs.
    dialog->m_remainingTime = 5;
    // An update of 0 ticks leaves the time open at 0, so the sums below still start from nothing.
    // The update message 27 goes out even while the first-update message is held back.
    dialog->Update(0);
    EXPECT_EQ(Tags(), (TagList{27, 26}));
    dialog->m_remainingTime = 0;

    for (int dt : {60, 0, 30, 0}) {
        dialog->Update(dt);
    }
    EXPECT_EQ(Args(12).size(), 1u);
    // The messages carry the time open before the update's own ticks are added, at 600 ticks a
    // second. The update of 60 sends 0, the next sends 60 / 600 = 0.1, the update of 30 still
    // sends 0.1, and the last sends 90 / 600 = 0.15.
    const std::vector<float> expected = {0.0f, 0.1f, 0.1f, 0.15f};
    ASSERT_EQ(Args(27).size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(Args(27)[i], expected[i], 1e-6f) << i;
        EXPECT_NEAR(Args(26)[i], expected[i], 1e-6f) << i;
    }
    // The oldest entry is the first-update note, since the log was emptied just before the loop.
    // It recorded the current dialog and manager as they stood while the handler ran.
    ASSERT_FALSE(tNote::s_log.empty());
    EXPECT_EQ(tNote::s_log[0].receiver, dialog);
    EXPECT_EQ(tNote::s_log[0].curDialog, dialog);
    EXPECT_EQ(tNote::s_log[0].curUI, &m_ui);
    EXPECT_EQ(gcUIDialog::s_pCurDialog, nullptr) << "restored";
    EXPECT_EQ(dialog->m_timeOpen, 90);
    Tags();

    // Showing again brings the first update once more.
    dialog->OnShown(true);
    // Two updates, because one alone would not show that the message is spent again after its
    // second sending.
    dialog->Update(1);
    dialog->Update(1);
    EXPECT_EQ(Args(12).size(), 1u);

    // Without an update handler the update message is not sent at all.
    gcUIDialog* quiet = MakeDialog("Quiet");
    gcMessageHandler* empty = On(quiet->GetOwnHandlers(), Msg::kUIUpdate);
    Noting(quiet, Msg::kUIUpdateUI, 26);
    EXPECT_TRUE(quiet->IsUpdateEmpty(false));
    EXPECT_FALSE(quiet->IsUpdateEmpty(true));
    // A handler of this kind counts although it holds no statements. The kind goes back to
    // kRunEvent before the dialog opens, so that the updates below meet a handler that counts as
    // empty.
    empty->nKind = gcMessageHandler::kHandled;
    EXPECT_FALSE(quiet->IsUpdateEmpty(false)) << "kind 2 counts";
    empty->nKind = gcMessageHandler::kRunEvent;
    Open(quiet);
    Tags();
    quiet->Update(1);
    quiet->Update(1);
    EXPECT_EQ(Tags(), (TagList{26, 26}));
    // The empty handler holds no note, so the tags alone could not tell an unsent message from one
    // sent to it. The run-time flag is what shows the difference.
    EXPECT_NE(quiet->m_nRunTimeFlags & gcUIDialog::kRunNoUpdateHandler, 0u);
}

TEST_F(gcUIDialogUpdateTest, OnlyTheFocusedDialogGetsTheUpdateAndTheInput)
{
    GameNote(gcGame::kEventUIConfirm, 99);
    gcUIDialog* below = MakeDialog("Below");
    gcUIDialog* top = MakeDialog("Top");
    // Opened in this order, the second dialog ends up above the first and holds the focus.
    for (gcUIDialog* d : {below, top}) {
        Noting(d, Msg::kUIUpdate, 27);
        Noting(d, Msg::kUIUpdateUI, 26);
        Noting(d, Msg::kUIConfirm, 20);
        Open(d);
    }
    Tags();
    // Pressed before the unfocused dialog updates, so that dialog has an input to ignore. The
    // press is still there for the focused one afterwards.
    eInputJoystick::s_state[1].m_buttons[30].m_pressed = true;
    below->Update(1);
    EXPECT_EQ(Tags(), (TagList{26})) << "not the focused dialog";
    top->Update(1);
    // The order within a focused update: the update message, the dialog's confirm, the game's
    // confirm event because the dialog did not answer, and last the user-interface update.
    EXPECT_EQ(Tags(), (TagList{27, 20, 99, 26}));
    EXPECT_EQ(top->m_timeOpen, 1);
    EXPECT_EQ(below->m_timeOpen, 1) << "time passes for every dialog";

    // A pausing dialog focused on the full-screen interface takes the focused treatment away.
    gcUIDialog* pause = MakeDialog("Pause");
    pause->m_nFlags |= gcUIDialog::kFlagPausesGame;
    Noting(pause, Msg::kUIUpdate, 127);
    Open(pause, &gcUI::s_fullscreenUI);
    top->Update(1);
    EXPECT_EQ(Tags(), (TagList{26}));
    pause->Update(1);
    EXPECT_EQ(Tags(), (TagList{127}));
    // The dialog stays open and only its flag changes, which shows that the flag is looked at
    // during each update and not just at opening.
    pause->m_nFlags &= ~gcUIDialog::kFlagPausesGame;
    // (Opening refreshed the input.)
    eInputJoystick::s_state[1].m_buttons[30].m_pressed = true;
    top->Update(1);
    EXPECT_EQ(Tags(), (TagList{27, 20, 99, 26})) << "a full-screen dialog that does not pause";

    // A closing dialog is not updated at all.
    top->m_nRunTimeFlags |= gcUIDialog::kRunClosing;
    top->Update(1);
    EXPECT_TRUE(Tags().empty());
    top->m_nRunTimeFlags &= ~gcUIDialog::kRunClosing;
}

TEST_F(gcUIDialogUpdateTest, AFirstUpdateThatOpensADialogAboveEndsTheFocusedUpdate)
{
    gcUIDialog* first = MakeDialog("First");
    gcUIDialog* next = MakeDialog("Next");
    // The new dialog takes the focus in the middle of the update. The focused part stops there, so
    // 27 is not sent, but 26 still follows because unfocused dialogs get it too.
    Note(On(first->GetOwnHandlers(), Msg::kFirstUpdate), 12)->m_do = [this, next]() { Open(next); };
    Noting(first, Msg::kUIUpdate, 27);
    Noting(first, Msg::kUIUpdateUI, 26);
    Open(first);
    Tags();
    first->Update(1);
    EXPECT_EQ(Tags(), (TagList{12, 26}));
    first->Update(1);
    EXPECT_EQ(Tags(), (TagList{26}));
}

TEST_F(gcUIDialogUpdateTest, ConfirmAndBackGoToTheControlTheGroupTheDialogThenTheGame)
{
    // An answer of 1 ends the chain at whoever gave it, and 0 lets it go on. The group is asked
    // only if passOn has the message's bit: 0x2 for confirm, 0x4 for back. In flags, 0x20 keeps
    // confirm from the game's event and 0x40 does the same for back. Tag 3 stands in no expected
    // list: a sibling of the focused control is never asked.
    struct Case
    {
        const char* what;
        float control;
        unsigned int passOn;
        float dialog;
        unsigned int flags;
        TagList confirm;
        TagList back;
    };
    // Tags: the control 1, its group 2, the group's other child 3, the dialog 4, the game's event 5.
    const Case cases[] = {
        {"the control answers", 1.0f, 0x6, 0.0f, 0, {1}, {1}},
        {"nobody answers", 0.0f, 0, 0.0f, 0, {1, 4, 5}, {1, 4, 5}},
        {"the group hears it too", 0.0f, 0x6, 0.0f, 0, {1, 2, 4, 5}, {1, 2, 4, 5}},
        {"only confirm passes on", 0.0f, 0x2, 0.0f, 0, {1, 2, 4, 5}, {1, 4, 5}},
        {"the dialog answers", 0.0f, 0, 1.0f, 0, {1, 4}, {1, 4}},
        {"no confirm event", 0.0f, 0, 0.0f, 0x20, {1, 4}, {1, 4, 5}},
        {"no back event", 0.0f, 0, 0.0f, 0x40, {1, 4, 5}, {1, 4}},
    };
    GameNote(gcGame::kEventUIConfirm, 5);
    GameNote(gcGame::kEventUIBack, 5);
    for (const Case& c : cases) {
        gcUIDialog* dialog = MakeDialog(c.what);
        dialog->m_nFlags |= c.flags;
        gcUIWidgetGroup* group = AddGroup(dialog, 1, 2);
        tWidget* control = AddWidget(dialog, 0, group);
        tWidget* other = AddWidget(dialog, 1, group);
        group->m_nGroupFlags |= c.passOn;
        for (int n : {Msg::kUIConfirm, Msg::kUIBack}) {
            Note(On(control->GetOwnHandlers(), n), 1, c.control);
            Note(On(group->GetOwnHandlers(), n), 2, 0.0f);
            Note(On(other->GetOwnHandlers(), n), 3, 0.0f);
            Note(On(dialog->GetOwnHandlers(), n), 4, c.dialog);
        }
        dialog->m_focusedControl = control->GetHandle();
        Open(dialog);
        gcEventParams params;
        dialog->MakeEventParams(&params);
        Tags();
        dialog->HandleOnConfirm(params);
        EXPECT_EQ(Tags(), c.confirm) << c.what;
        dialog->HandleOnBack(params);
        EXPECT_EQ(Tags(), c.back) << c.what;
        // Closed without a transition, so it is gone before the next case opens its own dialog.
        m_ui.CloseDialog(dialog, nullptr, nullptr, false);
    }

    // Without a focused control the dialog is asked first; a closing dialog not at all.
    gcUIDialog* bare = MakeDialog("Bare");
    Note(On(bare->GetOwnHandlers(), Msg::kUIConfirm), 4, 0.0f);
    Open(bare);
    gcEventParams params;
    bare->MakeEventParams(&params);
    bare->HandleOnConfirm(params);
    EXPECT_EQ(Tags(), (TagList{4, 5}));
    bare->m_nRunTimeFlags |= gcUIDialog::kRunClosing;
    bare->HandleOnConfirm(params);
    bare->HandleOnBack(params);
    EXPECT_TRUE(Tags().empty());
    bare->m_nRunTimeFlags &= ~gcUIDialog::kRunClosing;
}

TEST_F(gcUIDialogUpdateTest, AHandlerThatClosesTheDialogEndsItsUpdateThere)
{
    // Tags: the first update 12, the update 27, the control's confirm 1, its group's 2, the dialog's 4,
    // the game's 5, the user-interface update 26. The handler with the closer's tag closes the dialog.
    struct Case
    {
        const char* what;
        int closer;
        TagList heard;
    };
    // Each shorter list is the first one cut off right after the closer's tag. Even the
    // user-interface update 26 is missing, whereas a dialog that merely loses the focus during its
    // update still gets it.
    const Case cases[] = {
        {"nobody closes it", 0, {12, 27, 1, 2, 4, 5, 26}},
        {"the first update", 12, {12}},
        {"the update", 27, {12, 27}},
        {"the control's confirm", 1, {12, 27, 1}},
        {"the group's confirm", 2, {12, 27, 1, 2}},
        {"the dialog's confirm", 4, {12, 27, 1, 2, 4}},
    };
    GameNote(gcGame::kEventUIConfirm, 5);
    for (const Case& c : cases) {
        gcUIDialog* dialog = MakeDialog(c.what);
        gcUIWidgetGroup* group = AddGroup(dialog, 1, 1);
        tWidget* control = AddWidget(dialog, 0, group);
        // Without this flag the group would not hear the confirm, and the case that closes from
        // tag 2 would never close anything.
        group->m_nGroupFlags |= gcUIWidgetGroup::kGroupPassConfirm;
        // Each entry pairs a handler array with a message and the tag to note. The order of the
        // table does not matter, as the dialog's update decides when each handler runs.
        const std::pair<gcUIWidget::HandlerArray*, std::pair<int, int>> notes[] = {
            {&dialog->GetOwnHandlers(), {Msg::kFirstUpdate, 12}}, {&dialog->GetOwnHandlers(), {Msg::kUIUpdate, 27}},
            {&control->GetOwnHandlers(), {Msg::kUIConfirm, 1}},   {&group->GetOwnHandlers(), {Msg::kUIConfirm, 2}},
            {&dialog->GetOwnHandlers(), {Msg::kUIConfirm, 4}},    {&dialog->GetOwnHandlers(), {Msg::kUIUpdateUI, 26}},
        };
        for (const auto& [handlers, what] : notes) {
            // All of them answer 0, so no answer cuts the chain short and only the closing can.
            tNote* note = Note(On(*handlers, what.first), what.second, 0.0f);
            if (what.second == c.closer) {
                note->m_do = [this, dialog] { m_ui.CloseDialog(dialog, nullptr, nullptr, false); };
            }
        }
        dialog->m_focusedControl = control->GetHandle();
        Open(dialog);
        // Enter, pressed after the opening took the presses it found.
        eInputKeyboard::s_state.m_keys[61].m_pressed = true;
        Tags();
        dialog->Update(1);
        EXPECT_EQ(Tags(), c.heard) << c.what;
        EXPECT_EQ(m_ui.IsDialogOpen(dialog), c.closer == 0) << c.what;
        // Only the case without a closer still has its dialog open at this point.
        m_ui.CloseDialog(dialog, nullptr, nullptr, false);
    }
}

TEST_F(gcUIDialogUpdateTest, TheInputsComeFromTheDialogsControllerAndTheKeyboard)
{
    gcUIDialog* dialog = MakeDialog();
    Noting(dialog, Msg::kUIConfirm, 20);
    Noting(dialog, Msg::kUIBack, 21);
    Open(dialog);
    // A remote or key of -1 means that none is pressed. With defaultController 0 a press on remote
    // 3 goes unheard, but the same press counts once the dialog takes its controller from its
    // first object, because it was opened with empty handles and has no such object.
    struct Case
    {
        const char* what;
        int remote;
        int button;
        int key;
        int defaultController;
        unsigned int flags;
        TagList heard;
    };
    const Case cases[] = {
        {"button 30 on any remote", 3, 30, -1, -1, 0, {20}},
        {"button 31", 0, 31, -1, -1, 0, {21}},
        {"Enter", -1, 0, 61, -1, 0, {20}},
        {"keypad Enter", -1, 0, 94, -1, 0, {20}},
        {"Escape", -1, 0, 1, -1, 0, {21}},
        {"another controller's button", 3, 30, -1, 0, 0, {}},
        {"the default controller's", 0, 30, -1, 0, 0, {20}},
        {"no entity: every remote", 3, 30, -1, 0, gcUIDialog::kFlagControllerFromFirstObject, {20}},
        {"a held button", 0, 1, -1, -1, 0, {}},
    };
    for (const Case& c : cases) {
        // One dialog serves all the cases, so the presses of the case before must go first, or
        // they would be heard again.
        eInputKeyboard::s_state.Reset();
        for (eInputJoystick::eInputState& remote : eInputJoystick::s_state) {
            remote.Reset();
        }
        if (c.remote >= 0) {
            eInputJoystick::s_state[c.remote].m_buttons[c.button].m_pressed = true;
        }
        if (c.key >= 0) {
            eInputKeyboard::s_state.m_keys[c.key].m_pressed = true;
        }
        gcPlayer::s_nDefaultController = c.defaultController;
        // Only the controller flag is replaced; the dialog's other flags stay as they were opened.
        dialog->m_nFlags = (dialog->m_nFlags & ~gcUIDialog::kFlagControllerFromFirstObject) | c.flags;
        Tags();
        dialog->Update(1);
        EXPECT_EQ(Tags(), c.heard) << c.what;
    }
}

} // namespace
