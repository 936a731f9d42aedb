#pragma once
// The physics controller of walking characters. So far only what the rest of the physics world reaches of it: the
// ground it stands on, which is forgotten when that geometry leaves the broadphase, and the links of the world's
// ring of bipeds. Its update, contacts and shapes come with the character physics.

#include "core/system/cTimeValue.h"
#include "engine/physics/ePhysicsController.h"

class eGeom;

class eBipedController : public ePhysicsController
{
    SNOW_TYPE(eBipedController)
public:
    // No ground, outside the ring.
    explicit eBipedController(cBase* owner);
    // Leaves the world's ring.
    ~eBipedController() override;

    // cBase: the controller part and the ground.
    void AssignCopy(const cBase* source) override;

    // ePhysicsController: nothing moves a biped yet; every query answers zeros and the identity.
    void Activate(eDynamicModel* model) override;
    void Deactivate(eDynamicModel* model) override;
    void PostUpdate(mOCS* frame, eDynamicModel* model) const override;
    float GetColliderHeight() const override;
    void GetVelocity(int index, const mVec3& point, mVec3* velocity) const override;
    void GetVelocity(int index, mVec3* linear, mVec3* angular) const override;
    void GetInvMass(int index, float* invMass, mVec3* invInertia) const override;
    void GetLocalToWorld(int index, mOCS* frame) const override;
    void GetPosition(int index, mVec3* position) const override;
    void SetPosition(int index, const mVec3& position) override;
    void ApplyImpulse(int index, const mVec3& linear, const mVec3& angular) override;
    void ApplyForce(int index, const mVec3& force, const mVec3& torque) override;
    void ApplyPositionedImpulse(int index, const mVec3& point, const mVec3& impulse) override;
    void ApplyPositionedForce(int index, const mVec3& point, const mVec3& force) override;
    // ePhysicsController: leaves the world's ring of bipeds.
    void RemoveFromWorld() override;

    // Moves the character over one frame under the gravity magnitude; nothing moves a biped yet.
    void Update(cTimeValue dt, float gravity);

    // Forgets the ground: none, collider 0.
    void ClearGround();

    // The geometry the character stands on; null for none.
    const eGeom* m_pGround;
    // The ground's collider when the ground is a dynamic model, else -1.
    int m_nGroundColliderIndex;
    // Links of the physics world's ring of bipeds; null outside it.
    eBipedController* m_pPrev;
    eBipedController* m_pNext;
};
