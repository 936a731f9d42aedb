// The dialog's opening and closing transitions: none, the kinds that move the progress (linear, eased,
// reversed half-way), the fade on the screen fader, and the messages of showing and hiding.

#include "engine/render/material/eMaterial.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/script/core/gcValNumber.h"
#include "game/ui/tests/UITestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using D = gcUIDialog;
using Msg = gcStateMessages;

class gcUIDialogTransitionTest : public UITest
{
protected:
    // A dialog of transition kind, seconds long (no duration value when negative), eased when asked.
    gcUIDialog* Make(unsigned char kind, float seconds, bool eased = false)
    {
        gcUIDialog* dialog = MakeDialog();
        dialog->m_nTransitionKind = kind;
        if (seconds >= 0.0f) {
            auto* value = new (&m_pool) gcValNumber(dialog);
            value->SetValue(seconds);
            dialog->m_durationValue.Set(value);
        }
        if (eased) {
            dialog->m_nFlags |= D::kFlagEasedTransition;
        }
        return dialog;
    }
    bool Open(gcUIDialog* dialog) { return m_ui.OpenDialog(dialog, nullptr, cHandle(), cHandle(), 0, 0, 0) == dialog; }
    bool Close(gcUIDialog* dialog) { return m_ui.CloseDialog(dialog, nullptr, nullptr, true); }
    static bool Hidden(const gcUIDialog* dialog) { return (dialog->m_nFlags & D::kFlagHidden) != 0; }
};

TEST_F(gcUIDialogTransitionTest, WithoutATransitionADialogComesAndGoesAtOnce)
{
    gcUIDialog* dialog = Make(D::kTransitionNone, 2.0f);
    dialog->m_nFlags |= D::kFlagHidden;
    for (int message : {Msg::kUIShown, Msg::kUIHidden, Msg::kUIFocused, Msg::kUIUnfocused}) {
        Note(On(dialog->GetOwnHandlers(), message), message);
    }
    ASSERT_TRUE(Open(dialog));
    EXPECT_FALSE(Hidden(dialog));
    EXPECT_EQ(dialog->m_progress, 1.0f);
    EXPECT_EQ(dialog->m_nTransitionStage, 0);
    EXPECT_EQ(Tags(), (std::vector<int>{Msg::kUIShown, Msg::kUIFocused}));
    EXPECT_TRUE(dialog->GetRoot().GetWidgetFlag(gcUIWidget::kFlagEffectivelyShown));

    ASSERT_TRUE(Close(dialog));
    EXPECT_FALSE(m_ui.IsDialogOpen(dialog));
    EXPECT_EQ(dialog->m_progress, 0.0f);
    EXPECT_EQ(Tags(), (std::vector<int>{Msg::kUIUnfocused, Msg::kUIHidden}));
}

TEST_F(gcUIDialogTransitionTest, ATransitionOfNoDurationEndsAtTheFirstUpdateThatTakesTime)
{
    for (const int kind : {int(D::kTransitionOpacity), int(D::kTransitionScale), int(D::kTransitionSlide), 9}) {
        gcUIDialog* dialog = Make(static_cast<unsigned char>(kind), -1.0f);
        ASSERT_TRUE(Open(dialog));
        EXPECT_EQ(dialog->m_nTransitionStage, 1) << int(kind);
        dialog->Update(0);
        EXPECT_EQ(dialog->m_nTransitionStage, 1) << int(kind) << ": no time, no step";
        dialog->Update(1);
        EXPECT_EQ(dialog->m_nTransitionStage, 0) << int(kind);
        EXPECT_EQ(dialog->m_progress, 1.0f) << int(kind);

        // Closing waits the same way, then takes it off the stack.
        ASSERT_TRUE(Close(dialog));
        EXPECT_TRUE(m_ui.IsDialogOpen(dialog)) << int(kind);
        EXPECT_NE(dialog->m_nRunTimeFlags & D::kRunClosing, 0u);
        dialog->Update(1);
        EXPECT_FALSE(m_ui.IsDialogOpen(dialog)) << int(kind);
        EXPECT_EQ(dialog->m_nRunTimeFlags & D::kRunClosing, 0u);
        EXPECT_EQ(dialog->m_progress, 0.0f);
    }
}

