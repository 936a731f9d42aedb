/*
 * Casts a geometry's shadow in two passes that share one half size. CullEffect decides whether the
 * shadow gets a record at all, and Draw later works out the half size from the parent's radius. If
 * the template asks for it, DrawCaster then renders the parent into the target within that size.
 * Last, the receivers are redrawn inside a volume of the same width and height, so the image
 * covers the volume's cross-section. The caster pass changes the video camera and has to put the
 * frame's camera back before the receivers are drawn.
 */
#include "engine/model/effects/eShadow.h"

#include "core/files/cReadBlock.h"
#include "engine/model/eDynamicModel.h"
#include "engine/render/material/eMaterial.h"
#include "engine/render/text/eHandleVisit.h"
#include "engine/render/texture/eRenderTarget.h"
#include "engine/render/video/eVideo.h"
#include "engine/render/video/eVideoPlatform.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/scene/eWorld.h"
#include "math/mFrustum.h"
#include "math/mMatrix4.h"

SNOW_DEFINE_TYPE(eShadow, eDynamicGeom, 86)
SNOW_DEFINE_TYPE(eShadowTemplate, eDynamicGeomTemplate, 87)

namespace {

constexpr unsigned short kCasterBinsMask = 0x01;
constexpr unsigned short kReceiverBinsMask = 0x82;

} // namespace

eShadowTemplate::eShadowTemplate(cBase* owner)
    : eEffectGeomTemplate(owner), m_bRenderCaster(true), m_fNear(0.1f), m_fFar(4.0f), m_fSizeScale(1.0f)
{
    m_fFadeDistance = 20.0f;
}

bool eShadowTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 5);
    if (!block.CheckVersion<eDynamicGeomTemplate>(this, pool, 5)) {
        return false;
    }
    bool renderCaster = false;
    cHandle renderTarget;
    cHandleT<eMaterial> casterMaterial;
    float nearDist = 0.0f;
    float farDist = 0.0f;
    float sizeScale = 0.0f;
    // The results of the two handle reads aren't tested, so they run only once the first byte has
    // been read. If the block ends inside them, the IsPastEnd test below catches it.
    bool ok = block.Read(renderCaster);
    if (ok) {
        renderTarget.Read(block, pool);
        casterMaterial.Read(block, pool);
    }
    // A block cut short would take the rest from the records after it.
    if (!ok || !m_receiverMaterials.Read(block) || !block.Read(nearDist) || !block.Read(farDist) ||
        !block.Read(sizeScale) || block.IsPastEnd()) {
        block.Skip();
        return false;
    }
    m_bRenderCaster = renderCaster;
    m_renderTarget = renderTarget;
    m_casterMaterial = casterMaterial;
    m_fNear = nearDist;
    m_fFar = farDist;
    m_fSizeScale = sizeScale;
    return block.Finish();
}

void eShadowTemplate::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                      unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    eVisitHandle(m_renderTarget, flags, this, visit, context, mode);
    eVisitHandle(m_casterMaterial, flags, this, visit, context, mode);
    eVisitHandles(m_receiverMaterials, flags, this, visit, context, mode);
}

void eShadowTemplate::AssignCopy(const cBase* source)
{
    const eShadowTemplate* other = CopyTemplatePart(source);
    if (other == nullptr) {
        return;
    }
    m_bRenderCaster = other->m_bRenderCaster;
    m_renderTarget = other->m_renderTarget;
    m_casterMaterial = other->m_casterMaterial;
    m_receiverMaterials = other->m_receiverMaterials;
    m_fNear = other->m_fNear;
    m_fFar = other->m_fFar;
    m_fSizeScale = other->m_fSizeScale;
}

eRenderTarget* eShadowTemplate::GetRenderTarget() const
{
    // The handle is untyped, so the cast checks here that the object it names really is a render
    // target.
    return dcast<eRenderTarget*>(m_renderTarget.Get());
}

eShadow::eShadow(cBase* owner) : eEffectGeom(owner)
{
    m_nDynamicFlags = kDynMoved | kDynPositionOnly;
}

void eShadow::Reset(cMemPool*, bool)
{
    m_nCullFlags = 1;
    const eShadowTemplate* geomTemplate = GetShadowTemplate();
    m_fRadius = geomTemplate != nullptr ? geomTemplate->m_fFar : -1.0f;
}

void eShadow::AssignCopy(const cBase* source)
{
    CopyDynamicPart<eShadow>(source);
}

unsigned int eShadow::GetRenderFlag() const
{
    return eCamera::kRenderShadows;
}

