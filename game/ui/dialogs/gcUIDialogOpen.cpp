// The dialog's side of opening and closing on its interface manager: the shown and hidden messages and
// events around it, the focus it takes, and the opening or closing transition that runs in between.
// The show action that opened or closed the dialog may bring its own transition settings and events.

#include "core/system/cSaturate.h"
#include "engine/render/material/eMaterial.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcValue.h"
#include "game/script/world/gcDoUIShowDialog.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUI.h"

#include <cmath>

namespace {

// Runs a taken event with dialog current, when it is there.
void RunEvent(gcUIDialog& dialog, const gcEvent* event, const gcEventParams& params)
{
    if (event == nullptr) {
        return;
    }
    const gcUIDialog::ScopedCurrent current(gcUI::s_pCurUI, &dialog);
    gcEventStackData stack;
    event->Run(params, stack);
}

} // namespace

void gcUIDialog::OnOpened(const gcDoUIShowDialog* action, const cHandle& first, const cHandle& second, float a, float b,
                          float c)
{
    if (action == nullptr || (action->nFlags & gcDoUIShowDialog::kFlagKeepValues) == 0) {
        m_firstObject = first;
        m_secondObject = second;
        m_variables[0] = a;
        m_variables[1] = b;
        m_variables[2] = c;
    }
    gcUI* ui = m_pUI;
    if (ui == nullptr || (ui->GetFocusedDialog() == this && (m_nRunTimeFlags & kRunClosing) == 0)) {
        return;
    }
    const bool wasOpen = ui->IsDialogOpen(this);
    if ((m_nRunTimeFlags & kRunClosing) != 0) {
        // The close this cancels ends here: its hidden event must not run at a later close.
        m_pClosingAction = nullptr;
        m_pClosingHiddenEvent = nullptr;
    }
    m_nRunTimeFlags &= ~(kRunClosing | kRunOpenedWithoutFocus);
    m_pOpeningAction = action;
    if (action != nullptr) {
        if (const gcEvent* shown = action->GetShownEvent()) {
            m_pShownEvent = shown;
        }
        if (const gcEvent* hidden = action->GetHiddenEvent()) {
            m_pHiddenEvent = hidden;
        }
        if ((action->nFlags & gcDoUIShowDialog::kFlagNoFocus) != 0) {
            m_nRunTimeFlags |= kRunOpenedWithoutFocus;
        }
    }
    ui->ActualOpenDialog(this);
    if (!wasOpen) {
        for (int i = 3; i < kNumVariables; ++i) {
            m_variables[i] = 0.0f;
        }
    }
    // Closed again while it took the focus, or refused by a full stack.
    if ((m_nRunTimeFlags & kRunClosing) != 0 || m_pUI == nullptr) {
        return;
    }
    if (!TransitionStart(1, true)) {
        m_nFlags &= ~kFlagHidden;
    }
    if (!wasOpen) {
        OnShown(true);
    }
}

bool gcUIDialog::OnClosed(const gcDoUIShowDialog* action, float* value, bool transition)
{
    gcUI* ui = m_pUI;
    if (ui == nullptr || !ui->IsDialogOpen(this)) {
        return false;
    }
    m_pClosingAction = action;
    if (value != nullptr) {
        m_variables[3] = *value;
    }
    m_nRunTimeFlags |= kRunClosing;
    if (action != nullptr) {
        if (const gcEvent* hidden = action->GetHiddenEvent()) {
            m_pClosingHiddenEvent = hidden;
        }
    }
    // The close ends with the transition (OnFinalClose).
    if (transition && TransitionStart(1, false)) {
        return true;
    }
    ui->ActualCloseDialog(this, transition);
    EndClosing();
    return true;
}

void gcUIDialog::EndClosing()
{
    // A hidden handler that opened the dialog again, and perhaps began another close, owns the flag now.
    if (m_pUI == nullptr || !m_pUI->IsDialogOpen(this)) {
        m_nRunTimeFlags &= ~kRunClosing;
    }
}

void gcUIDialog::OnFinalOpen()
{
    m_nFlags &= ~kFlagHidden;
}

void gcUIDialog::OnFinalClose(bool notify)
{
    if (m_pUI != nullptr) {
        m_pUI->ActualCloseDialog(this, notify);
    }
    EndClosing();
}

