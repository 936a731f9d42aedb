/*
 * Moves a model's collision bodies to given world frames and derives from each move the velocities
 * that contacts see. Reset comes first: it borrows the model's collider array, without which
 * lookups by index find no body and the calls do nothing or answer zero. SetLocalToWorld does the
 * real work, and the two GetVelocity methods read back what it stored in the body. Zero inverse
 * mass and the empty impulse and force methods keep contacts from pushing these bodies.
 */
#include "engine/physics/controllers/eKeyframedController.h"

#include "core/files/cReadBlock.h"
#include "core/system/cTimeValue.h"
#include "engine/collision/shapes/eShape.h"
#include "engine/model/eDynamicModel.h"
#include "engine/physics/bodies/eCollisionPair.h"
#include "engine/physics/bodies/eRigidBodyState.h"
#include "engine/physics/controllers/ePhysicsControllerTemplate.h"
#include "engine/physics/controllers/eSimulatedController.h"

SNOW_DEFINE_TYPE(eKeyframedController, ePhysicsController, 570)

namespace {

// Wakes the sleeping simulated bodies paired with body. They are gathered first and woken afterwards, since each
// wake refiles pairs of the ring being walked; one woken earlier may already have woken a later one.
void WakeSleepingPartners(eRigidBodyState* body)
{
    // A fixed array on the stack: the walk stops when it is full, and partners beyond that stay
    // asleep in this call.
    eSimulatedState* noted[eKeyframedController::kMaxWoken];
    int count = 0;
    eCollisionPair* first = body->m_pFirstPair;
    eCollisionPair* pair = first;
    while (pair != nullptr && count < eKeyframedController::kMaxWoken) {
        eRigidBodyState* other = pair->m_pBodyA == body ? pair->m_pBodyB : pair->m_pBodyA;
        // Both bits must be set: a resting keyframed body carries the asleep flag too, without
        // being simulated.
        if (other != nullptr && (other->m_nFlags & (eRigidBodyState::kFlagSimulated | eRigidBodyState::kFlagAsleep)) ==
                                    (eRigidBodyState::kFlagSimulated | eRigidBodyState::kFlagAsleep)) {
            if (eSimulatedState* state = eSimulatedController::GetStateOf(other)) {
                noted[count++] = state;
            }
        }
        // A body's pairs form a ring, so coming back to the first pair ends the walk; without that
        // test the same partners would be noted again until the array is full.
        pair = pair->GetNextOf(body);
        if (pair == first) {
            break;
        }
    }
    for (int i = 0; i < count; ++i) {
        if (noted[i]->m_pBody != nullptr && noted[i]->m_pBody->HasFlags(eRigidBodyState::kFlagAsleep)) {
            noted[i]->WakeUp();
        }
    }
}

} // namespace

eKeyframedController::eKeyframedController(cBase* owner)
    : ePhysicsController(owner), m_pBodies(nullptr), m_nConfigIndex(0)
{
}

