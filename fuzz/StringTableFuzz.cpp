// Reads arbitrary bytes as a string table, a string-table text value, a formatted text or a string
// set, inside a running event whose objects the values can name, then asks every text at buffer
// sizes 1, 5 and 4096, copies and visits what was read. Before each input the factory holds a table
// (GUID 0x284:1, slots 0, 1 and 3 filled, slot 3 longer than a format text's working buffer) and an
// enumeration of three entries (0x171:1) that the records can name.
//
// Input: a mode byte, then the file after its magic and format version, which the harness writes;
// the record's block starts the file (for the two text values after a 32-bit type id, which is not
// looked at). The mode's low two bits choose the class: 0 string table, 1 string-table value,
// 2 formatted text, 3 string set; bit 2 reads the file a second time over what the first read made;
// bit 3 writes the packed file header. With bit 4 set a second byte picks instead one of the simple,
// network and lobby text values (kSources, by its index modulo the table's size), whose texts are asked
// and, for the settable ones, set; bit 5 then installs the test lobby and stats service (otherwise
// there are none, as on the console). Without bit 4, bit 6 reads an interface control's text value instead
// (whose selector finds no text control here, so every text is empty and every assignment does nothing) and
// bit 7 a table's text value (whose table selector finds no table here). Without bit 4, bits 5 to 7 as 0x20
// read a list subscriber instead (low two bits: 1 the profile list's, 2 the save-game list's, else the generic
// one, with no running game) and drive it with the input's bytes as list operations (changes only where the
// list allows them); count, selection and window stay inside the list. As 0x60 they read a profile text value
// (no running game here, so every text is empty and every assignment does nothing). The running event carries
// a text.

#include "core/files/cFile.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cFactory.h"
#include "core/system/cRandControl.h"
#include "core/text/cXML.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "game/core/gcGameGroups.h"
#include "game/core/gcProfile.h"
#include "game/script/core/gcEvent.h"
#include "game/script/definitions/gcStringSet.h"
#include "game/script/text/gcFormatString.h"
#include "game/script/text/gcGenericSubscriber.h"
#include "game/script/text/gcProfileString.h"
#include "game/script/text/gcSettingsSubscribers.h"
#include "game/script/text/gcString.h"
#include "game/script/text/gcStringTable.h"
#include "game/script/text/gcStringTableValue.h"
#include "game/script/text/gcTableString.h"
#include "game/script/text/gcUIControlString.h"
#include "tools/testsupport/online/OnlineServiceFakes.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The text values bit 4 picks from, by type id.
constexpr int32_t kSources[] = {
    163, 460, 587, 425, 481,           // user, build, event, language, player
    248, 233,                          // network configuration, stats tracking
    396, 255, 452, 503, 388, 370, 293, // lobby user, account, friend, mail, game, configuration, scoreboard
    296,                               // lobby scoreboard row
};
constexpr int kNumSources = static_cast<int>(sizeof(kSources) / sizeof(kSources[0]));

void CheckAt(bool condition, int line)
{
    if (!condition) {
        std::fprintf(stderr, "StringTableFuzz: check on line %d failed\n", line);
        std::abort();
    }
}
#define Check(condition) CheckAt((condition), __LINE__)

class fTextFactory : public cFactory
{
    SNOW_TYPE(fTextFactory)
public:
    static constexpr int kGroups = 2;

    explicit fTextFactory(cBase* owner) : cFactory(owner)
    {
        cMemPool* pool = GetPool();
        m_groups[0] = static_cast<cGroup*>(gcEnumerationGroup::New(pool, this));
        m_groups[1] = static_cast<cGroup*>(gcStringTableGroup::New(pool, this));
    }
    ~fTextFactory() override { DeleteGroups(); }
    void AssignCopy(const cBase*) override {}
    cGroup** GetGroups(int* count) override
    {
        *count = kGroups;
        return m_groups;
    }

