/*
 * Projects the template's materials onto the world by redrawing whatever lies inside the
 * projection volume. The template reads, copies and holds the settings and builds the volume from
 * them. The projector takes its radius from the template in Reset, queues a depth-sorted record in
 * CullEffect, and in Draw builds the volume anew before it loads the projection and redraws the
 * receivers. Volume and materials are thus looked up at draw time, while the radius is a copy made
 * by Reset.
 */
#include "engine/model/effects/eProjector.h"

#include "core/files/cReadBlock.h"
#include "engine/render/material/eMaterial.h"
#include "engine/render/text/eHandleVisit.h"
#include "engine/render/video/eVideoPlatform.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/scene/eWorld.h"
#include "math/mFrustum.h"
#include "math/mMatrix4.h"

SNOW_DEFINE_TYPE(eProjector, eDynamicGeom, 88)
SNOW_DEFINE_TYPE(eProjectorTemplate, eDynamicGeomTemplate, 89)

namespace {

constexpr unsigned short kReceiverBinsMask = 0x84;

} // namespace

eProjectorTemplate::eProjectorTemplate(cBase* owner)
    : eEffectGeomTemplate(owner), m_bOrthographic(false), m_fFieldOfView(45.0f), m_fWidth(1.0f), m_fHeight(1.0f),
      m_fNear(0.1f), m_fFar(4.0f)
{
    // The fade distance is an inherited field, so it can't be set in the initializer list above.
    m_fFadeDistance = 20.0f;
}

bool eProjectorTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<eDynamicGeomTemplate>(this, pool, 1)) {
        return false;
    }
    // These six values wait in locals until the whole block has proved readable, so a failed read
    // leaves their fields unchanged. The material list is read straight into its member.
    bool orthographic = false;
    float fieldOfView = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float nearDist = 0.0f;
    float farDist = 0.0f;
    // A block cut short would take the rest from the records after it.
    if (!m_materials.Read(block) || !block.Read(orthographic) || !block.Read(fieldOfView) || !block.Read(width) ||
        !block.Read(height) || !block.Read(nearDist) || !block.Read(farDist) || block.IsPastEnd()) {
        block.Skip();
        return false;
    }
    m_bOrthographic = orthographic;
    m_fFieldOfView = fieldOfView;
    m_fWidth = width;
    m_fHeight = height;
    m_fNear = nearDist;
    m_fFar = farDist;
    return block.Finish();
}

void eProjectorTemplate::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                         unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    eVisitHandles(m_materials, flags, this, visit, context, mode);
}

void eProjectorTemplate::AssignCopy(const cBase* source)
{
    const eProjectorTemplate* other = CopyTemplatePart(source);
    if (other == nullptr) {
        return;
    }
    m_materials = other->m_materials;
    m_bOrthographic = other->m_bOrthographic;
    m_fFieldOfView = other->m_fFieldOfView;
    m_fWidth = other->m_fWidth;
    m_fHeight = other->m_fHeight;
    m_fNear = other->m_fNear;
    m_fFar = other->m_fFar;
}

void eProjectorTemplate::GetVolume(mFrustum* volume) const
{
    if (m_bOrthographic) {
        // The volume is centred on the projector's axis: a width of 1 runs from -0.5 to 0.5. The
        // height goes in with its positive half first.
        volume->SetOrtho(m_fNear, m_fFar, -0.5f * m_fWidth, 0.5f * m_fWidth, 0.5f * m_fHeight, -0.5f * m_fHeight);
    } else {
        // The same angle is passed twice, which makes the cross-section square; width and height
        // play no part in perspective.
        volume->SetFOV(m_fFieldOfView, m_fFieldOfView, m_fNear, m_fFar);
    }
}

eProjector::eProjector(cBase* owner) : eEffectGeom(owner) {}

void eProjector::Reset(cMemPool*, bool)
{
    m_nCullFlags = 1;
    const eProjectorTemplate* geomTemplate = GetProjectorTemplate();
    m_fRadius = geomTemplate != nullptr ? geomTemplate->m_fFar : -1.0f;
}

void eProjector::AssignCopy(const cBase* source)
{
    CopyDynamicPart<eProjector>(source);
}

unsigned int eProjector::GetRenderFlag() const
{
    return eCamera::kRenderProjectors;
}

void eProjector::CullEffect(const eCamera& camera, eCameraBins* bins, float opacity) const
{
    if (GetProjectorTemplate() == nullptr) {
        return;
    }
    AddDepthRecord(nullptr, nullptr, kCullFlags, kDrawFlags, camera, bins, opacity);
}

void eProjector::Draw(const eDrawInfo& info) const
{
    const eProjectorTemplate* geomTemplate = GetProjectorTemplate();
    // CullEffect tests only for a template, so a projector with an empty material list still gets
    // a record and stops here.
    if (geomTemplate == nullptr || geomTemplate->m_materials.GetSize() == 0 || info.m_pCamera == nullptr) {
        return;
    }
    mFrustum volume;
    geomTemplate->GetVolume(&volume);
    // The matrices must be loaded before the redraw, because the override materials take their
    // texture coordinates from them.
    LoadProjection(*info.m_pCamera, volume, geomTemplate->m_bOrthographic, geomTemplate->m_fNear, geomTemplate->m_fFar);
    // The projector's own opacity: the distance fade does not dim what it projects.
    RedrawWorldInside(*info.m_pCamera, volume, kReceiverBinsMask, geomTemplate->m_materials, m_fOpacity);
}
