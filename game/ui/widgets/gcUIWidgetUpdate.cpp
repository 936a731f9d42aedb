// The widget's messages, its per-frame updates, confirm and back, the enable, show and focus state
// changes and the pointer test.

#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputMouse.h"
#include "engine/render/video/eRect.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcMessageHandler.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/definitions/gcFunction.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/widgets/gcUIWidget.h"
#include "game/ui/widgets/gcUIWidgetGroup.h"

namespace {

// Points on an edge count as inside, so two rects that share an edge both contain a point on it. A
// NaN coordinate fails the comparisons and gives false.
bool Contains(const eRect& rect, const mVec2& p)
{
    return rect.x <= p.x && p.x <= rect.x + rect.width && rect.y <= p.y && p.y <= rect.y + rect.height;
}

} // namespace

// Walks the handlers in array order and stops at the first whose Process returns true; one that
// returns false lets the next one try. The result is 0 unless a handler writes to it, and the same
// variable goes to each handler, so a value left by an earlier one stays until a later one
// replaces it.
float gcUIWidget::SendToHandlers(const HandlerArray& handlers, gcUI* ui, gcUIDialog* dialog, const MessageRef& message,
                                 const gcEventParams& params, const gcEventStackData& stack)
{
    // Past the nesting cap a send does nothing: widgets whose handlers send to one another would
    // only nest deeper.
    if (!gcEvent::CanNest()) {
        return 0.0f;
    }
    // A freed dialog (its memory kept while the interface still held it) runs no more scripts, and none
    // that runs here frees the dialog or its widgets under this walk of their handlers.
    if (dialog != nullptr && dialog->IsFreed()) {
        return 0.0f;
    }
    // Declared before current and so destroyed after it: the hold is still in place while the
    // current-dialog scope ends.
    const gcUI::FreeHold hold;
    const gcUIDialog::ScopedCurrent current(ui, dialog);
    float result = 0.0f;
    for (int i = 0; i < handlers.GetSize(); ++i) {
        const gcMessageHandler* handler = handlers[i];
        if (handler != nullptr && handler->Answers(message) && handler->Process(params, stack, &result)) {
            break;
        }
    }
    return result;
}

// Tells, without running anything, whether sending the message could do work. Handlers that would
// do nothing are passed over and the search goes on; otherKinds decides for the kinds the switch
// does not name.
bool gcUIWidget::HasWorkingHandler(const HandlerArray& handlers, const MessageRef& message, bool otherKinds)
{
    for (int i = 0; i < handlers.GetSize(); ++i) {
        const gcMessageHandler* handler = handlers[i];
        if (handler == nullptr || !handler->Answers(message) || !gcEnumeration::IsValidEntry(handler->message)) {
            continue;
        }
        switch (handler->nKind) {
        case gcMessageHandler::kRunEvent: {
            const gcEvent* event = handler->pEvent;
            // An event without statements would run nothing, so it does not count as work.
            if (event != nullptr && !event->GetStatements().IsEmpty()) {
                return true;
            }
            break;
        }
        case gcMessageHandler::kRunFunction:
            // The function is held through a handle, so it is resolved here: a handle that gives
            // null does not count.
            if (handler->hFunction.Get() != nullptr) {
                return true;
            }
            break;
        case gcMessageHandler::kHandled:
            return true;
        default:
            if (otherKinds) {
                return true;
            }
            break;
        }
    }
    return false;
}

// Starts from default parameters, so nothing from an earlier send stays in them. Object 0 is the
// widget, objects 1 and 2 are the dialog's two objects; without a dialog those two keep their
// defaults. The const_cast is needed because the sending methods are const while the slots hold
// plain pointers.
void gcUIWidget::MakeEventParams(gcEventParams* params) const
{
    *params = gcEventParams();
    params->pObject[0] = const_cast<gcUIWidget*>(this);
    if (m_pDialog != nullptr) {
        params->pObject[1] = static_cast<cBase*>(m_pDialog->m_firstObject.Get());
        params->pObject[2] = static_cast<cBase*>(m_pDialog->m_secondObject.Get());
    }
}

float gcUIWidget::Send(const MessageRef& message, const gcEventParams& params, const gcEventStackData& stack) const
{
    // A widget without a dialog can still send: both the interface and the dialog are then null,
    // and SendToHandlers skips its freed-dialog test.
    return SendToHandlers(*m_pHandlers, m_pDialog != nullptr ? m_pDialog->m_pUI : nullptr, m_pDialog, message, params,
                          stack);
}

float gcUIWidget::SendSystem(int n, const gcEventStackData* stack) const
{
    gcEventParams params;
    MakeEventParams(&params);
    // Stands in when the caller has no stack data to pass on, as in Focus and HandleShow, which
    // send with null.
    const gcEventStackData fresh;
    return Send(gcStateMessages::GetEntry(static_cast<gcStateMessages::gcSystemMessage>(n)), params,
                stack != nullptr ? *stack : fresh);
}

