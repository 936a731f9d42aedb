/*
 * Supports the table tests by making tables, columns, key lists and events, and by freeing what it
 * made at the end. Tables come from the factory under a GUID, while columns, key lists and events
 * come from the test's pool and are noted in member lists that TearDown walks. An event from
 * HookEvent is tied to a function through m_results, and the hook set in SetUp looks it up by the
 * event now running. SetUp must therefore run before a query that relies on such a result.
 */
#include "game/script/tests/TableTestSupport.h"

#include <cmath>

void TableTest::SetUp()
{
    ExpressionTest::SetUp();
    // The running event is the key: its function gets the run's stack data and parameters, and the
    // return value becomes the run's result. Outside a run, or for an event without an entry, the
    // result stays as it was.
    m_hook = [this] {
        const gcEvent::gcStackItem* item = gcEvent::gcStack::s_pCurStackItem;
        if (item == nullptr) {
            return;
        }
        if (auto it = m_results.find(item->pEvent); it != m_results.end()) {
            item->pStackData->fResult = it->second(*item->pStackData, *item->pParams);
        }
    };
}

void TableTest::TearDown()
{
    // The objects are deleted before the base class tears down, because they were allocated from
    // the fixture's pool.
    m_results.clear();
    for (cBase* column : m_columns) {
        delete column;
    }
    for (gcEvent* event : m_events) {
        delete event;
    }
    for (tKeyLists* keys : m_keys) {
        delete keys;
    }
    m_columns.clear();
    m_events.clear();
    m_keys.clear();
    ExpressionTest::TearDown();
}

snowtools::RefData TableTest::EnumerationRefData(unsigned int low)
{
    snowtools::RefData ref;
    ref.typeId = static_cast<int16_t>(dWrite::kEnumerationId);
    ref.high = Guid(low).m_high;
    ref.low = Guid(low).m_low;
    ref.name = "Columns";
    return ref;
}

snowtools::RefData TableTest::TableRefData(unsigned int low)
{
    snowtools::RefData ref;
    ref.typeId = static_cast<int16_t>(snowtools::kTableTemplateTypeId);
    ref.high = TableGuid(low).m_high;
    ref.low = TableGuid(low).m_low;
    ref.name = "Table";
    return ref;
}

gcTableTemplate* TableTest::MakeTable(unsigned int low, snowtools::TableData t, bool* ok)
{
    // A negative type id means that t names no enumeration. With low 3 and two columns, an indexed
    // one of two entries is made under Guid(0x5003).
    if (t.enumeration.typeId < 0) {
        // Clear of the enumerations the fixtures make.
        MakeIndexed(kOwnEnumerations + low, static_cast<int>(t.columns.size()));
        t.enumeration = EnumerationRefData(kOwnEnumerations + low);
    }
    auto* table = static_cast<gcTableTemplate*>(
        m_factory->CreateObject(gcTableTemplate::Type(), TableGuid(low), false, 0, false));
    EXPECT_NE(table, nullptr);
    const bool read = ReadInto(*table, [&](snowtools::ChunkFileWriter& w) { snowtools::WriteTableBlock(w, t); });
    if (ok != nullptr) {
        *ok = read;
    }
    return table;
}

cBase* TableTest::ReadColumn(const snowtools::TableColumnData& c, bool* ok)
{
    cBase* made = nullptr;
    bool read = false;
    ReadBack([&](snowtools::ChunkFileWriter& w) { snowtools::WriteTableColumn(w, c); },
             [&](cReadBlock& block, cFile&) { read = block.ReadBase(&m_pool.pool, nullptr, made); });
    if (ok != nullptr) {
        *ok = read;
    }
    // Whatever object came back is noted even when the read failed, so TearDown still frees it.
    if (made != nullptr) {
        m_columns.push_back(made);
    }
    return made;
}

tKeyLists* TableTest::Keys(const std::vector<float>& columns, const std::vector<float>& directions)
{
    auto* keys = new (&m_pool.pool) tKeyLists();
    m_keys.push_back(keys);
    auto fill = [this](cBaseArrayT<gcValue*>& list, const std::vector<float>& values) {
        EXPECT_TRUE(list.SetSize(static_cast<int>(values.size())));
        for (std::size_t i = 0; i < values.size(); ++i) {
            // NaN skips the probe but still uses up its index, so columns and directions stay
            // paired: {1, NaN, 2} fills elements 0 and 2.
            if (std::isnan(values[i])) {
                continue;
            }
            auto* probe = static_cast<tProbe*>(tProbe::New(&m_pool.pool, nullptr));
            probe->m_value = values[i];
            list[static_cast<int>(i)] = probe;
        }
    };
    fill(keys->columns, columns);
    fill(keys->directions, directions);
    return keys;
}

gcEvent* TableTest::Event(const std::vector<ScriptObject>& records)
{
    auto* event = new (&m_pool.pool) gcEvent(nullptr);
    if (!records.empty()) {
        ReadStatements(event->GetStatements(), records);
    }
    m_events.push_back(event);
    return event;
}

gcEvent* TableTest::HookEvent(tEventResult result)
{
    gcEvent* event = Event({xWrite::Hook()});
    m_results[event] = std::move(result);
    return event;
}

void TableTest::Query(gcTableTemplate& table, tKeyLists* keys, const gcEvent* rowFilter, const gcEvent* resultFilter,
                      const gcEvent* compare)
{
    // The table's Query takes its events by reference, so one event without statements stands in
    // for each null argument.
    gcEvent* none = Event();
    if (keys == nullptr) {
        keys = Keys({}, {});
    }
    table.Query(keys->columns, keys->directions, rowFilter != nullptr ? *rowFilter : *none,
                resultFilter != nullptr ? *resultFilter : *none, compare != nullptr ? *compare : *none);
}

std::vector<int> TableTest::Order(const gcTableTemplate& table, int count)
{
    // A count above the number of visible rows also reads the order entries behind them.
    const int n = count < 0 ? table.GetNumVisibleRows() : count;
    std::vector<int> order;
    for (int i = 0; i < n; ++i) {
        order.push_back(table.GetRowAt(i));
    }
    return order;
}
