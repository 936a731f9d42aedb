#pragma once
// The template of the controller that moves a model's colliders along with its animation. Model templates make
// an empty one when their data names none.

#include "engine/physics/controllers/ePhysicsControllerTemplate.h"

class eKeyframedControllerTemplate : public ePhysicsControllerTemplate
{
    SNOW_TYPE(eKeyframedControllerTemplate)
public:
    explicit eKeyframedControllerTemplate(cBase* owner) : ePhysicsControllerTemplate(owner) {}

    // cBase: one block of version 1 holding the template block; another version is skipped and answers false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the template part.
    void AssignCopy(const cBase* source) override;
    // ePhysicsControllerTemplate: nothing; a collider's height comes from the model's own bodies.
    void SetMesh(cHandleT<eDynamicMesh> mesh) override;
    // ePhysicsControllerTemplate: eKeyframedController.
    const cType* GetInstanceType() const override;
};
