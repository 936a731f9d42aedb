/*
 * Switches an entity's primary controller to a computed index, or back to the one the entity
 * remembers as previous. Both paths go through SetPrimaryController with the same bApplyNow.
 */
#include "game/script/actions/gcDoEntitySetPrimaryController.h"

#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"

GC_DEFINE_GAME_TYPE(gcDoEntitySetPrimaryController, 285)

bool gcDoEntitySetPrimaryController::ReadFields(cReadBlock& block, cMemPool*)
{
    entity.Read(block);
    index.Read(block);
    block.Read(bRestorePrevious);
    block.Read(bApplyNow);
    return true;
}

void gcDoEntitySetPrimaryController::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(&entity, flags, this, visit, context, mode);
    index.VisitReferences(flags, this, visit, context, mode);
}

float gcDoEntitySetPrimaryController::Evaluate() const
{
    gcEntity* target = GetLocalEntity(entity);
    if (target == nullptr) {
        return kMissing;
    }
    // When restoring, the index value is not evaluated at all.
    if (!bRestorePrevious) {
        target->SetPrimaryController(GetInt(index), bApplyNow);
        return kDone;
    }
    const int previous = target->GetPreviousPrimaryController();
    // -1 means no previous controller is remembered; the current one then stays and the result is
    // still kDone.
    if (previous != -1) {
        target->SetPrimaryController(previous, bApplyNow);
        // So that a second restore in a row does nothing.
        target->ClearPreviousPrimaryController();
    }
    return kDone;
}
