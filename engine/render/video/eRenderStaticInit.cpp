#include "engine/render/video/eRenderStaticInit.h"

#include "core/system/cCoreStaticInit.h"
#include "engine/render/material/eDynamicLightModelMtl.h"
#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/material/eMaterialGroups.h"
#include "engine/render/material/eMaterialXboxSettings.h"
#include "engine/render/material/eOnePassModelMtl.h"
#include "engine/render/material/eProjectedDynamicMtl.h"
#include "engine/render/material/eProjectedModelMtl.h"
#include "engine/render/material/eReflectionModelMtl.h"
#include "engine/render/material/eShadowFillModelMtl.h"
#include "engine/render/material/eShadowVolumeModelMtl.h"
#include "engine/render/material/eSilhouetteModelMtl.h"
#include "engine/render/material/eStandardGeomTrailMtl.h"
#include "engine/render/material/eStandardHeightmapMtl.h"
#include "engine/render/material/eStandardParticleSystemMtl.h"
#include "engine/render/material/eStandardSpriteMtl.h"
#include "engine/render/material/eStandardWeatherEffectMtl.h"
#include "engine/render/material/eTwoPassModelMtl.h"
#include "engine/render/text/eFont.h"
#include "engine/render/text/eSprite.h"
#include "engine/render/texture/eBumpOffsetMap.h"
#include "engine/render/texture/eFilteredTexture.h"
#include "engine/render/texture/eReflectionTexture.h"
#include "engine/render/texture/eTexCoordGen.h"
#include "engine/render/texture/eTextureGroup.h"
#include "engine/render/texture/eTextureMap.h"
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
    eTextureMap::Type();
    eRenderTarget::Type();
    eVirtualTexture::Type();
    eFrameBufferTexture::Type();
    eReflectionTexture::Type();
    eFilteredTexture::Type();
    eShadowVolumeTexture::Type();
    eBumpOffsetMap::Type();
    eTextureFilter::Type();
    eBlurFilter::Type();
    eSpriteFilter::Type();
    eWaterFilter::Type();
    eTexCoordGen::Type();
    eMaterial::Type();
    eMaterialGroup::Type();
    eGeomMtl::Type();
    eModelMtl::Type();
    eOnePassModelMtl::Type();
    eLightEmitModelMtl::Type();
    eTwoPassModelMtl::Type();
    eReflectionModelMtl::Type();
    eRefractionModelMtl::Type();
    eProjectedModelMtl::Type();
    eShadowVolumeModelMtl::Type();
    eExtrudedShadowVolumeModelMtl::Type();
    eShadowFillModelMtl::Type();
    eSilhouetteModelMtl::Type();
    eDynamicLightModelMtl::Type();
    eHeightmapMtl::Type();
    eStandardHeightmapMtl::Type();
    eProjectedHeightmapMtl::Type();
    eDynamicLightHeightmapMtl::Type();
    eParticleSystemMtl::Type();
    eStandardParticleSystemMtl::Type();
    eGeomTrailMtl::Type();
    eStandardGeomTrailMtl::Type();
    eWeatherEffectMtl::Type();
    eStandardWeatherEffectMtl::Type();
    eProjectedDynamicMtl::Type();
    eSpriteMtl::Type();
    eStandardSpriteMtl::Type();
    eMaterialSet::Type();
    eMaterialSetGroup::Type();
    eGeomMtlSet::Type();
    eModelMtlSet::Type();
    eSpriteMtlSet::Type();
    eSkin::Type();
    eSkinGroup::Type();
    eMaterialXboxSettings::Type();
    eSprite::Type();
    eSpriteGroup::Type();
    eFont::Type();
    eFontGroup::Type();
}

// The engine's one static initialiser, in programs that link it (engine/init): it runs this part in its place
// in the order, so the program gets that order whichever runner comes first.
void eEngineStaticInit() __attribute__((weak));

namespace {
// Runs before main in every program that links the renderer.
struct eRenderStaticInitRunner
{
    eRenderStaticInitRunner()
    {
        if (eEngineStaticInit != nullptr) {
            eEngineStaticInit();
        } else {
            eRenderStaticInit();
        }
    }
} s_renderStaticInit;
} // namespace
