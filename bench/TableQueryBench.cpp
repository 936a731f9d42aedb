// Table queries over 10^3 to 10^5 rows with one to three keys, with and without a compare event (one that
// returns the column's own comparison), beside std::sort of the same row indices with the same comparator.

#include "core/memory/cMemPool.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/statements/gcDoReturn.h"
#include "game/script/tables/gcTableColumn.h"
#include "game/script/tables/gcTableTemplate.h"
#include "game/script/tables/gcTableTemplateRowCompare.h"
#include "game/script/values/gcValEventVar.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

// Builds a three-column table of repeatable random rows, together with the same sort keys in two
// forms. The query takes them as script values in columns and directions, while Less reads
// keyColumns and keyDirections, so both benchmarks sort the same data into the same key order.
// Everything the constructor creates with placement new comes from the fixture's own pool. Each
// benchmark call builds a fresh Fixture before its timed loop, so setup is not measured.
struct Fixture
{
    Fixture(int rows, int keys, bool withEvent) : pool("TableQueryBench", 0x1000000, 0)
    {
        table = new (&pool) gcTableTemplate(nullptr);
        table->m_columns.SetSize(3);
        auto* bytes = static_cast<gcTableColumnByte*>(gcTableColumnByte::New(&pool, table));
        auto* shorts = static_cast<gcTableColumnShort*>(gcTableColumnShort::New(&pool, table));
        auto* floats = static_cast<gcTableColumnFloat*>(gcTableColumnFloat::New(&pool, table));
        table->m_columns[0] = bytes;
        table->m_columns[1] = shorts;
        table->m_columns[2] = floats;
        // With a fixed seed, the same row count gives BM_Query and BM_StdSort identical tables.
        std::mt19937 random(7);
        for (gcTableColumn* column : {static_cast<gcTableColumn*>(bytes), static_cast<gcTableColumn*>(shorts),
                                      static_cast<gcTableColumn*>(floats)}) {
            // Every column needs its full row count before the loop below sets values by row.
            column->SetSize(rows);
        }
        table->m_rowOrder.SetSize(rows, 0);
        for (int r = 0; r < rows; ++r) {
            // Few distinct bytes and shorts, so that later keys break ties.
            bytes->Set(r, static_cast<float>(random() % 16));
            // Bytes and shorts together form 1,024 pairs, so at 100,000 rows about 98 rows share
            // each pair and the third key decides often. At 1,000 rows it seldom does.
            shorts->Set(r, static_cast<float>(random() % 64));
            // Quarter steps from 0 to 24,999.75, all exact in a float.
            floats->Set(r, static_cast<float>(random() % 100000) * 0.25f);
        }
        holder = new (&pool) gcEvent(nullptr);
        columns = new (&pool) cBaseArrayT<gcValue*>(holder);
        directions = new (&pool) cBaseArrayT<gcValue*>(holder);
        columns->SetSize(keys);
        directions->SetSize(keys);
        // Key k is simply column k, so keys must not exceed the three columns.
        for (int k = 0; k < keys; ++k) {
            auto* column = static_cast<gcValNumber*>(gcValNumber::New(&pool, holder));
            auto* direction = static_cast<gcValNumber*>(gcValNumber::New(&pool, holder));
            column->SetValue(static_cast<float>(k));
            // Directions alternate: three keys give -1, 1, -1. The plain copy below must follow
            // the same rule, or the two benchmarks would sort into different orders.
            direction->SetValue(k % 2 == 0 ? -1.0f : 1.0f);
            (*columns)[k] = column;
            (*directions)[k] = direction;
            keyColumns.push_back(table->GetColumn(k));
            keyDirections.push_back(k % 2 == 0 ? -1 : 1);
        }
        none = new (&pool) gcEvent(nullptr);
        // Stays without statements unless withEvent is set, so the query is passed an event either
        // way.
        compare = new (&pool) gcEvent(nullptr);
        if (withEvent) {
            auto* statement = static_cast<gcDoReturn*>(gcDoReturn::New(&pool, compare));
            auto* argument = static_cast<gcValEventVar*>(gcValEventVar::New(&pool, statement));
            argument->m_nKind = gcValEventVar::kArgument;
            argument->m_nIndex = 3;
            statement->SetValue(argument);
            compare->GetStatements().Append(statement);
        }
    }
    // The objects go before the pool that supplied them, because this body runs ahead of the
    // members' destruction.
    ~Fixture()
    {
        delete columns;
        delete directions;
        delete holder;
        delete none;
        delete compare;
        delete table;
    }

    // The same order as a query by the keys, through the columns' own comparison.
    bool Less(int a, int b) const
    {
        // Keys are tried in order and the first that tells the rows apart decides.
        for (std::size_t k = 0; k < keyColumns.size(); ++k) {
            const int v = keyColumns[k]->Compare(a, b);
            if (v != 0) {
                // A positive direction sorts ascending and a negative one descending. With v = -1
                // and direction -1 the test is true == false, so the smaller value does not come
                // first.
                return (v < 0) == (keyDirections[k] > 0);
            }
        }
        // Rows equal on every key are not less than each other, as std::sort requires of its
        // comparator.
        return false;
    }

    // Declared first, so it is constructed before anything is allocated from it and destroyed
    // last.
    cDynamicMemPool pool;
    gcTableTemplate* table = nullptr;
    gcEvent* holder = nullptr;
    cBaseArrayT<gcValue*>* columns = nullptr;
    cBaseArrayT<gcValue*>* directions = nullptr;
    gcEvent* none = nullptr;
    gcEvent* compare = nullptr;
    std::vector<const gcTableColumn*> keyColumns;
    std::vector<int> keyDirections;
};

void BM_Query(benchmark::State& state)
{
    // The arguments are the row count, the key count and whether the compare event has a
    // statement.
    Fixture f(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(2) != 0);
    for (auto _ : state) {
        f.table->Query(*f.columns, *f.directions, *f.none, *f.none, *f.compare);
        benchmark::DoNotOptimize(f.table->GetRowAt(0));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The peer: the row indices 0 to N-1 sorted by std::sort with the same comparison of the same columns.
void BM_StdSort(benchmark::State& state)
{
    Fixture f(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), false);
    std::vector<int> rows(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // Restores the unsorted order each time; otherwise every pass after the first would sort
        // rows already in order. This refill is part of the measured time.
        std::iota(rows.begin(), rows.end(), 0);
        std::sort(rows.begin(), rows.end(), [&f](int a, int b) { return f.Less(a, b); });
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Registers 18 combinations with events and 9 without. The third argument is added only for
// BM_Query, the one that reads range(2).
void Arguments(benchmark::internal::Benchmark* b, bool events)
{
    for (int rows : {1000, 10000, 100000}) {
        for (int keys : {1, 2, 3}) {
            if (events) {
                b->Args({rows, keys, 0});
                b->Args({rows, keys, 1});
            } else {
                b->Args({rows, keys});
            }
        }
    }
}

} // namespace

// Apply passes only the benchmark, so the lambda supplies the events flag.
BENCHMARK(BM_Query)
    ->Apply([](benchmark::internal::Benchmark* b) { Arguments(b, true); })
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StdSort)
    ->Apply([](benchmark::internal::Benchmark* b) { Arguments(b, false); })
    ->Unit(benchmark::kMicrosecond);
