/*
 * Initialize binds the motor to a configuration, a controller and a body state, which Apply then
 * uses. Velocity mode sends an angular impulse, while torque mode adds to the live state's torque.
 * Apply rereads axis, speed and torque from the configuration, but the enabled flag is copied at
 * Initialize.
 */
#include "engine/physics/constraints/eSimpleMotor.h"

#include "core/files/cReadBlock.h"
#include "engine/physics/bodies/eRigidBodyState.h"
#include "engine/physics/constraints/eSimpleMotorConfig.h"
#include "engine/physics/controllers/eSimulatedController.h"

SNOW_DEFINE_TYPE(eSimpleMotor, eSimulatedMotor, 610)

bool eSimpleMotor::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    // The version is tested first, so the base reader never runs on another layout; the position
    // test rejects a base read that ran past this block.
    if (block.GetVersion() != 1 || !eSimulatedMotor::Read(file, pool) || file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

void eSimpleMotor::AssignCopy(const cBase* source)
{
    if (const auto* other = dcast<const eSimpleMotor*>(source)) {
        eSimulatedMotor::operator=(*other);
    }
}

void eSimpleMotor::Initialize(ePhysicsMotorConfig* config, eSimulatedController* controller)
{
    m_pConfig = config;
    m_pController = controller;
    const auto* simple = dcast<const eSimpleMotorConfig*>(config);
    m_pState = simple != nullptr && controller != nullptr ? controller->GetState(simple->m_nBodyIndex) : nullptr;
    m_bEnabled = simple != nullptr && simple->m_bEnabled;
}

bool eSimpleMotor::Apply(float h)
{
    if (!m_bEnabled) {
        return true;
    }
    const auto* config = dcast<const eSimpleMotorConfig*>(m_pConfig);
    const eRigidBodyState* body = m_pState != nullptr ? m_pState->m_pBody : nullptr;
    if (config == nullptr || body == nullptr || m_pController == nullptr) {
        return true;
    }
    const int index = config->m_nBodyIndex;
    const mVec3& w = body->m_angularVelocity;
    const mVec3& a = config->m_axis;
    const float speed = config->m_fSpeed;
    if (config->m_bVelocityMode) {
        const float target = speed * h;
        // Subtracting the whole spin, not just its part along the axis, also counters rotation
        // about other axes.
        m_pController->ApplyImpulse(index, mVec3(0.0f, 0.0f, 0.0f),
                                    mVec3(a.x * target - w.x, a.y * target - w.y, a.z * target - w.z));
        return true;
    }
    const float torque = config->m_fTorque;
    mVec3 t(a.x * torque, a.y * torque, a.z * torque);
    // The damping term levels the torque off at the target speed; without a speed or a sub-step it would divide
    // by zero, so the motor then only pushes.
    const float span = 2.0f * speed * h;
    if (span != 0.0f) {
        // With a unit axis, torque 10, speed 4 and h 0.5, k is 2.5: spin 1 along the axis leaves
        // 10 - 2.5 * 2 = 5, and spin 2 leaves none.
        const float k = torque / span;
        const float along = a.Dot(w);
        t.Set(t.x - k * (w.x + a.x * along), t.y - k * (w.y + a.y * along), t.z - k * (w.z + a.z * along));
    }
    // Without a live state the torque is dropped.
    if (eSimulatedState* state = m_pController->GetLiveState(index)) {
        state->m_torque.AddScaled(t, 1.0f);
        if (state->m_pBody->HasFlags(eRigidBodyState::kFlagAsleep)) {
            state->WakeUp();
        }
    }
    return true;
}
