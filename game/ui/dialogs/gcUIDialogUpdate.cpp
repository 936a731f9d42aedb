// The dialog's messages and its per-frame update: the first-update, update and user-interface update
// messages, the tree's updates, and the confirm and back inputs with the game's global events.

#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputKeyboard.h"
#include "game/core/gcGame.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/core/gcEvent.h"
#include "game/script/values/gcValControllerState.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUI.h"

namespace {

constexpr auto kConfirmButton = static_cast<eInputJoystick::eButton>(30);
constexpr auto kBackButton = static_cast<eInputJoystick::eButton>(31);
constexpr int kKeyEnter = 61;
constexpr int kKeyPadEnter = 94;
constexpr int kKeyEscape = 1;

gcStateMessages::gcSystemMessage System(int n)
{
    return static_cast<gcStateMessages::gcSystemMessage>(n);
}

bool KeyPressed(int key)
{
    return eInputKeyboard::s_state.m_keys[key].m_pressed;
}

// The controller a dialog listens to: with flag 0x20000000 the one of the player owning its first
// object (-1, every remote, when there is none); otherwise the first object's, else the default.
int ControllerOf(const gcUIDialog& dialog)
{
    auto* entity = dcast<gcEntity*>(static_cast<cBase*>(dialog.m_firstObject.Get()));
    if ((dialog.m_nFlags & gcUIDialog::kFlagControllerFromFirstObject) != 0) {
        const gcPlayer* player = entity != nullptr ? entity->GetPlayer() : nullptr;
        return player != nullptr ? player->GetControllerId() : -1;
    }
    const int controller = gcValControllerState::GetEntityControllerId(entity);
    return controller >= 0 ? controller : gcPlayer::s_nDefaultController;
}

} // namespace

gcUIDialog::ScopedCurrent::ScopedCurrent(gcUI* ui, gcUIDialog* dialog)
    : m_pSavedUI(gcUI::s_pCurUI), m_pSavedDialog(gcUIDialog::s_pCurDialog)
{
    gcUI::s_pCurUI = ui;
    gcUIDialog::s_pCurDialog = dialog;
}

gcUIDialog::ScopedCurrent::~ScopedCurrent()
{
    gcUI::s_pCurUI = m_pSavedUI;
    gcUIDialog::s_pCurDialog = m_pSavedDialog;
}

void gcUIDialog::MakeEventParams(gcEventParams* params) const
{
    *params = gcEventParams();
    params->pObject[0] = const_cast<gcUIDialog*>(this);
    params->pObject[1] = static_cast<cBase*>(m_firstObject.Get());
    params->pObject[2] = static_cast<cBase*>(m_secondObject.Get());
}

float gcUIDialog::Send(const MessageRef& message, const gcEventParams& params, const gcEventStackData& stack) const
{
    return gcUIWidget::SendToHandlers(*m_pHandlers, m_pUI, const_cast<gcUIDialog*>(this), message, params, stack);
}

float gcUIDialog::SendSystem(int n, float arg0) const
{
    gcEventParams params;
    MakeEventParams(&params);
    gcEventStackData stack;
    stack.fArg[0] = arg0;
    return Send(gcStateMessages::GetEntry(System(n)), params, stack);
}

bool gcUIDialog::ProcessesMessage(const MessageRef& message) const
{
    return gcUIWidget::HasWorkingHandler(*m_pHandlers, message, true);
}

bool gcUIDialog::IsUpdateEmpty(bool ui) const
{
    return !ProcessesMessage(
        gcStateMessages::GetEntry(System(ui ? gcStateMessages::kUIUpdateUI : gcStateMessages::kUIUpdate)));
}

bool gcUIDialog::StaysOpenOn(const gcUI* ui) const
{
    return ui != nullptr && m_pUI == ui && ui->IsDialogOpen(this) && (m_nRunTimeFlags & kRunClosing) == 0;
}

