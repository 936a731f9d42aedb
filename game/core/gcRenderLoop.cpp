/*
 * Runs full-screen frame loops that block their caller, and supplies conditions that end such
 * loops. Each pass of RunFullscreen updates input, game, network, dialog or viewports, and audio,
 * then asks the exit callback before it draws. The ExitRenderLoop methods only poll static state
 * of other systems. The small functions at the end offer the loop's steps singly, for a loop run
 * elsewhere.
 */
#include "game/core/gcRenderLoop.h"

#include "core/files/cFileSystem.h"
#include "core/objects/eConfigBase.h"
#include "core/system/cUpdateOS.h"
#include "engine/platform/audio/eAudio.h"
#include "engine/platform/input/eInput.h"
#include "engine/render/video/eVideo.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcViewport.h"
#include "net/gcNetGame.h"

namespace {
// The map's end-requested bit of its flag word.
constexpr unsigned int kMapEndRequested = 0x2;
} // namespace

bool fileSystemErrorLoop::ExitRenderLoop() const { return cFileSystem::GetFileStatus() == cFileSystem::kStatusReady; }

bool gcUIOpenDialogExitCheck::ExitRenderLoop() const { return gcUI::s_fullscreenUI.GetFocusedDialog() == nullptr; }

bool gcMapServerReadyExitCheck::ExitRenderLoop() const
{
    // Tested first, so a pausing dialog holds the loop even when the map is ending or the server
    // is ready.
    if (gcUI::s_fullscreenUI.GetPausingDialog() != nullptr) {
        return false;
    }
    const gcMap* map = gcMap::Get();
    if (map != nullptr && (map->GetStateFlags() & kMapEndRequested) != 0) {
        return true;
    }
    const unsigned int flags = gcNetGame::s_nFlags;
    // Only an active net game that is not itself the server has a server to wait for.
    if ((flags & gcNetGame::kFlagActive) == 0 || (flags & gcNetGame::kFlagServer) != 0) {
        return true;
    }
    return gcNetGame::IsServerReady();
}

bool gcBackgroundLoaderRunningCheck::ExitRenderLoop() const
{
    // Asks without creating the loader; one that was never created counts as finished.
    const gcBackgroundLoader* loader = gcBackgroundLoader::GetIfCreated();
    return loader == nullptr || !loader->IsRunning();
}

namespace gcRenderLoopDetail {

void RunFullscreen(gcUIDialog* dialog, ExitFunc exit, const void* loop)
{
    // Read once before the loop, so every pass advances by the same step however long the frame
    // took.
    const cTimeValue time = eConfigBase::s_updateTime;
    eInput::RecheckPresent();
    while (cUpdateOS()) {
        eInput::Update(time, true, true);
        if (gcGame::s_pGame != nullptr) {
            gcGame::s_pGame->Update(time);
        }
        gcNetGame::SendAllBufferedMessages();
        gcNetGame::Update(time);
        if (dialog != nullptr) {
            dialog->Update(time);
        } else {
            gcViewport::UpdateAll(time);
        }
        eAudio::Update(time, 0, nullptr, nullptr);
        // Asked after the updates and before drawing: one full update is made even if the
        // condition already holds, and the last pass is never shown.
        if (exit(loop)) {
            break;
        }
        eVideo::PreFlip();
        eVideo::BeginFrame();
        eVideo::SetViewport(nullptr);
        eVideo::Clear(true, true, eVideo::s_nClearColor.GetColor(), 1.0f, nullptr);
        if (dialog != nullptr) {
            dialog->Draw(0);
        } else {
            gcViewport::Draw();
        }
        eVideo::EndFrame();
        eVideo::Flip();
    }
    EndLoop();
}

cTimeValue BeginMapLoop()
{
    const cTimeValue time = eConfigBase::s_updateTime;
    eInput::RecheckPresent();
    return time;
}

bool UpdateOS() { return cUpdateOS(); }

void PreFlip() { eVideo::PreFlip(); }

void Flip() { eVideo::Flip(); }

// RunFullscreen comes here on both ways out, the exit condition and cUpdateOS returning false.
void EndLoop()
{
    eVideo::Flush();
    eVideo::InvalidateTextureCache();
}

} // namespace gcRenderLoopDetail
