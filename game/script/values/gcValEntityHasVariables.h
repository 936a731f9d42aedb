#pragma once
// Whether an entity's template defines variables, constants or time-since counters for an enumeration.

#include "core/containers/cBaseArray.h"
#include "core/objects/cHandle.h"
#include "game/script/selectors/gcDesiredEnumerationEntry.h"
#include "game/script/values/gcEntityValue.h"

class gcEnumeration;

class gcEntityTemplate;
class gcFloatSet;

// What the two set tests share: the enumeration they look for, stored as a handle and compared by value
// (so an empty handle matches a set whose own is empty). Not registered: each test is its own class.
class gcEntitySetTest : public gcEntityValue<gcValue>
{
public:
    // No enumeration.
    explicit gcEntitySetTest(cBase* owner) : gcEntityValue(owner) {}
    gcEntitySetTest(const gcEntitySetTest&) = delete;
    gcEntitySetTest& operator=(const gcEntitySetTest&) = default;

    // cBase: block version 1 exactly: the value record, the entity selector, the enumeration's reference.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, the entity selector, then the enumeration when it resolves.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    cHandleT<gcEnumeration> hEnumeration;

protected:
    // 1.0 when the entity's template lists a set of the enumeration in its list sets; 0.0 otherwise and
    // without an entity or its template.
    float Test(cBaseArrayT<gcFloatSet*> gcEntityTemplate::*sets) const;
};

// Whether the template lists a variable set of the enumeration.
class gcValEntityHasVariables : public gcEntitySetTest
{
    SNOW_TYPE(gcValEntityHasVariables)
public:
    explicit gcValEntityHasVariables(cBase* owner) : gcEntitySetTest(owner) {}
    gcValEntityHasVariables(const gcValEntityHasVariables&) = delete;
    gcValEntityHasVariables& operator=(const gcValEntityHasVariables&) = default;

    // cBase: the selector and the handle.
    void AssignCopy(const cBase* source) override;
    // gcExpression: 1.0 or 0.0.
    float Evaluate() const override;
};

// Whether the template lists a constant set of the enumeration.
class gcValEntityHasConstants : public gcEntitySetTest
{
    SNOW_TYPE(gcValEntityHasConstants)
public:
    explicit gcValEntityHasConstants(cBase* owner) : gcEntitySetTest(owner) {}
    gcValEntityHasConstants(const gcValEntityHasConstants&) = delete;
    gcValEntityHasConstants& operator=(const gcValEntityHasConstants&) = default;

    // cBase: the selector and the handle.
    void AssignCopy(const cBase* source) override;
    // gcExpression: 1.0 or 0.0.
    float Evaluate() const override;
};

// Whether the template lists time-since counters for the enumeration of the selector's entry (the entry
// itself is not looked at).
class gcValEntityHasTimeSince : public gcEntityValue<gcValue>
{
    SNOW_TYPE(gcValEntityHasTimeSince)
public:
    // A selector naming no entry.
    explicit gcValEntityHasTimeSince(cBase* owner) : gcEntityValue(owner), counter(this) {}
    gcValEntityHasTimeSince(const gcValEntityHasTimeSince&) = delete;
    gcValEntityHasTimeSince& operator=(const gcValEntityHasTimeSince&) = default;

    // cBase: block version 2 exactly: the value record, the entity selector, the counter selector.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the selectors (deep).
    void AssignCopy(const cBase* source) override;
    // cBase: itself, the entity selector, then the counter selector.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // gcExpression: 1.0 or 0.0; 0.0 without an entity or its template.
    float Evaluate() const override;

    gcDesiredEnumerationEntry counter;
};
