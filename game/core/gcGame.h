#pragma once
// The game object: the factory of everything the game keeps across maps (one group per managed
// type), its 35 script events, the objects it names by role, the map list, its settings and the
// named memory pools the game, its loading screens, cinematics and maps live in; loading and
// deleting the current map and loading screen; running the game and the disc-error notification.

#include "core/containers/cArray.h"
#include "core/files/cFileSystem.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cFactory.h"
#include "core/objects/cGUID.h"
#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"
#include "engine/world/camera/eCameraEffect.h"
#include "game/core/gcGameSettings.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/script/core/gcEvent.h"

class gcCinematic;
class gcLoadingScreen;
class gcMap;
class gcMsgUpdateGameState;
class gcMsgUpdateMapState;
class gcMsgUpdateRegionState;

class gcGame : public cFactory
{
    SNOW_TYPE(gcGame)
public:
    static constexpr int kNumGroups = 28;
    static constexpr int kNumEvents = 35;
    static constexpr int kNumReferences = 9;

    // The events, in the order of the game's visit.
    enum eEvent : int
    {
        kEventGameStarted,
        kEventMapStarted,
        kEventMapEnded,
        kEventUIFocusedChanged,
        kEventUIConfirm,
        kEventUIBack,
        kEventControllerChanged,
        kEventControllerBatteryLow,
        kEventPlayerAssigned,
        kEventGameCanSave,
        kEventGameSaved,
        kEventGameRestored,
        kEventProfileReset,
        kEventConsoleUserChanged,
        kEventConsoleUI,
        kEventStreamedCinematicCanPlay,
        kEventStreamedCinematicPlayed,
        kEventStreamedCinematicStarted,
        kEventStreamedCinematicEnding,
        kEventStreamedCinematicEnded,
        kEventStreamedCinematicChained,
        kEventCinematicStarted,
        kEventCinematicEnding,
        kEventCinematicEnded,
        kEventCinematicChained,
        kEventCinematicVOStarted,
        kEventCinematicVOEnded,
        kEventInGameLobbyStarted,
        kEventConnectionError,
        kEventLobbyNotification,
        kEventNetworkError,
        kEventNetworkConnectionEstablished,
        kEventPlayerJoining,
        kEventPlayerJoined,
        kEventPlayerLeft,
    };
    static const char* const s_eventNames[kNumEvents];

    // The single references, numbered by their place in the data.
    enum eReference : int
    {
        kRefSystemMessages,   // enumeration of the system messages
        kRefConnectionErrors, // enumeration of the connection errors
        kRefCinematicVODialog, // voice-over subtitles of in-engine cinematics
        kRefStreamedVODialog, // voice-over subtitles of streamed cinematics
        kRefFileErrorDialog,
        kRefRegionLoadingDialog,
        kRefUnused, // read and visited; nothing uses it
        kRefCinematicSkipDialog,
        kRefMouseCursor,
    };

    // The loading and cinematic pools' slots, one per streamed cinematic.
    static constexpr int kNumCinematicSlots = 2;

    // Becomes the current game, named "Game" with the GUID 1:1; makes its pools (sized by the live
    // game configuration; without one they get no memory), owns its own pool and the game pools,
    // puts the companion pools into the pool values, and makes its groups in its own pool.
    explicit gcGame(cBase* owner = nullptr);
    // The current game first deletes the current map and loading screen; then the groups, the
    // settings, the pools in reverse order, the arrays and the events' statements, last first.
    ~gcGame() override;
    gcGame(const gcGame&) = delete;
    gcGame& operator=(const gcGame&) = delete;

    // ---- The game run ----

