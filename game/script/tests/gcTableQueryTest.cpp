/*
 * Checks which rows a query on a script table shows and in what order. A test builds a table from
 * column data, runs Query with key columns, directions and up to three hooked events (row filter,
 * result filter, compare event), then reads back the row order and the visible count. The expected
 * orders rest on a query starting from rows 0, 1, 2 and so on, whatever order was stored before,
 * and on the exact moves of its sort when keys tie. Static state such as tProbe::s_evaluations and
 * gcEvent::s_nEnableEvents outlives a query, so tests that depend on it reset or restore it.
 */
#include "game/script/tables/gcTableTemplateRowCompare.h"
#include "game/script/tests/TableTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <tuple>

namespace {

using snowtools::TableColumnData;
using snowtools::TableData;

// A table of the given columns; its rows are authored in reverse so that a query's own order shows.
TableData Columns(const std::vector<TableColumnData>& columns)
{
    TableData t;
    t.columns = columns;
    // The row count comes from column 0 alone, from whichever of its two lists is longer, so the
    // other columns must be given the same length. Without columns the table has no rows.
    const std::size_t rows = columns.empty() ? 0 : std::max(columns[0].numbers.size(), columns[0].rows.size());
    for (std::size_t i = 0; i < rows; ++i) {
        // Three rows are stored as 2, 1, 0. An order left over from the authored data therefore
        // cannot pass for the 0, 1, 2 that a query starts from.
        t.rows.push_back(static_cast<int32_t>(rows - 1 - i));
    }
    return t;
}

// The rows in index order, 0 to n - 1. n must not be negative, because the cast to size_t would
// turn it into a huge length.
std::vector<int> Range(int n)
{
    std::vector<int> rows(static_cast<std::size_t>(n));
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
}

} // namespace

class gcTableQueryTest : public TableTest
{
protected:
    // Rows of one byte column holding cells.
    gcTableTemplate* Bytes(unsigned int low, const std::vector<double>& cells)
    {
        // The loops below count low up so that each table they make gets its own number.
        return MakeTable(low, Columns({snowtools::ByteColumn(cells)}));
    }
};

TEST_F(gcTableQueryTest, ATableWithoutRowsIsLeftAlone)
{
    gcTableTemplate* table = MakeTable(1, Columns({snowtools::ByteColumn({})}));
    int runs = 0;
    // The comma expression counts the run and still answers 1.0, the answer that keeps a row.
    gcEvent* filter = HookEvent([&](const gcEventStackData&, const gcEventParams&) { return ++runs, 1.0f; });
    // One hook serves as row filter, result filter and compare event, so a run of any of them
    // would raise the counter. Zero evaluations shows that the key values are not looked at either
    // when there is nothing to order.
    Query(*table, Keys({0}, {1}), filter, filter, filter);
    EXPECT_EQ(tProbe::s_evaluations, 0);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(table->GetNumVisibleRows(), 0);
}

// The expected orders are those of a sort that, on ties, swaps the first row of the range with the
// last and then shortens the range by one: 0, 1, 2 becomes 2, 1, 0 and then 1, 2, 0. Another
// sorting method could order ties differently and break these numbers, although its result would
// be just as well sorted.
TEST_F(gcTableQueryTest, WithoutKeysEveryRowStaysInTheSelectionSortsOrder)
{
    // All rows compare equal, yet the selection sort still moves short ranges; long ones stay.
    const std::pair<int, std::vector<int>> cases[] = {
        {1, {0}},
        {2, {1, 0}},
        {3, {1, 2, 0}},
        {9, Range(9)},
    };
    unsigned int low = 1;
    for (const auto& [rows, order] : cases) {
        gcTableTemplate* table = Bytes(low++, std::vector<double>(static_cast<std::size_t>(rows), 5));
        // None of the three pairs makes a key: the first has direction 0, the second names slot 9
        // in a table of one column, and the third has NAN for its direction.
        Query(*table, Keys({0, 9, 0}, {0, 1, NAN}));
        EXPECT_EQ(Order(*table), order) << rows << " rows";
    }
}

