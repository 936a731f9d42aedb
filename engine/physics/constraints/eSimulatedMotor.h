#pragma once
// Base of the motors a simulated controller makes from its template's motor configurations. An active
// controller links its motors into the physics world's motor ring, which applies them every sub-step.

#include "core/objects/cBase.h"

class ePhysicsMotorConfig;
class eSimulatedController;
class eSimulatedState;

class eSimulatedMotor : public cBase
{
    SNOW_TYPE(eSimulatedMotor)
public:
    explicit eSimulatedMotor(cBase* owner) : cBase(owner) {}
    // The configuration, the enabled state, the controller and the state, never the ring links: a copy is never
    // in the world's motor ring by copying.
    eSimulatedMotor& operator=(const eSimulatedMotor& other);

    // cBase: one block of version 1 without fields; another version is skipped and answers false.
    bool Read(cFile& file, cMemPool* pool) override;

    // Drives the body for one sub-step of length h.
    virtual bool Apply(float h) = 0;
    // Takes the configuration and the controller whose body it drives.
    virtual void Initialize(ePhysicsMotorConfig* config, eSimulatedController* controller) = 0;

    bool IsLinked() const { return m_pPrev != nullptr && m_pNext != nullptr; }

    // Fields, in order.
    ePhysicsMotorConfig* m_pConfig = nullptr;
    // The physics world's motor ring; null while not linked.
    eSimulatedMotor* m_pPrev = nullptr;
    eSimulatedMotor* m_pNext = nullptr;
    // Script values switch it; only linked and enabled motors act.
    bool m_bEnabled = false;
    eSimulatedController* m_pController = nullptr;
    eSimulatedState* m_pState = nullptr;
};