    cGroup* m_groups[kGroups] = {};
};

SNOW_DEFINE_TYPE(fTextFactory, cFactory, 749, "TextFuzz", "tfz", cType::kFlagExternal)

// Tags made at run time come from a counter that starts over with every input.
unsigned int s_nextTag = 0;
unsigned int NextTag()
{
    return s_nextTag++ * 0x9E3779B9u;
}

struct Scene
{
    gcStringTable* table = nullptr;
    gcEnumeration* enumeration = nullptr;
};

Scene MakeScene(cFactory* factory)
{
    Scene scene;
    cMemPool* pool = factory->GetPool();
    scene.table =
        static_cast<gcStringTable*>(factory->CreateObject(gcStringTable::Type(), cGUID(0x284, 1), false, 0, false));
    Check(scene.table != nullptr && scene.table->m_strings.SetSize(4));
    const std::u16string longText(300, u'{');
    const char16_t* const kTexts[] = {u"{0:i} of {1:i}", u"caf\u00E9 {0:s}", nullptr, longText.c_str()};
    for (int i = 0; i < 4; ++i) {
        if (kTexts[i] == nullptr) {
            continue;
        }
        auto* entry = static_cast<gcString*>(gcString::New(pool, scene.table));
        Check(entry != nullptr && entry->SetText(kTexts[i]));
        entry->SetHandle(
            cSubHandleT<gcString>(0x10000u * static_cast<unsigned int>(i + 1) + static_cast<unsigned int>(i)));
        scene.table->m_strings[i] = entry;
    }
    scene.enumeration =
        static_cast<gcEnumeration*>(factory->CreateObject(gcEnumeration::Type(), cGUID(0x171, 1), false, 0, false));
    Check(scene.enumeration != nullptr && scene.enumeration->pEntries.SetSize(3));
    for (int i = 0; i < 3; ++i) {
        auto* entry = static_cast<gcEnumerationEntry*>(gcEnumerationEntry::New(pool, scene.enumeration));
        Check(entry != nullptr);
        entry->nId = 0x10000u | static_cast<unsigned int>(i);
        scene.enumeration->pEntries[i] = entry;
    }
    scene.enumeration->Reset(pool, false);
    return scene;
}

// A running event whose objects are the table, its first string and the enumeration.
struct Run
{
    explicit Run(const Scene& scene)
    {
        params.pObject[0] = scene.table;
        params.pObject[1] = scene.table->GetString(0);
        params.pObject[2] = scene.enumeration;
        data.pLoopObject = scene.table->GetString(1);
        for (int i = 0; i < gcEventStackData::kNumObjects; ++i) {
            data.pObjects[i] = (i & 1) != 0 ? static_cast<cBase*>(scene.table) : scene.table->GetString(3);
        }
        params.pText = text;
        item.pPrev = gcEvent::gcStack::s_pCurStackItem;
        item.pParams = &params;
        item.pStackData = &data;
        gcEvent::gcStack::s_pCurStackItem = &item;
    }
    ~Run() { gcEvent::gcStack::s_pCurStackItem = item.pPrev; }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    char16_t text[gcEventParams::kTextSize] = u"fuzzed event";
    gcEventParams params;
    gcEventStackData data;
    gcEvent::gcStackItem item{};
};

// Every text of value at sizes 1, 5 and 4096: always terminated within the size, never past it.
void Texts(const gcStringValue& value)
{
    constexpr int kGuard = 8;
    static char16_t buffer[4096 + kGuard];
    for (int size : {1, 5, 4096}) {
        for (int i = 0; i < size + kGuard; ++i) {
            buffer[i] = u'#';
        }
        buffer[0] = 0;
        value.Get(buffer, size);
        bool terminated = false;
        for (int i = 0; i < size && !terminated; ++i) {
            terminated = buffer[i] == 0;
        }
        Check(terminated);
        for (int i = size; i < size + kGuard; ++i) {
            Check(buffer[i] == u'#');
        }
    }
    gcStringValue::gcStringEntry ref;
    value.Get(&ref);
    if (ref.GetSubHandle().GetWord() != 0) {
        Check(ref.Get() != nullptr);
    }
}

