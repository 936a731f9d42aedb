// gcViewport: the five viewports' record, configurations, update, listeners, dialogs and capture. Drawing is in
// gcViewportDraw.cpp.

#include "game/ui/managers/gcViewport.h"

#include "core/files/cReadBlock.h"
#include "core/objects/cObject.h"
#include "engine/world/camera/eCameraEffectMgr.h"
#include "engine/world/scene/eRoom.h"
#include "engine/render/video/eVideo.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcMap.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUI.h"
#include "net/gcNetGame.h"

GC_DEFINE_GAME_TYPE(gcViewport, 238)

gcViewport gcViewport::s_viewports[kNumViewports];
int gcViewport::s_curConfig = kConfigSingle;
int gcViewport::s_prevConfig = kConfigSingle;
bool gcViewport::s_bInitialized = false;
bool gcViewport::s_bFullscreen = true;
int gcViewport::s_nResets = 0;
int gcViewport::s_nMouseDraws = 0;
int gcViewport::s_nClears = 0;
int gcViewport::s_nMapEnds = 0;

namespace {

// The current map's paused bit: a pausing dialog holds the world, and the cameras with it. A region, object or
// streamed-cinematic load in play leaves them moving. Without a map (the loader's thread is building the next one)
// there is nothing to follow while the thread runs, and they hold.
bool MapPaused()
{
    if (const gcMap* map = gcMap::Get()) {
        return (map->GetStateFlags() & gcMap::kPaused) != 0;
    }
    // With neither a map nor a running loader the result is false, and the cameras move.
    const gcBackgroundLoader* loader = gcBackgroundLoader::GetIfCreated();
    return loader != nullptr && loader->IsRunning();
}

} // namespace

gcViewport::gcViewport(cBase* owner) : cBase(owner)
{
    m_gameCamera.GetUI().SetOwner(this);
}

gcViewport& gcViewport::operator=(const gcViewport& other)
{
    // The update and draw counters and the last update time are not copied, which is why
    // Initialize sets them itself.
    if (&other != this) {
        m_gameCamera = other.m_gameCamera;
        m_bActive = other.m_bActive;
        m_bListener = other.m_bListener;
        m_bDrawWorld = other.m_bDrawWorld;
    }
    return *this;
}

bool gcViewport::Read(cFile& file, cMemPool*)
{
    // A block of version 1 holds no fields to read; another version fails.
    cReadBlock block(file, 1);
    return block.CheckVersion(1);
}

void gcViewport::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

// ---- The five viewports ----

bool gcViewport::Initialize()
{
    for (gcViewport& viewport : s_viewports) {
        viewport = gcViewport();
        viewport.m_nUpdates = 0;
        viewport.m_lastUpdateTime = 0;
        viewport.m_nDraws = 0;
    }
    s_bInitialized = true;
    // Runs last because the assignments above would undo the flags and rectangles it sets.
    ResetAll();
    return true;
}

void gcViewport::ResetAll()
{
    for (gcViewport& viewport : s_viewports) {
        viewport.m_gameCamera.Reset();
        viewport.m_bListener = true;
        // Every view looks into the world again, also one a script switched off on the map before.
        viewport.m_bDrawWorld = true;
    }
    // SetConfiguration below switches only the first kNumLaidOut viewports, so this one is turned
    // off here.
    s_viewports[kTargetViewport].m_bActive = false;
    gcUI::s_fullscreenUI.GetLetterboxFader().Reset();
    gcUI::s_fullscreenUI.GetScreenFader().Reset();
    // Must come before SetConfiguration, which overwrites s_curConfig.
    s_prevConfig = s_curConfig;
    SetConfiguration(kConfigSingle);
    s_bFullscreen = true;
    ++s_nResets;
}

// Writes rect and returns true for a known layout; an unknown one leaves rect untouched and
// returns false.
bool gcViewport::GetConfigurationRect(int config, int index, int width, int height, eViewport* rect)
{
    const int w = width;
    const int h = height;
    const int third = w / 3;
    // The last view of the column takes the rounding remainder: at a height of 100 the three are
    // 33, 33 and 34 high, starting at 0, 33 and 66.
    const int m = (h - h / 3) / 2;
    switch (config) {
    case kConfigSingle:
        *rect = eViewport{0, 0, w, h};
        return true;
    case kConfigStacked:
        *rect = (index & 1) == 0 ? eViewport{0, 0, w, h / 2} : eViewport{0, h / 2, w, h / 2};
        return true;
    case kConfigSideBySide:
        *rect = (index & 1) == 0 ? eViewport{0, 0, w / 2, h} : eViewport{w / 2, 0, w / 2, h};
        return true;
    // Bit 0 of index picks the column and index < 2 the upper row, so view 2 starts at (0, h / 2).
    case kConfigQuarters:
        *rect = eViewport{(index & 1) == 0 ? 0 : w / 2, index < 2 ? 0 : h / 2, w / 2, h / 2};
        return true;
    case kConfigOneAndThree: {
        const eViewport rects[kNumLaidOut] = {{0, 0, w - third, h},
                                              {w - third, 0, third, h / 3},
                                              {w - third, h / 3, third, m},
                                              {w - third, h / 3 + m, third, h - (h / 3 + m)}};
        *rect = rects[index & 3];
        return true;
    }
    default:
        return false;
    }
}

