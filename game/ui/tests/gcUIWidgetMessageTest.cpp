// A widget's messages and state changes: sending to its handlers, passing pointer messages up, the
// updates with their empty-handler marks, confirm and back, enabling, showing and focus, and the
// pointer test.

#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputMouse.h"
#include "engine/render/video/eRect.h"
#include "engine/world/camera/eCamera.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcMessageHandler.h"
#include "game/ui/tests/UITestSupport.h"
#include "math/mOCS.h"

#include <gtest/gtest.h>

namespace {

using Kind = gcMessageHandler::gcKind;
using TagList = std::vector<int>;

constexpr int kConfirm = gcStateMessages::kUIConfirm;
constexpr int kBack = gcStateMessages::kUIBack;
constexpr int kShown = gcStateMessages::kUIShown;
constexpr int kHidden = gcStateMessages::kUIHidden;
constexpr int kFocused = gcStateMessages::kUIFocused;
constexpr int kUnfocused = gcStateMessages::kUIUnfocused;
constexpr int kUpdateUI = gcStateMessages::kUIUpdateUI;
constexpr int kUpdate = gcStateMessages::kUIUpdate;
constexpr int kPressed = gcStateMessages::kUIPrimaryPressed;

class gcUIWidgetMessageTest : public UITest
{
protected:
    void TearDown() override
    {
        eInputMouse::s_state.Reset();
        for (eInputJoystick::eInputState& remote : eInputJoystick::s_state) {
            remote.Reset();
        }
        UITest::TearDown();
    }
    gcUIWidget::MessageRef Message(int n) const
    {
        return gcStateMessages::GetEntry(static_cast<gcStateMessages::gcSystemMessage>(n));
    }
    // A handler of n on w that notes tag, answering result (or, without one, leaving the result).
    gcMessageHandler* Noting(gcUIWidget* w, int n, int tag)
    {
        gcMessageHandler* h = On(w->GetOwnHandlers(), n);
        Note(h, tag);
        return h;
    }
    // A dialog open on the test's manager.
    gcUIDialog* OpenDialog()
    {
        gcUIDialog* dialog = MakeDialog();
        EXPECT_EQ(m_ui.OpenDialog(dialog, nullptr, cHandle(), cHandle(), 0, 0, 0), dialog);
        return dialog;
    }
    // The whole tree made effectively enabled and shown, as far as the own flags allow.
    static void Activate(gcUIDialog* dialog)
    {
        gcUIWidgetGroup& root = dialog->GetRoot();
        root.SetWidgetFlag(gcUIWidget::kFlagEffectivelyEnabled | gcUIWidget::kFlagEffectivelyShown, false);
        root.HandleEnable(false);
        root.HandleShow(false);
    }
};

TEST_F(gcUIWidgetMessageTest, SendTriesHandlersInOrderAndTheFirstHandledWins)
{
    gcUIDialog* dialog = MakeDialog();
    tWidget* w = AddWidget(dialog);
    gcEventParams params;
    w->MakeEventParams(&params);
    const gcEventStackData stack;

    EXPECT_EQ(w->Send(Message(kConfirm), params, stack), 0.0f) << "no handler";

    // Another message's handler is passed over; the first that reports the message handled wins.
    Note(On(w->GetOwnHandlers(), kBack), 9, 9.0f);
    Note(On(w->GetOwnHandlers(), kConfirm), 2, 2.0f);
    Note(On(w->GetOwnHandlers(), kConfirm), 3, 3.0f);
    EXPECT_EQ(w->Send(Message(kConfirm), params, stack), 2.0f);
    EXPECT_EQ(Tags(), (TagList{2}));

    // A handler that clears the flag lets the next one try.
    gcUIDialog* cleared = MakeDialog("Cleared");
    tWidget* u = AddWidget(cleared);
    Note(On(u->GetOwnHandlers(), kConfirm), 1, 1.0f, true);
    Note(On(u->GetOwnHandlers(), kConfirm), 2, 2.0f);
    u->MakeEventParams(&params);
    EXPECT_EQ(u->Send(Message(kConfirm), params, stack), 2.0f);
    EXPECT_EQ(Tags(), (TagList{1, 2}));

    // While it runs the widget's dialog and interface are current; afterwards the previous ones again.
    gcUIDialog* elsewhere = MakeDialog("Elsewhere");
    gcUIDialog::s_pCurDialog = elsewhere;
    w->MakeEventParams(&params);
    w->Send(Message(kConfirm), params, stack);
    ASSERT_EQ(tNote::s_log.size(), 1u);
    EXPECT_EQ(tNote::s_log[0].curDialog, dialog);
    EXPECT_EQ(tNote::s_log[0].receiver, w);
    EXPECT_EQ(gcUIDialog::s_pCurDialog, elsewhere);
    gcUIDialog::s_pCurDialog = nullptr;
    Tags();

    // A kind-2 handler ahead of them stops the walk with the result untouched.
    gcUIDialog* other = MakeDialog("Other");
    tWidget* v = AddWidget(other);
    On(v->GetOwnHandlers(), kConfirm, Kind::kHandled);
    Note(On(v->GetOwnHandlers(), kConfirm), 4, 4.0f);
    v->MakeEventParams(&params);
    EXPECT_EQ(v->Send(Message(kConfirm), params, stack), 0.0f);
    EXPECT_TRUE(Tags().empty());

    // Nothing runs while events are held off.
    gcEvent::s_nEnableEvents = 0;
    w->MakeEventParams(&params);
    EXPECT_EQ(w->Send(Message(kConfirm), params, stack), 0.0f);
    EXPECT_TRUE(Tags().empty());
}

TEST_F(gcUIWidgetMessageTest, APointerMessageGoesUpToTheGroupThenTheDialog)
{
    gcUIDialog* dialog = MakeDialog();
    gcUIWidgetGroup* group = AddGroup(dialog, 1, 1);
    tWidget* w = AddWidget(dialog, 0, group);
    const gcEventStackData stack;

    // Nobody answers: the group, the root and the dialog are asked in turn.
    Note(On(dialog->GetOwnHandlers(), kPressed), 3);
    Note(On(group->GetOwnHandlers(), kPressed), 2);
    Note(On(w->GetOwnHandlers(), kPressed), 1);
    w->SendRecursive(Message(kPressed), stack);
    EXPECT_EQ(Tags(), (TagList{1, 2, 3})) << "scripts left the handled flag clear";
    ASSERT_EQ(tNote::s_log.size(), 0u);
    w->SendRecursive(Message(kPressed), stack);
    ASSERT_EQ(tNote::s_log.size(), 3u);
    EXPECT_EQ(tNote::s_log[0].receiver, w);
    EXPECT_EQ(tNote::s_log[1].receiver, group);
    EXPECT_EQ(tNote::s_log[2].receiver, dialog) << "the dialog receives its own message";
    Tags();

    // A kind-2 handler in the group ends it there.
    gcUIDialog* other = MakeDialog("Other");
    gcUIWidgetGroup* g2 = AddGroup(other, 1, 1);
    tWidget* v = AddWidget(other, 0, g2);
    Note(On(other->GetOwnHandlers(), kPressed), 3);
    On(g2->GetOwnHandlers(), kPressed, Kind::kHandled);
    EXPECT_EQ(v->SendRecursive(Message(kPressed), stack), 0.0f);
    EXPECT_TRUE(Tags().empty());
}

TEST_F(gcUIWidgetMessageTest, UpdatesSkipWidgetsWithoutWorkingHandlers)
{
    gcUIDialog* dialog = MakeDialog();
    struct Case
    {
        const char* what;
        int kind;
        bool statements;
        bool works;
    };
    const Case cases[] = {
        {"kind 0 with statements", Kind::kRunEvent, true, true},
        {"kind 0 with none", Kind::kRunEvent, false, false},
        {"kind 1 without its function", Kind::kRunFunction, false, false},
        {"kind 2", Kind::kHandled, false, true},
        {"another kind", 7, false, false},
    };
    const gcEventStackData stack;
    for (const Case& c : cases) {
        tWidget* w = AddWidget(dialog);
        w->SetWidgetFlag(gcUIWidget::kFlagInitialUpdateUIPending | gcUIWidget::kFlagInitialUpdatePending, true);
        gcMessageHandler* h = On(w->GetOwnHandlers(), kUpdateUI, c.kind);
        if (c.statements) {
            Note(h, 1);
        }
        EXPECT_EQ(w->IsUpdateEmpty(true, true), !c.works) << c.what;
        EXPECT_TRUE(w->IsUpdateEmpty(false, true)) << c.what;
        w->UpdateUI(0, stack);
        EXPECT_EQ(w->GetWidgetFlag(gcUIWidget::kFlagNoUpdateUIHandler), !c.works) << c.what;
        EXPECT_FALSE(w->GetWidgetFlag(gcUIWidget::kFlagInitialUpdateUIPending));
        delete w;
    }
    Tags();

    // An unfocused widget hears no update message; once focused, one at every update.
    tWidget* w = AddWidget(dialog);
    w->SetWidgetFlag(gcUIWidget::kFlagInitialUpdatePending | gcUIWidget::kFlagFocusable |
                         gcUIWidget::kFlagEffectivelyEnabled | gcUIWidget::kFlagEffectivelyShown,
                     true);
    Noting(w, kUpdate, 27);
    Noting(w, kUpdateUI, 26);
    w->Update(1, stack);
    EXPECT_TRUE(Tags().empty());
    w->Focus(true, false);
    Tags();
    w->Update(1, stack);
    w->Update(1, stack);
    EXPECT_EQ(Tags(), (TagList{27, 27}));
    w->UpdateUI(1, stack);
    EXPECT_EQ(Tags(), (TagList{26})) << "the user-interface update, focused or not";
}

TEST_F(gcUIWidgetMessageTest, ConfirmAndBackAnswer)
{
    gcUIDialog* dialog = MakeDialog();
    tWidget* w = AddWidget(dialog);
    Note(On(w->GetOwnHandlers(), kConfirm), 20, 5.0f);
    Note(On(w->GetOwnHandlers(), kBack), 21, 6.0f);
    const gcEventStackData stack;
    EXPECT_EQ(w->OnConfirm(stack), 5.0f);
    EXPECT_EQ(w->OnBack(stack), 6.0f);
    EXPECT_EQ(Tags(), (TagList{20, 21}));
    w->SetWidgetFlag(gcUIWidget::kFlagConfirmWithoutMessage, true);
    EXPECT_EQ(w->OnConfirm(stack), 1.0f);
    EXPECT_EQ(w->OnBack(stack), 6.0f) << "back still sends";
    EXPECT_EQ(Tags(), (TagList{21}));
}

TEST_F(gcUIWidgetMessageTest, ShowingFollowsTheEnclosingGroups)
{
    gcUIDialog* dialog = OpenDialog();
    gcUIWidgetGroup* group = AddGroup(dialog, 1, 1);
    tWidget* w = AddWidget(dialog, 0, group);
    Activate(dialog);
    ASSERT_TRUE(w->GetWidgetFlag(gcUIWidget::kFlagEffectivelyShown));
    Noting(w, kShown, 22);
    Noting(w, kHidden, 23);
    Noting(group, kShown, 122);
    Noting(group, kHidden, 123);

    // Show(false) in a shown group: hidden, message 23, the dialog told, the size stale.
    w->SetWidgetFlag(gcUIWidget::kFlagSizeDirty, false);
    int changes = dialog->m_nControlChanges;
    w->Show(false);
    EXPECT_FALSE(w->GetWidgetFlag(gcUIWidget::kFlagEffectivelyShown));
    EXPECT_TRUE(w->GetWidgetFlag(gcUIWidget::kFlagSizeDirty));
    EXPECT_EQ(Tags(), (TagList{23}));
    EXPECT_EQ(dialog->m_nControlChanges, changes + 1);

    // Show(true) while the group is hidden: nothing to see yet; the group's showing brings message 22.
    group->Show(false);
    EXPECT_EQ(Tags(), (TagList{123}));
    w->Show(true);
    EXPECT_FALSE(w->GetWidgetFlag(gcUIWidget::kFlagEffectivelyShown));
    EXPECT_TRUE(Tags().empty());
    changes = dialog->m_nControlChanges;
    group->Show(true);
    EXPECT_TRUE(w->GetWidgetFlag(gcUIWidget::kFlagEffectivelyShown));
    EXPECT_EQ(Tags(), (TagList{122, 22})) << "the group first, its child without a notice of its own";
    EXPECT_EQ(dialog->m_nControlChanges, changes + 1);

    // Setting the own flag to what it is does nothing at all.
    w->SetWidgetFlag(gcUIWidget::kFlagSizeDirty, false);
    changes = dialog->m_nControlChanges;
    w->Show(true);
    w->Enable(true);
    EXPECT_FALSE(w->GetWidgetFlag(gcUIWidget::kFlagSizeDirty));
    EXPECT_EQ(dialog->m_nControlChanges, changes);
    EXPECT_TRUE(Tags().empty());

    // Enabling follows the group the same way.
    group->Enable(false);
    EXPECT_FALSE(w->GetWidgetFlag(gcUIWidget::kFlagEffectivelyEnabled));
    w->Enable(false);
    group->Enable(true);
    EXPECT_FALSE(w->GetWidgetFlag(gcUIWidget::kFlagEffectivelyEnabled)) << "its own flag is off";
    w->Enable(true);
    EXPECT_TRUE(w->GetWidgetFlag(gcUIWidget::kFlagEffectivelyEnabled));
}

TEST_F(gcUIWidgetMessageTest, FocusNeedsAFocusableEnabledShownWidget)
{
    gcUIDialog* dialog = OpenDialog();
    gcUIWidgetGroup* group = AddGroup(dialog, 1, 2);
    tWidget* a = AddWidget(dialog, 0, group);
    tWidget* b = AddWidget(dialog, 1, group);
    Activate(dialog);
    for (gcUIWidget* w : {static_cast<gcUIWidget*>(group), static_cast<gcUIWidget*>(a), static_cast<gcUIWidget*>(b)}) {
        Noting(w, kFocused, 24);
        Noting(w, kUnfocused, 25);
    }
    // Not focusable, then hidden: ignored without a message.
    a->Focus(true, true);
    a->SetWidgetFlag(gcUIWidget::kFlagFocusable, true);
    a->Show(false);
    Tags();
    a->Focus(true, true);
    EXPECT_FALSE(a->GetWidgetFlag(gcUIWidget::kFlagFocused));
    EXPECT_TRUE(Tags().empty());
    a->Show(true);
    Tags();
    a->Focus(true, true);
    EXPECT_TRUE(a->GetWidgetFlag(gcUIWidget::kFlagFocused));
    EXPECT_EQ(Tags(), (TagList{24}));

    // Capturing the directions needs the focus.
    b->CaptureFocus(true);
    EXPECT_FALSE(b->GetWidgetFlag(gcUIWidget::kFlagCapturedFocus));
    a->CaptureFocus(true);
    EXPECT_TRUE(a->GetWidgetFlag(gcUIWidget::kFlagCapturedFocus));

    // A group passes the change on to its children first.
    group->SetWidgetFlag(gcUIWidget::kFlagFocusable, true);
    group->Focus(true, false);
    EXPECT_EQ(Tags(), (TagList{24})) << "a has it, b cannot take it, then the group";
    group->Focus(false, false);
    EXPECT_EQ(Tags(), (TagList{25, 25}));
    EXPECT_FALSE(a->GetWidgetFlag(gcUIWidget::kFlagFocused));
}

TEST_F(gcUIWidgetMessageTest, ThePointerTestRecordsTheLastWidgetDrawnUnderEachPointer)
{
    gcUIDialog* dialog = OpenDialog();
    tWidget* below = AddWidget(dialog);
    tWidget* above = AddWidget(dialog);
    tWidget* aside = AddWidget(dialog);
    for (tWidget* w : {below, above, aside}) {
        w->SetWidgetFlag(gcUIWidget::kFlagIgnoresPointers, false);
    }
    eInputMouse::s_state.m_present = true;
    eInputMouse::s_state.m_posX = 110;
    eInputMouse::s_state.m_posY = 70;
    eInputJoystick::s_state[2].m_present = true;
    eInputJoystick::s_state[2].m_pointerEnabled = true;
    eInputJoystick::s_state[2].m_buttons[eInputJoystick::kPointerScreenX].m_value = 10.0f;
    eInputJoystick::s_state[2].m_buttons[eInputJoystick::kPointerScreenY].m_value = 20.0f;
    m_ui.GetMouseAvailable();
    m_ui.GetMousePositions(eCamera(), mOCS::Identity(), 1.0f);

    // The mouse lies on the top-right corner of both overlapping widgets, the remote on neither.
    below->MouseOver(eRect(50.0f, 30.0f, 60.0f, 40.0f));
    above->MouseOver(eRect(100.0f, 60.0f, 10.0f, 10.0f));
    aside->MouseOver(eRect(200.0f, 200.0f, 10.0f, 10.0f));
    const gcUIDialog::gcPointer* mouse = dialog->GetPointer(-1);
    EXPECT_EQ(mouse->pNext, above);
    EXPECT_EQ(mouse->x, 10.0f);
    EXPECT_EQ(mouse->y, 10.0f);
    EXPECT_TRUE(below->GetWidgetFlag(gcUIWidget::kFlagPointedAt));
    EXPECT_TRUE(above->GetWidgetFlag(gcUIWidget::kFlagPointedAt));
    EXPECT_FALSE(aside->GetWidgetFlag(gcUIWidget::kFlagPointedAt));
    EXPECT_EQ(dialog->GetPointer(2)->pNext, nullptr);
    EXPECT_EQ(above->m_screenLeft, 100.0f);

    // The remote counts only for a dialog that listens to every controller or to it.
    aside->MouseOver(eRect(0.0f, 0.0f, 10.0f, 20.0f));
    EXPECT_EQ(dialog->GetPointer(2)->pNext, aside);
    dialog->GetPointer(2)->pNext = nullptr;
    dialog->m_nController = 1;
    aside->MouseOver(eRect(0.0f, 0.0f, 10.0f, 20.0f));
    EXPECT_EQ(dialog->GetPointer(2)->pNext, nullptr);

    // A widget that ignores pointers, or a dialog that does, keeps the mark as it was.
    dialog->m_nController = -1;
    above->SetWidgetFlag(gcUIWidget::kFlagIgnoresPointers, true);
    above->MouseOver(eRect(500.0f, 500.0f, 1.0f, 1.0f));
    EXPECT_TRUE(above->GetWidgetFlag(gcUIWidget::kFlagPointedAt));
    dialog->m_nFlags |= gcUIDialog::kFlagIgnoresPointers;
    below->MouseOver(eRect(50.0f, 30.0f, 60.0f, 40.0f));
    EXPECT_FALSE(below->GetWidgetFlag(gcUIWidget::kFlagPointedAt)) << "tested, and nothing hit";
}

} // namespace
