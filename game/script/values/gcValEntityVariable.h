#pragma once
// The numbers entity templates key by enumeration entries: variables (a copy per entity that scripts may
// set), constants (the template's own) and time-since counters (a clock per entity and entry, advanced by
// the entity's updates, that scripts may set back). Each names its number with an entry selector: the
// entry's enumeration picks the first set of that enumeration in the template's list, the entry's index
// the number in it.

#include "core/containers/cArray.h"
#include "core/containers/cBaseArray.h"
#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"
#include "game/script/core/gcRecordFrame.h"
#include "game/script/selectors/gcDesiredEnumerationEntry.h"
#include "game/script/values/gcEntityValue.h"

class gcEntity;
class gcEnumeration;
class gcFloatSet;

// The search the entity-number values share.
namespace gcEntityNumbers {

using EntryRef = gcDesiredEnumerationEntry::EntryRef;

// The position of the first set whose enumeration handle equals enumeration (compared by value, not
// resolved); -1 when none does. Empty places of the list are passed over.
int FindSet(const cBaseArrayT<gcFloatSet*>& sets, const cHandle& enumeration);
int FindSet(const cArray<cHandleT<gcEnumeration>>& enumerations, const cHandle& enumeration);
// The element of arrays at the set's position and the key's entry index; null when the position has no
// array or the index is -1 or not below the array's length.
template <class T> T* FindElement(cArray<cArray<T>>& arrays, int set, const EntryRef& key)
{
    if (set < 0 || set >= arrays.GetSize()) {
        return nullptr;
    }
    cArray<T>& numbers = arrays[set];
    const int index = gcDesiredEnumerationEntry::GetEntryIndex(key);
    return index >= 0 && index < numbers.GetSize() ? &numbers[index] : nullptr;
}

} // namespace gcEntityNumbers

// One variable of the entity: read, and set where this machine controls the entity. 0.0 when the entity,
// its template, the set or the entry is missing.
class gcValEntityVariable : public gcRecordFrame<gcValEntityVariable, gcEntityValue<gcLValue>>
{
    SNOW_TYPE(gcValEntityVariable)
public:
    static constexpr unsigned int kVersion = 2;

    // A variable selector naming no entry.
    explicit gcValEntityVariable(cBase* owner) : gcRecordFrame(owner), variable(this) {}
    gcValEntityVariable(const gcValEntityVariable&) = delete;
    gcValEntityVariable& operator=(const gcValEntityVariable&) = default;

    // Block version 2 exactly: the assignable value record, the entity selector, the variable
    // selector.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The record frame: the entity selector, then the variable selector.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: the entity's variable.
    float Evaluate() const override;
    // The variable on e (null gives 0.0), whichever entity the selector would name.
    float EvaluateOn(gcEntity* e) const;
    // gcLValue: stores value in the entity's variable; the template's value stays. Nothing for an entity
    // another machine controls, or when the variable is missing.
    void Set(float value) override;

    gcDesiredEnumerationEntry variable;

private:
    float* Find(gcEntity* e) const;
};

// One constant of the entity's template.
class gcValEntityConstant : public gcRecordFrame<gcValEntityConstant, gcEntityValue<gcValue>>
{
    SNOW_TYPE(gcValEntityConstant)
public:
    static constexpr unsigned int kVersion = 2;

    // A constant selector naming no entry.
    explicit gcValEntityConstant(cBase* owner) : gcRecordFrame(owner), constant(this) {}
    gcValEntityConstant(const gcValEntityConstant&) = delete;
    gcValEntityConstant& operator=(const gcValEntityConstant&) = default;

    // Block version 2 exactly: the value record, the entity selector, the constant selector.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The record frame: the entity selector, then the constant selector.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: the template's constant; 0.0 when missing.
    float Evaluate() const override;

    gcDesiredEnumerationEntry constant;
};

// The seconds on one time-since counter of the entity: read, and set (the counter then runs on from the
// value set) where this machine controls the entity.
class gcValEntityTimeSince : public gcRecordFrame<gcValEntityTimeSince, gcEntityValue<gcLValue>>
{
    SNOW_TYPE(gcValEntityTimeSince)
public:
    static constexpr unsigned int kVersion = 2;

    // A counter selector naming no entry.
    explicit gcValEntityTimeSince(cBase* owner) : gcRecordFrame(owner), counter(this) {}
    gcValEntityTimeSince(const gcValEntityTimeSince&) = delete;
    gcValEntityTimeSince& operator=(const gcValEntityTimeSince&) = default;

    // Block version 2 exactly: the assignable value record, the entity selector, the counter
    // selector.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The record frame: the entity selector, then the counter selector.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: the counter's ticks in seconds; 0.0 when missing.
    float Evaluate() const override;
    // The counter on e in seconds (null gives 0.0), whichever entity the selector would name.
    float EvaluateOn(gcEntity* e) const;
    // gcLValue: stores seconds as whole ticks (times 600, truncated toward zero; saturating, NaN 0).
    // Nothing for an entity another machine controls, or when the counter is missing.
    void Set(float seconds) override;

    gcDesiredEnumerationEntry counter;

private:
    cTimeValue* Find(gcEntity* e) const;
};
