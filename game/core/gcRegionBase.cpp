/*
 * Shared behaviour of maps and regions: reading their block, entering and leaving the world,
 * saving and replicating state, and loading streamed cinematics. The content sits in groups that a
 * derived class supplies through GetGroups, and FindOwnGroup with ForEach reaches it by type.
 * RemoveFromWorld has the map capture the state, and a later AddToWorld replays a saved state
 * through Replicate instead of applying the load defaults. Streamed cinematics are looked up by
 * GUID in the configuration groups of the map and its regions, then built in pools that overlap,
 * so the order in which pools are emptied matters.
 */
#include "game/core/gcRegionBase.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cGroup.h"
#include "engine/world/navigation/eNavMesh.h"
#include "engine/world/scene/ePortal.h"
#include "engine/world/scene/eRoomEnvironment.h"
#include "engine/world/scene/eRoomSet.h"
#include "game/cinematic/gcStreamedCinematic.h"
#include "game/cinematic/gcStreamedCinematicConfig.h"
#include "game/core/content/gcStaticInstance.h"
#include "game/core/content/gcTimer.h"
#include "game/core/content/gcTrigger.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcLoadingScreen.h"
#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcExpression.h"

// Never created by itself: no creation function.
const cType* gcRegionBase::s_pType = nullptr;

const cType* gcRegionBase::Type()
{
    // Registered on the first call; later calls give the cached type.
    if (s_pType == nullptr) {
        s_pType = gcGameTypes::Register(179);
    }
    return s_pType;
}

const cType* gcRegionBase::GetType() const
{
    return Type();
}

cNewFunc gcRegionBase::GetNewFunc()
{
    return nullptr;
}

cBase* gcRegionBase::New(cMemPool*, cBase*)
{
    return nullptr;
}

// While null, LoadStreamedCinematic does the loading itself. When set, the builder gets the owner
// and GUID, its result is returned as is, and no pools are emptied there.
gcRegionBase::StreamedCinematicBuilder gcRegionBase::s_pStreamedCinematicBuilder = nullptr;

namespace {

// Calls fn with every object of group that is a T, in group order.
template <class T, class Fn> void ForEach(cGroup* group, Fn fn)
{
    // A missing group counts as an empty one, so callers can pass FindOwnGroup's result unchecked.
    cObject* first = group != nullptr ? group->GetFirstObject() : nullptr;
    if (first == nullptr) {
        return;
    }
    cObject* object = first;
    do {
        // Taken first: fn may not unlink the object, but the next one must not be read after it.
        cObject* next = object->GetNextInGroup();
        if (T* typed = dcast<T*>(object)) {
            fn(*typed);
        }
        object = next;
    } while (object != first && object != nullptr);
}

// Empties the allocators of a pool and its two companions; a slot pool rejoins the address look-up.
void ResetPools(cMemPool& pool, cMemPool& video, cMemPool& audio)
{
    pool.GetAllocator()->Reset();
    video.GetAllocator()->Reset();
    audio.GetAllocator()->Reset();
}

void ResetSlotPools(gcGame& game, int slot)
{
    ResetPools(game.GetCinematicPool(slot), game.GetCinematicVideoPool(slot), game.GetCinematicAudioPool(slot));
}

} // namespace

gcRegionBase::gcRegionBase(cBase* owner) : cFactory(owner), m_streamedCinematicGroups(this)
{
    if (cMemPool* pool = cMemPool::GetPoolFromPtr(this)) {
        pool->SetOwner(this);
    }
}

gcRegionBase::~gcRegionBase()
{
    // References read into the pool later must not resolve through a region that is gone.
    if (cMemPool* pool = cMemPool::GetPoolFromPtr(this); pool != nullptr && pool->GetOwner() == this) {
        pool->SetOwner(nullptr);
    }
    if (m_bStreamedCinematicOwner) {
        gcStreamedCinematic::Delete(this);
    }
    m_streamedCinematicGroups.RemoveAll();
}

