#pragma once
// The configuration of a constraint that pins a point of one body to the world, with free play along each world
// axis, and can hold one of the body's axes inside a cone about the world direction of the same coordinates.

#include "engine/physics/constraints/ePhysicsConstraintConfig.h"
#include "math/mVec3.h"

class eBodyWorldConstraintConfig : public ePhysicsConstraintConfig
{
    SNOW_TYPE(eBodyWorldConstraintConfig)
public:
    // Axis (0, 0, 1), pivot at the body's origin, no slack, cone limit 45, body 0, pin on, cone off.
    explicit eBodyWorldConstraintConfig(cBase* owner);
    // Every field.
    eBodyWorldConstraintConfig& operator=(const eBodyWorldConstraintConfig& other);

    // cBase: one block of version 1: the named block, axis, cone limit, pivot, slack, body index, pin and cone.
    // Another version, a rejected named block or a short block is skipped and answers false with the
    // configuration unchanged.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: every field of another body-world configuration.
    void AssignCopy(const cBase* source) override;
    // ePhysicsConstraintConfig: eBodyWorldConstraint.
    const cType* GetInstanceType() const override;

    // Fields after the name, in order.
    // Body axes.
    mVec3 m_axis;
    // Body axes, relative to the body's origin.
    mVec3 m_pivot;
    // Free play of the pin along each world axis.
    mVec3 m_slack;
    // Degrees.
    float m_fConeLimit;
    // The controller's state the constraint acts on.
    int m_nBodyIndex;
    bool m_bPin;
    bool m_bCone;
};
