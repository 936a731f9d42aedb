#include "game/core/gcMap.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cGroup.h"
#include "core/system/cReset.h"
#include "core/system/cThread.h"
#include "core/text/cStr.h"
#include "engine/collision/surface/eSurfaceGroups.h"
#include "engine/model/eAnimationGroup.h"
#include "engine/platform/audio/eAudio.h"
#include "engine/platform/audio/eSoundData.h"
#include "engine/platform/audio/eSoundDataGroup.h"
#include "engine/render/material/eMaterialGroups.h"
#include "engine/render/text/eFont.h"
#include "engine/render/text/eSprite.h"
#include "engine/render/texture/eTextureGroup.h"
#include "engine/render/video/eGraphicsData.h"
#include "engine/world/effects/eDecalSystem.h"
#include "engine/world/effects/eWeatherSystem.h"
#include "engine/world/scene/eSceneGroups.h"
#include "engine/world/scene/eStaticLight.h"
#include "engine/world/scene/eWorld.h"
#include "game/cinematic/gcCinematic.h"
#include "game/cinematic/gcCinematicInstance.h"
#include "game/cinematic/gcStreamedCinematic.h"
#include "game/cinematic/gcStreamedCinematicConfig.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameGroups.h"
#include "game/core/gcGameSettings.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcExpression.h"
#include "game/script/definitions/gcVariable.h"
#include "game/ui/managers/gcViewport.h"
#include "net/gcMsgPlayCinematic.h"
#include "net/gcNetGame.h"
#include "net/network/nwNetwork.h"
#include "net/socket/nwSocket.h"

#include <cstdint>
#include <cstdio>

GC_DEFINE_GAME_TYPE(gcMap, 101)

gcMap* gcMap::s_pMap = nullptr;

namespace {

constexpr unsigned int kQueueBits = gcMap::kCinematicLoadRunning | gcMap::kCinematicNeedsLoad |
                                    gcMap::kCinematicStartPending | gcMap::kCinematicInProgress |
                                    gcMap::kCinematicLoadStarted | gcMap::kCinematicFullScreen |
                                    gcMap::kFullScreenCinematicShowing | gcMap::kNextCinematicFullScreen;

// The state bits of a capture's state part, in stream order.
constexpr unsigned int kCapturedBits[] = {
    gcMap::kCinematicInProgress,   gcMap::kCinematicLoadStarted,    gcMap::kFullScreenCinematicShowing,
    gcMap::kCinematicFullScreen,   gcMap::kNextCinematicFullScreen, gcMap::kCinematicNeedsLoad,
    gcMap::kCinematicStartPending,
};

gcStreamedCinematic* OtherSlot()
{
    return gcStreamedCinematic::s_pStreamedCinematics[1 - gcStreamedCinematic::s_nStreamedCinematic];
}

bool IsStoppable(const gcStreamedCinematic* streamed)
{
    return streamed != nullptr && streamed->GetCinematic() != nullptr && streamed->GetCinematic()->IsStoppable();
}

// Calls fn with every variable of group, in group order.
template <class Fn> void ForEachVariable(cGroup* group, Fn fn)
{
    cObject* first = group != nullptr ? group->GetFirstObject() : nullptr;
    if (first == nullptr) {
        return;
    }
    cObject* object = first;
    do {
        if (gcVariable* variable = dcast<gcVariable*>(object)) {
            fn(*variable);
        }
        object = object->GetNextInGroup();
    } while (object != first && object != nullptr);
}

bool IsFullScreen(const gcStreamedCinematicConfig* entry)
{
    return entry->m_bFullScreen != 0;
}

} // namespace

