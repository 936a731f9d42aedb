#include "game/cinematic/gcStreamedCinematicQueue.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cGroup.h"
#include "engine/platform/input/eInput.h"
#include "game/cinematic/gcCinematic.h"
#include "game/cinematic/gcCinematicInstance.h"
#include "game/cinematic/gcStreamedCinematic.h"
#include "game/cinematic/gcStreamedCinematicConfig.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameSettings.h"
#include "game/core/gcMap.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcEvent.h"
#include "net/gcMsgCinematicEnded.h"
#include "net/gcMsgLoadedState.h"
#include "net/gcMsgPlayCinematic.h"
#include "net/gcNetGame.h"
#include "net/network/nwNetwork.h"
#include "net/socket/nwSocket.h"

namespace {

// The state bits of a capture's state part, in stream order.
constexpr unsigned int kCapturedBits[] = {
    gcStreamedCinematicQueue::kInProgress,        gcStreamedCinematicQueue::kLoadStarted,
    gcStreamedCinematicQueue::kFullScreenShowing, gcStreamedCinematicQueue::kFullScreen,
    gcStreamedCinematicQueue::kNextFullScreen,    gcStreamedCinematicQueue::kNeedsLoad,
    gcStreamedCinematicQueue::kStartPending,
};

gcStreamedCinematic* OtherSlot()
{
    return gcStreamedCinematic::s_pStreamedCinematics[1 - gcStreamedCinematic::s_nStreamedCinematic];
}

bool IsStoppable(const gcStreamedCinematic* streamed)
{
    return streamed != nullptr && streamed->GetCinematic() != nullptr && streamed->GetCinematic()->IsStoppable();
}

bool IsFullScreenEntry(const gcStreamedCinematicConfig* entry)
{
    return entry->m_bFullScreen != 0;
}

// While a capture is restored, a started streamed cinematic's run comes from the capture.
bool IsRestoring()
{
    const gcGameSettings* settings = gcGameSettings::Get();
    return settings != nullptr && settings->IsRestoring();
}

} // namespace

gcStreamedCinematicConfig* gcStreamedCinematicQueue::FindEntry(const cGUIDT<gcStreamedCinematic>& guid)
{
    gcRegionBase* owner = gcRegionBase::FindStreamedCinematicOwner(guid);
    return owner != nullptr ? owner->FindStreamedCinematic(guid) : nullptr;
}

float gcStreamedCinematicQueue::RunQueueEvent(bool canPlay, const gcStreamedCinematicConfig& entry)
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
    data.fArg[0] = IsFullScreenEntry(&entry) ? 1.0f : 0.0f;
    // With events disabled the run does not happen and the fresh result, 0.0, stands.
    event.Run(params, data);
    return data.fResult;
}

void gcStreamedCinematicQueue::OnMemPoolReset(const cMemPool* pool, unsigned int mask)
{
    if (!cObject::WillBeDeleted(m_pPending, pool, mask)) {
        return;
    }
    m_pPending = nullptr;
    m_nFlags &= ~(kNeedsLoad | kStartPending);
    if (HoldsUnfinished()) {
        // The one playing goes on, and its end ends the sequence.
        return;
    }
    // Entities are not destroyed, nor messages sent, in the middle of a pool reset: that part of the end waits.
    m_bEndOwed = m_bEndOwed || (IsFullScreen() && IsInProgress());
    m_nFlags &= ~kSequenceFlags;
}

bool gcStreamedCinematicQueue::HoldsUnfinished()
{
    const gcStreamedCinematic* current = gcStreamedCinematic::GetCurrent();
    return current != nullptr && !current->GetNeedsDelete();
}

void gcStreamedCinematicQueue::EndSequence(bool fullScreen)
{
    m_nFlags &= ~(kInProgress | kLoadStarted | kFullScreenShowing);
    if (fullScreen) {
        gcNetGame::SendToAll(nwConnection::kReliable, gcMsgCinematicEnded(), 0, 0);
        // Mask 0, as the message before it: a client's server connection lost its ready bits when the host's
        // full-screen one was announced, and this report is what brings them back.
        gcNetGame::SendToAll(nwConnection::kReliable, gcMsgLoadedState::CurrentState(true), 0, 0);
        gcEntity::OnFullscreenCinematicEnded();
    }
    eInput::ResetIdleTime();
}

