/*
 * Runs an attack request on a partial-body controller of an entity. Evaluate checks the chain
 * slot, the entity and the controller in that order, answers kMissing at the first that fails, and
 * leaves the attack itself to the base's Run.
 */
#include "game/script/actions/gcDoEntityPartialBodyAttack.h"

#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/partial/gcPartialBodyController.h"
#include "game/script/actions/gcEntityAnimationRequest.h"

GC_DEFINE_GAME_TYPE(gcDoEntityPartialBodyAttack, 329)

bool gcDoEntityPartialBodyAttack::ReadFields(cReadBlock& block, cMemPool* pool)
{
    ReadHead(block);
    // The category lies between the base's head and its custom part in the record, so the base
    // reads in two steps around it.
    category.Read(block);
    ReadCustom(block, pool);
    return true;
}

void gcDoEntityPartialBodyAttack::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(&category, flags, this, visit, context, mode);
}

float gcDoEntityPartialBodyAttack::Evaluate() const
{
    const int slot = GetInt(chainSlot);
    if (slot < 0 || slot >= kNumChainSlots) {
        return kMissing;
    }
    gcEntity* target = GetLocalEntity(entity);
    if (target == nullptr) {
        return kMissing;
    }
    auto* controller = static_cast<gcPartialBodyController*>(
        target->GetPartialController(category.GetKey(), nullptr, gcPartialBodyController::Type(), true));
    if (controller == nullptr) {
        return kMissing;
    }
    return Run(gcEntityAnimationRequest(controller), slot, controller);
}
