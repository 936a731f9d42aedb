#include "game/script/tables/gcTableTemplate.h"

#include "core/containers/cShortSort.h"
#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/files/cReadBlock.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcExpression.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/script/core/gcTruncateToInt.h"
#include "game/script/core/gcValue.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/tables/gcTableColumn.h"
#include "game/script/tables/gcTableTemplateRowCompare.h"

GC_DEFINE_GAME_TYPE(gcTableTemplate, 534)

gcTableTemplate& gcTableTemplate::operator=(const gcTableTemplate& other)
{
    if (this != &other) {
        cObject::operator=(other);
        m_hColumnEnumeration = other.m_hColumnEnumeration;
        m_columns = other.m_columns;
        m_rowOrder = other.m_rowOrder;
        m_nVisibleRows = other.m_nVisibleRows;
    }
    return *this;
}

gcTableTemplate::~gcTableTemplate()
{
    m_rowOrder.RemoveAll();
    m_columns.RemoveAll();
}

namespace {

// Steps over the column records to the row count and reads it, a negative count as 0. False when the
// column count or the rows the row count announces do not fit in the block.
bool PeekRowCount(cReadBlock& block, int* rows)
{
    unsigned int columns = 0;
    // Every column record takes at least its 4-byte type id.
    if (!block.Read(columns) || columns > block.GetBytesLeft() / 4) {
        return false;
    }
    for (unsigned int i = 0; i < columns; ++i) {
        block.SkipBase();
    }
    int n = 0;
    if (!block.Read(n) || block.IsPastEnd()) {
        return false;
    }
    n = n < 0 ? 0 : n;
    if (static_cast<unsigned int>(n) > block.GetBytesLeft() / 4) {
        return false;
    }
    *rows = n;
    return true;
}

} // namespace

bool gcTableTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion);
    if (!block.CheckVersion<cObject>(this, pool, kVersion)) {
        return false;
    }
    // The handle is read aside and the counts are checked before the columns are read over them, so a
    // record refused for a count leaves the table's own fields as they were.
    cHandleT<gcEnumeration> enumeration;
    enumeration.Read(block, pool);
    const unsigned int columnsAt = file.GetCurrentPos();
    int n = 0;
    if (!PeekRowCount(block, &n)) {
        block.Skip();
        return false;
    }
    // The rows are read from where their count was checked, whatever a column's reader made of its record.
    const unsigned int rowsAt = file.GetCurrentPos();
    file.SetCurrentPos(columnsAt);
    if (!gcExpressionFrame::ReadArray(block, m_columns) || !m_rowOrder.SetSize(n, 0)) {
        block.Skip();
        return false;
    }
    file.SetCurrentPos(rowsAt);
    m_hColumnEnumeration = enumeration;
    for (int i = 0; i < n; ++i) {
        block.Read(m_rowOrder[i]);
    }
    Reset(pool, false);
    return block.Finish();
}

void gcTableTemplate::Reset(cMemPool*, bool)
{
    const gcEnumeration* enumeration = m_hColumnEnumeration.Get();
    m_columns.SetSize(enumeration != nullptr ? enumeration->GetSize() : 0);
    m_nVisibleRows = m_rowOrder.GetSize();
}

void gcTableTemplate::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

void gcTableTemplate::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                      unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(m_hColumnEnumeration.Get(), flags, this, visit, context, mode);
    for (int i = 0; i < m_columns.GetSize(); ++i) {
        gcVisitChild(m_columns[i], flags, this, visit, context, mode);
    }
}

gcTableColumn* gcTableTemplate::GetColumn(int slot) const
{
    return gcExpressionFrame::InRange(slot, m_columns.GetSize()) ? m_columns[slot] : nullptr;
}

int gcTableTemplate::GetRowAt(int position) const
{
    return gcExpressionFrame::InRange(position, m_rowOrder.GetSize()) ? m_rowOrder[position] : -1;
}

void gcTableTemplate::Write(cOutStream& stream) const
{
    stream.Write(m_columns.GetSize(), 32, true);
    for (int i = 0; i < m_columns.GetSize(); ++i) {
        const gcTableColumn* column = m_columns[i];
        stream.Write(column != nullptr ? 1u : 0u, 1, false);
        if (column != nullptr) {
            column->Write(stream);
        }
    }
}

bool gcTableTemplate::Read(cInStream& stream)
{
    int count = 0;
    stream.Read(count, 32, true);
    if (stream.IsOverrun() || count != m_columns.GetSize()) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        gcTableColumn* column = m_columns[i];
        const bool present = stream.ReadBit();
        if (stream.IsOverrun() || present != (column != nullptr)) {
            return false;
        }
        if (column != nullptr && !column->Read(stream)) {
            return false;
        }
    }
    return !stream.IsOverrun();
}

void gcTableTemplate::Query(const cBaseArrayT<gcValue*>& columns, const cBaseArrayT<gcValue*>& directions,
                            const gcEvent& rowFilter, const gcEvent& resultFilter, const gcEvent& compare)
{
    const int n = m_rowOrder.GetSize();
    if (n == 0) {
        return;
    }
    // The filters, the compare event and the key values may query this table again, and that query
    // leaves its own rows here: this one builds its rows apart (the positions it does not fill keep
    // their earlier contents) and leaves them in the table when it is done.
    cArray<int> order(m_rowOrder);
    if (order.GetSize() != n) {
        return;
    }

    // The events see the running frame's parameters with this table as their second object.
    gcEventParams params;
    if (const gcEventParams* running = gcEvent::GetCurParams()) {
        params = *running;
    }
    params.pObject[1] = this;
    int visible = 0;

    if (rowFilter.GetStatements().IsEmpty()) {
        for (int r = 0; r < n; ++r) {
            order[r] = r;
        }
        visible = n;
    } else {
        for (int r = 0; r < n; ++r) {
            // A result that is not a number keeps the row too.
            if (gcTableTemplateRowCompare::RunEvent(rowFilter, params, r) != 0.0f) {
                order[visible++] = r;
            }
        }
    }

    // Lists of unequal length pair up to the shorter; keys past the limit are not used.
    gcTableTemplateRowCompare compareRows(this, &params, &compare);
    const int pairs = columns.GetSize() < directions.GetSize() ? columns.GetSize() : directions.GetSize();
    for (int i = 0; i < pairs && compareRows.GetNumKeys() < gcTableTemplateRowCompare::kMaxKeys; ++i) {
        // An empty element makes no key; the direction is looked at first.
        const int sign = gcTruncateToInt(gcExpressionFrame::Evaluate(directions[i]));
        if (sign == 0 || columns[i] == nullptr) {
            continue;
        }
        const int slot = gcTruncateToInt(columns[i]->Evaluate());
        const gcTableColumn* key = GetColumn(slot);
        if (key == nullptr || !key->IsValid()) {
            continue;
        }
        compareRows.AddKey(slot, sign);
    }

    if (visible >= 2) {
        int* rows = order.GetData();
        cShortSort<int, gcTableTemplateRowCompare>(rows, rows + visible - 1, compareRows);
    }

    if (!resultFilter.GetStatements().IsEmpty()) {
        int kept = 0;
        for (int p = 0; p < visible; ++p) {
            const int r = order[p];
            if (gcTableTemplateRowCompare::RunEvent(resultFilter, params, r) != 0.0f) {
                order[kept++] = r;
            }
        }
        visible = kept;
    }

    // A table read again meanwhile has rows this result does not describe.
    if (m_rowOrder.GetSize() == n) {
        for (int i = 0; i < n; ++i) {
            m_rowOrder[i] = order[i];
        }
        m_nVisibleRows = visible;
    }
}
