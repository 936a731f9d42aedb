#pragma once
// Base of the test controllers: the body queries answer nothing and every push is dropped, so a test controller
// gives only what it counts or answers.

#include "engine/physics/controllers/ePhysicsController.h"
#include "math/mOCS.h"
#include "math/mVec3.h"

class tQuietController : public ePhysicsController
{
public:
    using ePhysicsController::ePhysicsController;
    void Activate(eDynamicModel*) override {}
    void Deactivate(eDynamicModel*) override {}
    void PostUpdate(mOCS*, eDynamicModel*) const override {}
    float GetColliderHeight() const override { return 0.0f; }
    void GetVelocity(int, const mVec3&, mVec3*) const override {}
    void GetVelocity(int, mVec3*, mVec3*) const override {}
    void GetInvMass(int, float*, mVec3*) const override {}
    void GetLocalToWorld(int, mOCS*) const override {}
    void GetPosition(int, mVec3*) const override {}
    void SetPosition(int, const mVec3&) override {}
    void ApplyImpulse(int, const mVec3&, const mVec3&) override {}
    void ApplyForce(int, const mVec3&, const mVec3&) override {}
    void ApplyPositionedImpulse(int, const mVec3&, const mVec3&) override {}
    void ApplyPositionedForce(int, const mVec3&, const mVec3&) override {}
};
