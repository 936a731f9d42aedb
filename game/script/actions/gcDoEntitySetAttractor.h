#pragma once
// The attractor statement: gives an entity an attractor in its common controller state, or clears it.

#include "core/objects/cName.h"
#include "game/script/actions/gcEntityActionFrame.h"
#include "game/script/selectors/gcDesiredEntity.h"

// Gives an entity an attractor (an entity and its node) in its common controller state, or clears it. Acts
// only on an entity this machine controls.
class gcDoEntitySetAttractor : public gcEntityActionFrame<gcDoEntitySetAttractor>
{
    SNOW_TYPE(gcDoEntitySetAttractor)
public:
    static constexpr gcEntityActionRow kRow = Row(507);
    enum gcOperation : int
    {
        kSet = 0,
        kClear = 1,
    };

    // Set, both selectors as made, no node name, no index.
    using gcEntityActionFrame::gcEntityActionFrame;
    gcDoEntitySetAttractor(const gcDoEntitySetAttractor&) = delete;
    gcDoEntitySetAttractor& operator=(const gcDoEntitySetAttractor&) = default;

    // Own block version 1 only: the statement blocks, the operation, the entity and attractor selectors, the
    // node name and the node index.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The two selectors, then the index value.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: kMissing without a locally controlled entity; kDone otherwise (a missing attractor, an
    // entity without a common controller state or an unknown operation change nothing).
    float Evaluate() const override;

    // The attractor's node: the node name followed by the truncated index when one is given.
    void GetAttractNode(cName* out) const { GetNode(out, nodeName, nodeIndex); }

    int nOperation = kSet;
    gcDesiredEntity entity{this};
    gcDesiredEntity attractor{this};
    cName nodeName;
    gcDesiredValue nodeIndex{this};
};
