#pragma once
// A particle system carried by an entity: its configuration and its controller, which also moves
// the system's attractor onto the target that scripts give it.

#include "game/entity/subgeom/gcEntityGeomConfig.h"
#include "game/entity/subgeom/gcSubGeomController.h"

class gcParticleSystemConfig : public gcEntityGeomConfig
{
    SNOW_TYPE(gcParticleSystemConfig)
public:
    explicit gcParticleSystemConfig(cBase* owner) : gcEntityGeomConfig(owner) {}

    // cBase: one block of version 1 around the base configuration's block.
    bool Read(cFile& file, cMemPool* pool) override;
    // gcEntityGeomConfig: gcParticleSystemController.
    const cType* GetControllerType() const override;
};

class gcParticleSystemController : public gcSubGeomController
{
    SNOW_TYPE(gcParticleSystemController)
public:
    explicit gcParticleSystemController(cBase* owner) : gcSubGeomController(owner) {}

    // cBase: one block of version 1 around the base controller's block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the base's reset when full; the target stays as scripts left it.
    void Reset(cMemPool* pool, bool full) override;
    // cBase: the base fields and the target.
    void AssignCopy(const cBase* source) override;
    // gcSubGeomController: the fade block, then the target block.
    void Replicate(gcReplicationVisitor* visitor) override;
    // gcSubGeomController: the base update, then the attractor onto the target; a target that does
    // not resolve leaves the attractor where it was.
    void Update(cTimeValue dt) override;

    gcSubGeomTarget m_target;
};
