/*
 * Runs a query on a script table when evaluated, handing the table the columns, directions,
 * filters and comparison read from the record. ReadFields takes the members in stored order, and
 * VisitFields passes the same members to a reference walk.
 */
#include "game/script/tables/gcDoTableQuery.h"

#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/script/tables/gcTableTemplate.h"
#include "game/script/tables/gcValTableEntry.h"

GC_DEFINE_GAME_TYPE(gcDoTableQuery, 538)

gcDoTableQuery::gcDoTableQuery(cBase* owner)
    : gcRecordFrame(owner), m_table(this), m_columns(this), m_directions(this), m_rowFilter(this), m_resultFilter(this),
      m_compare(this)
{
}

bool gcDoTableQuery::ReadFields(cReadBlock& block, cMemPool* pool)
{
    // The selector's last argument is true from version 3 on, so a version 2 block passes false.
    gcReadTableSelector(block, pool, m_table, block.GetVersion() >= 3);
    // An array count the block cannot hold is damage to this record, not a refused member.
    if (!gcExpressionFrame::ReadArray(block, m_columns) || !gcExpressionFrame::ReadArray(block, m_directions)) {
        return false;
    }
    gcExpressionFrame::ReadMembers(block, pool, m_rowFilter, m_resultFilter);
    // A version 1 record ends with the two filters; reading on would run past its fields, so
    // m_compare keeps what it held.
    if (block.GetVersion() >= 2) {
        gcExpressionFrame::ReadMember(block, pool, m_compare);
    }
    return true;
}

void gcDoTableQuery::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_table.VisitReferences(flags, this, visit, context, mode);
    for (const cBaseArrayT<gcValue*>* list : {&m_columns, &m_directions}) {
        for (int i = 0; i < list->GetSize(); ++i) {
            gcVisitChild((*list)[i], flags, this, visit, context, mode);
        }
    }
    for (gcEvent* event : {&m_rowFilter, &m_resultFilter, &m_compare}) {
        gcVisitChild(event, flags, this, visit, context, mode);
    }
}

// The result is 1 even when no table is found and no query runs, so callers cannot tell the two
// cases apart by it.
float gcDoTableQuery::Evaluate() const
{
    if (gcTableTemplate* table = m_table.Get(true)) {
        table->Query(m_columns, m_directions, m_rowFilter, m_resultFilter, m_compare);
    }
    return 1.0f;
}
