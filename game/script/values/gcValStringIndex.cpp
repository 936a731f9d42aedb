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
    // A table whose file is missing or failed stands as an empty placeholder: it counts as not loaded.
    const gcStringTable* table = m_entry.Get();
    if (table == nullptr || table->HasFlags(cObject::kFlagNotLoaded)) {
        return 0.0f;
    }
    return static_cast<float>(m_entry.GetSubHandle().GetIndex());
}