cGroup* gcRegionBase::FindOwnGroup(const cType* type)
{
    int count = 0;
    cGroup** groups = GetGroups(&count);
    for (int i = 0; groups != nullptr && i < count; ++i) {
        // Compares the managed type exactly: a group of a base or derived type is not a match. The
        // first match wins, and a class that supplies no groups gets null.
        if (groups[i] != nullptr && groups[i]->GetManagedType() == type) {
            return groups[i];
        }
    }
    return nullptr;
}

bool gcRegionBase::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 6);
    const unsigned int version = block.GetVersion();
    // Versions 3 to 6 differ after the groups: 3 has a list of objects to discard, 4 adds the room
    // set, 5 the room environment, and 6 stores several cinematic groups where earlier versions
    // hold the entries of one.
    if (version < 3 || version > 6 || !cFactory::Read(file, pool)) {
        block.Skip();
        return false;
    }
    // A streamed cinematic owned by this object goes before its configuration is replaced, but
    // only once the factory part has read well.
    if (m_bStreamedCinematicOwner) {
        gcStreamedCinematic::Delete(this);
    }
    if (!ReadGroups(block, pool)) {
        block.Skip();
        return false;
    }
    if (version == 3) {
        // Objects of an older layout: nothing keeps them.
        int count = 0;
        file.Read(count);
        // The position test stops a count larger than the block's content from skipping on past
        // the block's end.
        for (int i = 0; i < count && file.GetCurrentPos() < block.GetEnd(); ++i) {
            block.SkipBase();
        }
        m_roomSet = cHandleT<eRoomSet>();
        m_roomEnvironment = cHandleT<eRoomEnvironment>();
    }
    if (version >= 4) {
        m_roomSet.Read(block, pool);
    }
    if (version >= 5) {
        m_roomEnvironment.Read(block, pool);
    }
    // The room set takes the environment handle as it stands. A version 4 file brings none, so
    // there it is the handle held before the read.
    if (eRoomSet* roomSet = m_roomSet.Get()) {
        roomSet->m_environment = m_roomEnvironment;
    }
    bool ok = true;
    if (version == 6) {
        ok = m_streamedCinematicGroups.ReadEach(block);
    } else {
        // Earlier groups are dropped first, so the entries of a file before version 6 end up in
        // one group, \"Main\", at index 0.
        m_streamedCinematicGroups.RemoveAll();
        gcStreamedCinematicConfigGroup* main = AddStreamedCinematicGroup();
        if (main == nullptr) {
            ok = false;
        } else {
            main->SetName("Main");
            ok = main->ReadEntries(block);
        }
    }
    // Reading beyond the block's end counts as failure even when each part reported success; Skip
    // then puts the file at the block's end for whatever follows.
    if (!ok || file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

bool gcRegionBase::AddToWorld()
{
    if (IsInWorld()) {
        return false;
    }
    // Set before anything is activated, so a nested call returns at the test above instead of
    // adding the content twice.
    m_nFlags |= kInWorld;
    // The room set goes in first here and comes out last in RemoveFromWorld.
    if (eRoomSet* roomSet = m_roomSet.Get()) {
        roomSet->AddToWorld(m_pWorld);
    }
    ForEach<gcStaticInstance>(FindOwnGroup(gcStaticInstance::Type()),
                              [](gcStaticInstance& instance) { instance.Activate(true); });
    ForEach<eNavMesh>(FindOwnGroup(eNavMesh::Type()), [](eNavMesh& mesh) { mesh.Activate(true); });

    gcMap* map = gcMap::Get();
    const int index = map != nullptr ? map->GetRegionIndex(cGUIDT<gcRegion>(GetGUID())) : -1;
    const unsigned char* saved = nullptr;
    int size = 0;
    // A saved state replaces the load defaults below, hence the early return. For example, a
    // trigger with bEnabledAtLoad set that was saved as off stays off; falling through would
    // switch it on again.
    if (index >= 0 && map->GetSavedRegionState(index, &saved, &size)) {
        cInStream in(saved, size);
        gcReplicationVisitor visitor(gcReplicationVisitor::kModeSaveRead);
        visitor.SetMemCardStream(&in);
        MemCardReplicate(visitor);
        return true;
    }

    eWorld* world = m_pWorld;
    ForEach<gcEntity>(FindOwnGroup(gcEntity::Type()), [world](gcEntity& entity) { entity.AddToWorld(world); });
    ForEach<gcTrigger>(FindOwnGroup(gcTrigger::Type()),
                       [](gcTrigger& trigger) { trigger.Activate(trigger.bEnabledAtLoad); });
    // Timers without kStartOnLoad are left as they are, whereas each trigger above is explicitly
    // set on or off.
    ForEach<gcTimer>(FindOwnGroup(gcTimer::Type()), [](gcTimer& timer) {
        if ((timer.nFlags & gcTimer::kStartOnLoad) != 0) {
            timer.Activate(true, true);
        }
    });
    return true;
}

bool gcRegionBase::RemoveFromWorld()
{
    if (!IsInWorld()) {
        return false;
    }
    const cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    // The capture must come before the teardown: after DestroyAll and the deactivations there
    // would be no entities left to record, and triggers and timers would be recorded as off.
    if (gcMap* map = gcMap::Get()) {
        map->CaptureRegionState(this);
    }
    m_nFlags &= ~kInWorld;
    gcEntity::DestroyAll(pool);
    gcTimer::DeactivateAll(pool);
    ForEach<eNavMesh>(FindOwnGroup(eNavMesh::Type()), [](eNavMesh& mesh) { mesh.Activate(false); });
    ForEach<gcTrigger>(FindOwnGroup(gcTrigger::Type()), [](gcTrigger& trigger) { trigger.Activate(false); });
    ForEach<gcStaticInstance>(FindOwnGroup(gcStaticInstance::Type()),
                              [](gcStaticInstance& instance) { instance.Activate(false); });
    if (eRoomSet* roomSet = m_roomSet.Get()) {
        roomSet->RemoveFromWorld(m_pWorld);
    }
    return true;
}

void gcRegionBase::Replicate(gcReplicationVisitor* visitor)
{
    if (visitor == nullptr) {
        return;
    }
    // Entities go through here only outside network mode. The order of entities, triggers, portals
    // and timers is also the order in the stream, so changing it breaks reading of states already
    // written.
    if (!visitor->IsNetworkMode()) {
        ForEach<gcEntity>(FindOwnGroup(gcEntity::Type()), [visitor](gcEntity& entity) { entity.Replicate(visitor); });
    }
    ReplicateTriggers(*visitor);
    ReplicatePortals(*visitor);
    ReplicateTimers(*visitor);
}

void gcRegionBase::ReplicateTriggers(gcReplicationVisitor& visitor)
{
    cGroup* triggers = FindOwnGroup(gcTrigger::Type());
    gcReplicationGroup* record = &m_replication[kTriggerBlock];
    // The stream carries one bit per trigger, with neither count nor identity: the third bit
    // belongs to the third trigger in group order. Reader and writer must therefore hold the same
    // triggers in the same order.
    if ((visitor.m_nMode & gcReplicationVisitor::kWrite) != 0) {
        if (cOutStream* out = visitor.BeginWrite(record, kReplicationInterval)) {
            ForEach<gcTrigger>(triggers, [out](gcTrigger& trigger) { out->Write(trigger.IsOn() ? 1u : 0u, 1, false); });
            visitor.EndWrite();
        }
    }
    if ((visitor.m_nMode & gcReplicationVisitor::kRead) != 0) {
        if (cInStream* in = visitor.BeginRead(record)) {
            // A dry run still reads every bit, so the stream stays in step, but leaves the
            // triggers alone.
            const bool apply = !visitor.m_bDryRun;
            ForEach<gcTrigger>(triggers, [in, apply](gcTrigger& trigger) {
                unsigned int on = 0;
                in->Read(on, 1, false);
                if (apply) {
                    trigger.Activate(on != 0);
                }
            });
            visitor.EndRead();
        }
    }
}

void gcRegionBase::ReplicatePortals(gcReplicationVisitor& visitor)
{
    eRoomSet* roomSet = m_roomSet.Get();
    // Without a room set the block is still written, with a count of 0.
    const int portals = roomSet != nullptr ? roomSet->m_portals.GetSize() : 0;
    gcReplicationGroup* record = &m_replication[kPortalBlock];
    if ((visitor.m_nMode & gcReplicationVisitor::kWrite) != 0) {
        if (cOutStream* out = visitor.BeginWrite(record, kReplicationInterval)) {
            // The count has 8 signed bits: a larger set sends its first 127 portals.
            const int count = portals < kMaxReplicatedPortals ? portals : kMaxReplicatedPortals;
            out->Write(count, 8, true);
            for (int i = 0; i < count; ++i) {
                const ePortal* portal = roomSet->m_portals[i].Get();
                // An unresolved portal still takes a bit, written as 0, so the bits after it keep
                // matching their indexes.
                out->Write(portal != nullptr && portal->IsActive() ? 1u : 0u, 1, false);
            }
            visitor.EndWrite();
        }
    }
    if ((visitor.m_nMode & gcReplicationVisitor::kRead) != 0) {
        if (cInStream* in = visitor.BeginRead(record)) {
            int count = 0;
            in->Read(count, 8, true);
            // Every announced bit is read; only the portals this set has take one.
            for (int i = 0; i < count; ++i) {
                unsigned int active = 0;
                in->Read(active, 1, false);
                // With 10 bits announced and 7 portals here, bits 0 to 6 are applied and 7 to 9
                // are read and dropped.
                ePortal* portal = i < portals && !visitor.m_bDryRun ? roomSet->m_portals[i].Get() : nullptr;
                if (portal != nullptr) {
                    portal->Activate(active != 0);
                }
            }
            visitor.EndRead();
        }
    }
}

void gcRegionBase::ReplicateTimers(gcReplicationVisitor& visitor)
{
    cGroup* timers = FindOwnGroup(gcTimer::Type());
    gcReplicationGroup* record = &m_replication[kTimerBlock];
    if ((visitor.m_nMode & gcReplicationVisitor::kWrite) != 0) {
        if (cOutStream* out = visitor.BeginWrite(record, kReplicationInterval)) {
            // Per timer: the running bit, the duration, then the elapsed time. As with triggers,
            // position in the group is the only link between record and timer, and the reading
            // side must take the fields in this order.
            ForEach<gcTimer>(timers, [out](gcTimer& timer) {
                out->Write(timer.IsRunning() ? 1u : 0u, 1, false);
                timer.duration.Write(*out);
                // The elapsed time stays out of the digest: a timer that only advances is no change.
                out->WriteOutsideCRC([&]() { timer.elapsed.Write(*out); });
            });
            visitor.EndWrite();
        }
    }
    if ((visitor.m_nMode & gcReplicationVisitor::kRead) != 0) {
        if (cInStream* in = visitor.BeginRead(record)) {
            const bool apply = !visitor.m_bDryRun;
            ForEach<gcTimer>(timers, [in, apply](gcTimer& timer) {
                unsigned int running = 0;
                in->Read(running, 1, false);
                cTimeValue duration;
                cTimeValue elapsed;
                duration.Read(*in);
                elapsed.Read(*in);
                if (apply) {
                    // Both times are stored before Activate, so the timer is switched with its
                    // restored values in place.
                    timer.duration = duration;
                    timer.elapsed = elapsed;
                    timer.Activate(running != 0, false);
                }
            });
            visitor.EndRead();
        }
    }
}

void gcRegionBase::MemCardReplicate(gcReplicationVisitor& visitor)
{
    Replicate(&visitor);
}

void gcRegionBase::OnMemPoolReset(const cMemPool* pool, unsigned int mask)
{
    for (gcStreamedCinematic* streamed : gcStreamedCinematic::s_pStreamedCinematics) {
        if (streamed == nullptr) {
            continue;
        }
        // A streamed cinematic can live in a different pool from its owner, so the test is on the
        // owner: when the reset will delete that, the cinematic must go too.
        cBase* owner = streamed->GetOwner();
        if (!cObject::WillBeDeleted(owner, pool, mask)) {
            continue;
        }
        if (gcMap* map = gcMap::Get()) {
            // The map is told about the cinematic's own pool before the delete, while the
            // cinematic's address can still be used to find that pool.
            if (const cMemPool* own = cMemPool::GetPoolFromPtr(streamed)) {
                map->OnMemPoolReset(own, 0);
            }
        }
        gcStreamedCinematic::Delete(owner);
    }
}

cGroup** gcRegionBase::GetGroups(int* count)
{
    *count = 0;
    return nullptr;
}

gcStreamedCinematicConfigGroup* gcRegionBase::GetStreamedCinematicGroup(int i) const
{
    return i >= 0 && i < m_streamedCinematicGroups.GetSize() ? m_streamedCinematicGroups[i] : nullptr;
}

void gcRegionBase::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                   unsigned int mode)
{
    cFactory::VisitReferences(flags, referrer, visit, context, mode);
    const int n = m_streamedCinematicGroups.GetSize();
    for (int i = 0; i < n; ++i) {
        gcVisitChild(m_streamedCinematicGroups[i], flags, this, visit, context, mode);
    }
    gcVisitChild(m_roomSet.Get(), flags, this, visit, context, mode);
    gcVisitChild(m_roomEnvironment.Get(), flags, this, visit, context, mode);
}

