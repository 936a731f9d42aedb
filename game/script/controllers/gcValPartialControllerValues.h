#pragma once
// The values that reach an entity's partial controllers by category: a partial-body controller's animation
// weight, the angles of the look-at entry a look-at controller drives, and whether one of the category is there.

#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/selectors/gcDesiredEnumerationEntry.h"
#include "game/script/values/gcValueFrame.h"

#include <cstdint>

class gcPartialEntityController;

// The first partial-body controller of the category: code 0 its animation weight, set unclamped where the
// entity is controlled.
class gcValEntityPartialControllerVariable : public gcValueFrame<gcValEntityPartialControllerVariable, gcLValue>
{
    SNOW_TYPE(gcValEntityPartialControllerVariable)
public:
    static constexpr unsigned int kVersion = 1;
    static constexpr unsigned int kLowestVersion = 1;

    explicit gcValEntityPartialControllerVariable(cBase* owner) : gcValueFrame(owner), entity(this), category(this) {}
    gcValEntityPartialControllerVariable(const gcValEntityPartialControllerVariable&) = delete;
    gcValEntityPartialControllerVariable& operator=(const gcValEntityPartialControllerVariable&) = default;

    // The entity selector, the category selector, the code.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    float Compute() const;
    void Set(float x) override;

    gcDesiredEntity entity;
    gcDesiredEnumerationEntry category;
    int32_t code = 0;
};

// The first look-at controller of the category: code 0 the current heading, 1 the current pitch of its entry.
// A set stops the controller and gives the entry a fixed target angle, which the model then turns toward.
class gcValLookAtControllerVariable : public gcValueFrame<gcValLookAtControllerVariable, gcLValue>
{
    SNOW_TYPE(gcValLookAtControllerVariable)
public:
    static constexpr unsigned int kVersion = 2;
    static constexpr unsigned int kLowestVersion = 2;

    explicit gcValLookAtControllerVariable(cBase* owner) : gcValueFrame(owner), entity(this), category(this) {}
    gcValLookAtControllerVariable(const gcValLookAtControllerVariable&) = delete;
    gcValLookAtControllerVariable& operator=(const gcValLookAtControllerVariable&) = default;

    bool ReadFields(cReadBlock& block, cMemPool* pool);
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    float Compute() const;
    // gcLValue: nothing for a NaN, which would reach the model's turn.
    void Set(float x) override;

    gcDesiredEntity entity;
    gcDesiredEnumerationEntry category;
    int32_t code = 0;
};

// 1.0 when the entity has a partial controller of the category; with activeOnly, only when the first such
// controller is switched on.
class gcValHasPartialController : public gcValueFrame<gcValHasPartialController>
{
    SNOW_TYPE(gcValHasPartialController)
public:
    static constexpr unsigned int kVersion = 2;
    static constexpr unsigned int kLowestVersion = 2;

    explicit gcValHasPartialController(cBase* owner) : gcValueFrame(owner), entity(this), category(this) {}
    gcValHasPartialController(const gcValHasPartialController&) = delete;
    gcValHasPartialController& operator=(const gcValHasPartialController&) = default;

    bool ReadFields(cReadBlock& block, cMemPool* pool);
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    float Compute() const;

    gcDesiredEntity entity;
    gcDesiredEnumerationEntry category;
    bool bActiveOnly = false;
};
