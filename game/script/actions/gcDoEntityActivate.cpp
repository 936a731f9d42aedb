#include "game/script/actions/gcDoEntityActivate.h"

#include "core/containers/cRing.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cGroup.h"
#include "engine/physics/controllers/eSimulatedController.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/core/gcExpression.h"

GC_DEFINE_GAME_TYPE(gcDoEntityActivate, 195)

namespace {

// Walks the entities of factory's entity group from its first along each one's link to the next, reading the
// link after fn ran on the entity (the operations never unlink one).
template <class Fn> void ForEachEntity(cFactory* factory, Fn fn)
{
    const cType* entityType = gcEntity::Type();
    cGroup* group = factory != nullptr ? factory->FindGroup(entityType) : nullptr;
    if (group == nullptr) {
        return;
    }
    // A group of entities holds nothing else; a group of a base class is asked object by object.
    const bool entitiesOnly = group->GetManagedType()->IsDerivedFrom(entityType);
    for (cObject* object : cRing(group->GetFirstObject(), [](cObject* o) { return o->GetNextInGroup(); })) {
        if (entitiesOnly || object->IsA(entityType)) {
            fn(static_cast<gcEntity*>(object));
        }
    }
}

} // namespace

bool gcDoEntityActivate::ReadFields(cReadBlock& block, cMemPool*)
{
    entity.Read(block);
    block.Read(nCategoryMask);
    block.Read(nOperation);
    time.Read(block);
    block.Read(nTargetMode);
    return true;
}

void gcDoEntityActivate::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    VisitChildren(flags, visit, context, mode, {&entity}, {&time});
}

float gcDoEntityActivate::Evaluate() const
{
    if (nTargetMode != kTargetCategories) {
        gcEntity* target = GetLocalEntity(entity);
        if (target == nullptr) {
            return kMissing;
        }
        Apply(target);
        return kDone;
    }

    gcMap* map = gcMap::Get();
    if (map == nullptr) {
        return kMissing;
    }
    const unsigned int mask = nCategoryMask;
    auto visit = [this, mask](gcEntity* e) {
        // The data word an entity reads from its data holds its category bits.
        if ((e->GetDataWord() & mask) != 0 && e->IsLocallyControlled()) {
            Apply(e);
        }
    };
    // The map's own entities first, then each region's.
    ForEachEntity(map, visit);
    int count = 0;
    cFactory** regions = map->GetContainedFactories(&count);
    for (int i = 0; regions != nullptr && i < count; ++i) {
        ForEachEntity(regions[i], visit);
    }
    return kDone;
}

void gcDoEntityActivate::Apply(gcEntity* e) const
{
    switch (nOperation) {
    case kActivate:
        e->Activate(true);
        e->FadeIn(GetTicks(time), true);
        break;
    case kFadeOut: {
        const cTimeValue ticks = GetTicks(time);
        if (ticks > 0) {
            e->FadeOut(ticks, true);
        } else {
            e->Activate(false);
        }
        break;
    }
    case kDestroy:
        e->Destroy(GetTicks(time));
        break;
    case kReset: {
        // A spawned entity has no data to go back to.
        if ((e->GetFlags() & gcEntity::kFlagDynamic) != 0) {
            break;
        }
        e->Destroy(0);
        e->Reset(cMemPool::GetPoolFromPtr(e), true);
        const gcEntityTemplate* tmpl = e->GetEntityTemplate();
        if (tmpl != nullptr && e->GetControllerCount() > 0) {
            const int initial = e->GetInitialPrimaryController();
            e->SetPrimaryController(initial >= 0 ? initial : tmpl->m_nDefaultPrimaryController, false);
            e->ApplyPrimaryControllerChange();
        }
        e->Activate(true);
        break;
    }
    case kWakePhysics:
    case kSleepPhysics:
        if (auto* simulated = dcast<eSimulatedController*>(e->GetModel().GetCurrentPhysicsController())) {
            simulated->ForceSleepState(nOperation == kSleepPhysics);
        }
        break;
    default:
        break;
    }
}
