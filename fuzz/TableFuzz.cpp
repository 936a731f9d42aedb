// Data tables from arbitrary bytes: as a table file, as the profile's stream of a loaded table, and
// as a query's keys and events. Made once: a factory holding an enumeration of six entries
// (0x171:1), a string table of three entries (0x284:1), a loaded table (0x534:1) of twenty rows with
// a column of every kind under that enumeration, and the events a query may take; each input starts
// from a copy of the loaded table.
//
// Input: a mode byte, then the body. Mode % 3 chooses: 0 the body is a table file after its magic and
// format version, which the harness writes (bit 2 reads it a second time over the first read, bit 3
// writes the packed header), read through a factory made for the input like the scene's; 1 the body is the stream read
// into the loaded table; 2 the body gives the query: a key count byte, per key two 32-bit floats (column, direction),
// then per event (row filter, result filter, compare event) a byte choosing its kind (bits 0-1: none, a filter keeping
// rows below a number, the column's comparison times a number, a number) and its number (bits 2-4).
// Every mode then queries the table it has and checks the result, writes its stream and reads it
// back, copies and visits it.

#include "core/files/cFile.h"
#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cFactory.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "game/core/gcGameGroups.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/tables/gcTableColumn.h"
#include "game/script/tables/gcTableTemplate.h"
#include "game/script/text/gcString.h"
#include "game/script/text/gcStringTable.h"
#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/DataValueWriter.h"
#include "tools/testsupport/ScriptWriter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void CheckAt(bool condition, int line)
{
    if (!condition) {
        std::fprintf(stderr, "TableFuzz: check on line %d failed\n", line);
        std::abort();
    }
}
#define Check(condition) CheckAt((condition), __LINE__)

class fTableFactory : public cFactory
{
    SNOW_TYPE(fTableFactory)
public:
    static constexpr int kGroups = 3;

    explicit fTableFactory(cBase* owner) : cFactory(owner)
    {
        cMemPool* pool = GetPool();
        m_groups[0] = static_cast<cGroup*>(gcEnumerationGroup::New(pool, this));
        m_groups[1] = static_cast<cGroup*>(gcStringTableGroup::New(pool, this));
        m_groups[2] = static_cast<cGroup*>(gcTableTemplateGroup::New(pool, this));
    }
    ~fTableFactory() override { DeleteGroups(); }
    void AssignCopy(const cBase*) override {}
    cGroup** GetGroups(int* count) override
    {
        *count = kGroups;
        return m_groups;
    }

    cGroup* m_groups[kGroups] = {};
};

SNOW_DEFINE_TYPE(fTableFactory, cFactory, 749, "TableFuzz", "tbz", cType::kFlagExternal)

constexpr int kRows = 20;
constexpr int kColumns = 6;

template <class T> T* AddColumn(cMemPool* pool, gcTableTemplate* table, int slot)
{
    auto* column = static_cast<T*>(T::New(pool, table));
    Check(column != nullptr);
    table->m_columns[slot] = column;
    return column;
}

