#pragma once
// The activation statement: switches entities on and off, fades, destroys or resets them, and wakes or
// freezes their physics.

#include "game/script/actions/gcEntityAction.h"
#include "game/script/selectors/gcDesiredEntity.h"

class gcEntity;

// Acts on the selected entity, or on every entity of the map and its regions whose category bits meet a
// mask; only on entities this machine controls. Tells no peer itself.
class gcDoEntityActivate : public gcEntityAction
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
    explicit gcDoEntityActivate(cBase* owner);
    gcDoEntityActivate(const gcDoEntityActivate&) = delete;
    // The flag bits, the selector, the numbers and a deep copy of the time.
    gcDoEntityActivate& operator=(const gcDoEntityActivate& source);
    ~gcDoEntityActivate() override;

    // cBase: own block version 3 only: the statement blocks, the selector, mask, operation, the time's
    // argument block and the target mode.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, the selector, then the time.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: operator= from another activation.
    void AssignCopy(const cBase* source) override;
    // gcExpression: kDone once the operation ran (also for an unknown operation, and in target mode 1 when
    // nothing matched); kMissing without a map (target mode 1) or without a locally controlled target.
    float Evaluate() const override;

    // Runs the operation on entity with the time evaluated now.
    void Apply(gcEntity* entity) const;

    gcDesiredEntity entity;
    unsigned int nCategoryMask = 0;
    int nOperation = kActivate;
    gcDesiredValue time;
    int nTargetMode = kTargetCategories;
};
