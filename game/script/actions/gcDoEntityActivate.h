#pragma once
// The activation statement: switches entities on and off, fades, destroys or resets them, and wakes or
// freezes their physics.

#include "game/script/actions/gcEntityActionFrame.h"
#include "game/script/selectors/gcDesiredEntity.h"

class gcEntity;

// Acts on the selected entity, or on every entity of the map and its regions whose category bits meet a
// mask; only on entities this machine controls. Tells no peer itself.
class gcDoEntityActivate : public gcEntityActionFrame<gcDoEntityActivate>
{
    SNOW_TYPE(gcDoEntityActivate)
public:
    static constexpr gcEntityActionRow kRow = Row(195);

    enum gcOperation : int
    {
        kActivate = 0, // activate, then fade in over the time
        kFadeOut = 1,  // fade out over the time, deactivating at its end (at once for no time)
        kDestroy = 2,  // destroy after fading out over the time
        kReset = 3,    // placed entities only: back to the state of their data, then activate
        kWakePhysics = 4,
        kSleepPhysics = 5,
    };
    // Target mode 1 walks the map's entities; any other value takes the selected one.
    static constexpr int kTargetCategories = 1;

    // The selector as made, mask 0, operation 0, no time, target mode 1.
    using gcEntityActionFrame::gcEntityActionFrame;
    gcDoEntityActivate(const gcDoEntityActivate&) = delete;
    // The flag bits, the selector, the numbers and a deep copy of the time.
    gcDoEntityActivate& operator=(const gcDoEntityActivate&) = default;

    // Own block version 3 only: the statement blocks, the selector, mask, operation, the time's argument block
    // and the target mode.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The selector, then the time.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: kDone once the operation ran (also for an unknown operation, and in target mode 1 when
    // nothing matched); kMissing without a map (target mode 1) or without a locally controlled target.
    float Evaluate() const override;

    // Runs the operation on entity with the time evaluated now.
    void Apply(gcEntity* entity) const;

    gcDesiredEntity entity{this};
    unsigned int nCategoryMask = 0;
    int nOperation = kActivate;
    gcDesiredValue time{this};
    int nTargetMode = kTargetCategories;
};