// The look-ups over every slot and a little beyond, checking what they must agree on.
void Query(const gcStringTable& table)
{
    const int count = table.GetNumStrings();
    const int last = count < 40 ? count : 40;
    for (int slot = -1; slot <= last; ++slot) {
        const gcString* entry = table.GetString(slot);
        if (entry != nullptr) {
            Check(entry->Get() != nullptr);
        }
        const cSubHandleT<gcString> sub = entry != nullptr ? entry->GetHandle() : cSubHandleT<gcString>(slot);
        for (int index : {-1, 0, 1, 0x7FFFFFFF}) {
            const gcString* target = table.GetSubObject(sub, index);
            Check((target != nullptr) == table.IsValid(sub, index));
            const gcStringTable::gcStringRef ref = table.GetSubObjectHandle(sub, index);
            Check(ref.GetOwnerHandle().Get() == &table);
            if (target != nullptr) {
                Check(ref.GetSubHandle() == target->GetHandle());
            }
        }
    }
}

void ReadFile(cMemPool* pool, cBase* object, bool twice, bool typeId = false)
{
    for (int pass = 0; pass < (twice ? 2 : 1); ++pass) {
        cFile file;
        Check(file.Open("/Texts/record.dat"));
        if (typeId) {
            int32_t id = 0;
            file.Read(id);
        }
        object->Read(file, pool);
        Check(file.GetCurrentPos() <= file.GetSize());
        file.Close(false);
    }
}

void CountVisit(cBase*, cBase*, void* context)
{
    ++*static_cast<int*>(context);
}

// Reads the input as a value of T, asks its texts, then those of a copy.
template <class T> void ReadValue(cMemPool* pool, bool twice)
{
    auto* value = static_cast<T*>(T::New(pool, nullptr));
    Check(value != nullptr);
    ReadFile(pool, value, twice, true);
    Texts(*value);
    auto* copy = static_cast<T*>(T::New(pool, nullptr));
    Check(copy != nullptr);
    copy->AssignCopy(value);
    Texts(*copy);
    int visits = 0;
    copy->VisitReferences(0x2000, nullptr, CountVisit, &visits, 1);
    Check(visits >= 1);
    delete copy;
    delete value;
}

// Reads the input as the text value of type id, asks its texts, sets the settable ones, then the same
// with a copy.
void ReadSource(cMemPool* pool, int32_t typeId, bool twice)
{
    const cType* type = cType::FromId(typeId);
    Check(type != nullptr && type->GetNewFunc() != nullptr);
    auto* value = dcast<gcStringValue*>(type->GetNewFunc()(pool, nullptr));
    Check(value != nullptr);
    ReadFile(pool, value, twice, true);
    static const std::u16string s_long(1500, u'z');
    for (const gcStringValue* subject : {value, static_cast<gcStringValue*>(value->Copy(pool, nullptr))}) {
        Check(subject != nullptr);
        Texts(*subject);
        if (const auto* settable = dcast<const gcStringLValue*>(subject)) {
            settable->Set(u"fuzz");
            settable->Set(s_long.c_str());
            settable->Set(subject);
            Texts(*subject);
        }
        int visits = 0;
        const_cast<gcStringValue*>(subject)->VisitReferences(0x2000, nullptr, CountVisit, &visits, 1);
        Check(visits >= 1);
        if (subject != value) {
            delete subject;
        }
    }
    delete value;
}

void CheckList(const cListSubscriber& list)
{
    const int count = list.GetNumItems();
    Check(count >= 0);
    if (const auto* generic = dcast<const gcGenericSubscriber*>(&list);
        generic != nullptr && generic->GetCapacity() > 0) {
        Check(count <= generic->GetCapacity());
    }
    for (int at : {list.GetSelection(), list.GetFirstVisible()}) {
        Check(count == 0 ? at == -1 : at >= -1 && at < count);
    }
}

