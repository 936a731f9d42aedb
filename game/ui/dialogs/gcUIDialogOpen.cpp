// The dialog's side of opening and closing on its interface manager. Without transitions yet, a dialog
// is shown and taken away at once; the show action's settings, the messages and the events it runs
// around that come with the show action and the dialog's messages.

#include "game/ui/dialogs/gcUIDialog.h"

#include "game/ui/managers/gcUI.h"

void gcUIDialog::OnOpened(const gcDoUIShowDialog*, const cHandle& first, const cHandle& second, float a, float b,
                          float c)
{
    m_firstObject = first;
    m_secondObject = second;
    m_variables[0] = a;
    m_variables[1] = b;
    m_variables[2] = c;
    gcUI* ui = m_pUI;
    if (ui == nullptr || (ui->GetFocusedDialog() == this && (m_nRunTimeFlags & kRunClosing) == 0)) {
        return;
    }
    const bool wasOpen = ui->IsDialogOpen(this);
    m_nRunTimeFlags &= ~(kRunClosing | kRunOpenedWithoutFocus);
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
    // No transition: visible at once.
    m_nFlags &= ~kFlagHidden;
    if (!wasOpen) {
        OnShown(true);
    }
}

bool gcUIDialog::OnClosed(const gcDoUIShowDialog*, float* value, bool transition)
{
    gcUI* ui = m_pUI;
    if (ui == nullptr || !ui->IsDialogOpen(this)) {
        return false;
    }
    if (value != nullptr) {
        m_variables[3] = *value;
    }
    m_nRunTimeFlags |= kRunClosing;
    ui->ActualCloseDialog(this, transition);
    m_nRunTimeFlags &= ~kRunClosing;
    return true;
}

void gcUIDialog::OnFinalClose(bool notify)
{
    if (m_pUI != nullptr) {
        m_pUI->ActualCloseDialog(this, notify);
    }
    m_nRunTimeFlags &= ~kRunClosing;
}

void gcUIDialog::OnShown(bool shown)
{
    if (shown) {
        m_nRunTimeFlags = (m_nRunTimeFlags | kRunShownWaiting) & ~kRunFocusedWhileWaiting;
        m_timeOpen = 0;
        m_pShownEvent = nullptr;
        ShowTree();
        if (m_pUI != nullptr && m_pUI->GetFocusedDialog() == this) {
            OnFocused(true);
        }
        return;
    }
    ClearEvents();
    m_root.Show(false);
    OnFocused(false);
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
}

void gcUIDialog::ClearEvents()
{
    m_pOpeningAction = nullptr;
    m_pClosingAction = nullptr;
    m_pShownEvent = nullptr;
    m_pHiddenEvent = nullptr;
    m_pClosingHiddenEvent = nullptr;
}
