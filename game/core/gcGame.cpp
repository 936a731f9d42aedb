#include "game/core/gcGame.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/files/cReadBlock.h"
#include "core/objects/eConfigBase.h"
#include "core/system/cCommandLine.h"
#include "core/system/cRand.h"
#include "core/system/cReset.h"
#include "core/system/cThread.h"
#include "core/system/cUpdateOS.h"
#include "core/text/cStr.h"
#include "core/text/cStringUtil.h"
#include "engine/collision/surface/eSurfaceGroups.h"
#include "engine/model/eAnimationGroup.h"
#include "engine/platform/audio/eAudio.h"
#include "engine/platform/audio/eSoundData.h"
#include "engine/platform/audio/eSoundDataGroup.h"
#include "engine/platform/eUser.h"
#include "engine/platform/input/eInput.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputKeyboard.h"
#include "engine/platform/input/eInputMouse.h"
#include "engine/platform/media/eMovie.h"
#include "engine/render/material/eMaterialGroups.h"
#include "engine/render/text/eFont.h"
#include "engine/render/text/eSprite.h"
#include "engine/render/texture/eTextureGroup.h"
#include "engine/render/video/eGraphicsData.h"
#include "engine/render/video/eVideo.h"
#include "engine/world/scene/eSceneGroups.h"
#include "game/cinematic/gcCinematicInstance.h"
#include "game/cinematic/gcStreamedCinematic.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcConfig.h"
#include "game/core/gcGameGroups.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcLoadingScreen.h"
#include "game/core/gcMap.h"
#include "game/core/gcRenderLoop.h"
#include "game/entity/players/gcPlayer.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcViewport.h"
#include "net/gcNetGame.h"
#include "net/network/nwNetwork.h"
#include "net/socket/nwSocket.h"
#include "game/script/core/gcExpression.h"
#include "game/script/values/gcValControllerState.h"
#include "game/script/values/gcValUserStatus.h"

#include "platform/os/OS.h"
#include "platform/os/StandInRecord.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

GC_DEFINE_GAME_TYPE(gcGame, 100)

gcGame* gcGame::s_pGame = nullptr;

const char* const gcGame::s_eventNames[kNumEvents] = {"OnGameStarted",
                                                      "OnMapStarted",
                                                      "OnMapEnded",
                                                      "OnUIFocusedChanged",
                                                      "OnUIConfirm",
                                                      "OnUIBack",
                                                      "OnControllerChanged",
                                                      "OnControllerBatteryLow",
                                                      "OnPlayerAssigned",
                                                      "OnGameCanSave",
                                                      "OnGameSaved",
                                                      "OnGameRestored",
                                                      "OnProfileReset",
                                                      "OnConsoleUserChanged",
                                                      "OnConsoleUI",
                                                      "OnStreamedCinematicCanPlay",
                                                      "OnStreamedCinematicPlayed",
                                                      "OnStreamedCinematicStarted",
                                                      "OnStreamedCinematicEnding",
                                                      "OnStreamedCinematicEnded",
                                                      "OnStreamedCinematicChained",
                                                      "OnCinematicStarted",
                                                      "OnCinematicEnding",
                                                      "OnCinematicEnded",
                                                      "OnCinematicChained",
                                                      "OnCinematicVOStarted",
                                                      "OnCinematicVOEnded",
                                                      "OnInGameLobbyStarted",
                                                      "OnConnectionError",
                                                      "OnLobbyNotification",
                                                      "OnNetworkError",
                                                      "OnNetworkConnectionEstablished",
                                                      "OnPlayerJoining",
                                                      "OnPlayerJoined",
                                                      "OnPlayerLeft"};

namespace {

// A size of the live game configuration; 0 without one.
unsigned int ConfigSize(int gcConfig::*field)
{
    const gcConfig* config = gcConfig::s_pInstance;
    const int value = config != nullptr ? config->*field : 0;
    return value > 0 ? static_cast<unsigned int>(value) : 0u;
}

// Bytes of an audio pool of the live game configuration's units.
unsigned int AudioSize(int gcConfig::*units)
{
    const unsigned long long bytes = static_cast<unsigned long long>(ConfigSize(units)) * gcConfig::kAudioUnitSize;
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<unsigned int>(bytes);
}

// Reads a 32-bit count and resizes array to it (earlier entries kept, new ones zero). A count the
// rest of the block cannot hold at minBytes per entry, or whose storage cannot be had, is refused
// before anything is allocated.
template <class T> bool ReadCount(cReadBlock& block, cArray<T>& array, unsigned int minBytes)
{
    cFile& file = block.GetFile();
    unsigned int count = 0;
    if (!file.Read(count)) {
        return false;
    }
    const unsigned int position = file.GetCurrentPos();
    if (position > block.GetEnd() || count > (block.GetEnd() - position) / minBytes) {
        return false;
    }
    return static_cast<int>(count) == array.GetSize() || array.SetSize(static_cast<int>(count), T());
}

template <class T> bool ReadGUIDs(cReadBlock& block, cArray<cGUIDT<T>>& array)
{
    if (!ReadCount(block, array, 8)) {
        return false;
    }
    for (int i = 0; i < array.GetSize(); ++i) {
        array[i].Read(block);
    }
    return true;
}

} // namespace