gcMap::gcMap(cBase* owner, gcConfig::gcMapRegionPreset preset)
    : gcRegionBase(owner), m_preset(preset), m_onMapStarted(this, "OnMapStarted"), m_onMapEnded(this, "OnMapEnded"),
      m_onObjectLoaded(this, "OnObjectLoaded"), m_onPlayerAssigned(this, "OnPlayerAssigned"),
      m_onPlayerJoining(this, "onPlayerJoining"), m_onPlayerJoined(this, "onPlayerJoined"),
      m_onPlayerLeft(this, "OnPlayerLeft"), m_lightingConfig(this)
{
    s_pMap = this;
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    // Video and audio data that the map's resources read land in the game's map pools, and
    // references read into those pools resolve through the map.
    if (gcGame* game = gcGame::s_pGame; game != nullptr && pool != nullptr) {
        pool->SetValue(eGraphicsData::kPoolKey, &game->GetMapVideoPool());
        pool->SetValue(eSoundData::kAudioPoolKey, &game->GetMapAudioPool());
        game->GetMapVideoPool().SetOwner(this);
        game->GetMapAudioPool().SetOwner(this);
    }
    const gcConfig* config = gcConfig::s_pInstance;
    for (int slot = 0; slot < kNumRegionSlots; ++slot) {
        char name[cMemPool::kNameLength];
        std::snprintf(name, sizeof(name), "Region %i", slot + 1);
        cStaticMemPool& regionPool = GetRegionPool(slot);
        regionPool.SetName(name);
        if (m_preset == gcConfig::kPresetMapWithRegions && config != nullptr) {
            regionPool.Allocator().AllocPoolMemory(static_cast<unsigned int>(config->m_regionSlotSize), nullptr);
        } else {
            // No memory: the address look-up must never take the pool for an owner.
            regionPool.Allocator().SetFlags(cMemAllocator::kFlagInactive, 0);
        }
        m_pRegions[slot] = nullptr;
    }
    m_pOwnWorld = pool != nullptr ? new (pool) eWorld() : new eWorld();
    SetWorld(m_pOwnWorld);
    m_pWeatherSystem = pool != nullptr ? new (pool) eWeatherSystem(this) : new eWeatherSystem(this);
    m_pDecalSystem = pool != nullptr ? new (pool) eDecalSystem(this) : new eDecalSystem(this);

    cGroup** g = m_groups;
    *g++ = gcMakeGroup<eTextureGroup>(this);
    *g++ = gcMakeGroup<eMaterialGroup>(this);
    *g++ = gcMakeGroup<eMaterialSetGroup>(this);
    *g++ = gcMakeGroup<eSoundDataGroup>(this);
    *g++ = gcMakeGroup<ePathGroup>(this);
    *g++ = gcMakeGroup<eMeshGroup>(this);
    *g++ = gcMakeGroup<eGeomTemplateGroup>(this);
    *g++ = gcMakeGroup<gcStaticInstanceGroup>(this);
    *g++ = gcMakeGroup<eSpriteGroup>(this);
    *g++ = gcMakeGroup<gcVariableGroup>(this);
    *g++ = gcMakeGroup<gcConstantGroup>(this);
    *g++ = gcMakeGroup<gcEnumerationGroup>(this);
    *g++ = gcMakeGroup<gcUIDialogGroup>(this);
    *g++ = gcMakeGroup<ePointGroup>(this);
    *g++ = gcMakeGroup<gcTriggerGroup>(this);
    *g++ = gcMakeGroup<gcEntityTemplateGroup>(this);
    *g++ = gcMakeGroup<gcEntityGroup>(this);
    *g++ = gcMakeGroup<eStaticLightGroup>(this);
    *g++ = gcMakeGroup<gcStateMachineGroup>(this);
    *g++ = gcMakeGroup<eSkinGroup>(this);
    *g++ = gcMakeGroup<eAnimationGroup>(this);
    *g++ = gcMakeGroup<eNavMeshGroup>(this);
    *g++ = gcMakeGroup<gcTimerGroup>(this);
    *g++ = gcMakeGroup<eSurfaceGroup>(this);
    *g++ = gcMakeGroup<eSurfaceSetGroup>(this);
    *g++ = gcMakeGroup<gcTableTemplateGroup>(this);
    *g++ = gcMakeGroup<gcFunctionGroup>(this);
    *g++ = gcMakeGroup<gcStringTableGroup>(this);
    *g++ = gcMakeGroup<eFontGroup>(this);
    *g++ = gcMakeGroup<gcCinematicGroup>(this);
    *g++ = gcMakeGroup<gcEntityCustomAnimationGroup>(this);
    *g++ = gcMakeGroup<eLensFlareGroup>(this);
    *g++ = gcMakeGroup<eCameraEffectGroup>(this);
    *g++ = gcMakeGroup<eSkyGroup>(this);
    *g++ = gcMakeGroup<eRoomGroup>(this);
    *g++ = gcMakeGroup<ePortalGroup>(this);
    *g++ = gcMakeGroup<gcRoomInstanceGroup>(this);
    *g++ = gcMakeGroup<eRoomSetGroup>(this);
    *g++ = gcMakeGroup<eRoomEnvironmentGroup>(this);
    *g++ = gcMakeGroup<gcExternalCinematicGroup>(this);
    *g++ = gcMakeGroup<gcEntityCustomAttackGroup>(this);
    *g++ = gcMakeGroup<eSurfacePropertyTableGroup>(this);
}

gcMap::~gcMap()
{
    UnloadAllRegions();
    DeleteGroups();
    gcStreamedCinematic::Delete(this);
    delete m_pWeatherSystem;
    m_pWeatherSystem = nullptr;
    delete m_pDecalSystem;
    m_pDecalSystem = nullptr;
    if (GetWorld() == m_pOwnWorld) {
        SetWorld(nullptr);
    }
    delete m_pOwnWorld;
    m_pOwnWorld = nullptr;
    if (s_pMap == this) {
        s_pMap = nullptr;
    }
    // References read into the game's map pools later must not resolve through a map that is gone.
    if (gcGame* game = gcGame::s_pGame) {
        for (cMemPool* pool :
             {static_cast<cMemPool*>(&game->GetMapVideoPool()), static_cast<cMemPool*>(&game->GetMapAudioPool())}) {
            if (pool->GetOwner() == this) {
                pool->SetOwner(nullptr);
            }
        }
    }
    m_regionSetGroups.RemoveAll();
    // The region pools, the state arrays and the events go with the members.
}

void gcMap::AssignCopy(const cBase*) {}

cGroup** gcMap::GetGroups(int* count)
{
    *count = kNumGroups;
    return m_groups;
}

cFactory** gcMap::GetContainedFactories(int* count)
{
    *count = kNumRegionSlots;
    return m_pRegions;
}

void* gcMap::GetUserData() const
{
    // The preset is the user-data word itself, as the map file's header carries it.
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(m_preset));
}

