/*
 * Gives the physics world a controller that stays put: pushes and updates have no effect, and
 * queries write zeros or the identity to their outputs. Its own state is the ground, a geometry
 * and collider index that are copied and cleared together, and the ring links, which belong to its
 * place in the world.
 */
#include "engine/physics/eBipedController.h"

#include "engine/physics/ePhysics.h"
#include "math/mOCS.h"

// Data cannot make one until its update exists: the record waits for its creation function.
SNOW_DEFINE_ABSTRACT_TYPE(eBipedController, ePhysicsController, 568)

eBipedController::eBipedController(cBase* owner)
    : ePhysicsController(owner), m_pGround(nullptr), m_nGroundColliderIndex(0), m_pPrev(nullptr), m_pNext(nullptr)
{
}

eBipedController::~eBipedController()
{
    // Inside a destructor a virtual call resolves to this class's own version, even when a derived
    // object is being destroyed.
    RemoveFromWorld();
}

void eBipedController::AssignCopy(const cBase* source)
{
    // A source of another class leaves this object unchanged. The ring links are deliberately not
    // copied, since two controllers must not claim one place in the ring.
    if (const auto* other = dcast<const eBipedController*>(source)) {
        ePhysicsController::operator=(*other);
        m_pGround = other->m_pGround;
        m_nGroundColliderIndex = other->m_nGroundColliderIndex;
    }
}

void eBipedController::Activate(eDynamicModel*) {}

void eBipedController::Deactivate(eDynamicModel*) {}

void eBipedController::PostUpdate(mOCS*, eDynamicModel*) const {}

float eBipedController::GetColliderHeight() const
{
    return 0.0f;
}

void eBipedController::GetVelocity(int, const mVec3&, mVec3* velocity) const
{
    velocity->Set(0.0f, 0.0f, 0.0f);
}

void eBipedController::GetVelocity(int, mVec3* linear, mVec3* angular) const
{
    linear->Set(0.0f, 0.0f, 0.0f);
    angular->Set(0.0f, 0.0f, 0.0f);
}

// Zero inverses mean an immovable body, matching the impulse functions that do nothing.
void eBipedController::GetInvMass(int, float* invMass, mVec3* invInertia) const
{
    *invMass = 0.0f;
    invInertia->Set(0.0f, 0.0f, 0.0f);
}

void eBipedController::GetLocalToWorld(int, mOCS* frame) const
{
    *frame = mOCS::Identity();
}

void eBipedController::GetPosition(int, mVec3* position) const
{
    position->Set(0.0f, 0.0f, 0.0f);
}

void eBipedController::SetPosition(int, const mVec3&) {}

void eBipedController::ApplyImpulse(int, const mVec3&, const mVec3&) {}

void eBipedController::ApplyForce(int, const mVec3&, const mVec3&) {}

void eBipedController::ApplyPositionedImpulse(int, const mVec3&, const mVec3&) {}

void eBipedController::ApplyPositionedForce(int, const mVec3&, const mVec3&) {}

void eBipedController::RemoveFromWorld()
{
    // The world may not exist, for instance when a controller is destroyed without one; then there
    // is no ring to leave.
    if (ePhysics* world = ePhysics::Get()) {
        world->RemoveFromUpdateList(this);
    }
}

void eBipedController::ClearGround()
{
    m_pGround = nullptr;
    m_nGroundColliderIndex = 0;
}

void eBipedController::Update(cTimeValue, float) {}
