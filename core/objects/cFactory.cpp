/*
 * Finds, creates, loads, copies and cleans up resource objects by routing each request to the
 * group that manages the object's type. FindGroup makes that choice for the find, load, create and
 * copy methods, and the slots it searches come from the derived class through GetGroups. New
 * objects are made in the pool that holds the factory. Clean works in a fixed order, clearing the
 * visit bits, marking what is reachable and deleting the rest, and walks the contained factories
 * in each pass.
 */
#include "core/objects/cFactory.h"

#include "core/files/cCRC.h"
#include "core/files/cFile.h"
#include "core/objects/cFactoryLoad.h"
#include "core/objects/cGroup.h"
#include "core/objects/cHandle.h"
#include "core/memory/cMemPool.h"
#include "core/files/cReadBlock.h"
#include "core/text/cStr.h"

SNOW_DEFINE_ABSTRACT_TYPE(cFactory, cObject, 5)

namespace {

// The resolver passes its factory as void*, so the pointer must have been a cFactory* when it was
// converted, or the cast back may give a wrong address.
cObject* ResolveFind(void* factory, const cType* type, const cGUID& guid, bool searchParents)
{
    return static_cast<cFactory*>(factory)->FindObject(type, guid, searchParents);
}

cObject* ResolveLoad(void* factory, const cType* type, const cGUID& guid, unsigned int memorySize, cFile* file,
                     bool embedded)
{
    return static_cast<cFactory*>(factory)->LoadObject(type, guid, memorySize, file, embedded);
}

cObject* ResolveCreate(void* factory, const cType* type, const cGUID& guid, bool platform, unsigned int memorySize,
                       bool embedded)
{
    return static_cast<cFactory*>(factory)->CreateObject(type, guid, platform, memorySize, embedded);
}

} // namespace

const cReferenceResolver cFactory::s_referenceResolver = {&ResolveFind, &ResolveLoad, &ResolveCreate};

cFactory::cFactory(cBase* owner) : cObject(owner), m_visitMask(kDefaultVisitMask) {}

cFactory& cFactory::operator=(const cFactory& other)
{
    cObject::operator=(other);
    m_visitMask = other.m_visitMask;
    return *this;
}

bool cFactory::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1 || !cObject::Read(file, pool)) {
        block.Skip();
        return false;
    }
    // An object part that claimed more than this block holds left the file among the holder's own
    // fields: refused, and the file left at this block's end.
    return block.Finish();
}

bool cFactory::Load()
{
    // The counter lives until Load returns, so loads nested in cObject::Load do not trigger the
    // load-end hook; it runs once the outermost load on this thread ends.
    const cFactoryLoad load;
    // The localisation flags must be in place before the objects are created and loaded.
    LoadLocalized();
    return cObject::Load();
}

void cFactory::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    // Contained factories are not entered here, which is why MarkForClean recurses into them
    // itself.
    int count = 0;
    cGroup** groups = GetGroups(&count);
    for (int i = 0; i < count; ++i) {
        if (groups[i] != nullptr) {
            groups[i]->VisitReferences(flags, this, visit, context, mode);
        }
    }
}

void cFactory::OnNameChanged()
{
    cMemPool* pool = GetPool();
    if (pool != nullptr) {
        pool->SetName(GetName().Get());
    }
}

bool cFactory::AllowParentCreate() const
{
    return false;
}

cFactory** cFactory::GetContainedFactories(int* count)
{
    *count = 0;
    return nullptr;
}

bool cFactory::Clean(bool checkOnly)
{
    // The whole kVisitMask is cleared, not just m_visitMask: cGroup::Clean tests the whole mask,
    // so a mark left from an earlier pass could make an unused object look referenced.
    ClearVisitedReferences(cObject::kVisitMask);
    MarkForClean(m_visitMask);
    return DeleteMarkedForClean(m_visitMask, checkOnly);
}