void gcMap::OnMemPoolReset(const cMemPool* pool, unsigned int mask)
{
    if (cObject::WillBeDeleted(m_pPendingStreamedCinematic, pool, mask)) {
        m_pPendingStreamedCinematic = nullptr;
        m_nStateFlags &= ~(kCinematicNeedsLoad | kCinematicStartPending | kCinematicInProgress);
    }
    gcRegionBase::OnMemPoolReset(pool, mask);
    for (const gcEvent** event : {&m_pRegionStartEvent, &m_pRegionEndEvent, &m_pQueuedStartEvent, &m_pQueuedEndEvent}) {
        if (cObject::WillBeDeleted(*event, pool, mask)) {
            *event = nullptr;
        }
    }
    for (int slot = 0; slot < kNumRegionSlots; ++slot) {
        if (m_pRegions[slot] != nullptr) {
            m_pRegions[slot]->OnMemPoolReset(pool, mask);
        }
    }
    gcEntity::OnMemPoolResetAll(pool, mask);
    gcViewport::OnMemPoolResetAll(pool, mask);
    eAudio::OnMemPoolReset(pool, mask);
}

gcStreamedCinematicConfig* gcMap::FindEntry(const cGUIDT<gcStreamedCinematic>& guid)
{
    gcRegionBase* owner = gcRegionBase::FindStreamedCinematicOwner(guid);
    return owner != nullptr ? owner->FindStreamedCinematic(guid) : nullptr;
}

float gcMap::RunQueueEvent(bool canPlay, const gcStreamedCinematicConfig& entry)
{
    if (gcGame::s_pGame == nullptr) {
        return 1.0f;
    }
    const gcEvent& event =
        canPlay ? gcGame::s_pGame->m_onStreamedCinematicCanPlay : gcGame::s_pGame->m_onStreamedCinematicPlayed;
    if (event.GetStatements().IsEmpty()) {
        return 1.0f;
    }
    gcEventParams params;
    params.pObject[0] = entry.m_initiator.Get();
    params.bHandled = true;
    gcEventStackData data;
    data.fArg[0] = IsFullScreen(&entry) ? 1.0f : 0.0f;
    // With events disabled the run does not happen and the fresh result, 0.0, stands.
    event.Run(params, data);
    return data.fResult;
}

void gcMap::ResetPoolOf(const void* object)
{
    const cMemPool* pool = cMemPool::GetPoolFromPtr(object);
    if (pool != nullptr) {
        OnMemPoolReset(pool, 0);
    }
}

void gcMap::DeleteCurrentStreamedCinematic()
{
    gcStreamedCinematic* current = gcStreamedCinematic::GetCurrent();
    if (current == nullptr) {
        return;
    }
    const cMemPool* pool = cMemPool::GetPoolFromPtr(current);
    if (pool != nullptr) {
        gcEntity::DestroyAll(pool);
    }
    ResetPoolOf(current);
    gcStreamedCinematic::Delete(nullptr);
}

void gcMap::QueueStreamedCinematic(const cGUIDT<gcStreamedCinematic>& guid)
{
    if (guid == m_nextStreamedCinematic) {
        return;
    }
    if (m_pPendingStreamedCinematic != nullptr && m_pPendingStreamedCinematic->m_guid == guid) {
        return;
    }
    if (const gcStreamedCinematic* current = gcStreamedCinematic::GetCurrent();
        current != nullptr && current->GetGUID() == guid) {
        return;
    }
    // Before the look-up: a request whose GUID has no entry still cancels.
    CancelCurrentCinematic();
    gcStreamedCinematicConfig* entry = FindEntry(guid);
    if (entry == nullptr) {
        return;
    }
    if (RunQueueEvent(true, *entry) == 0.0f) {
        return;
    }
    if (!m_nextStreamedCinematic.IsNull()) {
        // A full-screen successor is never displaced.
        const gcStreamedCinematicConfig* nextEntry = FindEntry(m_nextStreamedCinematic);
        if (nextEntry != nullptr && IsFullScreen(nextEntry)) {
            return;
        }
        m_nextStreamedCinematic = cGUIDT<gcStreamedCinematic>();
        m_nStateFlags &= ~kNextCinematicFullScreen;
    }
    if ((m_nStateFlags & kCinematicInProgress) != 0) {
        m_nextStreamedCinematic = guid;
        if (IsFullScreen(entry)) {
            m_nStateFlags |= kNextCinematicFullScreen;
        }
        return;
    }
    m_pPendingStreamedCinematic = entry;
    m_nStateFlags |= kCinematicStartPending | kCinematicNeedsLoad | kCinematicInProgress;
    if (IsFullScreen(entry)) {
        m_nStateFlags |= kCinematicFullScreen;
    } else {
        m_nStateFlags &= ~kCinematicFullScreen;
    }
    RunQueueEvent(false, *entry);
}

