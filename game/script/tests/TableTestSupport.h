#pragma once
// The data-table tests: tables read from records into the definitions' factory (so they have
// handles), columns made by code, the key lists and events a query takes, and stream round trips.

#include "core/files/cInStream.h"
#include "core/memory/cPoolObject.h"
#include "core/files/cOutStream.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/tables/gcTableColumn.h"
#include "game/script/tables/gcTableTemplate.h"
#include "game/script/tests/ExpressionTestSupport.h"
#include "tools/testsupport/TableWriter.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// A query's column and direction lists, owned by the test's pool.
struct tKeyLists : cPoolObject
{
    tKeyLists() : columns(nullptr), directions(nullptr) {}
    cBaseArrayT<gcValue*> columns;
    cBaseArrayT<gcValue*> directions;
};

// The record of a value that names one cell: the table, then the row and the column values.
inline snowtools::TableValueData CellValue(const snowtools::RefData& table, snowtools::ScriptObject row,
                                           snowtools::ScriptObject column, uint32_t version = 2)
{
    snowtools::TableValueData v;
    v.version = version;
    v.table = table;
    v.row = std::move(row);
    v.column = std::move(column);
    return v;
}

class TableTest : public ExpressionTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The enumerations MakeTable makes are numbered from here.
    static constexpr unsigned int kOwnEnumerations = 0x5000;

    static cGUID TableGuid(unsigned int low) { return cGUID(0x534, low); }
    // References to the enumeration under Guid(low) and to the table under TableGuid(low).
    static snowtools::RefData EnumerationRefData(unsigned int low);
    static snowtools::RefData TableRefData(unsigned int low);

    // A table of the factory under TableGuid(low) read from t; ok gets the read's result. When t
    // names no enumeration, an indexed one of as many entries as t has columns is made under
    // Guid(kOwnEnumerations + low) and named.
    gcTableTemplate* MakeTable(unsigned int low, snowtools::TableData t, bool* ok = nullptr);
    // A column of kind T in the test's pool with the cells given by code.
    template <class T> T* MakeColumn()
    {
        m_columns.push_back(static_cast<T*>(T::New(&m_pool.pool, nullptr)));
        return static_cast<T*>(m_columns.back());
    }
    // A column read from its record; ok gets the read's result.
    cBase* ReadColumn(const snowtools::TableColumnData& c, bool* ok = nullptr);

    // Lists of counting values (tProbe; NaN for an empty element); columns and directions pair by
    // position.
    tKeyLists* Keys(const std::vector<float>& columns, const std::vector<float>& directions);
    // An event holding the statements records write; deleted at the end of the test.
    gcEvent* Event(const std::vector<ScriptObject>& records = {});
    // An event whose one statement sets the run's result to what result gives for the run's stack
    // data and parameters.
    using tEventResult = std::function<float(const gcEventStackData& data, const gcEventParams& params)>;
    gcEvent* HookEvent(tEventResult result);
    // Runs a query without events (or with those given).
    void Query(gcTableTemplate& table, tKeyLists* keys, const gcEvent* rowFilter = nullptr,
               const gcEvent* resultFilter = nullptr, const gcEvent* compare = nullptr);
    // The first count entries of the row order (the visible ones when count is negative).
    static std::vector<int> Order(const gcTableTemplate& table, int count = -1);

    // What object writes on a bit stream, as bytes and the bits used.
    template <class T> std::vector<unsigned char> Stream(const T& object, int* bits = nullptr)
    {
        std::vector<unsigned char> buffer(1 << 16);
        cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
        object.Write(out);
        if (bits != nullptr) {
            *bits = out.GetPosition();
        }
        buffer.resize(static_cast<std::size_t>((out.GetPosition() + 7) / 8));
        return buffer;
    }

    std::vector<cBase*> m_columns;
    std::vector<gcEvent*> m_events;
    std::vector<tKeyLists*> m_keys;
    std::map<const gcEvent*, tEventResult> m_results;
};
