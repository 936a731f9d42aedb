#pragma once
// The attach statement: hangs an entity on a node of a parent entity, or takes it off, throwing it along its
// forward axis.

#include "core/objects/cName.h"
#include "game/script/actions/gcEntityAction.h"
#include "game/script/selectors/gcDesiredEntity.h"

// Acts only on a child this machine controls.
class gcDoEntityAttach : public gcEntityAction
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
    explicit gcDoEntityAttach(cBase* owner);
    gcDoEntityAttach(const gcDoEntityAttach&) = delete;
    // The flag bits, the operation, the selectors and the name; the two values deep.
    gcDoEntityAttach& operator=(const gcDoEntityAttach& source) = default;
    ~gcDoEntityAttach() override;

    // cBase: own block version 5 only: the statement blocks, the operation, the child and parent selectors,
    // the node name, the node index and the detach speed.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, the two selectors, then the two values.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: operator= from another attach statement.
    void AssignCopy(const cBase* source) override;
    // gcExpression: kMissing without a locally controlled child; kDone otherwise, also when the parent is
    // missing (nothing changes then) and for an unknown operation.
    float Evaluate() const override;

    // The parent's node to attach to: the node name followed by the truncated index when one is given.
    void GetAttachNode(cName* out) const { GetNode(out, nodeName, nodeIndex); }

    int nOperation = kAttach;
    gcDesiredEntity child;
    gcDesiredEntity parent;
    cName nodeName;
    gcDesiredValue nodeIndex;
    gcDesiredValue detachSpeed;

    // Entities attached and detached since start-up, for the program's report.
    static int s_nAttached;
    static int s_nDetached;
};
