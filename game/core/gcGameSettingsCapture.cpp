// The game settings' captures of the running game: taking one, and restoring it on the same map or
// across a map change.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/system/cRand.h"
#include "engine/physics/ePhysics.h"
#include "engine/platform/eMemCard.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcConfig.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameSettings.h"
#include "game/core/gcMap.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/core/gcEvent.h"
#include "game/ui/managers/gcViewport.h"
#include "net/gcMsgLoadRegions.h"
#include "net/gcNetGame.h"
#include "net/socket/nwSocket.h"
#include "platform/os/StandInRecord.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

alignas(32) unsigned char gcGameSettings::s_workBuffer[gcGameSettings::kWorkBufferSize];

namespace {

// Runs one of the game's events: only with statements and while events are enabled. Its result,
// 0.0 when it did not run.
float RaiseGameEvent(gcGame& game, gcGame::eEvent which)
{
    gcEventParams params;
    gcEventStackData data;
    game.GetEvent(which).Run(params, data);
    return data.fResult;
}

// A network game in which this machine is not the server tells nobody which regions to load.
bool IsNetworkClient()
{
    return (gcNetGame::s_nFlags & gcNetGame::kFlagActive) != 0 && (gcNetGame::s_nFlags & gcNetGame::kFlagServer) == 0;
}

void SendLoadRegions(const cGUIDT<gcRegion>* regions, bool restoring)
{
    const gcMsgLoadRegions msg(regions, restoring);
    gcNetGame::SendToAll(nwConnection::kReliable, msg, 1, 0);
}

void MakeBroadphaseDeterministic()
{
    if (ePhysics* physics = ePhysics::Get()) {
        physics->m_broadphase.MakeDeterministic();
    }
}

} // namespace

void gcGameSettings::SaveGameCapture(int index)
{
    gGameSettingsSaveIndex = index;
    if (gcGame::s_pGame == nullptr || gcMap::Get() == nullptr || m_captures.GetSize() == 0 ||
        GetCurrentProfile() == nullptr) {
        return;
    }
    m_nCaptureSlot = 0;
    ForgetClearedCaptures();
    // Captures that wait are all taken in one frame: an index asked for again is taken once.
    if (std::find(m_askedCaptures, m_askedCaptures + m_nAskedCaptures, index) == m_askedCaptures + m_nAskedCaptures) {
        if (m_nAskedCaptures == kMaxAskedCaptures) {
            eMemCard::s_status = eMemCard::kStatusBusy;
            return;
        }
        m_askedCaptures[m_nAskedCaptures++] = index;
    }
    m_nStateFlags |= kCaptureRequested;
    SaveGameCapture();
}

bool gcGameSettings::IsCaptureHeldBack(const gcMap& map)
{
    if ((map.GetStateFlags() & (gcMap::kRegionLoadRunning | gcMap::kObjectLoadInProgress)) != 0) {
        return true;
    }
    const gcBackgroundLoader* loader = gcBackgroundLoader::GetIfCreated();
    return loader != nullptr && loader->IsRunning();
}

void gcGameSettings::ForgetClearedCaptures()
{
    // A request the map's end cleared is not taken on the next map.
    if ((m_nStateFlags & kCaptureRequested) == 0) {
        m_nAskedCaptures = 0;
    }
}

bool gcGameSettings::AwaitsCapture(int slot) const
{
    if ((m_nStateFlags & kCaptureRequested) == 0) {
        return false;
    }
    return slot == (m_nAskedCaptures > 0 ? 0 : m_nCaptureSlot);
}