// The direction of a pair is evaluated before its column, and the column only if the direction
// counts. A used pair thus costs two evaluations and a pair with a direction such as 0.4 costs
// one, which is how the evaluation counts tell a skipped column from one that was read and
// rejected.
TEST_F(gcTableQueryTest, DirectionsAndKeys)
{
    // Sorted upward the cells are 0, 10, 20, 30, 40, found in rows 4, 1, 2, 0, 3. The cells all
    // differ, so a working key leaves no ties and the order is fully determined.
    const std::vector<double> cells = {30, 10, 20, 40, 0};
    struct Case
    {
        const char* what;
        std::vector<float> columns;
        std::vector<float> directions;
        std::vector<int> order;
        int evaluations;
    };
    // Directions are cut to whole numbers, so -0.9 becomes 0 and the rows end in the tie order 1,
    // 2, 3, 4, 0. The values of 3e9 lie outside the range of int, where a plain cast is undefined;
    // clamping keeps their sign and so the direction. Slots 1 and -1 cost two evaluations each
    // before they are found to be outside the table, hence 6 for three pairs.
    const Case cases[] = {
        {"ascending", {0}, {1}, {4, 1, 2, 0, 3}, 2},
        {"2 ascends like 1", {0}, {2}, {4, 1, 2, 0, 3}, 2},
        {"-1 descends", {0}, {-1}, {3, 0, 2, 1, 4}, 2},
        {"-0.9 is no key", {0}, {-0.9f}, {1, 2, 3, 4, 0}, 1},
        {"0.4 is no key, its column not evaluated", {0, 0}, {0.4f, -1}, {3, 0, 2, 1, 4}, 3},
        {"a slot outside the table", {1, -1, 0}, {1, 1, -1}, {3, 0, 2, 1, 4}, 6},
        {"a column truncated toward zero", {0.9f}, {-1}, {3, 0, 2, 1, 4}, 2},
        {"the direction saturates", {0}, {-3e9f}, {3, 0, 2, 1, 4}, 2},
        {"the direction saturates upward", {0}, {3e9f}, {4, 1, 2, 0, 3}, 2},
        {"an empty column makes no key", {NAN, 0}, {1, -1}, {3, 0, 2, 1, 4}, 3},
        {"lists pair up to the shorter", {0, 0}, {-1}, {3, 0, 2, 1, 4}, 2},
    };
    unsigned int low = 1;
    for (const Case& c : cases) {
        gcTableTemplate* table = Bytes(low++, cells);
        // The counter is static and would otherwise carry the evaluations of the previous case
        // into this one.
        tProbe::s_evaluations = 0;
        Query(*table, Keys(c.columns, c.directions));
        EXPECT_EQ(Order(*table), c.order) << c.what;
        EXPECT_EQ(tProbe::s_evaluations, c.evaluations) << c.what;
    }
}

// Upward on the bytes, rows 1 and 3 (byte 0) come before rows 0 and 2 (byte 1). Downward on the
// shorts, 7 precedes 6 and 5 precedes -4, which gives 3, 1, 0, 2. Flipping both directions gives
// the exact reverse because no two rows agree in both columns.
TEST_F(gcTableQueryTest, ASecondKeyBreaksTies)
{
    gcTableTemplate* table =
        MakeTable(1, Columns({snowtools::ByteColumn({1, 0, 1, 0}), snowtools::ShortColumn({5, 6, -4, 7})}));
    Query(*table, Keys({0, 1}, {1, -1}));
    EXPECT_EQ(Order(*table), (std::vector<int>{3, 1, 0, 2}));
    Query(*table, Keys({0, 1}, {-1, 1}));
    EXPECT_EQ(Order(*table), (std::vector<int>{2, 0, 1, 3}));
}

