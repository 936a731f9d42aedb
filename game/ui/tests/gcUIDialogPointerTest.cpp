// The dialog's pointers: enter and leave along the tree, several pointers on one widget, the focus
// following the pointer, clicks that confirm, the button messages and the dialogs that take no pointers.

#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputMouse.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/core/gcMessageHandler.h"
#include "game/ui/tests/UITestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using TagList = std::vector<int>;
using Msg = gcStateMessages;
using W = gcUIWidget;
// Remotes are pointers 0 and up, matching their index in eInputJoystick::s_state, so the mouse
// takes -1. The same number reaches handlers as a float in the third argument of a button message.
constexpr int kMouse = -1;

// root: cell 0 group A (a1, a2), cell 1 group B (b1). Tags are widget number x 100 + message.
class gcUIDialogPointerTest : public UITest
{
protected:
    // Opens the dialog first and adds the notes afterwards, so each test starts with a shown tree
    // and an empty log.
    void SetUp() override
    {
        UITest::SetUp();
        m_dialog = MakeDialog();
        m_A = AddGroup(m_dialog, 1, 2, 0);
        m_B = AddGroup(m_dialog, 1, 1, 1);
        m_a1 = AddWidget(m_dialog, 0, m_A);
        m_a2 = AddWidget(m_dialog, 1, m_A);
        m_b1 = AddWidget(m_dialog, 0, m_B);
        ASSERT_EQ(m_ui.OpenDialog(m_dialog, nullptr, cHandle(), cHandle(), 0, 0, 0), m_dialog);
        ASSERT_TRUE(m_a1->GetWidgetFlag(W::kFlagEffectivelyShown)) << "an opened dialog's tree is shown";
        // n has to follow the order of Widgets(): A is 1 and b1 is 5. T() builds the expected tags
        // from the same numbers, so a1's note on message m is tagged 300 + m.
        int n = 1;
        for (W* w : Widgets()) {
            w->SetWidgetFlag(W::kFlagIgnoresPointers, false);
            for (int message : {Msg::kUIPointerEntered, Msg::kUIPointerLeft}) {
                Note(On(w->GetOwnHandlers(), message), n * 100 + message);
            }
            ++n;
        }
        // No test expects this tag. A leave message that travelled on up to the dialog would
        // therefore show as an extra entry and fail the exact list comparisons.
        Note(On(m_dialog->GetOwnHandlers(), Msg::kUIPointerLeft), 9900 + Msg::kUIPointerLeft);
        // Tags() hands back the log and empties it, so whatever the setup logged is dropped here.
        Tags();
    }
    // The input states are static and outlive the fixture. A remote left present or a button left
    // pressed would leak into the next test.
    void TearDown() override
    {
        eInputMouse::s_state.Reset();
        for (eInputJoystick::eInputState& remote : eInputJoystick::s_state) {
            remote.Reset();
        }
        gcPlayer::s_nDefaultController = -1;
        UITest::TearDown();
    }
    // The order is relied on twice: SetUp numbers the widgets by it, and the enter and leave cases
    // index into it. A widget's tag number is its index here plus one.
    std::vector<W*> Widgets() const { return {m_A, m_B, m_a1, m_a2, m_b1}; }
    // Tag of widget w (1 A, 2 B, 3 a1, 4 a2, 5 b1) and message.
    static int T(int w, int message) { return w * 100 + message; }
    // This frame's hit test: the pointer over w (or nothing), w marked pointed at.
    void Hit(int pointer, W* w)
    {
        // pNext holds one frame only. HandleMouse moves it into pOver and sets it back to null, so
        // a pointer that stays on a widget needs a new Hit before each frame, or it counts as
        // having left.
        m_dialog->GetPointer(pointer)->pNext = w;
        if (w != nullptr) {
            w->SetWidgetFlag(W::kFlagPointedAt, true);
        }
    }
    // Clears only the flags on the widgets. The pointer records are left as they are, since
    // HandleMouse consumes pNext itself.
    void ClearHits()
    {
        for (W* w : Widgets()) {
            w->SetWidgetFlag(W::kFlagPointedAt, false);
        }
    }
    // A remote's pointer counts only while the remote is present and its kPointerValid value is
    // set; taking away either one makes the pointer go away.
    static void UseRemote(int i)
    {
        eInputJoystick::s_state[i].m_present = true;
        eInputJoystick::s_state[i].m_buttons[eInputJoystick::kPointerValid].m_value = 1.0f;
    }
    // Leaves m_present and the kPointerValid value alone, so a remote set up by UseRemote goes on
    // pointing while its presses are wiped.
    static void ClearButtons()
    {
        for (eInput::eButtonState& b : eInputMouse::s_state.m_buttons) {
            b = eInput::eButtonState();
        }
        for (eInputJoystick::eInputState& remote : eInputJoystick::s_state) {
            remote.m_buttons[30] = eInput::eButtonState();
            remote.m_buttons[31] = eInput::eButtonState();
        }
    }

