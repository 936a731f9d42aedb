/*
 * Replaces the collision mask on an entity's physics controller, with either a stored mask or one
 * read from a second entity.
 */
#include "game/script/actions/gcDoEntitySetCollisionMask.h"

#include "engine/physics/controllers/ePhysicsController.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"

GC_DEFINE_GAME_TYPE(gcDoEntitySetCollisionMask, 332)

bool gcDoEntitySetCollisionMask::ReadFields(cReadBlock& block, cMemPool*)
{
    block.Read(nMask);
    block.Read(nCopyMask);
    target.Read(block);
    source.Read(block);
    return true;
}

void gcDoEntitySetCollisionMask::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    VisitChildren(flags, visit, context, mode, {&target, &source});
}

float gcDoEntitySetCollisionMask::Evaluate() const
{
    unsigned int mask = nMask;
    // Any non-zero copy word makes the source's mask win over nMask. The source is resolved before
    // the target, so a missing one ends the statement with nothing changed.
    if (nCopyMask != 0) {
        const ePhysicsController* from = GetPhysicsController(source.Get(true));
        if (from == nullptr) {
            return kMissing;
        }
        mask = from->GetCollisionMask();
    }
    ePhysicsController* to = GetPhysicsController(target.Get(true));
    if (to == nullptr) {
        return kMissing;
    }
    to->SetCollisionMask(mask);
    return kDone;
}
