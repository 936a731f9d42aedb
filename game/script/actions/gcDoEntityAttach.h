#pragma once
// The attach statement: hangs an entity on a node of a parent entity, or takes it off, throwing it along its
// forward axis.

#include "core/objects/cName.h"
#include "game/script/actions/gcEntityActionFrame.h"
#include "game/script/selectors/gcDesiredEntity.h"

// Acts only on a child this machine controls.
class gcDoEntityAttach : public gcEntityActionFrame<gcDoEntityAttach>
{
    SNOW_TYPE(gcDoEntityAttach)
public:
    static constexpr gcEntityActionRow kRow = Row(342);
    enum gcOperation : int
    {
        kAttach = 0,
        kDetach = 1,
    };

    // Attach, both selectors as made, no node name, no index, no detach speed.
    using gcEntityActionFrame::gcEntityActionFrame;
    gcDoEntityAttach(const gcDoEntityAttach&) = delete;
    // The flag bits, the operation, the selectors and the name; the two values deep.
    gcDoEntityAttach& operator=(const gcDoEntityAttach&) = default;

    // Own block version 5 only: the statement blocks, the operation, the child and parent selectors, the node
    // name, the node index and the detach speed.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The two selectors, then the two values.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: kMissing without a locally controlled child; kDone otherwise, also when the parent is
    // missing (nothing changes then) and for an unknown operation.
    float Evaluate() const override;

    // The parent's node to attach to: the node name followed by the truncated index when one is given.
    void GetAttachNode(cName* out) const { GetNode(out, nodeName, nodeIndex); }

    int nOperation = kAttach;
    gcDesiredEntity child{this};
    gcDesiredEntity parent{this};
    cName nodeName;
    gcDesiredValue nodeIndex{this};
    gcDesiredValue detachSpeed{this};

    // Entities attached and detached since start-up, for the program's report.
    static int s_nAttached;
    static int s_nDetached;
};