// Offers the message to this widget, then to its parent group, and to the dialog once there is no
// parent. What ends the climb is bHandled, not the returned number: a handler may answer 0 and
// still stop the message, and an answer of 1 without bHandled travels on.
float gcUIWidget::SendRecursive(const MessageRef& message, const gcEventStackData& stack)
{
    gcEventParams params;
    MakeEventParams(&params);
    params.bHandled = false;
    const float result = Send(message, params, stack);
    if (params.bHandled) {
        return result;
    }
    if (gcUIWidgetGroup* group = GetParentGroup()) {
        return group->SendRecursive(message, stack);
    }
    if (m_pDialog != nullptr) {
        // The dialog gets the same parameters with itself as object 0 in place of the widget;
        // objects 1 and 2 stay as they were.
        params.pObject[0] = m_pDialog;
        return m_pDialog->Send(message, params, stack);
    }
    return result;
}

// Passes false for otherKinds, so a widget whose update handlers are all of kinds the switch in
// HasWorkingHandler does not name counts as empty, and its update message is not sent.
bool gcUIWidget::IsUpdateEmpty(bool ui, bool) const
{
    const int n = ui ? gcStateMessages::kUIUpdateUI : gcStateMessages::kUIUpdate;
    return !HasWorkingHandler(*m_pHandlers, gcStateMessages::GetEntry(static_cast<gcStateMessages::gcSystemMessage>(n)),
                              false);
}

// Keeps the answer of IsUpdateEmpty in a flag so that Update need not search the handlers on every
// call. A later change to the handlers is noticed only when this runs again, which Update does
// while kFlagInitialUpdatePending is set.
void gcUIWidget::InitialUpdate()
{
    SetWidgetFlag(kFlagNoUpdateHandler, IsUpdateEmpty(false, true));
}

void gcUIWidget::InitialUpdateUI()
{
    SetWidgetFlag(kFlagNoUpdateUIHandler, IsUpdateEmpty(true, true));
}

void gcUIWidget::Update(cTimeValue, const gcEventStackData& stack)
{
    // This must come before the test below, which reads the flag InitialUpdate sets; the first
    // update can then already send its message.
    if (GetWidgetFlag(kFlagInitialUpdatePending)) {
        InitialUpdate();
        SetWidgetFlag(kFlagInitialUpdatePending, false);
    }
    // Only a focused widget gets the plain update message. UpdateUI has no such condition, so its
    // message also reaches unfocused widgets.
    if (GetWidgetFlag(kFlagFocused) && !GetWidgetFlag(kFlagNoUpdateHandler)) {
        SendSystem(gcStateMessages::kUIUpdate, &stack);
    }
}

void gcUIWidget::UpdateUI(cTimeValue dt, const gcEventStackData& stack)
{
    if (GetWidgetFlag(kFlagInitialUpdateUIPending)) {
        InitialUpdateUI();
        SetWidgetFlag(kFlagInitialUpdateUIPending, false);
    }
    // The effect is stepped before the message goes out, so the handlers run after this call's
    // step.
    if (GetWidgetFlag(kFlagEffectRunning)) {
        UpdateEffect(dt);
    }
    if (!GetWidgetFlag(kFlagNoUpdateUIHandler)) {
        SendSystem(gcStateMessages::kUIUpdateUI, &stack);
    }
}

float gcUIWidget::OnConfirm(const gcEventStackData& stack)
{
    // Answers 1 as a handler could, without running any handler.
    if (GetWidgetFlag(kFlagConfirmWithoutMessage)) {
        return 1.0f;
    }
    return SendSystem(gcStateMessages::kUIConfirm, &stack);
}

float gcUIWidget::OnBack(const gcEventStackData& stack)
{
    return SendSystem(gcStateMessages::kUIBack, &stack);
}

// Changes only the widget's own flag; HandleEnable then works out the effective one. Under a
// disabled group the own flag still changes, but the effective state stays off and the dialog is
// not told.
void gcUIWidget::Enable(bool enable)
{
    if (GetWidgetFlag(kFlagEnabled) == enable) {
        return;
    }
    SetWidgetFlag(kFlagEnabled, enable);
    SetSizeDirty();
    HandleEnable(true);
}

void gcUIWidget::Show(bool show)
{
    if (GetWidgetFlag(kFlagShown) == show) {
        return;
    }
    SetWidgetFlag(kFlagShown, show);
    SetSizeDirty();
    HandleShow(true);
}

// One level of parents is enough because the group's effective flag already includes its own
// ancestors. For example, a widget with its own shown flag set inside a group that is not
// effectively shown gives false. A group's effective flag must therefore be current before its
// children are evaluated.
bool gcUIWidget::EffectiveState(unsigned int own, unsigned int effective) const
{
    const gcUIWidgetGroup* group = GetParentGroup();
    return GetWidgetFlag(own) && (group == nullptr || group->GetWidgetFlag(effective));
}

