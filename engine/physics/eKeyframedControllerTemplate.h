#pragma once
// The template of the controller that moves a model's colliders along with its animation. Model templates make
// an empty one when their data names none; its controller comes with the physics controllers.

#include "engine/physics/ePhysicsControllerTemplate.h"

class eKeyframedControllerTemplate : public ePhysicsControllerTemplate
{
    SNOW_TYPE(eKeyframedControllerTemplate)
public:
    explicit eKeyframedControllerTemplate(cBase* owner) : ePhysicsControllerTemplate(owner) {}

    // cBase: the template part.
    void AssignCopy(const cBase* source) override;
    // ePhysicsControllerTemplate: none yet; the keyframed controller comes with the keyframed bodies.
    const cType* GetInstanceType() const override;
};
