#include "game/script/actions/gcDoEntitySetCollisionMask.h"

#include "engine/physics/controllers/ePhysicsController.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"

GC_DEFINE_GAME_TYPE(gcDoEntitySetCollisionMask, 332)

gcDoEntitySetCollisionMask::gcDoEntitySetCollisionMask(cBase* owner) : gcEntityAction(owner), target(this), source(this)
{
}

gcDoEntitySetCollisionMask::~gcDoEntitySetCollisionMask() = default;

bool gcDoEntitySetCollisionMask::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kRow.version);
    if (!ReadFrame(block, pool, kRow)) {
        return false;
    }
    block.Read(nMask);
    block.Read(nCopyMask);
    target.Read(block);
    source.Read(block);
    return true;
}

void gcDoEntitySetCollisionMask::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                                 unsigned int mode)
{
    gcEntityAction::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(&target, flags, this, visit, context, mode);
    gcVisitChild(&source, flags, this, visit, context, mode);
}

void gcDoEntitySetCollisionMask::AssignCopy(const cBase* from)
{
    cAssignCopyFields(this, from);
}

float gcDoEntitySetCollisionMask::Evaluate() const
{
    unsigned int mask = nMask;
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
