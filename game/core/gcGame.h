#pragma once
// The game object. For now what start-up needs (running the game, the disc-error notification, the
// game's pool and its system-UI event) and what the streamed-cinematic queue needs (its events, the
// pool of cinematic instances, the settings); the game itself grows here later.

#include "core/files/cFileSystem.h"
#include "core/memory/cMemPool.h"
#include "game/script/core/gcEvent.h"

class gcGameSettings;

class gcGame
{
public:
    gcGame();
    ~gcGame();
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

    // Run when the HOME button menu opens (first argument 1.0) or closes (0.0).
    gcEvent m_onConsoleUI;
    // Asked before a streamed cinematic is queued (first argument 1.0 when full-screen): a result
    // of 0.0 refuses it; no statements allow it.
    gcEvent m_onStreamedCinematicCanPlay;
    // Run when a streamed cinematic has been queued as a new start.
    gcEvent m_onStreamedCinematicPlayed;
    // Run when a streamed cinematic starts as the continuation of a chain.
    gcEvent m_onStreamedCinematicChained;
    // The pool named "Dynamic Instances" that cinematic instances come from; null until the game's
    // pools are made.
    cMemPool* m_pDynamicInstancesPool = nullptr;
    // The game settings; null until the game has them.
    gcGameSettings* m_pSettings = nullptr;

    // The current game, or null.
    static gcGame* s_pGame;
    // The pool the game object lives in; sized when the game starts.
    static cStaticMemPool s_gamePool;
    // What Run runs until the game run is built; null runs nothing.
    static void (*s_pInterimRun)();
};
