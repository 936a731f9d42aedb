/*
 * Puts a table in a known row order, runs a gcDoTableQuery read from a written record on it, and
 * compares the order left in the table with one worked out by hand. Queries are described as
 * TableQueryData and evaluated while a tRun is alive. The table keeps its order from one query to
 * the next, so a query that must change nothing is checked against the result before it.
 */
#include "game/script/tables/gcDoTableQuery.h"
#include "game/script/tests/TableTestSupport.h"
#include "tools/testsupport/DataValueWriter.h"

#include <gtest/gtest.h>

namespace {

using snowtools::ChunkFileWriter;
using snowtools::NumberObject;
using snowtools::ScriptObject;
using snowtools::TableQueryData;

std::vector<ScriptObject> Numbers(const std::vector<float>& values)
{
    std::vector<ScriptObject> objects;
    for (float value : values) {
        objects.push_back(NumberObject(value));
    }
    return objects;
}

// A statement list returning whether the event's first argument is below limit.
std::vector<ScriptObject> RowsBelow(float limit)
{
    // Used as a filter, the event gets the row number as that argument, so a limit of 2 keeps rows
    // 0 and 1.
    return {
        snowtools::ReturnObject(snowtools::BinaryObject(2, snowtools::ValEventVarObject(0, 0), NumberObject(limit)))};
}

} // namespace

class gcDoTableQueryTest : public TableTest
{
protected:
    gcTableTemplate* Bytes(unsigned int low)
    {
        snowtools::TableData t;
        t.columns = {snowtools::ByteColumn({30, 10, 20, 40, 0})};
        // None of the expected results equals this starting order, so a query that leaves the
        // table untouched fails the check.
        t.rows = {4, 3, 2, 1, 0};
        return MakeTable(low, t);
    }

    // Reads the statement and evaluates it in a run; its result.
    float Run(const TableQueryData& q)
    {
        auto* statement = Read<gcDoTableQuery>(snowtools::TableQueryObject(q));
        EXPECT_NE(statement, nullptr);
        // The queries here are expected to return 1.0 even without a table, so -1.0 can only mean
        // that the record was not read.
        return statement != nullptr ? statement->Evaluate() : -1.0f;
    }
};

TEST_F(gcDoTableQueryTest, QueriesTheNamedTable)
{
    tRun run;
    gcTableTemplate* table = Bytes(1);
    struct Case
    {
        const char* what;
        std::vector<float> columns;
        std::vector<float> directions;
        std::vector<int> order;
    };
    // The column holds 30 10 20 40 0, so ascending order is 4 1 2 0 3 and descending order 3 0 2 1
    // 4. The order for equal rows comes from starting at 0 1 2 3 4 and swapping the front row into
    // the last open place on each pass: 4 1 2 3 0, then 3 1 2 4 0, 2 1 3 4 0 and 1 2 3 4 0.
    const Case cases[] = {
        // Every row stays a result row; all compare equal, so the selection sort's own moves show.
        {"no valid key", {3, -1}, {1, 1}, {1, 2, 3, 4, 0}},
        {"-1.0 reverses its key", {0}, {-1}, {3, 0, 2, 1, 4}},
        {"0.5 skips its key", {0, 0}, {0.5f, 1}, {4, 1, 2, 0, 3}},
    };
    for (const Case& c : cases) {
        TableQueryData q;
        q.table = TableRefData(1);
        q.columns = Numbers(c.columns);
        q.directions = Numbers(c.directions);
        EXPECT_EQ(Run(q), 1.0f) << c.what;
        EXPECT_EQ(Order(*table), c.order) << c.what;
    }

    // Without a table nothing happens, and the result is still 1.0.
    TableQueryData missing;
    // No table was made under 9. The order checked below is the one the last case left, with all
    // five rows, so neither the key nor the row filter has touched the other table.
    missing.table = TableRefData(9);
    missing.columns = Numbers({0});
    missing.directions = Numbers({1});
    missing.rowFilter = RowsBelow(2);
    EXPECT_EQ(Run(missing), 1.0f);
    EXPECT_EQ(Order(*table), (std::vector<int>{4, 1, 2, 0, 3}));
}