void gcGameSettings::SaveGameCapture()
{
    platform::RecordCall("gcGameSettings::SaveGameCapture");
    gcGame* game = gcGame::s_pGame;
    gcMap* map = gcMap::Get();
    if (game == nullptr || map == nullptr) {
        return;
    }
    ForgetClearedCaptures();
    // The loader's thread links and marks objects in the groups the capture walks, and a region load has
    // regions out of the world and their state half captured: the request waits, its bit set, for a frame
    // after the job.
    // Nor is one taken over the buffer and disk capture a restore still to be finished reads: it holds the
    // restored game once that is done.
    if (IsCaptureHeldBack(*map) || WaitsForRestore()) {
        return;
    }
    if (m_nAskedCaptures == 0) {
        gcProfile* profile = GetCurrentProfile();
        if (m_nCaptureSlot < 0 || m_nCaptureSlot >= m_captures.GetSize() || profile == nullptr) {
            return;
        }
        m_nStateFlags &= ~kCaptureRequested;
        WriteCapture(*game, *map, *profile);
        return;
    }
    // Bounded by the captures waiting now: events that ask for another in every capture do not keep it going.
    const int asked = m_nAskedCaptures;
    for (int i = 0; i < asked && m_nAskedCaptures > 0; ++i) {
        gcProfile* profile = GetCurrentProfile();
        if (m_captures.GetSize() == 0 || profile == nullptr) {
            return;
        }
        m_nCaptureSlot = 0;
        gGameSettingsSaveIndex = m_askedCaptures[0];
        std::copy(m_askedCaptures + 1, m_askedCaptures + m_nAskedCaptures, m_askedCaptures);
        if (--m_nAskedCaptures == 0) {
            m_nStateFlags &= ~kCaptureRequested;
        }
        WriteCapture(*game, *map, *profile);
    }
}

bool gcGameSettings::FinishRequestedCapture()
{
    if ((m_nStateFlags & kCaptureRequested) == 0) {
        return true;
    }
    const gcMap* map = gcMap::Get();
    if (map != nullptr && IsCaptureHeldBack(*map)) {
        gcBackgroundLoader::Get().WaitForFinish();
    }
    SaveGameCapture();
    return (m_nStateFlags & kCaptureRequested) == 0;
}

void gcGameSettings::WriteCapture(gcGame& game, gcMap& map, gcProfile& profile)
{
    // The events below may ask for another capture, which moves the slot and the disk index: this one keeps
    // its own.
    const int slot = m_nCaptureSlot;
    const auto diskIndex = static_cast<unsigned int>(gGameSettingsSaveIndex);
    if (!game.GetEvent(gcGame::kEventGameCanSave).GetStatements().IsEmpty() &&
        RaiseGameEvent(game, gcGame::kEventGameCanSave) == 0.0f) {
        return;
    }
    MakeBroadphaseDeterministic();

    std::memset(s_workBuffer, 0, sizeof(s_workBuffer));
    cOutStream out(s_workBuffer, kWorkBufferSize);
    gcReplicationVisitor visitor(&out);
    gcSaveGameHeader header;
    header.map = map.GetGUID();
    if (const gcPlayer* player = gcPlayer::Get(0)) {
        header.nPlayTime = static_cast<int>(player->GetPlayTime());
    }
    header.loadingScreen = game.m_nextLoadingScreen;
    cGUIDT<gcRegion> regions[2];
    map.GetLoadedRegions(regions);
    std::copy(regions, regions + 2, header.loadedRegions);
    map.GetLoadingRegions(regions);
    std::copy(regions, regions + 2, header.loadingRegions);
    WriteSaveGameHeader(out, header);
    profile.WriteSaveGameVariables(out);
    map.WriteDynamicallyLoadedObjects(out);
    game.MemCardReplicate(visitor);
    map.WriteDynamicallyLoadedObjectsToLoad(out);

    cArray<unsigned char>& capture = m_captures[slot];
    const int bytes = out.GetByteSize();
    // A capture that does not fit its buffer could never be restored whole: it is dropped too, and the
    // status says so, so that a script does not read an earlier save's OK.
    if (out.HasOverflowed() || bytes > capture.GetSize()) {
        eMemCard::s_status = eMemCard::kStatusFatal;
        return;
    }
    std::memcpy(capture.GetData(), s_workBuffer, static_cast<std::size_t>(bytes));
    m_captureValid[slot] = true;
    if (bytes < kMinDiskCaptureSize) {
        // The work buffer is zero past the capture.
        out.SetPosition(kMinDiskCaptureSize * 8);
    }
    SaveCaptureToDisk(out, diskIndex, 0);
    RaiseGameEvent(game, gcGame::kEventGameSaved);
}