void gcStreamedCinematicQueue::Settle()
{
    if (m_pPending == nullptr && m_next.IsNull() && !HoldsUnfinished() && (m_nFlags & kSequenceFlags) != 0 &&
        !IsRestoring()) {
        // Nothing is left to play (the last run was cut short as chained and its successor went away since): no run
        // will end the sequence.
        m_bEndOwed = m_bEndOwed || (IsFullScreen() && (m_nFlags & (kInProgress | kFullScreenShowing)) != 0);
        m_nFlags &= ~kSequenceFlags;
    }
    if (m_bEndOwed) {
        m_bEndOwed = false;
        EndSequence(true);
    }
}

void gcStreamedCinematicQueue::ResetPoolOf(const void* object)
{
    const cMemPool* pool = cMemPool::GetPoolFromPtr(object);
    if (pool != nullptr) {
        m_map.OnMemPoolReset(pool, 0);
    }
}

void gcStreamedCinematicQueue::DeleteWithPool(gcStreamedCinematic* streamed)
{
    ResetPoolOf(streamed);
    delete streamed;
}

void gcStreamedCinematicQueue::WaitForLoadThread() const
{
    gcBackgroundLoader* loader = gcBackgroundLoader::GetIfCreated();
    if (IsLoadRunning() && loader != nullptr) {
        loader->WaitForThread();
    }
}

void gcStreamedCinematicQueue::DeleteCurrent()
{
    gcStreamedCinematic* current = gcStreamedCinematic::GetCurrent();
    if (current == nullptr) {
        return;
    }
    WaitForLoadThread();
    const cMemPool* pool = cMemPool::GetPoolFromPtr(current);
    if (pool != nullptr) {
        gcEntity::DestroyAll(pool);
    }
    ResetPoolOf(current);
    gcStreamedCinematic::Delete(nullptr);
}

void gcStreamedCinematicQueue::ClearNext()
{
    m_next = cGUIDT<gcStreamedCinematic>();
    m_nFlags &= ~kNextFullScreen;
}

void gcStreamedCinematicQueue::Queue(const cGUIDT<gcStreamedCinematic>& guid)
{
    if (guid == m_next) {
        return;
    }
    if (m_pPending != nullptr && m_pPending->m_guid == guid) {
        return;
    }
    if (const gcStreamedCinematic* current = gcStreamedCinematic::GetCurrent();
        current != nullptr && current->GetGUID() == guid) {
        return;
    }
    // Before the look-up: a request whose GUID has no entry still cancels.
    Cancel();
    gcStreamedCinematicConfig* entry = FindEntry(guid);
    if (entry == nullptr) {
        return;
    }
    if (RunQueueEvent(true, *entry) == 0.0f) {
        return;
    }
    if (!m_next.IsNull()) {
        // A full-screen successor is never displaced.
        const gcStreamedCinematicConfig* nextEntry = FindEntry(m_next);
        if (nextEntry != nullptr && IsFullScreenEntry(nextEntry)) {
            return;
        }
        ClearNext();
    }
    if (IsInProgress()) {
        m_next = guid;
        if (IsFullScreenEntry(entry)) {
            m_nFlags |= kNextFullScreen;
        }
        return;
    }
    m_pPending = entry;
    m_nFlags |= kStartPending | kNeedsLoad | kInProgress;
    if (IsFullScreenEntry(entry)) {
        m_nFlags |= kFullScreen;
    } else {
        m_nFlags &= ~kFullScreen;
    }
    RunQueueEvent(false, *entry);
}

void gcStreamedCinematicQueue::Cancel()
{
    // While a load runs the other slot is the loader's, where the thread registers what it builds: it
    // is not even read then.
    if (!IsLoadRunning()) {
        if (gcStreamedCinematic* other = OtherSlot(); IsStoppable(other)) {
            ClearNext();
            m_pPending = nullptr;
            if (other == m_pStarting) {
                // Its run is inside its start (these are its started statements): it ends as a stopped run
                // does, told (nothing follows it now), and the package goes at the next advance.
                if (gcCinematicInstance* instance = other->GetInstance()) {
                    instance->Stop(true);
                } else {
                    other->NeedsDelete();
                }
            } else {
                DeleteWithPool(other);
            }
        }
    }
    gcStreamedCinematic* current = gcStreamedCinematic::GetCurrent();
    if (IsStoppable(current)) {
        if (gcCinematicInstance* instance = current->GetInstance()) {
            // The stopped instance is destroyed, which marks the streamed cinematic for deletion
            // at the next advance.
            instance->Stop(true);
        } else if (RunsScriptOf(current)) {
            // Its own statements asked (an entity of its own): it goes at the next advance, not under them.
            current->NeedsDelete();
        } else {
            DeleteCurrent();
        }
        ClearNext();
    }
}

