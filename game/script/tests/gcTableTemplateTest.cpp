/*
 * Checks how a script table is read from records and streams, copied, visited and reset. Most
 * tests start from three byte columns, change the authored data or the enumeration that sets the
 * number of column slots, and then look at what the table holds. Two kinds of failure are kept
 * apart: a refused record leaves an existing table as it was, while a failed stream read keeps the
 * columns it had already taken. Streams have to match the table's shape, because a stream states
 * only the column count, a presence bit for each slot and the column contents.
 */
#include "game/core/gcProfile.h"
#include "game/script/tests/TableTestSupport.h"

#include <gtest/gtest.h>

namespace {

using snowtools::ByteColumn;
using snowtools::TableData;

TableData ThreeByteColumns(int rows)
{
    TableData t;
    std::vector<double> cells;
    for (int i = 0; i < rows; ++i) {
        cells.push_back(10 + i);
        t.rows.push_back(i);
    }
    t.columns = {ByteColumn(cells), ByteColumn(cells), ByteColumn(cells)};
    // Column 1 holds 7 throughout while its neighbours count up from 10, so a column read into the
    // wrong slot shows. For two rows the cells are 10, 11 and 7, 7 and 10, 11.
    t.columns[1].numbers.assign(cells.size(), 7);
    return t;
}

} // namespace

class gcTableTemplateTest : public TableTest
{
};

