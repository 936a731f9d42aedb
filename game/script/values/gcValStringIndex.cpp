#include "game/script/values/gcValStringIndex.h"

#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpression.h"
#include "game/script/text/gcStringTable.h"

GC_DEFINE_GAME_TYPE(gcValStringIndex, 527)

bool gcValStringIndex::ReadFields(cReadBlock& block, cMemPool* pool)
{
    return m_entry.Read(block, pool);
}

void gcValStringIndex::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(m_entry.Get(), flags, this, visit, context, mode);
}

float gcValStringIndex::Compute() const
{
    return m_entry.Get() != nullptr ? static_cast<float>(m_entry.GetSubHandle().GetIndex()) : 0.0f;
}