bool gcUIDialog::IsFocusedForUpdate() const
{
    if (m_pUI == nullptr || m_pUI->GetFocusedDialog() != this) {
        return false;
    }
    if (m_pUI == &gcUI::s_fullscreenUI) {
        return true;
    }
    const gcUIDialog* over = gcUI::s_fullscreenUI.GetFocusedDialog();
    return over == nullptr || (over->m_nFlags & kFlagPausesGame) == 0;
}

gcUIWidget* gcUIDialog::GetFocusedControl()
{
    gcUIDialog* active = GetActive();
    return active != nullptr ? active->GetControl(m_focusedControl, 0) : nullptr;
}

void gcUIDialog::Update(cTimeValue dt)
{
    ++m_nUpdates;
    m_lastUpdateTime = dt;
    const ScopedCurrent current(m_pUI, this);
    m_nController = ControllerOf(*this);
    TransitionUpdate(dt);
    if (m_pUI == nullptr || (m_nRunTimeFlags & kRunClosing) != 0) {
        return;
    }
    gcEventParams params;
    MakeEventParams(&params);
    if (IsFocusedForUpdate()) {
        if (!HandleOnUpdate(dt, params)) {
            HandleOnUpdateUI(dt, params);
        }
    } else {
        gcUI* const ui = m_pUI;
        const bool open = StaysOpenOn(ui);
        HandleOnUpdateUI(dt, params);
        // A handler that closed the dialog leaves no pointer to follow.
        if (!IsFreed() && (!open || StaysOpenOn(ui))) {
            HandleMouse();
        }
    }
    // Its scripts may have freed it (a restore makes its instances anew); the memory stays until the
    // interface's walk ends, but nothing of it runs on.
    if (IsFreed()) {
        return;
    }
    m_timeOpen += dt;
}

bool gcUIDialog::HandleOnUpdate(cTimeValue dt, const gcEventParams& params)
{
    if ((m_nRunTimeFlags & kRunClosing) != 0) {
        return false;
    }
    // A handler that closes the dialog ends its update there.
    gcUI* const ui = m_pUI;
    const bool open = StaysOpenOn(ui);
    auto closed = [&] { return open && !StaysOpenOn(ui); };
    if ((m_nRunTimeFlags & kRunShownWaiting) != 0 && m_remainingTime <= 0) {
        SendSystem(gcStateMessages::kFirstUpdate);
        if (IsFreed()) {
            return true;
        }
        ++m_nFirstUpdates;
        m_firstUpdateAt = m_timeOpen;
        m_nRunTimeFlags &= ~kRunShownWaiting;
        if (IsUpdateEmpty(false)) {
            m_nRunTimeFlags |= kRunNoUpdateHandler;
        } else {
            m_nRunTimeFlags &= ~kRunNoUpdateHandler;
        }
        if (closed()) {
            return true;
        }
        // The first update may have opened a dialog over this one.
        if (m_pUI != nullptr && m_pUI->GetFocusedDialog() != this) {
            HandleOnUpdateUI(dt, params);
            return true;
        }
    }
    const gcUIWidget* focused = GetFocusedControl();
    const bool pointerConfirm = HandleMouse();
    if (closed()) {
        return true;
    }
    if ((m_nRunTimeFlags & kRunNoUpdateHandler) == 0) {
        SendSystem(gcStateMessages::kUIUpdate, m_timeOpen.GetSeconds());
        if (closed()) {
            return true;
        }
    }
    m_root.Update(dt, gcEventStackData());
    if (closed()) {
        return true;
    }

    const int controller = m_nController;
    if (pointerConfirm ||
        gcValControllerState::Evaluate(gcValControllerState::kJustPressed, kConfirmButton, controller) != 0.0f ||
        KeyPressed(kKeyEnter) || KeyPressed(kKeyPadEnter)) {
        HandleOnConfirm(params);
        if (closed()) {
            return true;
        }
    }
    if (!IsFreed() &&
        (gcValControllerState::Evaluate(gcValControllerState::kJustPressed, kBackButton, controller) != 0.0f ||
         KeyPressed(kKeyEscape))) {
        HandleOnBack(params);
        if (closed()) {
            return true;
        }
    }
    if (IsFreed()) {
        return false;
    }
    // A confirm or back that moved the focus takes this frame's direction input with it.
    const gcUIWidget* now = GetFocusedControl();
    if (now == focused && (now == nullptr || !now->GetWidgetFlag(gcUIWidget::kFlagCapturedFocus))) {
        const int direction = CheckNextNeighbor();
        if (direction >= 0) {
            FocusNextControl(direction, nullptr);
        }
    }
    return false;
}

