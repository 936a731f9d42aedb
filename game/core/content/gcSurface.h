#pragma once
// The game's collision surface: the engine's surface with the script events raised when
// something touches a surface of this kind.

#include "engine/collision/surface/eSurface.h"
#include "game/script/core/gcEvent.h"

class gcSurface : public eSurface
{
    SNOW_TYPE(gcSurface)
public:
    explicit gcSurface(cBase* owner);
    // Deletes the events' statements, the last event first.
    ~gcSurface() override;

    // cBase: a block of version 2 to 5: the surface part, then the events the version holds
    // ("OnTouched" from 2, "OnTouchedCastRay" from 3, the attack and projectile events from 4,
    // "OnTouchedRigidBody" in 5). Another version, or a surface part that fails, leaves the file
    // at the block's end; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, the property table, then the five events.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the surface part, then the five events.
    void AssignCopy(const cBase* source) override;

    gcEvent OnTouched;
    gcEvent OnTouchedCastRay;
    gcEvent OnTouchedAttack;
    gcEvent OnTouchedProjectile;
    gcEvent OnTouchedRigidBody;
};