bool gcStreamedCinematicQueue::RunsScriptOf(const gcStreamedCinematic* streamed)
{
    const cMemPool* pool = streamed != nullptr ? cMemPool::GetPoolFromPtr(streamed) : nullptr;
    if (pool == nullptr) {
        return false;
    }
    for (const gcEvent::gcStackItem* item = gcEvent::gcStack::s_pCurStackItem; item != nullptr; item = item->pPrev) {
        if (cMemPool::GetPoolFromPtr(item->pEvent) == pool || cMemPool::GetPoolFromPtr(item->pCurrent) == pool) {
            return true;
        }
    }
    return false;
}

bool gcStreamedCinematicQueue::CanAdvanceNow()
{
    return !gcCinematicInstance::IsUnderWay() && !RunsScriptOf(gcStreamedCinematic::GetCurrent());
}

void gcStreamedCinematicQueue::DeleteLoaderResult(gcBackgroundLoader& loader)
{
    if (gcStreamedCinematic* result = loader.GetStreamedCinematicResult()) {
        DeleteWithPool(result);
    }
    loader.ClearStreamedCinematicResult();
    loader.m_nFrameCounter = 0;
    m_nFlags &= ~kLoadRunning;
}

void gcStreamedCinematicQueue::Update()
{
    gcStreamedCinematic* current = gcStreamedCinematic::GetCurrent();
    // No run plays it and none is to come (a capture taken in the frame its run ended restores it so, and a run
    // that could not be made leaves it so): it has finished.
    if (current != nullptr && !current->GetNeedsDelete() && current->GetInstance() == nullptr && !IsRestoring()) {
        current->NeedsDelete();
    }
    if (current != nullptr && current->GetNeedsDelete()) {
        WaitForLoadThread();
        ResetPoolOf(current);
        gcStreamedCinematic::Delete(nullptr);
        if (m_pPending == nullptr) {
            Settle();
            return;
        }
        if ((m_nFlags & kNeedsLoad) == 0) {
            StartLoaded();
            return;
        }
        // The frame stalls until the successor is loaded, so that it starts without a gap.
        m_map.WaitForBackgroundLoad();
        return;
    }
    if (current == nullptr && m_pPending != nullptr && (m_nFlags & kNeedsLoad) == 0) {
        // The current slot emptied without an end of its own (a pool reset deleted what it held): the successor
        // loaded behind it starts now.
        StartLoaded();
        return;
    }

    HandleNext();
    Settle();
    // A streamed-cinematic load never runs on the loader beside a region or object load.
    if (m_map.IsRegionOrObjectLoadRunning()) {
        return;
    }
    if (m_pPending == nullptr || (m_nFlags & kNeedsLoad) == 0) {
        // Nothing waits for the loader any more (a pool reset dropped the pending entry): once it
        // is idle, what it built is deleted and the queue lets it go.
        if (IsLoadRunning()) {
            gcBackgroundLoader* loader = gcBackgroundLoader::GetIfCreated();
            if (loader == nullptr) {
                m_nFlags &= ~kLoadRunning;
            } else if (!loader->IsRunning()) {
                DeleteLoaderResult(*loader);
            }
        }
        return;
    }

    if (!IsLoadRunning() && !gcRegionBase::LoadsBesideCurrent(*m_pPending)) {
        // Building it would empty the pools the current one lives in, under its run: it waits for that one
        // to end.
        return;
    }
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    m_nFlags |= kLoadRunning;
    if (loader.IsRunning()) {
        ++loader.m_nFrameCounter;
        if (loader.m_nFrameCounter >= kHandOverFrames && IsFullScreen() && !IsInProgress()) {
            loader.WaitForFinish();
        }
        return;
    }
    if (loader.GetStreamedCinematicResult() == nullptr) {
        StartLoad(loader);
    } else {
        HandOver(loader);
    }
}

