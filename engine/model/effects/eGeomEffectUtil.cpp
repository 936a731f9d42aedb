/*
 * Resolves effect materials, measures a box's reach from a point and compares points, the test by
 * which the trail and wake updates notice a standstill.
 */
#include "engine/model/effects/eGeomEffectUtil.h"

#include "engine/render/material/eGeomMtl.h"

#include <cmath>

const eGeomMtl* eGeomEffectUtil::GetGeomMtl(const cHandleT<eMaterial>& material)
{
    return dcast<const eGeomMtl*>(material.Get());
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
    // A box collapsed onto centre gives radius 0 and reports the same -1 as an empty one.
    return radius == 0.0f ? -1.0f : radius;
}

bool eGeomEffectUtil::NearlyEqual(const mVec3& a, const mVec3& b)
{
    return std::fabs(a.x - b.x) <= 1e-5f && std::fabs(a.y - b.y) <= 1e-5f && std::fabs(a.z - b.z) <= 1e-5f;
}
