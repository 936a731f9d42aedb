#pragma once
// What the two animation statements share: the entity, the entry whose configuration is played or the custom
// animation played instead, and the choice between them.

#include "game/script/actions/gcEntityAction.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/selectors/gcDesiredEnumerationEntry.h"
#include "game/script/selectors/gcDesiredObjectT.h"

class gcEntityAnimationConfig;
class gcEntityAnimationRequest;

// Base of the animation statements.
class gcEntityAnimationAction : public gcEntityAction
{
public:
    // The selectors as made (the custom animation naming the object chosen in data, none), playing the entry.
    explicit gcEntityAnimationAction(cBase* owner) : gcEntityAction(owner) {}
    gcEntityAnimationAction(const gcEntityAnimationAction&) = delete;
    // The flag bits, the selectors and the word.
    gcEntityAnimationAction& operator=(const gcEntityAnimationAction&) = default;

    // cBase: itself, the entity selector, the animation entry, then the custom animation.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // The configuration to play on request's controller: the custom animation's (the selector's object only
    // when it is a custom animation) with nUseCustom set, else the one the controller's sets hold for the
    // animation entry. Null when there is none.
    const gcEntityAnimationConfig* Choose(const gcEntityAnimationRequest& request) const;

    gcDesiredEntity entity{this};
    gcDesiredEnumerationEntry animation{this};
    // 0 plays the animation entry's configuration, any other value the custom animation.
    int nUseCustom = 0;
    gcDesiredCustomAnimation customAnimation{this};
};
