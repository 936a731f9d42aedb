#pragma once
// Pins a point of one body of a simulated controller to where it was anchored in the world, with free play along
// each world axis, and can keep one of the body's axes within a cone about the world direction of the same
// coordinates. The controller re-anchors it when its model is moved by hand; nothing in the step applies it.

#include "engine/physics/constraints/eSimulatedConstraint.h"
#include "math/mVec3.h"

class eBodyWorldConstraintConfig;
class eRigidBodyState;
class eSimulatedState;

class eBodyWorldConstraint : public eSimulatedConstraint
{
    SNOW_TYPE(eBodyWorldConstraint)
public:
    // No configuration, controller or state; anchor at the origin.
    explicit eBodyWorldConstraint(cBase* owner);

    // cBase: one block of version 1 holding the eSimulatedConstraint block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: every field of another body-world constraint.
    void AssignCopy(const cBase* source) override;

    // eSimulatedConstraint: impulses through the controller that pull the pivot back within its slack of the
    // anchor and stop the axis from leaving the cone. False while the body sleeps. A constraint whose
    // configuration names no body of the controller does nothing.
    bool Apply(float h) override;
    // eSimulatedConstraint: takes the state at the configuration's body index, the body's inverse mass and
    // inertia, and anchors the pivot where the body holds it now.
    void Initialize(ePhysicsConstraintConfig* config, eSimulatedController* controller) override;
    // eSimulatedConstraint: anchors the pivot where the body's current frame holds it.
    void OnPositionChanged() override;

    // Fields, in order.
    const eBodyWorldConstraintConfig* m_pConfig;
    eSimulatedController* m_pController;
    eSimulatedState* m_pState;
    float m_fInvMass;
    // Body axes.
    mVec3 m_invInertia;
    // World.
    mVec3 m_anchor;

private:
    // The body the constraint acts on; null when the configuration names none.
    eRigidBodyState* GetBody() const;
};
