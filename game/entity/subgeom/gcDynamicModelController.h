#pragma once
// A second dynamic model carried by an entity: its configuration and its controller, which also
// replicates the model's scale.

#include "game/entity/subgeom/gcEntityGeomConfig.h"
#include "game/entity/subgeom/gcSubGeomController.h"

class gcDynamicModelConfig : public gcEntityGeomConfig
{
    SNOW_TYPE(gcDynamicModelConfig)
public:
    explicit gcDynamicModelConfig(cBase* owner) : gcEntityGeomConfig(owner) {}

    // cBase: one block of version 1 around the base configuration's block.
    bool Read(cFile& file, cMemPool* pool) override;
    // gcEntityGeomConfig: gcDynamicModelController.
    const cType* GetControllerType() const override;
};

class gcDynamicModelController : public gcSubGeomController
{
    SNOW_TYPE(gcDynamicModelController)
public:
    // The scale-axis bits of the geometry flag byte, set by the set-scale script action.
    static constexpr unsigned int kScaleBits = 0xE0;
    // A peer's scale never goes below this.
    static constexpr float kMinScale = 0.00001f;

    explicit gcDynamicModelController(cBase* owner) : gcSubGeomController(owner) {}

    // cBase: one block of version 1 around the base controller's block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the base fields and the scale block's record.
    void AssignCopy(const cBase* source) override;
    // gcSubGeomController: the fade block, then (with a geometry) the scale block.
    void Replicate(gcReplicationVisitor* visitor) override;

    gcReplicationGroup m_scaleGroup;
};
