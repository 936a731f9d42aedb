/*
 * Culling queues one record without a material, and drawing that record renders the surrounding
 * world again with the template's materials. The template's radius is used twice: Reset copies it
 * into the instance as the bounding radius, and Draw builds the lit cube from it. Draw loads the
 * light into the video platform's state before the redraw, because the redraw's draw calls are
 * issued at once.
 */
#include "engine/model/effects/eDynamicLight.h"

#include "core/files/cReadBlock.h"
#include "engine/render/material/eMaterial.h"
#include "engine/render/text/eHandleVisit.h"
#include "engine/render/video/eVideoPlatform.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/scene/eWorld.h"
#include "math/mFrustum.h"

SNOW_DEFINE_TYPE(eDynamicLight, eDynamicGeom, 90)
SNOW_DEFINE_TYPE(eDynamicLightTemplate, eDynamicGeomTemplate, 91)

namespace {

constexpr unsigned short kLitBinsMask = 0x91;
constexpr unsigned int kWhite = 0xFFFFFFFFu;

} // namespace

eDynamicLightTemplate::eDynamicLightTemplate(cBase* owner) : eEffectGeomTemplate(owner), m_fRadius(1.0f)
{
    m_fFadeDistance = 50.0f;
}

bool eDynamicLightTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<eDynamicGeomTemplate>(this, pool, 1)) {
        return false;
    }
    // The radius waits in a local until the block proves whole, so a failed read leaves m_fRadius
    // as it was.
    float radius = 0.0f;
    // A block cut short would take the radius from the records after it.
    if (!m_materials.Read(block) || !block.Read(radius) || block.IsPastEnd()) {
        block.Skip();
        return false;
    }
    m_fRadius = radius;
    return block.Finish();
}

void eDynamicLightTemplate::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                            unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    eVisitHandles(m_materials, flags, this, visit, context, mode);
}

void eDynamicLightTemplate::AssignCopy(const cBase* source)
{
    const eDynamicLightTemplate* other = CopyTemplatePart(source);
    if (other == nullptr) {
        return;
    }
    m_materials = other->m_materials;
    m_fRadius = other->m_fRadius;
}

eDynamicLight::eDynamicLight(cBase* owner) : eEffectGeom(owner) {}

void eDynamicLight::Reset(cMemPool*, bool)
{
    m_nCullFlags = 1;
    const eDynamicLightTemplate* geomTemplate = GetLightTemplate();
    m_fRadius = geomTemplate != nullptr ? geomTemplate->m_fRadius : -1.0f;
}

void eDynamicLight::AssignCopy(const cBase* source)
{
    // The light adds no fields to the dynamic geometry, so nothing is left to copy and the
    // returned peer is ignored.
    CopyDynamicPart<eDynamicLight>(source);
}

unsigned int eDynamicLight::GetRenderFlag() const
{
    return eCamera::kRenderDynamicLights;
}

void eDynamicLight::CullEffect(const eCamera& camera, eCameraBins* bins, float opacity) const
{
    if (m_fOpacity == 0.0f || GetLightTemplate() == nullptr) {
        return;
    }
    // Material and shader are null because Draw supplies its own materials through the redraw.
    AddDepthRecord(nullptr, nullptr, kCullFlags, kDrawFlags, camera, bins, opacity);
}

void eDynamicLight::Draw(const eDrawInfo& info) const
{
    const eDynamicLightTemplate* geomTemplate = GetLightTemplate();
    if (geomTemplate == nullptr || geomTemplate->m_materials.GetSize() == 0 || info.m_pCamera == nullptr) {
        return;
    }
    const float r = geomTemplate->m_fRadius;
    mFrustum cube;
    // The cube is in the light's own space: radius 2 gives -2 to 2 on each axis, and
    // RedrawWorldInside moves it to the light's place.
    cube.SetOrtho(-r, r, -r, r, r, -r);

    // The light's passes add light; fog would be added once more by each.
    eCamera camera = *info.m_pCamera;
    // The flag is cleared on a copy, so the camera of the running pass keeps its fog.
    camera.m_nFlags &= ~static_cast<unsigned int>(eCamera::kFlagFog);

    eVideoPlatform::SetPointLight(GetLocalToWorld().origin, GetRadius(), eColor(kWhite));
    RedrawWorldInside(camera, cube, kLitBinsMask, geomTemplate->m_materials, info.m_fOpacity);
}
