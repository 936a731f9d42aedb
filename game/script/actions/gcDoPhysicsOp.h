#pragma once
// The physics operation: changes a setting of the physics world.

#include "game/script/actions/gcEntityAction.h"

// Changes a setting of the physics world: sub-steps, iterations, the third count or gravity. Tests nothing.
class gcDoPhysicsOp : public gcEntityAction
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
    explicit gcDoPhysicsOp(cBase* owner);
    gcDoPhysicsOp(const gcDoPhysicsOp&) = delete;
    gcDoPhysicsOp& operator=(const gcDoPhysicsOp& source) = default;
    ~gcDoPhysicsOp() override;

    // cBase: own block version 1 only: the statement blocks, the operation, the value.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, then the value.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: operator= from another physics operation.
    void AssignCopy(const cBase* source) override;
    // gcExpression: kDone always. The counts take the value truncated, at least 1; gravity sets the current
    // map's gravity to (0, 0, value) and the magnitude to its absolute value. Without a physics world the
    // counts are left alone.
    float Evaluate() const override;

    int nOperation = kSubSteps;
    gcDesiredValue value;

    // Operations run since start-up, for the program's report.
    static int s_nOperations;
};
