#include "engine/world/eWorldStaticInit.h"

#include "engine/render/video/eRenderStaticInit.h"
#include "engine/render/video/eVideo.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/camera/eCameraEffect.h"
#include "engine/world/geometry/eBspTree.h"
#include "engine/world/geometry/eDynamicGeom.h"
#include "engine/world/geometry/eDynamicGeomTemplate.h"
#include "engine/world/geometry/eShape.h"
#include "engine/world/scene/eRoomEnvironment.h"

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
    eGeom::Type();
    eDynamicGeom::Type();
    eGeomTemplate::Type();
    eDynamicGeomTemplate::Type();
    eShape::Type();
    eBspTree::Type();
    eRoomEnvironment::Type();
    eVideo::SetCameraInfoFunc(&eCamera::GetVideoInfo);
}

namespace {
struct eWorldStaticInitRunner
{
    eWorldStaticInitRunner() { eWorldStaticInit(); }
} s_worldStaticInit;
} // namespace