TEST_F(gcTableQueryTest, AtMostAHundredKeys)
{
    // A hundred keys on a column of equal cells, then one that would order the rows.
    gcTableTemplate* table =
        MakeTable(1, Columns({snowtools::ByteColumn({5, 5, 5}), snowtools::ByteColumn({0, 1, 2})}));
    std::vector<float> columns(100, 0.0f);
    std::vector<float> directions(100, 1.0f);
    // Entry 101 would sort column 1 downward and give 2, 1, 0. If it is ignored, all keys tie and
    // three rows end as 1, 2, 0.
    columns.push_back(1);
    directions.push_back(-1);
    tProbe::s_evaluations = 0;
    Query(*table, Keys(columns, directions));
    EXPECT_EQ(Order(*table), (std::vector<int>{1, 2, 0})) << "the 101st key is not used";
    EXPECT_EQ(tProbe::s_evaluations, 200) << "nor evaluated";

    // Dropping one of the tied keys moves the deciding key from place 101 to place 100, the last
    // one that still counts. The two halves together pin the limit from both sides.
    columns.erase(columns.begin());
    directions.erase(directions.begin());
    Query(*table, Keys(columns, directions));
    EXPECT_EQ(Order(*table), (std::vector<int>{2, 1, 0})) << "the 100th key is";

    // The same limit on the compare object itself. Slot 1 exists in this table and the direction
    // is valid, so the refusal after the loop is due to the full key list, and the count must stay
    // at the limit.
    gcTableTemplateRowCompare compare(table, nullptr, nullptr);
    for (int i = 0; i < gcTableTemplateRowCompare::kMaxKeys; ++i) {
        EXPECT_TRUE(compare.AddKey(0, 1));
    }
    EXPECT_FALSE(compare.AddKey(1, 1));
    EXPECT_EQ(compare.GetNumKeys(), gcTableTemplateRowCompare::kMaxKeys);
}

TEST_F(gcTableQueryTest, RowFilter)
{
    gcTableTemplate* table = Bytes(1, {9, 8, 7, 6, 5});
    // Leaves a known full order, 4, 3, 2, 1, 0, in the table, so that the next query shows which
    // positions it writes and which it leaves.
    Query(*table, Keys({0}, {1}));
    ASSERT_EQ(Order(*table, 5), (std::vector<int>{4, 3, 2, 1, 0}));

    std::vector<float> seen;
    gcEvent* filter = HookEvent([&](const gcEventStackData& data, const gcEventParams&) {
        seen.push_back(data.fArg[0]);
        // For a row filter the row number is the sole argument; the other three slots are expected
        // to be zero.
        EXPECT_EQ(data.fArg[1] + data.fArg[2] + data.fArg[3], 0.0f);
        return data.fArg[0] == 2.0f || data.fArg[0] == 0.0f ? 1.0f : 0.0f;
    });
    Query(*table, Keys({}, {}), filter);
    // The filter is asked in index order, although the table held the rows in reverse at that
    // moment.
    EXPECT_EQ(seen, (std::vector<float>{0, 1, 2, 3, 4}));
    EXPECT_EQ(table->GetNumVisibleRows(), 2);
    // Rows 0 and 2 are kept and, as a tie of two, swapped to 2, 0. Positions 2 to 4 lie past the
    // visible count and still hold 2, 1, 0 from the first query.
    EXPECT_EQ(Order(*table, 5), (std::vector<int>{2, 0, 2, 1, 0})) << "the others keep their earlier contents";

    // A result that is not a number keeps the row.
    gcEvent* odd = HookEvent([](const gcEventStackData& data, const gcEventParams&) {
        // NAN is unequal to 0, so it keeps the row, whereas a test for a result above 0 would drop
        // it. Rows 1 and 3 hold 8 and 6, and downward they come as 1, 3.
        return static_cast<int>(data.fArg[0]) % 2 == 1 ? NAN : 0.0f;
    });
    Query(*table, Keys({0}, {-1}), odd);
    EXPECT_EQ(Order(*table), (std::vector<int>{1, 3}));
}

TEST_F(gcTableQueryTest, AQueryInsideAFilterLeavesTheOuterResultInTheTable)
{
    // A filter may query the table it filters (it is the events' second object): the inner query
    // shows every row, and the outer one goes on from the rows it kept itself, never past the table.
    gcTableTemplate* table = Bytes(1, {9, 8, 7});
    int inner = 0;
    gcEvent* nested = HookEvent([&](const gcEventStackData&, const gcEventParams&) {
        // Just the first call queries. At that point the outer query has not yet kept a row, while
        // the inner one sets the visible count to 3; an outer query that appended at that count
        // would write past the three rows.
        if (inner++ == 0) {
            Query(*table, Keys({}, {}));
        }
        return 1.0f;
    });
    Query(*table, Keys({0}, {1}), nested);
    EXPECT_EQ(table->GetNumVisibleRows(), 3);
    EXPECT_EQ(Order(*table), (std::vector<int>{2, 1, 0}));
}

