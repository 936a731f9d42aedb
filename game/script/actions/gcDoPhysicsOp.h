#pragma once
// The physics operation: changes a setting of the physics world.

#include "game/script/actions/gcEntityActionFrame.h"

// Changes a setting of the physics world: sub-steps, iterations, the third count or gravity. Tests nothing.
class gcDoPhysicsOp : public gcEntityActionFrame<gcDoPhysicsOp>
{
    SNOW_TYPE(gcDoPhysicsOp)
public:
    static constexpr gcEntityActionRow kRow = Row(612);
    enum gcOperation : int
    {
        kSubSteps = 0,
        kIterations = 1,
        kThirdCount = 2,
        kGravity = 3,
    };

    // Operation 0, no value.
    using gcEntityActionFrame::gcEntityActionFrame;
    gcDoPhysicsOp(const gcDoPhysicsOp&) = delete;
    gcDoPhysicsOp& operator=(const gcDoPhysicsOp&) = default;

    // Own block version 1 only: the statement blocks, the operation, the value.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The value.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: kDone always. The counts take the value truncated, at least 1; gravity sets the current
    // map's gravity to (0, 0, value) and the magnitude to its absolute value. Without a physics world the
    // counts are left alone.
    float Evaluate() const override;

    int nOperation = kSubSteps;
    gcDesiredValue value{this};

    // Operations run since start-up, for the program's report.
    static int s_nOperations;
};