gcRegionBase* gcRegionBase::FindStreamedCinematicOwner(const cGUIDT<gcStreamedCinematic>& guid)
{
    gcMap* map = gcMap::Get();
    if (map == nullptr) {
        return nullptr;
    }
    // The map's own configuration is searched first, so it wins over a region that lists the same
    // GUID; after that the lowest slot wins.
    if (map->FindStreamedCinematic(guid) != nullptr) {
        return map;
    }
    for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot) {
        gcRegionBase* region = map->GetRegion(slot);
        if (region != nullptr && region->FindStreamedCinematic(guid) != nullptr) {
            return region;
        }
    }
    return nullptr;
}

gcStreamedCinematicConfig* gcRegionBase::FindStreamedCinematic(const cGUIDT<gcStreamedCinematic>& guid) const
{
    const int n = m_streamedCinematicGroups.GetSize();
    for (int i = 0; i < n; ++i) {
        const gcStreamedCinematicConfigGroup* group = m_streamedCinematicGroups[i];
        if (group == nullptr) {
            continue;
        }
        if (gcStreamedCinematicConfig* entry = group->FindStreamedCinematic(guid)) {
            return entry;
        }
    }
    return nullptr;
}

gcStreamedCinematic* gcRegionBase::LoadStreamedCinematic(const cGUIDT<gcStreamedCinematic>& guid)
{
    if (guid.IsNull()) {
        return nullptr;
    }
    // Any value other than 1 counts as slot 0. A full-screen cinematic is built in the opposite
    // slot's pools: with slot 1 current, index is 1 and other is 0.
    const int index = gcStreamedCinematic::s_nStreamedCinematic == 1 ? 1 : 0;
    gcStreamedCinematic* current = gcStreamedCinematic::s_pStreamedCinematics[index];
    // Asking again for the current cinematic returns it before any pool is emptied.
    if (current != nullptr && current->GetGUID() == guid) {
        return current;
    }
    gcRegionBase* owner = FindStreamedCinematicOwner(guid);
    const gcStreamedCinematicConfig* entry = owner != nullptr ? owner->FindStreamedCinematic(guid) : nullptr;
    // An unknown GUID must be turned away here, because the steps below empty pools that may hold
    // another cinematic.
    if (entry == nullptr) {
        return nullptr;
    }
    if (s_pStreamedCinematicBuilder != nullptr) {
        return s_pStreamedCinematicBuilder(owner, guid);
    }
    gcGame* game = gcGame::s_pGame;
    if (game == nullptr) {
        return nullptr;
    }
    const bool fullScreen = entry->m_bFullScreen != 0;
    const int other = index == 0 ? 1 : 0;
    cMemPool* pool = nullptr;
    if (fullScreen) {
        if (gcLoadingScreen::s_pLoadingScreen != nullptr) {
            gcGame::ResetLoadingCinematicPools();
        }
        // A cinematic that is not full-screen lives in the loading pools the slots lie on.
        current = gcStreamedCinematic::s_pStreamedCinematics[index];
        // The slot is read again because the reset above may have made the earlier pointer stale.
        if (current != nullptr && !current->IsChain()) {
            gcGame::ResetLoadingCinematicPools();
        }
        // The slots' pools lie on the loading pools: addresses there now belong to the slots.
        game->GetLoadingPool().GetAllocator()->SetFlags(cMemAllocator::kFlagInactive, 0);
        game->GetLoadingVideoPool().GetAllocator()->SetFlags(cMemAllocator::kFlagInactive, 0);
        game->GetLoadingAudioPool().GetAllocator()->SetFlags(cMemAllocator::kFlagInactive, 0);
        // Only the opposite slot's pools are emptied, leaving those of the current slot to a
        // chained cinematic that is still in use.
        ResetSlotPools(*game, other);
        pool = &game->GetCinematicPool(other);
    } else {
        // This kind is built in the loading pool itself, which the slots' pools overlie, so it
        // cannot share the memory with a cinematic in either slot.
        gcGame::ResetLoadingCinematicPools();
        pool = &game->GetLoadingPool();
    }
    // The flag it keeps tells whether it lives in a slot's own pools.
    auto* streamed = new (pool) gcStreamedCinematic(owner, fullScreen);
    if (streamed == nullptr) {
        return nullptr;
    }
    // Set before Load, so the cinematic already has its identity while it loads.
    streamed->SetGUID(guid);
    if (!streamed->Load()) {
        // The destructor has to run before the pools are emptied, since the object itself lies in
        // one of them.
        delete streamed;
        // Linear pools give nothing back by themselves; nothing else lives in these since they
        // were emptied above.
        if (fullScreen) {
            ResetSlotPools(*game, other);
        } else {
            ResetPools(game->GetLoadingPool(), game->GetLoadingVideoPool(), game->GetLoadingAudioPool());
        }
        return nullptr;
    }
    return streamed;
}

