/*
 * Answers category and relationship questions from three arrays. A set's position in the key array
 * is also its row in the relationship tables, and an entry's index picks the handle within that
 * row, so keys and rows must stay in the same order. Related objects are held by handle and
 * resolved at each call.
 */
#include "game/entity/gcEntityTemplate.h"

#include "game/script/definitions/gcEnumeration.h"

// Registered with the values of its row in the game's type table; not creatable from data until the
// template reads its own record.
SNOW_DEFINE_ABSTRACT_TYPE(gcEntityTemplate, cObject, 142, "EntityTemplates", "et", 5)

gcEntityTemplate::gcEntityTemplate(cBase* owner) : cObject(owner) {}

gcEntityTemplate::~gcEntityTemplate() = default;

void gcEntityTemplate::AssignCopy(const cBase* source)
{
    // The cast is unchecked, so source must be a non-null gcEntityTemplate.
    const gcEntityTemplate& other = *static_cast<const gcEntityTemplate*>(source);
    cObject::operator=(other);
    m_relationshipSetKeys = other.m_relationshipSetKeys;
    m_categories = other.m_categories;
    m_relationshipTables = other.m_relationshipTables;
}

int gcEntityTemplate::FindRelationshipSetIndex(cHandleT<gcEnumeration> enumeration) const
{
    const int n = m_relationshipSetKeys.GetSize();
    for (int i = 0; i < n; ++i) {
        if (m_relationshipSetKeys[i] == enumeration) {
            return i;
        }
    }
    return -1;
}

// The set is written first because the index depends on it; an invalid entry can still give a set
// of 0 or more with index -1.
void gcEntityTemplate::FindRelationshipSet(const EntryRef& entry, bool, int* set, int* index) const
{
    *set = FindRelationshipSetIndex(entry.GetOwnerHandle());
    *index = *set >= 0 && gcEnumeration::IsValidEntry(entry) ? entry.GetSubHandle().GetIndex() : -1;
}

cObject* gcEntityTemplate::GetRelationship(int set, int index) const
{
    // Rows may differ in length, so index is tested against its own row below. With two rows of 3
    // handles, (1, 2) reads the last one, while (1, 3) and (2, 0) give null.
    if (set < 0 || index < 0 || set >= m_relationshipTables.GetSize()) {
        return nullptr;
    }
    const cArray<cHandle>& row = m_relationshipTables[set];
    return index < row.GetSize() ? row[index].Get() : nullptr;
}

int gcEntityTemplate::GetRelationships(cHandleT<gcEnumeration> enumeration, int nMax, cObject** out) const
{
    const int set = FindRelationshipSetIndex(enumeration);
    if (set < 0 || set >= m_relationshipTables.GetSize()) {
        return 0;
    }
    const cArray<cHandle>& row = m_relationshipTables[set];
    int count = row.GetSize() < nMax ? row.GetSize() : nMax;
    if (count < 0) {
        count = 0;
    }
    for (int i = 0; i < count; ++i) {
        // An unresolved handle still takes its place, so out[i] always belongs to entry i.
        out[i] = row[i].Get();
    }
    return count;
}

bool gcEntityTemplate::HasCategory(const EntryRef& entry) const
{
    if (!gcEnumeration::IsValidEntry(entry)) {
        return false;
    }
    const int n = m_categories.GetSize();
    for (int i = 0; i < n; ++i) {
        if (m_categories[i] == entry) {
            return true;
        }
    }
    return false;
}