void eShadow::CullEffect(const eCamera& camera, eCameraBins* bins, float opacity) const
{
    // This is the shadow's own opacity, tested apart from the one passed in, which goes on to
    // AddDepthRecord.
    if (m_fOpacity == 0.0f) {
        return;
    }
    const eDynamicGeom* parent = GetParent();
    if (parent == nullptr || (parent->GetDynamicGeomFlags() & kDynNoCullAttached) != 0) {
        return;
    }
    // A parent carried by a model is drawn by that model's own shadow, unless the model keeps out of it.
    const eDynamicModel* carrier = dcast<const eDynamicModel*>(parent->GetParent());
    // For example, a sword held by a model gets no record for its own shadow, but it does if that
    // model has kDynNoCullAttached set.
    if (carrier != nullptr && (carrier->GetDynamicGeomFlags() & kDynNoCullAttached) == 0) {
        return;
    }
    if (GetShadowTemplate() == nullptr) {
        return;
    }
    // A null result means no record was queued. The layer bits are or-ed in afterwards and leave
    // the record's other flags as they are.
    if (eDrawInfo* info = AddDepthRecord(nullptr, nullptr, kCullFlags, kDrawFlags, camera, bins, opacity)) {
        info->m_nFlags |= kDrawLayerBits;
    }
}

float eShadow::GetHalfSize() const
{
    const eShadowTemplate* geomTemplate = GetShadowTemplate();
    const eDynamicGeom* parent = GetParent();
    if (geomTemplate == nullptr || parent == nullptr) {
        return 0.0f;
    }
    // With a parent radius of 2 and a size scale of 1.5, the half size is 2 with a caster pass and
    // 3 without one. The scale is left out of the caster pass, which frames the parent by its
    // radius.
    return (geomTemplate->m_bRenderCaster ? 1.0f : geomTemplate->m_fSizeScale) * parent->GetRadius();
}

// Draws the parent's tree through a temporary camera into bins of its own, apart from those of the
// frame. The early returns come before the video camera is changed, so they have nothing to
// restore.
void eShadow::DrawCaster(const eShadowTemplate& geomTemplate, const eDrawInfo& info, float half) const
{
    eRenderTarget* target = geomTemplate.GetRenderTarget();
    // Nothing to render into, or another pass is rendering into it: the receivers project whatever the
    // target or their materials hold.
    if (target == nullptr || target->IsSelected()) {
        return;
    }
    // A one-texel border stays clear, so the projected texture's edge never repeats the caster.
    eViewport viewport{1, 1, target->m_nWidth - 2, target->m_nHeight - 2};
    // The target and the caster camera get the same viewport. A 128 x 128 target gives one that
    // starts at 1, 1 and spans 126 x 126 texels.
    target->Select(cHandleT<eTexture>(), true, false, 0, &viewport);
    if (!target->IsSelected()) {
        // Refused (no data, or its saves do not fit): the caster would land in the frame itself.
        return;
    }

    eCamera camera;
    camera.SetCameraToWorld(GetLocalToWorld(), true);
    mFrustum cube;
    // The near plane at -half lies behind the camera, so parts of the parent on both sides of the
    // shadow's origin are drawn. A half size of 2 gives a box 4 units long on each side.
    cube.SetOrtho(-half, half, -half, half, half, -half);
    camera.SetFrustum(cube);
    camera.SetViewport(&viewport, true);
    eVideo::SetCamera(camera);

    eCameraBins bins(kCasterBinsMask, nullptr);
    const eDynamicGeom* parent = GetParent();
    // The caster material is passed as an override list of one. The opacity is a full 1.0 because
    // fading is left to the receiver pass.
    parent->CullAttached(parent->GetType(), eWorld::GetNextCullId(), camera, camera.m_worldFrustum, &bins, 0x40, 1,
                         &geomTemplate.m_casterMaterial, 1.0f);
    // The bins must be drawn while the target is still selected, or the caster would not end up in
    // it.
    bins.Draw(true);
    target->Unselect();
    if (info.m_pCamera != nullptr) {
        eVideo::SetCamera(*info.m_pCamera);
    }
}

void eShadow::Draw(const eDrawInfo& info) const
{
    const eShadowTemplate* geomTemplate = GetShadowTemplate();
    if (geomTemplate == nullptr || geomTemplate->m_receiverMaterials.GetSize() == 0 || info.m_pCamera == nullptr) {
        return;
    }
    const float half = GetHalfSize();
    // Written as a negated comparison so that a NaN size is turned away along with zero and
    // negative ones.
    if (!(half > 0.0f)) {
        // A parent without extent would give a flat volume.
        return;
    }
    mFrustum volume;
    volume.SetOrtho(geomTemplate->m_fNear, geomTemplate->m_fFar, -half, half, half, -half);
    // This runs before the projection is loaded, so the receivers find the new image in the target
    // and the frame's camera back in place.
    if (geomTemplate->m_bRenderCaster) {
        DrawCaster(*geomTemplate, info, half);
    }

    LoadProjection(*info.m_pCamera, volume, true, geomTemplate->m_fNear, geomTemplate->m_fFar);
    // The opacity comes from the draw record, not from m_fOpacity as in the projector, so the
    // shadow dims with the opacity it was queued with.
    RedrawWorldInside(*info.m_pCamera, volume, kReceiverBinsMask, geomTemplate->m_receiverMaterials, info.m_fOpacity);
}
