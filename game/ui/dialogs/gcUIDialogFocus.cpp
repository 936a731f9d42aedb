// The dialog's focused control: setting it, moving it along the widgets' neighbour links, handing it on
// when the focused control stops being focusable, and announcing the change.

#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputKeyboard.h"
#include "game/core/gcGame.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/script/core/gcEvent.h"
#include "game/script/values/gcValControllerState.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUI.h"

namespace {

constexpr unsigned int kFocusableFlags =
    gcUIWidget::kFlagFocusable | gcUIWidget::kFlagEffectivelyEnabled | gcUIWidget::kFlagEffectivelyShown;

bool Focusable(unsigned int flags)
{
    return (flags & kFocusableFlags) == kFocusableFlags;
}

bool Focusable(const gcUIWidget* widget)
{
    return widget != nullptr && Focusable(widget->GetWidgetFlags());
}

// The first direction button is 36 (left); the four follow in direction order.
constexpr int kFirstDirectionButton = 36;
// Arrow keys in direction order: left, right, up, down.
constexpr int kArrowKeys[gcUIWidget::kNumNeighbors] = {85, 87, 84, 86};
constexpr int kKeyTab = 54;

bool KeyPressedOrRepeated(int key)
{
    const eInput::eButtonState& state = eInputKeyboard::s_state.m_keys[key];
    return state.m_pressed || state.m_repeated;
}

// The directions tried, in order, when the focus has to move without a direction asked for.
constexpr gcUIWidget::gcUINeighbor kNearestOrder[] = {gcUIWidget::kDown, gcUIWidget::kUp, gcUIWidget::kRight,
                                                      gcUIWidget::kLeft};

} // namespace

bool gcUIDialog::FocusControl(cSubHandleT<gcUIWidget> handle)
{
    if ((m_nRunTimeFlags & kRunShownWaiting) != 0) {
        m_nRunTimeFlags |= kRunFocusedWhileWaiting;
    }
    if (handle == m_focusedControl) {
        return true;
    }
    gcUIDialog* active = GetActive();
    gcUIWidget* now = active != nullptr ? active->GetControl(handle, 0) : nullptr;
    if (now != nullptr && !Focusable(now)) {
        return false;
    }
    gcUIWidget* before = active != nullptr ? active->GetControl(m_focusedControl, 0) : nullptr;
    if (before != nullptr) {
        const cSubHandleT<gcUIWidget> was = m_focusedControl;
        before->Focus(false, false);
        // A handler of the loss moved the focus itself and announced it: that move stands, else two
        // widgets would hold the focused flag.
        if (m_focusedControl != was) {
            return m_focusedControl == handle;
        }
    }
    m_focusedControl = cSubHandleT<gcUIWidget>();
    if (now != nullptr) {
        m_focusedControl = handle;
        now->Focus(true, false);
        // A handler of the gain passed the focus on and announced that; the change from before is
        // announced as ending where the focus is now.
        if (m_focusedControl != handle) {
            now = active->GetControl(m_focusedControl, 0);
        }
    }
    OnFocusChanged(now, before);
    return now != nullptr && m_focusedControl == handle;
}

bool gcUIDialog::FocusNextControl(int direction, gcUIWidget* from)
{
    if (direction < 0 || direction >= gcUIWidget::kNumNeighbors) {
        return false;
    }
    if (from == nullptr) {
        from = GetFocusedControl();
        if (from == nullptr) {
            m_focusedControl = cSubHandleT<gcUIWidget>();
            return FocusFirstControl(false);
        }
    }
    const auto way = static_cast<gcUIWidget::gcUINeighbor>(direction);
    if (from->GetNeighbor(way) == cSubHandleT<gcUIWidget>()) {
        return false;
    }
    gcUIWidget* w = from->GetNeighborWidget(way);
    const gcUIWidget* const first = w;
    // Links come from data: a loop of unfocusable widgets that passes through neither from nor first
    // must still end. A walk longer than the control table has met some widget twice.
    const gcUIDialog* active = GetActive();
    int stepsLeft = active != nullptr ? active->GetNumControls() : 0;
    while (w != nullptr && !Focusable(w)) {
        if (--stepsLeft < 0) {
            return false;
        }
        w = w->GetNeighborWidget(way);
        if (w == from || w == first) {
            break;
        }
    }
    if (w == nullptr || w == from) {
        return false;
    }
    return FocusControl(w->GetHandle());
}