void gcMap::CancelCurrentCinematic()
{
    gcStreamedCinematic* other = OtherSlot();
    if ((m_nStateFlags & kCinematicLoadRunning) == 0 && IsStoppable(other)) {
        ResetPoolOf(other);
        delete other;
        m_nextStreamedCinematic = cGUIDT<gcStreamedCinematic>();
        m_nStateFlags &= ~kNextCinematicFullScreen;
        m_pPendingStreamedCinematic = nullptr;
    }
    gcStreamedCinematic* current = gcStreamedCinematic::GetCurrent();
    if (IsStoppable(current)) {
        if (gcCinematicInstance* instance = current->GetInstance()) {
            // The stopped instance is destroyed, which marks the streamed cinematic for deletion
            // at the next advance.
            instance->Stop(true);
        } else {
            DeleteCurrentStreamedCinematic();
        }
        m_nextStreamedCinematic = cGUIDT<gcStreamedCinematic>();
        m_nStateFlags &= ~kNextCinematicFullScreen;
    }
}

void gcMap::DeleteLoaderResult(gcBackgroundLoader& loader)
{
    if (gcStreamedCinematic* result = loader.GetStreamedCinematicResult()) {
        ResetPoolOf(result);
        delete result;
    }
    loader.ClearStreamedCinematicResult();
    loader.m_nFrameCounter = 0;
    m_nStateFlags &= ~kCinematicLoadRunning;
}

void gcMap::HandleStreamedCinematicLoading()
{
    gcStreamedCinematic* current = gcStreamedCinematic::GetCurrent();
    if (current != nullptr && current->GetNeedsDelete()) {
        ResetPoolOf(current);
        gcStreamedCinematic::Delete(nullptr);
        if (m_pPendingStreamedCinematic == nullptr) {
            return;
        }
        if ((m_nStateFlags & kCinematicNeedsLoad) == 0) {
            HandleStreamedCinematicStart();
            return;
        }
        // The frame stalls until the successor is loaded, so that it starts without a gap.
        FinishBackgroundLoading();
        return;
    }

    HandleNextStreamedCinematic();
    // A streamed-cinematic load never runs on the loader beside a region or object load.
    if ((m_nStateFlags & (kRegionLoadRunning | kObjectLoadsRunning)) != 0) {
        return;
    }
    if (m_pPendingStreamedCinematic == nullptr || (m_nStateFlags & kCinematicNeedsLoad) == 0) {
        // Nothing waits for the loader any more (a pool reset dropped the pending entry): once it
        // is idle, what it built is deleted and the queue lets it go.
        if ((m_nStateFlags & kCinematicLoadRunning) != 0) {
            gcBackgroundLoader* loader = gcBackgroundLoader::GetIfCreated();
            if (loader == nullptr) {
                m_nStateFlags &= ~kCinematicLoadRunning;
            } else if (!loader->IsRunning()) {
                DeleteLoaderResult(*loader);
            }
        }
        return;
    }

    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    m_nStateFlags |= kCinematicLoadRunning;
    if (loader.IsRunning()) {
        ++loader.m_nFrameCounter;
        if (loader.m_nFrameCounter >= kCinematicHandOverFrames && (m_nStateFlags & kCinematicFullScreen) != 0 &&
            (m_nStateFlags & kCinematicInProgress) == 0) {
            loader.WaitForFinish();
        }
        return;
    }

    if (loader.GetStreamedCinematicResult() == nullptr) {
        if (loader.HasNoResult()) {
            loader.ClearNoResult();
            return;
        }
        if (loader.m_nFrameCounter == 0) {
            // The load starts one frame later.
            loader.m_nFrameCounter = 1;
            return;
        }
        if (!gcNetGame::AreClientsInSync()) {
            return;
        }
        // Whatever still sits in the other slot waits for no entry (the pending one is not loaded):
        // the new streamed cinematic takes that slot, so the old one goes first.
        if (gcStreamedCinematic* stale = OtherSlot()) {
            ResetPoolOf(stale);
            delete stale;
        }
        loader.PreLoad();
        loader.SetStreamedCinematicJob(m_pPendingStreamedCinematic->m_guid);
        loader.Start();
        AnnounceStreamedCinematic();
        m_nStateFlags |= kCinematicLoadStarted;
        return;
    }

    // A result built for an entry that is no longer the pending one is not handed over.
    if (!(loader.GetStreamedCinematicResult()->GetGUID() == m_pPendingStreamedCinematic->m_guid)) {
        DeleteLoaderResult(loader);
        return;
    }
    if (!loader.IsRegionWait() && loader.m_nFrameCounter < kCinematicHandOverFrames) {
        ++loader.m_nFrameCounter;
        return;
    }
    m_nStateFlags &= ~kCinematicNeedsLoad;
    const gcStreamedCinematic* result = loader.GetStreamedCinematicResult();
    if (!m_nextStreamedCinematic.IsNull() && IsStoppable(result)) {
        // A successor asked for during the load replaces it; the cancel inside the queue drops
        // the just-loaded one.
        const cGUIDT<gcStreamedCinematic> taken = m_nextStreamedCinematic;
        m_nStateFlags &= ~(kCinematicLoadRunning | kCinematicInProgress | kCinematicLoadStarted |
                           kFullScreenCinematicShowing | kNextCinematicFullScreen);
        m_nextStreamedCinematic = cGUIDT<gcStreamedCinematic>();
        m_pPendingStreamedCinematic = nullptr;
        QueueStreamedCinematic(taken);
    } else if (gcStreamedCinematic::GetCurrent() == nullptr) {
        HandleStreamedCinematicStart();
    }
    // Otherwise it waits in the other slot until the current one ends.
    loader.ClearStreamedCinematicResult();
    loader.m_nFrameCounter = 0;
    m_nStateFlags &= ~kCinematicLoadRunning;
}

