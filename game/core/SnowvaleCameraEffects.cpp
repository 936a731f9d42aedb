/*
 * Draws one camera effect through a chain of five objects loaded from files: a texture map, a
 * render target, a filtered texture, a sprite material and the effect. The first frame loads them
 * in that order into pools held by one heap block and links them by handles. Later calls reuse the
 * block, cull the effect into a fresh bin list, draw it and add to the counters. The last frame
 * prints the counters and deletes the block, so the calls must run from frame 0 up to frames - 1.
 */
#include "game/core/SnowvaleCameraEffects.h"

#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/text/cStr.h"
#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/texture/eFilteredTexture.h"
#include "engine/render/texture/eTextureMap.h"
#include "engine/render/video/eGraphicsData.h"
#include "engine/render/video/eVideo.h"
#include "engine/render/video/eVideoPlatform.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/camera/eCameraEffect.h"
#include "engine/world/scene/eCameraBins.h"
#include "game/core/SnowvaleObjects.h"
#include "tools/sampledisc/SampleCameraEffects.h"
#include "tools/sampledisc/SampleTextures.h"

#include <cstdio>
#include <memory>

namespace {

struct CameraEffects
{
    // Both pools are members, so they outlive the objects made from them as long as those objects
    // are deleted before this struct.
    cDynamicMemPool graphics{"Sample Effect Graphics", 0x8000, 0};
    cDynamicMemPool loading{"Sample Camera Effects", 0x8000, 0};
    eTextureMap* map = nullptr;
    eRenderTarget* target = nullptr;
    eFilteredTexture* blur = nullptr;
    eSpriteMtl* sprite = nullptr;
    eCameraEffect* effect = nullptr;
    eCamera camera;
    int records = 0;
    int blurs = 0;
    int drawnFrames = 0;
};

CameraEffects* g_effects = nullptr;
// Set when loading fails, so that a later frame 0 does not try the files again.
bool g_failed = false;

cObject* LoadFile(CameraEffects& e, const cType* type, const snowsample::Guid& guid)
{
    return SnowvaleLoadOwnFile(type, cGUID(guid.high, guid.low), &e.loading,
                               "snowvale: no memory for the sample camera effect");
}

void Free()
{
    // Null means nothing was loaded or it has been freed already, so a second call does nothing.
    if (g_effects == nullptr) {
        return;
    }
    eMaterial::Flip();
    // The four texture bindings are cleared while the textures still exist, so none is left
    // pointing at a deleted one.
    eVideoPlatform::SetTextures(nullptr, nullptr, nullptr, nullptr);
    // Deletion runs in reverse load order, users before what they use. After a partial load the
    // members not reached are still null, and deleting null does nothing. The struct goes last
    // because its pools hold the objects' memory.
    delete g_effects->effect;
    delete g_effects->sprite;
    delete g_effects->blur;
    delete g_effects->target;
    delete g_effects->map;
    delete g_effects;
    g_effects = nullptr;
}

bool Load()
{
    // The global is set before the first file is read, so that Free can clean up a load that stops
    // halfway.
    g_effects = new CameraEffects;
    CameraEffects& e = *g_effects;
    // The graphics pool is attached to the loading pool under this key, so it must be set before
    // the first LoadFile call.
    e.loading.SetValue(eGraphicsData::kPoolKey, &e.graphics);
    e.map = dcast<eTextureMap*>(LoadFile(e, eTextureMap::Type(), snowsample::kSnowTexture));
    // Each step runs only if the one before it gave an object of the right class. A missing
    // target, for example, leaves blur, sprite and effect null, and the single test of the effect
    // below catches it.
    e.target = e.map != nullptr ? dcast<eRenderTarget*>(LoadFile(e, eRenderTarget::Type(), snowsample::kHazeTarget))
                                : nullptr;
    e.blur = e.target != nullptr
                 ? dcast<eFilteredTexture*>(LoadFile(e, eFilteredTexture::Type(), snowsample::kHazeBlur))
                 : nullptr;
    e.sprite = e.blur != nullptr ? dcast<eSpriteMtl*>(LoadFile(e, cType::FromId(snowsample::kStandardSpriteMtlId),
                                                                 snowsample::kHazeSprite))
                                 : nullptr;
    e.effect = e.sprite != nullptr
                   ? dcast<eCameraEffect*>(LoadFile(e, eCameraEffect::Type(), snowsample::kHazeEffect))
                   : nullptr;
    // A non-null effect implies that the blur loaded too, so its filters can be read here. The
    // first layer and first filter must exist because they are written to below.
    if (e.effect == nullptr || e.effect->m_layers.GetSize() < 1 || e.effect->m_layers[0] == nullptr ||
        e.blur->m_filters.GetSize() < 1 || e.blur->m_filters[0] == nullptr) {
        Free();
        return false;
    }
    // The files' references are empty: the objects are joined up here.
    e.blur->m_target = cHandleT<eRenderTarget>(e.target);
    e.blur->m_filters[0]->m_source = cHandleT<eTexture>(e.map);
    e.sprite->m_textures[0] = cHandleT<eTexture>(e.blur);
    e.effect->m_layers[0]->m_material = cHandleT<eMaterial>(e.sprite);
    // The camera's first permanent slot holds the effect, which is how Cull finds it.
    e.camera.m_effects.m_permanent[0] = cHandleT<eCameraEffect>(e.effect);
    return true;
}

} // namespace

void SnowvaleCameraEffectFrame(int frame, int frames)
{
    if (frame == 0 && g_effects == nullptr && !g_failed) {
        g_failed = !Load();
    }
    if (g_effects == nullptr) {
        return;
    }
    CameraEffects& e = *g_effects;
    int w = 0;
    int h = 0;
    eVideo::GetVirtualWidthHeight(&w, &h);
    eVideo::SetFullscreenViewport(eViewport{0, 0, w, h});
    // The list is too large for the stack of every host.
    auto bins = std::make_unique<eCameraBins>(0x81, nullptr);
    bins->AddBinCamera(e.camera);
    e.camera.m_effects.Cull(0, e.camera, bins.get());
    e.records += bins->GetCount();
    // The number is taken before drawing, so the comparison below uses the value in force when the
    // draw began.
    const unsigned int stamp = eRenderTarget::s_nMagicNum;
    bins->Draw(true);
    // A blur counts when the target carries this draw's number and names the blur as its owner. A
    // target left over from an earlier frame fails the first test.
    e.blurs += e.target->m_nStamp == stamp && e.target->m_owner.Get() == e.blur ? 1 : 0;
    e.drawnFrames += bins->GetCount() > 0 ? 1 : 0;
    // With frames at 3, this runs in the call for frame 2.
    if (frame == frames - 1) {
        std::printf("  camera effect: \"%s\" (%d layer, sprite material \"%s\" over filtered texture \"%s\", blur "
                    "of \"%s\" into %d x %d target \"%s\"): %d records in %d of %d frames, the blur ran %d times\n",
                    e.effect->GetName().Get(), e.effect->m_layers.GetSize(), e.sprite->GetName().Get(),
                    e.blur->GetName().Get(), e.map->GetName().Get(), e.target->m_nWidth, e.target->m_nHeight,
                    e.target->GetName().Get(), e.records, e.drawnFrames, frames, e.blurs);
        Free();
    }
}