bool eKeyframedController::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    // The order of the tests matters: the base block is read only for version 1, and the position
    // test then catches a nested block that ran past the end of this one.
    if (block.GetVersion() != 1 || !ePhysicsController::Read(file, pool) || file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

void eKeyframedController::AssignCopy(const cBase* source)
{
    if (const auto* other = dcast<const eKeyframedController*>(source)) {
        ePhysicsController::operator=(*other);
        // The pointer is copied, not the array: both controllers then look at the colliders of the
        // same model until Reset is run again.
        m_pBodies = other->m_pBodies;
        m_nConfigIndex = other->m_nConfigIndex;
    }
}

void eKeyframedController::Reset(cMemPool*, bool)
{
    // Without a model the pointer goes back to null, which GetBody treats as having no bodies.
    m_pBodies = m_pModel != nullptr ? &m_pModel->m_colliders : nullptr;
}

eRigidBodyState* eKeyframedController::GetBody(int index) const
{
    // With 3 bodies the indices 0 to 2 pass; -1 and 3 give null.
    if (m_pBodies == nullptr || index < 0 || index >= m_pBodies->GetSize()) {
        return nullptr;
    }
    return &(*m_pBodies)[index];
}

void eKeyframedController::Activate(eDynamicModel*) {}

void eKeyframedController::Deactivate(eDynamicModel*) {}

void eKeyframedController::PostUpdate(mOCS*, eDynamicModel*) const {}

float eKeyframedController::GetColliderHeight() const
{
    // GetConfig indexes the list directly, so the range is tested here first.
    if (m_pTemplate == nullptr || m_pModel == nullptr || m_nConfigIndex < 0 ||
        m_nConfigIndex >= m_pTemplate->GetConfigCount()) {
        return 0.0f;
    }
    const ePhysicsControllerConfig* config = m_pTemplate->GetConfig(m_nConfigIndex);
    if (config == nullptr) {
        return 0.0f;
    }
    // Starts null, so that a lookup that sets nothing counts as a missing collider.
    eRigidBodyState* body = nullptr;
    m_pModel->GetCollisionInfoFromName(config->GetName(), &body);
    if (body == nullptr || body->m_pShape == nullptr) {
        return 0.0f;
    }
    const eShape* shape = body->m_pShape;
    float min = 0.0f;
    float max = 0.0f;
    // The shape is measured along z in its own frame: a lowest point at -0.9 gives min = -0.9 and
    // a height of 0.9. A shape wholly above the origin gives a negative height.
    shape->GetProjectedMinMax(mVec3(0.0f, 0.0f, 1.0f), shape->m_localFrame, &min, &max);
    return -min;
}

void eKeyframedController::GetVelocity(int index, const mVec3& point, mVec3* velocity) const
{
    const eRigidBodyState* body = GetBody(index);
    if (body == nullptr) {
        velocity->Set(0.0f, 0.0f, 0.0f);
        return;
    }
    mVec3 spin;
    // The stored angular velocity is in the body's own axes, while the offset is in world axes, so
    // it is turned before the two are crossed. A world spin of (0, 0, 2) at an offset of (1, 0, 0)
    // adds (0, 2, 0).
    spin.XformVec(body->m_angularVelocity, body->m_localToWorld);
    mVec3 offset(point.x - body->m_localToWorld.origin.x, point.y - body->m_localToWorld.origin.y,
                 point.z - body->m_localToWorld.origin.z);
    mVec3 turn;
    turn.Cross(spin, offset);
    velocity->Set(body->m_linearVelocity.x + turn.x, body->m_linearVelocity.y + turn.y,
                  body->m_linearVelocity.z + turn.z);
}

// Hands out the stored values as they are: the angular velocity stays in the body's own axes,
// unlike in the version for a point.
void eKeyframedController::GetVelocity(int index, mVec3* linear, mVec3* angular) const
{
    const eRigidBodyState* body = GetBody(index);
    if (body == nullptr) {
        linear->Set(0.0f, 0.0f, 0.0f);
        angular->Set(0.0f, 0.0f, 0.0f);
        return;
    }
    *linear = body->m_linearVelocity;
    *angular = body->m_angularVelocity;
}

// The answer does not depend on the index. An impulse of 10 times an inverse mass of 0 changes the
// velocity by 0, so a contact can move only the other body.
void eKeyframedController::GetInvMass(int, float* invMass, mVec3* invInertia) const
{
    *invMass = 0.0f;
    invInertia->Set(0.0f, 0.0f, 0.0f);
}

// Not the body's real placement, which is in its m_localToWorld.
void eKeyframedController::GetLocalToWorld(int, mOCS* frame) const
{
    *frame = mOCS::Identity();
}

void eKeyframedController::GetPosition(int, mVec3* position) const
{
    position->Set(0.0f, 0.0f, 0.0f);
}

void eKeyframedController::SetPosition(int, const mVec3&) {}

void eKeyframedController::ApplyImpulse(int, const mVec3&, const mVec3&) {}

void eKeyframedController::ApplyForce(int, const mVec3&, const mVec3&) {}

void eKeyframedController::ApplyPositionedImpulse(int, const mVec3&, const mVec3&) {}

void eKeyframedController::ApplyPositionedForce(int, const mVec3&, const mVec3&) {}

void eKeyframedController::SetLocalToWorld(int index, const mOCS& frame, cTimeValue elapsed)
{
    eRigidBodyState* body = GetBody(index);
    if (body == nullptr) {
        return;
    }
    if (frame == body->m_localToWorld) {
        body->m_linearVelocity.Set(0.0f, 0.0f, 0.0f);
        body->m_angularVelocity.Set(0.0f, 0.0f, 0.0f);
        body->m_localToWorld = frame;
        // The pairs are refiled only on the change to asleep, so a body at rest over many updates
        // pays for it once.
        if (!body->HasFlags(eRigidBodyState::kFlagAsleep)) {
            body->m_nFlags |= eRigidBodyState::kFlagAsleep;
            body->UpdatePairs();
        }
        if (!body->HasFlags(eRigidBodyState::kFlagExactBounds)) {
            body->ReduceVolume();
        }
        return;
    }
    // A body not yet placed has no earlier frame to measure from, so its first move leaves the
    // velocities alone instead of turning the jump into speed.
    if (body->HasFlags(eRigidBodyState::kFlagPlaced)) {
        const int ticks = elapsed;
        // A move of 0.5 units in 0.1 seconds has a rate of 10 and gives a velocity of 5. No
        // elapsed time gives rate 0, which avoids a division by zero.
        const float rate = ticks > 0 ? 1.0f / (static_cast<float>(ticks) * cTimeValue::SECONDS_PER_TICK) : 0.0f;
        // A reference to the old origin, so the velocity must be worked out before the new frame
        // is stored below.
        const mVec3& from = body->m_localToWorld.origin;
        body->m_linearVelocity.Set((frame.origin.x - from.x) * rate, (frame.origin.y - from.y) * rate,
                                   (frame.origin.z - from.z) * rate);
        // The turn from the old axes to the new ones.
        mBasis turn;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                // Row i holds new axis i measured along the old axes: an unchanged orientation
                // gives the identity, and the axis found below is in the body's own axes.
                turn[i][j] = frame[i].Dot(body->m_localToWorld[j]);
            }
        }
        mVec3 axis;
        float angle = 0.0f;
        turn.GetAxisAngle(&axis, &angle);
        body->m_angularVelocity.Set(axis.x * (0.5f * angle), axis.y * (0.5f * angle), axis.z * (0.5f * angle));
    }
    const bool wasAsleep = body->HasFlags(eRigidBodyState::kFlagAsleep);
    if (wasAsleep) {
        // Refiled while still asleep, so that its partners are woken before its own bounds move.
        body->UpdatePairs();
        WakeSleepingPartners(body);
    }
    body->m_localToWorld = frame;
    body->Update();
    // The placed flag lets the next move measure its velocities from this frame.
    body->m_nFlags =
        static_cast<unsigned short>((body->m_nFlags & ~eRigidBodyState::kFlagAsleep) | eRigidBodyState::kFlagPlaced);
    // The refresh above filed the pairs it made with sleeping bodies as asleep; awake, the body collides them.
    if (wasAsleep) {
        body->UpdatePairs();
    }
}