bool gcUIDialog::FocusNearestNeighbor(gcUIWidget* from)
{
    for (const gcUIWidget::gcUINeighbor way : kNearestOrder) {
        if (FocusNextControl(way, from)) {
            return true;
        }
    }
    return false;
}

bool gcUIDialog::FocusFirstControl(bool force)
{
    const bool noFocus = m_focusedControl == cSubHandleT<gcUIWidget>();
    const cSubHandleT<gcUIWidget> candidate = (force || noFocus) ? m_firstControl : m_focusedControl;
    gcUIDialog* active = GetActive();
    gcUIWidget* widget = active != nullptr ? active->GetControl(candidate, 0) : nullptr;
    if (widget != nullptr) {
        if (Focusable(widget)) {
            FocusControl(candidate);
            return true;
        }
        return FocusNearestNeighbor(widget);
    }
    if (!noFocus) {
        // The focused control resolves to nothing: this clears it and starts from the first control.
        return FocusNearestNeighbor(nullptr);
    }
    return false;
}

void gcUIDialog::OnControlChanged(gcUIWidget* widget, unsigned int before, unsigned int after)
{
    if ((m_nRunTimeFlags & kRunClosing) != 0 || widget == nullptr) {
        return;
    }
    ++m_nControlChanges;
    if (Focusable(before) && !Focusable(after) && widget == GetFocusedControl()) {
        FocusControl(cSubHandleT<gcUIWidget>());
        // A handler of the loss that focused a control itself has chosen where the focus goes.
        if (m_focusedControl == cSubHandleT<gcUIWidget>()) {
            FocusNearestNeighbor(widget);
        }
    } else if (Focusable(after) && m_focusedControl == cSubHandleT<gcUIWidget>()) {
        FocusFirstControl(false);
    }
}

void gcUIDialog::OnFocusChanged(gcUIWidget* now, gcUIWidget* before)
{
    gcEventParams params;
    MakeEventParams(&params);
    params.pObject[1] = static_cast<cBase*>(m_firstObject.Get());
    params.pObject[2] = now;
    params.pObject[3] = before;
    const float answer = Send(gcStateMessages::GetEntry(gcStateMessages::kUIFocusChanged), params, gcEventStackData());
    // A game still being read (its loading dialog takes the focus as it opens) has no events to run yet.
    gcGame* game = gcGame::Get();
    if (answer == 0.0f && (m_nFlags & kFlagNoFocusedChangedEvent) == 0 && game != nullptr) {
        const gcEvent& event = game->GetEvent(gcGame::kEventUIFocusedChanged);
        const ScopedCurrent current(gcUI::s_pCurUI, this);
        gcEventStackData stack;
        event.Run(params, stack);
    }
    if (before != nullptr) {
        before->PlayEffect(gcUIWidget::kEffectSettle, 1.0f);
    }
    if (now != nullptr) {
        now->PlayEffect(gcUIWidget::kEffectFocusPulse, 1.0f);
    }
}

int gcUIDialog::CheckNextNeighbor()
{
    for (int direction = 0; direction < gcUIWidget::kNumNeighbors; ++direction) {
        const auto button = static_cast<eInputJoystick::eButton>(kFirstDirectionButton + direction);
        if (gcValControllerState::Evaluate(gcValControllerState::kJustPressed, button, m_nController) != 0.0f) {
            return direction;
        }
    }
    if (eInputKeyboard::s_state.m_present) {
        for (int direction = 0; direction < gcUIWidget::kNumNeighbors; ++direction) {
            if (KeyPressedOrRepeated(kArrowKeys[direction])) {
                return direction;
            }
        }
        if (KeyPressedOrRepeated(kKeyTab)) {
            const bool shift = eInputKeyboard::s_state.m_keys[eInputKeyboard::kShift].m_value != 0.0f;
            return shift ? gcUIWidget::kLeft : gcUIWidget::kRight;
        }
    }
    return -1;
}
