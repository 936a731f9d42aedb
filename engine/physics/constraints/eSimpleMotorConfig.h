#pragma once
// The configuration of a motor that turns one body about an axis of its own, either by setting its spin or by a
// torque that levels off at the target speed.

#include "engine/physics/constraints/ePhysicsMotorConfig.h"
#include "math/mVec3.h"

class eSimpleMotorConfig : public ePhysicsMotorConfig
{
    SNOW_TYPE(eSimpleMotorConfig)
public:
    // Axis (0, 0, 1), speed 45, torque 0.1, body 0, enabled, torque mode.
    explicit eSimpleMotorConfig(cBase* owner);
    // Every field.
    eSimpleMotorConfig& operator=(const eSimpleMotorConfig& other);

    // cBase: one block of versions 1 to 3: the named block, axis, speed, torque and body index; from version 2
    // the enabled byte, from 3 the velocity-mode byte. Another version, a rejected named block or a short block is
    // skipped and answers false with the configuration unchanged.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: every field of another simple motor configuration.
    void AssignCopy(const cBase* source) override;
    // ePhysicsMotorConfig: eSimpleMotor.
    const cType* GetInstanceType() const override;

    // Fields after the name, in order.
    // Body axes.
    mVec3 m_axis;
    float m_fSpeed;
    float m_fTorque;
    // The controller's state the motor drives.
    int m_nBodyIndex;
    // The motor's state when it is made.
    bool m_bEnabled;
    // Sets the spin directly instead of adding torque.
    bool m_bVelocityMode;
};
