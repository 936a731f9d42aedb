#include "game/ui/managers/gcViewport.h"

#include "engine/render/video/eVideo.h"
#include "engine/world/camera/eCameraEffectMgr.h"
#include "engine/world/scene/eStaticLight.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/ui/managers/gcUI.h"
#include "platform/os/StandInRecord.h"

gcViewport gcViewport::s_viewports[kNumViewports];
bool gcViewport::s_bInitialized = false;
bool gcViewport::s_bFullscreen = true;
int gcViewport::s_nResets = 0;
int gcViewport::s_nMouseDraws = 0;
int gcViewport::s_nClears = 0;
int gcViewport::s_nMapEnds = 0;

void gcViewport::Initialize()
{
    for (gcViewport& viewport : s_viewports) {
        viewport = gcViewport();
    }
    s_bInitialized = true;
    ResetAll();
}

void gcViewport::ResetAll()
{
    for (gcViewport& viewport : s_viewports) {
        viewport.m_bPaused = false;
        viewport.m_gameCamera.Reset();
    }
    ++s_nResets;
}

gcViewport* gcViewport::Get(const gcEntity* entity)
{
    for (gcViewport& viewport : s_viewports) {
        if (viewport.m_bActive && viewport.m_gameCamera.IsFollowing(entity)) {
            return &viewport;
        }
    }
    return nullptr;
}

void gcViewport::UpdateAll(cTimeValue time)
{
    for (gcViewport& viewport : s_viewports) {
        ++viewport.m_nUpdates;
        viewport.m_lastUpdateTime = time;
        if (!viewport.m_bActive || static_cast<int>(time) <= 0) {
            continue;
        }
        gcCamera& camera = viewport.m_gameCamera;
        eCamera& view = viewport.GetCamera();
        // The free-look owns the view while it runs; the snap waits for the camera's own update.
        if (camera.HandlePausedState()) {
            continue;
        }
        const eRoom* room = view.m_pRoom;
        camera.UpdateMotion(time);
        camera.UpdateEnvironment(time, view.m_pRoom != room);
        view.m_effects.Update(time);
        const float dt = static_cast<float>(static_cast<int>(time)) * cTimeValue::SECONDS_PER_TICK;
        if (camera.m_bOrtho) {
            camera.m_orthoSize.Update(dt, 1.0f / dt);
            view.SetOrtho(camera.m_orthoSize.current);
        } else {
            camera.m_fieldOfView.Update(dt, 1.0f / dt);
            float nearDist, farDist, left, right, top, bottom;
            view.m_frustum.GetPerspective(&nearDist, &farDist, &left, &right, &top, &bottom);
            view.SetFOV(camera.m_fieldOfView.current, nearDist, farDist);
        }
        view.Update(time);
        camera.GetUI().Update(time);
        camera.m_bSnap = false;
    }
}

void gcViewport::OnEntitySnapped(const gcEntity* entity)
{
    if (gcViewport* viewport = Get(entity)) {
        viewport->m_gameCamera.OnEntitySnapped();
    }
}

void gcViewport::Draw()
{
    // While a map runs, its sun's lens flare lies over each active view. While the loader thread makes a new map
    // (the loading screen's frames), the current map is the loader's, and no view looks at it.
    const gcBackgroundLoader* loader = gcBackgroundLoader::GetIfCreated();
    const bool mapLoading = loader != nullptr && loader->IsRunning() && !loader->GetMapJob().IsNull();
    const gcMap* map = mapLoading ? nullptr : gcMap::Get();
    const eStaticSunLight* sun =
        map != nullptr && (map->GetStateFlags() & gcMap::kRunning) != 0 ? map->m_sunLight.Get() : nullptr;
    for (gcViewport& viewport : s_viewports) {
        ++viewport.m_nDraws;
        if (!viewport.m_bActive) {
            continue;
        }
        eVideo::SetViewport(&viewport.GetCamera().m_viewport);
        eCamera ortho;
        ortho.MakeOrtho(&viewport.GetCamera());
        eVideo::SetCamera(ortho);
        if (sun != nullptr) {
            sun->DrawLensFlare(map->GetWorld(), viewport.GetCamera(), ortho);
        }
    }
    DrawMouse();
}

void gcViewport::DrawMouse()
{
    ++s_nMouseDraws;
}

// The viewports have no interfaces of their own yet: the full-screen interface is the one that can
// hold a pausing dialog.
gcUIDialog* gcViewport::GetPausingDialog()
{
    return gcUI::s_fullscreenUI.GetPausingDialog();
}

void gcViewport::AddToWorld(eWorld* world)
{
    const gcGame* game = gcGame::s_pGame;
    const int effects = game != nullptr ? game->GetCameraEffects().GetSize() : 0;
    for (gcViewport& viewport : s_viewports) {
        viewport.m_pWorld = world;
        eCamera& camera = viewport.GetCamera();
        camera.m_pWorld = world;
        camera.m_pRoom = nullptr;
        // The game's camera effects show in every view.
        for (int i = 0; i < eCameraEffectMgr::kPermanentCount; ++i) {
            camera.m_effects.m_permanent[i] = i < effects ? game->GetCameraEffects()[i] : cHandleT<eCameraEffect>();
        }
    }
}

void gcViewport::OnMemPoolResetAll(const cMemPool*, unsigned int) {}

void gcViewport::MemoryCardReplicateDynamic(gcReplicationVisitor&)
{
    platform::RecordCall("gcViewport::MemoryCardReplicateDynamic");
}

void gcViewport::MemCardReplicate(gcReplicationVisitor&)
{
    platform::RecordCall("gcViewport::MemCardReplicate");
}

void gcViewport::CloseAllDialogs()
{
    platform::RecordCall("gcViewport::CloseAllDialogs");
}

void gcViewport::Clear()
{
    ++s_nClears;
}

int gcViewport::GetListeners(mOCS* frames, int max)
{
    int count = 0;
    for (const gcViewport& viewport : s_viewports) {
        if (count >= max) {
            break;
        }
        if (viewport.m_bActive) {
            frames[count++] = viewport.GetCamera().m_cameraToWorld;
        }
    }
    return count;
}

void gcViewport::OnMapEnded()
{
    ++s_nMapEnds;
}
