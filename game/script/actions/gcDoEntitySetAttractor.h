#pragma once
// The attractor statement: gives an entity an attractor in its common controller state, or clears it.

#include "core/objects/cName.h"
#include "game/script/actions/gcEntityAction.h"
#include "game/script/selectors/gcDesiredEntity.h"

// Gives an entity an attractor (an entity and its node) in its common controller state, or clears it. Acts
// only on an entity this machine controls.
class gcDoEntitySetAttractor : public gcEntityAction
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
    explicit gcDoEntitySetAttractor(cBase* owner);
    gcDoEntitySetAttractor(const gcDoEntitySetAttractor&) = delete;
    gcDoEntitySetAttractor& operator=(const gcDoEntitySetAttractor& source) = default;
    ~gcDoEntitySetAttractor() override;

    // cBase: own block version 1 only: the statement blocks, the operation, the entity and attractor
    // selectors, the node name and the node index.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, the two selectors, then the index value.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: operator= from another attractor statement.
    void AssignCopy(const cBase* source) override;
    // gcExpression: kMissing without a locally controlled entity; kDone otherwise (a missing attractor, an
    // entity without a common controller state or an unknown operation change nothing).
    float Evaluate() const override;

    // The attractor's node: the node name followed by the truncated index when one is given.
    void GetAttractNode(cName* out) const { GetNode(out, nodeName, nodeIndex); }

    int nOperation = kSet;
    gcDesiredEntity entity;
    gcDesiredEntity attractor;
    cName nodeName;
    gcDesiredValue nodeIndex;
};