// Reads a subscriber, then runs one list operation per input byte: its low three bits choose it, the
// rest give a number or a position.
template <class T> void DriveList(cMemPool* pool, bool twice, const uint8_t* data, size_t size)
{
    auto* list = static_cast<T*>(T::New(pool, nullptr));
    Check(list != nullptr);
    ReadFile(pool, list, twice, true);
    list->SetNumVisible(3);
    list->Attach();
    CheckList(*list);
    const size_t steps = size < 512 ? size : 512;
    for (size_t i = 0; i < steps; ++i) {
        const int arg = data[i] >> 3;
        const float value = static_cast<float>(arg % 8) - 2.0f;
        const int op = data[i] & 7;
        // Scripts change only a list that allows it; the game settings' lists hear of their own entries.
        if (!list->IsModifiable() && (op <= 2 || op == 4)) {
            continue;
        }
        switch (op) {
        case 0:
            list->OnAdded(gcGenericSubscriber::MakeItem(value));
            break;
        case 1:
            list->OnRemoved(list->GetItem(arg % 8 - 1));
            break;
        case 2:
            list->OnRemoved(gcGenericSubscriber::MakeItem(value));
            break;
        case 3:
            list->Select(arg - 4);
            break;
        case 4:
            list->OnCleared();
            break;
        case 5:
            // A list widget has at least one cell.
            list->SetNumVisible(1 + arg % 5);
            break;
        case 6:
            list->Detach();
            list->Attach();
            break;
        default:
            (void)list->GetIndex(list->GetItem(arg - 2));
            break;
        }
        CheckList(*list);
    }
    auto* copy = static_cast<T*>(T::New(pool, nullptr));
    Check(copy != nullptr);
    copy->AssignCopy(list);
    Check(copy->GetNumItems() == list->GetNumItems());
    delete copy;
    list->Detach();
    delete list;
}

