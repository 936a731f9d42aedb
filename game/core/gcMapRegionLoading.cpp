// The map's region loading: requests, the two region slots with their pools, the region list and
// the saved states of unloaded regions.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "core/system/cThread.h"
#include "engine/render/video/eVideo.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameSettings.h"
#include "game/core/gcMap.h"
#include "game/core/gcMapHandshake.h"
#include "game/core/gcRegion.h"
#include "game/core/gcRegionSet.h"
#include "game/core/gcRenderLoop.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcEventParams.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "net/gcMsgLoadRegions.h"
#include "net/gcMsgLoadedState.h"
#include "net/gcNetGame.h"
#include "net/socket/nwSocket.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

void (*gcMap::s_pOnRegionRead)(gcRegion* region, int slot) = nullptr;

namespace {

// Flags of the whole state word that hold back the multi-region path without force.
constexpr unsigned int kRegionLoadBlockers = gcMap::kCinematicLoadRunning | gcMap::kObjectLoadsRunning;
// A new request drives at most this many pending ones to their end before it replaces what is left.
constexpr int kMaxDrivenRegionRequests = 8;
// Network game flags: playing over the network, and this machine serves.
constexpr unsigned int kNetActive = 0x1;
constexpr unsigned int kNetServer = 0x4;
// Region indices past this have no send-mask bit.
constexpr int kMaxMaskedRegionIndex = 30;

// A request's event is kept only when it has something to run.
const gcEvent* EventOrNull(const gcEvent* event)
{
    return event != nullptr && !event->GetStatements().IsEmpty() ? event : nullptr;
}

void Raise(const gcEvent* event)
{
    if (event == nullptr) {
        return;
    }
    gcEventParams params;
    gcEventStackData data;
    event->Run(params, data);
}

} // namespace

// ---- Slots ----

gcRegion* gcMap::GetRegionInSlot(int slot) const
{
    // Only regions are put into the slots.
    return slot >= 0 && slot < kNumRegionSlots ? static_cast<gcRegion*>(m_pRegions[slot]) : nullptr;
}

gcRegion* gcMap::FindLoadedRegion(const cGUIDT<gcRegion>& guid) const
{
    for (int slot = 0; slot < kNumRegionSlots; ++slot) {
        gcRegion* region = GetRegionInSlot(slot);
        if (region != nullptr && region->GetGUID() == guid) {
            return region;
        }
    }
    return nullptr;
}

void gcMap::GetLoadedRegions(cGUIDT<gcRegion>* out) const
{
    for (int slot = 0; slot < kNumRegionSlots; ++slot) {
        const gcRegion* region = GetRegionInSlot(slot);
        out[slot] = region != nullptr ? cGUIDT<gcRegion>(region->GetGUID()) : cGUIDT<gcRegion>();
    }
}

void gcMap::GetLoadingRegions(cGUIDT<gcRegion>* out) const
{
    for (int i = 0; i < m_nFreeSlotCount && i < kNumRegionSlots; ++i) {
        const int slot = m_freeSlots[i];
        if (!m_regionRequest[i].IsNull() && slot >= 0 && slot < kNumRegionSlots) {
            out[slot] = m_regionRequest[i];
        }
    }
    for (int slot = 0; slot < kNumRegionSlots; ++slot) {
        const gcRegion* region = GetRegionInSlot(slot);
        if (out[slot].IsNull() && region != nullptr) {
            out[slot] = cGUIDT<gcRegion>(region->GetGUID());
        }
    }
}

// ---- Region sets and the region list ----

bool gcMap::FindRegionSet(unsigned int id, int* group, int* set) const
{
    const int n = m_regionSetGroups.GetSize();
    for (int i = 0; i < n; ++i) {
        const gcRegionSetGroup* g = m_regionSetGroups[i];
        if (g == nullptr) {
            continue;
        }
        *set = g->FindRegionSet(id);
        if (*set >= 0) {
            *group = i;
            return true;
        }
    }
    return false;
}

int gcMap::FillRegionList(cGUIDT<gcRegion>* list, int max) const
{
    int count = 0;
    const int n = m_regionSetGroups.GetSize();
    for (int i = 0; i < n && count < max; ++i) {
        if (const gcRegionSetGroup* g = m_regionSetGroups[i]) {
            g->FillRegionList(list, count, max);
        }
    }
    return count;
}

