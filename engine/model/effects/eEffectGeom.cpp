/*
 * Effect geometries share one cull path: Cull tests the render flags, takes the pass through
 * BeginCull and hands over to the derived class's CullEffect, which can queue its record with the
 * helpers here. When that record is drawn, an effect can load projection matrices or redraw part
 * of the world through RedrawWorldInside. Such a redraw is a second world cull with override
 * materials, which BeginCull refuses for effects, so an effect's redraw does not queue effects
 * again.
 */
#include "engine/model/effects/eEffectGeom.h"

#include "core/files/cReadBlock.h"
#include "engine/model/effects/eGeomEffectUtil.h"
#include "engine/render/material/eGeomMtl.h"
#include "engine/render/video/eVideoPlatform.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/scene/eWorld.h"
#include "math/mFrustum.h"
#include "math/mMatrix4.h"

namespace {

// Effects stay out of bins that take layer 0x08.
constexpr unsigned int kBinsWithoutEffects = 0x08;

} // namespace

bool eEffectGeom::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<eDynamicGeom>(this, pool, 1) && block.Finish();
}

void eEffectGeom::Update(cTimeValue)
{
    if ((m_nGeomFlags & kGeomNeedsUpdate) != 0) {
        UpdateLocalToWorld();
    }
}

void eEffectGeom::Cull(unsigned int cullId, const eCamera& camera, const mFrustum&, eCameraBins* bins, unsigned int,
                       int overrideCount, const cHandleT<eMaterial>* overrides, float opacity) const
{
    const unsigned int renderFlag = GetRenderFlag();
    // An effect with flag 0 skips the bins test too. A hidden effect returns before BeginCull, so
    // the pass is not marked as taken.
    if (renderFlag != 0 && !IsShownBy(renderFlag, bins)) {
        return;
    }
    if (!BeginCull(cullId, overrideCount, overrides)) {
        return;
    }
    CullEffect(camera, bins, opacity);
}

bool eEffectGeom::IsShownBy(unsigned int renderFlag, const eCameraBins* bins)
{
    // The render flags are static, so they hold for all cameras alike. An effect with flag 0x20
    // shows under flags 0x30 but not under 0x10.
    return (eCamera::s_nRenderFlags & renderFlag) != 0 && (bins->GetGeomCullFlags() & kBinsWithoutEffects) == 0;
}

bool eEffectGeom::BeginCull(unsigned int cullId, int overrideCount, const cHandleT<eMaterial>* overrides) const
{
    // TakeCull comes first so that a pass with overrides is marked as well; behind the other tests
    // it would be skipped for those passes.
    return TakeCull(cullId) && overrideCount == 0 && overrides == nullptr;
}

eDrawInfo* eEffectGeom::AddDepthRecord(const eGeomMtl* material, const eVertexShader* shader, unsigned int cullFlags,
                                       unsigned short drawFlags, const eCamera& camera, eCameraBins* bins,
                                       float opacity) const
{
    const float o = GetOpacity(camera, opacity);
    if (o == 0.0f) {
        return nullptr;
    }
    const mOCS& frame = GetLocalToWorld();
    // Distance is measured to the frame's origin, not to the nearest part of the effect, so a long
    // effect sorts by where it starts.
    const float depth = camera.IsOrtho() ? 0.0f : camera.m_cameraToWorld.origin.Distance(frame.origin);
    return bins->AddDrawInfo(material, shader, cullFlags, drawFlags, &camera, this, 0, depth, o, 1.0f);
}

void eEffectGeom::AddMaterialRecord(const eGeomMtl* material, const eCamera& camera, eCameraBins* bins,
                                    float opacity) const
{
    AddDepthRecord(material, material->m_pVertexShader, material->m_nPassMask, eDrawInfo::kFlagDepthSort, camera, bins,
                   opacity);
}

void eEffectGeom::CullStrip(const cHandleT<eMaterial>* material, const eCamera& camera, eCameraBins* bins,
                            float opacity) const
{
    if (material == nullptr) {
        return;
    }
    const eGeomMtl* geomMtl = eGeomEffectUtil::GetGeomMtl(*material);
    if (geomMtl != nullptr) {
        AddMaterialRecord(geomMtl, camera, bins, opacity);
    }
}

void eEffectGeom::TakeBounds(const mBox& box)
{
    const float radius = eGeomEffectUtil::BoundingRadius(box, GetLocalToWorld().origin);
    // An equal radius leaves the flag alone, so a steady effect does not ask to be placed again
    // every frame.
    if (radius != m_fRadius) {
        m_fRadius = radius;
        SetGeomFlagsOnOff(kGeomNeedsUpdate, 0);
    }
    GetLocalToWorld();
}

void eEffectGeom::LoadProjection(const eCamera& camera, const mFrustum& volume, bool orthographic, float nearDist,
                                 float farDist) const
{
    const mOCS& frame = GetLocalToWorld();
    const mOCS& view = camera.m_cameraToWorld;
    mMatrix4 projection;
    mMatrix4 second;
    mMatrix4 clip;
    // The call also fills a second matrix, which is not loaded here.
    eCamera::MakeTextureProjectionMatrix(&projection, &second, view, frame, volume, orthographic);
    eCamera::MakeClipMatrix(&clip, view, frame, volume, nearDist, farDist);
    eVideoPlatform::SetTextureMatrixType(0, GX_TG_MTX3x4, GX_TG_POS, GX_TEXMTX0);
    eVideoPlatform::SetTextureMatrixType(1, GX_TG_MTX3x4, GX_TG_POS, GX_TEXMTX1);
    eVideoPlatform::SetTextureProjectionMatrix(projection);
    eVideoPlatform::SetTextureClipMatrix(clip);
}

void eEffectGeom::RedrawWorldInside(const eCamera& camera, const mFrustum& volume, unsigned short binsMask,
                                    const cArray<cHandleT<eMaterial>>& materials, float opacity) const
{
    eCameraBins bins(binsMask, nullptr);
    if (m_pWorld != nullptr) {
        const mOCS& frame = GetLocalToWorld();
        mFrustum world;
        // The planes go from the geometry's own space to world space, where the world's cull tests
        // them.
        for (int i = 0; i < mFrustum::kPlaneCount; ++i) {
            world.planes[i].Xform(volume.planes[i], frame);
        }
        // The material list travels as overrides; a count other than 0 is what makes BeginCull
        // turn effects away, including the one now drawing.
        m_pWorld->Cull(camera, world, frame.origin, &bins, materials.GetSize(), materials.GetData(), opacity);
    }
    // The bins are local, so they must be drawn before they go out of scope.
    bins.Draw(true);
}
