#include "engine/model/eDynamicModel.h"

#include "engine/collision/eCollisionInfo.h"
#include "engine/collision/eShape.h"
#include "math/mCollide.h"
#include "math/mRay.h"

SNOW_DEFINE_TYPE(eDynamicModel, eDynamicGeom, 45)

void eDynamicModel::AssignCopy(const cBase* source)
{
    if (const eDynamicModel* other = dcast<const eDynamicModel*>(source)) {
        eDynamicGeom::operator=(*other);
    }
}

void eDynamicModel::Update(cTimeValue) {}

void eDynamicModel::Cull(unsigned int, const eCamera&, const mFrustum&, eCameraBins*, unsigned int, int,
                         const cHandleT<eMaterial>*, float) const
{
}

void eDynamicModel::Draw(const eDrawInfo&) const {}

bool eDynamicModel::CastRay(const eCollisionInfo& info, const mRay& ray, mCollideHit* hit) const
{
    if (info.m_pShape == nullptr) {
        return false;
    }
    return info.m_pShape->CastRay(ray, info, &hit->point, &hit->normal, &hit->distance);
}

bool eDynamicModel::CastSphere(const eCollisionInfo& info, const mRay& ray, float radius, mCollideHit* hit) const
{
    if (info.m_pShape == nullptr) {
        return false;
    }
    const mSphere sphere(ray.origin, radius);
    mCollideInfo move;
    move.start = ray.origin;
    move.end.AddScaled(ray.origin, ray.dir, ray.length);
    move.dir = ray.dir;
    move.length = ray.length;
    return info.m_pShape->CastSphere(sphere, move, info, &hit->point, &hit->normal, &hit->distance);
}
