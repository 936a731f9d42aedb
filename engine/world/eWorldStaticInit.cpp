#include "engine/world/eWorldStaticInit.h"

#include "engine/collision/shapes/eHeightmapShape.h"
#include "engine/collision/shapes/eMeshShape.h"
#include "engine/collision/shapes/eShape.h"
#include "engine/render/video/eRenderStaticInit.h"
#include "engine/render/video/eVideo.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/camera/eCameraEffect.h"
#include "engine/world/camera/eLensFlare.h"
#include "engine/world/effects/eWeatherEffect.h"
#include "engine/world/effects/eWeatherEffectTemplate.h"
#include "engine/world/geometry/eBspTree.h"
#include "engine/world/geometry/eDynamicGeom.h"
#include "engine/world/geometry/eDynamicGeomTemplate.h"
#include "engine/world/scene/eDynamicFluid.h"
#include "engine/world/scene/eFluidVolume.h"
#include "engine/world/scene/eLightGrid.h"
#include "engine/world/scene/ePortal.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eRoomEnvironment.h"
#include "engine/world/scene/eRoomLinkMgr.h"
#include "engine/world/scene/eRoomSet.h"
#include "engine/world/scene/eSceneGroups.h"
#include "engine/world/scene/eSky.h"
#include "engine/world/scene/eSkyGeomTemplate.h"
#include "engine/world/scene/eStaticLight.h"
#include "engine/world/scene/eVolume.h"
#include "engine/world/static/eHeightmap.h"
#include "engine/world/static/eHeightmapTemplate.h"
#include "engine/world/static/eStaticMesh.h"
#include "engine/world/static/eStaticModel.h"
#include "engine/world/static/eStaticModelTemplate.h"

void eWorldStaticInit()
{
    static bool s_done = false;
    if (s_done) {
        return;
    }
    s_done = true;
    eRenderStaticInit();
    // Data files name classes by id: every class the scene reads is registered before anything loads.
    eCameraEffect::Type();
    eCameraEffectLayer::Type();
    eCameraEffectGeom::Type();
    eGeom::Type();
    eDynamicGeom::Type();
    eGeomTemplate::Type();
    eDynamicGeomTemplate::Type();
    eShape::Type();
    eMeshShape::Type();
    eStaticGeom::Type();
    eStaticGeomTemplate::Type();
    eStaticMesh::Type();
    eStaticModelTemplate::Type();
    eStaticModel::Type();
    eHeightmapShape::Type();
    eHeightmapTemplate::Type();
    eHeightmap::Type();
    eBspTree::Type();
    eRoomEnvironment::Type();
    eRoom::Type();
    ePortal::Type();
    eRoomSet::Type();
    eVolume::Type();
    eDynamicFluid::Type();
    eDynamicFluidTemplate::Type();
    eFluidVolume::Type();
    eLightGrid::Type();
    eLensFlareSprite::Type();
    eStaticPointLight::Type();
    eStaticSpotLight::Type();
    eStaticSurfaceLight::Type();
    eStaticSkyLight::Type();
    eStaticSunLight::Type();
    eSkyGeomTemplate::Type();
    eWeatherEffectTemplate::Type();
    eWeatherEffect::Type();
    // The scene's groups with their managed types (navigation meshes, paths and points among them).
    eSceneGroupsRegister();
    // The two fixed pools of room-link records live for the whole program.
    eRoomVolumeLinkMgr::Initialize();
    eRoomGeomLinkMgr::Initialize();
    eVideo::SetCameraInfoFunc(&eCamera::GetVideoInfo);
    // Rooms cull their environment's sky through this hook.
    eRoom::s_pSkyCull = &eSky::CullFromRoom;
}

// The engine's one static initialiser, in programs that link it (engine/init): it runs this part in its place
// in the order, so the program gets that order whichever runner comes first.
void eEngineStaticInit() __attribute__((weak));

namespace {
// Runs before main in every program that links the scene module.
struct eWorldStaticInitRunner
{
    eWorldStaticInitRunner()
    {
        if (eEngineStaticInit != nullptr) {
            eEngineStaticInit();
        } else {
            eWorldStaticInit();
        }
    }
} s_worldStaticInit;
} // namespace
