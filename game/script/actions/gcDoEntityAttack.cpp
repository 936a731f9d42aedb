#include "game/script/actions/gcDoEntityAttack.h"

#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/actions/gcEntityAnimationRequest.h"

GC_DEFINE_GAME_TYPE(gcDoEntityAttack, 328)

bool gcDoEntityAttack::ReadFields(cReadBlock& block, cMemPool* pool)
{
    ReadHead(block);
    ReadCustom(block, pool);
    return true;
}

float gcDoEntityAttack::Evaluate() const
{
    const int slot = GetInt(chainSlot);
    gcEntity* target = GetLocalEntity(entity);
    if (target == nullptr) {
        return kMissing;
    }
    // Any index outside the controllers, negative ones included, names none.
    gcEntityController* primary = target->GetPrimaryController();
    if (primary == nullptr) {
        return kMissing;
    }
    // The state has two chain slots: a slot outside them changes nothing.
    if ((nMode == kQueue || nMode == kBlock) && (slot < 0 || slot >= kNumChainSlots)) {
        return kMissing;
    }
    return Run(gcEntityAnimationRequest(primary), slot, nullptr);
}