    gcUIDialog* m_dialog = nullptr;
    gcUIWidgetGroup* m_A = nullptr;
    gcUIWidgetGroup* m_B = nullptr;
    tWidget* m_a1 = nullptr;
    tWidget* m_a2 = nullptr;
    tWidget* m_b1 = nullptr;
};

// Each case starts from a pointer record written by hand, so one HandleMouse call shows the whole
// transition. Leaves run from the inside out, then enters from the outside in, and a group holding
// both ends hears nothing.
TEST_F(gcUIDialogPointerTest, EnterAndLeaveGoThroughTheGroupsBetween)
{
    constexpr int E = Msg::kUIPointerEntered;
    constexpr int L = Msg::kUIPointerLeft;
    struct Case
    {
        const char* what;
        int from; // index into Widgets(), -1 nothing
        int to;
        TagList tags;
    };
    // For example, 2 to 4 is a1 to b1: a1 and A are left, then B and b1 are entered, giving tag
    // numbers 3, 1, 2, 5. From 2 to 3 both ends lie in A, so A stays silent.
    const Case cases[] = {
        {"onto a widget", -1, 2, {T(1, E), T(3, E)}},
        {"to the sibling", 2, 3, {T(3, L), T(4, E)}},
        {"across groups", 2, 4, {T(3, L), T(1, L), T(2, E), T(5, E)}},
        {"off every widget", 2, -1, {T(3, L), T(1, L)}},
        {"from the group to its widget", 0, 2, {T(3, E)}},
        {"staying", 2, 2, {}},
    };
    const std::vector<W*> widgets = Widgets();
    for (const Case& c : cases) {
        gcUIDialog::gcPointer& record = *m_dialog->GetPointer(kMouse);
        // A new record drops the press and position of the case before. Setting pOver directly
        // then stands in for an earlier frame, without logging its enter messages.
        record = gcUIDialog::gcPointer();
        record.pOver = c.from >= 0 ? widgets[c.from] : nullptr;
        Hit(kMouse, c.to >= 0 ? widgets[c.to] : nullptr);
        eInputMouse::s_state.m_present = true;
        m_dialog->HandleMouse(kMouse);
        EXPECT_EQ(Tags(), c.tags) << c.what;
        EXPECT_EQ(record.pOver, c.to >= 0 ? widgets[c.to] : nullptr) << c.what;
        EXPECT_EQ(record.pNext, nullptr) << c.what;
        ClearHits();
    }
}

