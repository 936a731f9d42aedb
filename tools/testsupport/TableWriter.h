#pragma once
// Writers of data tables and their columns, byte for byte as their readers expect, for test fixtures,
// fuzz seeds and the sample disc, and of the table values' records.

#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/ScriptWriter.h"
#include "tools/testsupport/StaticModelWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace snowtools {

constexpr int32_t kTableTemplateTypeId = 534;
constexpr int32_t kTableEntryValueTypeId = 536;
constexpr int32_t kTableStringTypeId = 537;
constexpr int32_t kTableQueryTypeId = 538;
constexpr int32_t kTableColumnByteTypeId = 578;
constexpr int32_t kTableColumnShortTypeId = 579;
constexpr int32_t kTableColumnFloatTypeId = 580;
constexpr int32_t kTableColumnStringTableTypeId = 581;
constexpr int32_t kTableColumnStringBufferTypeId = 582;
constexpr int32_t kTableColumnGUIDTypeId = 583;
constexpr int32_t kTableInfoValueTypeId = 584;
constexpr int32_t kTableSelectorTypeId = 235;

// One column record of a table's column list. The kind is its type id; -1 writes an empty slot.
struct TableColumnData
{
    int32_t typeId = kTableColumnByteTypeId;
    uint32_t version = 1;
    uint32_t baseVersion = 1;
    // Byte, short and float cells (as the kind stores them); GUID cells as (first, second) pairs.
    std::vector<double> numbers;
    std::vector<std::pair<uint32_t, uint32_t>> guids;
    // String buffer: the buffer size and, in version 2, the rows (bytes as written, no terminator
    // added).
    int32_t bufferSize = 0;
    std::vector<std::string> rows;
    // String table: the table's reference.
    RefData table;
    // The cell or row count as written; the number of cells or rows when negative.
    int64_t count = -1;
};

TableColumnData ByteColumn(const std::vector<double>& cells);
TableColumnData ShortColumn(const std::vector<double>& cells);
TableColumnData FloatColumn(const std::vector<double>& cells);
TableColumnData GuidColumn(const std::vector<std::pair<uint32_t, uint32_t>>& cells);
TableColumnData StringBufferColumn(int32_t bufferSize, const std::vector<std::string>& rows, uint32_t version = 2);
TableColumnData StringTableColumn(const RefData& table);
TableColumnData EmptyColumnSlot();

struct TableData
{
    std::string name = "Table";
    uint32_t version = 1;
    RefData enumeration;
    std::vector<TableColumnData> columns;
    std::vector<int32_t> rows;
    // The column and row counts as written; the real ones when negative.
    int64_t columnCount = -1;
    int64_t rowCount = -1;
};

// A column as a polymorphic object (type id, then its blocks), or -1.
void WriteTableColumn(ChunkFileWriter& w, const TableColumnData& c);
// The table's own block.
void WriteTableBlock(ChunkFileWriter& w, const TableData& t);
// A table's own file: the object header, then the table's block.
ChunkFileWriter TableFile(const TableData& t);

// A table selector's record (version 1): no relationship, the primary kind and the handle.
void WriteTableSelector(ChunkFileWriter& w, uint32_t primary, const RefData& table);

// The table values. Version 1 writes the table as a bare reference; version 2 the selector with primary.
struct TableValueData
{
    uint32_t version = 2;
    uint32_t primary = 7;
    RefData table;
    // Table entry: row and column; table info: kind and index (row unused).
    ScriptObject row;
    ScriptObject column;
    int32_t kind = 2;
    ScriptObject index;
};
ScriptObject TableEntryObject(const TableValueData& v);
// The table text value: the same fields as the entry value inside the text-value frame.
ScriptObject TableStringObject(const TableValueData& v);
ScriptObject TableInfoObject(const TableValueData& v);

// The table query statement. Versions 1 and 2 write the table as a bare reference; version 1 has no compare
// event.
struct TableQueryData
{
    uint32_t version = 3;
    uint32_t primary = 7;
    RefData table;
    std::vector<ScriptObject> columns;
    std::vector<ScriptObject> directions;
    std::vector<ScriptObject> rowFilter;
    std::vector<ScriptObject> resultFilter;
    std::vector<ScriptObject> compare;
};
ScriptObject TableQueryObject(const TableQueryData& q);

} // namespace snowtools