TEST_F(gcTableTemplateTest, ColumnsFollowTheEnumeration)
{
    MakeIndexed(0x6050, 5);
    TableData t = ThreeByteColumns(2);
    t.enumeration = EnumerationRefData(0x6050);
    bool ok = false;
    gcTableTemplate* table = MakeTable(1, t, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(table->GetNumColumns(), 5);
    for (int slot = 0; slot < 5; ++slot) {
        // Slots 3 and 4 exist because the enumeration has five entries, but no column was authored
        // for them, so they are null.
        EXPECT_EQ(table->GetColumn(slot) != nullptr, slot < 3) << slot;
    }
    EXPECT_EQ(table->GetNumRows(), 2);
    EXPECT_EQ(table->GetNumVisibleRows(), 2);

    // The stream: C = 5, three present columns each followed by its data, then two empty slots.
    int bits = 0;
    std::vector<unsigned char> bytes = Stream(*table, &bits);
    cInStream in(bytes.data(), static_cast<int>(bytes.size()));
    int count = 0;
    in.Read(count, 32, true);
    EXPECT_EQ(count, 5);
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_TRUE(in.ReadBit()) << slot;
        // A separate column takes the data off the stream, which moves the position on to the next
        // presence bit and checks the cells on the way.
        auto* column = MakeColumn<gcTableColumnByte>();
        EXPECT_TRUE(column->Read(in));
        EXPECT_EQ(column->GetNumCells(), 2);
        EXPECT_EQ(column->Get(1), table->GetColumn(slot)->Get(1));
    }
    EXPECT_FALSE(in.ReadBit());
    EXPECT_FALSE(in.ReadBit());
    // Reading has to end exactly where writing did; a difference would mean that the format holds
    // something this test has not accounted for.
    EXPECT_EQ(in.GetPosition(), bits);

    // Five columns under three entries keep the first three.
    MakeIndexed(0x6051, 3);
    TableData five = ThreeByteColumns(2);
    five.columns.push_back(ByteColumn({1, 1}));
    five.columns.push_back(ByteColumn({1, 1}));
    five.enumeration = EnumerationRefData(0x6051);
    gcTableTemplate* cut = MakeTable(2, five, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(cut->GetNumColumns(), 3);
    EXPECT_EQ(cut->GetColumn(1)->Get(0), 7.0f);

    // An enumeration that does not resolve leaves no columns.
    TableData lost = ThreeByteColumns(2);
    // No enumeration is made under this number. The record itself is well formed, so the read
    // succeeds, but with no entries there are no slots.
    lost.enumeration = EnumerationRefData(0x6052);
    gcTableTemplate* none = MakeTable(3, lost, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(none->GetNumColumns(), 0);
}

TEST_F(gcTableTemplateTest, RowCounts)
{
    bool ok = false;
    gcTableTemplate* empty = MakeTable(1, ThreeByteColumns(0), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(empty->GetNumRows(), 0);
    EXPECT_EQ(empty->GetNumVisibleRows(), 0);
    // Its columns still travel on the stream.
    std::vector<unsigned char> bytes = Stream(*empty);
    cInStream in(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_TRUE(empty->Read(in));

    TableData negative = ThreeByteColumns(0);
    // The count is changed on data without rows, so the record holds no row numbers that a reader
    // would have to skip.
    negative.rowCount = -3;
    gcTableTemplate* table = MakeTable(2, negative, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(table->GetNumRows(), 0) << "a negative count reads as 0";

    TableData authored = ThreeByteColumns(3);
    authored.rows = {2, 0, 1};
    table = MakeTable(3, authored, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Order(*table), (std::vector<int>{2, 0, 1})) << "stored as authored";
}

TEST_F(gcTableTemplateTest, DamagedRecordsFail)
{
    struct Case
    {
        const char* what;
        void (*change)(TableData&);
    };
    // Each change makes the record claim something its data does not hold, or a version that is
    // refused. The lambdas capture nothing, so they convert to plain function pointers.
    const Case cases[] = {
        {"version 2", [](TableData& t) { t.version = 2; }},
        {"columns past the block", [](TableData& t) { t.columnCount = 1000; }},
        {"rows past the block", [](TableData& t) { t.rowCount = 0x10000000; }},
        {"a damaged column", [](TableData& t) { t.columns[0].count = 0x7FFFFFF0; }},
    };
    unsigned int low = 10;
    for (const Case& c : cases) {
        TableData t = ThreeByteColumns(2);
        c.change(t);
        // Starts as true, so a false afterwards was really set by the read.
        bool ok = true;
        gcTableTemplate* table = MakeTable(low++, t, &ok);
        // The last case is picked out by its function pointer, so it has to stay at index 3 when
        // cases are added.
        if (c.change == cases[3].change) {
            // A column that fails is no failure of the table: it keeps no cells.
            EXPECT_TRUE(ok) << c.what;
            ASSERT_NE(table->GetColumn(0), nullptr) << c.what;
            EXPECT_EQ(static_cast<gcTableColumnByte*>(table->GetColumn(0))->GetNumCells(), 0) << c.what;
            // Column 1 is intact, so the reader found the end of the damaged column although its
            // stated cell count was far too large.
            EXPECT_EQ(table->GetColumn(1)->Get(1), 7.0f) << c.what;
            continue;
        }
        EXPECT_FALSE(ok) << c.what;
        EXPECT_EQ(table->GetNumRows(), 0) << c.what;
    }
}

TEST_F(gcTableTemplateTest, ARefusedReadLeavesTheTableAsItWas)
{
    MakeIndexed(0x6070, 4);
    struct Case
    {
        const char* what;
        void (*change)(TableData&);
    };
    // The record below carries two rows, so a count of 3 is wrong by just one row. The count
    // 0x7FFFFFFF is the largest int, where a size computed in 32 bits would wrap and could look
    // small enough.
    const Case cases[] = {
        {"version 2", [](TableData& t) { t.version = 2; }},
        {"rows past the block", [](TableData& t) { t.rowCount = 3; }},
        {"the largest row count", [](TableData& t) { t.rowCount = 0x7FFFFFFF; }},
        {"columns past the block", [](TableData& t) { t.columnCount = 1000; }},
    };
    unsigned int low = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gcTableTemplate* table = MakeTable(low++, ThreeByteColumns(4));
        // Gives the table a state that no plain read of this data would produce: order 3, 1, 2, 3
        // with one visible row. Rebuilding the table from its original data would therefore be
        // noticed.
        table->m_rowOrder[0] = 3;
        table->m_nVisibleRows = 1;
        const gcEnumeration* enumeration = table->m_hColumnEnumeration.Get();
        ASSERT_NE(enumeration, nullptr);
        const gcTableColumn* first = table->GetColumn(0);

        // Another enumeration, other columns and fewer rows, refused.
        TableData again = ThreeByteColumns(2);
        again.columns = {ByteColumn({1, 2}), ByteColumn({3, 4})};
        // This enumeration does resolve and has four entries. If any of it were applied before the
        // record is known to be good, the table would change its enumeration or its number of
        // columns.
        again.enumeration = EnumerationRefData(0x6070);
        c.change(again);
        EXPECT_FALSE(ReadInto(*table, [&](snowtools::ChunkFileWriter& w) { snowtools::WriteTableBlock(w, again); }));
        EXPECT_EQ(table->m_hColumnEnumeration.Get(), enumeration);
        ASSERT_EQ(table->GetNumColumns(), 3);
        // The address is compared as well as the cells: the column must be the same object, not an
        // equal one made anew.
        EXPECT_EQ(table->GetColumn(0), first);
        EXPECT_EQ(table->GetColumn(0)->Get(0), 10.0f);
        EXPECT_EQ(table->GetColumn(1)->Get(3), 7.0f);
        EXPECT_EQ(table->GetNumRows(), 4);
        EXPECT_EQ(Order(*table, 4), (std::vector<int>{3, 1, 2, 3}));
        EXPECT_EQ(table->GetNumVisibleRows(), 1);
    }
}

TEST_F(gcTableTemplateTest, StreamReadStopsAtAMismatch)
{
    MakeIndexed(0x6060, 4);
    TableData four = ThreeByteColumns(2);
    four.columns.push_back(ByteColumn({1, 2}));
    four.enumeration = EnumerationRefData(0x6060);
    gcTableTemplate* wide = MakeTable(1, four);
    gcTableTemplate* narrow = MakeTable(2, ThreeByteColumns(2));
    // Marks the cell so that a write by the refused read would show, since the wide table holds 10
    // there.
    narrow->GetColumn(0)->Set(0, 99.0f);

    std::vector<unsigned char> bytes = Stream(*wide);
    cInStream in(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_FALSE(narrow->Read(in));
    // The count takes 33 bits as it is stored here. The read stops once it finds 4 where the table
    // has 3 columns, before the first presence bit.
    EXPECT_EQ(in.GetPosition(), 33) << "nothing read beyond the count";
    EXPECT_EQ(narrow->GetColumn(0)->Get(0), 99.0f);

    // The second presence bit is 0 where this table has a column: the first column has read.
    MakeIndexed(0x6061, 3);
    TableData gap = ThreeByteColumns(2);
    gap.columns[1] = snowtools::EmptyColumnSlot();
    gap.enumeration = EnumerationRefData(0x6061);
    gcTableTemplate* holed = MakeTable(3, gap);
    // Differs from the 99 in the narrow table, so the check below shows that column 0 was taken
    // from the stream before the gap in slot 1 stopped the read. Callers cannot expect a failed
    // stream read to leave the table unchanged.
    holed->GetColumn(0)->Set(0, 42.0f);
    bytes = Stream(*holed);
    cInStream second(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_FALSE(narrow->Read(second));
    EXPECT_EQ(narrow->GetColumn(0)->Get(0), 42.0f);

    // A column whose contents fail stops the table too.
    std::vector<unsigned char> damaged(8);
    cOutStream out(damaged.data(), static_cast<int>(damaged.size()));
    // The count 3 and the set presence bit agree with the table, so the read gets as far as the
    // contents of the first column.
    out.Write(3, 32, true);
    out.Write(1u, 1, false);
    out.Write(5000, 32, true);
    cInStream third(damaged.data(), static_cast<int>(damaged.size()));
    EXPECT_FALSE(narrow->Read(third));

    // A whole stream reads back.
    gcTableTemplate* copy = MakeTable(4, ThreeByteColumns(2));
    bytes = Stream(*narrow);
    cInStream whole(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_TRUE(copy->Read(whole));
    // The value 42 came into the narrow table with the stream that stopped halfway, and the failed
    // read after it did not disturb the cell.
    EXPECT_EQ(copy->GetColumn(0)->Get(0), 42.0f);
}

TEST_F(gcTableTemplateTest, ProfileStopsAtATableThatFails)
{
    gcTableTemplate* first = MakeTable(1, ThreeByteColumns(2));
    gcTableTemplate* second = MakeTable(2, ThreeByteColumns(2));
    // The second table alone is marked, so its cell tells whether a read got as far as the second
    // table: 77 if it did, 10 if not.
    second->GetColumn(0)->Set(0, 77.0f);
    cArray<cHandleT<gcTableTemplate>> written;
    ASSERT_TRUE(written.SetSize(2, cHandleT<gcTableTemplate>()));
    written[0] = cHandleT<gcTableTemplate>(first);
    written[1] = cHandleT<gcTableTemplate>(second);
    std::vector<unsigned char> buffer(256);
    cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
    gcProfile::WriteTables(out, written);

    // Read into tables where the first has another shape: the second is not reached.
    MakeIndexed(0x6070, 2);
    TableData two = ThreeByteColumns(2);
    // With two columns and two enumeration entries this table refuses a stream that states three
    // columns.
    two.columns.pop_back();
    two.enumeration = EnumerationRefData(0x6070);
    gcTableTemplate* other = MakeTable(3, two);
    gcTableTemplate* target = MakeTable(4, ThreeByteColumns(2));
    cArray<cHandleT<gcTableTemplate>> read;
    ASSERT_TRUE(read.SetSize(2, cHandleT<gcTableTemplate>()));
    read[0] = cHandleT<gcTableTemplate>(other);
    read[1] = cHandleT<gcTableTemplate>(target);
    cInStream in(buffer.data(), static_cast<int>(buffer.size()));
    // The tables follow one another without a way to skip one, so after a mismatch the start of
    // the second is unknown and the whole read has to fail.
    EXPECT_FALSE(gcProfile::ReadTables(in, read)) << "what follows the tables cannot be found";
    EXPECT_EQ(target->GetColumn(0)->Get(0), 10.0f);

    read[0] = cHandleT<gcTableTemplate>(MakeTable(5, ThreeByteColumns(2)));
    // A new stream over the same bytes, because the failed read has already moved the first one
    // on.
    cInStream again(buffer.data(), static_cast<int>(buffer.size()));
    EXPECT_TRUE(gcProfile::ReadTables(again, read));
    EXPECT_EQ(target->GetColumn(0)->Get(0), 77.0f);
}

TEST_F(gcTableTemplateTest, ResetShowsEveryRowAndKeepsTheOrder)
{
    gcTableTemplate* table = MakeTable(1, ThreeByteColumns(4));
    Query(*table, Keys({0}, {-1}),
          Event({snowtools::ReturnObject(snowtools::BinaryObject(2, xWrite::Arg(0), snowtools::NumberObject(2)))}));
    // The filter leaves rows 0 and 1, whose cells are 10 and 11, so downward they come as 1, 0.
    EXPECT_EQ(Order(*table), (std::vector<int>{1, 0}));
    table->Reset(nullptr, false);
    EXPECT_EQ(table->GetNumVisibleRows(), 4);
    // Reset raises the visible count and nothing else: the sorted rows 1, 0 stay in front, and
    // positions 2 and 3 still hold the authored 2 and 3.
    EXPECT_EQ(Order(*table), (std::vector<int>{1, 0, 2, 3}));
}

TEST_F(gcTableTemplateTest, CopiesAndVisits)
{
    gcTableTemplate* source = MakeTable(1, ThreeByteColumns(3));
    Query(*source, Keys({0}, {-1}));
    // Starts with one row, so the copy has to grow the row order and the cells as well as
    // overwrite them.
    gcTableTemplate* copy = MakeTable(2, ThreeByteColumns(1));
    copy->AssignCopy(source);
    EXPECT_EQ(copy->GetNumColumns(), 3);
    EXPECT_EQ(Order(*copy), (std::vector<int>{2, 1, 0}));
    ASSERT_NE(copy->GetColumn(0), source->GetColumn(0));
    // Each copied column has to name the new table as its owner; one that still pointed at the
    // source would depend on another table's lifetime.
    EXPECT_EQ(copy->GetColumn(0)->GetOwner(), copy);
    source->GetColumn(0)->Set(0, 1.0f);
    EXPECT_EQ(copy->GetColumn(0)->Get(0), 10.0f) << "cells are deep copies";
    // The enumeration is shared by handle, unlike the columns, which are duplicated.
    EXPECT_EQ(copy->m_hColumnEnumeration, source->m_hColumnEnumeration);

    cObject* thing = MakeEnumeration(90);
    copy->AssignCopy(thing);
    EXPECT_EQ(copy->GetNumColumns(), 3) << "another class copies nothing";

    tVisits visits = Visit(*source);
    // Gives the object that reported the visit, or null if there was none, so a reference that was
    // not visited fails the comparison with source.
    auto named = [&](const cBase* object) {
        for (const auto& [referrer, visited] : visits) {
            if (visited == object) {
                return referrer;
            }
        }
        // The cast gives this return the same type as the one in the loop, which a lambda without
        // a stated return type requires.
        return static_cast<cBase*>(nullptr);
    };
    EXPECT_EQ(named(source->m_hColumnEnumeration.Get()), source);
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(named(source->GetColumn(slot)), source) << slot;
    }
}