bool gcRegionBase::LoadsBesideCurrent(const gcStreamedCinematicConfig& entry)
{
    const gcStreamedCinematic* current = gcStreamedCinematic::GetCurrent();
    // A builder in place of the loading empties no pools.
    if (current == nullptr || current->GetGUID() == entry.m_guid || s_pStreamedCinematicBuilder != nullptr) {
        return true;
    }
    // Mirrors the cases in which LoadStreamedCinematic spares the loading pools: a full-screen
    // entry, a current cinematic that is a chain, and no loading screen. If one of these fails,
    // loading the entry empties the memory the current one may use, so a change there must be
    // matched here.
    return entry.m_bFullScreen != 0 && current->IsChain() && gcLoadingScreen::s_pLoadingScreen == nullptr;
}

gcStreamedCinematicConfigGroup* gcRegionBase::AddStreamedCinematicGroup()
{
    // The group goes into the same pool as this object, or onto the general heap when this object
    // is in no pool.
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    gcStreamedCinematicConfigGroup* group =
        pool != nullptr ? new (pool) gcStreamedCinematicConfigGroup(this) : new gcStreamedCinematicConfigGroup(this);
    if (group == nullptr) {
        return nullptr;
    }
    const int n = m_streamedCinematicGroups.GetSize();
    // If the list cannot grow, the new group is deleted at once, as nothing else would refer to
    // it; the version 3 to 5 path in Read then reports failure.
    if (!m_streamedCinematicGroups.SetSize(n + 1)) {
        delete group;
        return nullptr;
    }
    m_streamedCinematicGroups[n] = group;
    return group;
}
