// The dialog's pointers: the mouse and the four remotes' pointers turned into enter and leave messages
// along the widget tree, the focus following what a pointer points at, clicks that confirm, and the
// pointer buttons' messages to the widget under the pointer.

#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputMouse.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/script/core/gcEvent.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUI.h"

namespace {

constexpr int kMouse = -1;
constexpr int kPrimaryRemoteButton = 30;
constexpr int kSecondaryRemoteButton = 31;

// Button n of a pointer: the remote's confirm and back buttons, or the mouse's four.
const eInput::eButtonState& Button(int pointer, int n)
{
    if (pointer == kMouse) {
        return eInputMouse::s_state.m_buttons[n];
    }
    return eInputJoystick::s_state[pointer].m_buttons[n == 0 ? kPrimaryRemoteButton : kSecondaryRemoteButton];
}

bool Held(const eInput::eButtonState& state)
{
    return state.m_value != 0.0f;
}

} // namespace

bool gcUIDialog::IsRemotePointing(int remote)
{
    if (remote < 0 || remote >= eInputJoystick::kMaxControllers) {
        return false;
    }
    const eInputJoystick::eInputState& state = eInputJoystick::s_state[remote];
    return state.m_present && state.m_buttons[eInputJoystick::kPointerValid].m_value != 0.0f;
}

bool gcUIDialog::HandleMouse()
{
    if ((m_nFlags & kFlagIgnoresPointers) != 0) {
        return false;
    }
    const bool focused = m_pUI != nullptr && m_pUI->GetFocusedDialog() == this;
    if (!focused && (m_nFlags & kFlagPointerOnlyWhenFocused) != 0) {
        return false;
    }
    // A pointer this dialog no longer follows (the mouse gone, a remote disconnected, pointing off the
    // screen or not the dialog's controller) leaves its widget as one that moves off it, before the
    // others move: its record must not keep them from entering or leaving.
    bool handled[kNumPointers] = {};
    handled[kMouse + 1] = eInputMouse::s_state.m_present;
    for (int remote = 0; remote < eInputJoystick::kMaxControllers; ++remote) {
        handled[remote + 1] = IsRemotePointing(remote) && (m_nController < 0 || m_nController == remote);
    }
    for (int pointer = kMouse; pointer < kNumPointers - 1; ++pointer) {
        if (!handled[pointer + 1]) {
            LeavePointer(pointer);
        }
    }
    // A handler that closes the dialog ends its pointers' frame.
    gcUI* const ui = m_pUI;
    const bool open = StaysOpenOn(ui);
    bool result = false;
    for (int pointer = kMouse; pointer < kNumPointers - 1; ++pointer) {
        if (open && !StaysOpenOn(ui)) {
            return false;
        }
        if (handled[pointer + 1]) {
            result = HandleMouse(pointer) || result;
        }
    }
    return result && (!open || StaysOpenOn(ui));
}

void gcUIDialog::LeavePointer(int pointer)
{
    gcPointer* record = GetPointer(pointer);
    if (record == nullptr) {
        return;
    }
    record->pNext = nullptr;
    record->pPressed = nullptr;
    // Emptied only after the leave messages, as a pointer that moves off: its own record does not
    // count as another pointer there.
    if (gcUIWidget* over = record->pOver) {
        HandleMouseExit(pointer, over, nullptr);
        record->pOver = nullptr;
    }
}