void gcMap::AnnounceStreamedCinematic() const
{
    const unsigned int net = gcNetGame::s_nFlags;
    if ((net & gcNetGame::kFlagActive) != 0 && (net & gcNetGame::kFlagNoAnnounce) == 0) {
        return;
    }
    nwSocket* socket = nwSocket::GetSocket(nwNetwork::GetGameSocket());
    if (socket == nullptr) {
        return;
    }
    const gcMsgPlayCinematic starting;
    socket->SendToAll(nwConnection::kReliable, starting, 1, 0);
    gcMsgPlayCinematic started;
    started.m_nPhase = 1;
    started.m_streamedCinematic = m_pPendingStreamedCinematic->m_guid;
    started.m_initiator = m_pPendingStreamedCinematic->m_initiator;
    started.m_bFullScreen = IsFullScreen(m_pPendingStreamedCinematic);
    started.m_bStreamed = true;
    started.m_fParam = 0.0f;
    socket->SendToAll(nwConnection::kReliable, started, 1, 0);
}

void gcMap::HandleNextStreamedCinematic()
{
    if (m_pPendingStreamedCinematic != nullptr || m_nextStreamedCinematic.IsNull()) {
        return;
    }
    gcStreamedCinematicConfig* entry = FindEntry(m_nextStreamedCinematic);
    if (entry == nullptr) {
        m_nextStreamedCinematic = cGUIDT<gcStreamedCinematic>();
        m_nStateFlags &= ~kNextCinematicFullScreen;
        return;
    }
    const gcStreamedCinematic* current = gcStreamedCinematic::GetCurrent();
    if (current != nullptr) {
        const bool sameMode = IsFullScreen(entry) == ((m_nStateFlags & kCinematicFullScreen) != 0);
        if (!current->IsChain() || entry->m_bChain == 0 || !sameMode) {
            return;
        }
    } else if ((m_nStateFlags & kCinematicInProgress) == 0) {
        const cGUIDT<gcStreamedCinematic> taken = m_nextStreamedCinematic;
        m_nextStreamedCinematic = cGUIDT<gcStreamedCinematic>();
        m_nStateFlags &= ~kNextCinematicFullScreen;
        QueueStreamedCinematic(taken);
        return;
    }
    // Chain: loaded behind the current one; the start and in-progress bits stay as they are.
    m_pPendingStreamedCinematic = entry;
    m_nStateFlags |= kCinematicNeedsLoad;
    m_nextStreamedCinematic = cGUIDT<gcStreamedCinematic>();
    m_nStateFlags &= ~kNextCinematicFullScreen;
}

void gcMap::HandleStreamedCinematicStart()
{
    const int other = 1 - gcStreamedCinematic::s_nStreamedCinematic;
    gcStreamedCinematic* streamed = gcStreamedCinematic::s_pStreamedCinematics[other];
    if (streamed != nullptr) {
        if (cGroup* group = streamed->FindGroup(gcEntity::Type())) {
            if (cObject* first = group->GetFirstObject()) {
                cObject* object = first;
                do {
                    if (gcEntity* entity = dcast<gcEntity*>(object)) {
                        entity->AddToWorld(GetWorld());
                    }
                    object = object->GetNextInGroup();
                } while (object != first);
            }
        }
        const gcGameSettings* settings = gcGameSettings::Get();
        const bool restoring = settings != nullptr && settings->IsRestoring();
        // During a restore the instance comes from the capture.
        if (!restoring && streamed->GetCinematic() != nullptr) {
            PlayStreamedCinematicInstance(streamed);
        }
    }
    // After Play: its started notification asks IsStreamedCinematicChained while the start bit and
    // the pending entry are still as the queue left them.
    m_nStateFlags &= ~kCinematicStartPending;
    gcStreamedCinematic::s_nStreamedCinematic = other;
    m_pPendingStreamedCinematic = nullptr;
}

void gcMap::PlayStreamedCinematicInstance(gcStreamedCinematic* streamed)
{
    cMemPool* pool = gcGame::s_pGame != nullptr ? gcGame::s_pGame->m_pDynamicInstancesPool : nullptr;
    if (pool == nullptr) {
        return;
    }
    gcCinematicInstance* instance = new (pool) gcCinematicInstance(streamed->GetCinematic());
    if (instance == nullptr) {
        return;
    }
    instance->Reset(pool, true);
    const gcStreamedCinematicConfig* entry = m_pPendingStreamedCinematic;
    const cHandle initiator = entry != nullptr ? entry->m_initiator : cHandle();
    const float param = entry != nullptr && IsFullScreen(entry) ? 1.0f : 0.0f;
    // A run that ends at once has deleted itself.
    instance->Play(initiator, param, true);
}

bool gcMap::IsStreamedCinematicChained() const
{
    if ((m_nStateFlags & kCinematicStartPending) != 0) {
        return false;
    }
    const gcStreamedCinematicConfig* entry = m_pPendingStreamedCinematic;
    if (entry == nullptr && !m_nextStreamedCinematic.IsNull()) {
        entry = FindEntry(m_nextStreamedCinematic);
    }
    return entry != nullptr && IsFullScreen(entry) == ((m_nStateFlags & kCinematicFullScreen) != 0);
}

