/*
 * Extends the engine's surface with five script events and carries them through reading, visiting,
 * copying and destruction. The base class part is handled first in reading, visiting and copying,
 * and the events follow in a fixed order. That order is also the file layout, so an event added
 * later needs a new version and a place at the end.
 */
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
    // The events are read with the pool that holds this surface, not the caller's pool, which
    // serves the base part.
    cMemPool* ownPool = cMemPool::GetPoolFromPtr(this);
    OnTouched.Read(file, ownPool);
    // Each version adds to the one before. A version 3 block fills OnTouched and OnTouchedCastRay
    // here and leaves the other three events as they were.
    if (version >= 3) {
        OnTouchedCastRay.Read(file, ownPool);
    }
    if (version >= 4) {
        OnTouchedAttack.Read(file, ownPool);
        OnTouchedProjectile.Read(file, ownPool);
    }
    if (version >= 5) {
        OnTouchedRigidBody.Read(file, ownPool);
    }
    return true;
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
    // The type check is what permits the cast below; a source of another class changes nothing.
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
