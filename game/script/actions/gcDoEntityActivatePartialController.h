#pragma once
// The partial-controller switch: switches on, or off, every partial controller of an entity whose category
// matches an entry.

#include "game/script/actions/gcEntityActionFrame.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/selectors/gcDesiredEnumerationEntry.h"

// Acts only on an entity this machine controls; a controller already in the asked state stays as it is.
class gcDoEntityActivatePartialController : public gcEntityActionFrame<gcDoEntityActivatePartialController>
{
    SNOW_TYPE(gcDoEntityActivatePartialController)
public:
    static constexpr gcEntityActionRow kRow = Row(266);

    // The selector as made, switching on, the category of a fixed, empty entry.
    using gcEntityActionFrame::gcEntityActionFrame;
    gcDoEntityActivatePartialController(const gcDoEntityActivatePartialController&) = delete;
    // The flag bits, the selectors and the word.
    gcDoEntityActivatePartialController& operator=(const gcDoEntityActivatePartialController&) = default;

    // Own block version 2 only: the statement blocks, the entity selector, the switch-off word and the
    // category.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The entity selector, then the category.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: kDone, also when nothing matched; kMissing without a locally controlled target.
    float Evaluate() const override;

    gcDesiredEntity entity{this};
    // 0 switches the matching controllers on, any other value off.
    int nSwitchOff = 0;
    gcDesiredEnumerationEntry category{this};
};
