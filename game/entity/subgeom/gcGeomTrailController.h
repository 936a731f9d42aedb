#pragma once
// A trail carried by an entity: its configuration and its controller, which does what every
// sub-geometry controller does (the geometry's update, the fade and its block).

#include "game/entity/subgeom/gcEntityGeomConfig.h"
#include "game/entity/subgeom/gcSubGeomController.h"

class gcGeomTrailConfig : public gcEntityGeomConfig
{
    SNOW_TYPE(gcGeomTrailConfig)
public:
    explicit gcGeomTrailConfig(cBase* owner) : gcEntityGeomConfig(owner) {}

    // cBase: one block of version 1 around the base configuration's block.
    bool Read(cFile& file, cMemPool* pool) override;
    // gcEntityGeomConfig: gcGeomTrailController.
    const cType* GetControllerType() const override;
};

class gcGeomTrailController : public gcSubGeomController
{
    SNOW_TYPE(gcGeomTrailController)
public:
    explicit gcGeomTrailController(cBase* owner) : gcSubGeomController(owner) {}

    // cBase: one block of version 1 around the base controller's block.
    bool Read(cFile& file, cMemPool* pool) override;
};