TEST_F(gcUIDialogTransitionTest, TheProgressFollowsItsCurveAndAReversalTakesWhatWasDone)
{
    // One second (600 ticks): with updates of 10 ticks the span is 580.
    gcUIDialog* linear = Make(D::kTransitionOpacity, 1.0f);
    ASSERT_TRUE(Open(linear));
    EXPECT_EQ(linear->m_remainingTime, 600);
    for (int i = 0; i < 29; ++i) {
        linear->Update(10);
    }
    EXPECT_NEAR(linear->m_progress, 290.0f / 580.0f, 1e-5f);
    // Half shown, it closes: the way back takes the progress's share of the second.
    ASSERT_TRUE(Close(linear));
    EXPECT_EQ(linear->m_remainingTime, static_cast<int>(600 * linear->m_progress));
    linear->Update(10);
    EXPECT_NEAR(linear->m_progress, 280.0f / 580.0f, 1e-5f);

    // Eased: 1 - 0.00087^t showing, 1 - t^4 hiding, t the part of the span gone.
    for (const bool showing : {true, false}) {
        gcUIDialog* eased = Make(D::kTransitionScale, 1.0f, true);
        ASSERT_TRUE(Open(eased));
        if (!showing) {
            eased->Update(600);
            ASSERT_EQ(eased->m_progress, 1.0f);
            ASSERT_TRUE(Close(eased));
        }
        for (int step = 1; step <= 3; ++step) {
            eased->Update(100);
            // Remaining 600 - 100 step; t = (400 - max(0, remaining - 200)) / 400.
            const float remaining = 600.0f - 100.0f * step;
            const float t = (400.0f - std::fmax(0.0f, remaining - 200.0f)) / 400.0f;
            const float want = showing ? 1.0f - std::pow(0.00087f, t) : 1.0f - t * t * t * t;
            EXPECT_NEAR(eased->m_progress, want, 1e-5f) << showing << " " << step;
        }
    }
}

TEST_F(gcUIDialogTransitionTest, AShowingFadeKeepsTheDialogHiddenUntilTheScreenIsCovered)
{
    gcUIDialog* dialog = Make(D::kTransitionFade, 1.0f);
    ASSERT_TRUE(Open(dialog));
    const gcUIFader& fader = m_ui.GetScreenFader();
    EXPECT_TRUE(Hidden(dialog));
    EXPECT_TRUE(fader.IsActive());
    dialog->Update(300);
    EXPECT_TRUE(Hidden(dialog)) << "still covering";
    EXPECT_EQ(dialog->m_progress, 0.0f) << "a fade moves the fader, not the progress";
    dialog->Update(300);
    EXPECT_FALSE(Hidden(dialog)) << "covered: shown while the fader uncovers";
    EXPECT_EQ(dialog->m_nTransitionStage, 2);
    EXPECT_EQ(dialog->m_progress, 1.0f);
    dialog->Update(600);
    EXPECT_EQ(dialog->m_nTransitionStage, 0);

    // Hiding: covered first, then closed while the fader uncovers.
    ASSERT_TRUE(Close(dialog));
    dialog->Update(600);
    EXPECT_FALSE(m_ui.IsDialogOpen(dialog));
}

TEST_F(gcUIDialogTransitionTest, AFadeCutOffBeforeItUncoversLeavesTheScreenUncovered)
{
    struct Case
    {
        const char* what;
        std::function<void(gcUIDialog*)> close;
    };
    const Case cases[] = {
        {"closed without a transition", [this](gcUIDialog* d) { m_ui.CloseDialog(d, nullptr, nullptr, false); }},
        {"closed with another kind",
         [this](gcUIDialog* d) {
             d->m_nTransitionKind = D::kTransitionOpacity;
             Close(d);
         }},
        {"every dialog closed", [this](gcUIDialog*) { m_ui.CloseAllDialogs(); }},
    };
    const gcUIFader& fader = m_ui.GetScreenFader();
    for (const bool opening : {true, false}) {
        for (const Case& c : cases) {
            gcUIDialog* dialog = Make(D::kTransitionFade, 1.0f);
            ASSERT_TRUE(Open(dialog));
            if (!opening) {
                for (int i = 0; i < 3; ++i) {
                    m_ui.Update(600);
                }
                ASSERT_EQ(dialog->m_nTransitionStage, 0);
                ASSERT_FALSE(fader.IsActive());
                ASSERT_TRUE(Close(dialog));
            }
            // Half-way through covering the screen.
            m_ui.Update(300);
            ASSERT_TRUE(fader.IsActive()) << c.what;
            ASSERT_GT(fader.m_level, 0.0f) << c.what;
            c.close(dialog);
            for (int i = 0; i < 4 && m_ui.IsDialogOpen(dialog); ++i) {
                m_ui.Update(300);
            }
            ASSERT_FALSE(m_ui.IsDialogOpen(dialog)) << c.what;
            m_ui.Update(300);
            EXPECT_FALSE(fader.IsActive()) << c.what << (opening ? " opening" : " closing");
            EXPECT_EQ(fader.m_level, 0.0f) << c.what << (opening ? " opening" : " closing");
        }
    }

    // A fade a script started on the fader since is not the dialog's to stop.
    gcUIDialog* dialog = Make(D::kTransitionFade, 1.0f);
    ASSERT_TRUE(Open(dialog));
    m_ui.Update(300);
    m_ui.GetScreenFader().Fade(true, false, cHandleT<eMaterial>(), 0.0f, 600, nullptr, cHandle(), 0.0f);
    m_ui.CloseDialog(dialog, nullptr, nullptr, false);
    EXPECT_TRUE(fader.IsActive());
}

