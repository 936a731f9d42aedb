/*
 * Gives an enumeration entry's slot index as a float; the selector m_entry holds the data, and
 * reading, visiting and computing each pass straight through to it.
 */
#include "game/script/values/gcValEnumerationEntry.h"

#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpression.h"

GC_DEFINE_GAME_TYPE(gcValEnumerationEntry, 341)

bool gcValEnumerationEntry::ReadFields(cReadBlock& block, cMemPool*)
{
    return m_entry.Read(block);
}

void gcValEnumerationEntry::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(&m_entry, flags, this, visit, context, mode);
}

float gcValEnumerationEntry::Compute() const
{
    return static_cast<float>(m_entry.GetEntryIndex());
}