gcGame::gcGame(cBase* owner)
    : cFactory(owner),
      m_events{gcEvent(this, s_eventNames[0]),  gcEvent(this, s_eventNames[1]),  gcEvent(this, s_eventNames[2]),
               gcEvent(this, s_eventNames[3]),  gcEvent(this, s_eventNames[4]),  gcEvent(this, s_eventNames[5]),
               gcEvent(this, s_eventNames[6]),  gcEvent(this, s_eventNames[7]),  gcEvent(this, s_eventNames[8]),
               gcEvent(this, s_eventNames[9]),  gcEvent(this, s_eventNames[10]), gcEvent(this, s_eventNames[11]),
               gcEvent(this, s_eventNames[12]), gcEvent(this, s_eventNames[13]), gcEvent(this, s_eventNames[14]),
               gcEvent(this, s_eventNames[15]), gcEvent(this, s_eventNames[16]), gcEvent(this, s_eventNames[17]),
               gcEvent(this, s_eventNames[18]), gcEvent(this, s_eventNames[19]), gcEvent(this, s_eventNames[20]),
               gcEvent(this, s_eventNames[21]), gcEvent(this, s_eventNames[22]), gcEvent(this, s_eventNames[23]),
               gcEvent(this, s_eventNames[24]), gcEvent(this, s_eventNames[25]), gcEvent(this, s_eventNames[26]),
               gcEvent(this, s_eventNames[27]), gcEvent(this, s_eventNames[28]), gcEvent(this, s_eventNames[29]),
               gcEvent(this, s_eventNames[30]), gcEvent(this, s_eventNames[31]), gcEvent(this, s_eventNames[32]),
               gcEvent(this, s_eventNames[33]), gcEvent(this, s_eventNames[34])},
      m_gameVideoPool("Game Video", ConfigSize(&gcConfig::m_gameVideoSize), cMemAllocator::kFlagVideo),
      m_gameAudioPool("Game Audio", AudioSize(&gcConfig::m_gameAudioUnits), cMemAllocator::kFlagMem1),
      m_loadingPool("Loading/Cinematic", ConfigSize(&gcConfig::m_loadingSize), 0),
      m_loadingVideoPool("Loading/Cinematic Video", ConfigSize(&gcConfig::m_loadingVideoSize),
                         cMemAllocator::kFlagVideo),
      m_loadingAudioPool("Loading/Cinematic Audio", AudioSize(&gcConfig::m_loadingAudioUnits),
                         cMemAllocator::kFlagMem1),
      m_cinematicPools(), m_cinematicVideoPools(), m_cinematicAudioPools(), m_mapPool("Map", 0, 0),
      m_mapAudioPool("Map Audio", 0, cMemAllocator::kFlagMem1),
      m_mapVideoPool("Map Video", 0, cMemAllocator::kFlagVideo),
      m_dynamicInstancesPool("Dynamic Instances", ConfigSize(&gcConfig::m_dynamicInstanceSize), 0), m_settings(this)
{
    s_pGame = this;
    SetName("Game");
    OnNameChanged();
    SetGUID(cGUID(1, 1));

    // References read into these pools resolve through the game; data loaded into the game's own
    // pool and the loading pool finds its video and audio companions through the pool values.
    if (cMemPool* own = GetPool()) {
        own->SetOwner(this);
        own->SetValue(eGraphicsData::kPoolKey, &m_gameVideoPool);
        own->SetValue(eSoundData::kAudioPoolKey, &m_gameAudioPool);
    }
    m_gameVideoPool.SetOwner(this);
    m_gameAudioPool.SetOwner(this);
    m_dynamicInstancesPool.SetOwner(this);
    m_loadingPool.SetValue(eGraphicsData::kPoolKey, &m_loadingVideoPool);
    m_loadingPool.SetValue(eSoundData::kAudioPoolKey, &m_loadingAudioPool);
    for (int slot = 0; slot < kNumCinematicSlots; ++slot) {
        SetUpCinematicSlot(slot);
    }

    cGroup** g = m_groups;
    *g++ = gcMakeGroup<eTextureGroup>(this);
    *g++ = gcMakeGroup<eMaterialGroup>(this);
    *g++ = gcMakeGroup<eSoundDataGroup>(this);
    *g++ = gcMakeGroup<eMaterialSetGroup>(this);
    *g++ = gcMakeGroup<eMeshGroup>(this);
    *g++ = gcMakeGroup<gcFunctionGroup>(this);
    *g++ = gcMakeGroup<gcVariableGroup>(this);
    *g++ = gcMakeGroup<gcConstantGroup>(this);
    *g++ = gcMakeGroup<gcUIDialogGroup>(this);
    *g++ = gcMakeGroup<eSpriteGroup>(this);
    *g++ = gcMakeGroup<gcEnumerationGroup>(this);
    *g++ = gcMakeGroup<gcStateMachineGroup>(this);
    *g++ = gcMakeGroup<gcStringTableGroup>(this);
    *g++ = gcMakeGroup<eFontGroup>(this);
    *g++ = gcMakeGroup<gcExternalVariableGroup>(this);
    *g++ = gcMakeGroup<eCameraEffectGroup>(this);
    *g++ = gcMakeGroup<gcTableTemplateGroup>(this);
    *g++ = gcMakeGroup<gcExternalCinematicGroup>(this);
    *g++ = gcMakeGroup<eAnimationGroup>(this);
    *g++ = gcMakeGroup<gcEntityCustomAnimationGroup>(this);
    *g++ = gcMakeGroup<eSurfaceGroup>(this);
    *g++ = gcMakeGroup<eSurfaceSetGroup>(this);
    *g++ = gcMakeGroup<eSkinGroup>(this);
    *g++ = gcMakeGroup<eGeomTemplateGroup>(this);
    *g++ = gcMakeGroup<gcEntityTemplateGroup>(this);
    *g++ = gcMakeGroup<eLensFlareGroup>(this);
    *g++ = gcMakeGroup<gcEntityCustomAttackGroup>(this);
    *g++ = gcMakeGroup<eSurfacePropertyTableGroup>(this);
}

