#pragma once
// The game object. For now what start-up needs: running the game, the disc-error notification, the
// game's pool and its system-UI event; the game itself grows here later.

#include "core/files/cFileSystem.h"
#include "core/memory/cMemPool.h"
#include "game/script/core/gcEvent.h"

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

    // Run when the HOME button menu opens (first argument 1.0) or closes (0.0).
    gcEvent m_onConsoleUI;

    // The current game, or null.
    static gcGame* s_pGame;
    // The pool the game object lives in; sized when the game starts.
    static cStaticMemPool s_gamePool;
    // What Run runs until the game run is built; null runs nothing.
    static void (*s_pInterimRun)();
};