TEST_F(gcTableQueryTest, AQueryInsideAFilterDoesNotChangeTheRowsTheOuterQueryKeeps)
{
    // A filter that queries the table it filters, in another order: the outer query's result is the
    // one it gives without that inner query, not a mix of its rows and the inner query's.
    gcTableTemplate* table = Bytes(1, {9, 8, 7});
    bool nested = false;
    std::vector<int> alone;

    // The row filter drops row 1 and queries at that row.
    gcEvent* rowFilter = HookEvent([&](const gcEventStackData& data, const gcEventParams&) {
        // Rows 0 and 2 are kept without a nested query. Row 1 is the interesting moment: row 0 is
        // already kept and row 2 is still to come.
        if (data.fArg[0] != 1.0f) {
            return 1.0f;
        }
        if (nested) {
            // This leaves 2, 1, 0 in the table. If the outer query held its kept rows only there,
            // its row 0 would have become row 2, and adding row 2 would give the same row twice.
            Query(*table, Keys({0}, {1}));
        }
        return 0.0f;
    });
    Query(*table, Keys({}, {}), rowFilter);
    // The result without a nested query serves as the expected value for the run with one, so the
    // comparison does not depend on how ties are ordered.
    alone = Order(*table);
    ASSERT_EQ(alone.size(), 2u);
    nested = true;
    Query(*table, Keys({}, {}), rowFilter);
    EXPECT_EQ(Order(*table), alone);

    // The result filter keeps every sorted row and queries at the first one.
    bool first = true;
    gcEvent* resultFilter = HookEvent([&](const gcEventStackData&, const gcEventParams&) {
        // The flag first is used up only while nested is on, so the earlier run without nesting
        // leaves it set for the run that needs it.
        if (nested && first) {
            first = false;
            // A query without keys would leave the tie order 1, 2, 0 in the table, which differs
            // from the outer order 2, 1, 0. Had the outer query read its sorted rows from the
            // table, rows of that other order would follow.
            Query(*table, Keys({}, {}));
        }
        return 1.0f;
    });
    nested = false;
    Query(*table, Keys({0}, {1}), nullptr, resultFilter);
    alone = Order(*table);
    ASSERT_EQ(alone, (std::vector<int>{2, 1, 0}));
    nested = true;
    Query(*table, Keys({0}, {1}), nullptr, resultFilter);
    EXPECT_EQ(Order(*table), alone);
}

TEST_F(gcTableQueryTest, ResultFilterRunsOnTheSortedRows)
{
    gcTableTemplate* table = Bytes(1, {9, 8, 7, 6, 5});
    std::vector<float> seen;
    gcEvent* filter = HookEvent([&](const gcEventStackData& data, const gcEventParams&) {
        seen.push_back(data.fArg[0]);
        // The row is recorded before the size is tested, so the size is 1 during the first call
        // and only that call answers 0. This makes the answer depend on the order of calls, not on
        // the row.
        return seen.size() == 1 ? 0.0f : 1.0f;
    });
    Query(*table, Keys({0}, {1}), nullptr, filter);
    EXPECT_EQ(seen, (std::vector<float>{4, 3, 2, 1, 0}));
    // Dropping row 4 moves the other rows up one place without sorting them again.
    EXPECT_EQ(Order(*table), (std::vector<int>{3, 2, 1, 0})) << "the first sorted row dropped";
}

TEST_F(gcTableQueryTest, CompareEvent)
{
    gcTableTemplate* table =
        MakeTable(1, Columns({snowtools::ByteColumn({3, 1, 2}), snowtools::ByteColumn({0, 0, 0})}));
    // An event that answers 0.0 makes every row equal, whatever the columns hold.
    gcEvent* equal = HookEvent([](const gcEventStackData&, const gcEventParams&) { return 0.0f; });
    Query(*table, Keys({0}, {1}), nullptr, nullptr, equal);
    EXPECT_EQ(Order(*table), (std::vector<int>{1, 2, 0}));

    // Its arguments: the key's slot, the two rows and the column's own answer; its result decides.
    bool argumentsAgree = true;
    gcEvent* reverse = HookEvent([&](const gcEventStackData& data, const gcEventParams&) {
        const gcTableColumn* column = table->GetColumn(static_cast<int>(data.fArg[0]));
        argumentsAgree = argumentsAgree && data.fArg[0] == 0.0f && column != nullptr &&
                         data.fArg[3] == static_cast<float>(column->Compare(static_cast<int>(data.fArg[1]),
                                                                            static_cast<int>(data.fArg[2])));
        // Turning the sign makes an upward key order the cells 3, 2, 1, which are rows 0, 2, 1.
        // The fraction shows that the result need not be -1, 0 or 1.
        return -2.5f * data.fArg[3];
    });
    Query(*table, Keys({0}, {1}), nullptr, nullptr, reverse);
    EXPECT_TRUE(argumentsAgree);
    EXPECT_EQ(Order(*table), (std::vector<int>{0, 2, 1}));

    // One result row never compares.
    int runs = 0;
    gcEvent* counted = HookEvent([&](const gcEventStackData&, const gcEventParams&) { return ++runs, 1.0f; });
    gcEvent* one = HookEvent(
        [](const gcEventStackData& data, const gcEventParams&) { return data.fArg[0] == 1.0f ? 1.0f : 0.0f; });
    // The row filter leaves row 1 alone, so there is no second row to compare it with.
    Query(*table, Keys({0}, {1}), one, nullptr, counted);
    EXPECT_EQ(Order(*table), (std::vector<int>{1}));
    EXPECT_EQ(runs, 0);
}