    // Runs the game, restarts included, until it ends: each game is made in freshly reset "Game"
    // pool memory, read on the loader thread behind its own loading screen and looped.
    static void Run();
    // The game loop: callbacks, the command line's first map and regions, then map after map until
    // the start map cannot be loaded.
    void Loop();
    // The per-frame game update: controller and console-user changes become game events.
    void Update(cTimeValue time);
    // The disc-error notification: pauses rumble and sounds and waits for a ready drive behind the
    // game's file-error dialog, or, without one, behind the disc-error display on a black screen.
    // A call while one runs returns at once.
    static void FileSystemError(cFileSystem::cFileStatus status);
    // The network callbacks: fire "OnNetworkError" and "OnNetworkConnectionEstablished".
    static void NetworkError();
    // Installs (or with false removes) what the network session asks of the game: its events, the
    // current map's and regions' indexes, the reset of a connection's replication records, a join.
    static void InstallNetGameHooks(bool install);
    static void OnNetworkConnectionEstablished();
    // Plays a full-screen movie: 0 when it cannot be opened, 1 when it ran to its end, 2 when the
    // player skipped it. cinematic, when given, plays alongside; kCurrentStreamedCinematic stands
    // for the run of the streamed cinematic queued (the current one when queued is null), once the queue
    // has started it: it is not started a second time, and another package does not stand in for it.
    int PlayMovie(const char* name, bool skippable, gcCinematic* cinematic, cHandle cinematicHandle, float startTime,
                  const cGUID& queued = cGUID());
    // The movie player's draw callback: the open subtitle dialog, then the mouse pointer.
    static void OnMovieDraw();
    static gcCinematic* const kCurrentStreamedCinematic;

    // Deletes the streamed cinematics of both slots and the current loading screen, empties the
    // current game's loading pools and takes its cinematic slot pools out of the address look-up
    // until they get memory again.
    static void ResetLoadingCinematicPools();
    // The same.
    static void DeleteLoadingScreen() { ResetLoadingCinematicPools(); }

    // cBase: block versions 30 to 34 (see the data order in the source). Another version, a factory
    // part, group list or settings block that cannot be read, or a count the block cannot hold,
    // fails the read with the file at the block's end.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: resets the settings.
    void Reset(cMemPool* pool, bool flag) override;
    // cBase: a game is loaded, never copied: nothing is taken from source.
    void AssignCopy(const cBase* source) override;
    // cBase: the factory part, the events, references 3 to 8, the settings, references 1, 2 and
    // 9, then the camera effects.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cFactory: the 28 groups.
    cGroup** GetGroups(int* count) override;

    // Replicated and saved state: the time scale (save modes only), then the values of the
    // variables and of the external variables, each block on its own record.
    enum eReplicationBlock : int
    {
        kTimeScaleBlock,
        kVariablesBlock,
        kExternalVariablesBlock,
        kNumReplicationBlocks,
    };
    static constexpr int kVariablesInterval = 30;
    virtual void Replicate(gcReplicationVisitor* visitor);
    // The game's part of a save capture or restore, with events off: audio, the game's own state,
    // the current map, the players and the cinematic instances. Nothing on a network client, and
    // nothing after a part whose end could not be found.
    void MemCardReplicate(gcReplicationVisitor& visitor);
    gcReplicationGroup m_replication[kNumReplicationBlocks];

    // ---- The host's game, map and region state for a client ----
    // The state of the game, the message's map (when current) or region (when one of the current map's two
    // current regions) for connection to.
    static void WriteGameState(const gcMsgUpdateGameState& msg, cOutStream& out, nwConnectionHandle to);
    static void WriteMapState(const gcMsgUpdateMapState& msg, cOutStream& out, nwConnectionHandle to);
    static void WriteRegionState(const gcMsgUpdateRegionState& msg, cOutStream& out, nwConnectionHandle to);
    // A client takes them from its server alone, the map's and a region's only while they are the ones
    // loaded here; false when skipped.
    static bool ReadGameState(const gcMsgUpdateGameState& msg, cInStream& in, nwConnectionHandle from);
    static bool ReadMapState(const gcMsgUpdateMapState& msg, cInStream& in, nwConnectionHandle from);
    static bool ReadRegionState(const gcMsgUpdateRegionState& msg, cInStream& in, nwConnectionHandle from);

    // Deletes the current map.
    void DeleteMap();
    // The map of guid, loaded into freshly sized map pools; the current map when it already is
    // that one (no pool is touched). Null for a zero GUID, or when the map cannot be made or read.
    gcMap* LoadMap(const cGUIDT<gcMap>& guid, bool flag);
    // Index of guid in the map list; -1 when absent or zero.
    int GetMapIndex(const cGUIDT<gcMap>& guid) const;
    // The loading screen of guid, loaded into the emptied loading pool; the current one when it
    // already is that one. Null for a zero GUID, or when it cannot be made or read. The loading
    // screen with the game's own GUID has no parent, so it resolves only within itself.
    gcLoadingScreen* LoadLoadingScreen(const cGUIDT<gcLoadingScreen>& guid);