void gcGame::AssignCopy(const cBase*) {}

cGroup** gcGame::GetGroups(int* count)
{
    *count = kNumGroups;
    return m_groups;
}

namespace {

// The bits of the two save modes (capture and restore): a network peer keeps its own time scale.
constexpr unsigned int kSaveModeBits = (gcReplicationVisitor::kModeSaveWrite | gcReplicationVisitor::kModeSaveRead) &
                                       ~(gcReplicationVisitor::kWrite | gcReplicationVisitor::kRead);

// Writes or reads the values of every T in group, in list order, as one block on record.
template <class T> void ReplicateValues(gcReplicationVisitor& visitor, gcReplicationGroup* record, cGroup* group)
{
    auto each = [group](auto fn) {
        cObject* first = group != nullptr ? group->GetFirstObject() : nullptr;
        for (cObject* object = first; object != nullptr;) {
            if (T* value = dcast<T*>(object)) {
                fn(*value);
            }
            object = object->GetNextInGroup();
            if (object == first) {
                break;
            }
        }
    };
    if ((visitor.m_nMode & gcReplicationVisitor::kWrite) != 0) {
        if (cOutStream* out = visitor.BeginWrite(record, gcGame::kVariablesInterval)) {
            each([out](T& value) { out->Write(value.fValue, 17, 11, true); });
            visitor.EndWrite();
        }
    }
    if ((visitor.m_nMode & gcReplicationVisitor::kRead) != 0) {
        if (cInStream* in = visitor.BeginRead(record)) {
            const bool apply = !visitor.m_bDryRun;
            each([in, apply](T& value) {
                float read = 0.0f;
                in->Read(read, 17, 11, true);
                if (apply) {
                    value.fValue = read;
                }
            });
            visitor.EndRead();
        }
    }
}

} // namespace

void gcGame::Replicate(gcReplicationVisitor* visitor)
{
    if (visitor == nullptr) {
        return;
    }
    const unsigned int mode = visitor->m_nMode;
    if ((mode & kSaveModeBits) != 0) {
        gcReplicationGroup* record = &m_replication[kTimeScaleBlock];
        if ((mode & gcReplicationVisitor::kWrite) != 0) {
            if (cOutStream* out = visitor->BeginWrite(record, 1)) {
                out->Write(gcConfig::s_fUpdateTimeScale, true);
                visitor->EndWrite();
            }
        }
        if ((mode & gcReplicationVisitor::kRead) != 0) {
            if (cInStream* in = visitor->BeginRead(record)) {
                float scale = 1.0f;
                in->Read(scale, true);
                if (!visitor->m_bDryRun) {
                    gcConfig::SetUpdateTimeScale(scale);
                }
                visitor->EndRead();
            }
        }
    }
    ReplicateValues<gcVariable>(*visitor, &m_replication[kVariablesBlock], FindGroup(gcVariable::Type()));
    ReplicateValues<gcExternalVariable>(*visitor, &m_replication[kExternalVariablesBlock],
                                        FindGroup(gcExternalVariable::Type()));
}

void gcGame::MemCardReplicate(gcReplicationVisitor& visitor)
{
    // A client's game belongs to its server: it is neither saved nor restored here.
    if ((gcNetGame::s_nFlags & gcNetGame::kFlagClient) != 0) {
        return;
    }
    // Restored state must not set off scripts halfway through the restore.
    --gcEvent::s_nEnableEvents;
    if ((visitor.m_nMode & gcReplicationVisitor::kWrite) != 0) {
        if (visitor.m_pOutStream != nullptr) {
            eAudio::Write(*visitor.m_pOutStream);
        }
    } else if ((visitor.m_nMode & gcReplicationVisitor::kRead) != 0 && visitor.m_pInStream != nullptr &&
               !visitor.IsLost()) {
        eAudio::Read(*visitor.m_pInStream);
    }
    // A part whose end could not be found leaves the rest of the capture unread rather than read
    // from another part's bits.
    Replicate(&visitor);
    if (!visitor.IsLost()) {
        gcViewport::MemoryCardReplicateDynamic(visitor);
    }
    gcMap* map = gcMap::Get();
    if (map != nullptr && !visitor.IsLost()) {
        map->MemCardReplicate(visitor);
    }
    if (!visitor.IsLost()) {
        gcPlayer::MemCardReplicate(visitor);
        gcViewport::MemCardReplicate(visitor);
        gcCinematicInstance::MemCardReplicate(visitor);
    }
    // A restore ends any cinematic skip that was being offered.
    if ((visitor.m_nMode & gcReplicationVisitor::kRead) != 0) {
        gcUIDialog* skipDialog = gcUIDialog::FromHandle(m_references[kRefCinematicSkipDialog]);
        if (skipDialog != nullptr && skipDialog->m_pUI != nullptr) {
            skipDialog->m_pUI->CloseDialog(skipDialog, nullptr, nullptr, false);
        }
    }
    ++gcEvent::s_nEnableEvents;
}

