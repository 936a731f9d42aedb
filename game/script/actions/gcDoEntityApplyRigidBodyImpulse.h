#pragma once
// The impulse statement: applies an impulse or a force to an entity's physics controller, or changes its velocities.

#include "core/objects/cName.h"
#include "game/script/actions/gcEntityActionFrame.h"
#include "game/script/selectors/gcDesiredEntity.h"

// Applies an impulse or a force, aimed by heading and pitch, to an entity's physics controller, or changes
// its velocities directly. Acts only on an entity this machine controls.
class gcDoEntityApplyRigidBodyImpulse : public gcEntityActionFrame<gcDoEntityApplyRigidBodyImpulse>
{
    SNOW_TYPE(gcDoEntityApplyRigidBodyImpulse)
public:
    static constexpr gcEntityActionRow kRow = Row(450);
    static constexpr int kNumValues = 9;
    enum gcPlacement : int
    {
        kAtEventTransform = 0,
        kAtNode = 1,
        kVelocityChange = 2,
    };

    // An impulse at a node, no node name, the selector as made, no values.
    using gcEntityActionFrame::gcEntityActionFrame;
    gcDoEntityApplyRigidBodyImpulse(const gcDoEntityApplyRigidBodyImpulse&) = delete;
    gcDoEntityApplyRigidBodyImpulse& operator=(const gcDoEntityApplyRigidBodyImpulse&) = default;

    // Own block versions 4 and 5: the statement blocks, the kind, the placement, the node name, the selector,
    // values 0-2 and, in version 5, values 3-8.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The selector, then the values in order.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: kDone once applied; kMissing without a locally controlled entity with a primary and a
    // physics controller, or at the event's transform when the event carries none.
    float Evaluate() const override;

    int nKind = 0;
    int nPlacement = kAtNode;
    cName nodeName;
    gcDesiredEntity entity{this};
    // 0-2 heading, pitch, magnitude; 3-5 those of the angular change; 6-8 the linear change.
    gcDesiredValue values[kNumValues]{gcDesiredValue(this), gcDesiredValue(this), gcDesiredValue(this),
                                      gcDesiredValue(this), gcDesiredValue(this), gcDesiredValue(this),
                                      gcDesiredValue(this), gcDesiredValue(this), gcDesiredValue(this)};
};
