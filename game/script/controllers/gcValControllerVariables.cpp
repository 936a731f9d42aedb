/*
 * Exposes the state of an entity's controllers to scripts as numbered variables. Each call
 * resolves the entity selector anew, narrows the controller to the expected class and then acts on
 * the code; a missing entity, a controller of another class or an unknown code reads as 0.0. The
 * biped and flying values use the entity's primary controller, the rigid-body value the model's
 * current physics controller. In the biped and rigid-body values, writing reaches only wall walk,
 * vertical motion scale, gravity factor and motor enable.
 */
#include "game/script/controllers/gcValControllerVariables.h"

#include "engine/physics/constraints/eSimulatedMotor.h"
#include "engine/physics/controllers/eBipedController.h"
#include "engine/physics/controllers/eSimulatedController.h"
#include "engine/physics/bodies/eRigidBodyState.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/controllers/gcBipedController.h"
#include "game/entity/controllers/gcFlyingController.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcExpression.h"

#include <cmath>
#include <limits>

GC_DEFINE_GAME_TYPE(gcValBipedControllerVariable, 216)
GC_DEFINE_GAME_TYPE(gcValFlyingControllerVariable, 432)
GC_DEFINE_GAME_TYPE(gcValRigidBodyControllerVariable, 417)

namespace {

template <class T> T* Primary(const gcEntity* e)
{
    // One null result covers both a missing entity and a primary controller of another class, so
    // callers need a single test.
    return e != nullptr ? dcast<T*>(e->GetPrimaryController()) : nullptr;
}

// Falling and sliding read 0.0 while the chosen animation (the next one, else the current) says so.
bool AnimationGuard(const gcBipedController& c)
{
    const gcEntityAnimationConfig* config = c.m_pNextAnimation != nullptr ? c.m_pNextAnimation : c.m_pCurrentAnimation;
    // With neither animation set the guard is off and the physics answer stands.
    return config != nullptr && (config->m_nFlags & gcValBipedControllerVariable::kAnimationGuardFlag) != 0;
}

eSimulatedController* Simulated(gcEntity* e)
{
    return e != nullptr ? dcast<eSimulatedController*>(e->GetModel().GetCurrentPhysicsController()) : nullptr;
}

// The named sub-object's body; null when it has none.
const eRigidBodyState* Body(const eSimulatedController& r, int index)
{
    // A sub-object may have no live state at all, which callers see as the same null as a state
    // without a body.
    const eSimulatedState* state = r.GetLiveState(index);
    return state != nullptr ? state->m_pBody : nullptr;
}

} // namespace

// ---- Biped ----

bool gcValBipedControllerVariable::ReadFields(cReadBlock& block, cMemPool*)
{
    entity.Read(block);
    block.Read(code);
    return true;
}

void gcValBipedControllerVariable::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(&entity, flags, this, visit, context, mode);
}

float gcValBipedControllerVariable::Compute() const
{
    const gcBipedController* c = Primary<gcBipedController>(entity.Get(true));
    if (c == nullptr) {
        return 0.0f;
    }
    // The physics object can be missing while the controller exists, so the cases that read it
    // test p. Airborne time, vertical speed and motion scale come from the controller itself and
    // work without it.
    const eBipedController* p = c->GetBipedPhysics();
    switch (code) {
    case kFalling:
        return !AnimationGuard(*c) && p != nullptr && p->IsFalling() ? 1.0f : 0.0f;
    case kShapeIndex:
        return p != nullptr ? static_cast<float>(p->m_nShapeIndex) : 0.0f;
    case kAirborneSeconds:
        return c->m_airborneTime.GetSeconds();
    case kVerticalSpeed:
        return c->m_fVerticalSpeed;
    case kSliding:
        return !AnimationGuard(*c) && p != nullptr && p->IsSliding() ? 1.0f : 0.0f;
    case kOnGround:
        return p != nullptr && p->IsOnGround() ? 1.0f : 0.0f;
    case kWallWalk:
        return p != nullptr && p->m_bWallWalk ? 1.0f : 0.0f;
    case kVerticalMotionScale:
        return c->m_fVerticalRootMotionScale;
    default:
        return 0.0f;
    }
}

void gcValBipedControllerVariable::Set(float x)
{
    gcBipedController* c = Primary<gcBipedController>(entity.Get(true));
    if (c == nullptr) {
        return;
    }
    // Wall walk is switched through EnableWallWalk, not by writing the flag that Compute reads.
    // Any x but 0.0 turns it on, negative values included.
    if (code == kWallWalk) {
        if (eBipedController* p = c->GetBipedPhysics()) {
            p->EnableWallWalk(x != 0.0f);
        }
    } else if (code == kVerticalMotionScale && !std::isnan(x)) {
        // Unclamped, but a NaN would carry the entity's height off for good.
        c->m_fVerticalRootMotionScale = x;
    }
}