TEST_F(gcUIDialogTransitionTest, HandlersOfHidingAndFocusThatUndoItEndIt)
{
    // The hidden handler opens the dialog again and begins a close with a transition: that close runs.
    gcUIDialog* dialog = Make(D::kTransitionNone, 1.0f);
    bool done = false;
    Note(On(dialog->GetOwnHandlers(), Msg::kUIHidden), Msg::kUIHidden)->m_do = [&] {
        if (!done) {
            done = true;
            ASSERT_TRUE(Open(dialog));
            dialog->m_nTransitionKind = D::kTransitionOpacity;
            ASSERT_TRUE(Close(dialog));
        }
    };
    ASSERT_TRUE(Open(dialog));
    ASSERT_TRUE(Close(dialog));
    EXPECT_TRUE(m_ui.IsDialogOpen(dialog));
    EXPECT_NE(dialog->m_nRunTimeFlags & D::kRunClosing, 0u) << "the new close lost its flag";
    dialog->Update(600);
    EXPECT_FALSE(m_ui.IsDialogOpen(dialog));

    // The focused handler closes the dialog: no user-interface update follows for it.
    gcUIDialog* brief = Make(D::kTransitionNone, 0.0f);
    Note(On(brief->GetOwnHandlers(), Msg::kUIUpdateUI), Msg::kUIUpdateUI);
    Note(On(brief->GetOwnHandlers(), Msg::kUIFocused), Msg::kUIFocused)->m_do = [this, brief] {
        m_ui.CloseDialog(brief, nullptr, nullptr, false);
    };
    Tags();
    ASSERT_TRUE(Open(brief));
    EXPECT_EQ(Tags(), (std::vector<int>{Msg::kUIUpdateUI, Msg::kUIFocused}));
    EXPECT_FALSE(m_ui.IsDialogOpen(brief));
}

TEST_F(gcUIDialogTransitionTest, ANegativeDurationEndsAtTheFirstUpdateLikeNone)
{
    // A duration far below zero saturates to the lowest tick count; it must not run the remaining
    // time past it. Every kind finishes at the first update that takes time, as with no duration.
    for (const int kind : {int(D::kTransitionOpacity), int(D::kTransitionFade)}) {
        for (const float seconds : {-1.0f, -1.0e9f}) {
            gcUIDialog* dialog = Make(static_cast<unsigned char>(kind), 0.0f);
            static_cast<gcValNumber*>(dialog->m_durationValue.Get())->SetValue(seconds);
            ASSERT_TRUE(Open(dialog));
            EXPECT_GE(dialog->m_remainingTime, 0) << kind << " " << seconds;
            for (int i = 0; i < 3 && dialog->m_nTransitionStage != 0; ++i) {
                dialog->Update(1);
            }
            EXPECT_EQ(dialog->m_nTransitionStage, 0) << kind << " " << seconds;
            EXPECT_FALSE(Hidden(dialog)) << kind << " " << seconds;
            EXPECT_EQ(dialog->m_progress, 1.0f) << kind << " " << seconds;
            ASSERT_TRUE(m_ui.CloseDialog(dialog, nullptr, nullptr, false));
        }
    }
}

} // namespace