TEST_F(gcTableQueryTest, EventsWhileDisabled)
{
    gcTableTemplate* table = Bytes(1, {3, 1, 2});
    gcEvent* keep = HookEvent([](const gcEventStackData&, const gcEventParams&) { return 1.0f; });
    gcEvent* reverse = HookEvent([](const gcEventStackData& data, const gcEventParams&) { return -data.fArg[3]; });
    // The counter is shared by the whole program, so it has to be raised again before this test
    // ends. The results are stored in locals and checked afterwards, with events enabled once
    // more.
    --gcEvent::s_nEnableEvents;
    // With events running, the negated answer would order the rows 0, 2, 1.
    Query(*table, Keys({0}, {1}), nullptr, nullptr, reverse);
    const std::vector<int> unsorted = Order(*table);
    Query(*table, Keys({0}, {1}), keep);
    const int filtered = table->GetNumVisibleRows();
    ++gcEvent::s_nEnableEvents;
    EXPECT_EQ(unsorted, (std::vector<int>{1, 2, 0})) << "a compare event gives 0: all rows equal";
    EXPECT_EQ(filtered, 0) << "a row filter keeps nothing";
}

TEST_F(gcTableQueryTest, EventsSeeTheTableAsTheirSecondObject)
{
    gcTableTemplate* table = Bytes(1, {3, 1, 2});
    // Any object that is not the table would do here; it only has to be recognisable in the
    // recorded parameters.
    cObject* initiator = MakeEnumeration(77);
    std::vector<std::pair<cBase*, cBase*>> seen;
    gcEvent* filter = HookEvent([&](const gcEventStackData&, const gcEventParams& params) {
        seen.emplace_back(params.pObject[0], params.pObject[1]);
        return 1.0f;
    });

    // Outside any run: no objects but the table.
    Query(*table, Keys({}, {}), filter);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_pair(static_cast<cBase*>(nullptr), static_cast<cBase*>(table)));

    // Inside a run: the running frame's parameters, the table in place of the second object.
    seen.clear();
    m_params.pObject[0] = initiator;
    // The second object is set to something other than the table, so the test can see both that
    // the filter gets the table in its place and that this record still holds the initiator
    // afterwards. The query must therefore work on a copy of the parameters.
    m_params.pObject[1] = initiator;
    gcEvent* outer = HookEvent([&](const gcEventStackData&, const gcEventParams&) {
        Query(*table, Keys({}, {}), filter);
        return 0.0f;
    });
    outer->Run(m_params, m_data);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2], std::make_pair(static_cast<cBase*>(initiator), static_cast<cBase*>(table)));
    EXPECT_EQ(m_params.pObject[1], initiator) << "the running frame's record is not changed";
}

