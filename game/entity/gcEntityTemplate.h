#pragma once
// The entity archetype. For now what entities consult it for at run time: its categories and its
// relationship sets; the template's data record, reset and instances grow here later.

#include "core/containers/cArray.h"
#include "core/objects/cHandle.h"
#include "core/objects/cObject.h"

class gcEnumeration;
class gcEnumerationEntry;

// Shared by every entity built from it. A relationship set is keyed by an enumeration and names one
// related object per entry of it; a category is an entry reference.
class gcEntityTemplate : public cObject
{
    SNOW_TYPE(gcEntityTemplate)
public:
    using EntryRef = cHandlePairT<gcEnumeration, gcEnumerationEntry>;

    explicit gcEntityTemplate(cBase* owner);
    ~gcEntityTemplate() override;
    // cBase: the object part, the categories, the set keys and the tables.
    void AssignCopy(const cBase* source) override;

    // The index of the set keyed by enumeration (the first one), or -1.
    int FindRelationshipSetIndex(cHandleT<gcEnumeration> enumeration) const;
    // The set index of entry's enumeration, and the entry's index (the low 16 bits of its sub-handle)
    // when the set exists and the entry is valid in its enumeration, else -1. The bool is not used.
    void FindRelationshipSet(const EntryRef& entry, bool, int* set, int* index) const;
    // The related object at (set, index) when both lie inside the tables and it resolves; else null.
    cObject* GetRelationship(int set, int index) const;
    // Writes at most nMax related objects of the set keyed by enumeration (null where one does not
    // resolve) and returns how many; 0 without such a set.
    int GetRelationships(cHandleT<gcEnumeration> enumeration, int nMax, cObject** out) const;
    // Whether entry is valid in its enumeration and listed among the categories.
    bool HasCategory(const EntryRef& entry) const;

    cArray<cHandleT<gcEnumeration>> m_relationshipSetKeys;
    cArray<EntryRef> m_categories;
    // Per set, one object handle per entry of the key's enumeration.
    cArray<cArray<cHandle>> m_relationshipTables;
};