cGroup* cFactory::FindGroup(const cType* type)
{
    if (type == nullptr) {
        return nullptr;
    }
    int count = 0;
    cGroup** groups = GetGroups(&count);
    for (int i = 0; i < count; ++i) {
        // A group of a base class also manages the classes derived from it.
        if (groups[i] != nullptr && type->IsDerivedFrom(groups[i]->GetManagedType())) {
            // The first match in slot order wins, so a group of a derived class must sit before a
            // group of its base: with the base in slot 0 and the derived class in slot 1, a
            // derived object goes to slot 0.
            return groups[i];
        }
    }
    // The parent applies its own AllowParentCreate in turn, so the climb stops at the first
    // factory that refuses.
    if (AllowParentCreate()) {
        if (cFactory* parent = GetParentFactory()) {
            return parent->FindGroup(type);
        }
    }
    return nullptr;
}

cObject* cFactory::FindObject(const cType* type, const cGUID& guid, bool searchParents)
{
    if (cGroup* group = FindGroup(type)) {
        if (cObject* object = group->FindObject(guid)) {
            return object;
        }
    }
    if (!searchParents) {
        return nullptr;
    }
    cFactory* parent = GetParentFactory();
    return parent != nullptr ? parent->FindObject(type, guid, true) : nullptr;
}

cObject* cFactory::LoadObject(const cType* type, const cGUID& guid, unsigned int memorySize, cFile* file, bool embedded)
{
    cGroup* group = FindGroup(type);
    // A null type also ends here, as FindGroup returns null for it, so type can be dereferenced
    // below.
    if (group == nullptr) {
        return nullptr;
    }
    // Declared before the memory block, so that what the load-end hook allocates is not the object's.
    const cFactoryLoad load;
    cMemPool* pool = GetPool();
    // Everything the object allocates while it loads comes from one block of the recorded size.
    cMemBlockAllocation block(pool, memorySize);
    cObject* object = group->CreateObject(type, guid, pool, false, embedded);
    if (object == nullptr) {
        return nullptr;
    }
    // With a packed file the data is read from it whatever the type. With an unpacked one only a
    // non-external type is read in place; an external type, or a null file, goes to the object's
    // own Load.
    if (file != nullptr && (file->IsPacked() || !type->IsExternal())) {
        // Data that failed to read leaves an object no user may take for loaded, as a failed own file does.
        if (!object->Read(*file, pool)) {
            object->AddFlags(cObject::kFlagNotLoaded);
        }
    } else if (object->Load()) {
        object->ClearFlags(cObject::kFlagNotLoaded);
    } else {
        object->AddFlags(cObject::kFlagNotLoaded);
    }
    object->SetMemorySize(block.GetSize());
    // Set after a failure too: the object is still returned, with kFlagLoaded and kFlagNotLoaded
    // both set, so a non-null result does not prove that its data was read.
    object->AddFlags(cObject::kFlagLoaded);
    return object;
}

cObject* cFactory::CreateObject(const cType* type, const cGUID& guid, bool platform, unsigned int memorySize,
                                bool embedded)
{
    cGroup* group = FindGroup(type);
    if (group == nullptr) {
        return nullptr;
    }
    cMemPool* pool = GetPool();
    cMemBlockAllocation block(pool, memorySize);
    return group->CreateObject(type, guid, pool, platform, embedded);
}

cObject* cFactory::CopyObject(const cObject* source, const cGUID& guid)
{
    if (source == nullptr) {
        return nullptr;
    }
    // The group is looked up from this factory by the source's class, so the source may belong to
    // another factory.
    cGroup* group = FindGroup(source->GetType());
    return group != nullptr ? group->CopyObject(source, guid, GetPool()) : nullptr;
}

bool cFactory::ReadGroups(cReadBlock& block, cMemPool* pool)
{
    int groupCount = 0;
    cGroup** groups = GetGroups(&groupCount);
    unsigned int records = 0;
    block.Read(records);
    // An unpacked file replaces the contents of the groups, while a packed one leaves in place
    // what they already hold.
    if (!block.GetFile().IsPacked()) {
        for (int i = 0; i < groupCount; ++i) {
            if (groups[i] != nullptr) {
                groups[i]->RemoveAll();
            }
        }
    }
    unsigned int i = 0;
    // i is the slot, and records shrinks for each record skipped, so the announced number is still
    // consumed. With slots A and B and 3 records for A, X and B, A is read and i becomes 1, X
    // lowers records to 2 and leaves i at 1, then B is read and i reaches 2.
    while (i < records) {
        bool present = false;
        // The count comes from the file: a file that ends early ends the records.
        if (!block.Read(present)) {
            return false;
        }
        if (!present) {
            ++i;
            continue;
        }
        int typeId = 0;
        if (!block.Read(typeId)) {
            return false;
        }
        cGroup* group = i < static_cast<unsigned int>(groupCount) ? groups[i] : nullptr;
        if (group != nullptr && static_cast<int>(group->GetType()->GetTypeId()) == typeId &&
            cMemPool::GetPoolFromPtr(group) == pool) {
            group->Read(block.GetFile(), pool);
            ++i;
        } else {
            // A record for no group here: skip it and try the same slot with the next record.
            cReadBlock skipped(block.GetFile(), 0);
            skipped.Skip();
            --records;
        }
    }
    return true;
}

