#pragma once
// The partial-controller switch: switches on, or off, every partial controller of an entity whose category
// matches an entry.

#include "game/script/actions/gcEntityAction.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/selectors/gcDesiredEnumerationEntry.h"

// Acts only on an entity this machine controls; a controller already in the asked state stays as it is.
class gcDoEntityActivatePartialController : public gcEntityAction
{
    SNOW_TYPE(gcDoEntityActivatePartialController)
public:
    static constexpr gcEntityActionRow kRow = Row(266);

    // The selector as made, switching on, the category of a fixed, empty entry.
    explicit gcDoEntityActivatePartialController(cBase* owner);
    gcDoEntityActivatePartialController(const gcDoEntityActivatePartialController&) = delete;
    // The flag bits, the selectors and the word.
    gcDoEntityActivatePartialController& operator=(const gcDoEntityActivatePartialController& source);
    ~gcDoEntityActivatePartialController() override;

    // cBase: own block version 2 only: the statement blocks, the entity selector, the switch-off word and the
    // category.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, the entity selector, then the category.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: operator= from another switch.
    void AssignCopy(const cBase* source) override;
    // gcExpression: kDone, also when nothing matched; kMissing without a locally controlled target.
    float Evaluate() const override;

    gcDesiredEntity entity;
    // 0 switches the matching controllers on, any other value off.
    int nSwitchOff = 0;
    gcDesiredEnumerationEntry category;
};