int gcMap::GetRegionIndex(const cGUIDT<gcRegion>& guid) const
{
    if (guid.IsNull()) {
        return -1;
    }
    cGUIDT<gcRegion> list[kMaxRegionList];
    const int count = FillRegionList(list, kMaxRegionList);
    for (int i = 0; i < count; ++i) {
        if (list[i] == guid) {
            return i;
        }
    }
    return -1;
}

// ---- Requests ----

void gcMap::ClearRegionRequest()
{
    m_singleRegionStep = kSingleTakeOut;
    m_nRegionRequestCount = 0;
    m_nFreeSlotCount = 0;
    m_regionRequest[0] = cGUIDT<gcRegion>();
    m_regionRequest[1] = cGUIDT<gcRegion>();
}

void gcMap::DropRegionRequest()
{
    if ((m_nStateFlags & kRegionLoadRunning) != 0) {
        m_nStateFlags &= ~kRegionLoadRunning;
        gcBackgroundLoader& loader = gcBackgroundLoader::Get();
        if (!loader.IsRunning()) {
            loader.m_nFrameCounter = 0;
        }
    }
    m_nStateFlags &= ~kMultiRegionRequest;
    ClearRegionRequest();
    ++m_nRegionRequestSerial;
}

void gcMap::HoldRegionRequest(const cGUIDT<gcRegion>* regions, const gcEvent* startEvent, const gcEvent* endEvent,
                              bool multi, bool reloadAll)
{
    m_heldRegionRequest = {{regions[0], regions[1]}, startEvent, endEvent, multi, reloadAll, true};
}

void gcMap::FinishRegionRequests()
{
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    for (int pass = 0;; ++pass) {
        // The thread, then this map's loads: a single-region request under way ends here.
        loader.WaitForThread();
        WaitForBackgroundLoad();
        // Requests that their own events keep making end the drive all the same; nothing is left half done.
        if (m_nRegionRequestCount == 0 || pass == kMaxDrivenRegionRequests) {
            return;
        }
        if ((m_nStateFlags & kMultiRegionRequest) != 0) {
            HandleMultiRegionLoading(false, true);
            continue;
        }
        // A single request that has not started: a delete asked for meanwhile holds it back for two steps,
        // which no wait takes; once its first step is taken, the next pass's wait takes the rest.
        if ((m_nStateFlags & kObjectDeleteRequested) != 0) {
            HandleObjectDelete();
        }
        if ((m_nStateFlags & kObjectDeleteSecondPhase) != 0) {
            HandleObjectDelete();
        }
        HandleSingleRegionLoading();
        if ((m_nStateFlags & kRegionLoadRunning) == 0) {
            // Held back by a load that the map's waits gave up on.
            return;
        }
    }
}

void gcMap::CancelRegionRequests()
{
    if (m_nRegionRequestsInHand != 0) {
        return;
    }
    // Emptied first: nothing starts at the end of a request under way.
    QueueRegionSet(-1, -1, nullptr, nullptr, false);
    m_heldRegionRequest = gcHeldRegionRequest();
    if ((m_nStateFlags & kRegionLoadRunning) != 0) {
        // Its regions are out of the world or gone already: it ends as any request does.
        gcBackgroundLoader::Get().WaitForThread();
        WaitForBackgroundLoad();
    }
    DropRegionRequest();
    m_pRegionStartEvent = nullptr;
    m_pRegionEndEvent = nullptr;
}

