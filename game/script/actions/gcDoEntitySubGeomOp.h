#pragma once
// The sub-geometry statement: works on one sub-geometry of an entity through its controller: fades it, moves
// a particle system's attractor onto a point or an entity's node, or scales a sub-model.

#include "core/objects/cName.h"
#include "game/script/actions/gcEntityActionFrame.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/selectors/gcDesiredObjectT.h"

// Acts only on an entity this machine controls and a sub-geometry that has a controller. An operation the
// controller's kind does not take changes nothing.
class gcDoEntitySubGeomOp : public gcEntityActionFrame<gcDoEntitySubGeomOp>
{
    SNOW_TYPE(gcDoEntitySubGeomOp)
public:
    static constexpr gcEntityActionRow kRow = Row(448);
    enum gcOperation : int
    {
        kFade = 0,
        kAttractToPoint = 1,
        kAttractToEntityNode = 2,
        // Scale on all three axes, then on one axis each.
        kScaleAll = 3,
        kScaleX = 4,
        kScaleY = 5,
        kScaleZ = 6,
    };

    // Operation 0, the selectors as made (the point of the handle kind, no handle), no name, no argument values.
    using gcEntityActionFrame::gcEntityActionFrame;
    gcDoEntitySubGeomOp(const gcDoEntitySubGeomOp&) = delete;
    // The flag bits, the selectors, the operation and the name; argument values deep.
    gcDoEntitySubGeomOp& operator=(const gcDoEntitySubGeomOp&) = default;

    // Own block version 2 only: the statement blocks, the entity selector, the sub-geometry, the point, the
    // attractor entity, the node name, the operation, the value and the fade time.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The selectors, then the argument values.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: kDone, also when the controller is of another kind than the operation needs or the
    // operation is none of 0-6. kMissing without a locally controlled target, or when the index lies outside
    // the sub-geometries or names one without a controller.
    float Evaluate() const override;

    int nOperation = kFade;
    gcDesiredEntity entity{this};
    // Empty: sub-geometry 0.
    gcDesiredValue subGeom{this};
    gcDesiredEntity attractorEntity{this};
    gcDesiredPoint point{this};
    cName nodeName;
    // The fade's target, or the scale.
    gcDesiredValue value{this};
    // Seconds over which the fade runs; 0 or less changes the fade at once.
    gcDesiredValue fadeTime{this};
};