bool gcUIDialog::HandleMouse(int pointer)
{
    gcPointer* record = GetPointer(pointer);
    if (record == nullptr || (record->pNext == nullptr && record->pOver == nullptr && record->pPressed == nullptr)) {
        return false;
    }
    // A handler that closes the dialog ends the pointer's frame there: no focus, click or button
    // message for a dialog that has gone.
    gcUI* const ui = m_pUI;
    const bool open = StaysOpenOn(ui);
    auto closed = [&] { return open && !StaysOpenOn(ui); };
    // Enter and leave. The widgets are read from the record after every send: a handler may have
    // destroyed one, and a widget that goes forgets itself in every record.
    if (record->pNext == record->pOver) {
        record->pNext = nullptr;
    } else {
        gcUIWidget* common = nullptr;
        if (gcUIWidget* over = record->pOver) {
            common = HandleMouseExit(pointer, over, record->pNext);
            record->pOver = nullptr;
        }
        if (gcUIWidget* next = record->pNext) {
            HandleMouseEnter(pointer, next, common);
            record->pOver = record->pNext;
            record->pNext = nullptr;
        }
    }
    if (closed()) {
        return false;
    }

    // The focus follows the pointer; pointing at nothing focusable takes it away.
    if (record->pOver != nullptr) {
        const gcUIWidget* target = record->pOver->GetOuterMostFocusable(nullptr);
        FocusControl(target != nullptr ? target->GetHandle() : cSubHandleT<gcUIWidget>());
        if (closed()) {
            return false;
        }
    }

    // A remote confirms on the press, the mouse on the release over the widget it went down on.
    bool result = false;
    const eInput::eButtonState& primary = Button(pointer, 0);
    if (primary.m_pressed) {
        record->pPressed = record->pOver;
        result = pointer != kMouse && record->pPressed != nullptr &&
                 record->pPressed->GetWidgetFlag(gcUIWidget::kFlagPointedAt);
    } else if (primary.m_released) {
        result = pointer == kMouse && record->pPressed != nullptr &&
                 record->pPressed->GetWidgetFlag(gcUIWidget::kFlagPointedAt);
        record->pPressed = nullptr;
    }

    // Held, pressed, released, double-pressed of each button, in that order.
    using M = gcStateMessages;
    struct ButtonMessages
    {
        int button;
        int held;
        int pressed;
        int released;
        int doubled;
    };
    constexpr ButtonMessages kButtons[] = {
        {0, M::kUIPrimaryHeld, M::kUIPrimaryPressed, M::kUIPrimaryReleased, M::kUIPrimaryDoublePressed},
        {1, M::kUISecondaryHeld, M::kUISecondaryPressed, M::kUISecondaryReleased, M::kUISecondaryDoublePressed},
        {2, M::kUIThirdHeld, M::kUIThirdPressed, M::kUIThirdReleased, M::kUIThirdDoublePressed},
        {3, -1, M::kUIFourthPressed, -1, -1},
    };
    const int buttons = pointer == kMouse ? 4 : 2;
    for (int i = 0; i < buttons; ++i) {
        const ButtonMessages& b = kButtons[i];
        const eInput::eButtonState& state = Button(pointer, b.button);
        const bool sends[4] = {b.held >= 0 && Held(state), state.m_pressed, b.released >= 0 && state.m_released,
                               b.doubled >= 0 && state.m_doubleTapped};
        const int messages[4] = {b.held, b.pressed, b.released, b.doubled};
        for (int k = 0; k < 4; ++k) {
            if (sends[k]) {
                SendMouseMessage(pointer, messages[k], record->pOver, true);
                if (closed()) {
                    return false;
                }
            }
        }
    }
    return result;
}

gcUIWidget* gcUIDialog::HandleMouseExit(int pointer, gcUIWidget* left, gcUIWidget* entered)
{
    gcUIWidget* common = nullptr;
    if (left != nullptr && entered != nullptr) {
        for (const gcUIWidgetGroup* group = entered->GetParentGroup(); group != nullptr;
             group = group->GetParentGroup()) {
            if (group == left) {
                common = left;
                break;
            }
        }
    }
    if (left == entered || left == nullptr) {
        return left;
    }
    // Taken before the message: a handler may take the widget away.
    gcUIWidgetGroup* parent = left->GetParentGroup();
    if (left != common && left->UsesMouse() && (left->UsesOnlyOneMouse() || !IsNextMouseOver(left, pointer))) {
        SendMouseMessage(pointer, gcStateMessages::kUIPointerLeft, left, false);
    }
    if (common == nullptr && parent != nullptr) {
        common = HandleMouseExit(pointer, parent, entered);
    }
    return common;
}

void gcUIDialog::HandleMouseEnter(int pointer, gcUIWidget* entered, gcUIWidget* stop)
{
    if (entered == nullptr) {
        return;
    }
    gcUIWidgetGroup* parent = entered->GetParentGroup();
    if (parent != nullptr && parent != stop) {
        HandleMouseEnter(pointer, parent, stop);
    }
    if (entered != stop && entered->UsesMouse() &&
        (entered->UsesOnlyOneMouse() || !IsNextMouseOver(entered, pointer))) {
        SendMouseMessage(pointer, gcStateMessages::kUIPointerEntered, entered, false);
    }
}

bool gcUIDialog::IsNextMouseOver(const gcUIWidget* w, int pointer) const
{
    // Another pointer already treated as over w or a widget inside it: the first pointer to arrive
    // enters w and the last to go leaves it, also when several arrive or go in one frame.
    for (int other = kMouse; other < kNumPointers - 1; ++other) {
        const gcUIWidget* over = GetPointer(other)->pOver;
        if (other != pointer && over != nullptr && over->IsSelfOrAncestor(w)) {
            return true;
        }
    }
    return false;
}

float gcUIDialog::SendMouseMessage(int pointer, int message, gcUIWidget* widget, bool recursive)
{
    const gcPointer* record = GetPointer(pointer);
    gcEventStackData stack;
    if (record != nullptr) {
        stack.fArg[0] = record->x;
        stack.fArg[1] = record->y;
    }
    stack.fArg[2] = static_cast<float>(pointer);
    const MessageRef& entry = gcStateMessages::GetEntry(static_cast<gcStateMessages::gcSystemMessage>(message));
    if (widget == nullptr) {
        gcEventParams params;
        MakeEventParams(&params);
        return Send(entry, params, stack);
    }
    if (recursive) {
        return widget->SendRecursive(entry, stack);
    }
    gcEventParams params;
    widget->MakeEventParams(&params);
    return widget->Send(entry, params, stack);
}
