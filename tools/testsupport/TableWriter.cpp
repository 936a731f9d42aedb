/*
 * Builds table columns, writes them and whole tables, and makes the script objects that refer to
 * tables. The column makers fill a TableColumnData whose type id later selects the cell layout in
 * WriteTableColumn; WriteTableBlock calls that for each column, and TableFile wraps the block as a
 * complete file. The script object makers work differently: they wrap lambdas that hold a copy of
 * their data and write it when given a writer.
 */
#include "tools/testsupport/TableWriter.h"

#include "tools/testsupport/MapFileWriter.h"
#include "tools/testsupport/RenderKindWriter.h"

namespace snowtools {

namespace {

TableColumnData Numbers(int32_t typeId, const std::vector<double>& cells)
{
    TableColumnData c;
    c.typeId = typeId;
    c.numbers = cells;
    return c;
}

// Lets a stored count disagree with the data that follows: CountOr(-1, 3) gives 3, CountOr(0, 3)
// gives 0 and CountOr(9, 3) gives 9. Only the low 32 bits of a larger count are kept.
uint32_t CountOr(int64_t count, std::size_t size)
{
    return static_cast<uint32_t>(count >= 0 ? count : static_cast<int64_t>(size));
}

} // namespace

TableColumnData ByteColumn(const std::vector<double>& cells)
{
    return Numbers(kTableColumnByteTypeId, cells);
}

TableColumnData ShortColumn(const std::vector<double>& cells)
{
    return Numbers(kTableColumnShortTypeId, cells);
}

TableColumnData FloatColumn(const std::vector<double>& cells)
{
    return Numbers(kTableColumnFloatTypeId, cells);
}

TableColumnData GuidColumn(const std::vector<std::pair<uint32_t, uint32_t>>& cells)
{
    TableColumnData c;
    c.typeId = kTableColumnGUIDTypeId;
    c.guids = cells;
    return c;
}

TableColumnData StringBufferColumn(int32_t bufferSize, const std::vector<std::string>& rows, uint32_t version)
{
    TableColumnData c;
    c.typeId = kTableColumnStringBufferTypeId;
    // With a version below 2 the rows stay in the struct, but WriteTableColumn leaves them and
    // their count out.
    c.version = version;
    c.bufferSize = bufferSize;
    c.rows = rows;
    return c;
}

TableColumnData StringTableColumn(const RefData& table)
{
    TableColumnData c;
    c.typeId = kTableColumnStringTableTypeId;
    c.table = table;
    return c;
}

TableColumnData EmptyColumnSlot()
{
    TableColumnData c;
    c.typeId = -1;
    return c;
}

void WriteTableColumn(ChunkFileWriter& w, const TableColumnData& c)
{
    // An empty slot still counts as a column in the table. Returning here is balanced, since no
    // block has been opened yet.
    if (c.typeId < 0) {
        w.NoObject();
        return;
    }
    // This also opens the block that the last EndBlock of the function closes.
    w.BeginObject(c.typeId, c.version);
    // The base part is an empty block that carries only its version, and it must come before the
    // kind's own data.
    w.BeginBlock(c.baseVersion);
    w.EndBlock();
    switch (c.typeId) {
    case kTableColumnStringTableTypeId:
        WriteRef(w, c.table);
        break;
    case kTableColumnStringBufferTypeId:
        w.S32(c.bufferSize);
        if (c.version >= 2) {
            w.U32(CountOr(c.count, c.rows.size()));
            for (const std::string& row : c.rows) {
                // The length is in bytes, so a row may contain zero bytes, and an empty row still
                // writes its length of 0.
                w.U32(static_cast<uint32_t>(row.size()));
                w.Bytes(row.data(), row.size());
            }
        }
        break;
    case kTableColumnGUIDTypeId:
        w.U32(CountOr(c.count, c.guids.size()));
        for (const auto& [first, second] : c.guids) {
            w.Guid(first, second);
        }
        break;
    // Takes the byte, short and float kinds, and writes the cells of any other non-negative id as
    // floats.
    default:
        w.U32(CountOr(c.count, c.numbers.size()));
        for (double cell : c.numbers) {
            if (c.typeId == kTableColumnByteTypeId) {
                // The cast drops the fraction, so 3.9 becomes 3. The truncated cell must fit 0 to
                // 255, because C++ leaves other conversions from double undefined.
                w.U8(static_cast<uint8_t>(cell));
            } else if (c.typeId == kTableColumnShortTypeId) {
                w.S16(static_cast<int16_t>(cell));
            } else {
                w.F32(static_cast<float>(cell));
            }
        }
        break;
    }
    w.EndBlock();
}

void WriteTableBlock(ChunkFileWriter& w, const TableData& t)
{
    w.BeginBlock(t.version);
    WriteObjectPart(w, t.name);
    WriteRef(w, t.enumeration);
    w.U32(CountOr(t.columnCount, t.columns.size()));
    for (const TableColumnData& c : t.columns) {
        WriteTableColumn(w, c);
    }
    w.U32(CountOr(t.rowCount, t.rows.size()));
    for (int32_t row : t.rows) {
        w.S32(row);
    }
    w.EndBlock();
}

ChunkFileWriter TableFile(const TableData& t)
{
    ChunkFileWriter w;
    w.BeginFile();
    MapHeader(w, t.name, 0);
    WriteTableBlock(w, t);
    w.EndFile();
    return w;
}

void WriteTableSelector(ChunkFileWriter& w, uint32_t primary, const RefData& table)
{
    // The outer block holds two inner ones in fixed order: the relationship, here no object, then
    // the primary kind with the table.
    w.BeginBlock(1);
    w.BeginBlock(1);
    w.NoObject();
    w.EndBlock();
    w.BeginBlock(1);
    w.U32(primary);
    WriteRef(w, table);
    w.EndBlock();
    w.EndBlock();
}

namespace {

// Shared by the entry, string and info values, which switch to the selector at version 2. The
// query switches at 3 and so makes its own choice.
void WriteTableOf(ChunkFileWriter& w, const TableValueData& v)
{
    if (v.version >= 2) {
        WriteTableSelector(w, v.primary, v.table);
    } else {
        WriteRef(w, v.table);
    }
}

} // namespace

ScriptObject TableEntryObject(const TableValueData& v)
{
    // The capture copies v, because the reference may be gone by the time the record is written.
    return ScriptRecord(kTableEntryValueTypeId, v.version, ScriptBase::kLValue, [v](ChunkFileWriter& w) {
        WriteTableOf(w, v);
        WriteDesiredValue(w, v.row);
        WriteDesiredValue(w, v.column);
    });
}

ScriptObject TableStringObject(const TableValueData& v)
{
    return [v](ChunkFileWriter& w) {
        w.BeginObject(kTableStringTypeId, v.version);
        // The base part is two nested empty blocks, written by hand here; the final EndBlock
        // closes the object itself.
        w.BeginBlock(1);
        w.BeginBlock(1);
        w.EndBlock();
        w.EndBlock();
        WriteTableOf(w, v);
        WriteDesiredValue(w, v.row);
        WriteDesiredValue(w, v.column);
        w.EndBlock();
    };
}

ScriptObject TableInfoObject(const TableValueData& v)
{
    return ScriptRecord(kTableInfoValueTypeId, v.version, ScriptBase::kValue, [v](ChunkFileWriter& w) {
        WriteTableOf(w, v);
        // An info value writes kind and index; row and column are ignored even when set.
        w.S32(v.kind);
        WriteDesiredValue(w, v.index);
    });
}

ScriptObject TableQueryObject(const TableQueryData& q)
{
    return ScriptRecord(kTableQueryTypeId, q.version, ScriptBase::kAction, [q](ChunkFileWriter& w) {
        if (q.version >= 3) {
            WriteTableSelector(w, q.primary, q.table);
        } else {
            WriteRef(w, q.table);
        }
        WriteObjectArray(w, q.columns);
        WriteObjectArray(w, q.directions);
        WriteEventBlock(w, q.rowFilter);
        WriteEventBlock(w, q.resultFilter);
        // In version 1 a filled compare list is dropped silently.
        if (q.version >= 2) {
            WriteEventBlock(w, q.compare);
        }
    });
}

} // namespace snowtools