// The enumeration and the string table, then (withTable) the loaded table.
gcTableTemplate* MakeScene(cFactory* factory, bool withTable)
{
    cMemPool* pool = factory->GetPool();
    auto* enumeration =
        static_cast<gcEnumeration*>(factory->CreateObject(gcEnumeration::Type(), cGUID(0x171, 1), false, 0, false));
    Check(enumeration != nullptr);
    enumeration->nFlags = gcEnumeration::kFlagIndexed;
    enumeration->nCount = kColumns;
    auto* strings =
        static_cast<gcStringTable*>(factory->CreateObject(gcStringTable::Type(), cGUID(0x284, 1), false, 0, false));
    Check(strings != nullptr && strings->m_strings.SetSize(3));
    const char16_t* const kTexts[] = {u"b", u"A", u"c"};
    for (int i = 0; i < 3; ++i) {
        auto* entry = static_cast<gcString*>(gcString::New(pool, strings));
        Check(entry != nullptr && entry->SetText(kTexts[i]));
        entry->SetHandle(cSubHandleT<gcString>(0x10000u | static_cast<unsigned int>(i)));
        strings->m_strings[i] = entry;
    }
    if (!withTable) {
        return nullptr;
    }

    auto* table =
        static_cast<gcTableTemplate*>(factory->CreateObject(gcTableTemplate::Type(), cGUID(0x534, 1), false, 0, false));
    Check(table != nullptr && table->m_columns.SetSize(kColumns) && table->m_rowOrder.SetSize(kRows, 0));
    table->m_hColumnEnumeration = cHandleT<gcEnumeration>(enumeration);
    auto* bytes = AddColumn<gcTableColumnByte>(pool, table, 0);
    auto* shorts = AddColumn<gcTableColumnShort>(pool, table, 1);
    auto* floats = AddColumn<gcTableColumnFloat>(pool, table, 2);
    AddColumn<gcTableColumnStringTable>(pool, table, 3)->m_table = cHandleT<gcStringTable>(strings);
    auto* buffers = AddColumn<gcTableColumnStringBuffer>(pool, table, 4);
    auto* guids = AddColumn<gcTableColumnGUID>(pool, table, 5);
    buffers->m_nBufferSize = 6;
    for (gcTableColumn* column :
         {static_cast<gcTableColumn*>(bytes), static_cast<gcTableColumn*>(shorts), static_cast<gcTableColumn*>(floats),
          static_cast<gcTableColumn*>(buffers), static_cast<gcTableColumn*>(guids)}) {
        column->SetSize(kRows);
    }
    const char16_t* const kWords[] = {u"ice", u"Snow", u"sleet", u"HAIL"};
    for (int r = 0; r < kRows; ++r) {
        table->m_rowOrder[r] = kRows - 1 - r;
        bytes->Set(r, static_cast<float>((r * 7) % 5));
        shorts->Set(r, static_cast<float>(r * 3000 - 30000));
        floats->Set(r, r % 3 == 0 ? 0.5f : static_cast<float>(r) * -0.25f);
        buffers->Set(r, kWords[r % 4], false);
        guids->m_cells[r] = cGUID(static_cast<unsigned int>(r % 2), static_cast<unsigned int>(r * 0x9E3779B9u));
    }
    table->Reset(pool, false);
    return table;
}

void CountVisit(cBase*, cBase*, void* context)
{
    ++*static_cast<int*>(context);
}

// The result of a query: within the row order, rows in range, none twice.
void CheckResult(const gcTableTemplate& table)
{
    const int n = table.GetNumRows();
    const int visible = table.GetNumVisibleRows();
    Check(visible >= 0 && visible <= n);
    std::vector<bool> seen(static_cast<std::size_t>(n), false);
    for (int p = 0; p < visible; ++p) {
        const int row = table.GetRowAt(p);
        Check(row >= 0 && row < n && !seen[static_cast<std::size_t>(row)]);
        seen[static_cast<std::size_t>(row)] = true;
    }
}

// Cells at both ends of every column and just outside them, through every reading operation.
void ReadCells(const gcTableTemplate& table)
{
    char16_t text[24];
    for (int slot = 0; slot < table.GetNumColumns(); ++slot) {
        const gcTableColumn* column = table.GetColumn(slot);
        if (column == nullptr) {
            continue;
        }
        const int n = table.GetNumRows();
        for (int row : {-1, 0, 1, n - 1, n}) {
            column->Get(row);
            text[23] = u'#';
            column->Get(row, text, 23);
            Check(text[23] == u'#');
            gcTableColumn::gcStringRef pair;
            column->Get(row, &pair);
            cGUID guid;
            column->Get(row, &guid);
            column->Compare(row, 0);
        }
        column->IsValid();
        column->GetContainer();
    }
}

// The stream of table read back into itself gives the same stream.
void RoundTrip(gcTableTemplate& table)
{
    static std::vector<unsigned char> first(1 << 18);
    static std::vector<unsigned char> second(1 << 18);
    cOutStream out(first.data(), static_cast<int>(first.size()));
    table.Write(out);
    if (out.GetPosition() >= static_cast<int>(first.size()) * 8) {
        return;
    }
    cInStream in(first.data(), (out.GetPosition() + 7) / 8);
    Check(table.Read(in));
    cOutStream again(second.data(), static_cast<int>(second.size()));
    table.Write(again);
    Check(again.GetPosition() == out.GetPosition());
    Check(std::memcmp(first.data(), second.data(), static_cast<std::size_t>(out.GetPosition() / 8)) == 0);
}