    gcEvent& GetEvent(eEvent which) { return m_events[which]; }
    // Reference i (see eReference) when it resolves, else null.
    cObject* GetReference(eReference which) const { return m_references[which].Get(); }
    // Reference i's handle, resolved or not.
    const cHandle& GetReferenceHandle(eReference which) const { return m_references[which]; }
    // Points reference i at object (null: none), for code that builds a game without its data.
    void SetReference(eReference which, const cObject* object) { m_references[which] = cHandle(object); }

    // Default cinematic subtitles: the dialog handle (reference kRefCinematicVODialog or
    // kRefStreamedVODialog) and the control sub-handle read with it; 0 for any other reference.
    const cHandle& GetSubtitleDialog(eReference which) const { return m_references[which]; }
    unsigned int GetSubtitleControl(eReference which) const
    {
        return which == kRefCinematicVODialog  ? m_nCinematicVOSubIndex
               : which == kRefStreamedVODialog ? m_nStreamedVOSubIndex
                                               : 0u;
    }
    void SetSubtitleControl(eReference which, unsigned int control)
    {
        if (which == kRefCinematicVODialog) {
            m_nCinematicVOSubIndex = control;
        } else if (which == kRefStreamedVODialog) {
            m_nStreamedVOSubIndex = control;
        }
    }

    const cArray<cGUIDT<gcMap>>& GetMaps() const { return m_maps; }
    const cGUIDT<gcMap>& GetStartMap() const { return m_startMap; }
    // The map and loading-screen lists and the start map, for code that builds a game without its data.
    cArray<cGUIDT<gcMap>>& GetMaps() { return m_maps; }
    cArray<cGUIDT<gcLoadingScreen>>& GetMapLoadingScreens() { return m_mapLoadingScreens; }
    void SetStartMap(const cGUIDT<gcMap>& map) { m_startMap = map; }
    const cGUIDT<gcLoadingScreen>& GetDefaultLoadingScreen() const { return m_defaultLoadingScreen; }
    const cArray<cGUIDT<gcLoadingScreen>>& GetMapLoadingScreens() const { return m_mapLoadingScreens; }
    const cArray<cHandleT<eCameraEffect>>& GetCameraEffects() const { return m_cameraEffects; }
    cArray<cHandleT<eCameraEffect>>& GetCameraEffects() { return m_cameraEffects; }
    unsigned int GetCinematicVOSubIndex() const { return m_nCinematicVOSubIndex; }
    unsigned int GetStreamedVOSubIndex() const { return m_nStreamedVOSubIndex; }

    // The named pools.
    cMemPool& GetGameVideoPool() { return m_gameVideoPool; }
    cMemPool& GetGameAudioPool() { return m_gameAudioPool; }
    cMemPool& GetLoadingPool() { return m_loadingPool; }
    cMemPool& GetLoadingVideoPool() { return m_loadingVideoPool; }
    cMemPool& GetLoadingAudioPool() { return m_loadingAudioPool; }
    cMemPool& GetCinematicPool(int slot) { return m_cinematicPools[slot]; }
    cMemPool& GetCinematicVideoPool(int slot) { return m_cinematicVideoPools[slot]; }
    cMemPool& GetCinematicAudioPool(int slot) { return m_cinematicAudioPools[slot]; }
    cMemPool& GetMapPool() { return m_mapPool; }
    cMemPool& GetMapAudioPool() { return m_mapAudioPool; }
    cMemPool& GetMapVideoPool() { return m_mapVideoPool; }
    cMemPool& GetDynamicInstancesPool() { return m_dynamicInstancesPool; }