gcCinematicInstance* gcMap::PlayCinematic(gcCinematic* cinematic, const cHandle& initiator, float param, bool fresh)
{
    if (!fresh && gcCinematicInstance::s_pFirstActive != nullptr) {
        gcCinematicInstance* first = gcCinematicInstance::s_pFirstActive;
        gcCinematicInstance* instance = first;
        do {
            const gcCinematic* playing = instance->GetCinematic();
            const cBase* owner = playing != nullptr ? playing->GetOwner() : nullptr;
            const bool streamed = owner != nullptr && owner->IsA(gcStreamedCinematic::Type());
            if (instance->GetInitiator() == initiator && !streamed) {
                // It plays the new cinematic when its current one stops.
                instance->m_chainedCinematic = cHandle(cinematic);
                instance->m_chainedInitiator = initiator;
                instance->m_fChainedParam = param;
                return instance;
            }
            instance = instance->GetNextActive();
        } while (instance != first);
    }
    cMemPool* pool = gcGame::s_pGame != nullptr ? gcGame::s_pGame->m_pDynamicInstancesPool : nullptr;
    if (pool == nullptr) {
        return nullptr;
    }
    gcCinematicInstance* instance = new (pool) gcCinematicInstance(cinematic);
    if (instance == nullptr) {
        return nullptr;
    }
    instance->Reset(pool, true);
    // A run that ends at once has deleted itself.
    return instance->Play(initiator, param, true) ? instance : nullptr;
}

void gcMap::SetStreamedCinematicIdle()
{
    m_pPendingStreamedCinematic = nullptr;
    m_nextStreamedCinematic = cGUIDT<gcStreamedCinematic>();
    m_nStateFlags &= ~kQueueBits;
}

bool gcMap::MemCardReplicateStreamedCinematicLoad(gcReplicationVisitor& visitor)
{
    if (visitor.IsReading()) {
        FinishBackgroundLoading();
        DeleteCurrentStreamedCinematic();
        gcGame::ResetLoadingCinematicPools();
    } else if (!visitor.IsWriting()) {
        return false;
    }
    const bool slot0 = MemCardReplicateStreamedCinematicLoad(visitor, 0);
    const bool slot1 = MemCardReplicateStreamedCinematicLoad(visitor, 1);
    return slot0 && slot1;
}

bool gcMap::MemCardReplicateStreamedCinematicLoad(gcReplicationVisitor& visitor, int slot)
{
    if (slot != 0 && slot != 1) {
        return false;
    }
    gcStreamedCinematic* held = gcStreamedCinematic::s_pStreamedCinematics[slot];
    if (visitor.IsWriting()) {
        const cGUID guid = held != nullptr ? held->GetGUID() : cGUID();
        guid.Write(*visitor.m_pOutStream);
        return true;
    }
    if (!visitor.IsReading()) {
        return false;
    }
    cInStream& in = *visitor.m_pInStream;
    cGUID guid;
    guid.Read(in);
    if (in.IsOverrun()) {
        return false;
    }
    if (guid.IsNull() || (held != nullptr && held->GetGUID() == guid)) {
        return true;
    }
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    loader.WaitForFinish();
    // The loader's new object lands in the slot other than the current one: this one.
    gcStreamedCinematic::s_nStreamedCinematic = 1 - slot;
    loader.PreLoad();
    loader.SetStreamedCinematicJob(guid);
    loader.Start();
    loader.WaitForFinish();
    loader.ClearStreamedCinematicResult();
    loader.m_nFrameCounter = 0;
    return true;
}

bool gcMap::MemCardReplicateStreamedCinematic(gcReplicationVisitor& visitor)
{
    if (visitor.IsWriting()) {
        cOutStream& out = *visitor.m_pOutStream;
        MemCardReplicateStreamedCinematic(visitor, 0);
        MemCardReplicateStreamedCinematic(visitor, 1);
        out.Write(gcStreamedCinematic::s_nStreamedCinematic, 32, true);
        for (unsigned int bit : kCapturedBits) {
            out.Write((m_nStateFlags & bit) != 0 ? 1u : 0u, 1, false);
        }
        out.Write(m_pPendingStreamedCinematic != nullptr ? 1u : 0u, 1, false);
        if (m_pPendingStreamedCinematic != nullptr) {
            m_pPendingStreamedCinematic->m_guid.Write(out);
        }
        m_nextStreamedCinematic.Write(out);
        return !out.HasOverflowed();
    }
    if (!visitor.IsReading()) {
        return false;
    }
    cInStream& in = *visitor.m_pInStream;
    if (!MemCardReplicateStreamedCinematic(visitor, 0) || !MemCardReplicateStreamedCinematic(visitor, 1)) {
        SetStreamedCinematicIdle();
        return false;
    }
    int index = 0;
    in.Read(index, 32, true);
    if ((index != 0 && index != 1) || in.IsOverrun()) {
        SetStreamedCinematicIdle();
        return false;
    }
    gcStreamedCinematic::s_nStreamedCinematic = index;
    for (unsigned int bit : kCapturedBits) {
        unsigned int value = 0;
        in.Read(value, 1, false);
        if (value != 0) {
            m_nStateFlags |= bit;
        } else {
            m_nStateFlags &= ~bit;
        }
    }
    m_nStateFlags &= ~kCinematicLoadRunning;
    unsigned int hasPending = 0;
    in.Read(hasPending, 1, false);
    m_pPendingStreamedCinematic = nullptr;
    if (hasPending != 0) {
        cGUIDT<gcStreamedCinematic> pending;
        pending.Read(in);
        m_pPendingStreamedCinematic = FindEntry(pending);
    }
    m_nextStreamedCinematic.Read(in);
    if (in.IsOverrun()) {
        SetStreamedCinematicIdle();
        return false;
    }
    return true;
}

