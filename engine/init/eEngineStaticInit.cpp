#include "engine/init/eEngineStaticInit.h"

#include "core/system/cCoreStaticInit.h"
#include "engine/collision/narrow/eCollision.h"
#include "engine/init/eEngineTypes.h"
#include "engine/model/eDynamicModel.h"
#include "engine/physics/ePhysics.h"
#include "engine/platform/audio/eAudioStaticInit.h"
#include "engine/platform/media/eHomeButton.h"
#include "engine/render/debug/eGeomHelper.h"
#include "engine/render/video/eDynamicVertCache.h"
#include "engine/render/video/eRenderStaticInit.h"
#include "engine/world/eWorldStaticInit.h"
#include "engine/world/scene/eRoomLinkMgr.h"
#include "math/mOCS.h"

eGeomHelperSet* s_geomHelperBuffer = nullptr;

void eEngineStaticInit()
{
    static bool s_done = false;
    if (s_done) {
        return;
    }
    s_done = true;
    cCoreStaticInit();
    // The audio groups, the update time, the input timings and clocks, the animation timings, the light
    // direction, the remote motion state and the normal table are constant-initialised where they are
    // defined, so they hold before any of this runs.

    // Data files name classes by id: every engine class has its record before anything loads.
    eEngineTypes::RegisterAll();
    // The collision walks reach the colliders of dynamic models through these.
    eDynamicModel::InstallColliderAccess();

    // Function-local statics below are destroyed at exit in the reverse order of this construction.
    eRoomVolumeLinkMgr::Initialize();
    eRoomGeomLinkMgr::Initialize();
    mOCS::Identity();
    eCollision::InitContactFunctions();
    ePhysics::GetPool();
    static eGeomHelperSet s_helperSet;
    s_geomHelperBuffer = &s_helperSet;
    eGeomHelper::InitShapeTables();
    // The audio types and the streamer thread object.
    eAudioStaticInit();
    eDynamicVertCache::GetPool();
    // The first video hook, ahead of the render targets' and the display lists'.
    static eDynamicVertCacheVideoRegisterInit s_eDynamicVertCacheVideoRegisterInit;
    eHomeButton::GetPool();
    // The render targets' and display lists' hooks, the display lists' pool, then the device's pool.
    eRenderStaticInit();
    // The scene's groups and the camera's link to the video device.
    eWorldStaticInit();
}

namespace {
// Runs before main in every program that links the engine.
struct eEngineStaticInitRunner
{
    eEngineStaticInitRunner() { eEngineStaticInit(); }
} s_engineStaticInit;
} // namespace
