#include "game/core/gcGame.h"

#include "game/cinematic/gcStreamedCinematic.h"

#include "platform/os/OS.h"
#include "platform/os/StandInRecord.h"

#include <atomic>

gcGame* gcGame::s_pGame = nullptr;
void (*gcGame::s_pInterimRun)() = nullptr;

namespace {
// The loader thread and the main thread may both meet a disc error; one handles it.
std::atomic<bool> s_bInFileSystemError{false};
} // namespace

gcGame::gcGame()
    : m_onConsoleUI(nullptr, "OnConsoleUI"), m_onStreamedCinematicCanPlay(nullptr, "OnStreamedCinematicCanPlay"),
      m_onStreamedCinematicPlayed(nullptr, "OnStreamedCinematicPlayed"),
      m_onStreamedCinematicChained(nullptr, "OnStreamedCinematicChained")
{
}

void gcGame::ResetLoadingCinematicPools()
{
    for (gcStreamedCinematic*& streamed : gcStreamedCinematic::s_pStreamedCinematics) {
        delete streamed;
        // The destructor empties the slot; a slot another object overwrote is emptied here.
        streamed = nullptr;
    }
}

gcGame::~gcGame()
{
    if (s_pGame == this) {
        s_pGame = nullptr;
    }
}

void gcGame::Run()
{
    platform::RecordCall("gcGame::Run");
    if (s_pInterimRun != nullptr) {
        s_pInterimRun();
    }
}

void gcGame::FileSystemError(cFileSystem::cFileStatus)
{
    if (s_bInFileSystemError.exchange(true)) {
        return;
    }
    do {
        if (cFileSystem::s_errorDisplay != nullptr) {
            cFileSystem::s_errorDisplay();
        }
        OSYieldThread();
    } while (cFileSystem::GetFileStatus() != cFileSystem::kStatusReady);
    s_bInFileSystemError.store(false);
}