void gcUIDialog::OnShown(bool shown)
{
    gcEventParams params;
    MakeEventParams(&params);
    const unsigned int showing = ++m_nShowings;
    if (shown) {
        const bool focusFirst =
            m_pOpeningAction == nullptr || (m_pOpeningAction->nFlags & gcDoUIShowDialog::kFlagFocusFirst) != 0;
        m_nRunTimeFlags = (m_nRunTimeFlags | kRunShownWaiting) & ~kRunFocusedWhileWaiting;
        m_timeOpen = 0;
        const gcEvent* event = m_pShownEvent;
        m_pShownEvent = nullptr;
        // A handler that closes the dialog, or hides and shows it again, ends this showing: nothing of it
        // runs after that.
        gcUI* const ui = m_pUI;
        const bool onStack = ui != nullptr && ui->IsDialogOpen(this);
        auto cutOff = [&] { return m_nShowings != showing || (onStack && (m_pUI != ui || !ui->IsDialogOpen(this))); };
        ShowTree();
        SendSystem(gcStateMessages::kUIShown);
        if (cutOff()) {
            return;
        }
        RunEvent(*this, event, params);
        if (cutOff()) {
            return;
        }
        HandleOnUpdateUI(0, params);
        if (cutOff()) {
            return;
        }
        // A control focused meanwhile keeps the focus while it still resolves.
        if ((m_nRunTimeFlags & kRunFocusedWhileWaiting) == 0 || GetFocusedControl() == nullptr) {
            FocusFirstControl(focusFirst);
            m_nRunTimeFlags &= ~kRunFocusedWhileWaiting;
        }
        if (!cutOff() && m_pUI != nullptr && m_pUI->GetFocusedDialog() == this) {
            OnFocused(true);
        }
        return;
    }
    const gcEvent* hidden = m_pHiddenEvent;
    const gcEvent* closingHidden = m_pClosingHiddenEvent;
    ClearEvents();
    m_root.Show(false);
    OnFocused(false);
    SendSystem(gcStateMessages::kUIHidden);
    RunEvent(*this, hidden, params);
    RunEvent(*this, closingHidden, params);
}

void gcUIDialog::ShowTree()
{
    m_root.HandleEnable(true);
    m_root.Show(true);
    // Show does nothing when the own flag is set already; the effective state must still follow it.
    m_root.HandleShow(true);
}

void gcUIDialog::OnFocused(bool focused)
{
    ++(focused ? m_nFocusGains : m_nFocusLosses);
    gcUI* const ui = m_pUI;
    const bool held = ui != nullptr && ui->GetFocusedDialog() == this;
    SendSystem(focused ? gcStateMessages::kUIFocused : gcStateMessages::kUIUnfocused);
    // A handler that closed the dialog or gave the focus to another ends the gain there.
    if (!focused || (held && (m_pUI != ui || ui->GetFocusedDialog() != this))) {
        return;
    }
    gcEventParams params;
    MakeEventParams(&params);
    HandleOnUpdateUI(0, params);
    if (gcUIWidget* control = GetFocusedControl()) {
        control->Focus(true, false);
    }
}

void gcUIDialog::EndCover()
{
    if (m_pCoverFader == nullptr) {
        return;
    }
    const gcUIFader* fader = m_pCoverFader;
    m_pCoverFader = nullptr;
    // Only while the fader still runs this dialog's fade: a script may have started its own since.
    if (m_pUI != nullptr && &m_pUI->GetScreenFader() == fader && fader->GetGeneration() == m_nCoverGeneration) {
        m_pUI->GetScreenFader().Reset();
    }
}

void gcUIDialog::ClearEvents()
{
    m_pOpeningAction = nullptr;
    m_pClosingAction = nullptr;
    m_pShownEvent = nullptr;
    m_pHiddenEvent = nullptr;
    m_pClosingHiddenEvent = nullptr;
}

void gcUIDialog::ForgetAction(const gcDoUIShowDialog* action)
{
    if (action == nullptr) {
        return;
    }
    const gcEvent* const shown = action->m_pShownEvent;
    const gcEvent* const hidden = action->m_pHiddenEvent;
    auto forget = [shown, hidden](const gcEvent*& event) {
        if (event != nullptr && (event == shown || event == hidden)) {
            event = nullptr;
        }
    };
    if (m_pOpeningAction == action) {
        m_pOpeningAction = nullptr;
    }
    if (m_pClosingAction == action) {
        m_pClosingAction = nullptr;
    }
    forget(m_pShownEvent);
    forget(m_pHiddenEvent);
    forget(m_pClosingHiddenEvent);
}

// ---- Transitions ----

const gcDoUIShowDialog* gcUIDialog::GetTransitionAction(bool showing) const
{
    // The opening or closing action's settings replace the dialog's own when it brings them.
    const gcDoUIShowDialog* source = showing ? m_pOpeningAction : m_pClosingAction;
    return (m_nFlags & kFlagOwnTransition) == 0 && source != nullptr &&
                   (source->nFlags & gcDoUIShowDialog::kFlagOwnTransition) != 0
               ? source
               : nullptr;
}

