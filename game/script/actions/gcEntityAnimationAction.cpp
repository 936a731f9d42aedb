/*
 * Picks the configuration an animation statement plays, either from the controller's sets through
 * the request or from a selected custom animation, and passes reference visits on to the
 * selectors.
 */
#include "game/script/actions/gcEntityAnimationAction.h"

#include "game/entity/attacks/gcEntityCustomAnimation.h"
#include "game/script/actions/gcEntityAnimationRequest.h"

void gcEntityAnimationAction::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                              unsigned int mode)
{
    gcEntityAction::VisitReferences(flags, referrer, visit, context, mode);
    // The selectors are visited whatever nUseCustom holds, so references in the unused one are
    // still seen.
    gcVisitChild(&entity, flags, this, visit, context, mode);
    gcVisitChild(&animation, flags, this, visit, context, mode);
    gcVisitChild(&customAnimation, flags, this, visit, context, mode);
}

const gcEntityAnimationConfig* gcEntityAnimationAction::Choose(const gcEntityAnimationRequest& request) const
{
    if (nUseCustom == 0) {
        return request.ChooseAnimation(animation.GetKey());
    }
    // An object of another class becomes null here, and there is no fall back to the animation
    // entry.
    const auto* custom = dcast<const gcEntityCustomAnimation*>(static_cast<cBase*>(customAnimation.Get(true)));
    return custom != nullptr ? custom->GetAnimation() : nullptr;
}
