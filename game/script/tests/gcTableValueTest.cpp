/*
 * Checks the two script values that read a script table: one gives row counts and the rows a query
 * left, the other reads and sets a single cell. Most tests build one four-row table, write a value
 * out as a record, read it back as an object and evaluate that object, so reader and evaluation
 * are tested together. The table keeps the result list of its last query, so a test that evaluates
 * result rows must run the query first.
 */
#include "game/script/tables/gcValTableEntry.h"
#include "game/script/tables/gcValTableInfo.h"
#include "game/script/tests/TableTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using snowtools::ChunkFileWriter;
using snowtools::NumberObject;
using snowtools::TableValueData;

TableValueData Info(const snowtools::RefData& table, int32_t kind, float index, uint32_t version = 2)
{
    TableValueData v;
    v.version = version;
    v.table = table;
    v.kind = kind;
    v.index = NumberObject(index);
    return v;
}

} // namespace

class gcTableValueTest : public TableTest
{
protected:
    // Four rows; columns: bytes, an empty slot, a string buffer, shorts.
    gcTableTemplate* FourRows(unsigned int low)
    {
        MakeIndexed(0x6100 + low, 4);
        snowtools::TableData t;
        t.enumeration = EnumerationRefData(0x6100 + low);
        // The empty slot still takes index 1, so the strings are column 2 and the shorts column 3.
        // Numbers encode their row, bytes as 10 + row and shorts as -1 - row, so that a wrong row
        // shows in the result.
        t.columns = {snowtools::ByteColumn({10, 11, 12, 13}), snowtools::EmptyColumnSlot(),
                     snowtools::StringBufferColumn(4, {"a", "b", "c", "d"}), snowtools::ShortColumn({-1, -2, -3, -4})};
        t.rows = {0, 1, 2, 3};
        return MakeTable(low, t);
    }

    // Writes v, reads it back as a cell value or an info value, and evaluates it. A failed read
    // gives -1000, a number no case expects, so it cannot pass for the 0 that a missing table or
    // cell gives.
    float Evaluate(const TableValueData& v, bool entry)
    {
        gcValue* value = entry ? static_cast<gcValue*>(Read<gcValTableEntry>(snowtools::TableEntryObject(v)))
                               : static_cast<gcValue*>(Read<gcValTableInfo>(snowtools::TableInfoObject(v)));
        return value != nullptr ? value->Evaluate() : -1000.0f;
    }
};

TEST_F(gcTableValueTest, InfoTellsCountsAndResultRows)
{
    // Selectors resolve only inside a run.
    tRun run;
    gcTableTemplate* table = FourRows(1);
    // The filter keeps rows 1 and 3. Key column 0 with direction -1 sorts their bytes 11 and 13
    // downward, so the result list is row 3, then row 1.
    gcEvent* keep = HookEvent([](const gcEventStackData& data, const gcEventParams&) {
        return data.fArg[0] == 1.0f || data.fArg[0] == 3.0f ? 1.0f : 0.0f;
    });
    Query(*table, Keys({0}, {-1}), keep);
    ASSERT_EQ(Order(*table), (std::vector<int>{3, 1}));

    struct Case
    {
        int32_t kind;
        float index;
        float expected;
    };
    // Kind 0 counts the table's rows, kind 1 the result rows, and kind 2 gives the row at a result
    // position. The position is truncated toward zero: 1.9 becomes 1 and finds row 1, -0.5 becomes
    // 0 and finds row 3. Positions 2 and -1 lie outside the two results and give 0, as do kinds 3
    // and -1.
    const Case cases[] = {
        {0, 0, 4},     {1, 0, 2}, {2, 0, 3},  {2, 1, 1}, {2, 1.9f, 1},
        {2, -0.5f, 3}, {2, 2, 0}, {2, -1, 0}, {3, 0, 0}, {-1, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Evaluate(Info(TableRefData(1), c.kind, c.index), false), c.expected)
            << "kind " << c.kind << " index " << c.index;
    }
    EXPECT_EQ(Evaluate(Info(TableRefData(1), 0, 0, 1), false), 4.0f) << "version 1 names the table by handle";
    EXPECT_EQ(Evaluate(Info(TableRefData(9), 0, 0), false), 0.0f) << "no table";

    auto* fresh = Read<gcValTableInfo>(snowtools::TableInfoObject(Info(TableRefData(1), 0, 0)));
    auto* made = static_cast<gcValTableInfo*>(gcValTableInfo::New(&m_pool.pool, nullptr));
    EXPECT_EQ(made->m_nKind, gcValTableInfo::kResultRow);
    EXPECT_EQ(made->m_table.m_record.nPrimary, gcDesiredObjectHelper::kInitiator);
    EXPECT_EQ(made->Evaluate(), 0.0f);
    delete made;
    ASSERT_NE(fresh, nullptr);
}