// Random tables against std::sort by the same keys: the result is a permutation of the rows whose
// keys come in the same order (rows with equal keys may come in any order).
TEST_F(gcTableQueryTest, OrdersAsAStandardSortByTheSameKeys)
{
    // The fixed seed makes the generator give the same numbers on each run, so a failure can be
    // repeated.
    std::mt19937 random(102);
    for (int rows : {1000, 3000, 10000}) {
        for (int keyCount = 1; keyCount <= 3; ++keyCount) {
            // Built by code in a pool of its own: the fixtures' pool is too small for these.
            tPool big("TableOracle", 0x800000);
            // The table is put together by hand, without a record: four column slots, then a
            // column of each kind with the table as its owner, then cells. The row order needs its
            // full size but no real content, since the query fills it.
            auto* table = new (&big.pool) gcTableTemplate(nullptr);
            ASSERT_TRUE(table->m_columns.SetSize(4));
            auto* bytes = static_cast<gcTableColumnByte*>(gcTableColumnByte::New(&big.pool, table));
            auto* shorts = static_cast<gcTableColumnShort*>(gcTableColumnShort::New(&big.pool, table));
            auto* floats = static_cast<gcTableColumnFloat*>(gcTableColumnFloat::New(&big.pool, table));
            auto* guids = static_cast<gcTableColumnGUID*>(gcTableColumnGUID::New(&big.pool, table));
            table->m_columns[0] = bytes;
            table->m_columns[1] = shorts;
            table->m_columns[2] = floats;
            table->m_columns[3] = guids;
            for (gcTableColumn* column : {static_cast<gcTableColumn*>(bytes), static_cast<gcTableColumn*>(shorts),
                                          static_cast<gcTableColumn*>(floats), static_cast<gcTableColumn*>(guids)}) {
                column->SetSize(rows);
            }
            ASSERT_TRUE(table->m_rowOrder.SetSize(rows, 0));
            std::uniform_int_distribution<int> small(0, 5);
            std::uniform_int_distribution<int> wide(-30000, 30000);
            for (int r = 0; r < rows; ++r) {
                bytes->Set(r, static_cast<float>(small(random)));
                // A single key gets a wide spread with few ties. With more keys the division
                // leaves only -30 to 30, so ties are common and the later keys get to decide.
                shorts->Set(r, static_cast<float>(wide(random) / (keyCount == 1 ? 1 : 1000)));
                floats->Set(r, static_cast<float>(small(random)) * 0.5f);
                guids->m_cells[r] =
                    cGUID(static_cast<unsigned int>(small(random)), static_cast<unsigned int>(random()));
            }
            std::vector<float> columns, directions;
            std::uniform_int_distribution<int> slot(0, 3);
            for (int k = 0; k < keyCount; ++k) {
                columns.push_back(static_cast<float>(slot(random)));
                // -2 stands for a downward key and checks again that the size of a direction does
                // not matter. A slot may be drawn twice; the second key on it then never decides,
                // as the first has already found the cells equal.
                directions.push_back(random() % 2 == 0 ? 1.0f : -2.0f);
            }
            Query(*table, Keys(columns, directions));

            // Equal rows must answer false, since std::sort needs a strict order. For a downward
            // key with v = -1 the line compares true with false and gives false, so the smaller
            // cell does not come first.
            auto less = [&](int a, int b) {
                for (std::size_t k = 0; k < columns.size(); ++k) {
                    const int v = table->GetColumn(static_cast<int>(columns[k]))->Compare(a, b);
                    if (v != 0) {
                        return (v < 0) == (directions[k] > 0);
                    }
                }
                return false;
            };
            std::vector<int> result = Order(*table);
            ASSERT_EQ(static_cast<int>(result.size()), rows);
            std::vector<int> sortedRows = result;
            std::sort(sortedRows.begin(), sortedRows.end());
            ASSERT_EQ(sortedRows, Range(rows)) << "a permutation";
            // Checking neighbours is enough: less is a strict weak order, so if no row is less
            // than the one before it, the whole result is sorted.
            for (int p = 1; p < rows; ++p) {
                ASSERT_FALSE(less(result[static_cast<std::size_t>(p)], result[static_cast<std::size_t>(p - 1)]))
                    << rows << " rows, " << keyCount << " keys, position " << p;
            }
            std::vector<int> expected = Range(rows);
            std::sort(expected.begin(), expected.end(), less);
            for (int p = 0; p < rows; ++p) {
                const int a = result[static_cast<std::size_t>(p)];
                const int b = expected[static_cast<std::size_t>(p)];
                // std::sort does not keep tied rows in their original order, so the row numbers
                // may differ. Neither row being less than the other means that both have the same
                // keys.
                ASSERT_TRUE(!less(a, b) && !less(b, a)) << "the same keys at position " << p;
            }
            // The table lives in big, so it has to go before the pool is destroyed at the end of
            // this pass.
            delete table;
        }
    }
}