void gcUIDialog::HandleOnUpdateUI(cTimeValue dt, const gcEventParams&)
{
    if ((m_nRunTimeFlags & (kRunClosing | kRunUpdatingUI)) != 0) {
        return;
    }
    m_nRunTimeFlags |= kRunUpdatingUI;
    SendSystem(gcStateMessages::kUIUpdateUI, m_timeOpen.GetSeconds());
    m_root.UpdateUI(dt, gcEventStackData());
    m_nRunTimeFlags &= ~kRunUpdatingUI;
}

namespace {

// Confirm and back differ only in these.
struct gcAnswer
{
    float (gcUIWidget::*answer)(const gcEventStackData&);
    unsigned int passOn;
    int message;
    unsigned int noEvent;
    gcGame::eEvent event;
};

constexpr gcAnswer kConfirm{&gcUIWidget::OnConfirm, gcUIWidgetGroup::kGroupPassConfirm, gcStateMessages::kUIConfirm,
                            gcUIDialog::kFlagNoConfirmEvent, gcGame::kEventUIConfirm};
constexpr gcAnswer kBack{&gcUIWidget::OnBack, gcUIWidgetGroup::kGroupPassBack, gcStateMessages::kUIBack,
                         gcUIDialog::kFlagNoBackEvent, gcGame::kEventUIBack};

void Answer(gcUIDialog& dialog, const gcEventParams& params, const gcAnswer& how)
{
    if ((dialog.m_nRunTimeFlags & gcUIDialog::kRunClosing) != 0) {
        return;
    }
    // A handler that closes the dialog (the usual answer to a confirm or back) ends the answer there:
    // the dialog and the game's event do not answer for a dialog that is gone.
    gcUI* const ui = dialog.m_pUI;
    const bool open = dialog.StaysOpenOn(ui);
    auto closed = [&] { return open && !dialog.StaysOpenOn(ui); };
    if (gcUIWidget* control = dialog.GetFocusedControl()) {
        const gcEventStackData empty;
        if ((control->*how.answer)(empty) != 0.0f || dialog.IsFreed() || closed()) {
            return;
        }
        gcUIWidgetGroup* group = control->GetParentGroup();
        if (group != nullptr && (group->m_nGroupFlags & how.passOn) != 0) {
            // The group's own handlers only, not its children again.
            if (how.message == gcStateMessages::kUIConfirm) {
                group->gcUIWidget::OnConfirm(empty);
            } else {
                group->gcUIWidget::OnBack(empty);
            }
            if (closed()) {
                return;
            }
        }
    }
    if (dialog.Send(gcStateMessages::GetEntry(System(how.message)), params, gcEventStackData()) != 0.0f ||
        dialog.IsFreed() || closed()) {
        return;
    }
    gcGame* game = gcGame::Get();
    if ((dialog.m_nFlags & how.noEvent) != 0 || game == nullptr) {
        return;
    }
    const gcEvent& event = game->GetEvent(how.event);
    const gcUIDialog::ScopedCurrent current(gcUI::s_pCurUI, &dialog);
    gcEventStackData stack;
    event.Run(params, stack);
}

} // namespace

void gcUIDialog::HandleOnConfirm(const gcEventParams& params)
{
    Answer(*this, params, kConfirm);
}

void gcUIDialog::HandleOnBack(const gcEventParams& params)
{
    Answer(*this, params, kBack);
}