void gcGame::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    cFactory::VisitReferences(flags, referrer, visit, context, mode);
    for (gcEvent& event : m_events) {
        gcVisitChild(&event, flags, this, visit, context, mode);
    }
    for (int i = 2; i <= 7; ++i) {
        gcVisitChild(m_references[i].Get(), flags, this, visit, context, mode);
    }
    gcVisitChild(&m_settings, flags, this, visit, context, mode);
    for (int i : {0, 1, 8}) {
        gcVisitChild(m_references[i].Get(), flags, this, visit, context, mode);
    }
    const int n = m_cameraEffects.GetSize();
    for (int i = 0; i < n; ++i) {
        gcVisitChild(static_cast<const cHandle&>(m_cameraEffects[i]).Get(), flags, this, visit, context, mode);
    }
}

void gcGame::SetUpCinematicSlot(int slot)
{
    struct Kind
    {
        cStaticMemPool* slots;
        cMemPool* loading;
        const char* format;
    };
    const Kind kKinds[] = {
        {m_cinematicPools, &m_loadingPool, "Cinematic[%i]"},
        {m_cinematicVideoPools, &m_loadingVideoPool, "CinematicVideo[%i]"},
        {m_cinematicAudioPools, &m_loadingAudioPool, "CinematicAudio[%i]"},
    };
    for (const Kind& kind : kKinds) {
        cStaticMemPool& pool = kind.slots[slot];
        char name[cMemPool::kNameLength];
        std::snprintf(name, sizeof(name), kind.format, slot);
        pool.SetName(name);
        // Slot 0 takes the first half of the loading pool's memory, slot 1 what follows slot 0's.
        // Without loading memory a slot gets none (never a heap range of its own).
        const cMemAllocator* loading = kind.loading->GetAllocator();
        unsigned char* memory = loading->GetMemory();
        const unsigned int half = loading->GetActualSize() / 2;
        if (memory != nullptr && half != 0) {
            const unsigned int offset = slot == 0 ? 0u : kind.slots[0].GetAllocator()->GetActualSize();
            pool.Allocator().AllocPoolMemory(half, memory + offset);
        }
    }
    m_cinematicPools[slot].SetValue(eGraphicsData::kPoolKey, &m_cinematicVideoPools[slot]);
    m_cinematicPools[slot].SetValue(eSoundData::kAudioPoolKey, &m_cinematicAudioPools[slot]);
}

void gcGame::ResetLoadingCinematicPools()
{
    // The loader thread resets these pools for a streamed cinematic while the main thread reads the
    // current slot every frame: an empty slot or screen is left unwritten.
    for (gcStreamedCinematic*& streamed : gcStreamedCinematic::s_pStreamedCinematics) {
        if (streamed != nullptr) {
            delete streamed;
            // The destructor empties the slot; a slot another object overwrote is emptied here.
            streamed = nullptr;
        }
    }
    if (gcLoadingScreen::s_pLoadingScreen != nullptr) {
        delete gcLoadingScreen::s_pLoadingScreen;
        gcLoadingScreen::s_pLoadingScreen = nullptr;
    }
    if (s_pGame != nullptr) {
        s_pGame->ResetLoadingPools();
    }
}

void gcGame::ResetLoadingPools()
{
    m_loadingPool.GetAllocator()->Reset();
    m_loadingVideoPool.GetAllocator()->Reset();
    m_loadingAudioPool.GetAllocator()->Reset();
    // The slot pools overlap the loading pools: until a streamed cinematic gives them memory again,
    // addresses there belong to the loading pools.
    for (int slot = 0; slot < kNumCinematicSlots; ++slot) {
        m_cinematicPools[slot].GetAllocator()->SetFlags(cMemAllocator::kFlagInactive, 0);
        m_cinematicVideoPools[slot].GetAllocator()->SetFlags(cMemAllocator::kFlagInactive, 0);
        m_cinematicAudioPools[slot].GetAllocator()->SetFlags(cMemAllocator::kFlagInactive, 0);
    }
}

gcGame::~gcGame()
{
    // A spawned dialog a script opened after the last map ended still stands on a manager; its memory goes
    // with the game's instance pool, before the events whose statements the managers' dialogs still name.
    gcUI::FreeInstancesIn(&m_dynamicInstancesPool);
    // The current map and loading screen belong to the current game.
    if (s_pGame == this) {
        DeleteMap();
        DeleteLoadingScreen();
    }
    DeleteGroups();
    if (s_pGame == this) {
        s_pGame = nullptr;
    }
    // The pool that held the game may outlive it: nothing there may lead to the game or its pools.
    if (cMemPool* own = GetPool()) {
        if (own->GetOwner() == this) {
            own->SetOwner(nullptr);
        }
        void* value = nullptr;
        if (own->GetValue(eGraphicsData::kPoolKey, &value) && value == &m_gameVideoPool) {
            own->SetValue(eGraphicsData::kPoolKey, nullptr);
        }
        if (own->GetValue(eSoundData::kAudioPoolKey, &value) && value == &m_gameAudioPool) {
            own->SetValue(eSoundData::kAudioPoolKey, nullptr);
        }
    }
    // The members go in reverse order: settings, pools, arrays, then the events, last first.
}

void gcGame::Reset(cMemPool* pool, bool)
{
    m_settings.Reset(pool, false);
}

