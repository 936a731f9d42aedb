// Trigger queries: which trigger volumes an entity's move meets, and the events they run.

#include "engine/world/scene/eVolume.h"
#include "engine/world/scene/eWorld.h"
#include "game/core/content/gcTrigger.h"
#include "game/entity/core/gcEntity.h"

namespace {

// Volume type bits an entity query asks for.
constexpr unsigned int kVolumeEntities = 0x2;
constexpr unsigned int kVolumePlayers = 0x4;

void RunTriggerEvent(gcEntity* entity, gcTrigger* trigger, const gcEvent& event)
{
    const int count = trigger->categories.GetSize();
    if (count > 0 && !entity->HasAnyCategory(count, trigger->categories.GetData())) {
        return;
    }
    gcEventParams params;
    params.pObject[0] = entity;
    params.pObject[1] = trigger;
    gcEventStackData data;
    // Run does nothing for an empty list or while events are disabled.
    event.Run(params, data);
}

} // namespace

void gcEntity::QueryTriggers(const mVec3& start, const mVec3& end, unsigned int mode, const gcTrigger* trigger)
{
    if ((m_nFlags & kFlagQueriesTriggers) == 0 || !IsLocallyControlled()) {
        return;
    }
    const eWorld* world = m_model.m_pWorld;
    // A trigger of another world is not found.
    if (world == nullptr || (trigger != nullptr && trigger->GetVolume().m_pWorld != world)) {
        return;
    }
    eVolumeQuery query;
    query.Set(start, end, kVolumeEntities | (m_nPlayerIndex >= 0 ? kVolumePlayers : 0));
    query.m_nQueryFlags = mode;
    query.m_pSingleVolume = trigger != nullptr ? const_cast<eVolume*>(&trigger->GetVolume()) : nullptr;
    world->QueryVolumes(&query, this);

    // Leaving runs first, so that a script sees an exit before the enter of the same step.
    for (int i = 0; i < query.m_nExitCount; ++i) {
        if (auto* t = dcast<gcTrigger*>(query.m_exit[i]->GetOwner())) {
            RunTriggerEvent(this, t, t->OnExit);
        }
    }
    for (int i = 0; i < query.m_nEnterCount; ++i) {
        auto* t = dcast<gcTrigger*>(query.m_enter[i]->GetOwner());
        if (t != nullptr && t->IsOn()) {
            RunTriggerEvent(this, t, t->OnEnter);
        }
    }
    for (int i = 0; i < query.m_nInsideCount; ++i) {
        auto* t = dcast<gcTrigger*>(query.m_inside[i]->GetOwner());
        if (t != nullptr && t->IsOn()) {
            RunTriggerEvent(this, t, t->OnInside);
        }
    }
}

void gcEntity::HandleTriggerActivation(const gcTrigger* trigger, bool on)
{
    for (int i = 0; i < s_nActiveEntities; ++i) {
        gcEntity* entity = s_pActiveEntities[i];
        if (entity == nullptr || !entity->IsActive()) {
            continue;
        }
        const mVec3 at = entity->GetLocalToWorld().origin;
        entity->QueryTriggers(at, at, on ? 1 : 2, trigger);
        // A script switched the trigger back: the rest would see a trigger that is no longer there.
        if (trigger->IsOn() != on) {
            return;
        }
    }
}
