// Data tables: each loaded table with its rows and column kinds, the order a query by its first column
// descending gives, the text of the first result row's last text cell, and the bits of its profile stream.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/tables/gcTableColumn.h"
#include "game/script/tables/gcTableTemplate.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Does its work on the tables once, in Start, and leaves Report to print the finished text. For
// each loaded table Start names the column kinds, runs a query that leaves its result in the table
// itself, and then reads the visible rows and a text cell from that result. The query therefore
// has to come before those reads. The table is also written to a scratch buffer, just to measure
// the length of its stream.
const char* KindName(const gcTableColumn* column)
{
    // A slot may hold no column; it still gets a word, so the list of kinds keeps one entry per
    // slot.
    if (column == nullptr) {
        return "empty";
    }
    // The first class that matches decides the word, so a class derived from another one tested
    // here would have to come before it.
    if (dcast<const gcTableColumnByte*>(column) != nullptr) {
        return "byte";
    }
    if (dcast<const gcTableColumnShort*>(column) != nullptr) {
        return "short";
    }
    if (dcast<const gcTableColumnFloat*>(column) != nullptr) {
        return "float";
    }
    if (dcast<const gcTableColumnStringTable*>(column) != nullptr) {
        return "string table";
    }
    if (dcast<const gcTableColumnStringBuffer*>(column) != nullptr) {
        return "string buffer";
    }
    if (dcast<const gcTableColumnGUID*>(column) != nullptr) {
        return "GUID";
    }
    return "other";
}

// Queries table by slot 0, descending, without events; the values live in a pool of the kind's own.
void QueryByFirstColumn(gcTableTemplate& table)
{
    // Static, so the pool is made on the first call and shared by the queries of all the tables.
    static cDynamicMemPool s_pool("SnowvaleTables", 0x4000, 0);
    auto* holder = new (&s_pool) gcEvent(nullptr);
    cBaseArrayT<gcValue*> columns(holder);
    cBaseArrayT<gcValue*> directions(holder);
    // If either array cannot be sized, the query is skipped and the table keeps the visible rows
    // it had.
    if (columns.SetSize(1) && directions.SetSize(1)) {
        auto* column = static_cast<gcValNumber*>(gcValNumber::New(&s_pool, holder));
        auto* direction = static_cast<gcValNumber*>(gcValNumber::New(&s_pool, holder));
        // The number 0 picks the slot to sort by, and the -1 below asks for descending order.
        column->SetValue(0.0f);
        direction->SetValue(-1.0f);
        columns[0] = column;
        directions[0] = direction;
        // No statement was added to holder, so it can fill all three event arguments at once.
        table.Query(columns, directions, *holder, *holder, *holder);
    }
    // The arrays were made with holder and their destructors run after it is deleted, so they are
    // emptied while it still exists.
    columns.RemoveAll();
    directions.RemoveAll();
    delete holder;
}

class Tables : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent& content) override
    {
        m_tables.clear();
        content.ForEach<gcTableTemplate>([this](gcTableTemplate& table) {
            if (table.HasFlags(cObject::kFlagNotLoaded)) {
                return;
            }
            std::vector<std::string> kinds;
            for (int slot = 0; slot < table.GetNumColumns(); ++slot) {
                kinds.push_back(KindName(table.GetColumn(slot)));
            }
            QueryByFirstColumn(table);
            std::vector<std::string> rows;
            for (int p = 0; p < table.GetNumVisibleRows(); ++p) {
                // The loop counts places in the result, and GetRowAt turns a place into a row
                // number. If rows 0, 1 and 2 hold 5, 9 and 7 in the first column, the list is 1,
                // 2, 0.
                rows.push_back(std::to_string(table.GetRowAt(p)));
            }
            // The last column that gives text, at the first result row.
            std::string cell = "none";
            // Goes backwards and stops at the first string column it meets. The test for visible
            // rows keeps GetRowAt(0) from being asked of an empty result.
            for (int slot = table.GetNumColumns() - 1; slot >= 0 && table.GetNumVisibleRows() > 0; --slot) {
                const gcTableColumn* column = table.GetColumn(slot);
                char16_t text[64] = {};
                if (column != nullptr && (dcast<const gcTableColumnStringBuffer*>(column) != nullptr ||
                                          dcast<const gcTableColumnStringTable*>(column) != nullptr)) {
                    column->Get(table.GetRowAt(0), text, 64);
                    cell = SnowvaleQuoted(text);
                    break;
                }
            }
            // Room for 65536 bytes per table. The stream writes straight into this storage, so the
            // vector must not be resized while out is in use.
            std::vector<unsigned char> buffer(0x10000);
            cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
            table.Write(out);
            m_tables.push_back(SnowvaleQuoted(&table) + " " + SnowvaleCount(table.GetNumRows(), "row") + ", " +
                               SnowvaleCount(table.GetNumColumns(), "column") + " (" + SnowvaleJoin(kinds) +
                               "): by its first column descending rows " + SnowvaleJoin(rows) +
                               ", the first one's text " + cell + "; its profile stream " +
                               std::to_string(out.GetPosition()) + " bits");
        });
        return !m_tables.empty();
    }

    void Report(int) override
    {
        std::printf("  tables: %s: %s\n", SnowvaleCount(static_cast<int>(m_tables.size()), "data table").c_str(),
                    SnowvaleJoin(m_tables).c_str());
    }

private:
    std::vector<std::string> m_tables;
};

} // namespace

SnowvaleKind& SnowvaleTables()
{
    static Tables s_kind;
    return s_kind;
}