bool gcGame::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 34);
    const unsigned int version = block.GetVersion();
    if (version < 30 || version > 34 || !cFactory::Read(file, pool)) {
        block.Skip();
        return false;
    }
    // While the loader reads the game on its thread, the main thread shows the game's own loading
    // screen: it must stay.
    if (!IsBeingRead()) {
        DeleteMap();
        DeleteLoadingScreen();
    }
    if (!ReadGroups(block, pool) || !ReadGUIDs(block, m_maps)) {
        block.Skip();
        return false;
    }
    m_startMap.Read(block);
    if (version >= 31) {
        m_unusedGUID.Read(block);
    }
    m_defaultLoadingScreen.Read(block);
    if (!ReadGUIDs(block, m_mapLoadingScreens)) {
        block.Skip();
        return false;
    }
    cMemPool* own = GetPool();
    for (int i = 0; i < kNumReferences; ++i) {
        if (i == kRefMouseCursor) {
            // The mouse draws its cursor as a sprite without asking: data naming anything else
            // leaves the game without a cursor.
            cHandleT<eSprite> cursor(m_references[i]);
            cursor.Read(block, own);
            m_references[i] = cursor;
        } else {
            m_references[i].Read(block, own);
        }
        if (i == kRefCinematicVODialog) {
            block.Read(m_nCinematicVOSubIndex);
        } else if (i == kRefStreamedVODialog) {
            block.Read(m_nStreamedVOSubIndex);
        }
    }
    // Settings that refuse their block leave the file at its start: it is passed over here, so the
    // events are read from their own place. Only a block that cannot be passed over ends the read.
    if (!m_settings.Read(file, pool)) {
        cReadBlock settings(file, 0);
        settings.Skip();
        if (!settings.IsValid()) {
            block.Skip();
            return false;
        }
    }

    // The events, in the file's order.
    for (int i = kEventGameStarted; i <= kEventControllerChanged; ++i) {
        m_events[i].Read(file, pool);
    }
    if (version >= 32) {
        m_events[kEventControllerBatteryLow].Read(file, pool);
    }
    for (int i = kEventPlayerAssigned; i <= kEventProfileReset; ++i) {
        m_events[i].Read(file, pool);
    }
    if (version >= 33) {
        m_events[kEventConsoleUserChanged].Read(file, pool);
        m_events[kEventConsoleUI].Read(file, pool);
    }
    static constexpr eEvent kMiddle[] = {
        kEventStreamedCinematicCanPlay, kEventStreamedCinematicPlayed,
        kEventStreamedCinematicStarted, kEventStreamedCinematicEnding,
        kEventStreamedCinematicEnded,   kEventCinematicStarted,
        kEventCinematicEnding,          kEventCinematicEnded,
        kEventStreamedCinematicChained, kEventCinematicChained,
        kEventCinematicVOStarted,       kEventCinematicVOEnded,
        kEventInGameLobbyStarted,       kEventConnectionError,
        kEventLobbyNotification,        kEventNetworkError,
    };
    for (eEvent event : kMiddle) {
        m_events[event].Read(file, pool);
    }
    if (version == 34) {
        m_events[kEventNetworkConnectionEstablished].Read(file, pool);
    }
    m_events[kEventPlayerJoining].Read(file, pool);
    m_events[kEventPlayerLeft].Read(file, pool);
    m_events[kEventPlayerJoined].Read(file, pool);

    // A handle record takes at least its type id and version.
    if (!ReadCount(block, m_cameraEffects, 4)) {
        block.Skip();
        return false;
    }
    for (int i = 0; i < m_cameraEffects.GetSize(); ++i) {
        cReadArrayElement(block, m_cameraEffects[i]);
    }
    Reset(pool, false);
    return block.Finish();
}

void gcGame::DeleteMap()
{
    delete gcMap::Get();
}

gcMap* gcGame::LoadMap(const cGUIDT<gcMap>& guid, bool initialRegions)
{
    if (guid.IsNull()) {
        return nullptr;
    }
    if (gcMap* current = gcMap::Get(); current != nullptr && current->GetGUID() == guid) {
        return current;
    }
    const int preset = gcMap::GetPreset(guid);
    DeleteMap();
    m_mapAudioPool.Allocator().FreePoolMemory();
    m_mapVideoPool.Allocator().FreePoolMemory();
    m_mapPool.Allocator().FreePoolMemory();
    if (const gcConfig* config = gcConfig::s_pInstance) {
        const gcConfig::gcPresetSizes& sizes = config->GetPresetSizes(preset);
        m_mapPool.Allocator().AllocPoolMemory(static_cast<unsigned int>(sizes.mapSize), nullptr);
        m_mapVideoPool.Allocator().AllocPoolMemory(static_cast<unsigned int>(sizes.mapVideoSize), nullptr);
        m_mapAudioPool.Allocator().AllocPoolMemory(static_cast<unsigned int>(sizes.mapAudioSize), nullptr);
    }
    gcMap* map = new (&m_mapPool) gcMap(this, static_cast<gcConfig::gcMapRegionPreset>(preset));
    if (map == nullptr) {
        return nullptr;
    }
    map->SetGUID(guid);
    if (!map->Load(initialRegions)) {
        delete map;
        return nullptr;
    }
    return map;
}

int gcGame::GetMapIndex(const cGUIDT<gcMap>& guid) const
{
    if (guid.IsNull()) {
        return -1;
    }
    for (int i = 0; i < m_maps.GetSize(); ++i) {
        if (m_maps[i] == guid) {
            return i;
        }
    }
    return -1;
}

gcLoadingScreen* gcGame::LoadLoadingScreen(const cGUIDT<gcLoadingScreen>& guid)
{
    if (guid.IsNull()) {
        return nullptr;
    }
    gcLoadingScreen* current = gcLoadingScreen::s_pLoadingScreen;
    if (current != nullptr && current->GetGUID() == guid) {
        return current;
    }
    ResetLoadingCinematicPools();
    // The game's own loading screen is up while the game itself loads: it cannot lean on the game.
    cBase* parent = guid == GetGUID() ? nullptr : this;
    gcLoadingScreen* screen = new (&m_loadingPool) gcLoadingScreen(parent);
    if (screen == nullptr) {
        return nullptr;
    }
    screen->SetGUID(guid);
    if (!screen->Load()) {
        delete screen;
        return nullptr;
    }
    return screen;
}

