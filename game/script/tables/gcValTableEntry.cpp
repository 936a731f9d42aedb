/*
 * Reads and sets one table cell as a float. Compute and Set both go through Find, so the same
 * three expressions address the same cell in either direction. Without a cell, reading gives 0.0
 * and setting does nothing.
 */
#include "game/script/tables/gcValTableEntry.h"

#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/script/tables/gcTableColumn.h"
#include "game/script/tables/gcTableTemplate.h"

GC_DEFINE_GAME_TYPE(gcValTableEntry, 536)

bool gcReadTableSelector(cReadBlock& block, cMemPool* pool, gcDesiredTableTemplate& selector, bool bWhole)
{
    if (bWhole) {
        return selector.Read(block.GetFile(), pool);
    }
    // The bare form stores no kind, so it is set here to make the selector use the handle that
    // follows.
    selector.m_record.nPrimary = gcDesiredObjectHelper::kHandle;
    selector.m_record.hObject = cHandle();
    selector.m_record.hObject.Read(block, pool);
    return true;
}

bool gcValTableEntry::ReadFields(cReadBlock& block, cMemPool* pool)
{
    gcReadTableSelector(block, pool, m_table, block.GetVersion() >= 2);
    m_row.Read(block);
    m_column.Read(block);
    return true;
}

void gcValTableEntry::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_table.VisitReferences(flags, this, visit, context, mode);
    m_row.VisitReferences(flags, this, visit, context, mode);
    m_column.VisitReferences(flags, this, visit, context, mode);
}

gcTableColumn* gcFindTableCell(const gcDesiredTableTemplate& table, const gcDesiredValue& rowValue,
                               const gcDesiredValue& columnValue, int& row)
{
    const gcTableTemplate* resolved = table.Get(true);
    if (resolved == nullptr) {
        return nullptr;
    }
    row = rowValue.EvaluateToInt();
    // The check comes before the column expression is evaluated, so that expression does not run
    // for a row outside the table. The rejected index stays in row: callers must test the returned
    // column, not row.
    if (!gcExpressionFrame::InRange(row, resolved->GetNumRows())) {
        return nullptr;
    }
    // The slot needs no range check here, because GetColumn gives null outside the table.
    return resolved->GetColumn(columnValue.EvaluateToInt());
}

gcTableColumn* gcValTableEntry::Find(int& row) const
{
    return gcFindTableCell(m_table, m_row, m_column, row);
}

float gcValTableEntry::Compute() const
{
    int row = 0;
    const gcTableColumn* column = Find(row);
    return column != nullptr ? column->Get(row) : 0.0f;
}

void gcValTableEntry::Set(float value)
{
    int row = 0;
    if (gcTableColumn* column = Find(row)) {
        column->Set(row, value);
    }
}
