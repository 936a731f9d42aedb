#include "game/core/content/gcSurface.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "game/core/gcGameTypes.h"

GC_DEFINE_GAME_TYPE(gcSurface, 126)

gcSurface::gcSurface(cBase* owner)
    : eSurface(owner), OnTouched(this, "OnTouched"), OnTouchedCastRay(this, "OnTouchedCastRay"),
      OnTouchedAttack(this, "OnTouchedAttack"), OnTouchedProjectile(this, "OnTouchedProjectile"),
      OnTouchedRigidBody(this, "OnTouchedRigidBody")
{
}

gcSurface::~gcSurface()
{
    OnTouchedRigidBody.GetStatements().DeleteExpressions();
    OnTouchedProjectile.GetStatements().DeleteExpressions();
    OnTouchedAttack.GetStatements().DeleteExpressions();
    OnTouchedCastRay.GetStatements().DeleteExpressions();
    OnTouched.GetStatements().DeleteExpressions();
}

bool gcSurface::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 5);
    const unsigned int version = block.GetVersion();
    if (version < 2 || version > 5 || !eSurface::Read(file, pool)) {
        block.Skip();
        return false;
    }
    cMemPool* ownPool = cMemPool::GetPoolFromPtr(this);
    // The events in file order with the version that brought each.
    const struct
    {
        gcEvent* event;
        unsigned int since;
    } events[] = {{&OnTouched, 2},
                  {&OnTouchedCastRay, 3},
                  {&OnTouchedAttack, 4},
                  {&OnTouchedProjectile, 4},
                  {&OnTouchedRigidBody, 5}};
    for (const auto& e : events) {
        if (version < e.since) {
            break;
        }
        e.event->Read(file, ownPool);
        // An event that ran past this record leaves nothing of it to read: the records after this
        // one start at its end.
        if (block.IsPastEnd()) {
            block.Skip();
            return false;
        }
    }
    return block.Finish();
}

void gcSurface::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    eSurface::VisitReferences(flags, referrer, visit, context, mode);
    OnTouched.VisitReferences(flags, this, visit, context, mode);
    OnTouchedCastRay.VisitReferences(flags, this, visit, context, mode);
    OnTouchedAttack.VisitReferences(flags, this, visit, context, mode);
    OnTouchedProjectile.VisitReferences(flags, this, visit, context, mode);
    OnTouchedRigidBody.VisitReferences(flags, this, visit, context, mode);
}

void gcSurface::AssignCopy(const cBase* source)
{
    if (source == nullptr || !source->IsA(gcSurface::Type())) {
        return;
    }
    const gcSurface& other = *static_cast<const gcSurface*>(source);
    eSurface::operator=(other);
    OnTouched = other.OnTouched;
    OnTouchedCastRay = other.OnTouchedCastRay;
    OnTouchedAttack = other.OnTouchedAttack;
    OnTouchedProjectile = other.OnTouchedProjectile;
    OnTouchedRigidBody = other.OnTouchedRigidBody;
}