bool gcMap::MemCardReplicateStreamedCinematic(gcReplicationVisitor& visitor, int slot)
{
    if (slot != 0 && slot != 1) {
        return false;
    }
    gcStreamedCinematic* held = gcStreamedCinematic::s_pStreamedCinematics[slot];
    if (visitor.IsWriting()) {
        visitor.m_pOutStream->Write(held != nullptr ? 1u : 0u, 1, false);
        return held == nullptr || held->Replicate(&visitor);
    }
    if (!visitor.IsReading()) {
        return false;
    }
    unsigned int present = 0;
    visitor.m_pInStream->Read(present, 1, false);
    if (present == 0) {
        return !visitor.m_pInStream->IsOverrun();
    }
    // A record for an empty slot cannot be passed over: its length is the object's own.
    if (held == nullptr) {
        return false;
    }
    return held->Replicate(&visitor) && !visitor.m_pInStream->IsOverrun();
}

int gcMap::GetPreset(const cGUIDT<gcMap>& guid)
{
    cStr path;
    cObject::BuildFilename(Type(), guid, false, false, &path);
    cObject::cFileInfo info;
    return cObject::GetFileInfo(path.c_str(), &info) ? static_cast<int>(info.m_preset) : 0;
}

int gcMap::s_nInitialRegionSetGroup = -1;
int gcMap::s_nInitialRegionSetIndex = -1;

bool gcMap::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion);
    const unsigned int version = block.GetVersion();
    if (version < kOldestVersion || version > kVersion || !gcRegionBase::Read(file, pool)) {
        block.Skip();
        return false;
    }
    UnloadAllRegions();
    block.Read(m_nDefaultRegionSetId);
    bool ok = true;
    if (version >= 15) {
        ok = m_regionSetGroups.Read(block);
    } else {
        // Older maps hold the sets of one group.
        m_regionSetGroups.RemoveAll();
        cMemPool* own = cMemPool::GetPoolFromPtr(this);
        gcRegionSetGroup* main = own != nullptr ? new (own) gcRegionSetGroup(this) : new gcRegionSetGroup(this);
        if (main == nullptr || !m_regionSetGroups.SetSize(1)) {
            delete main;
            ok = false;
        } else {
            m_regionSetGroups[0] = main;
            main->SetName("Main");
            ok = main->m_regionSets.Read(block);
        }
    }
    // Sets that did not read leave the rest of the block out of step.
    if (!ok) {
        block.Skip();
        return false;
    }
    m_onMapStarted.Read(file, pool);
    m_onMapEnded.Read(file, pool);
    if (version >= 14) {
        m_onObjectLoaded.Read(file, pool);
    }
    m_onPlayerAssigned.Read(file, pool);
    m_onPlayerJoining.Read(file, pool);
    m_onPlayerLeft.Read(file, pool);
    m_onPlayerJoined.Read(file, pool);
    m_lightingConfig.Read(file, pool);
    if (version == 12) {
        cHandle dropped;
        dropped.Read(block, pool);
    }
    if (m_pWeatherSystem != nullptr) {
        m_pWeatherSystem->Read(file, pool);
    } else {
        // The block must still be passed over.
        cReadBlock weather(file, 2);
        weather.Skip();
    }
    m_sunLight.Read(block, pool);
    mVec3 gravity = m_gravity;
    if (block.Read(gravity.x) && block.Read(gravity.y) && block.Read(gravity.z)) {
        m_gravity = gravity;
    }
    if (version >= 16) {
        m_managerEntity.Read(block, pool);
    }
    if (file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    Reset(pool, false);
    return true;
}

void gcMap::Reset(cMemPool*, bool)
{
    const gcConfig* config = gcConfig::s_pInstance;
    SizeRegionStates(config != nullptr ? config->m_mapCaptureSize : 0);
}

gcMap* gcMap::LoadBackground(const cGUIDT<gcMap>& map, const cGUIDT<gcLoadingScreen>& loadingScreen,
                             unsigned int loadTag)
{
    if (map.IsNull()) {
        return nullptr;
    }
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    loader.Load(map, loadingScreen);
    gcMap* loaded = loader.GetLoadedMap();
    loader.ClearLoadedMap();
    loader.m_nFrameCounter = 0;
    if (loaded != nullptr) {
        loaded->m_nLoadTag = loadTag;
        loaded->m_nStateFlags &= ~kInitialState;
    }
    return loaded;
}