// ---- The game run ----

void (*gcGame::s_pOnGameLoaded)(gcGame* game) = nullptr;
void (*gcGame::s_pOnRun)() = nullptr;
void (*gcGame::s_pOnLoopEnded)(bool startMapFailed) = nullptr;
void (*gcGame::s_pOnMapLoadFailed)(const cGUIDT<gcMap>& map) = nullptr;
gcCinematic* const gcGame::kCurrentStreamedCinematic = reinterpret_cast<gcCinematic*>(~static_cast<std::uintptr_t>(0));

bool gcGame::IsBeingRead()
{
    const gcBackgroundLoader* loader = gcBackgroundLoader::GetIfCreated();
    return loader != nullptr && loader->IsGameLoad();
}

gcGame* gcGame::Get()
{
    return IsBeingRead() ? nullptr : s_pGame;
}

namespace {

// The loader thread and the main thread may both meet a disc error; one handles it.
std::atomic<bool> s_bInFileSystemError{false};

void Fire(const gcEvent& event, gcEventStackData& data)
{
    gcEventParams params;
    event.Run(params, data);
}

void Fire(const gcEvent& event)
{
    gcEventStackData data;
    Fire(event, data);
}

// The current game's event, when there is a game that is not being read.
void FireGameEvent(gcGame::eEvent which)
{
    if (gcGame* game = gcGame::Get()) {
        Fire(game->GetEvent(which));
    }
}

} // namespace

void gcGame::Update(cTimeValue)
{
    if (IsBeingRead()) {
        return;
    }
    const auto any = static_cast<eInputJoystick::eButton>(0);
    if (gcValControllerState::Evaluate(gcValControllerState::kConnectionChanged, any, -1) != 0.0f) {
        Fire(m_events[kEventControllerChanged]);
    }
    if (gcValControllerState::Evaluate(gcValControllerState::kBatteryWarning, any, -1) != 0.0f) {
        Fire(m_events[kEventControllerBatteryLow]);
    }
    for (unsigned short user = 0; user < 4; ++user) {
        if (gcValUserStatus::Evaluate(gcValUserStatus::kUserChanged, user) != 0.0f) {
            gcEventStackData data;
            data.fArg[0] = static_cast<float>(user);
            Fire(m_events[kEventConsoleUserChanged], data);
            eUser::ChangeMask(user, false, eUser::s_nUserChangedMask);
            eUser::ChangeMask(user, false, eUser::s_nSigninChangedMask);
        }
    }
}

void gcGame::NetworkError()
{
    FireGameEvent(kEventNetworkError);
}

void gcGame::OnNetworkConnectionEstablished()
{
    FireGameEvent(kEventNetworkConnectionEstablished);
}

namespace {

// A role dialog of the current game when its handle resolves.
gcUIDialog* GameDialog(gcGame::eReference which)
{
    gcGame* game = gcGame::Get();
    if (game == nullptr) {
        return nullptr;
    }
    return gcUIDialog::FromHandle(game->m_references[which]);
}

// The subtitle dialog a movie shows: the in-engine one when open, else the streamed one when open.
gcUIDialog* OpenSubtitleDialog()
{
    for (gcGame::eReference which : {gcGame::kRefCinematicVODialog, gcGame::kRefStreamedVODialog}) {
        gcUIDialog* dialog = GameDialog(which);
        if (dialog != nullptr && dialog->IsOpen()) {
            return dialog;
        }
    }
    return nullptr;
}

} // namespace

void gcGame::FileSystemError(cFileSystem::cFileStatus)
{
    if (s_bInFileSystemError.exchange(true)) {
        return;
    }
    eInputJoystick::StopRumble(-1);
    const bool audio = eAudio::s_channels != nullptr;
    if (audio) {
        eAudio::PauseAllSounds();
        // The pause takes effect with an update.
        eAudio::Update(cTimeValue(0), 0, nullptr, nullptr);
    }
    if (gcUIDialog* dialog = GameDialog(kRefFileErrorDialog)) {
        gcUIDialog* opened = gcUI::s_fullscreenUI.OpenDialog(dialog, nullptr, cHandle(), cHandle(), 0.0f, 0.0f, 0.0f);
        fileSystemErrorLoop loop(opened);
        gcRenderLoopT(&loop);
        gcUI::s_fullscreenUI.CloseDialog(dialog, nullptr, nullptr, false);
    } else {
        const eColor clearColor = eVideo::s_nClearColor;
        eVideo::SetClearColor4f(1.0f, 0.0f, 0.0f, 0.0f);
        eVideo::Flush();
        while (cFileSystem::GetFileStatus() != cFileSystem::kStatusReady) {
            if (cFileSystem::s_errorDisplay != nullptr) {
                cFileSystem::s_errorDisplay();
            }
            cThread::Yield();
        }
        eVideo::s_nClearColor = clearColor;
        eVideo::Flush();
    }
    if (audio) {
        eAudio::ResumeAllSounds();
    }
    s_bInFileSystemError.store(false);
}