void gcViewport::SetConfiguration(int config)
{
    // Indexed by configuration, so the order must follow the kConfig values.
    static constexpr int kViews[kNumConfigs] = {1, 2, 2, 4, 4};
    s_curConfig = config;
    const bool known = config >= 0 && config < kNumConfigs;
    // An unknown configuration gives 0 views: the laid-out viewports go inactive and keep their
    // old rectangles.
    const int views = known ? kViews[config] : 0;
    int width = 0;
    int height = 0;
    eVideo::GetMaxWidthHeight(&width, &height);

    // Projected shadows cost too much with several views or a network game.
    const bool network = (gcNetGame::s_nFlags & gcNetGame::kFlagActive) != 0;
    if (views > 1 || network) {
        eCamera::s_nRenderFlags &= ~eCamera::kRenderShadows;
    } else {
        eCamera::s_nRenderFlags |= eCamera::kRenderShadows;
    }
    for (int i = 0; i < kNumLaidOut; ++i) {
        gcViewport& viewport = s_viewports[i];
        viewport.m_bActive = i < views;
        eViewport rect;
        // Inactive viewports get a rectangle too: in the stacked layout view 2 gets the same half
        // as view 0.
        if (GetConfigurationRect(config, i, width, height, &rect)) {
            viewport.GetCamera().SetViewport(&rect, true);
        }
    }
    s_bFullscreen = views <= 1;
}

// For an active viewport the camera moves first, then come its effects, projection and interface;
// the full-screen interface follows after the loop. A paused map holds motion and environment,
// while effects and projection go on.
void gcViewport::UpdateAll(cTimeValue time)
{
    const bool mapPaused = MapPaused();
    for (gcViewport& viewport : s_viewports) {
        ++viewport.m_nUpdates;
        viewport.m_lastUpdateTime = time;
        // A time of at least 1 tick also keeps dt above 0 for the divisions by dt below.
        if (!viewport.m_bActive || static_cast<int>(time) < 1) {
            continue;
        }
        gcCamera& camera = viewport.m_gameCamera;
        eCamera& view = viewport.GetCamera();
        // The free-look owns the view while it runs; the snap waits for the camera's own update.
        if (camera.HandlePausedState()) {
            continue;
        }
        if (!mapPaused) {
            // Remembered before UpdateMotion, which can change the room; UpdateEnvironment is then
            // told whether it did.
            const eRoom* room = view.m_pRoom;
            camera.UpdateMotion(time);
            camera.UpdateEnvironment(time, view.m_pRoom != room);
        }
        view.m_effects.Update(time);
        // The projection follows its target through the camera's smoothing.
        const float dt = static_cast<float>(static_cast<int>(time)) * cTimeValue::SECONDS_PER_TICK;
        if (camera.m_bOrtho) {
            camera.m_orthoSize.Update(dt, 1.0f / dt);
            view.SetOrtho(camera.m_orthoSize.current);
        } else {
            camera.m_fieldOfView.Update(dt, 1.0f / dt);
            float nearDist, farDist, left, right, top, bottom;
            // Near and far are read back from the frustum so that SetFOV changes the angle alone.
            view.m_frustum.GetPerspective(&nearDist, &farDist, &left, &right, &top, &bottom);
            view.SetFOV(camera.m_fieldOfView.current, nearDist, farDist);
        }
        // Follows the projection change, so the view is updated with this frame's field of view or
        // size.
        view.Update(time);
        camera.GetUI().Update(time);
        camera.m_bSnap = false;
    }
    // The first viewport's paused state decides for the full-screen interface, which is updated
    // even when time is 0.
    if (!s_viewports[0].IsPaused()) {
        gcUI::s_fullscreenUI.Update(time);
    }
}

void gcViewport::OnEntitySnapped(const gcEntity* entity)
{
    if (gcViewport* viewport = Get(entity)) {
        viewport->m_gameCamera.OnEntitySnapped();
    }
}

// Fills frames in viewport order and returns how many were written, at most max; frames needs room
// for that many.
int gcViewport::GetListeners(mOCS* frames, int max)
{
    int count = 0;
    for (const gcViewport& viewport : s_viewports) {
        if (count >= max) {
            break;
        }
        if (viewport.m_bActive && viewport.m_bListener) {
            frames[count++] = viewport.GetCamera().m_cameraToWorld;
        }
    }
    return count;
}

// When several active views follow the entity, the lowest index wins; null when none does.
gcViewport* gcViewport::Get(const gcEntity* entity)
{
    for (gcViewport& viewport : s_viewports) {
        if (viewport.m_bActive && viewport.m_gameCamera.IsFollowing(entity)) {
            return &viewport;
        }
    }
    return nullptr;
}

