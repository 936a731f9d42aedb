#pragma once
// The entity values about its controllers and animation: which controller is primary, whether the primary
// controller has an animation for an enumeration entry, and how far the current animation has played.

#include "game/script/selectors/gcDesiredEnumerationEntry.h"
#include "game/script/values/gcEntityValue.h"

// The index of the entity's primary controller (choice 0) or of the one that was primary when the latest
// change was requested (choice 1); -1.0 for none, for another choice and without an entity.
class gcValEntityPrimaryController : public gcEntityValue<gcValue>
{
    SNOW_TYPE(gcValEntityPrimaryController)
public:
    enum gcChoice : int
    {
        kCurrent = 0,
        kPrevious = 1,
    };

    // Choice 0.
    explicit gcValEntityPrimaryController(cBase* owner) : gcEntityValue(owner), nChoice(kCurrent) {}
    gcValEntityPrimaryController(const gcValEntityPrimaryController&) = delete;
    gcValEntityPrimaryController& operator=(const gcValEntityPrimaryController&) = default;

    // cBase: block version 1 exactly: the value record, the entity selector, the 32-bit choice.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the selector and the choice.
    void AssignCopy(const cBase* source) override;
    // cBase: itself, then the entity selector.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // gcExpression: the controller index, or -1.0.
    float Evaluate() const override;

    int nChoice;
};

// Whether the primary controller's template holds an animation set for the selector's enumeration and,
// when the selector names an entry, a configuration for that entry.
class gcValEntityHasAnimation : public gcEntityValue<gcValue>
{
    SNOW_TYPE(gcValEntityHasAnimation)
public:
    // An animation selector naming no entry.
    explicit gcValEntityHasAnimation(cBase* owner) : gcEntityValue(owner), animation(this) {}
    gcValEntityHasAnimation(const gcValEntityHasAnimation&) = delete;
    gcValEntityHasAnimation& operator=(const gcValEntityHasAnimation&) = default;

    // cBase: block version 2 exactly: the value record, the entity selector, the animation selector.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the selectors (deep).
    void AssignCopy(const cBase* source) override;
    // cBase: itself, the entity selector, then the animation selector.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // gcExpression: 1.0 or 0.0; 0.0 without an entity, a primary controller or its template.
    float Evaluate() const override;

    gcDesiredEnumerationEntry animation;
};

// How far the primary controller's current animation has played on the entity's model: 0.0 at the
// clip's start, 1.0 at its end; -1.0 while none plays.
class gcValEntityCurrAnimOffset : public gcEntityValue<gcValue>
{
    SNOW_TYPE(gcValEntityCurrAnimOffset)
public:
    explicit gcValEntityCurrAnimOffset(cBase* owner) : gcEntityValue(owner) {}
    gcValEntityCurrAnimOffset(const gcValEntityCurrAnimOffset&) = delete;
    gcValEntityCurrAnimOffset& operator=(const gcValEntityCurrAnimOffset&) = default;

    // cBase: block version 1 exactly: the value record, the entity selector.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the selector.
    void AssignCopy(const cBase* source) override;
    // cBase: itself, then the entity selector.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // gcExpression: the model's current position over the clip's length; 0.0 for a clip of no length.
    float Evaluate() const override;
};
