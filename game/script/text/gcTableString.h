#pragma once
// The assignable text value bound to one cell of a data table: the table by selector, the row and the column
// slot by numeric values, all resolved again on every call. Reading gives the cell's text as its column
// presents it; assigning passes a text to the column, which converts it to its kind.

#include "game/script/core/gcStringValueFrame.h"
#include "game/script/selectors/gcDesiredObjectT.h"
#include "game/script/selectors/gcDesiredValue.h"

class gcTableColumn;

class gcTableString : public gcStringValueFrame<gcTableString, gcStringLValue>
{
    SNOW_TYPE(gcTableString)
public:
    // Version 1 names the table by handle alone; 2 stores the whole selector.
    static constexpr unsigned int kLowestVersion = 1;
    static constexpr unsigned int kVersion = 2;

    // The running event's initiator as the table, no row, no column.
    explicit gcTableString(cBase* owner) : gcStringValueFrame(owner), m_table(this), m_row(this), m_column(this) {}
    gcTableString(const gcTableString&) = delete;
    // The selector and the two values deep-copied.
    gcTableString& operator=(const gcTableString&) = default;

    // The text-value frame: the table (a handle in version 1, the selector in 2), the row, the column.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The text-value frame: the selector, the row, then the column.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);

    // gcStringValue: the cell's text within capacity; without a cell the buffer is left as it was.
    void Get(char16_t* buffer, int capacity) const override;
    // gcStringValue: the cell's reference by its column's rule; without a cell out is left as it was.
    void Get(gcStringEntry* out) const override;
    // gcStringLValue: the column stores text in the cell (string-table columns ignore it).
    void Set(const char16_t* text) const override;
    // gcStringLValue: the value's text through a cleared buffer (null: the empty text); nothing, the value
    // not asked, without a cell.
    void Set(const gcStringValue* value) const override;

    gcDesiredTableTemplate m_table;
    gcDesiredValue m_row;
    gcDesiredValue m_column;
};
