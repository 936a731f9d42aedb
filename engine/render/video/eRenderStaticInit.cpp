#include "engine/render/video/eRenderStaticInit.h"

#include "core/system/cCoreStaticInit.h"
#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/material/eMaterialGroups.h"
#include "engine/render/material/eMaterialXboxSettings.h"
#include "engine/render/texture/eBumpOffsetMap.h"
#include "engine/render/texture/eFilteredTexture.h"
#include "engine/render/texture/eReflectionTexture.h"
#include "engine/render/texture/eTexCoordGen.h"
#include "engine/render/texture/eTextureGroup.h"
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
    eRegisterRenderTypes();
}

void eRegisterRenderTypes()
{
    // Data files name classes by id: every class the renderer reads is registered before anything loads.
    eTexture::Type();
    eTextureGroup::Type();
    eRenderTarget::Type();
    eVirtualTexture::Type();
    eFrameBufferTexture::Type();
    eReflectionTexture::Type();
    eFilteredTexture::Type();
    eShadowVolumeTexture::Type();
    eBumpOffsetMap::Type();
    eTextureFilter::Type();
    eBlurFilter::Type();
    eTexCoordGen::Type();
    eMaterial::Type();
    eMaterialGroup::Type();
    eGeomMtl::Type();
    eModelMtl::Type();
    eHeightmapMtl::Type();
    eParticleSystemMtl::Type();
    eGeomTrailMtl::Type();
    eWeatherEffectMtl::Type();
    eSpriteMtl::Type();
    eMaterialSet::Type();
    eMaterialSetGroup::Type();
    eGeomMtlSet::Type();
    eModelMtlSet::Type();
    eSpriteMtlSet::Type();
    eSkin::Type();
    eSkinGroup::Type();
    eMaterialXboxSettings::Type();
}

namespace {
// Runs before main in every program that links the renderer.
struct eRenderStaticInitRunner
{
    eRenderStaticInitRunner() { eRenderStaticInit(); }
} s_renderStaticInit;
} // namespace