bool gcMap::Load(bool initialRegions)
{
    if (!cFactory::Load()) {
        return false;
    }
    VisitReferences(GetVisitMask(), nullptr, nullptr, nullptr, 1);
    if (s_nObjectsToLoad > 0) {
        gcBackgroundLoader::Get().LoadObjects(s_nObjectsToLoad, s_objectsToLoad);
    }
    if (!initialRegions) {
        return true;
    }
    if (!s_initialRegionsToLoad[0].IsNull() || !s_initialRegionsToLoad[1].IsNull()) {
        LoadRegionSet(s_initialRegionsToLoad);
        s_initialRegionsToLoad[0] = cGUIDT<gcRegion>();
        s_initialRegionsToLoad[1] = cGUIDT<gcRegion>();
    } else if (s_nInitialRegionSetGroup >= 0 && s_nInitialRegionSetIndex >= 0) {
        LoadRegionSet(s_nInitialRegionSetGroup, s_nInitialRegionSetIndex);
        s_nInitialRegionSetGroup = -1;
        s_nInitialRegionSetIndex = -1;
    } else if (m_nDefaultRegionSetId != 0) {
        int group = -1;
        int set = -1;
        if (FindRegionSet(m_nDefaultRegionSetId, &group, &set)) {
            LoadRegionSet(group, set);
        }
    }
    return true;
}

void gcMap::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    // The factory part, the configuration groups, the room set and the room environment.
    gcRegionBase::VisitReferences(flags, referrer, visit, context, mode);
    for (gcEvent* event : {&m_onMapStarted, &m_onMapEnded, &m_onObjectLoaded, &m_onPlayerAssigned, &m_onPlayerJoining,
                           &m_onPlayerJoined, &m_onPlayerLeft}) {
        gcVisitChild(event, flags, this, visit, context, mode);
    }
    gcVisitChild(m_pWeatherSystem, flags, this, visit, context, mode);
    gcVisitChild(m_sunLight.Get(), flags, this, visit, context, mode);
    gcVisitChild(m_pDecalSystem, flags, this, visit, context, mode);
    for (int i = 0; i < m_regionSetGroups.GetSize(); ++i) {
        gcVisitChild(m_regionSetGroups[i], flags, this, visit, context, mode);
    }
    gcVisitChild(m_managerEntity.Get(), flags, this, visit, context, mode);
}

bool gcMap::AddToWorld()
{
    eWorld* world = GetWorld();
    gcViewport::AddToWorld(world);
    if (world != nullptr) {
        world->m_defaultEnvironment = m_roomEnvironment;
    }
    if (!gcRegionBase::AddToWorld()) {
        return false;
    }
    if (m_pWeatherSystem != nullptr) {
        m_pWeatherSystem->AddToWorld(world);
    }
    if (m_pDecalSystem != nullptr && m_pDecalSystem->m_pWorld != world) {
        m_pDecalSystem->m_pWorld = world;
        m_pDecalSystem->SetGeomFlagsOnOff(eGeom::kGeomNeedsUpdate, 0);
        m_pDecalSystem->QueueUpdate();
        m_pDecalSystem->OnAddedToWorld();
    }
    for (cFactory* region : m_pRegions) {
        if (region != nullptr) {
            static_cast<gcRegionBase*>(region)->AddToWorld();
        }
    }
    return true;
}

bool gcMap::RemoveFromWorld()
{
    if (m_pWeatherSystem != nullptr) {
        m_pWeatherSystem->RemoveFromWorld();
    }
    if (m_pDecalSystem != nullptr) {
        m_pDecalSystem->OnRemovedFromWorld();
        m_pDecalSystem->m_pWorld = nullptr;
    }
    gcEntity::DestroyAllDynamic();
    for (cFactory* region : m_pRegions) {
        if (region != nullptr) {
            static_cast<gcRegionBase*>(region)->RemoveFromWorld();
        }
    }
    return gcRegionBase::RemoveFromWorld();
}

void gcMap::Replicate(gcReplicationVisitor* visitor)
{
    gcRegionBase::Replicate(visitor);
    if (!visitor->IsNetworkMode()) {
        ReplicateSavedRegions(*visitor);
    }
    cGroup* variables = FindOwnGroup(gcVariable::Type());
    if ((visitor->m_nMode & gcReplicationVisitor::kWrite) != 0) {
        if (cOutStream* out = visitor->BeginWrite(&m_variablesReplication, kVariablesInterval)) {
            ForEachVariable(variables, [out](gcVariable& variable) { out->Write(variable.fValue, 17, 11, true); });
            visitor->EndWrite();
        }
    }
    if ((visitor->m_nMode & gcReplicationVisitor::kRead) != 0) {
        if (cInStream* in = visitor->BeginRead(&m_variablesReplication)) {
            ForEachVariable(variables, [in](gcVariable& variable) {
                float value = 0.0f;
                in->Read(value, 17, 11, true);
                // A value past the end of the stream is not taken.
                if (!in->IsOverrun()) {
                    variable.fValue = value;
                }
            });
            visitor->EndRead();
        }
    }
}

void gcMap::MemCardReplicate(gcReplicationVisitor& visitor)
{
    MemCardReplicateStreamedCinematicLoad(visitor);
    if ((visitor.m_nMode & gcReplicationVisitor::kRead) != 0) {
        gcEntity::DestroyAllDynamic();
    }
    gcEntity::MemoryCardReplicateDynamic(visitor);
    MemCardReplicateStreamedCinematic(visitor);
    gcRegionBase::MemCardReplicate(visitor);
}
