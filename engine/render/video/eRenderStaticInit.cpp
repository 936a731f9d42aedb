#include "engine/render/video/eRenderStaticInit.h"

#include "core/system/cCoreStaticInit.h"
#include "engine/render/video/eDisplayList.h"
#include "engine/render/video/eDisplayListVideoRegisterInit.h"
#include "engine/render/video/eRenderTargetVideoRegisterInit.h"
#include "engine/render/video/eVideoPlatform.h"

void eRenderStaticInit()
{
    static bool s_done = false;
    if (s_done) {
        return;
    }
    s_done = true;
    // The core's pools come first in the pool list.
    cCoreStaticInit();
    // The video objects in their order: the render targets' flip hook, the dynamic display lists' pool and
    // hook (the two lists themselves need no construction), then the device's pool.
    static eRenderTargetVideoRegisterInit s_eRenderTargetVideoRegisterInit;
    eDisplayList::GetPool();
    static eDisplayListVideoRegisterInit s_eDisplayListVideoRegisterInit;
    eVideoPlatform::GetPool();
}

namespace {
// Runs before main in every program that links the renderer.
struct eRenderStaticInitRunner
{
    eRenderStaticInitRunner() { eRenderStaticInit(); }
} s_renderStaticInit;
} // namespace
