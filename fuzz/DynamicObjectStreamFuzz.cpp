// Reads arbitrary bytes as one of the map's two dynamic-object forms of a save capture. The first
// byte chooses: bit 0 clear for the dynamically loaded set, set for the pending queue with its
// requester; the rest is the bit stream.
//
// A fresh map holds three templates, one of them dynamically loaded, and a requester entity. A read
// that fails must leave the queue as it was; one that succeeds leaves at most 100 records, each of a
// registered type. The queue is then written and read back, which must give the same records, and
// compared with the map's set.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cGroup.h"
#include "core/objects/cType.h"
#include "fuzz/FuzzInput.h"
#include "game/core/gcGameGroups.h"
#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"

#include <cstdint>
#include <cstdlib>

namespace {

cDynamicMemPool& MapPool()
{
    static cDynamicMemPool pool("Map", 0x40000, 0);
    return pool;
}

bool SameQueue(const gcMap::cObjectLoad* a, int countA, const gcMap::cObjectLoad* b, int countB)
{
    if (countA != countB) {
        return false;
    }
    for (int i = 0; i < countA; ++i) {
        if (a[i].pManagedType != b[i].pManagedType || !(a[i].guid == b[i].guid) || a[i].nVisitMask != b[i].nVisitMask) {
            return false;
        }
    }
    return true;
}

// A record the test input may name: the entity-template group's managed type has no class yet,
// so the templates are plain entities (any object in the group counts).
cObject* AddTemplate(cGroup* group, const cGUID& guid, unsigned int flags)
{
    auto* object = new (&MapPool()) gcEntity(group);
    if (object == nullptr || !group->AddObject(object, guid, false, false)) {
        std::abort();
    }
    object->AddFlags(flags);
    return object;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzInput scope;
    if (size < 1 || size > 0x10000) {
        return 0;
    }
    const unsigned int used = MapPool().GetAllocator()->GetUsedSize();
    gcMap* map = new (&MapPool()) gcMap(nullptr);
    if (map == nullptr) {
        std::abort();
    }
    cGroup* templates = nullptr;
    int groupCount = 0;
    cGroup** groups = map->GetGroups(&groupCount);
    for (int i = 0; i < groupCount; ++i) {
        if (groups[i] != nullptr && groups[i]->GetType() == gcEntityTemplateGroup::Type()) {
            templates = groups[i];
        }
    }
    if (templates == nullptr) {
        std::abort();
    }
    AddTemplate(templates, cGUID(0x7E, 1), 0x200 | cObject::kFlagProperty);
    AddTemplate(templates, cGUID(0x7E, 2), 0x2000);
    gcEntity* requester = static_cast<gcEntity*>(AddTemplate(templates, cGUID(0x7E, 3), cObject::kFlagLoaded));

    // What the queue held before the read.
    for (gcMap::cObjectLoad& record : gcMap::s_objectsToLoad) {
        record = gcMap::cObjectLoad();
    }
    gcMap::s_nObjectsToLoad = 0;
    gcMap::LoadObjectBackgroundAdd(1, gcEntity::Type(), cGUID(0x7E, 9));
    gcMap::cObjectLoad before[gcMap::kMaxObjectLoads];
    for (int i = 0; i < gcMap::kMaxObjectLoads; ++i) {
        before[i] = gcMap::s_objectsToLoad[i];
    }
    map->SetObjectLoadRequester(cHandleT<gcEntity>(requester));
    map->SetStateFlags(0);

    const bool toLoad = (data[0] & 1) != 0;
    cInStream in(data + 1, static_cast<int>(size - 1));
    const bool read = toLoad ? map->ReadDynamicallyLoadedObjectsToLoad(in) : map->ReadDynamicallyLoadedObjects(in);
    if (!read) {
        if (!SameQueue(before, 1, gcMap::s_objectsToLoad, gcMap::s_nObjectsToLoad) ||
            !(map->GetObjectLoadRequester() == cHandleT<gcEntity>(requester)) || map->GetStateFlags() != 0) {
            std::abort();
        }
    } else {
        if (gcMap::s_nObjectsToLoad < 0 || gcMap::s_nObjectsToLoad > gcMap::kMaxObjectLoads) {
            std::abort();
        }
        for (int i = 0; i < gcMap::s_nObjectsToLoad; ++i) {
            const cType* type = gcMap::s_objectsToLoad[i].pManagedType;
            if (type == nullptr || cType::FromId(static_cast<int>(type->GetTypeId())) != type ||
                gcMap::s_objectsToLoad[i].pObject != nullptr) {
                std::abort();
            }
        }
        if (toLoad != ((map->GetStateFlags() & gcMap::kObjectLoadRequested) != 0)) {
            std::abort();
        }
    }

    // The queue goes through its own form unchanged.
    gcMap::cObjectLoad read1[gcMap::kMaxObjectLoads];
    const int count1 = gcMap::s_nObjectsToLoad;
    for (int i = 0; i < gcMap::kMaxObjectLoads; ++i) {
        read1[i] = gcMap::s_objectsToLoad[i];
    }
    static unsigned char buffer[8192];
    cOutStream out(buffer, sizeof(buffer));
    map->WriteDynamicallyLoadedObjectsToLoad(out);
    map->WriteDynamicallyLoadedObjects(out);
    if (out.HasOverflowed()) {
        std::abort();
    }
    cInStream again(buffer, out.GetByteSize());
    if (!map->ReadDynamicallyLoadedObjectsToLoad(again) ||
        !SameQueue(read1, count1, gcMap::s_objectsToLoad, gcMap::s_nObjectsToLoad)) {
        std::abort();
    }
    // The set's own form reads back as the set, which then does not differ from the queue.
    if (!map->ReadDynamicallyLoadedObjects(again) || map->DynamicallyLoadedObjectsSetToLoadDiffer()) {
        std::abort();
    }

    for (gcMap::cObjectLoad& record : gcMap::s_objectsToLoad) {
        record = gcMap::cObjectLoad();
    }
    gcMap::s_nObjectsToLoad = 0;
    delete map;
    if (MapPool().GetAllocator()->GetUsedSize() != used) {
        std::abort();
    }
    return 0;
}