    gcEvent m_events[kNumEvents];
    // Run when the HOME button menu opens (first argument 1.0) or closes (0.0).
    gcEvent& m_onConsoleUI = m_events[kEventConsoleUI];
    // Asked before a streamed cinematic is queued (first argument 1.0 when full-screen): a result
    // of 0.0 refuses it; no statements allow it.
    gcEvent& m_onStreamedCinematicCanPlay = m_events[kEventStreamedCinematicCanPlay];
    // Run when a streamed cinematic has been queued as a new start.
    gcEvent& m_onStreamedCinematicPlayed = m_events[kEventStreamedCinematicPlayed];
    // Run when a streamed cinematic starts as the continuation of a chain.
    gcEvent& m_onStreamedCinematicChained = m_events[kEventStreamedCinematicChained];
    // The single object references, numbered 1 to 9 in data order (index 0 is reference 1; see
    // eReference).
    cHandle m_references[kNumReferences];

private:
    unsigned int m_nCinematicVOSubIndex = 0;
    unsigned int m_nStreamedVOSubIndex = 0;
    cArray<cHandleT<eCameraEffect>> m_cameraEffects;
    // Used only when it has as many entries as the map list.
    cArray<cGUIDT<gcLoadingScreen>> m_mapLoadingScreens;
    cGUID m_unusedGUID;
    cGUIDT<gcLoadingScreen> m_defaultLoadingScreen;

public:
    // Bit 0: the "cinematic" command-line switch.
    unsigned int m_nFlags = 0;

private:
    cGroup* m_groups[kNumGroups] = {};
    cArray<cGUIDT<gcMap>> m_maps;
    cGUIDT<gcMap> m_startMap;

    // The pools, in the order they are made (destroyed in reverse).
    cStaticMemPool m_gameVideoPool;
    cStaticMemPool m_gameAudioPool;
    cStaticMemPool m_loadingPool;
    cStaticMemPool m_loadingVideoPool;
    cStaticMemPool m_loadingAudioPool;
    // Each slot's pools own no memory: they lie on halves of the matching loading pool.
    cStaticMemPool m_cinematicPools[kNumCinematicSlots];
    cStaticMemPool m_cinematicVideoPools[kNumCinematicSlots];
    cStaticMemPool m_cinematicAudioPools[kNumCinematicSlots];
    cDynamicMemPool m_mapPool;
    cDynamicMemPool m_mapAudioPool;
    cDynamicMemPool m_mapVideoPool;
    cDynamicMemPool m_dynamicInstancesPool;

public:
    // The next-map request of the game run.
    unsigned int m_nMapLoadTag = 0;
    cGUIDT<gcMap> m_nextMap;
    cGUIDT<gcLoadingScreen> m_nextLoadingScreen;
    // The settings the game holds.
    gcGameSettings m_settings;
    // The pool cinematic instances come from: the game's "Dynamic Instances".
    cMemPool* m_pDynamicInstancesPool = &m_dynamicInstancesPool;
    // The current settings: the game's own unless replaced.
    gcGameSettings* m_pSettings = &m_settings;

    // The current game, or null.
    static gcGame* s_pGame;
    // Whether the current game is being read on the loader's thread: the loader's game-load flag, set from
    // before the thread starts until the game's loading screen is gone. Until then nothing uses the game's
    // data, events or settings.
    static bool IsBeingRead();
    // The current game for users of its data, events and settings: null when there is none and while it is
    // being read.
    static gcGame* Get();
    // The pool the game object lives in; sized when the game starts.
    static cStaticMemPool s_gamePool;
    // The program's own reports, run on the main thread once each game has loaded, before its
    // loop; null runs nothing.
    static void (*s_pOnGameLoaded)(gcGame* game);
    // The program's own note that the game's run has begun, before anything of it runs; null runs nothing.
    static void (*s_pOnRun)();
    // The program's own note that the game loop has ended, with whether it ended because its start map
    // could not be loaded (else the run was asked to end); null runs nothing.
    static void (*s_pOnLoopEnded)(bool startMapFailed);
    // The program's own note that a map other than the start map could not be loaded; null runs nothing.
    static void (*s_pOnMapLoadFailed)(const cGUIDT<gcMap>& map);
    // What Run runs until the game run is built; null runs nothing.
    static void (*s_pInterimRun)();

private:
    // Gives slot's cinematic pools their halves of the loading pools, their names and values.
    void SetUpCinematicSlot(int slot);
    // This game's part of ResetLoadingCinematicPools: the pools.
    void ResetLoadingPools();
};