void gcStreamedCinematicQueue::StartLoad(gcBackgroundLoader& loader)
{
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
        DeleteWithPool(stale);
    }
    loader.PreLoad();
    loader.SetStreamedCinematicJob(m_pPending->m_guid);
    loader.Start();
    Announce();
    m_nFlags |= kLoadStarted;
}

void gcStreamedCinematicQueue::StartLoaded()
{
    const gcStreamedCinematic* other = OtherSlot();
    if (other != nullptr && other->GetGUID() == m_pPending->m_guid) {
        HandleStart();
    } else {
        // What was loaded for it went with its pools.
        m_nFlags |= kNeedsLoad;
    }
}

void gcStreamedCinematicQueue::HandOver(gcBackgroundLoader& loader)
{
    // A result built for an entry that is no longer the pending one is not handed over.
    if (!(loader.GetStreamedCinematicResult()->GetGUID() == m_pPending->m_guid)) {
        DeleteLoaderResult(loader);
        return;
    }
    if (!loader.IsRegionWait() && loader.m_nFrameCounter < kHandOverFrames) {
        ++loader.m_nFrameCounter;
        return;
    }
    m_nFlags &= ~kNeedsLoad;
    const gcStreamedCinematic* result = loader.GetStreamedCinematicResult();
    if (!m_next.IsNull() && IsStoppable(result)) {
        // A successor asked for during the load replaces it; the cancel inside the queue drops
        // the just-loaded one.
        const cGUIDT<gcStreamedCinematic> taken = m_next;
        m_nFlags &= ~(kLoadRunning | kInProgress | kLoadStarted | kFullScreenShowing | kNextFullScreen);
        m_next = cGUIDT<gcStreamedCinematic>();
        m_pPending = nullptr;
        Queue(taken);
    } else if (gcStreamedCinematic::GetCurrent() == nullptr) {
        HandleStart();
    }
    // Otherwise it waits in the other slot until the current one ends.
    loader.ClearStreamedCinematicResult();
    loader.m_nFrameCounter = 0;
    m_nFlags &= ~kLoadRunning;
}

void gcStreamedCinematicQueue::Announce() const
{
    const unsigned int net = gcNetGame::s_nFlags;
    if ((net & gcNetGame::kFlagActive) != 0 && (net & gcNetGame::kFlagNoAnnounce) == 0) {
        return;
    }
    nwSocket* socket = nwSocket::GetSocket(nwNetwork::GetGameSocket());
    if (socket == nullptr) {
        return;
    }
    gcMsgPlayCinematic starting;
    starting.m_nPhase = 0;
    socket->SendToAll(nwConnection::kReliable, starting, 1, 0);
    gcMsgPlayCinematic started;
    started.m_streamedCinematic = m_pPending->m_guid;
    started.m_initiator = m_pPending->m_initiator;
    started.m_bFullScreen = IsFullScreenEntry(m_pPending);
    started.m_bStreamed = true;
    started.m_fParam = 0.0f;
    socket->SendToAll(nwConnection::kReliable, started, 1, 0);
}

void gcStreamedCinematicQueue::HandleNext()
{
    if (m_pPending != nullptr || m_next.IsNull()) {
        return;
    }
    gcStreamedCinematicConfig* entry = FindEntry(m_next);
    if (entry == nullptr) {
        ClearNext();
        return;
    }
    const gcStreamedCinematic* current = gcStreamedCinematic::GetCurrent();
    if (current != nullptr) {
        const bool sameMode = IsFullScreenEntry(entry) == IsFullScreen();
        if (!current->IsChain() || entry->m_bChain == 0 || !sameMode) {
            return;
        }
    } else if (!IsInProgress()) {
        const cGUIDT<gcStreamedCinematic> taken = m_next;
        ClearNext();
        Queue(taken);
        return;
    }
    // Chain: loaded behind the current one; the start and in-progress bits stay as they are.
    m_pPending = entry;
    m_nFlags |= kNeedsLoad;
    ClearNext();
}