gcViewport* gcViewport::Get(int index)
{
    return index >= 0 && index < kNumViewports ? &s_viewports[index] : nullptr;
}

void gcViewport::AddToWorld(eWorld* world)
{
    const gcGame* game = gcGame::s_pGame;
    // Without a game the count is 0, so the loop below never touches the null pointer.
    const int effects = game != nullptr ? game->GetCameraEffects().GetSize() : 0;
    for (gcViewport& viewport : s_viewports) {
        eCamera& camera = viewport.GetCamera();
        camera.m_pWorld = world;
        // A room kept from the previous world would not belong to this one.
        camera.m_pRoom = nullptr;
        // The camera holds four: a longer list of the game's is cut there.
        for (int i = 0; i < eCameraEffectMgr::kPermanentCount; ++i) {
            // Slots past the end of the list are emptied: with two effects, the rest get empty
            // handles and nothing set earlier remains in them.
            camera.m_effects.m_permanent[i] = i < effects ? game->GetCameraEffects()[i] : cHandleT<eCameraEffect>();
        }
    }
}

void gcViewport::OnWorldDeleted(const eWorld* world)
{
    if (world == nullptr) {
        return;
    }
    for (gcViewport& viewport : s_viewports) {
        eCamera& camera = viewport.GetCamera();
        if (camera.m_pWorld == world) {
            camera.m_pWorld = nullptr;
            camera.m_pRoom = nullptr;
        }
    }
}

// ---- Dialogs ----

void gcViewport::CloseAllDialogs()
{
    for (gcViewport& viewport : s_viewports) {
        viewport.GetUI().CloseAllDialogs();
    }
    gcUI::s_fullscreenUI.CloseAllDialogs();
}

// The full-screen interface is asked first, so its dialog wins over a viewport's. Inactive
// viewports are asked as well.
gcUIDialog* gcViewport::GetPausingDialog()
{
    if (gcUIDialog* dialog = gcUI::s_fullscreenUI.GetPausingDialog()) {
        return dialog;
    }
    for (gcViewport& viewport : s_viewports) {
        if (gcUIDialog* dialog = viewport.GetUI().GetPausingDialog()) {
            return dialog;
        }
    }
    return nullptr;
}

void gcViewport::OnMapEnded()
{
    ++s_nMapEnds;
    // Open dialogs are closed first; the instances still waiting in the queues need their own
    // call.
    CloseAllDialogs();
    for (gcViewport& viewport : s_viewports) {
        viewport.GetUI().FreeQueuedDialogs();
    }
    gcUI::s_fullscreenUI.FreeQueuedDialogs();
}

void gcViewport::OnMemPoolResetAll(const cMemPool* pool, unsigned int mask)
{
    gcUI::s_fullscreenUI.OnMemPoolReset(pool, mask);
    for (gcViewport& viewport : s_viewports) {
        eCamera& camera = viewport.GetCamera();
        // The room is a plain pointer and would dangle once its pool goes. The world pointer is
        // left to OnWorldDeleted.
        if (cObject::WillBeDeleted(camera.m_pRoom, pool, mask)) {
            camera.m_pRoom = nullptr;
        }
        viewport.GetUI().OnMemPoolReset(pool, mask);
    }
}

// ---- Capture ----

void gcViewport::MemoryCardReplicateDynamic(gcReplicationVisitor& visitor)
{
    gcUI::s_fullscreenUI.MemoryCardReplicateDynamic(visitor);
    for (gcViewport& viewport : s_viewports) {
        viewport.GetUI().MemoryCardReplicateDynamic(visitor);
    }
}

void gcViewport::MemCardReplicate(gcReplicationVisitor& visitor)
{
    // Writing wins when both modes are set with their streams, and without a matching stream
    // nothing is moved.
    const bool writing = (visitor.m_nMode & gcReplicationVisitor::kWrite) != 0 && visitor.m_pOutStream != nullptr;
    const bool reading =
        !writing && (visitor.m_nMode & gcReplicationVisitor::kRead) != 0 && visitor.m_pInStream != nullptr;
    if (writing) {
        // gcUI's Write and Read transfer nothing, so the stream begins with the first camera's
        // record.
        gcUI::s_fullscreenUI.Write(*visitor.m_pOutStream);
    } else if (reading) {
        gcUI::s_fullscreenUI.Read(*visitor.m_pInStream);
    }
    // Each camera's record ends with its interface's dialogs.
    for (gcViewport& viewport : s_viewports) {
        // Inactive viewports are included, so the number of records does not depend on the layout.
        // Reading must go in the same order as writing.
        if (writing) {
            viewport.m_gameCamera.Write(*visitor.m_pOutStream);
        } else if (reading) {
            viewport.m_gameCamera.Read(*visitor.m_pInStream);
        }
    }
}