bool gcMap::LoadRegionsBackground(const cGUIDT<gcRegion>* regions, const gcEvent* startEvent, const gcEvent* endEvent,
                                  bool multi, bool reloadAll)
{
    if (m_nRegionRequestsInHand != 0) {
        // The request being carried out is never written over: its results go to the slots it freed.
        HoldRegionRequest(regions, startEvent, endEvent, multi, reloadAll);
        return true;
    }
    if (m_nRegionRequestCount != 0) {
        if (IsScriptRunning()) {
            // Driving the pending request to its end here would delete regions (the script's own among them)
            // under the script: the new one follows it from the frame instead.
            HoldRegionRequest(regions, startEvent, endEvent, multi, reloadAll);
            return true;
        }
        FinishRegionRequests();
    }
    // What is still pending is replaced whole.
    DropRegionRequest();

    for (int slot = 0; slot < kNumRegionSlots; ++slot) {
        const gcRegion* region = GetRegionInSlot(slot);
        const bool kept = region != nullptr && (region->GetGUID() == regions[0] || region->GetGUID() == regions[1]);
        if (reloadAll || !kept) {
            m_freeSlots[m_nFreeSlotCount++] = slot;
        }
    }

    for (int i = 0; i < kNumRegionSlots; ++i) {
        const cGUIDT<gcRegion>& guid = regions[i];
        if (guid.IsNull()) {
            continue;
        }
        bool named = false;
        const int groups = m_regionSetGroups.GetSize();
        for (int g = 0; g < groups && !named; ++g) {
            const gcRegionSetGroup* group = m_regionSetGroups[g];
            const int sets = group != nullptr ? group->m_regionSets.GetSize() : 0;
            for (int s = 0; s < sets && !named; ++s) {
                const gcRegionSet* set = group->m_regionSets[s];
                named = set != nullptr && (set->m_firstRegion == guid || set->m_secondRegion == guid);
            }
        }
        if (!named) {
            continue;
        }
        if (reloadAll || FindLoadedRegion(guid) == nullptr) {
            m_regionRequest[m_nRegionRequestCount++] = guid;
        }
    }

    if (m_nRegionRequestCount == 0) {
        SendLoadedState();
        return false;
    }
    m_pRegionStartEvent = EventOrNull(startEvent);
    m_pRegionEndEvent = EventOrNull(endEvent);
    if (m_nRegionRequestCount >= 2 || multi) {
        m_nStateFlags |= kMultiRegionRequest;
    }
    return true;
}

void gcMap::LoadRegionsWhenFree(const cGUIDT<gcRegion>* regions, bool multi)
{
    if (m_nRegionRequestCount != 0 || m_nRegionRequestsInHand != 0) {
        HoldRegionRequest(regions, nullptr, nullptr, multi, false);
        return;
    }
    // Nothing is under way to carry a kept request out: this later one stands for it.
    m_heldRegionRequest = gcHeldRegionRequest();
    LoadRegionsBackground(regions, nullptr, nullptr, multi, false);
}

void gcMap::ForgetRegionEvent(const gcEvent* event)
{
    if (event == nullptr) {
        return;
    }
    for (const gcEvent** held : {&m_pRegionStartEvent, &m_pRegionEndEvent, &m_pQueuedStartEvent, &m_pQueuedEndEvent,
                                 &m_heldRegionRequest.pStartEvent, &m_heldRegionRequest.pEndEvent}) {
        if (*held == event) {
            *held = nullptr;
        }
    }
}

void gcMap::QueueRegionSet(int group, int set, const gcEvent* startEvent, const gcEvent* endEvent, bool multi)
{
    m_nQueuedRegionSetGroup = group;
    m_nQueuedRegionSet = set;
    m_pQueuedStartEvent = startEvent;
    m_pQueuedEndEvent = endEvent;
    if (multi) {
        m_nStateFlags |= kQueuedRequestMulti;
    } else {
        m_nStateFlags &= ~kQueuedRequestMulti;
    }
}

void gcMap::HandleNextRegionLoad()
{
    // Whatever waits starts only once nothing is pending or being carried out; the queued set came before a
    // request kept from the last one's end.
    while (m_nRegionRequestCount == 0 && m_nRegionRequestsInHand == 0) {
        const int groupIndex = m_nQueuedRegionSetGroup;
        const int setIndex = m_nQueuedRegionSet;
        if (groupIndex >= 0 && setIndex >= 0) {
            const gcRegionSet* set = GetRegionSet(groupIndex, setIndex);
            const gcEvent* startEvent = m_pQueuedStartEvent;
            const gcEvent* endEvent = m_pQueuedEndEvent;
            const bool multi = (m_nStateFlags & kQueuedRequestMulti) != 0;
            // Emptied first: a request the queued set makes may queue again.
            QueueRegionSet(-1, -1, nullptr, nullptr, false);
            if (set != nullptr) {
                const cGUIDT<gcRegion> regions[kNumRegionSlots] = {set->m_firstRegion, set->m_secondRegion};
                LoadRegionsBackground(regions, startEvent, endEvent, multi, false);
            }
        } else if (m_heldRegionRequest.bHeld) {
            const gcHeldRegionRequest held = m_heldRegionRequest;
            m_heldRegionRequest = gcHeldRegionRequest();
            LoadRegionsBackground(held.regions, held.pStartEvent, held.pEndEvent, held.bMulti, held.bReloadAll);
        } else {
            return;
        }
    }
}

