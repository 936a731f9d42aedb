// Reads arbitrary bytes as one script definition record in a data file through a factory that holds
// the definitions' groups, then queries, copies, visits and deletes what was read. Before each input
// the factory holds enumerations the records can name (GUID 0x171:low): 1 a list, 2 indexed, 3
// referring to 1, and 4 and 5 referring to each other (a loop data should never hold).
//
// Input: a mode byte, then the file after its magic and format version, which the harness writes;
// the record's block starts the file. The mode's low three bits choose the class: 0 enumeration,
// 1 constant, 2 variable, 3 external variable, 4 function, 5 bool set, 6 float set, 7 entry; bit 3
// reads the file a second time over what the first read made.

#include "core/files/cFile.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cFactory.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "game/core/gcGameGroups.h"
#include "game/script/definitions/gcConstant.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/definitions/gcExternalVariable.h"
#include "game/script/definitions/gcFunction.h"
#include "game/script/definitions/gcNamedSet.h"
#include "game/script/definitions/gcVariable.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void CheckAt(bool condition, int line)
{
    if (!condition) {
        std::fprintf(stderr, "ScriptDefinitionFuzz: check on line %d failed\n", line);
        std::abort();
    }
}
#define Check(condition) CheckAt((condition), __LINE__)

class fDefinitionFactory : public cFactory
{
    SNOW_TYPE(fDefinitionFactory)
public:
    static constexpr int kGroups = 5;

    explicit fDefinitionFactory(cBase* owner) : cFactory(owner)
    {
        cMemPool* pool = GetPool();
        m_groups[0] = static_cast<cGroup*>(gcEnumerationGroup::New(pool, this));
        m_groups[1] = static_cast<cGroup*>(gcConstantGroup::New(pool, this));
        m_groups[2] = static_cast<cGroup*>(gcVariableGroup::New(pool, this));
        m_groups[3] = static_cast<cGroup*>(gcExternalVariableGroup::New(pool, this));
        m_groups[4] = static_cast<cGroup*>(gcFunctionGroup::New(pool, this));
    }
    ~fDefinitionFactory() override { DeleteGroups(); }
    void AssignCopy(const cBase*) override {}
    cGroup** GetGroups(int* count) override
    {
        *count = kGroups;
        return m_groups;
    }

    cGroup* m_groups[kGroups] = {};
};

SNOW_DEFINE_TYPE(fDefinitionFactory, cFactory, 749, "DefinitionFuzz", "dfz", cType::kFlagExternal)

gcEnumeration* MakeEnumeration(cFactory* factory, unsigned int low)
{
    auto* e =
        static_cast<gcEnumeration*>(factory->CreateObject(gcEnumeration::Type(), cGUID(0x171, low), false, 0, false));
    Check(e != nullptr);
    return e;
}

void MakeTargets(cFactory* factory)
{
    gcEnumeration* list = MakeEnumeration(factory, 1);
    cMemPool* pool = factory->GetPool();
    Check(list->pEntries.SetSize(4));
    for (int i = 0; i < 4; ++i) {
        if (i == 2) {
            continue;
        }
        auto* entry = static_cast<gcEnumerationEntry*>(gcEnumerationEntry::New(pool, list));
        Check(entry != nullptr);
        entry->nId = 0x10000u * static_cast<unsigned int>(i + 1) + static_cast<unsigned int>(i);
        entry->nFlags = static_cast<unsigned char>(i & 1);
        entry->SetName(i == 0 ? "First" : "Later");
        list->pEntries[i] = entry;
    }
    list->Reset(pool, false);
    gcEnumeration* indexed = MakeEnumeration(factory, 2);
    indexed->nFlags = gcEnumeration::kFlagIndexed;
    indexed->nCount = 6;
    MakeEnumeration(factory, 3)->hReference = cHandleT<gcEnumeration>(list);
    gcEnumeration* a = MakeEnumeration(factory, 4);
    gcEnumeration* b = MakeEnumeration(factory, 5);
    a->hReference = cHandleT<gcEnumeration>(b);
    b->hReference = cHandleT<gcEnumeration>(a);
}

// Asks every query over the entries and a little beyond, checking what they must agree on.
void Query(const gcEnumeration& e)
{
    const int size = e.GetSize();
    const bool indexed = e.IsIndexed();
    const int last = size < 40 ? size : 40;
    for (int i = -2; i <= last + 1; ++i) {
        const gcEnumeration::EntryRef ref = e.Get(i);
        Check(ref.GetOwnerHandle() == cHandleT<gcEnumeration>(&e));
        const gcEnumeration::SubHandle sub = ref.GetSubHandle();
        for (int offset : {-1, 0, 1, 0x7FFFFFFF}) {
            const bool valid = e.IsValid(sub, offset);
            const gcEnumerationEntry* entry = e.GetSubObject(sub, offset);
            Check(!indexed || entry == nullptr);
            // The empty sub-handle is never valid, yet names slot 0 for GetSubObjectHandle.
            if (!indexed && sub.GetWord() != 0) {
                Check((entry != nullptr) == valid);
                const gcEnumeration::EntryRef target = e.GetSubObjectHandle(sub, offset);
                Check(target.GetSubHandle().GetWord() == (entry != nullptr ? entry->nId : 0u));
            }
        }
        e.IsEntryReplicated(i);
        char name[cName::kSize + 4];
        std::memset(name, '#', sizeof(name));
        name[0] = '\0';
        e.GetEntryName(i, name);
        Check(std::memchr(name, '\0', cName::kSize) != nullptr && name[cName::kSize] == '#');
    }
    e.HasReplicatedEntries();
}

