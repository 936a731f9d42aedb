#pragma once
// The controller that moves a model's colliders with its animation: each model update hands every collider that
// no simulation drives its animated world frame, and the controller moves the body there with the velocities of
// the move. To the solver such a body is immovable. A body that starts to move wakes the sleeping simulated bodies
// it is paired with.

#include "core/containers/cArray.h"
#include "engine/physics/controllers/ePhysicsController.h"

class cTimeValue;
class eRigidBodyState;

class eKeyframedController : public ePhysicsController
{
    SNOW_TYPE(eKeyframedController)
public:
    // No bodies, configuration 0.
    explicit eKeyframedController(cBase* owner);

    // Sleeping simulated partners one start of a move wakes at most.
    static constexpr int kMaxWoken = 4096;

    // cBase: one block of version 1 holding the controller block; another version is skipped and answers false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: from another keyframed controller, its template, model, bodies and configuration index.
    void AssignCopy(const cBase* source) override;
    // cBase: takes the model's collider array as the bodies.
    void Reset(cMemPool* pool, bool fromEditor) override;

    // ePhysicsController: activation and the model's frame are the model's own business.
    void Activate(eDynamicModel* model) override;
    void Deactivate(eDynamicModel* model) override;
    void PostUpdate(mOCS* frame, eDynamicModel* model) const override;
    // ePhysicsController: the height of the model's origin above the lowest point of the shape that the selected
    // configuration names, in the shape's own frame; 0 without that configuration or collider.
    float GetColliderHeight() const override;
    // ePhysicsController: the body's derived velocities; at a point, the linear velocity plus the angular one
    // (turned into world axes) crossed with the point's offset.
    void GetVelocity(int index, const mVec3& point, mVec3* velocity) const override;
    void GetVelocity(int index, mVec3* linear, mVec3* angular) const override;
    // ePhysicsController: immovable: zero inverse mass and inertia, the identity frame, the origin, and impulses
    // and forces have no effect.
    void GetInvMass(int index, float* invMass, mVec3* invInertia) const override;
    void GetLocalToWorld(int index, mOCS* frame) const override;
    void GetPosition(int index, mVec3* position) const override;
    void SetPosition(int index, const mVec3& position) override;
    void ApplyImpulse(int index, const mVec3& linear, const mVec3& angular) override;
    void ApplyForce(int index, const mVec3& force, const mVec3& torque) override;
    void ApplyPositionedImpulse(int index, const mVec3& point, const mVec3& impulse) override;
    void ApplyPositionedForce(int index, const mVec3& point, const mVec3& force) override;

    // Moves body index to the frame. An exactly unchanged frame puts the body to sleep with zero velocities and
    // tight bounds. Otherwise a placed body gets the linear velocity of the move over elapsed (none for no time)
    // and the angular velocity of the turn (axis times half the angle in degrees, not divided by the time); the
    // body is then refreshed in the world, awake and placed. Nothing for an index outside the bodies.
    void SetLocalToWorld(int index, const mOCS& frame, cTimeValue elapsed);

    // Fields after ePhysicsController's, in order.
    // The model's collider array itself, so that the controller always sees its current bodies; null before Reset.
    cArray<eRigidBodyState>* m_pBodies;
    // The configuration whose shape gives the collider height.
    int m_nConfigIndex;

private:
    // Body index, or null outside the bodies.
    eRigidBodyState* GetBody(int index) const;
};