// ---- Handlers ----

void gcMap::InstallRegion(gcRegion* region, int slot)
{
    m_pRegions[slot] = region;
    region->AddToWorld();
}

void gcMap::RemoveFreeSlotRegions()
{
    for (int i = 0; i < m_nFreeSlotCount; ++i) {
        if (gcRegion* region = GetRegionInSlot(m_freeSlots[i])) {
            region->RemoveFromWorld();
        }
    }
    DeleteFreeSlotRegions();
}

void gcMap::DeleteFreeSlotRegions()
{
    for (int i = 0; i < m_nFreeSlotCount; ++i) {
        const int slot = m_freeSlots[i];
        if (gcRegion* region = GetRegionInSlot(slot)) {
            OnMemPoolReset(&m_regionPools[slot], region->GetVisitMask());
            DeleteRegion(slot);
        }
    }
}

void gcMap::FinishSingleRegionLoad(gcRegion* region)
{
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    const int slot = m_freeSlots[0];
    if (region != nullptr && slot >= 0 && slot < kNumRegionSlots) {
        InstallRegion(region, slot);
    } else {
        region = nullptr;
    }
    SendLoadedState();
    ClearRegionRequest();
    loader.ClearLoadedRegion(0);
    loader.m_nFrameCounter = 0;
    m_nStateFlags &= ~kRegionLoadRunning;
    if (region != nullptr) {
        // A request its event makes goes after the queued set, which came first.
        ++m_nRegionRequestsInHand;
        Raise(&region->m_onRegionLoaded);
        --m_nRegionRequestsInHand;
    }
    HandleNextRegionLoad();
}

void gcMap::HandleSingleRegionLoading()
{
    // The streamed-cinematic queue keeps its load bit in its own word. Only the request's start waits for the
    // package, and not between the tries of one whose last load yielded nothing: once under way the request
    // holds the loader itself, and the queue waits for it.
    const bool started = (m_nStateFlags & kRegionLoadRunning) != 0;
    if ((m_nStateFlags & (kObjectLoadsRunning | kMultiRegionRequest)) != 0 ||
        (!started && IsLoaderHeldByPackage(false)) || m_nRegionRequestCount != 1 || m_nRegionRequestsInHand != 0) {
        return;
    }
    m_nStateFlags |= kRegionLoadRunning;
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    if (loader.IsRunning()) {
        ++loader.m_nFrameCounter;
        return;
    }
    // An event raised below may run a wait that takes the request on, to its end or to the next one: each
    // step is marked before its events, and a step whose events did that does nothing more.
    const unsigned int serial = m_nRegionRequestSerial;
    switch (m_singleRegionStep) {
    case kSingleTakeOut:
        m_singleRegionStep = kSingleDelete;
        loader.m_nFrameCounter = 1;
        for (int i = 0; i < m_nFreeSlotCount && serial == m_nRegionRequestSerial; ++i) {
            if (gcRegion* region = GetRegionInSlot(m_freeSlots[i])) {
                region->RemoveFromWorld();
            }
        }
        return;
    case kSingleDelete: {
        const gcEvent* start = m_pRegionStartEvent;
        m_pRegionStartEvent = nullptr;
        Raise(start);
        if (serial != m_nRegionRequestSerial || m_singleRegionStep != kSingleDelete) {
            return;
        }
        m_singleRegionStep = kSingleStartLoader;
        loader.m_nFrameCounter = 2;
        DeleteFreeSlotRegions();
        return;
    }
    case kSingleStartLoader:
        loader.PreLoad();
        loader.SetRegionJob(0, m_regionRequest[0], m_freeSlots[0]);
        m_singleRegionStep = kSingleLoading;
        loader.Start();
        return;
    case kSingleLoading:
        // The job has ended. Tried again, a region that cannot be read would fail every frame with the load
        // in progress for ever, and every wait for the map's loads with it: it ends as a failed multi-region
        // load does.
        loader.ClearNoResult();
        FinishSingleRegionLoad(loader.GetLoadedRegion(0));
        return;
    }
}