// Reads the input's record into object (twice: the second read goes over what the first made).
void ReadFile(cMemPool* pool, cBase* object, bool twice)
{
    for (int pass = 0; pass < (twice ? 2 : 1); ++pass) {
        cFile file;
        Check(file.Open("/Definitions/record.dat"));
        object->Read(file, pool);
        Check(file.GetCurrentPos() <= file.GetSize());
        file.Close(false);
    }
}

void CountVisit(cBase*, cBase*, void* context)
{
    ++*static_cast<int*>(context);
}

void Definitions(uint8_t mode, const uint8_t* data, size_t size)
{
    static FuzzDisc disc("definitions");
    static cDynamicMemPool pool("DefinitionFuzz", 0x200000, 0);
    std::FILE* out = disc.Create("/Definitions/record.dat");
    if (out == nullptr) {
        return;
    }
    FuzzPutFileHeader(out, false);
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    const unsigned int usedBefore = pool.GetAllocator()->GetUsedSize();
    auto* factory = new (&pool) fDefinitionFactory(nullptr);
    pool.SetOwner(factory);
    MakeTargets(factory);
    const bool twice = (mode & 8) != 0;
    int visits = 0;

    switch (mode & 7) {
    case 0: {
        gcEnumeration* e = MakeEnumeration(factory, 100);
        ReadFile(&pool, e, twice);
        Query(*e);
        gcEnumeration* copy = MakeEnumeration(factory, 101);
        copy->AssignCopy(e);
        Check(copy->GetSize() == e->GetSize());
        Query(*copy);
        for (unsigned int low = 1; low <= 5; ++low) {
            Query(*static_cast<gcEnumeration*>(factory->FindObject(gcEnumeration::Type(), cGUID(0x171, low), false)));
        }
        e->VisitReferences(0x2000, nullptr, CountVisit, &visits, 1);
        break;
    }
    case 1:
    case 2:
    case 3: {
        static const cType* const kTypes[] = {gcConstant::Type(), gcVariable::Type(), gcExternalVariable::Type()};
        const cType* type = kTypes[(mode & 7) - 1];
        cObject* object = factory->CreateObject(type, cGUID(0x123, 1), false, 0, false);
        Check(object != nullptr);
        ReadFile(&pool, object, twice);
        cObject* copy = factory->CreateObject(type, cGUID(0x123, 2), false, 0, false);
        copy->AssignCopy(object);
        Check(std::memcmp(&static_cast<gcFloatDefinition*>(copy)->fValue,
                          &static_cast<gcFloatDefinition*>(object)->fValue, sizeof(float)) == 0);
        break;
    }
    case 4: {
        cObject* function = factory->CreateObject(gcFunction::Type(), cGUID(0x116, 1), false, 0, false);
        Check(function != nullptr);
        ReadFile(&pool, function, twice);
        cObject* copy = factory->CreateObject(gcFunction::Type(), cGUID(0x116, 2), false, 0, false);
        copy->AssignCopy(function);
        copy->VisitReferences(0x2000, nullptr, CountVisit, &visits, 1);
        break;
    }
    case 5:
    case 6: {
        cBase* made = (mode & 7) == 5 ? gcBoolSet::New(&pool, nullptr) : gcFloatSet::New(&pool, nullptr);
        auto* set = static_cast<gcNamedSet*>(made);
        Check(set != nullptr);
        cFile file;
        Check(file.Open("/Definitions/record.dat"));
        const bool read = set->Read(file, &pool);
        file.Close(false);
        const gcEnumeration* e = set->hEnumeration.Get();
        if (read && e != nullptr && !e->HasFlags(cObject::kFlagNotLoaded)) {
            // A set that read fits its enumeration, whatever count the data gave.
            Check(set->GetSize() == (e->GetSize() > 0 ? e->GetSize() : 0));
            Query(*e);
        }
        // A set as large as its data allows may leave no room in the pool for a copy.
        if (auto* copy = static_cast<gcNamedSet*>(set->GetType()->GetNewFunc()(&pool, nullptr))) {
            copy->AssignCopy(set);
            Check(copy->GetSize() == set->GetSize() || copy->GetSize() == 0);
            copy->SetSize(copy->GetSize() + 1);
            copy->SetSize(copy->GetSize());
            copy->VisitReferences(0x2000, nullptr, CountVisit, &visits, 1);
            delete copy;
        }
        delete set;
        break;
    }
    default: {
        auto* entry = static_cast<gcEnumerationEntry*>(gcEnumerationEntry::New(&pool, nullptr));
        Check(entry != nullptr);
        ReadFile(&pool, entry, twice);
        Check(std::memchr(entry->GetName().Get(), '\0', cName::kSize) != nullptr);
        delete entry;
        break;
    }
    }

    pool.SetOwner(nullptr);
    delete factory;
    Check(FuzzPoolUseIsBack(pool.GetAllocator()->GetUsedSize(), usedBefore));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fDefinitionFactory::Type();
    const FuzzInput scope;
    if (size < 1 || size > 0x10000) {
        return 0;
    }
    Definitions(data[0], data + 1, size - 1);
    return 0;
}
