// The map's dynamically loaded objects: the queue that scripts and save restores fill, its hand-over
// to the background loader, the reports to the requesting entity, the two-phase delete of a group
// and the queue's save-capture forms.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/objects/cGroup.h"
#include "core/objects/cType.h"
#include "core/system/cThread.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcGameGroups.h"
#include "game/core/gcMap.h"
#include "game/core/gcMapLoadWait.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcEvent.h"

#include <algorithm>

gcMap::cObjectLoad gcMap::s_objectsToLoad[gcMap::kMaxObjectLoads];
int gcMap::s_nObjectsToLoad = 0;
int gcMap::s_nObjectDeleteGroup = 0;

namespace {

// The visit bits a delete of group removes: all four groups for a negative group. A group above
// 3 would reach the bits of the map and its regions: it deletes nothing.
unsigned int DeleteMask(int group)
{
    if (group < 0) {
        return gcMap::kObjectGroupBits;
    }
    return group < gcMap::kNumObjectGroups ? gcMap::kObjectGroupBit << group : 0u;
}

void ClearQueue(gcMap::cObjectLoad* records)
{
    for (int i = 0; i < gcMap::kMaxObjectLoads; ++i) {
        records[i] = gcMap::cObjectLoad();
    }
}

void WriteRecord(cOutStream& stream, const cType* type, const cGUID& guid, unsigned int mask)
{
    stream.Write(type != nullptr ? type->GetTypeId() : 0u, 32, true);
    guid.Write(stream);
    stream.Write(mask, 32, true);
}

// Reads a count and its records into the queue. Records past the queue's 100 are read and
// dropped, and so is a record whose type id names no registered type. A stream that runs out
// leaves the queue as it was.
bool ReadQueue(cInStream& stream)
{
    int count = 0;
    stream.Read(count, 32, true);
    gcMap::cObjectLoad records[gcMap::kMaxObjectLoads];
    int kept = 0;
    // A count larger than the stream can hold ends at the overrun instead of spinning on.
    for (int i = 0; i < count && !stream.IsOverrun(); ++i) {
        unsigned int typeId = 0;
        cGUID guid;
        unsigned int mask = 0;
        stream.Read(typeId, 32, true);
        guid.Read(stream);
        stream.Read(mask, 32, true);
        const cType* type = typeId < cType::kMaxTypes ? cType::FromId(static_cast<int>(typeId)) : nullptr;
        if (type == nullptr || kept == gcMap::kMaxObjectLoads) {
            continue;
        }
        gcMap::cObjectLoad& record = records[kept++];
        record.pManagedType = type;
        record.guid = guid;
        record.nVisitMask = mask;
    }
    if (stream.IsOverrun()) {
        return false;
    }
    std::copy(records, records + gcMap::kMaxObjectLoads, gcMap::s_objectsToLoad);
    gcMap::s_nObjectsToLoad = kept;
    return true;
}

// Calls visit for each entity template of map that a group loaded (a group bit and the property
// flag its data file sets), in the order of the map's entity-template group.
template <class F> void ForEachDynamicallyLoaded(gcMap& map, F visit)
{
    int count = 0;
    cGroup** groups = map.GetGroups(&count);
    for (int i = 0; i < count; ++i) {
        if (groups[i] == nullptr || groups[i]->GetType() != gcEntityTemplateGroup::Type()) {
            continue;
        }
        cObject* first = groups[i]->GetFirstObject();
        cObject* object = first;
        while (object != nullptr) {
            if (object->HasFlags(gcMap::kObjectGroupBits) && object->HasFlags(cObject::kFlagProperty)) {
                if (!visit(object)) {
                    return;
                }
            }
            object = object->GetNextInGroup();
            if (object == first) {
                break;
            }
        }
        return;
    }
}

} // namespace

void gcMap::LoadObjectBackgroundAdd(int group, const cType* type, const cGUID& guid)
{
    if (guid.IsNull() || s_nObjectsToLoad >= kMaxObjectLoads || static_cast<unsigned int>(group) >= kNumObjectGroups) {
        return;
    }
    cObjectLoad& record = s_objectsToLoad[s_nObjectsToLoad++];
    record.pManagedType = type;
    record.guid = guid;
    record.nVisitMask = kObjectGroupBit << group;
}