void gcMap::HandleMultiRegionLoading(bool force, bool fireEvents)
{
    if (m_nRegionRequestCount == 0 || m_nRegionRequestsInHand != 0) {
        return;
    }
    if (!force && (m_nStateFlags & kMultiRegionRequest) == 0 &&
        (m_nRegionRequestCount < 2 || (GetStateFlags() & kRegionLoadBlockers) != 0)) {
        return;
    }
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    // The loads under way end first, on the main thread: a streamed-cinematic package is handed over or
    // dropped and an object batch reported before any region leaves or the loader takes the regions.
    const unsigned int serial = m_nRegionRequestSerial;
    loader.WaitForFinish();
    if (serial != m_nRegionRequestSerial || m_nRegionRequestCount == 0) {
        return;
    }
    ++m_nRegionRequestsInHand;
    if (fireEvents && m_pRegionStartEvent != nullptr) {
        const gcEvent* start = m_pRegionStartEvent;
        m_pRegionStartEvent = nullptr;
        Raise(start);
    }
    eVideo::Flush();
    RemoveFreeSlotRegions();
    // Objects queued meanwhile load before the regions take the loader.
    HandleObjectLoadingForeground();

    loader.PreLoad();
    for (int i = 0; i < kNumRegionSlots; ++i) {
        loader.SetRegionJob(i, m_regionRequest[i], i < m_nFreeSlotCount ? m_freeSlots[i] : -1);
    }
    loader.Start();
    if (!m_regionRequest[0].IsNull() || !m_regionRequest[1].IsNull()) {
        gcUIDialog* dialog = nullptr;
        if (gcGame::s_pGame != nullptr) {
            dialog = dcast<gcUIDialog*>(gcGame::s_pGame->GetReference(gcGame::kRefRegionLoadingDialog));
        }
        const bool opened = dialog != nullptr && gcUI::s_fullscreenUI.OpenDialog(dialog, nullptr, cHandle(), cHandle(),
                                                                                 0.0f, 0.0f, 0.0f) != nullptr;
        gcBackgroundLoaderRunningCheck check;
        gcUIFullscreenRenderLoopT<gcBackgroundLoaderRunningCheck> loop(&check, nullptr);
        gcRenderLoopT(&loop);
        // The host's end of the run leaves the loop at once: the results are read only once the
        // thread has stopped (the thread's own wait; the loader's would drive this load again).
        loader.cThread::WaitForFinish();
        // Through the template: a receipt in the loop may have closed every dialog, and a spawned instance
        // closed there is freed in the same frame.
        if (opened) {
            gcUI::s_fullscreenUI.CloseDialog(dialog, nullptr, nullptr, false);
        }
    }

    gcRegion* installed[kNumRegionSlots] = {};
    int numInstalled = 0;
    for (int i = 0; i < m_nRegionRequestCount && i < kNumRegionSlots; ++i) {
        gcRegion* region = loader.GetLoadedRegion(i);
        const int slot = i < m_nFreeSlotCount ? m_freeSlots[i] : -1;
        if (!m_regionRequest[i].IsNull() && region != nullptr && slot >= 0 && slot < kNumRegionSlots) {
            InstallRegion(region, slot);
            installed[numInstalled++] = region;
        }
    }
    const gcEvent* end = m_pRegionEndEvent;
    ClearRegionRequest();
    loader.ClearLoadedRegion(0);
    loader.ClearLoadedRegion(1);
    loader.m_nFrameCounter = 0;
    m_nStateFlags &= ~kMultiRegionRequest;
    if (fireEvents) {
        for (int i = 0; i < numInstalled; ++i) {
            Raise(&installed[i]->m_onRegionLoaded);
        }
        m_pRegionEndEvent = nullptr;
        Raise(end);
    }
    --m_nRegionRequestsInHand;
    SendLoadedState();
    HandleNextRegionLoad();
}

// ---- Loading and deleting regions ----

gcRegion* gcMap::LoadRegion(const cGUIDT<gcRegion>& guid, int slot, bool install)
{
    if (guid.IsNull() || slot < 0 || slot >= kNumRegionSlots) {
        return nullptr;
    }
    if (gcRegion* loaded = FindLoadedRegion(guid)) {
        return loaded;
    }
    if (GetRegionInSlot(slot) != nullptr) {
        // The loader's form deletes nothing: a slot's region is the main thread's, in its world, until a
        // handler has taken it out and deleted it there. A job given an occupied slot fails.
        if (!install) {
            return nullptr;
        }
        DeleteRegion(slot);
    }
    // Null when the slot's pool cannot hold it (preset 0 gives the pools no memory).
    auto* region = static_cast<gcRegion*>(gcRegion::New(&m_regionPools[slot], this));
    if (region == nullptr) {
        return nullptr;
    }
    const unsigned int bits = kDefaultVisitMask << (slot + 1);
    region->SetGUID(guid);
    region->SetWorld(GetWorld());
    region->SetVisitMask(bits);
    if (install) {
        m_pRegions[slot] = region;
    }
    if (!region->Load()) {
        // Its destructor empties the slot it was put into.
        delete region;
        return nullptr;
    }
    region->VisitReferences(bits, nullptr, nullptr, nullptr, 1);
    if (s_pOnRegionRead != nullptr) {
        s_pOnRegionRead(region, slot);
    }
    return region;
}