// With kFlagOneMouse set, each pointer is told separately, so two pointers give two enters and two
// leaves. With it clear, the widget hears only the first arrival and the last departure. The group
// needs the flag as well, because its messages are counted in the same way.
TEST_F(gcUIDialogPointerTest, TwoPointersOnOneWidgetEnterAndLeaveOnceUnlessEachCounts)
{
    constexpr int E = Msg::kUIPointerEntered;
    constexpr int L = Msg::kUIPointerLeft;
    eInputMouse::s_state.m_present = true;
    UseRemote(0);
    for (const bool each : {false, true}) {
        for (const bool sameFrame : {true, false}) {
            m_b1->SetWidgetFlag(W::kFlagOneMouse, each);
            m_B->SetWidgetFlag(W::kFlagOneMouse, each);
            // Arrive: both in one frame, or the mouse a frame earlier.
            Hit(kMouse, m_b1);
            if (sameFrame) {
                Hit(0, m_b1);
            }
            m_dialog->HandleMouse();
            if (!sameFrame) {
                // The mouse is hit again along with the remote. Without that it would leave b1 in
                // the very frame the remote arrives.
                Hit(kMouse, m_b1);
                Hit(0, m_b1);
                m_dialog->HandleMouse();
            }
            // The log has not been read since the first arrival, so in the two-frame variant this
            // covers both frames and the totals are the same as for a shared arrival.
            const TagList in = Tags();
            const auto count = [](const TagList& tags, int tag) { return std::count(tags.begin(), tags.end(), tag); };
            EXPECT_EQ(count(in, T(5, E)), each ? 2 : 1) << each << sameFrame;
            EXPECT_EQ(count(in, T(2, E)), each ? 2 : 1) << each << sameFrame;
            // Leave together.
            ClearHits();
            m_dialog->HandleMouse();
            const TagList out = Tags();
            EXPECT_EQ(count(out, T(5, L)), each ? 2 : 1) << each << sameFrame;
            EXPECT_EQ(count(out, T(2, L)), each ? 2 : 1) << each << sameFrame;
        }
    }
    // One stays: the other's leaving is not told.
    m_b1->SetWidgetFlag(W::kFlagOneMouse, false);
    m_B->SetWidgetFlag(W::kFlagOneMouse, false);
    Hit(kMouse, m_b1);
    Hit(0, m_b1);
    m_dialog->HandleMouse();
    Tags();
    // Only the remote is hit this time, so the mouse leaves b1 and B. The remote still over them
    // keeps both leaves from being told.
    Hit(0, m_b1);
    m_dialog->HandleMouse();
    EXPECT_TRUE(Tags().empty());
}