int gcGame::PlayMovie(const char* name, bool skippable, gcCinematic* cinematic, cHandle cinematicHandle,
                      float startTime, const cGUID& queued)
{
    const cTimeValue frameTime = eConfigBase::s_updateTime;
    eAudio::PauseAllSounds();
    eAudio::Update(frameTime, 0, nullptr, nullptr);
    eAudio::Update(frameTime, 0, nullptr, nullptr);
    eInput::Update(cTimeValue(0), true, true);

    const bool streamed = cinematic == kCurrentStreamedCinematic;
    // The queue's advance deletes the package that ends: not while its own statements or a run's code are
    // under way (a movie started from a package's event), which go on in its memory.
    const bool advance = streamed && gcMap::Get() != nullptr && gcMap::Get()->GetStreamedCinematics().CanAdvanceNow();
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    if (advance) {
        loader.WaitForFinish();
        gcMap::Get()->GetStreamedCinematics().Update();
    }
    loader.WaitForFinish();

    eMovie movie;
    if (!movie.Open(name)) {
        eInput::ResetIdleTime();
        eAudio::ResumeAllSounds();
        return 0;
    }
    // The statements the run and its subtitle dialog run may stop the run between its updates: it is
    // deleted only after the movie, so that the loop can see that and let it go.
    const gcCinematicInstance::gcDeferDelete deferDelete;
    gcCinematicInstance* instance = nullptr;
    if (streamed) {
        // The queue started the package's run: that run goes with the movie. Any other package, or one
        // the queue has not started, plays no part in it.
        const gcStreamedCinematic* current = gcStreamedCinematic::GetCurrent();
        if (current != nullptr && (queued.IsNull() || current->GetGUID() == queued) && !current->GetNeedsDelete()) {
            instance = current->GetInstance();
        }
        if (instance != nullptr && (!instance->IsActive() || instance->IsDeletePending())) {
            instance = nullptr;
        }
    } else if (cinematic != nullptr && gcMap::Get() != nullptr) {
        instance = gcMap::Get()->PlayCinematic(cinematic, cinematicHandle, startTime, false);
    }
    eMovie::SetDrawCallback(OnMovieDraw);

    // No skip in the first second and a half, so that the press that started the movie does not end it.
    const OSTime skipDelay = OSSecondsToTicks(3) / 2;
    const OSTime start = OSGetTime();
    cTimeValue time(0);
    bool skipped = false;
    while (cUpdateOS() && movie.Update(&time) && !skipped) {
        eInput::Update(time, true, false);
        if (skippable && OSGetTime() - start > skipDelay) {
            skipped = gcValControllerState::Evaluate(gcValControllerState::kJustPressed, eInputJoystick::kAgainA,
                                                     gcPlayer::s_nDefaultController) != 0.0f ||
                      eInputKeyboard::s_state.m_keys[eInputKeyboard::kSkipMovie].m_pressed ||
                      eInputMouse::s_state.m_buttons[0].m_pressed;
        }
        if (instance != nullptr && instance->IsDeletePending()) {
            instance = nullptr;
        }
        if (instance != nullptr) {
            if (instance->Update(time)) {
                if (gcUIDialog* dialog = OpenSubtitleDialog()) {
                    dialog->Update(time);
                }
            } else {
                instance = nullptr;
            }
        }
    }

    if (instance != nullptr && !instance->IsDeletePending()) {
        instance->Stop(true);
    }
    if (advance && gcMap::Get() != nullptr) {
        gcMap::Get()->GetStreamedCinematics().Update();
    }
    movie.Close();
    eInput::ResetIdleTime();
    eInput::Update(frameTime, true, true);
    eAudio::ResumeAllSounds();
    eAudio::Update(frameTime, 0, nullptr, nullptr);
    eAudio::Update(frameTime, 0, nullptr, nullptr);
    return skipped ? 2 : 1;
}

void gcGame::OnMovieDraw()
{
    if (gcUIDialog* dialog = OpenSubtitleDialog()) {
        dialog->Draw(0);
    }
    gcViewport::DrawMouse();
}

