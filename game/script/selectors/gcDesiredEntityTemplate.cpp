/*
 * Resolves a script selector to an entity template from one of three sources, tried in a fixed
 * order: an owned entity selector, then the base class's relationship, then the primary with its
 * handle. Get makes that choice; GetObject and the queries on relationships and categories go
 * through it, while GetText walks the same order to describe the choice. Read, operator= and
 * SetEntitySelector fill the state that Get consults. Get stores nothing, so the answer follows
 * whatever the sources resolve to at the time of the call.
 */
#include "game/script/selectors/gcDesiredEntityTemplate.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cObject.h"
#include "core/text/cStringUtil.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/core/gcExpression.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/selectors/gcDesiredRecordRead.h"

SNOW_DEFINE_TYPE(gcDesiredEntityTemplate, gcDesiredObject, 422)

gcDesiredEntityTemplate::gcDesiredEntityTemplate(cBase* owner)
    : gcDesiredObject(owner), nPrimary(gcDesiredObjectHelper::kHandle), pEntitySelector(owner)
{
}

gcDesiredEntityTemplate& gcDesiredEntityTemplate::operator=(const gcDesiredEntityTemplate& source)
{
    // The relationship and the entity selector are copied deep, so self-assignment must not reach
    // copies that would replace their own source.
    if (this != &source) {
        gcDesiredObject::operator=(source);
        nPrimary = source.nPrimary;
        hObject = source.hObject;
        pEntitySelector = source.pEntitySelector;
    }
    return *this;
}

gcDesiredEntityTemplate::~gcDesiredEntityTemplate() = default;

bool gcDesiredEntityTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock outer(file, 2);
    // The version is tested first, so a record of another version never reaches the base reader.
    // Failing here leaves nPrimary, hObject and the entity selector as they were.
    if (outer.GetVersion() != 2 || !gcDesiredObject::Read(file, pool)) {
        outer.Skip();
        return false;
    }
    // A failure returns before the entity selector is touched, so the slot still holds the old
    // one.
    if (!gcReadHandleRecord(file, nPrimary, hObject)) {
        outer.Skip();
        return false;
    }
    // Taken out first: the read may delete the old selector, which the slot must not name then.
    cBase* owner = pEntitySelector.GetOwner();
    gcDesiredEntity* selector = pEntitySelector;
    pEntitySelector.Store(nullptr);
    // An object of another class is read in full and dropped; the selector's own result does not
    // decide this one's.
    outer.ReadBase(cMemPool::GetPoolFromPtr(&pEntitySelector), owner, selector);
    // Whatever the read left in selector goes back into the slot, which owns it again; after that
    // only the outer block's end check decides the result.
    pEntitySelector.Store(selector);
    return outer.Finish();
}

void gcDesiredEntityTemplate::AssignCopy(const cBase* source)
{
    *this = *static_cast<const gcDesiredEntityTemplate*>(source);
}

void gcDesiredEntityTemplate::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                              unsigned int mode)
{
    gcDesiredObject::VisitReferences(flags, referrer, visit, context, mode);
    // Both children get this selector as their referrer; the caller's referrer goes to the base
    // call alone.
    gcVisitChild(hObject.Get(), flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcDesiredEntity*>(pEntitySelector), flags, this, visit, context, mode);
}

gcEntityTemplate* gcDesiredEntityTemplate::Get(bool bValidate) const
{
    if (const gcDesiredEntity* selector = pEntitySelector) {
        // An entity selector that finds no entity ends the search with null; the relationship and
        // hObject are not fallbacks for it.
        const gcEntity* entity = selector->Get(true);
        return entity != nullptr ? entity->GetEntityTemplate() : nullptr;
    }
    if (const gcObjectRelationship* relationship = GetRelationship()) {
        // The relationship may yield an object of another class, which the checked cast turns into
        // null. The plain cast further down relies on GetDesiredObject having been given the
        // wanted type.
        return dcast<gcEntityTemplate*>(relationship->Get(bValidate, gcEntityTemplate::Type()));
    }
    return static_cast<gcEntityTemplate*>(
        gcDesiredObjectHelper::GetDesiredObject(nPrimary, hObject, gcEntityTemplate::Type(), bValidate));
}

cBase* gcDesiredEntityTemplate::GetObject(bool bValidate) const
{
    return Get(bValidate);
}

void gcDesiredEntityTemplate::GetText(char* buffer, int size) const
{
    if (const gcDesiredEntity* selector = pEntitySelector) {
        // Entity classes register no short name: the prefix is empty for them.
        const cType* type = selector->GetDesiredType();
        const char* shortName = type != nullptr ? type->GetShortName() : nullptr;
        // With an empty prefix and a selector text of X, the buffer gains "( X ).Template".
        cStrAppend(buffer, size, "%s( ", shortName != nullptr ? shortName : "");
        selector->GetText(buffer, size);
        cStrAppend(buffer, size, " )");
        cStrAppend(buffer, size, ".Template");
        return;
    }
    // Tested before the record text, so that the name of an hObject that Get would ignore is not
    // shown.
    if (GetRelationship() != nullptr) {
        return;
    }
    gcDesiredObjectHelper::AppendRecordText(buffer, size, nPrimary, hObject);
}

const cType* gcDesiredEntityTemplate::GetDesiredType() const
{
    return gcEntityTemplate::Type();
}

bool gcDesiredEntityTemplate::HasRelationship(const EntryRef& entry, bool bWithEntry) const
{
    const gcEntityTemplate* tmpl = Get(true);
    // A negative index means the template has no set for the entry's enumeration; having the set
    // is enough when bWithEntry is false.
    if (tmpl == nullptr || tmpl->FindRelationshipSetIndex(entry.GetOwnerHandle()) < 0) {
        return false;
    }
    if (!bWithEntry) {
        return true;
    }
    // Set to -1 so that neither index is indeterminate should the lookup write nothing.
    int set = -1;
    int index = -1;
    tmpl->FindRelationshipSet(entry, true, &set, &index);
    // Inside the template's own table only: an enumeration may have more entries than the set.
    return tmpl->GetRelationship(set, index) != nullptr;
}

bool gcDesiredEntityTemplate::HasCategory(const EntryRef& entry) const
{
    const gcEntityTemplate* tmpl = Get(true);
    return tmpl != nullptr && tmpl->HasCategory(entry);
}

int gcDesiredEntityTemplate::GetRelationships(cHandleT<gcEnumeration> enumeration, int nMax, cObject** out) const
{
    // Without a template the result is 0 and out is left unwritten.
    const gcEntityTemplate* tmpl = Get(true);
    return tmpl != nullptr ? tmpl->GetRelationships(enumeration, nMax, out) : 0;
}

void gcDesiredEntityTemplate::SetEntitySelector(gcDesiredEntity* selector)
{
    gcDesiredEntity* old = pEntitySelector;
    // Emptied before the delete, so the slot does not name a dying object while the old selector's
    // destructor runs. A null selector simply leaves the slot empty.
    pEntitySelector.Store(nullptr);
    delete old;
    pEntitySelector.Store(selector);
}