void gcMap::DeleteRegion(int slot)
{
    gcRegion* region = GetRegionInSlot(slot);
    if (region == nullptr) {
        return;
    }
    const unsigned int bits = region->GetVisitMask();
    const int index = GetRegionIndex(cGUIDT<gcRegion>(region->GetGUID()));
    if (index >= 0 && index <= kMaxMaskedRegionIndex) {
        gcNetGame::SetAllSendMaskOnOff(0, 2u << index);
    }
    region->RemoveFromWorld();
    delete region;
    m_pRegions[slot] = nullptr;

    // The map's groups may hold objects the region brought into its pool: they are deleted while
    // their memory is still the pool's, and only then does the pool go back whole.
    if ((m_nStateFlags & kInitialState) != 0) {
        Clean(false);
    } else {
        CleanGroups(bits, false);
    }

    cStaticMemPool& pool = m_regionPools[slot];
    pool.GetAllocator()->Reset();
    char name[cMemPool::kNameLength];
    std::snprintf(name, sizeof(name), "Region %i", slot + 1);
    pool.SetName(name);
    gcEntity::CleanDynamic(0);
}

void gcMap::UnloadAllRegions()
{
    DeleteRegion(0);
    DeleteRegion(1);
}

const gcRegionSet* gcMap::GetRegionSet(int group, int set) const
{
    if (group < 0 || group >= m_regionSetGroups.GetSize()) {
        return nullptr;
    }
    const gcRegionSetGroup* g = m_regionSetGroups[group];
    return g != nullptr && set >= 0 && set < g->m_regionSets.GetSize() ? g->m_regionSets[set] : nullptr;
}

void gcMap::LoadRegionSet(int group, int set)
{
    if (const gcRegionSet* s = GetRegionSet(group, set)) {
        const cGUIDT<gcRegion> regions[kNumRegionSlots] = {s->m_firstRegion, s->m_secondRegion};
        LoadRegionSet(regions);
    }
}

void gcMap::LoadRegionSet(const cGUIDT<gcRegion>* regions)
{
    DeleteRegion(0);
    DeleteRegion(1);
    for (int slot = 0; slot < kNumRegionSlots; ++slot) {
        LoadRegion(regions[slot], slot, true);
    }
}

// ---- The loaded state ----

void gcMap::SendLoadedState() const
{
    nwConnection* connection = gcNetGame::GetClientConnection();
    if (connection == nullptr) {
        return;
    }
    connection->Send(nwConnection::kReliable, gcMsgLoadedState::CurrentState(false), 1);
}

gcMsgLoadedState gcMsgLoadedState::CurrentState(bool wantsReply)
{
    gcMsgLoadedState msg;
    msg.m_bWantsReply = wantsReply;
    // A map still loading has no instance or regions a peer could match yet.
    if (gcMapHandshake::IsMapReady()) {
        const gcMap* map = gcMap::Get();
        msg.m_nLoadTag = map->GetLoadTag();
        msg.m_map = map->GetGUID();
        msg.m_bRunning = (map->GetStateFlags() & gcMap::kRunning) != 0;
        if (msg.m_bRunning) {
            cGUIDT<gcRegion> loading[gcMap::kNumRegionSlots];
            map->GetLoadingRegions(loading);
            msg.m_regions[0] = loading[0];
            msg.m_regions[1] = loading[1];
        }
    }
    return msg;
}

gcMsgLoadRegions::gcMsgLoadRegions(int group, int set, bool flag) : m_bFlag(flag)
{
    const gcMap* map = gcMap::Get();
    if (const gcRegionSet* regions = map != nullptr ? map->GetRegionSet(group, set) : nullptr) {
        m_regions[0] = regions->m_firstRegion;
        m_regions[1] = regions->m_secondRegion;
    }
}

