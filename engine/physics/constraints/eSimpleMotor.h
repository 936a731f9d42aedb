#pragma once
// Turns one body of a simulated controller about an axis of its own: in velocity mode by setting its spin, in
// torque mode by a torque that levels off as the body reaches the configured speed.

#include "engine/physics/constraints/eSimulatedMotor.h"

class eSimpleMotor : public eSimulatedMotor
{
    SNOW_TYPE(eSimpleMotor)
public:
    explicit eSimpleMotor(cBase* owner) : eSimulatedMotor(owner) {}

    // cBase: one block of version 1 holding the eSimulatedMotor block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the motor part of another simple motor.
    void AssignCopy(const cBase* source) override;

    // eSimulatedMotor: drives the body for one sub-step while enabled; a motor whose configuration names no body
    // of the controller does nothing. Always true.
    bool Apply(float h) override;
    // eSimulatedMotor: takes the state at the configuration's body index and the configuration's enabled state.
    void Initialize(ePhysicsMotorConfig* config, eSimulatedController* controller) override;
};