// ---- Flying ----

bool gcValFlyingControllerVariable::ReadFields(cReadBlock& block, cMemPool*)
{
    entity.Read(block);
    block.Read(code);
    return true;
}

void gcValFlyingControllerVariable::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(&entity, flags, this, visit, context, mode);
}

float gcValFlyingControllerVariable::Compute() const
{
    const gcEntity* e = entity.Get(true);
    // Where the entity is not locally controlled the answer is 0.0, the same number that flight
    // state 0 gives.
    if (e == nullptr || !e->IsLocallyControlled()) {
        return 0.0f;
    }
    const gcFlyingController* c = Primary<gcFlyingController>(e);
    return c != nullptr && code == 0 ? static_cast<float>(c->m_nFlightState) : 0.0f;
}

// ---- Rigid body ----

bool gcValRigidBodyControllerVariable::ReadFields(cReadBlock& block, cMemPool*)
{
    entity.Read(block);
    block.Read(code);
    // A version-1 record has no part, so the member keeps what it held.
    if (block.GetVersion() >= 2) {
        part.Read(block);
    }
    return true;
}

void gcValRigidBodyControllerVariable::VisitFields(unsigned int flags, VisitFunc visit, void* context,
                                                   unsigned int mode)
{
    gcVisitChild(&entity, flags, this, visit, context, mode);
}

float gcValRigidBodyControllerVariable::Compute() const
{
    const eSimulatedController* r = Simulated(entity.Get(true));
    if (r == nullptr) {
        return 0.0f;
    }
    switch (code) {
    case kPartAwake:
    case kPartInFluid: {
        // A negative index means the part was not found, and a found part may still lack a body.
        // Both give 0.0, so a 0.0 from the awake query means either asleep or absent.
        const int index = r->GetSubObjectIndex(part);
        const eRigidBodyState* body = index >= 0 ? Body(*r, index) : nullptr;
        if (body == nullptr) {
            return 0.0f;
        }
        if (code == kPartAwake) {
            // The body stores the opposite state, asleep, so this answer is inverted; the fluid
            // flag below is not.
            return body->HasFlags(eRigidBodyState::kFlagAsleep) ? 0.0f : 1.0f;
        }
        return body->HasFlags(eRigidBodyState::kFlagInFluid) ? 1.0f : 0.0f;
    }
    case kPartMass: {
        const int index = r->GetSubObjectIndex(part);
        if (index < 0) {
            return 0.0f;
        }
        float invMass = 0.0f;
        // GetInvMass fills both outputs; the inertia is not used here.
        mVec3 invInertia;
        r->GetInvMass(index, &invMass, &invInertia);
        // The physics keeps inverse masses, where 0.0 stands for a body no force can move. That
        // case answers infinity instead of dividing by zero; an inverse mass of 0.25 gives 4.0.
        return invMass != 0.0f ? 1.0f / invMass : std::numeric_limits<float>::infinity();
    }
    case kAwake:
        return r->m_bFiledAsleep ? 0.0f : 1.0f;
    case kInFluid:
        return r->IsInFluid() ? 1.0f : 0.0f;
    case kGravityFactor:
        return r->m_fGravityScale;
    case kMotorEnabled: {
        // Here the part names a motor, looked up by its own function; a motor index and a
        // sub-object index are not interchangeable.
        const int index = r->GetMotorIndex(part);
        return index >= 0 && r->m_motors[index]->m_bEnabled ? 1.0f : 0.0f;
    }
    case kPartLinearSpeed:
    case kPartAngularSpeed: {
        const int index = r->GetSubObjectIndex(part);
        if (index < 0) {
            return 0.0f;
        }
        mVec3 linear;
        mVec3 angular;
        r->GetVelocity(index, &linear, &angular);
        const mVec3& v = code == kPartLinearSpeed ? linear : angular;
        // The length of the vector drops its direction, so the speed has no sign: (3, 0, 4) gives
        // 5.
        return std::sqrt(v.Dot(v));
    }
    default:
        return 0.0f;
    }
}

void gcValRigidBodyControllerVariable::Set(float x)
{
    eSimulatedController* r = Simulated(entity.Get(true));
    if (r == nullptr) {
        return;
    }
    if (code == kGravityFactor) {
        // A NaN survives the clamp and would reach every later step of the bodies.
        if (!std::isnan(x)) {
            // Kept within 0 to 10: -2 stores 0, 1.5 is stored as it is and 12 stores 10.
            r->m_fGravityScale = x <= 0.0f ? 0.0f : x >= 10.0f ? 10.0f : x;
        }
    } else if (code == kMotorEnabled) {
        const int index = r->GetMotorIndex(part);
        if (index >= 0) {
            // Only a positive x enables the motor, so -1 disables it, unlike wall walk, which any
            // nonzero value turns on.
            r->m_motors[index]->m_bEnabled = x > 0.0f;
        }
    }
}