void gcMap::DeleteDynamicLoadedObjects(int group, cHandleT<gcEntity> requester)
{
    if ((m_nStateFlags & (kObjectDeleteRequested | kObjectDeleteSecondPhase)) != 0) {
        // A delete of every group (a restore's) is not lost behind one of a single group: the pending delete
        // takes every group and starts again with their entities, its requester told when it ends.
        if (group >= 0 || s_nObjectDeleteGroup < 0) {
            return;
        }
        m_nStateFlags = (m_nStateFlags & ~kObjectDeleteSecondPhase) | kObjectDeleteRequested;
        s_nObjectDeleteGroup = group;
        if (m_hObjectDeleteRequester.Get() == nullptr) {
            m_hObjectDeleteRequester = requester;
        }
        return;
    }
    // Any group is taken: one above 3 deletes nothing (DeleteMask) and its requester is still told.
    m_nStateFlags |= kObjectDeleteRequested;
    m_hObjectDeleteRequester = requester;
    s_nObjectDeleteGroup = group;
}

bool gcMap::HandleObjectDelete()
{
    if ((m_nStateFlags & kObjectLoadInProgress) != 0) {
        return false;
    }
    const unsigned int mask = DeleteMask(s_nObjectDeleteGroup);
    if ((m_nStateFlags & kObjectDeleteRequested) != 0) {
        if (mask != 0) {
            gcEntity::CleanDynamic(mask);
        }
        m_nStateFlags = (m_nStateFlags & ~kObjectDeleteRequested) | kObjectDeleteSecondPhase;
        return true;
    }
    if ((m_nStateFlags & kObjectDeleteSecondPhase) != 0) {
        // A region or a streamed cinematic read on the loader's thread finds and marks the map's objects
        // through its parent: the map's groups are cleaned once the thread has ended.
        const gcBackgroundLoader* loader = gcBackgroundLoader::GetIfCreated();
        if (loader != nullptr && loader->IsRunning()) {
            return false;
        }
        // The templates go a frame after the entities built from them.
        if (mask != 0) {
            gcEntity::CleanDynamic(mask);
            OnMemPoolReset(nullptr, mask);
            CleanGroups(mask, false);
        }
        m_nStateFlags &= ~kObjectDeleteSecondPhase;
        if (gcEntity* requester = m_hObjectDeleteRequester.Get()) {
            m_hObjectDeleteRequester = cHandleT<gcEntity>();
            // Writable: the delivery writes the receiver and the handled flag into it.
            gcEventParams params;
            const gcEventStackData data;
            requester->Send(true, gcEntity::kStateMachinesSecondThenFirst, gcStateMessages::kDynamicObjectsDeleted,
                            params, data);
        }
    }
    return false;
}

void gcMap::HandleObjectLoading()
{
    StepObjectLoading(false);
}

bool gcMap::HasPackageLoadFailed()
{
    const gcBackgroundLoader* loader = gcBackgroundLoader::GetIfCreated();
    return loader != nullptr && !loader->IsRunning() && loader->GetStreamedCinematicResult() == nullptr &&
           loader->HasNoResult();
}

bool gcMap::IsLoaderHeldByPackage(bool foreground) const
{
    if (!m_streamedCinematics.IsLoadRunning()) {
        return false;
    }
    const gcBackgroundLoader* loader = gcBackgroundLoader::GetIfCreated();
    if (loader == nullptr) {
        return !foreground;
    }
    // On the thread, or a result not handed over yet (another job's PreLoad would drop it): always held.
    if (loader->IsRunning() || loader->GetStreamedCinematicResult() != nullptr) {
        return true;
    }
    // Not on the loader: in the frames the package goes first, unless its last load yielded nothing (it is
    // tried again every frame, and would keep the loader from every region and batch for as long as it
    // fails). The foreground load runs no advance of the queue, so nothing takes the loader beside it.
    return !foreground && !HasPackageLoadFailed();
}