void Input(uint8_t mode, uint8_t source, const uint8_t* data, size_t size)
{
    static FuzzDisc disc("texts");
    static cDynamicMemPool pool("TextFuzz", 0x200000, 0);
    std::FILE* out = disc.Create("/Texts/record.dat");
    if (out == nullptr) {
        return;
    }
    FuzzPutFileHeader(out, (mode & 8) != 0);
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    s_nextTag = 0;
    const unsigned int usedBefore = pool.GetAllocator()->GetUsedSize();
    auto* factory = new (&pool) fTextFactory(nullptr);
    pool.SetOwner(factory);
    const Scene scene = MakeScene(factory);
    const bool twice = (mode & 4) != 0;
    if ((mode & 0x10) != 0) {
        const Run run(scene);
        std::unique_ptr<snowtools::FakeLobby> lobby;
        std::unique_ptr<snowtools::FakeStatsTracking> stats;
        if ((mode & 0x20) != 0) {
            lobby = std::make_unique<snowtools::FakeLobby>();
            stats = std::make_unique<snowtools::FakeStatsTracking>();
            Check(stats->Writable(0).SetText("Stats.Score", "120", true));
            Check(stats->ReadOnly(1).SetText("Stats.Name", "\xE9", true));
            lobby->userName = "Online";
        }
        ReadSource(&pool, kSources[source % kNumSources], twice);
    } else {
        const Run run(scene);
        // Bits 5 to 7 together pick the list subscriber (0x20) or the profile text (0x60).
        switch ((mode & 0xE0) == 0x60   ? 7
                : (mode & 0xE0) == 0x20 ? 6
                : (mode & 0x40) != 0    ? 4
                : (mode & 0x80) != 0    ? 5
                                        : mode & 3) {
        case 7:
            ReadValue<gcProfileString>(&pool, twice);
            break;
        case 6:
            if ((mode & 3) == 1) {
                DriveList<gcProfileSubscriber>(&pool, twice, data, size);
            } else if ((mode & 3) == 2) {
                DriveList<gcSaveGameSubscriber>(&pool, twice, data, size);
            } else {
                DriveList<gcGenericSubscriber>(&pool, twice, data, size);
            }
            break;
        case 4:
            ReadValue<gcUIControlString>(&pool, twice);
            break;
        case 5:
            ReadValue<gcTableString>(&pool, twice);
            break;
        case 0: {
            auto* table = static_cast<gcStringTable*>(
                factory->CreateObject(gcStringTable::Type(), cGUID(0x284, 100), false, 0, false));
            Check(table != nullptr);
            ReadFile(&pool, table, twice);
            Query(*table);
            auto* copy = static_cast<gcStringTable*>(
                factory->CreateObject(gcStringTable::Type(), cGUID(0x284, 101), false, 0, false));
            Check(copy != nullptr);
            copy->AssignCopy(table);
            Check(copy->GetNumStrings() == table->GetNumStrings());
            Query(*copy);
            // Run-time writes: the first and last slots, one past them and one no sub-handle names.
            const int count = table->GetNumStrings();
            for (int slot : {0, count - 1, count, 0x10000}) {
                table->Set(slot, u"set");
            }
            table->Set(0, u"");
            Query(*table);
            int visits = 0;
            table->VisitReferences(0x2000, nullptr, CountVisit, &visits, 1);
            Check(visits >= 1);
            break;
        }
        case 1:
            ReadValue<gcStringTableValue>(&pool, twice);
            break;
        case 2:
            ReadValue<gcFormatString>(&pool, twice);
            break;
        default: {
            auto* set = static_cast<gcStringSet*>(gcStringSet::New(&pool, nullptr));
            Check(set != nullptr);
            cFile file;
            Check(file.Open("/Texts/record.dat"));
            const bool read = set->Read(file, &pool);
            file.Close(false);
            const gcEnumeration* e = set->hEnumeration.Get();
            if (read && e != nullptr && !e->HasFlags(cObject::kFlagNotLoaded)) {
                Check(set->GetSize() == (e->GetSize() > 0 ? e->GetSize() : 0));
            }
            cBaseArrayT<gcStringSet*> sets(nullptr);
            Check(sets.SetSize(1));
            sets[0] = set;
            cArray<cArray<cStrW>> strings;
            gcProfile::ResetStrings(strings, sets);
            Check(strings.GetSize() == 1 && strings[0].GetSize() == set->GetSize());
            // A loaded reference takes the memory size its record gives, up to the whole pool: then
            // there is no room left for a copy, and that is no fault.
            auto* copy = static_cast<gcStringSet*>(gcStringSet::New(&pool, nullptr));
            if (copy != nullptr) {
                copy->AssignCopy(set);
                Check(copy->GetSize() == set->GetSize() || (set->GetSize() > 0 && copy->GetSize() == 0));
                int visits = 0;
                copy->VisitReferences(0x2000, nullptr, CountVisit, &visits, 1);
                delete copy;
            }
            break;
        }
        }
    }

    pool.SetOwner(nullptr);
    delete factory;
    Check(FuzzPoolUseIsBack(pool.GetAllocator()->GetUsedSize(), usedBefore));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fTextFactory::Type();
    static const bool s_scripted = [] {
        cRandControl::SetIRandSource(NextTag);
        return true;
    }();
    (void)s_scripted;
    const FuzzInput scope;
    if (size < 1 || size > 0x10000) {
        return 0;
    }
    if ((data[0] & 0x10) != 0) {
        if (size < 2) {
            return 0;
        }
        Input(data[0], data[1], data + 2, size - 2);
        return 0;
    }
    Input(data[0], 0, data + 1, size - 1);
    return 0;
}
