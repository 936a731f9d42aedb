#include "engine/world/static/eStaticGeom.h"

#include "core/files/cReadBlock.h"
#include "engine/collision/eCollisionInfo.h"
#include "engine/collision/eShape.h"
#include "math/mCollide.h"
#include "math/mRay.h"

SNOW_DEFINE_ABSTRACT_TYPE(eStaticGeom, eGeom, 26)
SNOW_DEFINE_ABSTRACT_TYPE(eStaticGeomTemplate, eGeomTemplate, 33)

bool eStaticGeom::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1 || !eGeom::Read(file, pool)) {
        block.Skip();
        return false;
    }
    return true;
}

bool eStaticGeomTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1 || !eGeomTemplate::Read(file, pool)) {
        block.Skip();
        return false;
    }
    return true;
}

bool eStaticGeom::CastRay(const eCollisionInfo& info, const mRay& ray, mCollideHit* hit) const
{
    if (info.m_pShape == nullptr) {
        return false;
    }
    return info.m_pShape->CastRay(ray, info, &hit->point, &hit->normal, &hit->distance);
}

bool eStaticGeom::CastSphere(const eCollisionInfo& info, const mRay& ray, float radius, mCollideHit* hit) const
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

int eStaticGeom::GetSweptContacts(const eCollisionInfo& info, int count, const mSphere* spheres,
                                   const mCollideInfo* moves, eContactCollector* collector) const
{
    if (info.m_pShape == nullptr) {
        return 0;
    }
    return info.m_pShape->GetSweptContacts(count, spheres, moves, info, collector);
}

int eStaticGeom::GetEmbedContacts(const eCollisionInfo& info, int count, const mSphere* spheres,
                                   eContactCollector* collector) const
{
    if (info.m_pShape == nullptr) {
        return 0;
    }
    return info.m_pShape->GetEmbedContacts(count, spheres, info, collector);
}
