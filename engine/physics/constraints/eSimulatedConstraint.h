#pragma once
// Base of the constraints a simulated controller makes from its template's constraint configurations: each
// holds one of the controller's bodies to something, and is re-anchored when the body is moved by hand.

#include "core/objects/cBase.h"

class ePhysicsConstraintConfig;
class eSimulatedController;

class eSimulatedConstraint : public cBase
{
    SNOW_TYPE(eSimulatedConstraint)
public:
    explicit eSimulatedConstraint(cBase* owner) : cBase(owner) {}

    // cBase: one block of version 1 without fields; another version is skipped and answers false.
    bool Read(cFile& file, cMemPool* pool) override;

    // Acts on the body for one sub-step of length h; false when its body sleeps.
    virtual bool Apply(float h) = 0;
    // Takes the configuration and the controller whose body it acts on.
    virtual void Initialize(ePhysicsConstraintConfig* config, eSimulatedController* controller) = 0;
    // Re-anchors after the body moved.
    virtual void OnPositionChanged() = 0;
};
