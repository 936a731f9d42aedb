/*
 * Answers with 1.0 or 0.0 whether a selected entity's template lists a set for some enumeration.
 * The variable and constant tests share one reader, one visitor and one lookup, and differ in the
 * template list they pass to that lookup. The time-since test stands apart: it takes its
 * enumeration from an entry selector and searches the template's timer list. Nothing is cached, so
 * each evaluation resolves the entity and its template again.
 */
#include "game/script/values/gcValEntityHasVariables.h"

#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/values/gcValEntityVariable.h"

SNOW_DEFINE_TYPE(gcValEntityHasVariables, gcValue, 211)
SNOW_DEFINE_TYPE(gcValEntityHasConstants, gcValue, 213)
SNOW_DEFINE_TYPE(gcValEntityHasTimeSince, gcValue, 274)

// ---- gcEntitySetTest ----

bool gcEntitySetTest::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!ReadEntity(block, pool, 1)) {
        return false;
    }
    // The reference replaces the handle held; one naming nothing leaves it empty.
    hEnumeration = cHandleT<gcEnumeration>();
    // The pool handed over is the one this object lies in, not the pool argument.
    hEnumeration.Read(block, cMemPool::GetPoolFromPtr(this));
    return block.Finish();
}

void gcEntitySetTest::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                      unsigned int mode)
{
    // The caller's referrer goes in here because this object is reported first; the enumeration
    // below it is then reported with this object as its referrer.
    VisitEntity(flags, referrer, visit, context, mode);
    gcVisitChild(hEnumeration.Get(), flags, this, visit, context, mode);
}

float gcEntitySetTest::Test(cBaseArrayT<gcFloatSet*> gcEntityTemplate::*sets) const
{
    const gcEntity* e = entity.Get(true);
    const gcEntityTemplate* tmpl = e != nullptr ? e->GetEntityTemplate() : nullptr;
    // The search gives an index, so 0 is a hit and a negative result means not found. The list is
    // reached through the member pointer after the null check on the template.
    return tmpl != nullptr && gcEntityNumbers::FindSet(tmpl->*sets, hEnumeration) >= 0 ? 1.0f : 0.0f;
}

// ---- gcValEntityHasVariables, gcValEntityHasConstants ----

void gcValEntityHasVariables::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

float gcValEntityHasVariables::Evaluate() const
{
    return Test(&gcEntityTemplate::m_variables);
}

void gcValEntityHasConstants::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

float gcValEntityHasConstants::Evaluate() const
{
    return Test(&gcEntityTemplate::m_constants);
}

// ---- gcValEntityHasTimeSince ----

bool gcValEntityHasTimeSince::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    if (!ReadEntity(block, pool, 2)) {
        return false;
    }
    counter.Read(block);
    return block.Finish();
}

void gcValEntityHasTimeSince::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

void gcValEntityHasTimeSince::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                              unsigned int mode)
{
    VisitEntity(flags, referrer, visit, context, mode);
    gcVisitChild(&counter, flags, this, visit, context, mode);
}

float gcValEntityHasTimeSince::Evaluate() const
{
    const gcEntity* e = entity.Get(true);
    if (e == nullptr) {
        return 0.0f;
    }
    // The entry serves to reach the enumeration that owns it, so two entries of one enumeration
    // give the same answer.
    const gcEntityNumbers::EntryRef key = counter.GetKey();
    const gcEntityTemplate* tmpl = e->GetEntityTemplate();
    return tmpl != nullptr && gcEntityNumbers::FindSet(tmpl->m_timerEnumerations, key.GetOwnerHandle()) >= 0 ? 1.0f
                                                                                                             : 0.0f;
}
