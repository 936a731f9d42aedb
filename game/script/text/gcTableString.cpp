/*
 * Reads and assigns the text of one data table cell. Each Get or Set has gcFindTableCell evaluate
 * the selector, row and column, which yields the column object and fills in the row, and then
 * leaves the work to that column. Without a column the call has no effect.
 */
#include "game/script/text/gcTableString.h"

#include "game/core/gcGameTypes.h"
#include "game/script/tables/gcTableColumn.h"
#include "game/script/tables/gcValTableEntry.h"

GC_DEFINE_GAME_TYPE(gcTableString, 537)

bool gcTableString::ReadFields(cReadBlock& block, cMemPool* pool)
{
    // The last argument is true from version 2 on, where the whole selector is stored. Row and
    // column follow in both versions, so this order is the order of the data.
    if (!gcReadTableSelector(block, pool, m_table, block.GetVersion() >= 2)) {
        return false;
    }
    m_row.Read(block);
    m_column.Read(block);
    return true;
}

void gcTableString::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_table.VisitReferences(flags, this, visit, context, mode);
    m_row.VisitReferences(flags, this, visit, context, mode);
    m_column.VisitReferences(flags, this, visit, context, mode);
}

void gcTableString::Get(char16_t* buffer, int capacity) const
{
    int row = 0;
    // Nothing is written when the cell is missing, so a caller that needs defined text must fill
    // the buffer beforehand.
    if (const gcTableColumn* column = gcFindTableCell(m_table, m_row, m_column, row)) {
        column->Get(row, buffer, capacity);
    }
}

void gcTableString::Get(gcStringEntry* out) const
{
    int row = 0;
    if (const gcTableColumn* column = gcFindTableCell(m_table, m_row, m_column, row)) {
        column->Get(row, out);
    }
}

void gcTableString::Set(const char16_t* text) const
{
    int row = 0;
    if (gcTableColumn* column = gcFindTableCell(m_table, m_row, m_column, row)) {
        column->Set(row, text, true);
    }
}

void gcTableString::Set(const gcStringValue* value) const
{
    int row = 0;
    // The cell is looked up before the value is asked for its text, so a missing cell ends the
    // call without running the value.
    gcTableColumn* column = gcFindTableCell(m_table, m_row, m_column, row);
    if (column == nullptr) {
        return;
    }
    // Zeroed so that a value writing nothing stores the empty text.
    char16_t buffer[kTransferSize] = {};
    if (value != nullptr) {
        value->Get(buffer, kTransferSize);
        // Forces an end on a text that fills the whole buffer.
        buffer[kTransferSize - 1] = 0;
    }
    column->Set(row, buffer, true);
}
