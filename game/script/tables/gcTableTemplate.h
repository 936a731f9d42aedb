#pragma once
// A designer data table: typed columns named by an enumeration's entries, and a row order whose
// leading entries hold the last query's result. Profiles and save games carry the cell contents on
// a bit stream.

#include "core/containers/cArray.h"
#include "core/containers/cBaseArray.h"
#include "core/objects/cHandle.h"
#include "core/objects/cObject.h"

class cInStream;
class cOutStream;
class gcEnumeration;
class gcEvent;
class gcTableColumn;
class gcValue;

class gcTableTemplate : public cObject
{
    SNOW_TYPE(gcTableTemplate)
public:
    static constexpr unsigned int kVersion = 1;

    // No enumeration, no columns, no rows.
    explicit gcTableTemplate(cBase* owner) : cObject(owner), m_columns(this) {}
    gcTableTemplate(const gcTableTemplate&) = delete;
    // The object part, the enumeration handle, deep copies of the columns, the row order and the
    // visible row count.
    gcTableTemplate& operator=(const gcTableTemplate& other);
    // Frees the row order, then deletes the columns.
    ~gcTableTemplate() override;

    // cBase: block version 1 exactly: the object part, the column enumeration, the columns, the row
    // count N and N row indices (a negative N as 0), then Reset. A refused version or object part,
    // or a count the block cannot hold, skips the block and gives false; the enumeration handle, the
    // columns and the rows stay as they were.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: one column slot per entry of the column enumeration (none when it does not resolve),
    // surplus columns deleted; every row visible. The row order itself stays.
    void Reset(cMemPool* pool, bool) override;
    // cBase: as operator= from a gcTableTemplate; anything else copies nothing.
    void AssignCopy(const cBase* source) override;
    // cBase: the object part, the column enumeration, then each column.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // The cell contents: the slot count, then per slot a presence bit and the column's own form.
    void Write(cOutStream& stream) const;
    // Reads what Write wrote into the existing columns. False at the first slot count or presence
    // that differs from this table's, at a column that fails, or when the stream runs out; the
    // stream cannot be read on meaningfully then.
    bool Read(cInStream& stream);

    // Filters and sorts the rows: the row filter picks rows, the keys (column expressions paired
    // with direction expressions, at most kMaxKeys) order them, the compare event may replace a
    // column's own comparison, and the result filter thins the sorted rows. The result is the first
    // GetNumVisibleRows() entries of the row order. A table without rows is left alone.
    void Query(const cBaseArrayT<gcValue*>& columns, const cBaseArrayT<gcValue*>& directions, const gcEvent& rowFilter,
               const gcEvent& resultFilter, const gcEvent& compare);

    // The table's row count: the length of the row order.
    int GetNumRows() const { return m_rowOrder.GetSize(); }
    int GetNumVisibleRows() const { return m_nVisibleRows; }
    int GetNumColumns() const { return m_columns.GetSize(); }
    // The column in slot, or null for an empty slot or a slot outside the table.
    gcTableColumn* GetColumn(int slot) const;
    // The row at position of the row order; -1 outside it.
    int GetRowAt(int position) const;

    cHandleT<gcEnumeration> m_hColumnEnumeration;
    cBaseArrayT<gcTableColumn*> m_columns;
    cArray<int> m_rowOrder;
    int m_nVisibleRows = 0;
};