// ---- Saved region states ----

int gcMap::GetRegionStateOffset(int index) const
{
    return index >= 0 && index < m_regionStateOffsets.GetSize() ? m_regionStateOffsets[index] : -1;
}

void gcMap::ResetRegionStates()
{
    const int n = m_regionStateOffsets.GetSize();
    for (int i = 0; i < n; ++i) {
        m_regionStateOffsets[i] = -1;
    }
    m_nRegionStateBytesUsed = 0;
}

void gcMap::SizeRegionStates(int capacity)
{
    m_regionStateBuffer.SetSize(capacity > 0 ? capacity : 0, 0);
    cGUIDT<gcRegion> list[kMaxRegionList];
    m_regionStateOffsets.SetSize(FillRegionList(list, kMaxRegionList), -1);
    ResetRegionStates();
}

int gcMap::GetRegionStateSize(int index) const
{
    const int offset = GetRegionStateOffset(index);
    if (offset < 0) {
        return -1;
    }
    int end = m_nRegionStateBytesUsed;
    const int n = m_regionStateOffsets.GetSize();
    for (int i = 0; i < n; ++i) {
        const int other = m_regionStateOffsets[i];
        if (other > offset && other < end) {
            end = other;
        }
    }
    return end - offset;
}

bool gcMap::GetSavedRegionState(int index, const unsigned char** data, int* size) const
{
    const int offset = GetRegionStateOffset(index);
    if (offset < 0 || offset >= m_regionStateBuffer.GetSize()) {
        *data = nullptr;
        *size = 0;
        return false;
    }
    *data = m_regionStateBuffer.GetData() + offset;
    *size = m_regionStateBuffer.GetSize() - offset;
    return true;
}

void gcMap::ClearRegionState(const cGUIDT<gcRegion>& guid)
{
    const int index = GetRegionIndex(guid);
    const int offset = GetRegionStateOffset(index);
    if (offset < 0) {
        return;
    }
    const int size = GetRegionStateSize(index);
    unsigned char* buffer = m_regionStateBuffer.GetData();
    if (offset + size < m_nRegionStateBytesUsed) {
        std::memmove(buffer + offset, buffer + offset + size,
                     static_cast<std::size_t>(m_nRegionStateBytesUsed - (offset + size)));
        const int n = m_regionStateOffsets.GetSize();
        for (int i = 0; i < n; ++i) {
            if (m_regionStateOffsets[i] > offset) {
                m_regionStateOffsets[i] -= size;
            }
        }
    }
    m_regionStateOffsets[index] = -1;
    m_nRegionStateBytesUsed -= size;
}

bool gcMap::StoreRegionState(int index, const unsigned char* state, int n)
{
    const int capacity = m_regionStateBuffer.GetSize();
    unsigned char* buffer = m_regionStateBuffer.GetData();
    const int used = m_nRegionStateBytesUsed;
    const int offset = m_regionStateOffsets[index];
    if (offset < 0) {
        // The last byte stays unused.
        if (used + n >= capacity) {
            return false;
        }
        std::memcpy(buffer + used, state, static_cast<std::size_t>(n));
        m_regionStateOffsets[index] = used;
        m_nRegionStateBytesUsed = used + n;
        return true;
    }
    const int old = GetRegionStateSize(index);
    const bool followed = offset + old < used;
    const int newUsed = followed ? used - old + n : offset + n;
    if (newUsed >= capacity) {
        return false;
    }
    if (followed && n != old) {
        std::memmove(buffer + offset + n, buffer + offset + old, static_cast<std::size_t>(used - (offset + old)));
        const int count = m_regionStateOffsets.GetSize();
        for (int i = 0; i < count; ++i) {
            if (m_regionStateOffsets[i] > offset) {
                m_regionStateOffsets[i] += n - old;
            }
        }
    }
    std::memcpy(buffer + offset, state, static_cast<std::size_t>(n));
    m_nRegionStateBytesUsed = newUsed;
    return true;
}

