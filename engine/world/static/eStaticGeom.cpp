/*
 * Reads the block that static geometry and its templates wrap around their base class's data, and
 * answers collision queries for the geometry. The queries keep no state and do no geometry work
 * here: each passes its arguments on unchanged to the matching shape function and returns that
 * result.
 */
#include "engine/world/static/eStaticGeom.h"

#include "core/files/cReadBlock.h"
#include "engine/collision/queries/eCollisionInfo.h"
#include "engine/collision/shapes/eShape.h"
#include "math/mCollide.h"
#include "math/mRay.h"

SNOW_DEFINE_ABSTRACT_TYPE(eStaticGeom, eGeom, 26)
SNOW_DEFINE_ABSTRACT_TYPE(eStaticGeomTemplate, eGeomTemplate, 33)

bool eStaticGeom::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    // The base class's block lies inside this one, so it is read before Finish closes the outer
    // block; if it fails, Finish is not called.
    return block.CheckVersion<eGeom>(this, pool, 1) && block.Finish();
}

bool eStaticGeomTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<eGeomTemplate>(this, pool, 1) && block.Finish();
}

bool eStaticGeom::CastRay(const eCollisionInfo& info, const mRay& ray, mCollideHit* hit) const
{
    return ShapeCastRay(info, ray, hit);
}

bool eStaticGeom::CastSphere(const eCollisionInfo& info, const mRay& ray, float radius, mCollideHit* hit) const
{
    return ShapeCastSphere(info, ray, radius, hit);
}

int eStaticGeom::GetSweptContacts(const eCollisionInfo& info, int count, const mSphere* spheres,
                                  const mCollideInfo* moves, eContactCollector* collector) const
{
    return ShapeSweptContacts(info, count, spheres, moves, collector);
}

int eStaticGeom::GetEmbedContacts(const eCollisionInfo& info, int count, const mSphere* spheres,
                                  eContactCollector* collector) const
{
    return ShapeEmbedContacts(info, count, spheres, collector);
}
