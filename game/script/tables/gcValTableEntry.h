#pragma once
// The data value that reads and sets one cell of a data table as a float: the table by selector, the
// row (a row index, not a result position) and the column slot by expressions.

#include "game/script/selectors/gcDesiredObjectT.h"
#include "game/script/selectors/gcDesiredValue.h"
#include "game/script/values/gcValueFrame.h"

class gcTableColumn;

class gcValTableEntry : public gcValueFrame<gcValTableEntry, gcLValue>
{
    SNOW_TYPE(gcValTableEntry)
public:
    // Version 1 names the table by handle alone; 2 stores the whole selector.
    static constexpr unsigned int kLowestVersion = 1;
    static constexpr unsigned int kVersion = 2;

    // The running event's initiator as the table, no row, no column.
    explicit gcValTableEntry(cBase* owner) : gcValueFrame(owner), m_table(this), m_row(this), m_column(this) {}
    gcValTableEntry(const gcValTableEntry&) = delete;
    // The selector and the expressions deep-copied.
    gcValTableEntry& operator=(const gcValTableEntry&) = default;

    // The data-value frame: the table (a handle in version 1, the selector in 2), the row, the column.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The data-value frame: the selector, the row, then the column.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // The cell as its column gives it; 0.0 without a table, for a row or slot outside it, or an empty slot.
    float Compute() const;
    // gcLValue: the cell takes value as its column stores numbers; nothing where Compute gives 0.0
    // for want of a cell.
    void Set(float value) override;

    gcDesiredTableTemplate m_table;
    gcDesiredValue m_row;
    gcDesiredValue m_column;

private:
    // The column and the row that the expressions name; null when none.
    gcTableColumn* Find(int& row) const;
};

// The cell the table values address: the selector's table, then the row (a row index below the table's row
// count) and then the column slot, each evaluated only when the step before found something. The column, with
// the row in row; null when there is no cell.
gcTableColumn* gcFindTableCell(const gcDesiredTableTemplate& table, const gcDesiredValue& rowValue,
                               const gcDesiredValue& columnValue, int& row);

// Reads a table selector as records store it: its own record when bWhole is set, else a bare handle (the kind
// then names the handle).
bool gcReadTableSelector(cReadBlock& block, cMemPool* pool, gcDesiredTableTemplate& selector, bool bWhole);
