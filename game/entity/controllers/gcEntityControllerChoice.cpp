// The choice of the primary controller, the one controller that drives the entity, and the look-up
// of partial controllers by category.

#include "game/entity/core/gcEntity.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/partial/gcPartialEntityController.h"

namespace {

// Rounds of deselect and select one apply carries out: controllers that request changes back and
// forth from their notifications would otherwise never let it end. What is left stays pending for
// the entity's next update.
constexpr int kMaxPrimaryChangeRounds = 16;

// The record keeps indices in a signed byte; larger ones must not wrap onto a real slot.
signed char ClampIndex(int index)
{
    return static_cast<signed char>(index < -128 ? -128 : (index > 127 ? 127 : index));
}

} // namespace

void gcEntity::SetPrimaryController(int index, bool now)
{
    if (index == m_nPrimaryController) {
        m_nPendingPrimaryController = -1;
        m_nFlags &= ~kFlagPrimaryChangePending;
    } else {
        m_nPendingPrimaryController = ClampIndex(index);
        m_nFlags |= kFlagPrimaryChangePending;
        m_nPreviousPrimaryController = m_nPrimaryController;
    }
    if (!now) {
        return;
    }
    // A controller delivering a message keeps its place until the delivery ends.
    const gcEntityController* current = GetPrimaryController();
    if (current != nullptr && current->IsHeld()) {
        return;
    }
    if (s_bInUpdateAll) {
        return;
    }
    ApplyPrimaryControllerChange();
}

void gcEntity::ApplyPrimaryControllerChange()
{
    for (int round = 0; (m_nFlags & kFlagPrimaryChangePending) != 0 && round < kMaxPrimaryChangeRounds; ++round) {
        const int pending = m_nPendingPrimaryController;
        const int count = m_controllers.GetSize();
        if (pending >= count || (pending >= 0 && m_controllers[pending] == nullptr)) {
            return;
        }
        const int before = m_nPrimaryController;
        if (gcEntityController* old = GetPrimaryController()) {
            old->OnDeselected();
        }
        if ((m_nFlags & kFlagPrimaryChangePending) == 0) {
            // The old controller called the change off (asked for itself) while it was deselected: it
            // stays primary and is selected again, rather than the entity being left with none.
            if (m_nPrimaryController == before) {
                if (gcEntityController* again = GetPrimaryController()) {
                    again->OnSelected();
                }
            }
            continue;
        }
        // The old controller may have asked for another index meanwhile.
        if (m_nPendingPrimaryController < m_controllers.GetSize()) {
            m_nPrimaryController = m_nPendingPrimaryController;
            m_nFlags &= ~kFlagPrimaryChangePending;
            m_nPendingPrimaryController = -1;
            if (gcEntityController* now = GetPrimaryController()) {
                now->OnSelected();
            }
        }
    }
}

gcPartialEntityController* gcEntity::GetPartialController(const EntryRef& entry, gcPartialEntityController* after,
                                                          const cType* type, bool) const
{
    if (type == nullptr) {
        type = gcPartialEntityController::Type();
    }
    const bool noEntry = entry.GetSubHandle().GetWord() == 0;
    if (entry.GetOwnerHandle().IsNull() && noEntry) {
        return nullptr;
    }
    bool skipping = after != nullptr;
    for (int i = 0; i < m_partialControllers.GetSize(); ++i) {
        gcPartialEntityController* controller = m_partialControllers[i];
        if (skipping) {
            skipping = controller != after;
            continue;
        }
        if (controller == nullptr || controller->m_pTemplate == nullptr || !controller->IsA(type)) {
            continue;
        }
        const EntryRef& category = controller->m_pTemplate->m_category;
        const bool matches = noEntry ? category.GetOwnerHandle() == entry.GetOwnerHandle() : category == entry;
        if (matches) {
            return controller;
        }
    }
    return nullptr;
}
