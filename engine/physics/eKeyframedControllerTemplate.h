#pragma once
// The template of the controller that moves a model's colliders along with its animation. Model templates make
// an empty one when their data names none.

#include "engine/physics/ePhysicsControllerTemplate.h"

class eKeyframedControllerTemplate : public ePhysicsControllerTemplate
{
    SNOW_TYPE(eKeyframedControllerTemplate)
public:
    explicit eKeyframedControllerTemplate(cBase* owner) : ePhysicsControllerTemplate(owner) {}

    // cBase: the template part.
    void AssignCopy(const cBase* source) override;
    // ePhysicsControllerTemplate: eKeyframedController.
    const cType* GetInstanceType() const override;
};