void gcMap::StepObjectLoading(bool foreground)
{
    if (HandleObjectDelete()) {
        return;
    }
    if ((m_nStateFlags & kRegionLoadRunning) != 0 || (m_nStateFlags & kObjectLoadRequested) == 0) {
        return;
    }
    // Only a batch's start waits for the queue's load: a batch in progress holds the loader itself.
    if ((m_nStateFlags & kObjectLoadInProgress) == 0 && IsLoaderHeldByPackage(foreground)) {
        return;
    }
    m_nStateFlags |= kObjectLoadInProgress;
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    if (loader.IsRunning()) {
        ++loader.m_nFrameCounter;
        return;
    }
    if (s_nObjectsToLoad > 0) {
        loader.PreLoad();
        loader.SetObjectJobs(s_objectsToLoad, s_nObjectsToLoad);
        loader.Start();
        s_nObjectsToLoad = 0;
        ClearQueue(s_objectsToLoad);
        return;
    }

    m_nStateFlags &= ~(kObjectLoadRequested | kObjectLoadInProgress);
    loader.m_nFrameCounter = 0;
    const cHandleT<gcEntity> requesterHandle = m_hObjectLoadRequester;
    m_hObjectLoadRequester = cHandleT<gcEntity>();
    if (gcEntity* requester = requesterHandle.Get()) {
        const int count = std::clamp(loader.GetObjectJobCount(), 0, kMaxObjectLoads);
        for (int i = 0; i < count; ++i) {
            cObject* object = loader.GetObjectJobs()[i].pObject;
            if (object == nullptr) {
                continue;
            }
            gcEventParams params;
            params.pObject[0] = requester;
            params.pObject[1] = object;
            gcEventStackData data;
            data.fArg[0] = static_cast<float>(i);
            requester->Send(true, gcEntity::kStateMachinesSecondThenFirst, gcStateMessages::kDynamicObjectLoaded,
                            params, data);
        }
        // The end of the batch: no object.
        gcEventParams params;
        params.pObject[0] = requester;
        const gcEventStackData data;
        requester->Send(true, gcEntity::kStateMachinesSecondThenFirst, gcStateMessages::kDynamicObjectLoaded, params,
                        data);
    }
    loader.SetObjectJobCount(0);
    loader.ClearNoResult();
    ClearQueue(loader.GetObjectJobs());
}

void gcMap::HandleObjectLoadingForeground()
{
    if (s_nObjectsToLoad <= 0) {
        return;
    }
    // The thread ends and the loads in flight are handed over first.
    gcBackgroundLoader::Get().WaitForFinish();
    m_nStateFlags |= kObjectLoadRequested;
    // A package load that wait left pending (held for the clients, or failing) no longer holds the objects
    // back. A blocker that no step here clears ends the loop, the queue kept for the frames.
    gcMapLoadWait::Run(
        *this, [this] { return s_nObjectsToLoad > 0 || (m_nStateFlags & kObjectLoadInProgress) != 0; },
        [this] {
            StepObjectLoading(true);
            cThread::Yield();
        });
}

void gcMap::OnObjectsLoaded()
{
    if (s_nObjectsToLoad <= 0) {
        return;
    }
    gcEvent& event = m_onObjectLoaded;
    for (int i = 0; i < s_nObjectsToLoad; ++i) {
        cObject* object = s_objectsToLoad[i].pObject;
        if (object == nullptr) {
            continue;
        }
        gcEventParams params;
        params.pObject[1] = object;
        gcEventStackData data;
        data.fArg[0] = static_cast<float>(i);
        event.Run(params, data);
    }
    // Writable: scripts write the handled flag back into the run's parameters.
    gcEventParams params;
    gcEventStackData data;
    event.Run(params, data);
    s_nObjectsToLoad = 0;
}

void gcMap::WriteDynamicallyLoadedObjects(cOutStream& stream)
{
    int count = 0;
    ForEachDynamicallyLoaded(*this, [&count](cObject*) { return ++count < kMaxObjectLoads; });
    stream.Write(count, 32, true);
    int written = 0;
    ForEachDynamicallyLoaded(*this, [&](cObject* object) {
        WriteRecord(stream, object->GetType(), object->GetGUID(), object->GetFlags() & kObjectGroupBits);
        return ++written < count;
    });
}

bool gcMap::ReadDynamicallyLoadedObjects(cInStream& stream)
{
    return ReadQueue(stream);
}

void gcMap::WriteDynamicallyLoadedObjectsToLoad(cOutStream& stream)
{
    m_hObjectLoadRequester.Write(stream);
    const int count = std::clamp(s_nObjectsToLoad, 0, kMaxObjectLoads);
    stream.Write(count, 32, true);
    for (int i = 0; i < count; ++i) {
        const cObjectLoad& record = s_objectsToLoad[i];
        WriteRecord(stream, record.pManagedType, record.guid, record.nVisitMask);
    }
}

bool gcMap::ReadDynamicallyLoadedObjectsToLoad(cInStream& stream)
{
    cHandleT<gcEntity> requester;
    requester.Read(stream);
    if (stream.IsOverrun() || !ReadQueue(stream)) {
        return false;
    }
    m_hObjectLoadRequester = requester;
    m_nStateFlags |= kObjectLoadRequested;
    return true;
}

bool gcMap::DynamicallyLoadedObjectsSetToLoadDiffer()
{
    bool differ = false;
    int matched = 0;
    ForEachDynamicallyLoaded(*this, [&](cObject* object) {
        for (int i = 0; i < s_nObjectsToLoad && i < kMaxObjectLoads; ++i) {
            if (s_objectsToLoad[i].guid == object->GetGUID()) {
                ++matched;
                return true;
            }
        }
        differ = true;
        return false;
    });
    return differ || matched != s_nObjectsToLoad;
}