void gcGameSettings::SaveGameRestore(int index)
{
    char name[48];
    std::snprintf(name, sizeof(name), "gcGameSettings::SaveGameRestore(%d)", index);
    platform::RecordCall(name);
    // A script's restore would free the objects it runs in, and those the walks around it hold: the map's
    // update carries it out, from the capture read now.
    const bool asked = gcMap::Get() != nullptr && gcMap::IsScriptRunning();
    // The map's start resumes a restore that switched maps.
    const bool resuming = !asked && (m_nStateFlags & kRestorePending) != 0;
    // A capture asked for before the restore captures the game the restore replaces, and the buffer and disk
    // capture it goes to are the ones the restore may read. One asked for while a restore is pending waits for
    // it instead (WaitsForRestore).
    FinishRequestedCapture();
    if (index == kRestoreFromBuffer) {
        // A restore that switched maps from a buffer finishes from that buffer.
        if ((m_nStateFlags & kRestorePending) == 0) {
            return;
        }
        if (m_nCaptureSlot < 0 || m_nCaptureSlot >= m_captures.GetSize() || !m_captureValid[m_nCaptureSlot] ||
            GetCurrentProfile() == nullptr) {
            if (resuming) {
                LoseResume();
            }
            return;
        }
    } else {
        if (index < 0 || !RestoreCaptureFromDisk(static_cast<unsigned int>(index), 1) || m_captures.GetSize() == 0 ||
            !GetGameSaveAvailOnDisk(static_cast<unsigned int>(index)) || GetCurrentProfile() == nullptr) {
            if (resuming) {
                LoseResume();
            }
            return;
        }
        m_nCaptureSlot = 0;
    }
    if (asked) {
        m_bRestoreAsked = true;
        m_nAskedRestore = index;
        return;
    }
    RestoreAndUpdate(index, true);
}

void gcGameSettings::LoseResume()
{
    // Nothing else would end the pending state: every later map would start without its start scripts and
    // try again.
    m_nStateFlags &= ~kRestorePending;
    m_bResumeLost = true;
    if (eMemCard::s_status == eMemCard::kStatusOK) {
        eMemCard::s_status = eMemCard::kStatusNotFound;
    }
}

void gcGameSettings::CarryOutAskedRestore(bool update)
{
    if (!m_bRestoreAsked) {
        return;
    }
    m_bRestoreAsked = false;
    if (m_nAskedRestore != kRestoreFromBuffer) {
        m_nCaptureSlot = 0;
    }
    RestoreAndUpdate(m_nAskedRestore, update);
}

void gcGameSettings::RestoreAndUpdate(int index, bool update)
{
    gcViewport::CloseAllDialogs();
    if (!Restore(index)) {
        return;
    }
    if (gcMap* map = gcMap::Get(); map != nullptr && update) {
        map->Update(gcConfig::s_updateTimeScaled, true);
    }
}

void gcGameSettings::SaveGameRestore()
{
    platform::RecordCall("gcGameSettings::SaveGameRestore");
    Restore(kRestoreFromBuffer);
}

