#pragma once
// A shadow carried by an entity: its configuration and its controller, which does what every
// sub-geometry controller does (the geometry's update, the fade and its block).

#include "game/entity/subgeom/gcEntityGeomConfig.h"
#include "game/entity/subgeom/gcSubGeomController.h"

class gcShadowConfig : public gcEntityGeomConfig
{
    SNOW_TYPE(gcShadowConfig)
public:
    explicit gcShadowConfig(cBase* owner) : gcEntityGeomConfig(owner) {}

    // cBase: one block of version 1 around the base configuration's block.
    bool Read(cFile& file, cMemPool* pool) override;
    // gcEntityGeomConfig: gcShadowController.
    const cType* GetControllerType() const override;
};

class gcShadowController : public gcSubGeomController
{
    SNOW_TYPE(gcShadowController)
public:
    explicit gcShadowController(cBase* owner) : gcSubGeomController(owner) {}

    // cBase: one block of version 1 around the base controller's block.
    bool Read(cFile& file, cMemPool* pool) override;
};
