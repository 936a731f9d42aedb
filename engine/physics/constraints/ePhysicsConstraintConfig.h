#pragma once
// Base of the constraint configurations of a physics controller template: each names the constraint and the class of
// the instance a simulated controller makes from it.

#include "core/objects/cBase.h"
#include "core/objects/cName.h"

class ePhysicsConstraintConfig : public cBase
{
    SNOW_TYPE(ePhysicsConstraintConfig)
public:
    // The empty name.
    explicit ePhysicsConstraintConfig(cBase* owner);
    // Copies the name.
    ePhysicsConstraintConfig& operator=(const ePhysicsConstraintConfig& other);

    // cBase: one block of version 1 holding the name; another version, or a block too short for the name, is
    // skipped, answers false and leaves the name as it was.
    bool Read(cFile& file, cMemPool* pool) override;

    // The class of the constraint instance to make from this configuration.
    virtual const cType* GetInstanceType() const = 0;

    const cName& GetName() const { return m_name; }

    // Fields, in order.
    cName m_name;
};