// Returns true only when the effective state changed. Unlike HandleShow it sends no system message
// to the widget's handlers; only the dialog hears of it.
bool gcUIWidget::HandleEnable(bool notify)
{
    const bool effective = EffectiveState(kFlagEnabled, kFlagEffectivelyEnabled);
    if (effective == GetWidgetFlag(kFlagEffectivelyEnabled)) {
        return false;
    }
    const unsigned int before = m_nFlags;
    SetWidgetFlag(kFlagEffectivelyEnabled, effective);
    if (notify && m_pDialog != nullptr) {
        m_pDialog->OnControlChanged(this, before, m_nFlags);
    }
    return true;
}

bool gcUIWidget::HandleShow(bool notify)
{
    const bool effective = EffectiveState(kFlagShown, kFlagEffectivelyShown);
    if (effective == GetWidgetFlag(kFlagEffectivelyShown)) {
        return false;
    }
    // Taken before the flag changes, so the dialog can compare the old flags with the new ones.
    const unsigned int before = m_nFlags;
    SetWidgetFlag(kFlagEffectivelyShown, effective);
    // Sent after the flag is set, so handlers already see the new state. The flags given to the
    // dialog below are read after the handlers ran and include what they changed.
    SendSystem(effective ? gcStateMessages::kUIShown : gcStateMessages::kUIHidden, nullptr);
    if (notify && m_pDialog != nullptr) {
        m_pDialog->OnControlChanged(this, before, m_nFlags);
    }
    return true;
}

void gcUIWidget::Focus(bool focus, bool notify)
{
    if (GetWidgetFlag(kFlagFocused) == focus) {
        return;
    }
    // All three bits are required to gain focus, but none to lose it: a widget that was just
    // hidden or disabled can still be unfocused.
    const unsigned int needed = kFlagFocusable | kFlagEffectivelyEnabled | kFlagEffectivelyShown;
    if (focus && (m_nFlags & needed) != needed) {
        return;
    }
    const unsigned int before = m_nFlags;
    // Set before the message, so a handler that calls Focus again with the same value returns at
    // once instead of sending without end.
    SetWidgetFlag(kFlagFocused, focus);
    SendSystem(focus ? gcStateMessages::kUIFocused : gcStateMessages::kUIUnfocused, nullptr);
    if (notify && m_pDialog != nullptr) {
        m_pDialog->OnControlChanged(this, before, m_nFlags);
    }
}

// Works in both directions only while the widget is focused. A capture has to be released before
// the focus is taken away, since afterwards this call returns without touching the flag.
void gcUIWidget::CaptureFocus(bool capture)
{
    if (GetWidgetFlag(kFlagCapturedFocus) == capture || !GetWidgetFlag(kFlagFocused)) {
        return;
    }
    SetWidgetFlag(kFlagCapturedFocus, capture);
}

void gcUIWidget::MouseOver(const eRect& rect)
{
    // Stored before the early return, so the position is kept for widgets that take no mouse too.
    m_screenLeft = rect.x;
    m_screenBottom = rect.y;
    gcUI* ui = m_pDialog != nullptr ? m_pDialog->m_pUI : nullptr;
    if (!UsesMouse() || ui == nullptr) {
        return;
    }
    bool hit = false;
    // A dialog takes pointers unless it ignores them altogether, or takes them only when focused
    // and another dialog has the focus.
    const bool takesPointers =
        (m_pDialog->m_nFlags & gcUIDialog::kFlagIgnoresPointers) == 0 &&
        (ui->GetFocusedDialog() == m_pDialog || (m_pDialog->m_nFlags & gcUIDialog::kFlagPointerOnlyWhenFocused) == 0);
    if ((ui->GetFlags() & gcUI::kFlagPointerAvailable) != 0 && takesPointers) {
        auto test = [&](int pointer, const mVec2& at) {
            if (!Contains(rect, at)) {
                return;
            }
            // The record belongs to the dialog and is overwritten on each hit, so of overlapping
            // widgets the one tested last wins. The position is relative to the rect's corner: a
            // pointer at x 130 over a rect starting at x 100 stores 30.
            gcUIDialog::gcPointer* record = m_pDialog->GetPointer(pointer);
            record->pNext = this;
            record->x = at.x - rect.x;
            record->y = at.y - rect.y;
            hit = true;
        };
        if (eInputMouse::s_state.m_present) {
            test(-1, ui->GetMousePos());
        }
        const int controller = m_pDialog->m_nController;
        for (int i = 0; i < gcUI::kNumRemotes; ++i) {
            const eInputJoystick::eInputState& remote = eInputJoystick::s_state[i];
            // A negative controller number lets each present remote with an enabled pointer take
            // part; otherwise only the remote of that index does.
            if (remote.m_present && remote.m_pointerEnabled && (controller < 0 || controller == i)) {
                test(i, ui->GetPointerPos(i));
            }
        }
    }
    SetWidgetFlag(kFlagPointedAt, hit);
}
