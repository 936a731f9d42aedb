#pragma once
// The animation statement: asks an entity's primary movement controller to play the configuration of an entry,
// or a custom animation, from a point of its clip and blended over a part of it.

#include "game/script/actions/gcEntityActionFrame.h"
#include "game/script/actions/gcEntityAnimationAction.h"

class eAnimation;

// Posts the configuration as the controller's request, ending any attack; the controller starts it in its next
// animation update. Only on an entity this machine controls.
class gcDoEntityPlayAnimation : public gcEntityActionFrame<gcDoEntityPlayAnimation, gcEntityAnimationAction>
{
    SNOW_TYPE(gcDoEntityPlayAnimation)
public:
    static constexpr gcEntityActionRow kRow = Row(193);
    // The first version with the blend value.
    static constexpr unsigned int kVersionBlend = 6;

    // As the base makes it, with empty start and blend values.
    using gcEntityActionFrame::gcEntityActionFrame;
    gcDoEntityPlayAnimation(const gcDoEntityPlayAnimation&) = delete;
    // The base's fields and deep copies of the two values.
    gcDoEntityPlayAnimation& operator=(const gcDoEntityPlayAnimation&) = default;

    // Own block versions 5 and 6: the statement blocks, the entity selector, the animation entry, the
    // use-custom word, the custom animation's own record, the start value and, from version 6, the blend.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // After the base's visit: the two values.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: the seconds until the clip will have finished from this call's start, -1.0 for a
    // synchronised clip; one tick in seconds without a primary controller or a configuration whose clip
    // resolves; kMissing without a locally controlled target.
    float Evaluate() const override;

    // The start time in ticks: none (-600) for a negative start, else the start (at most 1.0) as a fraction of
    // clip's length; 0 when empty.
    cTimeValue GetStartTime(const eAnimation& clip) const;
    // The blend time in ticks: the blend as a fraction of clip's length; none (-600) when empty or outside 0-1.
    cTimeValue GetBlendTime(const eAnimation& clip) const;

    // Fractions of the clip's length.
    gcDesiredValue start{this};
    gcDesiredValue blend{this};
};
