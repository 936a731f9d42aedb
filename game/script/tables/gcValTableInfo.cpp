/*
 * Answers one of three questions about a table, chosen by the stored kind: its row count, its last
 * result's size, or the row at a result position. The index expression is evaluated only for the
 * last of these.
 */
#include "game/script/tables/gcValTableInfo.h"

#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/script/tables/gcTableTemplate.h"
#include "game/script/tables/gcValTableEntry.h"

GC_DEFINE_GAME_TYPE(gcValTableInfo, 584)

bool gcValTableInfo::ReadFields(cReadBlock& block, cMemPool* pool)
{
    gcReadTableSelector(block, pool, m_table, block.GetVersion() >= 2);
    if (!block.Read(m_nKind)) {
        return false;
    }
    m_index.Read(block);
    return true;
}

void gcValTableInfo::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_table.VisitReferences(flags, this, visit, context, mode);
    m_index.VisitReferences(flags, this, visit, context, mode);
}

float gcValTableInfo::Compute() const
{
    const gcTableTemplate* table = m_table.Get(true);
    if (table == nullptr) {
        return 0.0f;
    }
    switch (m_nKind) {
    case kRowCount:
        return static_cast<float>(table->GetNumRows());
    case kResultCount:
        return static_cast<float>(table->GetNumVisibleRows());
    case kResultRow: {
        const int position = m_index.EvaluateToInt();
        // The bound is the result's size, not the row count: with 10 rows and 3 visible, position
        // 5 gives 0.0 although the row order has an entry there. Row 0 also reads as 0.0.
        return gcExpressionFrame::InRange(position, table->GetNumVisibleRows())
                   ? static_cast<float>(table->GetRowAt(position))
                   : 0.0f;
    }
    default:
        return 0.0f;
    }
}