TEST_F(gcUIDialogPointerTest, FocusFollowsThePointerToTheOutermostFocusable)
{
    for (W* w : {static_cast<W*>(m_a1), static_cast<W*>(m_b1)}) {
        w->SetWidgetFlag(W::kFlagFocusable, true);
    }
    // b1 and its group are now both focusable, which makes the choice between them visible: the
    // search goes on past b1 and settles on B.
    m_B->SetWidgetFlag(W::kFlagFocusable, true);
    eInputMouse::s_state.m_present = true;
    struct Case
    {
        W* at;
        W* focused;
    };
    // The cases build on each other. a2 is reached while B still has the focus, so the null there
    // shows a focus being taken away, not just one that was never given.
    const Case cases[] = {
        {m_a1, m_a1},
        {m_b1, m_B},     // a focusable group takes it for its widget
        {m_a2, nullptr}, // nothing focusable up the tree: the focus goes
        {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        Hit(kMouse, c.at);
        m_dialog->HandleMouse(kMouse);
        EXPECT_EQ(m_dialog->GetFocusedControl(), c.focused) << (c.at != nullptr ? c.at->GetHandle().GetWord() : 0u);
        ClearHits();
    }
}

// HandleMouse returns whether the frame confirmed. A mouse press only stores the widget in
// pPressed, and the release confirms if the pointer is over that same widget: a1 then a1 confirms,
// a1 then a2 does not. Either way the release clears pPressed.
TEST_F(gcUIDialogPointerTest, ARemoteConfirmsOnThePressTheMouseOnTheReleaseOverTheSameWidget)
{
    UseRemote(1);
    eInputMouse::s_state.m_present = true;
    struct Frame
    {
        int pointer;
        W* at;
        bool pressed;
        bool released;
        bool confirms;
    };
    struct Case
    {
        const char* what;
        std::vector<Frame> frames;
    };
    const Case cases[] = {
        {"remote press", {{1, m_a1, true, false, true}, {1, m_a1, false, true, false}}},
        {"remote press on nothing", {{1, nullptr, true, false, false}}},
        {"mouse press and release", {{kMouse, m_a1, true, false, false}, {kMouse, m_a1, false, true, true}}},
        {"mouse released elsewhere", {{kMouse, m_a1, true, false, false}, {kMouse, m_a2, false, true, false}}},
        {"mouse release without press", {{kMouse, m_a1, false, true, false}}},
    };
    for (const Case& c : cases) {
        for (const Frame& f : c.frames) {
            // Pressed and released describe a single frame, so the previous frame's state has to
            // go before the next is set.
            ClearButtons();
            // The primary button is number 0 on the mouse and number 30 on a remote.
            eInput::eButtonState& primary = f.pointer == kMouse ? eInputMouse::s_state.m_buttons[0]
                                                                : eInputJoystick::s_state[f.pointer].m_buttons[30];
            primary.m_pressed = f.pressed;
            primary.m_released = f.released;
            Hit(f.pointer, f.at);
            EXPECT_EQ(m_dialog->HandleMouse(f.pointer), f.confirms) << c.what;
            ClearHits();
        }
        EXPECT_EQ(m_dialog->GetPointer(c.frames[0].pointer)->pPressed, nullptr) << c.what << ": the release ends it";
        if (c.frames.size() == 1 && c.frames[0].pressed) {
            m_dialog->GetPointer(c.frames[0].pointer)->pPressed = nullptr;
        }
    }
}

TEST_F(gcUIDialogPointerTest, ButtonMessagesGoUpFromTheWidgetOrToTheDialogWithThePointer)
{
    eInputMouse::s_state.m_present = true;
    UseRemote(2);
    // The order matters, as it is the order in which the messages are expected. The first eight
    // belong to the primary and secondary buttons, the two that a remote has here; the mouse sends
    // all thirteen.
    const int messages[] = {Msg::kUIPrimaryHeld,          Msg::kUIPrimaryPressed,         Msg::kUIPrimaryReleased,
                            Msg::kUIPrimaryDoublePressed, Msg::kUISecondaryHeld,          Msg::kUISecondaryPressed,
                            Msg::kUISecondaryReleased,    Msg::kUISecondaryDoublePressed, Msg::kUIThirdHeld,
                            Msg::kUIThirdPressed,         Msg::kUIThirdReleased,          Msg::kUIThirdDoublePressed,
                            Msg::kUIFourthPressed};
    // The group A and the dialog answer them all; a1 none, so its messages go on up to A.
    for (int m : messages) {
        Note(On(m_A->GetOwnHandlers(), m), 100 + m);
        Note(On(m_dialog->GetOwnHandlers(), m), 9900 + m);
    }
    // Puts a button in every state at once, so that a single frame produces its held, pressed,
    // released and double-pressed messages.
    auto every = [](eInput::eButtonState& b) {
        b.m_value = 1.0f;
        b.m_pressed = b.m_released = b.m_doubleTapped = true;
    };
    for (eInput::eButtonState& b : eInputMouse::s_state.m_buttons) {
        every(b);
    }
    every(eInputJoystick::s_state[2].m_buttons[30]);
    every(eInputJoystick::s_state[2].m_buttons[31]);

    // The mouse over a1 at (3, 4): every button message, in order, up from a1 (which has no handler) to A;
    // A's statements leave them unhandled, so the dialog gets each too.
    Hit(kMouse, m_a1);
    m_dialog->GetPointer(kMouse)->x = 3.0f;
    m_dialog->GetPointer(kMouse)->y = 4.0f;
    m_dialog->HandleMouse(kMouse);
    // The two enters come first, then an A and dialog pair for each of the thirteen messages, 28
    // entries in all. That makes log[2] the first button message, received by A.
    TagList want = {T(1, Msg::kUIPointerEntered), T(3, Msg::kUIPointerEntered)};
    for (int m : messages) {
        want.push_back(100 + m);
        want.push_back(9900 + m);
    }
    // Copied before Tags() empties the log, because the receivers and arguments are checked
    // afterwards.
    std::vector<tNoteEntry> log = tNote::s_log;
    EXPECT_EQ(Tags(), want);
    ASSERT_EQ(log.size(), want.size());
    EXPECT_EQ(log[2].receiver, m_A);
    EXPECT_EQ(log.back().receiver, m_dialog);
    // The arguments are the pointer's x, its y and its number, the same whether the group or the
    // dialog receives the message.
    for (const tNoteEntry& entry : {log[2], log.back()}) {
        EXPECT_EQ(entry.arg0, 3.0f);
        EXPECT_EQ(entry.arg1, 4.0f);
        EXPECT_EQ(entry.arg2, -1.0f);
    }

    // Remote 2 moves off b1 onto nothing: after the leaves, its two buttons' messages go to the dialog.
    m_dialog->GetPointer(2)->pOver = m_b1;
    Hit(2, nullptr);
    m_dialog->HandleMouse(2);
    want = {T(5, Msg::kUIPointerLeft), T(2, Msg::kUIPointerLeft)};
    // Stops after the eight primary and secondary messages. With no widget under the pointer there
    // is no group to pass through, so each appears once, with the dialog's tag.
    for (int i = 0; i < 8; ++i) {
        want.push_back(9900 + messages[i]);
    }
    log = tNote::s_log;
    EXPECT_EQ(Tags(), want);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().receiver, m_dialog);
    EXPECT_EQ(log.back().arg2, 2.0f);
}

