// The map's draw and the full-screen cinematic skip.

#include "game/core/gcMap.h"

#include "core/objects/eConfigBase.h"
#include "core/system/cThread.h"
#include "core/system/cUpdateOS.h"
#include "engine/platform/audio/eAudio.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputKeyboard.h"
#include "engine/render/video/eVideo.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/scene/eWorld.h"
#include "game/cinematic/gcCinematicInstance.h"
#include "game/cinematic/gcStreamedCinematic.h"
#include "game/core/gcGame.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/values/gcValControllerState.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUIStackDialog.h"
#include "game/ui/managers/gcViewport.h"
#include "platform/os/OS.h"

namespace {

// Geometry and camera-effect layers.
constexpr unsigned short kDrawLayerMask = 0x81;
// Extra updates after the skipped cinematic ended, so that what it started settles before the
// next draw.
constexpr int kUpdatesAfterSkip = 4;

// One fresh press is enough: either of two buttons on the default controller, or the keyboard's
// skip key. The buttons go through the script's controller evaluation, where a result above zero
// counts as pressed.
bool SkipPressed()
{
    const int controller = gcPlayer::s_nDefaultController;
    const auto pressed = [controller](eInputJoystick::eButton button) {
        return gcValControllerState::Evaluate(gcValControllerState::kJustPressed, button, controller) > 0.0f;
    };
    return pressed(eInputJoystick::kCopyHome) ||
           eInputKeyboard::s_state.m_keys[eInputKeyboard::kSkipCinematic].m_pressed || pressed(eInputJoystick::kCopyA);
}

} // namespace

// Works in two passes: each view that shows the world is first culled into the bins, then the bins
// are drawn between BeginFrame and EndFrame. The bins are local, so nothing culled carries over to
// the next frame.
void gcMap::Draw()
{
    // One-shot flag, set at the end of a cinematic skip. The callback still runs, so its owner
    // gets one call per Draw even when no picture is made.
    if ((m_nStateFlags & kSkipNextDraw) != 0) {
        m_nStateFlags &= ~kSkipNextDraw;
        if (s_pOnFrameDrawn) {
            s_pOnFrameDrawn(this);
        }
        return;
    }

    eWorld* world = GetWorld();
    eCameraBins bins(kDrawLayerMask, world);
    int width = 0;
    int height = 0;
    eVideo::GetMaxWidthHeight(&width, &height);
    eVideo::SetFullscreenViewport(eViewport{0, 0, width, height});

    for (int i = 0; i < gcViewport::kNumViewports; ++i) {
        gcViewport& viewport = gcViewport::s_viewports[i];
        if (!viewport.m_bActive || !viewport.m_bDrawWorld) {
            continue;
        }
        // The bins hold four per-view cameras: a fifth view drawing the world is left out rather
        // than culled without a camera of its own.
        if (bins.GetBinCameraCount() >= eCameraBins::kMaxBinCameras) {
            break;
        }
        // The bin follows the viewport's index, not the number of cameras added: when only
        // viewports 0 and 2 show the world, it is set to 0 and then to 2.
        bins.m_nCurrentBin = static_cast<unsigned char>(i);
        bins.AddBinCamera(viewport.GetCamera());
        // Without a world the bins get cameras but no culled objects, and the frame is still
        // cleared and the viewports drawn.
        if (world != nullptr) {
            const eCamera& camera = viewport.GetCamera();
            world->Cull(camera, camera.m_worldFrustum, camera.m_cameraToWorld.origin, &bins, 0, nullptr, 1.0f);
        }
    }

    eVideo::BeginFrame();
    eVideo::SetViewport(nullptr);
    eVideo::Clear(true, true, eVideo::s_nClearColor.GetColor(), 1.0f, nullptr);
    gcViewport::Clear();
    bins.Draw(true);
    // Resets the fog once the world is drawn, before the viewports' own drawing goes on top.
    eVideo::SetFogInfo(nullptr);
    gcViewport::Draw();
    eVideo::EndFrame();
    if (s_pOnFrameDrawn) {
        s_pOnFrameDrawn(this);
    }
}

// Runs the map forward in a loop of its own, without drawing the world, until the cinematic is
// over. The caller is blocked meanwhile.
void gcMap::HandleCinematicSkip()
{
    if ((m_nStateFlags & (kPaused | kEndRequested)) != 0 || !m_streamedCinematics.IsFullScreenPlaying()) {
        return;
    }
    if (gcStreamedCinematicQueue::GetPlayingInstance() == nullptr || !SkipPressed() ||
        !m_streamedCinematics.IsSkippable()) {
        return;
    }

    // Kept for the restore below, which every way out of the loop reaches. The updates in between
    // run with the master volume at zero.
    const float volume = eAudio::s_fMasterVolume;
    eAudio::s_fMasterVolume = 0.0f;
    if (eInputJoystick::s_bMasterRumbleEnabled) {
        eInputJoystick::s_bMasterRumbleEnabled = false;
        eInputJoystick::StopRumble(-1);
    }
    gcUIDialog* dialog = nullptr;
    if (gcGame::s_pGame != nullptr) {
        dialog = dcast<gcUIDialog*>(gcGame::s_pGame->GetReference(gcGame::kRefCinematicSkipDialog));
    }
    {
        gcUIStackDialog stackDialog(dialog);
        int updatesLeft = kUpdatesAfterSkip;
        bool drawn = false;
        OSTime lastDraw = 0;
        while (m_streamedCinematics.IsFullScreenPlaying()) {
            // Update returns false once the map's end is requested and no pause holds it open. A
            // pause also ends the skip, since a held map would not advance the cinematic.
            if (!Update(eConfigBase::s_updateTime, false) || (m_nStateFlags & kPaused) != 0) {
                break;
            }
            // Counts down from 4 once no instance plays: four updates bring it to 0 and the fifth
            // leaves the loop. It is not refilled if another instance starts.
            if (gcStreamedCinematicQueue::GetPlayingInstance() == nullptr) {
                if (updatesLeft == 0) {
                    break;
                }
                --updatesLeft;
            }
            // The notice at once, then once a second of real time.
            const OSTime now = OSGetTime();
            if (!drawn || now - lastDraw >= OS_TIMER_CLOCK) {
                stackDialog.Draw();
                drawn = true;
                lastDraw = now;
            }
            cThread::Yield();
            // The host's end-of-run request ends this loop as it ends every frame loop.
            if (!cUpdateOS()) {
                break;
            }
        }

        // Drives loads begun by the skipped updates while the sound is still muted and the
        // notice's stack entry still exists.
        WaitForBackgroundLoad();
        eAudio::s_fMasterVolume = volume;
        eInputJoystick::s_bMasterRumbleEnabled = true;
        m_nStateFlags |= kSkipNextDraw;
    }
}