void cFactory::DeleteGroups()
{
    int count = 0;
    cGroup** groups = GetGroups(&count);
    for (int i = 0; i < count; ++i) {
        delete groups[i];
        // The null marks the slot empty for loops that walk GetGroups later, and lets a second
        // call delete nothing.
        groups[i] = nullptr;
    }
}

cFactory* cFactory::GetParentFactory() const
{
    return GetParentFactory(this);
}

cFactory* cFactory::GetParentFactory(const cBase* object)
{
    return object != nullptr ? static_cast<cFactory*>(object->GetFirstOwner(cFactory::Type())) : nullptr;
}

cMemPool* cFactory::GetPool() const
{
    return cMemPool::GetPoolFromPtr(this);
}

void cFactory::LoadLocalized()
{
    cStr path;
    GetLocalizedFilename(GetType(), GetGUID(), &path);
    LoadLocalized(path);
}

void cFactory::LoadLocalized(const char* path)
{
    cFile file;
    if (!file.Open(path)) {
        return;
    }
    {
        cReadBlock outer(file, 1);
        bool present = false;
        // Each set byte precedes one cGroup::ReadLocalized block; a clear byte or a failed read
        // ends the list.
        while (outer.Read(present) && present) {
            cGroup::ReadLocalized(file, GetPool());
        }
    }
    file.Close(true);
}

void cFactory::ClearVisitedReferences(unsigned int bits)
{
    ClearFlags(bits & cObject::kVisitMask);
    int count = 0;
    cGroup** groups = GetGroups(&count);
    for (int i = 0; i < count; ++i) {
        if (groups[i] != nullptr) {
            groups[i]->ClearVisitedReferences(bits);
        }
    }
    cFactory** contained = GetContainedFactories(&count);
    for (int i = 0; i < count; ++i) {
        if (contained[i] != nullptr) {
            contained[i]->ClearVisitedReferences(bits);
        }
    }
}

void cFactory::MarkForClean(unsigned int bits)
{
    // Mode 1 stops groups of external types from vouching for their own objects, so those are
    // marked only when reached from elsewhere.
    VisitReferences(bits, nullptr, nullptr, nullptr, 1);
    int count = 0;
    cFactory** contained = GetContainedFactories(&count);
    for (int i = 0; i < count; ++i) {
        if (contained[i] != nullptr) {
            // Contained factories are marked with the caller's bits, not with their own
            // m_visitMask.
            contained[i]->MarkForClean(bits);
        }
    }
}

bool cFactory::DeleteMarkedForClean(unsigned int bits, bool checkOnly)
{
    int count = 0;
    cFactory** contained = GetContainedFactories(&count);
    for (int i = 0; i < count; ++i) {
        // Contained factories are always cleaned for real, their own contents first.
        if (contained[i] != nullptr) {
            contained[i]->DeleteMarkedForClean(bits, false);
        }
    }
    // Passing 0 makes cGroup::Clean strip no visit bits before its test, so the marks from
    // MarkForClean are still there to keep objects.
    return CleanGroups(0, checkOnly);
}

bool cFactory::CleanGroups(unsigned int bits, bool checkOnly)
{
    int count = 0;
    cGroup** groups = GetGroups(&count);
    for (int i = 0; i < count; ++i) {
        if (groups[i] != nullptr && !groups[i]->Clean(bits, checkOnly)) {
            // A refusal ends the pass here: later groups are not cleaned, and deletions already
            // made stand.
            return false;
        }
    }
    return true;
}