TEST_F(gcTableValueTest, EntryReadsAndSetsOneCell)
{
    tRun run;
    gcTableTemplate* table = FourRows(1);
    struct Case
    {
        float row;
        float column;
        float expected;
    };
    // Rows truncate toward zero, so 2.9 reads row 2 and -0.5 reads row 0. Rows -1 and 4, columns
    // -1 and 4, the empty slot and the string column read as 0.
    const Case cases[] = {
        {2.9f, 0, 12}, {-0.5f, 0, 10}, {-1, 0, 0}, {4, 0, 0}, {3, 3, -4}, {1, 1, 0}, {1, 4, 0}, {1, -1, 0}, {1, 2, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Evaluate(CellValue(TableRefData(1), NumberObject(c.row), NumberObject(c.column)), true), c.expected)
            << "row " << c.row << " column " << c.column;
    }

    auto* byteCell = Read<gcValTableEntry>(
        snowtools::TableEntryObject(CellValue(TableRefData(1), NumberObject(1), NumberObject(0))));
    ASSERT_NE(byteCell, nullptr);
    // 300.7 becomes 300, which is 256 + 44, and a byte cell keeps 44.
    byteCell->Set(300.7f);
    EXPECT_EQ(table->GetColumn(0)->Get(1), 44.0f) << "the low byte";
    EXPECT_EQ(byteCell->Evaluate(), 44.0f);

    // Rows are row indices, not result positions.
    Query(*table, Keys({0}, {-1}));
    // After this sort the bytes run 44, 13, 12, 10, so result position 1 would be row 3 with 13.
    // Getting 44 shows that the value still reads table row 1.
    EXPECT_EQ(byteCell->Evaluate(), 44.0f);

    struct Ignored
    {
        float row;
        float column;
    };
    // A string cell, the empty slot and two rows outside the table: none may be written. 65 is not
    // among the table's bytes, so a write that strayed into column 0 would show in the row loop
    // below.
    for (const Ignored& c : {Ignored{1, 2}, Ignored{1, 1}, Ignored{-1, 0}, Ignored{4, 0}}) {
        auto* cell = Read<gcValTableEntry>(
            snowtools::TableEntryObject(CellValue(TableRefData(1), NumberObject(c.row), NumberObject(c.column))));
        ASSERT_NE(cell, nullptr);
        cell->Set(65.0f);
    }
    char16_t text[8] = {};
    table->GetColumn(2)->Get(1, text, 8);
    EXPECT_EQ(std::u16string(text), u"b") << "a string column ignores numbers";
    for (int row = 0; row < 4; ++row) {
        EXPECT_NE(table->GetColumn(0)->Get(row), 65.0f) << row;
    }

    // An empty row expression is row 0.
    auto* first = Read<gcValTableEntry>(snowtools::TableEntryObject(CellValue(TableRefData(1), {}, NumberObject(3))));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Evaluate(), -1.0f);
    EXPECT_EQ(Evaluate(CellValue(TableRefData(1), NumberObject(3), NumberObject(0), 1), true), 13.0f) << "version 1";
}

TEST_F(gcTableValueTest, ATableReferenceWhoseDataRunsPastItsRecordCostsOnlyTheSelector)
{
    tRun run;
    FourRows(1);
    // The table selector's reference carries the data of an object of a class nothing registered,
    // and that data's block claims an end past the selector's record, at the row's record: the
    // selector is refused, and the row and the column are still read where they begin.
    auto lead = std::make_shared<std::size_t>(0);
    TableValueData v = CellValue(TableRefData(1), NumberObject(3), NumberObject(3));
    v.table.typeId = 0x7FF0;
    // The block's position is known only once this closure runs, and the closure is copied into v
    // and then into record, so the copies share the position through the pointer.
    v.table.data = [lead](ChunkFileWriter& w) {
        *lead = w.BeginBlock(1);
        w.U32(0);
        w.EndBlock();
    };
    const snowtools::ScriptObject record = [v, lead](ChunkFileWriter& w) {
        snowtools::TableEntryObject(v)(w);
        // Patched after the whole record is written, because the position of the next block must
        // be known first. The word four bytes past lead is the block's end.
        w.PatchU32(*lead + 4, static_cast<uint32_t>(w.FirstBlockFrom(*lead + 1)));
    };
    bool ok = false;
    auto* cell = Read<gcValTableEntry>(record, &ok);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(ok) << "a refused selector is not the value's failure";
    EXPECT_EQ(cell->m_row.EvaluateToInt(), 3);
    EXPECT_EQ(cell->m_column.EvaluateToInt(), 3);
    EXPECT_EQ(cell->Evaluate(), 0.0f) << "no table";
}

