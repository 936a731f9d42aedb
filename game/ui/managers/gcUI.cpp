#include "game/ui/managers/gcUI.h"

#include "game/ui/dialogs/gcUIDialog.h"

gcUI* gcUI::s_pCurUI = nullptr;

gcUI::gcUI(cBase* parent, unsigned int flags) : m_pParent(parent), m_flags(flags) {}

gcUI::~gcUI()
{
    if (s_pCurUI == this) {
        s_pCurUI = nullptr;
    }
}

gcUIDialog* gcUI::OpenDialog(gcUIDialog* dialog, const gcDoUIShowDialog*, const cHandle&, const cHandle&, float, float,
                             float)
{
    if (dialog == nullptr || dialog->m_pUI != nullptr || m_nDialogs >= kMaxDialogs) {
        return nullptr;
    }
    m_pDialogs[m_nDialogs++] = dialog;
    dialog->m_pUI = this;
    return dialog;
}

void gcUI::CloseDialog(gcUIDialog* dialog, const gcDoUIShowDialog*, float*, bool)
{
    // A template stands for its instance open here.
    if (dialog != nullptr && dialog->IsSpawnable()) {
        gcUI* saved = s_pCurUI;
        s_pCurUI = this;
        dialog = GetActiveSpawnedDialog(dialog);
        s_pCurUI = saved;
    }
    if (dialog == nullptr || dialog->m_pUI != this) {
        return;
    }
    for (int i = 0; i < m_nDialogs; ++i) {
        if (m_pDialogs[i] == dialog) {
            for (int j = i + 1; j < m_nDialogs; ++j) {
                m_pDialogs[j - 1] = m_pDialogs[j];
            }
            m_pDialogs[--m_nDialogs] = nullptr;
            break;
        }
    }
    dialog->m_pUI = nullptr;
}

void gcUI::Reset()
{
    CloseAll();
}

// Dialogs do not animate yet: the update only counts.
void gcUI::Update(cTimeValue)
{
    ++m_nUpdates;
}

void gcUI::CloseAll()
{
    while (m_nDialogs > 0) {
        CloseDialog(m_pDialogs[m_nDialogs - 1], nullptr, nullptr, false);
    }
}

bool gcUI::IsDialogOpen(const gcUIDialog* dialog) const
{
    for (int i = m_nDialogs - 1; i >= 0; --i) {
        if (m_pDialogs[i] == dialog) {
            return dialog != nullptr;
        }
    }
    return false;
}

gcUIDialog* gcUI::GetFocusedDialog() const
{
    for (int i = m_nDialogs - 1; i >= 0; --i) {
        if (m_pDialogs[i]->IsFocusable()) {
            return m_pDialogs[i];
        }
    }
    return nullptr;
}

gcUIDialog* gcUI::GetPausingDialog() const
{
    for (int i = m_nDialogs - 1; i >= 0; --i) {
        if (m_pDialogs[i]->PausesGame()) {
            return m_pDialogs[i];
        }
    }
    return nullptr;
}

gcUIDialog* gcUI::GetActiveSpawnedDialog(const gcUIDialog* dialog)
{
    const gcUI* ui = s_pCurUI;
    if (ui == nullptr || dialog == nullptr) {
        return const_cast<gcUIDialog*>(dialog);
    }
    if (gcUIDialog* current = gcUIDialog::s_pCurDialog; current != nullptr && current->GetOwner() == dialog) {
        return current;
    }
    for (int i = ui->m_nDialogs - 1; i >= 0; --i) {
        if (ui->m_pDialogs[i]->GetOwner() == dialog) {
            return ui->m_pDialogs[i];
        }
    }
    return const_cast<gcUIDialog*>(dialog);
}
