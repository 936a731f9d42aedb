#pragma once
// Base of the physics controllers: the instance a dynamic model is moved by, made from a controller template. It
// drives the model's collision bodies, which every per-body operation addresses by the controller's own index of
// the body (GetBodyIndex).

#include "core/objects/cBase.h"

class eDynamicModel;
class ePhysicsControllerTemplate;
class eRigidBodyState;
class mOCS;
class mVec3;

class ePhysicsController : public cBase
{
    SNOW_TYPE(ePhysicsController)
public:
    // No template and no model.
    explicit ePhysicsController(cBase* owner);
    // Copies the template and the model.
    ePhysicsController& operator=(const ePhysicsController& other);

    // cBase: one block of version 1 without fields; another version is skipped and answers false.
    bool Read(cFile& file, cMemPool* pool) override;

    // Puts the controller's bodies into the simulation.
    virtual void Activate(eDynamicModel* model) = 0;
    // Takes them out.
    virtual void Deactivate(eDynamicModel* model) = 0;
    // Writes the frame the model should take from its bodies.
    virtual void PostUpdate(mOCS* frame, eDynamicModel* model) const = 0;
    // The height of the model's origin above the lowest point of its collision shapes.
    virtual float GetColliderHeight() const = 0;
    // The index the per-body operations address body by; -1 when the controller does not hold it. Here the
    // body's place among its model's colliders.
    virtual int GetBodyIndex(const eRigidBodyState& body) const;
    // The velocity of body index at a world point.
    virtual void GetVelocity(int index, const mVec3& point, mVec3* velocity) const = 0;
    // The linear and angular velocity of body index.
    virtual void GetVelocity(int index, mVec3* linear, mVec3* angular) const = 0;
    // The inverse mass and inverse inertia of body index.
    virtual void GetInvMass(int index, float* invMass, mVec3* invInertia) const = 0;
    virtual void GetLocalToWorld(int index, mOCS* frame) const = 0;
    virtual void GetPosition(int index, mVec3* position) const = 0;
    virtual void SetPosition(int index, const mVec3& position) = 0;
    virtual void ApplyImpulse(int index, const mVec3& linear, const mVec3& angular) = 0;
    virtual void ApplyForce(int index, const mVec3& force, const mVec3& torque) = 0;
    // Adds to the body's separating velocity; nothing here.
    virtual void ApplyUnembedImpulse(int index, const mVec3& velocity);
    virtual void ApplyPositionedImpulse(int index, const mVec3& point, const mVec3& impulse) = 0;
    virtual void ApplyPositionedForce(int index, const mVec3& point, const mVec3& force) = 0;
    // Re-anchors the controller's constraints after its model moved its colliders; nothing here.
    virtual void SnapConstraints();
    // Told when the model was snapped to a new frame; nothing here.
    virtual void OnSnappedTo();
    // 0 here.
    virtual unsigned int GetCollisionMask() const;
    // Nothing here.
    virtual void SetCollisionMask(unsigned int mask);
    // Takes the controller and what it linked into the physics world out of the world's lists, without touching
    // its bodies: a controller about to be destroyed must not stay reachable from the world. A controller that
    // files nothing in the world has nothing to do.
    virtual void RemoveFromWorld();

    const ePhysicsControllerTemplate* GetTemplate() const { return m_pTemplate; }
    eDynamicModel* GetModel() const { return m_pModel; }

    // Fields, in order. The template the instance was made from (not owned).
    const ePhysicsControllerTemplate* m_pTemplate;
    // The model the instance drives (not owned).
    eDynamicModel* m_pModel;
};
