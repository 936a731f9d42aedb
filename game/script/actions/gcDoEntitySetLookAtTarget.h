#pragma once
// The look-at statement: gives an entity's look-at controllers of one category something to look at.

#include "core/objects/cHandle.h"
#include "core/objects/cName.h"
#include "game/script/actions/gcEntityActionFrame.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/selectors/gcDesiredEnumerationEntry.h"

class gcLookAtController;

// Acts only on an entity this machine controls. Each matching controller gets the target in the order the
// entity lists them; the walk stops at the first whose look-at entry the model template does not have.
class gcDoEntitySetLookAtTarget : public gcEntityActionFrame<gcDoEntitySetLookAtTarget>
{
    SNOW_TYPE(gcDoEntitySetLookAtTarget)
public:
    static constexpr gcEntityActionRow kRow = Row(283);
    enum gcMode : int
    {
        kTargetEntityNode = 0,
        kTargetObject = 1,
        kOwnNode = 2,
    };

    // The selectors as made, the category of a fixed, empty entry, mode 0, no object, no name.
    using gcEntityActionFrame::gcEntityActionFrame;
    gcDoEntitySetLookAtTarget(const gcDoEntitySetLookAtTarget&) = delete;
    // The flag bits, the selectors, the mode, the handle and the name.
    gcDoEntitySetLookAtTarget& operator=(const gcDoEntitySetLookAtTarget&) = default;

    // Own block version 2 only: the statement blocks, the entity selector, the category, the mode, the
    // target object, the target entity and the node name.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The selectors, then the target object.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: kDone, also when no controller matched or the mode is none of 0-2 (which changes none);
    // kMissing without a locally controlled target.
    float Evaluate() const override;

    gcDesiredEntity entity{this};
    gcDesiredEnumerationEntry category{this};
    int nMode = kTargetEntityNode;
    // Mode 1: a point whose frame gives the place to look at.
    cHandle hTargetObject;
    gcDesiredEntity targetEntity{this};
    cName nodeName;

private:
    // Whether the controller's look-at entry lies within its entity template's model template.
    static bool HasEntry(const gcLookAtController* controller);
};
