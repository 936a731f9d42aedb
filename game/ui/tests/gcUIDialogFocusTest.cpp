// The dialog's focused control: focusing, moving along neighbour links, handing the focus on when the
// focused control goes away, the focus-changed message and event, and the direction input.

#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputKeyboard.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/core/gcMessageHandler.h"
#include "game/ui/tests/UITestSupport.h"

#include <gtest/gtest.h>

namespace {

using TagList = std::vector<int>;
using Msg = gcStateMessages;
using Sub = cSubHandleT<gcUIWidget>;

constexpr auto kLeft = gcUIWidget::kLeft;
constexpr auto kRight = gcUIWidget::kRight;
constexpr auto kUp = gcUIWidget::kUp;
constexpr auto kDown = gcUIWidget::kDown;

class gcUIDialogFocusTest : public UITest
{
protected:
    void TearDown() override
    {
        m_game.GetEvent(gcGame::kEventUIFocusedChanged).GetStatements().DeleteExpressions();
        eInputKeyboard::s_state.Reset();
        for (eInputJoystick::eInputState& remote : eInputJoystick::s_state) {
            remote.Reset();
        }
        gcPlayer::s_nDefaultController = -1;
        UITest::TearDown();
    }
    // An open dialog with n focusable widgets in one row (nothing linked, nothing focused).
    gcUIDialog* OpenRow(int n)
    {
        m_dialog = MakeDialog();
        m_w.clear();
        for (int i = 0; i < n; ++i) {
            tWidget* w = AddWidget(m_dialog, i);
            w->SetWidgetFlag(gcUIWidget::kFlagFocusable, true);
            m_w.push_back(w);
        }
        EXPECT_EQ(m_ui.OpenDialog(m_dialog, nullptr, cHandle(), cHandle(), 0, 0, 0), m_dialog);
        // The whole tree effectively enabled and shown.
        gcUIWidgetGroup& root = m_dialog->GetRoot();
        root.SetWidgetFlag(gcUIWidget::kFlagEffectivelyEnabled | gcUIWidget::kFlagEffectivelyShown, false);
        root.HandleEnable(false);
        root.HandleShow(false);
        for (tWidget* w : m_w) {
            EXPECT_TRUE(w->GetWidgetFlag(gcUIWidget::kFlagEffectivelyEnabled));
            EXPECT_TRUE(w->GetWidgetFlag(gcUIWidget::kFlagEffectivelyShown));
        }
        EXPECT_EQ(m_dialog->GetFocusedControl(), nullptr);
        return m_dialog;
    }
    void Link(int from, gcUIWidget::gcUINeighbor way, int to) { m_w[from]->SetNeighbor(way, m_w[to]->GetHandle()); }
    // Focuses widget i directly, with nothing announced.
    void Place(int i)
    {
        m_dialog->m_focusedControl = m_w[i]->GetHandle();
        m_w[i]->SetWidgetFlag(gcUIWidget::kFlagFocused, true);
    }
    // The index of the focused widget; -1 for none.
    int Focused() const
    {
        const gcUIWidget* focused = m_dialog->GetFocusedControl();
        for (std::size_t i = 0; i < m_w.size(); ++i) {
            if (m_w[i] == focused) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // A note of message 28 on the dialog answering result.
    void NoteFocusChanged(float result = 0.0f)
    {
        Note(On(m_dialog->GetOwnHandlers(), Msg::kUIFocusChanged), 28, result);
    }

    gcUIDialog* m_dialog = nullptr;
    std::vector<tWidget*> m_w;
};

TEST_F(gcUIDialogFocusTest, FocusControlMovesTheFocusAndAnnouncesIt)
{
    OpenRow(3);
    NoteFocusChanged();
    Place(0);

    // Focusing the focused control: true, nothing announced.
    EXPECT_TRUE(m_dialog->FocusControl(m_w[0]->GetHandle()));
    EXPECT_TRUE(Tags().empty());

    // An unfocusable target: false, the focus stays.
    m_w[1]->Enable(false);
    Tags();
    EXPECT_FALSE(m_dialog->FocusControl(m_w[1]->GetHandle()));
    EXPECT_EQ(Focused(), 0);
    EXPECT_TRUE(m_w[0]->GetWidgetFlag(gcUIWidget::kFlagFocused));
    EXPECT_TRUE(Tags().empty());

    // A focusable one: the flags move, message 28 names the new and the old control, the effects play.
    EXPECT_TRUE(m_dialog->FocusControl(m_w[2]->GetHandle()));
    EXPECT_EQ(Focused(), 2);
    EXPECT_FALSE(m_w[0]->GetWidgetFlag(gcUIWidget::kFlagFocused));
    EXPECT_TRUE(m_w[2]->GetWidgetFlag(gcUIWidget::kFlagFocused));
    ASSERT_EQ(tNote::s_log.size(), 1u);
    EXPECT_EQ(tNote::s_log[0].receiver, m_dialog);
    EXPECT_EQ(tNote::s_log[0].object2, m_w[2]);
    EXPECT_EQ(tNote::s_log[0].object3, m_w[0]);
    EXPECT_EQ(m_w[2]->m_effect, gcUIWidget::kEffectFocusPulse);
    EXPECT_TRUE(m_w[2]->GetWidgetFlag(gcUIWidget::kFlagEffectRunning));
    EXPECT_EQ(m_w[0]->m_effect, gcUIWidget::kEffectSettle);
    Tags();

    // A stale handle: the focus goes, 28 with no new control.
    const Sub stale(m_w[1]->GetHandle().GetWord() + 0x10000);
    EXPECT_FALSE(m_dialog->FocusControl(stale));
    EXPECT_EQ(Focused(), -1);
    EXPECT_FALSE(m_w[2]->GetWidgetFlag(gcUIWidget::kFlagFocused));
    ASSERT_EQ(tNote::s_log.size(), 1u);
    EXPECT_EQ(tNote::s_log[0].object2, nullptr);
    EXPECT_EQ(tNote::s_log[0].object3, m_w[2]);
    Tags();

    // While the dialog waits for its first update, focusing is noted.
    m_dialog->m_nRunTimeFlags |= gcUIDialog::kRunShownWaiting;
    m_dialog->m_nRunTimeFlags &= ~gcUIDialog::kRunFocusedWhileWaiting;
    EXPECT_TRUE(m_dialog->FocusControl(m_w[0]->GetHandle()));
    EXPECT_NE(m_dialog->m_nRunTimeFlags & gcUIDialog::kRunFocusedWhileWaiting, 0u);
}

TEST_F(gcUIDialogFocusTest, AFocusMovedByAHandlerOfTheLossOrTheGainStands)
{
    // Only one widget ever carries the focused flag: the dialog's focused control.
    auto flagged = [this] {
        std::vector<int> out;
        for (std::size_t i = 0; i < m_w.size(); ++i) {
            if (m_w[i]->GetWidgetFlag(gcUIWidget::kFlagFocused)) {
                out.push_back(static_cast<int>(i));
            }
        }
        return out;
    };

    // Widget 0's unfocused handler sends the focus to widget 3 while the focus moves to widget 1.
    OpenRow(4);
    Place(0);
    tNote* leave = Note(On(m_w[0]->GetOwnHandlers(), Msg::kUIUnfocused), 25);
    leave->m_do = [this] { m_dialog->FocusControl(m_w[3]->GetHandle()); };
    NoteFocusChanged();
    EXPECT_FALSE(m_dialog->FocusControl(m_w[1]->GetHandle()));
    EXPECT_EQ(Focused(), 3);
    EXPECT_EQ(flagged(), (std::vector<int>{3}));
    // One announcement, of the move that stands.
    const TagList tags = Tags();
    EXPECT_EQ(tags, (TagList{25, 28}));

    // Widget 1's focused handler passes the focus on to widget 2 as it takes it from widget 3.
    leave->m_do = nullptr;
    tNote* gain = Note(On(m_w[1]->GetOwnHandlers(), Msg::kUIFocused), 24);
    gain->m_do = [this] { m_dialog->FocusControl(m_w[2]->GetHandle()); };
    tNote::s_log.clear();
    EXPECT_FALSE(m_dialog->FocusControl(m_w[1]->GetHandle()));
    EXPECT_EQ(Focused(), 2);
    EXPECT_EQ(flagged(), (std::vector<int>{2}));
    // The last announcement names where the focus is, the control it came from settles, and the
    // control passed over plays no focus effect.
    ASSERT_FALSE(tNote::s_log.empty());
    EXPECT_EQ(tNote::s_log.back().tag, 28);
    EXPECT_EQ(tNote::s_log.back().object2, m_w[2]);
    EXPECT_EQ(tNote::s_log.back().object3, m_w[3]);
    EXPECT_EQ(m_w[3]->m_effect, gcUIWidget::kEffectSettle);
    EXPECT_NE(m_w[1]->m_effect, gcUIWidget::kEffectFocusPulse);
    EXPECT_EQ(m_w[2]->m_effect, gcUIWidget::kEffectFocusPulse);

    // Widget 0 goes while focused: its unfocused handler's choice stands over its neighbour below.
    OpenRow(4);
    Link(0, kDown, 1);
    Place(0);
    Note(On(m_w[0]->GetOwnHandlers(), Msg::kUIUnfocused), 25)->m_do = [this] {
        m_dialog->FocusControl(m_w[3]->GetHandle());
    };
    m_w[0]->Enable(false);
    EXPECT_EQ(Focused(), 3);
    EXPECT_EQ(flagged(), (std::vector<int>{3}));
}

TEST_F(gcUIDialogFocusTest, FocusNextControlWalksPastUnfocusableNeighbours)
{
    struct Case
    {
        const char* what;
        // Right links as (from, to) pairs; widgets listed in disabled are unfocusable.
        std::vector<std::pair<int, int>> links;
        std::vector<int> disabled;
        bool moved;
        int focused;
    };
    const Case cases[] = {
        {"a plain step", {{0, 1}}, {}, true, 1},
        {"past a disabled neighbour", {{0, 1}, {1, 2}}, {1}, true, 2},
        {"past two", {{0, 1}, {1, 2}, {2, 3}}, {1, 2}, true, 3},
        {"no neighbour", {}, {}, false, 0},
        {"only unfocusable ones, then a dead end", {{0, 1}, {1, 2}}, {1, 2}, false, 0},
        {"a ring back to the start", {{0, 1}, {1, 2}, {2, 0}}, {1, 2}, false, 0},
        {"a ring back to the first neighbour", {{0, 1}, {1, 2}, {2, 1}}, {1, 2}, false, 0},
        // Misses both the start and the first neighbour: ends when a widget comes round again.
        {"a loop through neither", {{0, 1}, {1, 2}, {2, 3}, {3, 2}}, {1, 2, 3}, false, 0},
    };
    for (const Case& c : cases) {
        OpenRow(4);
        for (const auto& [from, to] : c.links) {
            Link(from, kRight, to);
        }
        for (int i : c.disabled) {
            m_w[i]->Enable(false);
        }
        Place(0);
        EXPECT_EQ(m_dialog->FocusNextControl(kRight, nullptr), c.moved) << c.what;
        EXPECT_EQ(Focused(), c.focused) << c.what;
        m_ui.CloseDialog(m_dialog, nullptr, nullptr, false);
    }

    // From a given widget rather than the focused one.
    OpenRow(3);
    Link(1, kDown, 2);
    Place(0);
    EXPECT_TRUE(m_dialog->FocusNextControl(kDown, m_w[1]));
    EXPECT_EQ(Focused(), 2);

    // Nothing focused: the first control takes the focus instead.
    OpenRow(2);
    m_dialog->m_firstControl = m_w[1]->GetHandle();
    EXPECT_TRUE(m_dialog->FocusNextControl(kLeft, nullptr));
    EXPECT_EQ(Focused(), 1);
}

TEST_F(gcUIDialogFocusTest, AFocusedControlThatGoesAwayHandsTheFocusOn)
{
    // Widget 0 is focused; 1 to 4 sit below, above, right and left of it.
    struct Case
    {
        const char* what;
        std::vector<int> focusable;
        int focused;
    };
    const Case cases[] = {
        {"down first", {1, 2, 3, 4}, 1}, {"then up", {2, 3, 4}, 2}, {"then right", {3, 4}, 3},
        {"then left", {4}, 4},           {"else none", {}, -1},
    };
    for (const bool hide : {true, false}) {
        for (const Case& c : cases) {
            OpenRow(5);
            Link(0, kDown, 1);
            Link(0, kUp, 2);
            Link(0, kRight, 3);
            Link(0, kLeft, 4);
            for (int i = 1; i < 5; ++i) {
                if (std::find(c.focusable.begin(), c.focusable.end(), i) == c.focusable.end()) {
                    m_w[i]->Enable(false);
                }
            }
            Place(0);
            if (hide) {
                m_w[0]->Show(false);
            } else {
                m_w[0]->Enable(false);
            }
            EXPECT_EQ(Focused(), c.focused) << c.what << (hide ? " hidden" : " disabled");
            EXPECT_FALSE(m_w[0]->GetWidgetFlag(gcUIWidget::kFlagFocused)) << c.what;
            m_ui.CloseDialog(m_dialog, nullptr, nullptr, false);
        }
    }

    // A control becoming focusable while nothing is focused brings the first control's focus, or
    // its nearest focusable neighbour's.
    OpenRow(3);
    m_w[0]->Enable(false);
    m_w[1]->Enable(false);
    m_w[2]->Enable(false);
    Link(0, kRight, 2);
    m_dialog->m_firstControl = m_w[0]->GetHandle();
    m_w[2]->Enable(true);
    EXPECT_EQ(Focused(), 2);

    // A closing dialog ignores control changes.
    OpenRow(2);
    Place(0);
    Link(0, kDown, 1);
    m_dialog->m_nRunTimeFlags |= gcUIDialog::kRunClosing;
    m_w[0]->Show(false);
    m_dialog->m_nRunTimeFlags &= ~gcUIDialog::kRunClosing;
    EXPECT_EQ(Focused(), 0);
}

TEST_F(gcUIDialogFocusTest, FocusFirstControlPrefersTheFocusedOneUnlessForced)
{
    OpenRow(3);
    m_dialog->m_firstControl = m_w[0]->GetHandle();
    Place(2);
    EXPECT_TRUE(m_dialog->FocusFirstControl(false));
    EXPECT_EQ(Focused(), 2);
    EXPECT_TRUE(m_dialog->FocusFirstControl(true));
    EXPECT_EQ(Focused(), 0);

    // An unfocusable first control gives way to its nearest neighbour; without one, false.
    m_w[1]->Enable(false);
    m_dialog->m_firstControl = m_w[1]->GetHandle();
    EXPECT_FALSE(m_dialog->FocusFirstControl(true));
    EXPECT_EQ(Focused(), 0);
    Link(1, kUp, 2);
    EXPECT_TRUE(m_dialog->FocusFirstControl(true));
    EXPECT_EQ(Focused(), 2);

    // A focused control that no longer resolves is cleared and the first control is tried.
    m_dialog->m_firstControl = m_w[0]->GetHandle();
    m_w[2]->SetWidgetFlag(gcUIWidget::kFlagFocused, false);
    m_dialog->m_focusedControl = Sub(m_w[2]->GetHandle().GetWord() + 0x10000);
    EXPECT_TRUE(m_dialog->FocusFirstControl(false));
    EXPECT_EQ(Focused(), 0);

    // No first control and nothing focused: false.
    m_dialog->FocusControl(Sub());
    m_dialog->m_firstControl = Sub();
    EXPECT_FALSE(m_dialog->FocusFirstControl(false));
}

TEST_F(gcUIDialogFocusTest, TheGameEventRunsOnlyWhenMessage28IsUnansweredAndAllowed)
{
    struct Case
    {
        const char* what;
        float answer;
        unsigned int flags;
        TagList heard;
    };
    const Case cases[] = {
        {"unanswered", 0.0f, 0, {28, 7}},
        {"answered", 1.0f, 0, {28}},
        {"flag 0x80", 0.0f, gcUIDialog::kFlagNoFocusedChangedEvent, {28}},
    };
    gcEvent& event = m_game.GetEvent(gcGame::kEventUIFocusedChanged);
    auto* note = new (&m_scriptPool) tNote(&event);
    note->m_tag = 7;
    event.GetStatements().Append(note);
    for (const Case& c : cases) {
        OpenRow(2);
        NoteFocusChanged(c.answer);
        m_dialog->m_nFlags |= c.flags;
        Place(0);
        Tags();
        EXPECT_TRUE(m_dialog->FocusControl(m_w[1]->GetHandle()));
        const std::vector<tNoteEntry> log = tNote::s_log;
        EXPECT_EQ(Tags(), c.heard) << c.what;
        if (log.size() == 2) {
            EXPECT_EQ(log[1].curDialog, m_dialog) << "the event runs with the dialog current";
            EXPECT_EQ(log[1].object2, m_w[1]);
            EXPECT_EQ(log[1].object3, m_w[0]);
        }
        EXPECT_EQ(gcUIDialog::s_pCurDialog, nullptr);
        m_ui.CloseDialog(m_dialog, nullptr, nullptr, false);
    }
}

TEST_F(gcUIDialogFocusTest, TheInputAsksForADirectionAndTheUpdateMoves)
{
    struct Case
    {
        const char* what;
        std::vector<int> buttons;
        std::vector<int> keys;
        std::vector<int> repeatedKeys;
        bool keyboard;
        int direction;
    };
    const Case cases[] = {
        {"nothing", {}, {}, {}, true, -1},
        {"button 37", {37}, {}, {}, true, 1},
        {"buttons 36 and 38 together: left", {38, 36}, {}, {}, true, 0},
        {"button 39", {39}, {}, {}, true, 3},
        {"left arrow", {}, {85}, {}, true, 0},
        {"up and left arrows: left", {}, {84, 85}, {}, true, 0},
        {"down arrow repeated", {}, {}, {86}, true, 3},
        {"Tab", {}, {54}, {}, true, 1},
        {"Shift+Tab", {}, {54, 62}, {}, true, 0},
        {"the button beats the arrow", {38}, {85}, {}, true, 2},
        {"no keyboard present", {}, {87}, {}, false, -1},
    };
    OpenRow(4);
    Link(0, kRight, 1);
    Link(0, kLeft, 2);
    Link(0, kDown, 3);
    for (const Case& c : cases) {
        eInputKeyboard::s_state.Reset();
        for (eInputJoystick::eInputState& remote : eInputJoystick::s_state) {
            remote.Reset();
        }
        eInputKeyboard::s_state.m_present = c.keyboard;
        for (int b : c.buttons) {
            eInputJoystick::s_state[2].m_buttons[b].m_pressed = true;
        }
        for (int k : c.keys) {
            eInputKeyboard::s_state.m_keys[k].m_pressed = true;
            eInputKeyboard::s_state.m_keys[k].m_value = 1.0f;
        }
        for (int k : c.repeatedKeys) {
            eInputKeyboard::s_state.m_keys[k].m_repeated = true;
        }
        EXPECT_EQ(m_dialog->CheckNextNeighbor(), c.direction) << c.what;

        // The update takes the step.
        Place(0);
        m_w[1]->SetWidgetFlag(gcUIWidget::kFlagFocused, false);
        m_w[2]->SetWidgetFlag(gcUIWidget::kFlagFocused, false);
        m_w[3]->SetWidgetFlag(gcUIWidget::kFlagFocused, false);
        m_dialog->Update(1);
        const int expected[] = {2, 1, -1, 3};
        EXPECT_EQ(Focused(), c.direction == -1 || expected[c.direction] == -1 ? 0 : expected[c.direction]) << c.what;
    }

    // A focused control that captured the directions keeps them.
    eInputKeyboard::s_state.Reset();
    Place(0);
    m_w[0]->CaptureFocus(true);
    eInputJoystick::s_state[0].m_buttons[37].m_pressed = true;
    m_dialog->Update(1);
    EXPECT_EQ(Focused(), 0);
}

} // namespace
