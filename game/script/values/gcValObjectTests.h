#pragma once
// The data values that test the objects selectors name: whether one exists, whether it has a
// relationship or a category, and whether two selectors name the same object. Each gives 1.0 for
// yes and 0.0 for no.

#include "core/objects/cBasePtr.h"
#include "game/script/selectors/gcDesiredEnumerationEntry.h"
#include "game/script/selectors/gcDesiredObject.h"
#include "game/script/values/gcValueFrame.h"

// Whether the selector names an object.
class gcValObjectIsValid : public gcValueFrame<gcValObjectIsValid>
{
    SNOW_TYPE(gcValObjectIsValid)
public:
    static constexpr unsigned int kVersion = 1;

    // No selector.
    explicit gcValObjectIsValid(cBase* owner) : gcValueFrame(owner), m_pObject(this) {}
    gcValObjectIsValid(const gcValObjectIsValid&) = delete;
    // A deep copy of the selector.
    gcValObjectIsValid& operator=(const gcValObjectIsValid&) = default;

    // The data-value frame: the selector object, directly in the own block.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The data-value frame: the selector.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // 1.0 when the selector names an object (GetObject(false)).
    float Compute() const;

    cBasePtrT<gcDesiredObject> m_pObject;
};

// Whether the selected entity (or entity template) has the relationship set an entry keys, and
// with the exact flag whether the entry's relation names an object.
class gcValObjectHasRelation : public gcValueFrame<gcValObjectHasRelation>
{
    SNOW_TYPE(gcValObjectHasRelation)
public:
    static constexpr unsigned int kVersion = 3;

    // No selector, a fixed empty entry, exact flag clear.
    explicit gcValObjectHasRelation(cBase* owner) : gcValueFrame(owner), m_pObject(this), m_relationship(this) {}
    gcValObjectHasRelation(const gcValObjectHasRelation&) = delete;
    // The flag and deep copies of the selector and the entry selector.
    gcValObjectHasRelation& operator=(const gcValObjectHasRelation&) = default;

    // The data-value frame: the selector object, the entry selector, the exact flag.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The data-value frame: the selector, then the entry selector.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // 0.0 without a selector, the entry unresolved; else the selector's HasRelationship answer.
    float Compute() const;

    cBasePtrT<gcDesiredObject> m_pObject;
    gcDesiredEnumerationEntry m_relationship;
    bool m_bExact = false;
};

// Whether the selected entity's (or entity template's) template lists a category.
class gcValObjectHasCategory : public gcValueFrame<gcValObjectHasCategory>
{
    SNOW_TYPE(gcValObjectHasCategory)
public:
    static constexpr unsigned int kVersion = 3;

    // No selector, a fixed empty entry.
    explicit gcValObjectHasCategory(cBase* owner) : gcValueFrame(owner), m_pObject(this), m_category(this) {}
    gcValObjectHasCategory(const gcValObjectHasCategory&) = delete;
    // Deep copies of the selector and the entry selector.
    gcValObjectHasCategory& operator=(const gcValObjectHasCategory&) = default;

    // The data-value frame: the selector object, then the entry selector.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The data-value frame: the selector, then the entry selector.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // 0.0 without a selector, the entry unresolved; else the selector's HasCategory answer.
    float Compute() const;

    cBasePtrT<gcDesiredObject> m_pObject;
    gcDesiredEnumerationEntry m_category;
};

// Whether two selectors give the same object; an empty selector or a missing object counts as
// null, so two of those compare equal.
class gcValObjectCompare : public gcValueFrame<gcValObjectCompare>
{
    SNOW_TYPE(gcValObjectCompare)
public:
    static constexpr unsigned int kVersion = 3;

    // No selectors.
    explicit gcValObjectCompare(cBase* owner) : gcValueFrame(owner), m_pFirst(this), m_pSecond(this) {}
    gcValObjectCompare(const gcValObjectCompare&) = delete;
    // Deep copies of both selectors.
    gcValObjectCompare& operator=(const gcValObjectCompare&) = default;

    // The data-value frame: the first selector object, then the second.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The data-value frame: the first selector, then the second.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // 1.0 when the first selector's object (resolved first) is the second's.
    float Compute() const;

    cBasePtrT<gcDesiredObject> m_pFirst;
    cBasePtrT<gcDesiredObject> m_pSecond;
};