bool gcMap::CaptureRegionState(gcRegionBase* region)
{
    if (region == nullptr) {
        return false;
    }
    const unsigned int net = gcNetGame::s_nFlags;
    const bool server = (net & kNetActive) == 0 || (net & kNetServer) != 0;
    const gcGameSettings* settings = gcGameSettings::Get();
    const bool restoring = settings != nullptr && settings->IsRestoring();
    if (!region->IsInWorld() || !server || (m_nStateFlags & kRunning) == 0 || restoring) {
        return true;
    }
    const int index = GetRegionIndex(cGUIDT<gcRegion>(region->GetGUID()));
    if (index < 0 || index >= m_regionStateOffsets.GetSize()) {
        return false;
    }
    // Main thread only: one scratch buffer serves every capture.
    static unsigned char s_scratch[kRegionStateScratchSize];
    cOutStream out(s_scratch, kRegionStateScratchSize);
    gcReplicationVisitor visitor(gcReplicationVisitor::kModeSaveWrite);
    visitor.SetMemCardStream(&out);
    region->MemCardReplicate(visitor);
    if (out.HasOverflowed()) {
        return false;
    }
    // Every kept state takes at least one byte: states of no bytes would share their start with the
    // state after them, and the buffer's layout would come apart at the next resize.
    if (out.GetByteSize() == 0) {
        s_scratch[0] = 0;
        return StoreRegionState(index, s_scratch, 1);
    }
    return StoreRegionState(index, s_scratch, out.GetByteSize());
}

void gcMap::ReplicateSavedRegions(gcReplicationVisitor& visitor)
{
    if (visitor.IsWriting()) {
        cOutStream* out = visitor.BeginWrite(nullptr, 1);
        if (out == nullptr) {
            return;
        }
        CaptureRegionState(GetRegionInSlot(0));
        CaptureRegionState(GetRegionInSlot(1));
        out->Write(m_nRegionStateBytesUsed, 32, true);
        const int n = m_regionStateOffsets.GetSize();
        for (int i = 0; i < n; ++i) {
            out->Write(m_regionStateOffsets[i] + 1, 32, true);
        }
        out->WriteRaw(m_nRegionStateBytesUsed, m_regionStateBuffer.GetData());
        visitor.EndWrite();
        return;
    }
    if (!visitor.IsReading()) {
        return;
    }
    cInStream* in = visitor.BeginRead(nullptr);
    if (in == nullptr) {
        return;
    }
    // The values come from save data: a state outside the buffer, or a block cut short, leaves no
    // saved state rather than a damaged one.
    const int capacity = m_regionStateBuffer.GetSize();
    int used = 0;
    in->Read(used, 32, true);
    bool valid = !in->IsOverrun() && used >= 0 && used < capacity;
    const int n = m_regionStateOffsets.GetSize();
    for (int i = 0; i < n; ++i) {
        int value = 0;
        in->Read(value, 32, true);
        // value is the offset plus one; 0 names no state.
        const bool inRange = value >= 0 && value <= used;
        valid = valid && inRange;
        m_regionStateOffsets[i] = inRange ? value - 1 : -1;
    }
    if (valid) {
        // Two regions naming the same bytes would break the buffer's layout at the next capture.
        std::vector<int> starts;
        for (int i = 0; i < n; ++i) {
            if (m_regionStateOffsets[i] >= 0) {
                starts.push_back(m_regionStateOffsets[i]);
            }
        }
        std::sort(starts.begin(), starts.end());
        valid = std::adjacent_find(starts.begin(), starts.end()) == starts.end();
    }
    if (valid) {
        in->ReadRaw(used, m_regionStateBuffer.GetData());
        valid = !in->IsOverrun();
    } else if (used >= 0) {
        // The writer put every used byte in the block: a refused block is still passed over whole,
        // so the variables and the parts after the map are read from their own place.
        in->SkipRaw(used);
    } else {
        // A negative size was never written: the block's end cannot be found.
        visitor.Lose();
    }
    visitor.EndRead();
    if (!valid) {
        ResetRegionStates();
        return;
    }
    m_nRegionStateBytesUsed = used;
    for (int slot = 0; slot < kNumRegionSlots; ++slot) {
        gcRegion* region = GetRegionInSlot(slot);
        if (region == nullptr) {
            continue;
        }
        const unsigned char* state = nullptr;
        int size = 0;
        if (!GetSavedRegionState(GetRegionIndex(cGUIDT<gcRegion>(region->GetGUID())), &state, &size)) {
            continue;
        }
        cInStream stateStream(state, size);
        gcReplicationVisitor restore(gcReplicationVisitor::kModeSaveRead);
        restore.SetMemCardStream(&stateStream);
        region->MemCardReplicate(restore);
    }
}