TEST_F(gcDoTableQueryTest, KeysBeyondTheDirectionsOrTheLimitAreNotUsed)
{
    tRun run;
    gcTableTemplate* table = MakeTable(1, [] {
        snowtools::TableData t;
        // Column 0 is equal in every row and column 1 differs in every row, so using a key on
        // column 1 would show in the order.
        t.columns = {snowtools::ByteColumn({5, 5, 5}), snowtools::ByteColumn({0, 1, 2})};
        t.rows = {0, 1, 2};
        return t;
    }());
    TableQueryData shorter;
    shorter.table = TableRefData(1);
    shorter.columns = {xWrite::Probe(0), xWrite::Probe(1)};
    shorter.directions = Numbers({1});
    // The counter is static and must be zeroed right before the run it measures.
    tProbe::s_evaluations = 0;
    Run(shorter);
    EXPECT_EQ(tProbe::s_evaluations, 1) << "no direction is read past its list";
    // Equal rows give 1 2 0 by the same swaps as above; a second key on column 1 would have given
    // 0 1 2.
    EXPECT_EQ(Order(*table), (std::vector<int>{1, 2, 0}));

    TableQueryData many;
    many.table = TableRefData(1);
    many.columns = Numbers(std::vector<float>(100, 0.0f));
    many.directions = Numbers(std::vector<float>(100, 1.0f));
    // The extra key would sort column 1 in reverse and give 2 1 0 if it were used.
    many.columns.push_back(NumberObject(1));
    many.directions.push_back(NumberObject(-1));
    Run(many);
    EXPECT_EQ(Order(*table), (std::vector<int>{1, 2, 0})) << "the 101st key is not used";
}

TEST_F(gcDoTableQueryTest, FiltersAndTheCompareEventByVersion)
{
    tRun run;
    gcTableTemplate* table = Bytes(1);
    TableQueryData q;
    q.table = TableRefData(1);
    q.columns = Numbers({0});
    q.directions = Numbers({1});
    // Tag 7 is logged whenever the event runs, and the returned 0 takes the place of the key's own
    // comparison.
    q.compare = {xWrite::Record(7), snowtools::ReturnObject(NumberObject(0))};

    // One result row is never sorted: the compare event does not run.
    q.rowFilter = RowsBelow(1);
    Run(q);
    EXPECT_EQ(Order(*table), (std::vector<int>{0}));
    EXPECT_TRUE(tRecord::s_log.empty());

    // The compare event makes every row equal.
    q.rowFilter = {};
    Run(q);
    // The key alone would give 4 1 2 0 3.
    EXPECT_EQ(Order(*table), (std::vector<int>{1, 2, 3, 4, 0}));
    EXPECT_FALSE(tRecord::s_log.empty());

    // Versions 1 and 2 name the table by a bare handle; version 1 has no compare event, so the reversing
    // one is not there. The result filter drops rows 3 and 4, keeping the sorted order.
    const std::vector<ScriptObject> reverse = {
        snowtools::ReturnObject(snowtools::BinaryObject(10, snowtools::ValEventVarObject(0, 3), NumberObject(-1)))};
    for (uint32_t version : {1u, 2u, 3u}) {
        TableQueryData old = q;
        old.version = version;
        old.compare = reverse;
        old.resultFilter = RowsBelow(3);
        Run(old);
        // Version 1 sorts ascending to 4 1 2 0 3, and dropping rows 3 and 4 leaves 1 2 0. The
        // later versions are reversed to 3 0 2 1 4, which leaves 0 2 1.
        const std::vector<int> expected = version == 1 ? std::vector<int>{1, 2, 0} : std::vector<int>{0, 2, 1};
        EXPECT_EQ(Order(*table), expected) << "version " << version;
    }
}

TEST_F(gcDoTableQueryTest, RecordFrameCopiesAndVisits)
{
    const snowtools::RefData table = TableRefData(1);
    auto fields = [table](ChunkFileWriter& w) {
        snowtools::WriteTableSelector(w, 7, table);
        snowtools::WriteObjectArray(w, {NumberObject(0)});
        snowtools::WriteObjectArray(w, {NumberObject(-1)});
        snowtools::WriteEventBlock(w, {});
        snowtools::WriteEventBlock(w, RowsBelow(2));
        snowtools::WriteEventBlock(w, {});
    };
    ExpectFrameRefusals(snowtools::kTableQueryTypeId, 3, snowtools::ScriptBase::kAction, fields);
    ExpectDisabledFlag(snowtools::kTableQueryTypeId, 3, fields);

    tRun run;
    gcTableTemplate* made = Bytes(1);
    TableQueryData q;
    q.table = table;
    q.columns = Numbers({0});
    q.directions = Numbers({-1});
    q.resultFilter = RowsBelow(2);
    auto* statement = Read<gcDoTableQuery>(snowtools::TableQueryObject(q));
    ASSERT_NE(statement, nullptr);
    const tVisits visits = Visit(*statement);
    bool sawTable = false;
    for (const auto& [referrer, object] : visits) {
        // The visit must reach the table itself through the statement's reference, not just the
        // expressions it owns.
        sawTable = sawTable || object == made;
    }
    EXPECT_TRUE(sawTable);
    ExpectCopyOutlivesSource(statement, [made](cBase* copy) {
        EXPECT_EQ(static_cast<gcDoTableQuery*>(copy)->Evaluate(), 1.0f);
        // Descending order is 3 0 2 1 4 and the result filter keeps rows below 2, so the copy must
        // carry the direction and the filter to give 0 1.
        EXPECT_EQ(Order(*made), (std::vector<int>{0, 1}));
    });
}
