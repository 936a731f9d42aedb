#pragma once
// Base of the motor configurations of a physics controller template: each names the motor and the class of
// the instance a simulated controller makes from it.

#include "core/objects/cBase.h"
#include "core/objects/cName.h"

class ePhysicsMotorConfig : public cBase
{
    SNOW_TYPE(ePhysicsMotorConfig)
public:
    // The empty name.
    explicit ePhysicsMotorConfig(cBase* owner);
    // Copies the name.
    ePhysicsMotorConfig& operator=(const ePhysicsMotorConfig& other);

    // cBase: one block of version 1 holding the name; another version, or a block too short for the name, is
    // skipped, answers false and leaves the name as it was.
    bool Read(cFile& file, cMemPool* pool) override;

    // The class of the motor instance to make from this configuration.
    virtual const cType* GetInstanceType() const = 0;

    const cName& GetName() const { return m_name; }

    // Fields, in order.
    cName m_name;
};
