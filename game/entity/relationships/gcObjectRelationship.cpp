/*
 * Holds what the relationship slots have in common: reading, copying and visiting the entry
 * selector, and turning it into an enumeration entry. Get and Set stay with the derived classes,
 * which know the holder. GetEntry resolves the selector anew on each call and caches nothing here.
 */
#include "game/entity/relationships/gcObjectRelationship.h"

#include "core/files/cReadBlock.h"
#include "game/script/core/gcExpression.h"
#include "game/script/definitions/gcEnumeration.h"

// Registered with the values of its row in the game's type table; never created by itself.
SNOW_DEFINE_ABSTRACT_TYPE(gcObjectRelationship, cBase, 305)

gcObjectRelationship& gcObjectRelationship::operator=(const gcObjectRelationship& source)
{
    if (this != &source) {
        m_entry = source.m_entry;
    }
    return *this;
}

bool gcObjectRelationship::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 2);
    if (!block.CheckVersion(2)) {
        return false;
    }
    if (!m_entry.Read(block)) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

void gcObjectRelationship::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                           unsigned int mode)
{
    cBase::VisitReferences(flags, referrer, visit, context, mode);
    // The base visit passes on the caller's referrer, but what the selector refers to is reported
    // with this object as referrer.
    gcVisitChild(m_entry.m_record.fixedEntry.Get(), flags, this, visit, context, mode);
    m_entry.m_offset.VisitReferences(flags, this, visit, context, mode);
}

gcObjectRelationship::EntryRef gcObjectRelationship::GetEntry() const
{
    return m_entry.GetKey();
}