void gcStreamedCinematicQueue::HandleStart()
{
    const gcStreamedCinematicConfig* const starting = m_pPending;
    const int other = 1 - gcStreamedCinematic::s_nStreamedCinematic;
    gcStreamedCinematic* streamed = gcStreamedCinematic::s_pStreamedCinematics[other];
    if (streamed != nullptr) {
        if (cGroup* group = streamed->FindGroup(gcEntity::Type())) {
            if (cObject* first = group->GetFirstObject()) {
                cObject* object = first;
                do {
                    if (gcEntity* entity = dcast<gcEntity*>(object)) {
                        entity->AddToWorld(m_map.GetWorld());
                    }
                    object = object->GetNextInGroup();
                } while (object != first);
            }
        }
        if (!IsRestoring() && streamed->GetCinematic() != nullptr) {
            const cHandle initiator = m_pPending != nullptr ? m_pPending->m_initiator : cHandle();
            const float param = m_pPending != nullptr && IsFullScreenEntry(m_pPending) ? 1.0f : 0.0f;
            m_pStarting = streamed;
            m_map.PlayCinematic(streamed->GetCinematic(), initiator, param, true);
            m_pStarting = nullptr;
        }
    }
    // After Play: its started notification asks IsChained while the start bit and the pending
    // entry are still as the queue left them. A request its statements made is left as they left it.
    gcStreamedCinematic::s_nStreamedCinematic = other;
    if (m_pPending == starting || m_pPending == nullptr) {
        m_nFlags &= ~kStartPending;
        m_pPending = nullptr;
    }
}

bool gcStreamedCinematicQueue::IsChained() const
{
    if ((m_nFlags & kStartPending) != 0) {
        return false;
    }
    const gcStreamedCinematicConfig* entry = m_pPending;
    if (entry == nullptr && !m_next.IsNull()) {
        entry = FindEntry(m_next);
    }
    return entry != nullptr && IsFullScreenEntry(entry) == IsFullScreen();
}

bool gcStreamedCinematicQueue::OnInstanceStarted()
{
    if (!IsFullScreen()) {
        return false;
    }
    m_nFlags |= kFullScreenShowing;
    return true;
}

gcCinematicInstance* gcStreamedCinematicQueue::GetPlayingInstance()
{
    const gcStreamedCinematic* streamed = gcStreamedCinematic::GetCurrent();
    if (streamed == nullptr) {
        return nullptr;
    }
    gcCinematicInstance* instance = streamed->GetInstance();
    return instance != nullptr && instance->IsActive() ? instance : nullptr;
}

bool gcStreamedCinematicQueue::IsSkippable() const
{
    const gcCinematicInstance* instance = GetPlayingInstance();
    return instance != nullptr && (instance->m_bChainedStart || !(instance->m_playTime < kSkipDelayTicks));
}

void gcStreamedCinematicQueue::SetIdle()
{
    m_pPending = nullptr;
    m_next = cGUIDT<gcStreamedCinematic>();
    m_nFlags = 0;
    m_bEndOwed = false;
}

bool gcStreamedCinematicQueue::MemCardReplicateLoad(gcReplicationVisitor& visitor)
{
    if (visitor.IsReading()) {
        m_map.WaitForBackgroundLoad();
        DeleteCurrent();
        gcGame::ResetLoadingCinematicPools();
    } else if (!visitor.IsWriting()) {
        return false;
    }
    const bool slot0 = MemCardReplicateLoad(visitor, 0);
    const bool slot1 = MemCardReplicateLoad(visitor, 1);
    return slot0 && slot1;
}

gcStreamedCinematic* gcStreamedCinematicQueue::GetCapturedSlot(int slot) const
{
    // While a load runs the other slot is the loader's: it may be building the new package there, or
    // hold one not handed over yet. The capture keeps the pending entry and its bits instead, so that a
    // restore loads it again.
    if (IsLoadRunning() && slot == 1 - gcStreamedCinematic::s_nStreamedCinematic) {
        return nullptr;
    }
    gcStreamedCinematic* held = gcStreamedCinematic::s_pStreamedCinematics[slot];
    // A finished one goes at the next advance; restored, it would have no run to end it.
    return held != nullptr && !held->GetNeedsDelete() ? held : nullptr;
}

