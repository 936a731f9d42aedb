#pragma once
// The values that reach an entity's partial controllers by category: a partial-body controller's animation
// weight, the angles of the look-at entry a look-at controller drives, and whether one of the category is there.

#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/selectors/gcDesiredEnumerationEntry.h"
#include "game/script/values/gcValueFrame.h"

#include <cstdint>

class gcPartialEntityController;

// The frame of these values: the value frame with the entity and the category selectors, which each
// record opens with and which are visited with the value as their holder.
template <class Self, class Base = gcValue> class gcPartialControllerValueFrame : public gcValueFrame<Self, Base>
{
public:
    explicit gcPartialControllerValueFrame(cBase* owner) : gcValueFrame<Self, Base>(owner), entity(this), category(this)
    {
    }

    void VisitFields(unsigned int flags, cBase::VisitFunc visit, void* context, unsigned int mode)
    {
        gcVisitChild(&entity, flags, this, visit, context, mode);
        gcVisitChild(&category, flags, this, visit, context, mode);
    }

    gcDesiredEntity entity;
    gcDesiredEnumerationEntry category;

protected:
    void ReadSelectors(cReadBlock& block)
    {
        entity.Read(block);
        category.Read(block);
    }
};

// The first partial-body controller of the category: code 0 its animation weight, set unclamped where the
// entity is controlled.
class gcValEntityPartialControllerVariable
    : public gcPartialControllerValueFrame<gcValEntityPartialControllerVariable, gcLValue>
{
    SNOW_TYPE(gcValEntityPartialControllerVariable)
public:
    static constexpr unsigned int kVersion = 1;
    static constexpr unsigned int kLowestVersion = 1;

    explicit gcValEntityPartialControllerVariable(cBase* owner) : gcPartialControllerValueFrame(owner) {}
    gcValEntityPartialControllerVariable(const gcValEntityPartialControllerVariable&) = delete;
    gcValEntityPartialControllerVariable& operator=(const gcValEntityPartialControllerVariable&) = default;

    // The entity selector, the category selector, the code.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    float Compute() const;
    void Set(float x) override;

    int32_t code = 0;
};

// The first look-at controller of the category: code 0 the current heading, 1 the current pitch of its entry.
// A set stops the controller and gives the entry a fixed target angle, which the model then turns toward.
class gcValLookAtControllerVariable : public gcPartialControllerValueFrame<gcValLookAtControllerVariable, gcLValue>
{
    SNOW_TYPE(gcValLookAtControllerVariable)
public:
    static constexpr unsigned int kVersion = 2;
    static constexpr unsigned int kLowestVersion = 2;

    explicit gcValLookAtControllerVariable(cBase* owner) : gcPartialControllerValueFrame(owner) {}
    gcValLookAtControllerVariable(const gcValLookAtControllerVariable&) = delete;
    gcValLookAtControllerVariable& operator=(const gcValLookAtControllerVariable&) = default;

    bool ReadFields(cReadBlock& block, cMemPool* pool);
    float Compute() const;
    // gcLValue: nothing for a NaN, which would reach the model's turn.
    void Set(float x) override;

    int32_t code = 0;
};

// 1.0 when the entity has a partial controller of the category; with activeOnly, only when the first such
// controller is switched on.
class gcValHasPartialController : public gcPartialControllerValueFrame<gcValHasPartialController>
{
    SNOW_TYPE(gcValHasPartialController)
public:
    static constexpr unsigned int kVersion = 2;
    static constexpr unsigned int kLowestVersion = 2;

    explicit gcValHasPartialController(cBase* owner) : gcPartialControllerValueFrame(owner) {}
    gcValHasPartialController(const gcValHasPartialController&) = delete;
    gcValHasPartialController& operator=(const gcValHasPartialController&) = default;

    bool ReadFields(cReadBlock& block, cMemPool* pool);
    float Compute() const;

    bool bActiveOnly = false;
};
