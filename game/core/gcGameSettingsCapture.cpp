// The game settings' captures of the running game: taking one, restoring it on the same map or
// across a map change, and the disk captures kept in the save memory's home folder.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/system/cRand.h"
#include "core/text/cStr.h"
#include "engine/physics/ePhysics.h"
#include "engine/platform/eMemCard.h"
#include "engine/platform/eMemCardPlatform.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcConfig.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameSettings.h"
#include "game/core/gcMap.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/entity/gcPlayer.h"
#include "game/script/core/gcEvent.h"
#include "game/ui/gcViewport.h"
#include "net/gcMsgLoadRegions.h"
#include "net/gcNetGame.h"
#include "net/nwSocket.h"
#include "platform/flash/NAND.h"
#include "platform/os/StandInRecord.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

alignas(32) unsigned char gcGameSettings::s_workBuffer[gcGameSettings::kWorkBufferSize];

namespace {

// A disk capture file: the byte count, the bytes, rounded up to whole 32-byte units.
constexpr int kCountSize = 4;
constexpr int kDiskUnit = 32;
// Owner read and write, like the save files.
constexpr std::uint8_t kFilePermissions = 0x34;
// The file a minimum-length capture makes, and the largest one a restore can take.
constexpr int kMinDiskFileSize =
    (kCountSize + gcGameSettings::kMinDiskCaptureSize + kDiskUnit - 1) / kDiskUnit * kDiskUnit;
constexpr int kMaxDiskFileSize = (kCountSize + gcGameSettings::kWorkBufferSize + kDiskUnit - 1) / kDiskUnit * kDiskUnit;
static_assert(kMinDiskFileSize == 60448, "a minimum-length disk capture is 60448 bytes");

// Disk capture files are written from and read into this buffer (main thread only); one unit more
// than the largest file tells a longer file by its read count.
alignas(32) unsigned char s_diskBuffer[kMaxDiskFileSize + kDiskUnit];

// Where the disk capture of index lives: "save<index>.bin" in the title's home folder.
cStr DiskCapturePath(unsigned int index)
{
    return cStr("%s/%s%d%s", eMemCardPlatform::s_sHomeDir, "save", static_cast<int>(index), ".bin");
}

unsigned int GetBigEndian32(const unsigned char* p)
{
    return (static_cast<unsigned int>(p[0]) << 24) | (static_cast<unsigned int>(p[1]) << 16) |
           (static_cast<unsigned int>(p[2]) << 8) | p[3];
}

// Reads the disk capture of index into s_diskBuffer; the file's length, or -1 when it cannot be read.
int ReadDiskCapture(unsigned int index)
{
    if (index >= gcGameSettings::kNumDiskSlots) {
        return -1;
    }
    NANDFileInfo info{};
    if (NANDOpen(DiskCapturePath(index), &info, NAND_ACCESS_READ) != NAND_RESULT_OK) {
        return -1;
    }
    const std::int32_t got = NANDRead(&info, s_diskBuffer, sizeof(s_diskBuffer));
    NANDClose(&info);
    return got >= 0 ? static_cast<int>(got) : -1;
}

// The byte count of a disk capture file of length bytes in s_diskBuffer; -1 when the file is not a
// capture a restore can take. A minimum-length file holds any count it has room for; a longer one,
// written for a longer capture, is exactly that capture rounded up to whole units.
int DiskCaptureCount(int length, int limit)
{
    if (length < kMinDiskFileSize || length > kMaxDiskFileSize) {
        return -1;
    }
    const unsigned int count = GetBigEndian32(s_diskBuffer);
    if (count > static_cast<unsigned int>(length - kCountSize) || count > static_cast<unsigned int>(limit)) {
        return -1;
    }
    const int rounded = (kCountSize + static_cast<int>(count) + kDiskUnit - 1) / kDiskUnit * kDiskUnit;
    if (length != kMinDiskFileSize && length != rounded) {
        return -1;
    }
    return static_cast<int>(count);
}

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

bool gcGameSettings::SaveCaptureToDisk(cOutStream& stream, unsigned int index, unsigned int empty)
{
    if (index >= kNumDiskSlots) {
        // Other indices are kept elsewhere than in files.
        return true;
    }
    const int bytes = std::min(stream.GetByteSize(), kWorkBufferSize);
    const unsigned int count = empty != 0 ? 0u : static_cast<unsigned int>(bytes);
    const int length = (kCountSize + bytes + kDiskUnit - 1) / kDiskUnit * kDiskUnit;
    std::memset(s_diskBuffer, 0, static_cast<std::size_t>(length));
    s_diskBuffer[0] = static_cast<unsigned char>(count >> 24);
    s_diskBuffer[1] = static_cast<unsigned char>(count >> 16);
    s_diskBuffer[2] = static_cast<unsigned char>(count >> 8);
    s_diskBuffer[3] = static_cast<unsigned char>(count);
    std::memcpy(s_diskBuffer + kCountSize, stream.GetBuffer(), static_cast<std::size_t>(bytes));

    const cStr path = DiskCapturePath(index);
    NANDDelete(path);
    if (eMemCardPlatform::UpdateStatus(NANDCreate(path, kFilePermissions, 0)) != eMemCard::kStatusOK) {
        return true;
    }
    NANDFileInfo info{};
    if (eMemCardPlatform::UpdateStatus(NANDOpen(path, &info, NAND_ACCESS_WRITE)) != eMemCard::kStatusOK) {
        return true;
    }
    const std::int32_t written = NANDWrite(&info, s_diskBuffer, static_cast<std::uint32_t>(length));
    const std::int32_t closed = NANDClose(&info);
    if (written != length) {
        eMemCardPlatform::UpdateStatus(written < 0 ? written : NAND_RESULT_MAXBLOCKS);
        // A cut-short file would read as another capture.
        NANDDelete(path);
        return true;
    }
    eMemCardPlatform::UpdateStatus(closed);
    return true;
}

bool gcGameSettings::RestoreCaptureFromDisk(unsigned int index, unsigned int)
{
    if (m_captures.GetSize() == 0) {
        return false;
    }
    const int count = DiskCaptureCount(ReadDiskCapture(index), m_captures[0].GetSize());
    if (count < 0) {
        return false;
    }
    std::memcpy(m_captures[0].GetData(), s_diskBuffer + kCountSize, static_cast<std::size_t>(count));
    m_captureValid[0] = true;
    return true;
}

bool gcGameSettings::GetGameSaveAvailOnDisk(unsigned int index) const
{
    const int limit = m_captures.GetSize() > 0 ? m_captures[0].GetSize() : 0;
    return DiskCaptureCount(ReadDiskCapture(index), limit) > 0;
}

void gcGameSettings::SaveGameCapture(int index)
{
    gGameSettingsSaveIndex = index;
    if (gcGame::s_pGame == nullptr || gcMap::Get() == nullptr || m_captures.GetSize() == 0 ||
        GetCurrentProfile() == nullptr) {
        return;
    }
    m_nCaptureSlot = 0;
    SaveGameCapture();
}

void gcGameSettings::SaveGameCapture()
{
    platform::RecordCall("gcGameSettings::SaveGameCapture");
    gcGame* game = gcGame::s_pGame;
    gcMap* map = gcMap::Get();
    if (game == nullptr || map == nullptr) {
        return;
    }
    if ((map->GetStateFlags() & gcMap::kRegionLoadRunning) != 0 && gcBackgroundLoader::Get().m_nFrameCounter <= 1) {
        return;
    }
    gcProfile* profile = GetCurrentProfile();
    if (m_nCaptureSlot < 0 || m_nCaptureSlot >= m_captures.GetSize() || profile == nullptr) {
        return;
    }
    m_nStateFlags &= ~kCaptureRequested;
    if (!game->GetEvent(gcGame::kEventGameCanSave).GetStatements().IsEmpty() &&
        RaiseGameEvent(*game, gcGame::kEventGameCanSave) == 0.0f) {
        return;
    }
    MakeBroadphaseDeterministic();

    std::memset(s_workBuffer, 0, sizeof(s_workBuffer));
    cOutStream out(s_workBuffer, kWorkBufferSize);
    gcReplicationVisitor visitor(&out);
    gcSaveGameHeader header;
    header.map = map->GetGUID();
    if (const gcPlayer* player = gcPlayer::Get(0)) {
        header.nPlayTime = static_cast<int>(player->GetPlayTime());
    }
    header.loadingScreen = game->m_nextLoadingScreen;
    cGUIDT<gcRegion> regions[2];
    map->GetLoadedRegions(regions);
    std::copy(regions, regions + 2, header.loadedRegions);
    map->GetLoadingRegions(regions);
    std::copy(regions, regions + 2, header.loadingRegions);
    WriteSaveGameHeader(out, header);
    profile->WriteSaveGameVariables(out);
    map->WriteDynamicallyLoadedObjects(out);
    game->MemCardReplicate(visitor);
    map->WriteDynamicallyLoadedObjectsToLoad(out);

    cArray<unsigned char>& capture = m_captures[m_nCaptureSlot];
    const int bytes = out.GetByteSize();
    // A capture that does not fit its buffer could never be restored whole: it is dropped too.
    if (out.HasOverflowed() || bytes > capture.GetSize()) {
        return;
    }
    std::memcpy(capture.GetData(), s_workBuffer, static_cast<std::size_t>(bytes));
    m_captureValid[m_nCaptureSlot] = true;
    if (bytes < kMinDiskCaptureSize) {
        // The work buffer is zero past the capture.
        out.SetPosition(kMinDiskCaptureSize * 8);
    }
    SaveCaptureToDisk(out, static_cast<unsigned int>(gGameSettingsSaveIndex), 0);
    RaiseGameEvent(*game, gcGame::kEventGameSaved);
}

void gcGameSettings::SaveGameRestore(int index)
{
    char name[48];
    std::snprintf(name, sizeof(name), "gcGameSettings::SaveGameRestore(%d)", index);
    platform::RecordCall(name);
    if (index == kRestoreFromBuffer) {
        // A restore that switched maps from a buffer finishes from that buffer.
        if ((m_nStateFlags & kRestorePending) == 0 || m_nCaptureSlot < 0 || m_nCaptureSlot >= m_captures.GetSize() ||
            !m_captureValid[m_nCaptureSlot] || GetCurrentProfile() == nullptr) {
            return;
        }
    } else {
        if (index < 0 || !RestoreCaptureFromDisk(static_cast<unsigned int>(index), 1)) {
            return;
        }
        if (m_captures.GetSize() == 0 || !GetGameSaveAvailOnDisk(static_cast<unsigned int>(index)) ||
            GetCurrentProfile() == nullptr) {
            return;
        }
        m_nCaptureSlot = 0;
    }
    gcViewport::CloseAllDialogs();
    Restore(index);
    if (gcMap* map = gcMap::Get()) {
        map->Update(gcConfig::s_updateTimeScaled, true);
    }
}

void gcGameSettings::SaveGameRestore()
{
    platform::RecordCall("gcGameSettings::SaveGameRestore");
    Restore(kRestoreFromBuffer);
}

void gcGameSettings::Restore(int index)
{
    gcProfile* profile = GetCurrentProfile();
    gcGame* game = gcGame::s_pGame;
    gcMap* map = gcMap::Get();
    if (m_nCaptureSlot < 0 || m_nCaptureSlot >= m_captures.GetSize() || profile == nullptr || game == nullptr ||
        map == nullptr) {
        return;
    }
    m_nStateFlags = (m_nStateFlags | kRestoring) & ~kRestoreRequested;
    const cArray<unsigned char>& capture = m_captures[m_nCaptureSlot];
    cInStream in(capture.GetData(), capture.GetSize());
    gcReplicationVisitor visitor(&in);
    gcSaveGameHeader header;
    ReadSaveGameHeader(in, header);
    if (gcPlayer* player = gcPlayer::Get(0)) {
        player->SetPlayTime(cTimeValue(header.nPlayTime));
    }
    profile->ReadSaveGameVariables(in);
    map->ReadDynamicallyLoadedObjects(in);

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
    map.ReadDynamicallyLoadedObjectsToLoad(in);
    m_nStateFlags &= ~kRestorePending;
    ++gcEvent::s_nEnableEvents;
    if (gcGame* game = gcGame::s_pGame) {
        RaiseGameEvent(*game, gcGame::kEventGameRestored);
    }
    if (!client) {
        SendLoadRegions(loading, false);
    }
    map.LoadRegionsBackground(loading, nullptr, nullptr, false, false);
}