// Each case takes remote 0 away by a different route while it is over b1 with a press stored. The
// next HandleMouse has to send the leaves and empty the record, though nothing was hit for that
// pointer.
TEST_F(gcUIDialogPointerTest, APointerThatGoesAwayLeavesItsWidgetOnceAndSilencesNoOther)
{
    constexpr int E = Msg::kUIPointerEntered;
    constexpr int L = Msg::kUIPointerLeft;
    struct Case
    {
        const char* what;
        std::function<void()> goAway;
    };
    const Case cases[] = {
        {"disconnected", [] { eInputJoystick::s_state[0].m_present = false; }},
        {"off the screen", [] { eInputJoystick::s_state[0].m_buttons[eInputJoystick::kPointerValid].m_value = 0.0f; }},
        {"another remote drives the dialog", [this] { m_dialog->m_nController = 1; }},
    };
    for (const Case& c : cases) {
        UseRemote(0);
        // Undoes the last case's change of controller, so that remote 0 can point again.
        m_dialog->m_nController = -1;
        eInputJoystick::s_state[0].m_buttons[30].m_pressed = true;
        Hit(0, m_b1);
        m_dialog->HandleMouse();
        ASSERT_EQ(Tags(), (TagList{T(2, E), T(5, E)})) << c.what;
        ASSERT_EQ(m_dialog->GetPointer(0)->pPressed, m_b1) << c.what;
        ClearButtons();
        ClearHits();

        // Gone: the widget and its group hear it leave, once.
        c.goAway();
        m_dialog->HandleMouse();
        EXPECT_EQ(Tags(), (TagList{T(5, L), T(2, L)})) << c.what;
        // A second frame with the pointer still gone shows that the leaves are not repeated.
        m_dialog->HandleMouse();
        EXPECT_TRUE(Tags().empty()) << c.what;
        const gcUIDialog::gcPointer& record = *m_dialog->GetPointer(0);
        EXPECT_TRUE(record.pOver == nullptr && record.pNext == nullptr && record.pPressed == nullptr) << c.what;

        // The mouse then comes and goes, heard each time.
        eInputMouse::s_state.m_present = true;
        Hit(kMouse, m_b1);
        m_dialog->HandleMouse();
        EXPECT_EQ(Tags(), (TagList{T(2, E), T(5, E)})) << c.what;
        ClearHits();
        m_dialog->HandleMouse();
        EXPECT_EQ(Tags(), (TagList{T(5, L), T(2, L)})) << c.what;
        eInputMouse::s_state.m_present = false;
    }
}

// Within a frame the enters come first, then the focus, then the buttons. The focus-changed
// handler closes the dialog in between, so the press that was waiting must neither be announced
// nor stored.
TEST_F(gcUIDialogPointerTest, AFocusThatClosesTheDialogEndsThePointersFrame)
{
    constexpr int E = Msg::kUIPointerEntered;
    m_b1->SetWidgetFlag(W::kFlagFocusable, true);
    // This note is there to stay silent: its tag is missing from the expected list, which proves
    // that the button step was not reached.
    Note(On(m_dialog->GetOwnHandlers(), Msg::kUIPrimaryPressed), 9900 + Msg::kUIPrimaryPressed);
    Note(On(m_dialog->GetOwnHandlers(), Msg::kUIFocusChanged), 9900 + Msg::kUIFocusChanged)->m_do = [this] {
        m_ui.CloseDialog(m_dialog, nullptr, nullptr, false);
    };
    UseRemote(0);
    eInputJoystick::s_state[0].m_buttons[30].m_pressed = true;
    Hit(0, m_b1);
    EXPECT_FALSE(m_dialog->HandleMouse()) << "a closed dialog confirms nothing";
    EXPECT_EQ(Tags(), (TagList{T(2, E), T(5, E), 9900 + Msg::kUIFocusChanged}));
    EXPECT_EQ(m_dialog->GetPointer(0)->pPressed, nullptr);
}

