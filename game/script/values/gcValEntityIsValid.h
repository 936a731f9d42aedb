#pragma once
// The entity tests: whether a selector finds an entity (of a template), whether the entity is switched
// on, controlled by this machine, attacking, or in a fluid. Each gives 1.0 or 0.0, and 0.0 when the
// selector finds no entity.

#include "core/objects/cName.h"
#include "game/script/selectors/gcDesiredEntityTemplate.h"
#include "game/script/selectors/gcDesiredEnumerationEntry.h"
#include "game/script/values/gcEntityValue.h"

// Whether the selector finds an entity; with the template test, also whether the entity's template is
// the one the template selector names (an entity whose template is gone matches a selector naming none).
class gcValEntityIsValid : public gcEntityValue<gcValue>
{
    SNOW_TYPE(gcValEntityIsValid)
public:
    // No template test; a template selector naming no template.
    explicit gcValEntityIsValid(cBase* owner) : gcEntityValue(owner), bTestTemplate(false), entityTemplate(this) {}
    gcValEntityIsValid(const gcValEntityIsValid&) = delete;
    // The selectors (deep) and the flag.
    gcValEntityIsValid& operator=(const gcValEntityIsValid&) = default;

    // cBase: block version 2 exactly: the value record, the entity selector, the template selector, the
    // test flag byte. Another version is skipped and gives false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: as operator=.
    void AssignCopy(const cBase* source) override;
    // cBase: itself, the entity selector, then the template selector.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // gcExpression: 1.0 or 0.0.
    float Evaluate() const override;

    bool bTestTemplate;
    gcDesiredEntityTemplate entityTemplate;
};

// Whether the entity's activation is requested: the switch Activate turns, not the active state, which
// also needs the entity's parent to be active.
class gcValEntityIsActive : public gcEntityValue<gcValue>
{
    SNOW_TYPE(gcValEntityIsActive)
public:
    explicit gcValEntityIsActive(cBase* owner) : gcEntityValue(owner) {}
    gcValEntityIsActive(const gcValEntityIsActive&) = delete;
    gcValEntityIsActive& operator=(const gcValEntityIsActive&) = default;

    // cBase: block version 1 exactly: the value record, the entity selector.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the selector.
    void AssignCopy(const cBase* source) override;
    // cBase: itself, then the entity selector.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // gcExpression: 1.0 or 0.0.
    float Evaluate() const override;
};

// Whether this machine controls the entity (always, outside a network game).
class gcValEntityIsLocallyControlled : public gcEntityValue<gcValue>
{
    SNOW_TYPE(gcValEntityIsLocallyControlled)
public:
    explicit gcValEntityIsLocallyControlled(cBase* owner) : gcEntityValue(owner) {}
    gcValEntityIsLocallyControlled(const gcValEntityIsLocallyControlled&) = delete;
    gcValEntityIsLocallyControlled& operator=(const gcValEntityIsLocallyControlled&) = default;

    // cBase: block version 1 exactly: the value record, the entity selector.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the selector.
    void AssignCopy(const cBase* source) override;
    // cBase: itself, then the entity selector.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // gcExpression: 1.0 or 0.0.
    float Evaluate() const override;
};

// Whether an attack is in progress on the entity's primary controller or, with flag kPartialBody, on
// the first partial-body controller of the category.
class gcValEntityIsAttacking : public gcEntityValue<gcValue>
{
    SNOW_TYPE(gcValEntityIsAttacking)
public:
    enum eAttackFlags : unsigned int
    {
        kPartialBody = 0x2, // the only bit read
    };

    // Flags 1 (the primary controller); a category selector naming no entry.
    explicit gcValEntityIsAttacking(cBase* owner) : gcEntityValue(owner), category(this), nFlags(1) {}
    gcValEntityIsAttacking(const gcValEntityIsAttacking&) = delete;
    gcValEntityIsAttacking& operator=(const gcValEntityIsAttacking&) = default;

    // cBase: block version 1 exactly: the value record, the entity selector, the category selector, the
    // 32-bit flags.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the selectors (deep) and the flags.
    void AssignCopy(const cBase* source) override;
    // cBase: itself, the entity selector, then the category selector.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // gcExpression: 1.0 or 0.0; 0.0 without the chosen controller or its attack state.
    float Evaluate() const override;

    gcDesiredEnumerationEntry category;
    unsigned int nFlags;
};

// Whether the entity's origin, or one node of its model, lies inside a fluid volume of the world its
// model is in.
class gcValEntityIsInFluid : public gcEntityValue<gcValue>
{
    SNOW_TYPE(gcValEntityIsInFluid)
public:
    // No node name: the model's origin.
    explicit gcValEntityIsInFluid(cBase* owner) : gcEntityValue(owner) {}
    gcValEntityIsInFluid(const gcValEntityIsInFluid&) = delete;
    gcValEntityIsInFluid& operator=(const gcValEntityIsInFluid&) = default;

    // cBase: block version 1 exactly: the value record, the entity selector, the node name.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the selector and the name.
    void AssignCopy(const cBase* source) override;
    // cBase: itself, then the entity selector.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // gcExpression: 1.0 or 0.0; 0.0 for a node the model lacks and for a model in no world.
    float Evaluate() const override;

    cName node;
};