bool gcStreamedCinematicQueue::MemCardReplicateLoad(gcReplicationVisitor& visitor, int slot)
{
    if (slot != 0 && slot != 1) {
        return false;
    }
    if (visitor.IsWriting()) {
        const gcStreamedCinematic* held = GetCapturedSlot(slot);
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
    const gcStreamedCinematic* held = gcStreamedCinematic::s_pStreamedCinematics[slot];
    if (guid.IsNull() || (held != nullptr && held->GetGUID() == guid)) {
        return true;
    }
    // Only the thread is waited for: the map's own wait would advance the queue, which would take this load for a
    // stale result of its pending entry and delete it.
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    loader.WaitForThread();
    // The loader's new object lands in the slot other than the current one: this one.
    gcStreamedCinematic::s_nStreamedCinematic = 1 - slot;
    loader.PreLoad();
    loader.SetStreamedCinematicJob(guid);
    loader.Start();
    loader.WaitForThread();
    loader.ClearStreamedCinematicResult();
    loader.m_nFrameCounter = 0;
    return true;
}

bool gcStreamedCinematicQueue::MemCardReplicate(gcReplicationVisitor& visitor)
{
    if (visitor.IsWriting()) {
        cOutStream& out = *visitor.m_pOutStream;
        MemCardReplicate(visitor, 0);
        MemCardReplicate(visitor, 1);
        out.Write(gcStreamedCinematic::s_nStreamedCinematic, 32, true);
        for (unsigned int bit : kCapturedBits) {
            out.Write((m_nFlags & bit) != 0 ? 1u : 0u, 1, false);
        }
        out.Write(m_pPending != nullptr ? 1u : 0u, 1, false);
        if (m_pPending != nullptr) {
            m_pPending->m_guid.Write(out);
        }
        m_next.Write(out);
        return !out.HasOverflowed();
    }
    if (!visitor.IsReading()) {
        return false;
    }
    cInStream& in = *visitor.m_pInStream;
    // Every field is read before any is taken: a damaged state is passed over whole, so the parts
    // after it are read in step, and the queue is left idle. A stream already lost has no state
    // here to read.
    if (visitor.IsLost()) {
        SetIdle();
        return false;
    }
    const bool slot0 = MemCardReplicate(visitor, 0);
    const bool slot1 = !visitor.IsLost() && MemCardReplicate(visitor, 1);
    if (visitor.IsLost()) {
        SetIdle();
        return false;
    }
    int index = 0;
    in.Read(index, 32, true);
    unsigned int flags = m_nFlags;
    for (unsigned int bit : kCapturedBits) {
        flags = in.ReadBit() ? flags | bit : flags & ~bit;
    }
    const bool hasPending = in.ReadBit();
    cGUIDT<gcStreamedCinematic> pending;
    if (hasPending) {
        pending.Read(in);
    }
    cGUIDT<gcStreamedCinematic> next;
    next.Read(in);
    if (!slot0 || !slot1 || (index != 0 && index != 1) || in.IsOverrun()) {
        SetIdle();
        return false;
    }
    gcStreamedCinematic::s_nStreamedCinematic = index;
    m_nFlags = flags & ~kLoadRunning;
    m_pPending = hasPending ? FindEntry(pending) : nullptr;
    m_next = next;
    return true;
}

bool gcStreamedCinematicQueue::MemCardReplicate(gcReplicationVisitor& visitor, int slot)
{
    if (slot != 0 && slot != 1) {
        return false;
    }
    if (visitor.IsWriting()) {
        gcStreamedCinematic* held = GetCapturedSlot(slot);
        visitor.m_pOutStream->Write(held != nullptr ? 1u : 0u, 1, false);
        return held == nullptr || held->Replicate(&visitor);
    }
    if (!visitor.IsReading()) {
        return false;
    }
    gcStreamedCinematic* held = gcStreamedCinematic::s_pStreamedCinematics[slot];
    unsigned int present = 0;
    visitor.m_pInStream->Read(present, 1, false);
    if (present == 0) {
        return !visitor.m_pInStream->IsOverrun();
    }
    // A record for an empty slot cannot be passed over: its length is the object's own, so the
    // parts after it cannot be found.
    if (held == nullptr) {
        visitor.Lose();
        return false;
    }
    return held->Replicate(&visitor) && !visitor.m_pInStream->IsOverrun();
}