// A dialog that refuses pointers must leave pNext in place and pOver null, while one that accepts
// them moves pNext into pOver. kFlagPointerOnlyWhenFocused makes the answer depend on whether
// another dialog has the focus.
TEST_F(gcUIDialogPointerTest, DialogsThatTakeNoPointersLeaveTheRecordsAlone)
{
    eInputMouse::s_state.m_present = true;
    gcUIDialog* top = MakeDialog("Top");
    ASSERT_EQ(m_ui.OpenDialog(top, nullptr, cHandle(), cHandle(), 0, 0, 0), top);
    ASSERT_NE(m_ui.GetFocusedDialog(), m_dialog);
    struct Case
    {
        unsigned int flags;
        bool focused;
        bool handled;
    };
    const Case cases[] = {
        {gcUIDialog::kFlagIgnoresPointers, true, false},
        {gcUIDialog::kFlagPointerOnlyWhenFocused, false, false},
        {gcUIDialog::kFlagPointerOnlyWhenFocused, true, true},
        {0, false, true},
    };
    for (const Case& c : cases) {
        // The top dialog is closed or reopened to suit each case. It is open at the start, then
        // closed, reopened, closed and reopened over the four cases.
        if (c.focused) {
            m_ui.CloseDialog(top, nullptr, nullptr, false);
        } else if (m_ui.GetFocusedDialog() != top) {
            m_ui.OpenDialog(top, nullptr, cHandle(), cHandle(), 0, 0, 0);
        }
        ASSERT_EQ(m_ui.GetFocusedDialog() == m_dialog, c.focused);
        // Assigned rather than added, so the flag of the case before does not linger. The record
        // is renewed for the same reason, as a refused frame leaves its pNext behind.
        m_dialog->m_nFlags = c.flags;
        *m_dialog->GetPointer(kMouse) = gcUIDialog::gcPointer();
        Hit(kMouse, m_a1);
        m_dialog->HandleMouse();
        EXPECT_EQ(m_dialog->GetPointer(kMouse)->pOver, c.handled ? m_a1 : nullptr) << c.flags << c.focused;
        EXPECT_EQ(m_dialog->GetPointer(kMouse)->pNext, c.handled ? nullptr : m_a1) << c.flags << c.focused;
        ClearHits();
    }
}

TEST_F(gcUIDialogPointerTest, AnUpdateConfirmsOnceForAPointerClickAndTheConfirmButton)
{
    UseRemote(0);
    m_a1->SetWidgetFlag(W::kFlagFocusable, true);
    Note(On(m_dialog->GetOwnHandlers(), Msg::kUIConfirm), 20);
    // Ends the wait for the first update, so the Update calls below run as ordinary ones.
    m_dialog->m_nRunTimeFlags &= ~gcUIDialog::kRunShownWaiting;
    // The remote's primary button is the confirm button: one press is both a click and a confirm.
    eInputJoystick::s_state[0].m_buttons[30].m_pressed = true;
    eInputJoystick::s_state[0].m_buttons[30].m_value = 1.0f;
    Hit(0, m_a1);
    m_dialog->Update(1);
    const TagList tags = Tags();
    // Counted rather than compared as a list, because the enter messages are in the log too. Their
    // tags start above 100 and cannot be mistaken for 20.
    EXPECT_EQ(std::count(tags.begin(), tags.end(), 20), 1);
    EXPECT_EQ(m_dialog->GetFocusedControl(), m_a1) << "the update moved the focus to the widget pointed at";

    // A click alone confirms too.
    eInputJoystick::s_state[0].m_buttons[30] = eInput::eButtonState();
    // The remote's press was never followed by a release frame, so the stored widget is cleared by
    // hand.
    m_dialog->GetPointer(0)->pPressed = nullptr;
    Hit(0, m_a1);
    m_dialog->Update(1);
    EXPECT_TRUE(Tags().empty()) << "no press, no confirm";
    eInputMouse::s_state.m_present = true;
    eInputMouse::s_state.m_buttons[0].m_pressed = true;
    Hit(kMouse, m_a1);
    m_dialog->Update(1);
    // Replacing the whole state drops the press, which leaves the next update with a release
    // alone. The mouse must be hit again as well, since the update before used up its pNext.
    eInputMouse::s_state.m_buttons[0] = eInput::eButtonState();
    eInputMouse::s_state.m_buttons[0].m_released = true;
    Hit(kMouse, m_a1);
    m_dialog->Update(1);
    // Covers both the press and the release update, so a count of one also rules out a confirm on
    // the mouse press.
    const TagList clicked = Tags();
    EXPECT_EQ(std::count(clicked.begin(), clicked.end(), 20), 1);
}

} // namespace
