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

class gcParticleSystemController : public gcTargetedSubGeomController<gcParticleSystemController>
{
    SNOW_TYPE(gcParticleSystemController)
public:
    explicit gcParticleSystemController(cBase* owner) : gcTargetedSubGeomController(owner) {}

    // cBase: one block of version 1 around the base controller's block.
    bool Read(cFile& file, cMemPool* pool) override;
    // gcSubGeomController: the base update, then the attractor onto the target; a target that does
    // not resolve leaves the attractor where it was.
    void Update(cTimeValue dt) override;
};