bool gcUIDialog::TransitionStart(unsigned char stage, bool showing)
{
    const gcDoUIShowDialog* source = GetTransitionAction(showing);
    const bool fromAction = source != nullptr;
    const unsigned char kind = fromAction ? static_cast<unsigned char>(source->nTransitionKind) : m_nTransitionKind;
    const gcDesiredValue& durationValue = fromAction ? source->transitionTime : m_durationValue;
    const bool eased =
        fromAction ? (source->nFlags & gcDoUIShowDialog::kFlagEased) != 0 : (m_nFlags & kFlagEasedTransition) != 0;
    // The action's material is a plain reference: one of another class fades with none.
    const cHandleT<eMaterial> fadeMaterial =
        fromAction ? cHandleT<eMaterial>(dcast<eMaterial*>(source->fadeMaterial.Get())) : m_fadeMaterial;
    m_nTransitionKindInUse = kind;
    if (stage == 1) {
        const gcValue* seconds = durationValue.Get();
        m_duration = cTimeValue::FromSeconds(seconds != nullptr ? seconds->Evaluate() : 0.0f);
        // A negative duration ends as none does, at the first update that takes time; kept at zero,
        // the remaining time cannot run below the lowest tick count as updates take it away.
        if (m_duration < 0) {
            m_duration = 0;
        }
    }
    if (eased) {
        m_nRunTimeFlags |= kRunTransitionEased;
    } else {
        m_nRunTimeFlags &= ~kRunTransitionEased;
    }
    // A fade cut off before it uncovers (by a transition of another kind, by none, or by the end)
    // leaves no cover behind.
    if (kind != kTransitionFade || stage >= 3) {
        EndCover();
    }
    auto end = [this] {
        m_remainingTime = 0;
        m_nTransitionStage = 0;
        m_nTransitionKindInUse = kTransitionNone;
    };
    if (stage >= 3 || kind == kTransitionNone) {
        end();
        m_progress = showing ? 1.0f : 0.0f;
        return false;
    }
    m_remainingTime = m_duration;
    m_nTransitionStage = stage;
    if (showing) {
        m_nRunTimeFlags |= kRunTransitionShows;
    } else {
        m_nRunTimeFlags &= ~kRunTransitionShows;
    }
    if (kind == kTransitionFade) {
        m_pCoverFader = nullptr;
        if (m_pUI != nullptr) {
            gcUIFader& fader = m_pUI->GetScreenFader();
            fader.Fade(stage == 1, false, fadeMaterial, 0.0f, m_remainingTime, nullptr, cHandle(), 0.0f);
            // Stage 2 uncovers and ends by itself; a covering stage is this dialog's to take away.
            if (stage == 1) {
                m_pCoverFader = &fader;
                m_nCoverGeneration = fader.GetGeneration();
            }
        }
        // Hidden while the screen is being covered.
        if (showing && stage != 2) {
            m_nFlags |= kFlagHidden;
        }
    } else if (stage == 2) {
        m_nTransitionStage = 3;
    }
    if (m_nTransitionStage == 1) {
        // From the present progress: a transition reversed half-way takes half the time.
        const float share = showing ? 1.0f - m_progress : m_progress;
        m_remainingTime = cTimeValue(cSaturateCast<int>(static_cast<double>(m_duration) * share));
        return true;
    }
    m_progress = showing ? 1.0f : 0.0f;
    const bool over = m_nTransitionStage == 3;
    // Ended before the final step: a close may reopen the dialog and start a new transition.
    if (over) {
        end();
    }
    if (showing) {
        OnFinalOpen();
    } else {
        OnFinalClose(true);
    }
    return !over;
}

void gcUIDialog::TransitionUpdate(cTimeValue dt)
{
    if (dt == 0 || m_nTransitionStage == 0) {
        return;
    }
    m_remainingTime = cTimeValue(static_cast<int>(m_remainingTime) - static_cast<int>(dt));
    const bool showing = (m_nRunTimeFlags & kRunTransitionShows) != 0;
    // The fade moves the screen fader, not the progress.
    if (m_nTransitionKindInUse != kTransitionFade) {
        const float step = static_cast<float>(static_cast<int>(dt));
        float span = static_cast<float>(static_cast<int>(m_duration)) - 2.0f * step;
        span = span > 0.0f ? span : 0.0f;
        if (span == 0.0f) {
            m_progress = showing ? 1.0f : 0.0f;
        } else if ((m_nRunTimeFlags & kRunTransitionEased) != 0) {
            const float left = static_cast<float>(static_cast<int>(m_remainingTime)) - 2.0f * step;
            const float t = (span - (left > 0.0f ? left : 0.0f)) / span;
            m_progress = showing ? 1.0f - std::pow(0.00087f, t) : 1.0f - t * t * t * t;
        } else {
            m_progress += (showing ? step : -step) / span;
        }
        m_progress = m_progress < 0.0f ? 0.0f : (m_progress > 1.0f ? 1.0f : m_progress);
    }
    if (m_remainingTime <= 0) {
        TransitionStart(static_cast<unsigned char>(m_nTransitionStage + 1), showing);
    }
}