// A query over every column slot and one beyond, alternating directions.
void QueryAll(cMemPool* pool, gcTableTemplate& table, const gcEvent& none)
{
    cBaseArrayT<gcValue*> columns(nullptr);
    cBaseArrayT<gcValue*> directions(nullptr);
    const int keys = table.GetNumColumns() + 1;
    Check(columns.SetSize(keys) && directions.SetSize(keys));
    for (int i = 0; i < keys; ++i) {
        auto* column = static_cast<gcValNumber*>(gcValNumber::New(pool, nullptr));
        auto* direction = static_cast<gcValNumber*>(gcValNumber::New(pool, nullptr));
        column->SetValue(static_cast<float>(i));
        direction->SetValue(i % 2 == 0 ? 1.0f : -1.0f);
        columns[i] = column;
        directions[i] = direction;
    }
    table.Query(columns, directions, none, none, none);
    CheckResult(table);
}

void Finish(cMemPool* pool, gcTableTemplate& table, gcTableTemplate* copy, const gcEvent& none)
{
    ReadCells(table);
    QueryAll(pool, table, none);
    RoundTrip(table);
    copy->AssignCopy(&table);
    Check(copy->GetNumColumns() == table.GetNumColumns() && copy->GetNumRows() == table.GetNumRows());
    int visits = 0;
    copy->VisitReferences(0x2000, nullptr, CountVisit, &visits, 1);
    Check(visits >= 1);
    table.Reset(pool, false);
    Check(table.GetNumVisibleRows() == table.GetNumRows());
}

float TakeFloat(const uint8_t*& data, const uint8_t* end)
{
    float value = 0.0f;
    if (end - data >= 4) {
        std::memcpy(&value, data, 4);
        data += 4;
    } else {
        data = end;
    }
    return value;
}

// The numbers the events compare with, scale by or give.
constexpr float kNumbers[8] = {0.0f, 1.0f, -1.0f, 2.5f, 1e30f, -3e9f, 5.0f, 0.4f};

// An event by kind: none, a filter keeping rows below number, the column's comparison times number,
// or number itself.
std::vector<snowtools::ScriptObject> EventBody(int kind, float number)
{
    using namespace snowtools;
    switch (kind) {
    case 1:
        return {ReturnObject(BinaryObject(2, ValEventVarObject(0, 0), NumberObject(number)))};
    case 2:
        return {ReturnObject(BinaryObject(10, ValEventVarObject(0, 3), NumberObject(number)))};
    case 3:
        return {ReturnObject(NumberObject(number))};
    default:
        return {};
    }
}

struct Scene
{
    cFactory* factory = nullptr;
    gcTableTemplate* loaded = nullptr;
    gcTableTemplate* empty = nullptr;
    gcTableTemplate* work = nullptr;
    gcTableTemplate* copy = nullptr;
    // Event kind * 8 + number.
    gcEvent* events[32] = {};
};

// The events, written once into a file of the disc and read back.
void MakeEvents(const FuzzDisc& disc, cMemPool* pool, Scene& scene)
{
    snowtools::ChunkFileWriter w;
    w.BeginFile();
    for (int e = 0; e < 32; ++e) {
        snowtools::WriteEventBlock(w, EventBody(e / 8, kNumbers[e % 8]));
    }
    w.EndFile();
    std::FILE* out = disc.Create("/Tables/events.dat");
    Check(out != nullptr);
    std::fwrite(w.Data().data(), 1, w.Data().size(), out);
    std::fclose(out);
    cFile file;
    Check(file.Open("/Tables/events.dat"));
    {
        cReadBlock outer(file, 1);
        for (gcEvent*& event : scene.events) {
            event = new (pool) gcEvent(nullptr);
            Check(event->Read(file, pool));
        }
        outer.Skip();
    }
    file.Close(false);
}

