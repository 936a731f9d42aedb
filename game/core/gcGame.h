#pragma once
// The game object: the factory of everything the game's data names (one group per managed type),
// its 35 script events, its object references and its settings; running the game and the
// disc-error notification. Its reader, update and draw grow here later.

#include "core/containers/cArray.h"
#include "core/files/cFileSystem.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cFactory.h"
#include "core/objects/cHandle.h"
#include "game/core/gcGameSettings.h"
#include "game/script/core/gcEvent.h"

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

    // Makes the game's groups in its pool, in group-list order.
    explicit gcGame(cBase* owner = nullptr);
    ~gcGame() override;
    gcGame(const gcGame&) = delete;
    gcGame& operator=(const gcGame&) = delete;

    // Runs the game, restarts included, until it ends. Until the game run is built this runs what
    // the program installs in s_pInterimRun.
    static void Run();
    // The disc-error notification: while the drive is not ready, shows the disc-error display
    // again and again, yielding between calls. A call while one runs returns at once.
    static void FileSystemError(cFileSystem::cFileStatus status);

    // Deletes the streamed cinematics of both slots; the loading and cinematic pools they lived
    // in are then free again.
    static void ResetLoadingCinematicPools();

    // cBase: a game is loaded, never copied: nothing is taken from source.
    void AssignCopy(const cBase* source) override;
    // cBase: the factory part, the events, references 3 to 8, the settings, references 1, 2 and
    // 9, then the reference list.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cFactory: the 28 groups.
    cGroup** GetGroups(int* count) override;

    gcEvent& GetEvent(eEvent which) { return m_events[which]; }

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
    // The single object references, numbered 1 to 9 in data order (index 0 is reference 1).
    cHandle m_references[kNumReferences];
    // The list of object references read after the single ones.
    cArray<cHandle> m_referenceList;
    // The settings the game holds.
    gcGameSettings m_settings;
    // The pool named "Dynamic Instances" that cinematic instances come from; null until the game's
    // pools are made.
    cMemPool* m_pDynamicInstancesPool = nullptr;
    // The current settings: the game's own unless replaced.
    gcGameSettings* m_pSettings = &m_settings;

    // The current game, or null.
    static gcGame* s_pGame;
    // The pool the game object lives in; sized when the game starts.
    static cStaticMemPool s_gamePool;
    // What Run runs until the game run is built; null runs nothing.
    static void (*s_pInterimRun)();

private:
    cGroup* m_groups[kNumGroups] = {};
};
