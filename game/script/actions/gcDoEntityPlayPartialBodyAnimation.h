#pragma once
// The partial-body animation statement: asks the first partial-body controller of an entity in a category to
// play the configuration of an entry, or a custom animation.

#include "game/script/actions/gcEntityAnimationAction.h"
#include "game/script/actions/gcEntityActionFrame.h"

// Posts the configuration as that controller's request, ending its attack. Tests no control: the request is
// the controller's own state, which its replication carries.
class gcDoEntityPlayPartialBodyAnimation
    : public gcEntityActionFrame<gcDoEntityPlayPartialBodyAnimation, gcEntityAnimationAction>
{
    SNOW_TYPE(gcDoEntityPlayPartialBodyAnimation)
public:
    static constexpr gcEntityActionRow kRow = Row(268);

    // As the base makes it; the category of a fixed, empty entry (which matches no controller).
    using gcEntityActionFrame::gcEntityActionFrame;
    gcDoEntityPlayPartialBodyAnimation(const gcDoEntityPlayPartialBodyAnimation&) = delete;
    // The base's fields and the category.
    gcDoEntityPlayPartialBodyAnimation& operator=(const gcDoEntityPlayPartialBodyAnimation&) = default;

    // Own block version 4 only: the statement blocks, the entity selector, the category, the animation
    // entry, the use-custom word and the custom animation's own record.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // After the base's visit: the category.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: the seconds until the clip will have finished from its beginning, -1.0 for a synchronised
    // clip; one tick in seconds without a partial-body controller of the category or a configuration whose clip
    // resolves; kMissing without a target.
    float Evaluate() const override;

    gcDesiredEnumerationEntry category{this};
};