bool gcGameSettings::Restore(int index)
{
    gcProfile* profile = GetCurrentProfile();
    gcGame* game = gcGame::s_pGame;
    gcMap* map = gcMap::Get();
    if (m_nCaptureSlot < 0 || m_nCaptureSlot >= m_captures.GetSize() || profile == nullptr || game == nullptr ||
        map == nullptr) {
        return false;
    }
    m_nStateFlags = (m_nStateFlags | kRestoring) & ~kRestoreRequested;
    const cArray<unsigned char>& capture = m_captures[m_nCaptureSlot];
    cInStream in(capture.GetData(), capture.GetSize());
    gcReplicationVisitor visitor(&in);
    gcSaveGameHeader header;
    ReadSaveGameHeader(in, header);
    // The parts before the map's are taken whole or not at all: a header the buffer cannot hold (every capture
    // names its map), a save-game table the profile refuses (the parts after it cannot be found) or a
    // dynamically loaded set cut short leave the running game, its map, regions, objects and queue as they
    // are, and end a restore that switched maps too. What the profile read before refusing stays read.
    const bool accepted = !in.IsOverrun() && !header.map.IsNull() && profile->ReadSaveGameVariables(in) &&
                          map->ReadDynamicallyLoadedObjects(in);
    if (!accepted) {
        m_nStateFlags &= ~(kRestoring | kRestorePending);
        return false;
    }
    // The play time is the restored game's: it is taken only once the restore goes on.
    if (gcPlayer* player = gcPlayer::Get(0)) {
        player->SetPlayTime(cTimeValue(header.nPlayTime));
    }

    cGUIDT<gcRegion> loaded[2];
    cGUIDT<gcRegion> loading[2];
    for (int i = 0; i < 2; ++i) {
        loaded[i] = cGUIDT<gcRegion>(header.loadedRegions[i]);
        loading[i] = cGUIDT<gcRegion>(header.loadingRegions[i]);
    }
    if (header.map != map->GetGUID()) {
        game->m_nextMap = cGUIDT<gcMap>(header.map);
        game->m_nextLoadingScreen = cGUIDT<gcLoadingScreen>(header.loadingScreen);
        for (int i = 0; i < gcMap::kNumInitialRegions && i < 2; ++i) {
            gcMap::s_initialRegionsToLoad[i] = loaded[i];
        }
        game->m_nMapLoadTag = cIRand() | 1u;
        map->SetStateFlags(map->GetStateFlags() | gcMap::kEndRequested);
        m_nStateFlags |= kRestorePending;
        // The captured map's start finishes the restore from the same capture.
        gGameSettingsRestoreIndex = index;
    } else {
        RestoreOnMap(*map, in, visitor, loaded, loading);
    }
    MakeBroadphaseDeterministic();
    m_nStateFlags &= ~kRestoring;
    return true;
}

void gcGameSettings::RestoreOnMap(gcMap& map, cInStream& in, gcReplicationVisitor& visitor,
                                  const cGUIDT<gcRegion>* loaded, const cGUIDT<gcRegion>* loading)
{
    const bool client = IsNetworkClient();
    if (!client) {
        SendLoadRegions(loaded, true);
        gcNetGame::SendAllBufferedMessages();
    }
    --gcEvent::s_nEnableEvents;
    gcBackgroundLoader::Get().WaitForFinish();
    const bool differ = map.DynamicallyLoadedObjectsSetToLoadDiffer();
    if (map.GetRegionPreset() == gcConfig::kPresetMapWithRegions) {
        const bool started = map.LoadRegionsBackground(loaded, nullptr, nullptr, true, differ);
        if (started && differ) {
            map.DeleteDynamicLoadedObjects(-1, cHandleT<gcEntity>());
        }
        if (started) {
            map.HandleMultiRegionLoading(true, false);
        }
    } else if (differ) {
        map.DeleteDynamicLoadedObjects(-1, cHandleT<gcEntity>());
        map.HandleObjectLoadingForeground();
    }
    if (gcGame* game = gcGame::s_pGame) {
        game->MemCardReplicate(visitor);
    }
    const bool whole = !visitor.IsLost() && map.ReadDynamicallyLoadedObjectsToLoad(in);
    if (!whole) {
        // The captured set has been compared and loaded: left in the queue with no request, the next map would
        // load it.
        gcMap::s_nObjectsToLoad = 0;
    }
    m_nStateFlags &= ~kRestorePending;
    ++gcEvent::s_nEnableEvents;
    if (!whole) {
        // A game state read only in part is no restored game, and the regions it was to load next are not
        // loaded either.
        return;
    }
    if (gcGame* game = gcGame::s_pGame) {
        RaiseGameEvent(*game, gcGame::kEventGameRestored);
    }
    if (!client) {
        SendLoadRegions(loading, false);
    }
    map.LoadRegionsBackground(loading, nullptr, nullptr, false, false);
}