TEST_F(gcTableValueTest, EventObjectTwoIsTheQueriedTable)
{
    tRun run;
    gcTableTemplate* table = FourRows(1);
    TableValueData byEvent = Info({}, 0, 0);
    byEvent.primary = gcDesiredObjectHelper::kParticipant1;
    auto* count = Read<gcValTableInfo>(snowtools::TableInfoObject(byEvent));
    TableValueData cellByEvent = CellValue({}, NumberObject(2), NumberObject(3));
    cellByEvent.primary = gcDesiredObjectHelper::kParticipant1;
    auto* cell = Read<gcValTableEntry>(snowtools::TableEntryObject(cellByEvent));
    ASSERT_NE(count, nullptr);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(count->Evaluate(), 0.0f) << "outside a query the run has no second object";

    std::vector<float> seen;
    // The query calls the filter for each row with the table as second object, so four rows push
    // two numbers each, eight in all. The cell stays at row 2, column 3, which is -3, whichever
    // row is being filtered.
    gcEvent* filter = HookEvent([&](const gcEventStackData&, const gcEventParams&) {
        seen.push_back(count->Evaluate());
        seen.push_back(cell->Evaluate());
        return 1.0f;
    });
    Query(*table, Keys({}, {}), filter);
    ASSERT_EQ(seen.size(), 8u);
    EXPECT_EQ(seen[0], 4.0f);
    EXPECT_EQ(seen[1], -3.0f);
}

TEST_F(gcTableValueTest, RecordFrameCopiesAndVisits)
{
    tRun run;
    const snowtools::RefData table = TableRefData(1);
    ExpectFrameRefusals(snowtools::kTableEntryValueTypeId, 2, snowtools::ScriptBase::kLValue,
                        [table](ChunkFileWriter& w) {
                            snowtools::WriteTableSelector(w, 7, table);
                            snowtools::WriteDesiredValue(w, NumberObject(1));
                            snowtools::WriteDesiredValue(w, NumberObject(0));
                        });
    ExpectFrameRefusals(snowtools::kTableInfoValueTypeId, 1, snowtools::ScriptBase::kValue,
                        [table](ChunkFileWriter& w) {
                            snowtools::WriteRef(w, table);
                            w.S32(1);
                            snowtools::WriteDesiredValue(w, NumberObject(0));
                        });

    gcTableTemplate* made = FourRows(1);
    auto* entry =
        Read<gcValTableEntry>(snowtools::TableEntryObject(CellValue(table, NumberObject(3), NumberObject(3))));
    ASSERT_NE(entry, nullptr);
    const tVisits visits = Visit(*entry);
    bool sawTable = false;
    for (const auto& [referrer, object] : visits) {
        sawTable = sawTable || object == made;
    }
    EXPECT_TRUE(sawTable);
    EXPECT_EQ(visits[0].second, entry);
    ExpectCopyOutlivesSource(entry, [](cBase* copy) { EXPECT_EQ(static_cast<gcValue*>(copy)->Evaluate(), -4.0f); });

    auto* info = Read<gcValTableInfo>(snowtools::TableInfoObject(Info(table, 2, 1)));
    ASSERT_NE(info, nullptr);
    // Kind 2 reads the result list, so the query must run before the copy is evaluated. Sorted
    // downward the rows are 3, 2, 1, 0, and position 1 is row 2.
    Query(*made, Keys({0}, {-1}));
    ExpectCopyOutlivesSource(info, [](cBase* copy) {
        EXPECT_EQ(static_cast<gcValTableInfo*>(copy)->m_nKind, 2);
        EXPECT_EQ(static_cast<gcValue*>(copy)->Evaluate(), 2.0f);
    });
}
