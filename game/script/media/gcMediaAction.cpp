/*
 * Turns script data into the live objects that media statements act on: a selector or a handle
 * goes in, and a handle or typed pointer comes out, null standing for anything absent or of the
 * wrong class. No function here keeps state between calls. The configuration lookup depends on
 * where the statement sits, since it climbs the chain of owners before falling back to the current
 * map.
 */
#include "game/script/media/gcMediaAction.h"

#include "core/objects/cObject.h"
#include "game/cinematic/gcCinematic.h"
#include "game/cinematic/gcCinematicInstance.h"
#include "game/cinematic/gcExternalCinematic.h"
#include "game/cinematic/gcStreamedCinematicConfig.h"
#include "game/core/gcMap.h"
#include "game/core/gcRegionBase.h"
#include "game/script/selectors/gcDesiredObject.h"
#include "game/script/selectors/gcDesiredValue.h"

cHandle gcMediaAction::GetInitiator(const gcDesiredObject* selector)
{
    cBase* object = selector != nullptr ? selector->GetObject(true) : nullptr;
    // The class test is what makes the downcast below valid, because a selector can give any
    // cBase.
    if (object == nullptr || !object->IsA(cObject::Type())) {
        return cHandle();
    }
    return cHandle(static_cast<cObject*>(object));
}

gcCinematic* gcMediaAction::GetCinematic(const cHandle& handle)
{
    // Data may name an object of any class through a handle field.
    return dcast<gcCinematic*>(static_cast<cBase*>(handle.Get()));
}

gcCinematic* gcMediaAction::GetExternalCinematic(const cHandle& handle)
{
    gcExternalCinematic* external = dcast<gcExternalCinematic*>(static_cast<cBase*>(handle.Get()));
    // The result points inside the external cinematic, so it lives no longer than that object.
    return external != nullptr ? &external->m_cinematic : nullptr;
}

gcStreamedCinematicConfig* gcMediaAction::GetConfigEntry(const cBase* action, const gcDesiredValue& group,
                                                         const gcDesiredValue& entry)
{
    const gcRegionBase* region = nullptr;
    // The climb starts at the action's owner, not the action itself, and stops at the nearest
    // region, which therefore hides any region further up.
    for (const cBase* owner = action != nullptr ? action->GetOwner() : nullptr; owner != nullptr;
         owner = owner->GetOwner()) {
        if (owner->IsA(gcRegionBase::Type())) {
            region = static_cast<const gcRegionBase*>(owner);
            break;
        }
    }
    if (region == nullptr) {
        region = gcMap::Get();
    }
    // Both expressions are evaluated before the region is tested, so their side effects happen
    // even when the answer is null.
    const int g = group.EvaluateToInt();
    const int e = entry.EvaluateToInt();
    if (region == nullptr) {
        return nullptr;
    }
    const gcStreamedCinematicConfigGroup* configGroup = region->GetStreamedCinematicGroup(g);
    return configGroup != nullptr ? configGroup->GetEntry(e) : nullptr;
}

void gcMediaAction::StopCinematic(const gcCinematic* cinematic, const cHandle& initiator)
{
    gcCinematicInstance::StopRuns(cinematic, initiator, initiator.Get() == nullptr);
}
