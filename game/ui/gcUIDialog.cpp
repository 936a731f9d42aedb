/*
 * Ties a dialog's end to its manager, turns handles into dialogs by type id, and counts updates
 * and draws.
 */
#include "game/ui/gcUIDialog.h"

#include "core/objects/cType.h"
#include "game/ui/gcUI.h"

gcUIDialog::~gcUIDialog()
{
    if (m_pUI != nullptr) {
        m_pUI->CloseDialog(this, nullptr, nullptr, false);
    }
}

const cType* gcUIDialog::GetType() const
{
    const cType* type = cType::FromId(kTypeId);
    return type != nullptr ? type : cObject::GetType();
}

gcUIDialog* gcUIDialog::FromHandle(const cHandle& handle)
{
    cObject* object = handle.Get();
    // The id must match exactly, so an object reporting another type id, even a derived class's,
    // yields null.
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
