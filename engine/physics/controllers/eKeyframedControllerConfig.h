#pragma once
// The configuration of one collider that follows the model's animation: only the name of the collision shape it
// describes.

#include "engine/physics/controllers/ePhysicsControllerConfig.h"

class eKeyframedControllerConfig : public ePhysicsControllerConfig
{
    SNOW_TYPE(eKeyframedControllerConfig)
public:
    // The empty name.
    explicit eKeyframedControllerConfig(cBase* owner) : ePhysicsControllerConfig(owner) {}

    // cBase: one block of version 1 holding the named block; another version is skipped and answers false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the name of another keyframed configuration.
    void AssignCopy(const cBase* source) override;
};
