#pragma once
// The curve-target statement: aims a geometry curve that an entity carries at a node of an entity or at a
// point.

#include "core/objects/cName.h"
#include "game/script/actions/gcEntityActionFrame.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/selectors/gcDesiredObjectT.h"

// Acts only on an entity this machine controls, through the curve controller of one of its sub-geometries.
class gcDoEntitySetGeomCurveTarget : public gcEntityActionFrame<gcDoEntitySetGeomCurveTarget>
{
    SNOW_TYPE(gcDoEntitySetGeomCurveTarget)
public:
    static constexpr gcEntityActionRow kRow = Row(472);
    enum gcMode : int
    {
        kTargetEntityNode = 0,
        kTargetPoint = 1,
    };

    // The selectors as made (the point of the handle kind, no handle), sub-geometry 0, mode 0, no name.
    using gcEntityActionFrame::gcEntityActionFrame;
    gcDoEntitySetGeomCurveTarget(const gcDoEntitySetGeomCurveTarget&) = delete;
    // The flag bits, the selectors, the words and the name.
    gcDoEntitySetGeomCurveTarget& operator=(const gcDoEntitySetGeomCurveTarget&) = default;

    // Own block version 3 only: the statement blocks, the entity selector, the sub-geometry, the mode,
    // the point, the target entity and the node name.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // Then the selectors.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: kDone, also for a mode other than 0 and 1 (which changes nothing). kMissing without a
    // locally controlled target, or when the sub-geometry has no controller of exactly the curve's class
    // (none there, an index outside the sub-geometries, or a derived class).
    float Evaluate() const override;

    gcDesiredEntity entity{this};
    int nSubGeom = 0;
    int nMode = kTargetEntityNode;
    gcDesiredPoint point{this};
    gcDesiredEntity targetEntity{this};
    cName nodeName;
};