void gcGame::Loop()
{
    nwNetwork::s_errorNotify = NetworkError;
    cFileSystem::s_errorNotify = FileSystemError;
    nwNetwork::s_networkConnEst = OnNetworkConnectionEstablished;
    InstallNetGameHooks(true);

    // The first map: the start map unless the command line names an entry of the map list.
    cGUIDT<gcMap> map = m_startMap;
    cStr text;
    bool named = cGetCommandLineValue("map", &text);
    if (!named && cGetCommandLineValue("connect", nullptr)) {
        text.Set(nullptr);
        named = true;
    }
    if (named) {
        const int index = cAtoI(text.c_str());
        if (index >= 0 && index < m_maps.GetSize()) {
            map = m_maps[index];
        }
    }

    // Started directly into a map: the newest saved profile stands in for the profile screens.
    if (map != m_startMap) {
        const int controller = eInputJoystick::GetFirstPresentController();
        gcPlayer::s_nDefaultController = controller >= 0 ? controller : 0;
        if (gcGameSettings* settings = gcGameSettings::Get()) {
            settings->ProfileList();
            const unsigned int current = settings->m_nCurrentProfile;
            if (settings->m_nFoundProfiles > 0 && current < static_cast<unsigned int>(settings->m_profiles.GetSize()) &&
                settings->m_profiles[static_cast<int>(current)] != nullptr) {
                settings->m_profiles[static_cast<int>(current)]->Load(settings->m_nMostRecentProfile);
                settings->m_globalProfile.Load(-1);
            }
        }
    }

    cGUIDT<gcRegion> regions[gcMap::kNumInitialRegions];
    for (int i = 0; i < gcMap::kNumInitialRegions; ++i) {
        char key[24];
        std::snprintf(key, sizeof(key), "region%i", i);
        unsigned int high = 0;
        unsigned int low = 0;
        if (cGetCommandLineValue(key, &text) && std::sscanf(text.c_str(), "%8X%8X", &high, &low) == 2) {
            regions[i] = cGUIDT<gcRegion>(cGUID(high, low));
        }
    }
    const int regionSetGroup = cGetCommandLineValue("regionSetGroup", &text) ? cAtoI(text.c_str()) : -1;
    const int regionSet = cGetCommandLineValue("regionSet", &text) ? cAtoI(text.c_str()) : -1;

    m_nextMap = map;
    m_nextLoadingScreen = cGUIDT<gcLoadingScreen>();
    if (regionSet >= 0) {
        for (cGUIDT<gcRegion>& region : gcMap::s_initialRegionsToLoad) {
            region = cGUIDT<gcRegion>();
        }
        gcMap::s_nInitialRegionSetGroup = regionSetGroup;
        gcMap::s_nInitialRegionSetIndex = regionSet;
    } else {
        for (int i = 0; i < gcMap::kNumInitialRegions; ++i) {
            gcMap::s_initialRegionsToLoad[i] = regions[i];
        }
    }
    // Odd, so that a set tag is never 0.
    m_nMapLoadTag = cIRand() | 1u;
    if (cGetCommandLineValue("cinematic", nullptr)) {
        m_nFlags |= 1u;
    }

    gcViewport::ResetAll();
    // The references are plain: only a sprite is a cursor.
    const cObject* cursor = m_references[kRefMouseCursor].Get();
    eInputMouse::s_state.m_cursorSprite = cHandleT<eSprite>(dcast<const eSprite*>(cursor));

    if (m_nextMap == m_startMap) {
        Fire(m_events[kEventGameStarted]);
        gcUIOpenDialogExitCheck check;
        gcUIFullscreenRenderLoopT<gcUIOpenDialogExitCheck> loop(&check, nullptr);
        gcRenderLoopT(&loop);
    }
    gcNetGame::HandleCommandLine();

    bool startMapFailed = false;
    // The request whose map could not be loaded: a missing or damaged file fails again, so the same
    // request is never loaded again; only a new one is.
    cGUIDT<gcMap> failedMap;
    unsigned int failedTag = 0;
    while (cUpdateOS()) {
        const bool failedBefore = !failedMap.IsNull() && m_nextMap == failedMap && m_nMapLoadTag == failedTag;
        if (m_nextMap.IsNull() || failedBefore) {
            // Nothing to play yet (a client waits for its server's map, or for another than one it lacks).
            gcNetGame::Update(eConfigBase::s_updateTime);
            gcNetGame::SendAllBufferedMessages();
            eVideo::Flush();
            continue;
        }
        // The load's frames may replace the request: what failed is what was asked for here.
        const cGUIDT<gcMap> requested = m_nextMap;
        const unsigned int tag = m_nMapLoadTag;
        gcMap* loaded = gcMap::LoadBackground(requested, m_nextLoadingScreen, tag);
        if (loaded == nullptr) {
            // Without its start map the game cannot go on.
            if (requested == m_startMap) {
                startMapFailed = true;
                break;
            }
            if (s_pOnMapLoadFailed != nullptr) {
                s_pOnMapLoadFailed(requested);
            }
            failedMap = requested;
            failedTag = tag;
            // A client waits for its server's next request; otherwise the game goes back to its start map.
            if (!gcNetGame::IsClient() && m_nextMap == requested && m_nMapLoadTag == tag) {
                m_nextMap = m_startMap;
                m_nextLoadingScreen = cGUIDT<gcLoadingScreen>();
                gcMap::SetInitialRegions(gcMap::gcInitialRegions());
                m_nMapLoadTag = cIRand() | 1u;
            }
            continue;
        }
        if (loaded->GetGUID() == m_nextMap) {
            loaded->Run();
        }
        delete loaded;
    }

    gcNetGame::Stop();
    // The loop's own end, told here: a session stopped in play (a script's network stop) ends no loop.
    if (s_pOnLoopEnded != nullptr) {
        s_pOnLoopEnded(startMapFailed);
    }
    InstallNetGameHooks(false);
    gcBackgroundLoader::Get().OnExit();
    nwNetwork::s_errorNotify = nullptr;
    cFileSystem::s_errorNotify = nullptr;
    nwNetwork::s_networkConnEst = nullptr;
}

void gcGame::Run()
{
    platform::RecordCall("gcGame::Run");
    if (s_pOnRun != nullptr) {
        s_pOnRun();
    }
    gcViewport::Initialize();
    do {
        cRestartApp(false);
        if (s_pGame != nullptr) {
            delete s_pGame;
            s_pGame = nullptr;
        }
        // Each game starts in fresh memory: nothing of the last one survives in its pool.
        cMemAllocator& allocator = s_gamePool.Allocator();
        allocator.FreePoolMemory();
        allocator.AllocPoolMemory(ConfigSize(&gcConfig::m_gamePoolSize), nullptr);
        allocator.Reset();
        gcGame* game = new (&s_gamePool) gcGame(nullptr);
        if (game == nullptr) {
            return;
        }
        gcBackgroundLoader& loader = gcBackgroundLoader::Get();
        loader.LoadGame();
        if (loader.IsFailed()) {
            delete game;
            return;
        }
        // The read reset the profiles on the loader's thread, which leaves the devices to this one.
        game->m_settings.ResetProfileDevices();
        if (s_pOnGameLoaded != nullptr) {
            s_pOnGameLoaded(game);
        }
        game->Loop();
        delete game;
        cRestartedApp(cIsAppRestarting());
    } while (cIsAppRestarting());
}
