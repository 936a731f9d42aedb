/*
 * Reads, and for variables and counters also writes, numbers that entity templates organise by
 * enumeration. The lookup takes two steps: FindSet turns the key's enumeration into a position in
 * the template's list, and the key's entry index then picks the number at that position. For
 * variables and counters the position is applied to the entity's own arrays, so these must keep
 * the same order as the template's lists. Constants are read from the template directly.
 */
#include "game/script/values/gcValEntityVariable.h"

#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/definitions/gcNamedSet.h"

SNOW_DEFINE_TYPE(gcValEntityVariable, gcLValue, 210)
SNOW_DEFINE_TYPE(gcValEntityConstant, gcValue, 212)
SNOW_DEFINE_TYPE(gcValEntityTimeSince, gcLValue, 272)

// ---- gcEntityNumbers ----

int gcEntityNumbers::FindSet(const cBaseArrayT<gcFloatSet*>& sets, const cHandle& enumeration)
{
    for (int i = 0; i < sets.GetSize(); ++i) {
        const gcFloatSet* set = sets[i];
        // Of several sets for one enumeration the first wins, so the order of the template's list
        // matters.
        if (set != nullptr && set->hEnumeration.GetWord() == enumeration.GetWord()) {
            return i;
        }
    }
    return -1;
}

int gcEntityNumbers::FindSet(const cArray<cHandleT<gcEnumeration>>& enumerations, const cHandle& enumeration)
{
    for (int i = 0; i < enumerations.GetSize(); ++i) {
        if (enumerations[i].GetWord() == enumeration.GetWord()) {
            return i;
        }
    }
    // Callers may pass this on to FindElement, which rejects negative positions, but must test it
    // before indexing a list themselves.
    return -1;
}

// ---- gcValEntityVariable ----

bool gcValEntityVariable::ReadFields(cReadBlock& block, cMemPool*)
{
    entity.Read(block);
    variable.Read(block);
    // Success is reported whatever the two selectors read, since their reads are not checked here.
    return true;
}

void gcValEntityVariable::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(&entity, flags, this, visit, context, mode);
    gcVisitChild(&variable, flags, this, visit, context, mode);
}

// Requires a non-null entity. The pointer leads into the entity's own storage, so writing through
// it changes that entity alone: set position 1 and entry index 3 give element 3 of its second
// array.
float* gcValEntityVariable::Find(gcEntity* e) const
{
    const gcEntityNumbers::EntryRef key = variable.GetKey();
    const gcEntityTemplate* tmpl = e->GetEntityTemplate();
    if (tmpl == nullptr) {
        return nullptr;
    }
    const int set = gcEntityNumbers::FindSet(tmpl->m_variables, key.GetOwnerHandle());
    return gcEntityNumbers::FindElement(e->GetVariables(), set, key);
}

float gcValEntityVariable::Evaluate() const
{
    return EvaluateOn(entity.Get(true));
}

float gcValEntityVariable::EvaluateOn(gcEntity* e) const
{
    const float* number = e != nullptr ? Find(e) : nullptr;
    return number != nullptr ? *number : 0.0f;
}

void gcValEntityVariable::Set(float value)
{
    // Only the controlling machine changes the entity; its peers learn the value through replication.
    gcEntity* e = entity.GetLocallyControlled(true);
    // A number that cannot be found is not created; the call then changes nothing.
    if (float* number = e != nullptr ? Find(e) : nullptr) {
        *number = value;
    }
}

// ---- gcValEntityConstant ----

bool gcValEntityConstant::ReadFields(cReadBlock& block, cMemPool*)
{
    entity.Read(block);
    constant.Read(block);
    return true;
}

void gcValEntityConstant::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(&entity, flags, this, visit, context, mode);
    gcVisitChild(&constant, flags, this, visit, context, mode);
}

float gcValEntityConstant::Evaluate() const
{
    const gcEntity* e = entity.Get(true);
    if (e == nullptr) {
        return 0.0f;
    }
    const gcEntityNumbers::EntryRef key = constant.GetKey();
    const gcEntityTemplate* tmpl = e->GetEntityTemplate();
    if (tmpl == nullptr) {
        return 0.0f;
    }
    const int set = gcEntityNumbers::FindSet(tmpl->m_constants, key.GetOwnerHandle());
    // The position is used as an index just below, so -1 has to stop here. A position that was
    // found needs no null test, because FindSet passes over empty places.
    if (set < 0) {
        return 0.0f;
    }
    const cArray<float>& values = tmpl->m_constants[set]->values;
    const int index = gcDesiredEnumerationEntry::GetEntryIndex(key);
    return index >= 0 && index < values.GetSize() ? values[index] : 0.0f;
}

// ---- gcValEntityTimeSince ----

bool gcValEntityTimeSince::ReadFields(cReadBlock& block, cMemPool*)
{
    entity.Read(block);
    counter.Read(block);
    return true;
}

void gcValEntityTimeSince::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(&entity, flags, this, visit, context, mode);
    gcVisitChild(&counter, flags, this, visit, context, mode);
}

// Requires a non-null entity. The template supplies only the list of enumerations here, while the
// counters themselves live in the entity.
cTimeValue* gcValEntityTimeSince::Find(gcEntity* e) const
{
    const gcEntityNumbers::EntryRef key = counter.GetKey();
    const gcEntityTemplate* tmpl = e->GetEntityTemplate();
    if (tmpl == nullptr) {
        return nullptr;
    }
    const int set = gcEntityNumbers::FindSet(tmpl->m_timerEnumerations, key.GetOwnerHandle());
    return gcEntityNumbers::FindElement(e->GetTimers(), set, key);
}

float gcValEntityTimeSince::Evaluate() const
{
    return EvaluateOn(entity.Get(true));
}

float gcValEntityTimeSince::EvaluateOn(gcEntity* e) const
{
    const cTimeValue* ticks = e != nullptr ? Find(e) : nullptr;
    // At 600 ticks to the second, a counter of 900 ticks gives 1.5.
    return ticks != nullptr ? ticks->GetSeconds() : 0.0f;
}

void gcValEntityTimeSince::Set(float seconds)
{
    gcEntity* e = entity.GetLocallyControlled(true);
    // Setting 2.5 stores 1500 ticks, while 0.001 comes to 0.6 of a tick and is stored as 0.
    if (cTimeValue* ticks = e != nullptr ? Find(e) : nullptr) {
        *ticks = cTimeValue::FromSeconds(seconds);
    }
}