void QueryFromInput(const Scene& scene, cMemPool* pool, gcTableTemplate& table, const uint8_t* data, size_t size)
{
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    const int keys = p < end ? *p++ : 0;
    cBaseArrayT<gcValue*> columns(nullptr);
    cBaseArrayT<gcValue*> directions(nullptr);
    Check(columns.SetSize(keys) && directions.SetSize(keys));
    for (int i = 0; i < keys; ++i) {
        auto* column = static_cast<gcValNumber*>(gcValNumber::New(pool, nullptr));
        column->SetValue(TakeFloat(p, end));
        columns[i] = column;
        auto* direction = static_cast<gcValNumber*>(gcValNumber::New(pool, nullptr));
        direction->SetValue(TakeFloat(p, end));
        directions[i] = direction;
    }
    const gcEvent* events[3] = {};
    for (const gcEvent*& event : events) {
        const uint8_t choice = p < end ? *p++ : 0;
        event = scene.events[(choice & 3) * 8 + ((choice >> 2) & 7)];
    }
    table.Query(columns, directions, *events[0], *events[1], *events[2]);
    CheckResult(table);
}

Scene& GetScene(const FuzzDisc& disc, cMemPool* pool)
{
    static Scene scene = [&] {
        Scene made;
        made.factory = new (pool) fTableFactory(nullptr);
        pool->SetOwner(made.factory);
        made.loaded = MakeScene(made.factory, true);
        auto table = [&](unsigned int low) {
            auto* t = static_cast<gcTableTemplate*>(
                made.factory->CreateObject(gcTableTemplate::Type(), cGUID(0x534, low), false, 0, false));
            Check(t != nullptr);
            return t;
        };
        made.empty = table(2);
        made.work = table(3);
        made.copy = table(5);
        MakeEvents(disc, pool, made);
        return made;
    }();
    return scene;
}

// Every table an input may change back to its state before the input.
void Restore(Scene& scene)
{
    scene.work->AssignCopy(scene.loaded);
    scene.copy->AssignCopy(scene.empty);
}

void Input(uint8_t mode, const uint8_t* data, size_t size)
{
    static FuzzDisc disc("tables");
    static cDynamicMemPool pool("TableFuzz", 0x400000, 0);
    Scene& scene = GetScene(disc, &pool);
    Restore(scene);
    const unsigned int usedBefore = pool.GetAllocator()->GetUsedSize();
    const gcEvent& none = *scene.events[0];

    switch (mode % 3) {
    case 0: {
        std::FILE* out = disc.Create("/Tables/table.dat");
        if (out == nullptr) {
            break;
        }
        FuzzPutFileHeader(out, (mode & 8) != 0);
        std::fwrite(data, 1, size, out);
        std::fclose(out);
        // References in the file may make objects in the factory they resolve through: the file is read
        // through a factory of its own, made like the scene's and deleted after it.
        auto* factory = new (&pool) fTableFactory(nullptr);
        pool.SetOwner(factory);
        MakeScene(factory, false);
        auto* read = static_cast<gcTableTemplate*>(
            factory->CreateObject(gcTableTemplate::Type(), cGUID(0x534, 100), false, 0, false));
        auto* copy = static_cast<gcTableTemplate*>(
            factory->CreateObject(gcTableTemplate::Type(), cGUID(0x534, 101), false, 0, false));
        Check(read != nullptr && copy != nullptr);
        for (int pass = 0; pass < ((mode & 4) != 0 ? 2 : 1); ++pass) {
            cFile file;
            Check(file.Open("/Tables/table.dat"));
            read->Read(file, &pool);
            Check(file.GetCurrentPos() <= file.GetSize());
            file.Close(false);
        }
        Check(read->GetNumVisibleRows() == read->GetNumRows());
        Finish(&pool, *read, copy, none);
        pool.SetOwner(scene.factory);
        delete factory;
        break;
    }
    case 1: {
        cInStream in(data, static_cast<int>(size));
        scene.work->Read(in);
        Finish(&pool, *scene.work, scene.copy, none);
        break;
    }
    default:
        QueryFromInput(scene, &pool, *scene.work, data, size);
        Finish(&pool, *scene.work, scene.copy, none);
        break;
    }

    // What the input made is gone once the tables are back as they were; the pool's allocator may keep a
    // remnant of a few bytes where a block was split.
    Restore(scene);
    Check(pool.GetAllocator()->GetUsedSize() <= usedBefore + 64);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fTableFactory::Type();
    // The scene is made before the first input's scope: it is the target's set-up.
    static const bool s_ready = (Input(1, nullptr, 0), true);
    (void)s_ready;
    const FuzzInput scope;
    if (size < 1 || size > 0x10000) {
        return 0;
    }
    Input(data[0], data + 1, size - 1);
    return 0;
}
