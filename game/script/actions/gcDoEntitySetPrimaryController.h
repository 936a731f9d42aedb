#pragma once
// The primary-controller statement: asks an entity to change the movement controller that drives it, to an
// index or back to the one that drove it before the last change.

#include "game/script/actions/gcEntityActionFrame.h"
#include "game/script/selectors/gcDesiredEntity.h"

// Acts only on an entity this machine controls. The entity applies the change itself, at once when asked and
// it can, else at its next update.
class gcDoEntitySetPrimaryController : public gcEntityActionFrame<gcDoEntitySetPrimaryController>
{
    SNOW_TYPE(gcDoEntitySetPrimaryController)
public:
    static constexpr gcEntityActionRow kRow = Row(285);

    // The selector as made, an empty index (controller 0), neither applying now nor restoring.
    using gcEntityActionFrame::gcEntityActionFrame;
    gcDoEntitySetPrimaryController(const gcDoEntitySetPrimaryController&) = delete;
    // The flag bits, the selector, a deep copy of the index and the two flags.
    gcDoEntitySetPrimaryController& operator=(const gcDoEntitySetPrimaryController&) = default;

    // Own block version 4 only: the statement blocks, the entity selector, the index's argument block,
    // then the restore byte before the apply byte.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The entity selector, then the index.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: kDone once asked (also for a restore that had nothing to go back to); kMissing without a
    // locally controlled target.
    float Evaluate() const override;

    gcDesiredEntity entity{this};
    gcDesiredValue index{this};
    bool bApplyNow = false;
    // Goes back to the previous controller, ignoring the index; the entity then forgets it.
    bool bRestorePrevious = false;
};
