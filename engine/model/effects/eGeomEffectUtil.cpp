#include "engine/model/effects/eGeomEffectUtil.h"

#include "engine/render/material/eGeomMtl.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/geometry/eDynamicGeom.h"
#include "engine/world/scene/eCameraBins.h"

#include <cmath>

const eGeomMtl* eGeomEffectUtil::GetGeomMtl(const cHandleT<eMaterial>& material)
{
    return dcast<const eGeomMtl*>(material.Get());
}

void eGeomEffectUtil::AddDrawInfo(const eDynamicGeom* geom, const eGeomMtl* material, const eCamera& camera,
                                  eCameraBins* bins, float opacity)
{
    const float o = geom->GetOpacity(camera, opacity);
    if (o == 0.0f) {
        return;
    }
    const mOCS& frame = geom->GetLocalToWorld();
    const float depth = camera.IsOrtho() ? 0.0f : camera.m_cameraToWorld.origin.Distance(frame.origin);
    bins->AddDrawInfo(material, material->m_pVertexShader, material->m_nPassMask, eDrawInfo::kFlagDepthSort, &camera,
                      geom, 0, depth, o, 1.0f);
}

float eGeomEffectUtil::BoundingRadius(const mBox& box, const mVec3& centre)
{
    if (box.IsEmpty()) {
        return -1.0f;
    }
    mVec3 corners[8];
    box.GetCorners(corners);
    float radius = 0.0f;
    for (const mVec3& corner : corners) {
        radius = std::fmax(radius, centre.Distance(corner));
    }
    return radius == 0.0f ? -1.0f : radius;
}

bool eGeomEffectUtil::NearlyEqual(const mVec3& a, const mVec3& b)
{
    return std::fabs(a.x - b.x) <= 1e-5f && std::fabs(a.y - b.y) <= 1e-5f && std::fabs(a.z - b.z) <= 1e-5f;
}
