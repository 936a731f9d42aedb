#include "game/ui/dialogs/gcUIDialog.h"

#include "core/objects/cType.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/widgets/gcUIWidget.h"

SNOW_DEFINE_ABSTRACT_TYPE(gcUIDialog, cObject, 129, "Dialogs", "dlg", 5)

gcUIDialog::~gcUIDialog()
{
    if (m_pUI != nullptr) {
        m_pUI->CloseDialog(this, nullptr, nullptr, false);
    }
    for (int i = 0; i < m_controls.GetSize(); ++i) {
        if (gcUIWidget* control = m_controls[i]) {
            control->m_pDialog = nullptr;
            control->m_id = cSubHandleT<gcUIWidget>();
        }
    }
}

gcUIDialog* gcUIDialog::FromHandle(const cHandle& handle)
{
    cObject* object = handle.Get();
    if (object == nullptr || object->GetType() == nullptr || object->GetType()->GetTypeId() != kTypeId) {
        return nullptr;
    }
    return static_cast<gcUIDialog*>(object);
}

void gcUIDialog::Update(cTimeValue time)
{
    ++m_nUpdates;
    m_lastUpdateTime = time;
}

void gcUIDialog::Draw(unsigned int) { ++m_nDraws; }

gcUIWidget* gcUIDialog::GetControl(cSubHandleT<gcUIWidget> id, int offset) const
{
    if (id.GetWord() == 0) {
        return nullptr;
    }
    // Wide, and bounded below as well: an offset may lead before the first slot.
    const long long slot = static_cast<long long>(id.GetIndex()) + offset;
    if (slot < 0 || slot >= m_controls.GetSize()) {
        return nullptr;
    }
    gcUIWidget* control = m_controls[static_cast<int>(slot)];
    if (control == nullptr || (offset == 0 && !(control->GetId() == id))) {
        return nullptr;
    }
    return control;
}

int gcUIDialog::AddControl(gcUIWidget* control)
{
    const int slot = m_controls.GetSize();
    if (slot >= kMaxControls || !m_controls.SetSize(slot + 1, control)) {
        return -1;
    }
    return slot;
}

void gcUIDialog::RemoveControl(const gcUIWidget* control)
{
    for (int i = 0; i < m_controls.GetSize(); ++i) {
        if (m_controls[i] == control) {
            m_controls[i] = nullptr;
        }
    }
    if (m_pMouseOverControl == control) {
        m_pMouseOverControl = nullptr;
    }
}
