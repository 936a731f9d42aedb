/*
 * Finds the nearest surface met by a moving point or sphere. For each shape the walk reaches,
 * SetLocalToWorld first restates the path in that shape's frame; the local box tests and
 * HandleCollisionInfo then work on that copy. A successful cast goes to RecordHit, which shortens
 * both paths and both box tests together. The sphere version reuses the ray tests by growing what
 * it tests against, and leaves the exact answer to the geometry's own sphere cast.
 */
#include "engine/collision/queries/eCastCollisionIterators.h"

#include "engine/collision/queries/eCollisionInfo.h"
#include "engine/world/geometry/eGeom.h"
#include "engine/world/scene/ePortal.h"
#include "math/mCollide.h"

// The header declares these two instantiations extern, so the walk's code for both policies is
// generated here.
template class eCollisionIterator<eRayCollisionIterator, 1>;
template class eCollisionIterator<eSphereCollisionIterator, 1>;

namespace {

// Growing keeps the corners square, so the test may pass a near miss but does not lose a hit. With
// r = 0.5 the unit box lets through a centre at (1.4, 1.4, 1.4), about 0.69 from its corner; the
// exact cast settles it.
mBox Grown(const mBox& box, float r)
{
    mBox grown = box;
    grown.min.Set(box.min.x - r, box.min.y - r, box.min.z - r);
    grown.max.Set(box.max.x + r, box.max.y + r, box.max.z + r);
    return grown;
}

mVolume::mContainment Crossing(bool meets)
{
    // Never answers kInside, so the walk's shortcut of reporting a whole mesh untested is not
    // taken for casts.
    return meets ? mVolume::kOverlapping : mVolume::kApart;
}

} // namespace

// ---- Shared ----

eCastCollisionQuery::eCastCollisionQuery(const eWorld* world, const eRoom* startRoom, unsigned int collisionMask,
                                         unsigned int flags, const mRay& path, float radius, eRayHit* result)
    : eCollisionQuery(world, startRoom, collisionMask, flags, nullptr), m_bHit(false), m_pResult(result),
      m_worldPath(path), m_fRadius(radius), m_localPath(path), m_localToWorld(mOCS::Identity()), m_worldBoxTest(path),
      m_localBoxTest(path)
{
}

void eCastCollisionQuery::SetLocalToWorld(const mOCS& frame)
{
    const mVec3& d = m_worldPath.dir;
    mVec3 dir(d.Dot(frame.right), d.Dot(frame.forward), d.Dot(frame.up));
    dir.w = 0.0f;
    // A path without direction keeps its zero vector, as normalising it would divide by zero.
    if (dir.Dot(dir) != 0.0f) {
        dir.Normalize();
    }
    m_localPath.dir = dir;
    m_localPath.origin.XformInv(m_worldPath.origin, frame);
    m_localPath.origin.w = 0.0f;
    // Distances survive a turn and a shift, so the length carries over as it is, including any cut
    // made by a hit on an earlier shape.
    m_localPath.length = m_worldPath.length;
    m_localToWorld = frame;
    // Comes last because the box test is built from the finished local path.
    m_localBoxTest.Set(m_localPath);
}

void eCastCollisionQuery::RecordHit(const eCollisionInfo& info, const mCollideHit& hit)
{
    // Every later test only accepts what lies nearer than this hit.
    m_worldPath.length = hit.distance;
    // Further pieces of the same shape are tested without another SetLocalToWorld, so the local
    // path needs the cut too: after a hit at 4 on a path of 10, the next triangle list is searched
    // only up to 4.
    m_localPath.length = hit.distance;
    m_worldBoxTest.SetLength(hit.distance);
    m_localBoxTest.SetLength(hit.distance);
    m_bHit = true;
    eRayHit& result = *m_pResult;
    result.t = hit.distance;
    result.point.Xform(hit.point, m_localToWorld);
    result.normal.XformVec(hit.normal, m_localToWorld);
    result.subPart = info.m_nSubPartIndex;
    result.collider = info.m_nColliderIndex;
    result.geom = info.m_pGeom;
    result.surface = cHandleT<eSurface>(info.m_pGeom->GetSurface(info.m_nSurfaceIndex));
    // The walk stops only when both flags are set, so an ordinary cast leaves kHit clear and goes
    // on looking for something nearer.
    if ((m_nFlags & kLineOfSight) != 0) {
        m_nFlags |= kHit;
    }
}

// ---- Ray ----

eRayCollisionIterator::eRayCollisionIterator(const eWorld* world, const eRoom* startRoom, unsigned int collisionMask,
                                             unsigned int flags, const mRay& ray, eRayHit* result)
    : eCastCollisionQuery(world, startRoom, collisionMask, flags, ray, 0.0f, result)
{
}

mVolume::mContainment eRayCollisionIterator::ContainsWorldBox(const mBox& box) const
{
    return Crossing(m_worldBoxTest.Intersect(box));
}

mVolume::mContainment eRayCollisionIterator::ContainsLocalBox(const mBox& box) const
{
    return Crossing(m_localBoxTest.Intersect(box));
}

mVolume::mContainment eRayCollisionIterator::ContainsWorldSphere(const mSphere& sphere) const
{
    // A geometry without extent (radius 0 or unset) holds nothing to hit.
    return Crossing(sphere.GetRadius() > 0.0f && m_worldPath.Intersect(sphere));
}

bool eRayCollisionIterator::ContainsPortal(const ePortal& portal, bool reversed) const
{
    return portal.RayIntersects(m_worldPath, 0.0f, reversed);
}

void eRayCollisionIterator::HandleCollisionInfo(const eCollisionInfo& info, bool)
{
    mCollideHit hit;
    if (info.m_pGeom->CastRay(info, m_localPath, &hit)) {
        RecordHit(info, hit);
    }
}

// ---- Sphere ----

eSphereCollisionIterator::eSphereCollisionIterator(const eWorld* world, const eRoom* startRoom,
                                                   unsigned int collisionMask, unsigned int flags, const mRay& path,
                                                   float radius, eRayHit* result)
    : eCastCollisionQuery(world, startRoom, collisionMask, flags, path, radius, result)
{
}

mVolume::mContainment eSphereCollisionIterator::ContainsWorldBox(const mBox& box) const
{
    return Crossing(m_worldBoxTest.Intersect(Grown(box, m_fRadius)));
}

mVolume::mContainment eSphereCollisionIterator::ContainsLocalBox(const mBox& box) const
{
    return Crossing(m_localBoxTest.Intersect(Grown(box, m_fRadius)));
}

mVolume::mContainment eSphereCollisionIterator::ContainsWorldSphere(const mSphere& sphere) const
{
    // Checked before growing, or a geometry of radius 0 would pass as a sphere of the cast's own
    // radius. The negated comparison also turns away a radius that is not a number.
    if (!(sphere.GetRadius() > 0.0f)) {
        return mVolume::kApart;
    }
    return Crossing(m_worldPath.Intersect(mSphere(sphere.GetCenter(), sphere.GetRadius() + m_fRadius)));
}

bool eSphereCollisionIterator::ContainsPortal(const ePortal& portal, bool reversed) const
{
    return portal.RayIntersects(m_worldPath, m_fRadius, reversed);
}

void eSphereCollisionIterator::HandleCollisionInfo(const eCollisionInfo& info, bool)
{
    mCollideHit hit;
    if (info.m_pGeom->CastSphere(info, m_localPath, m_fRadius, &hit)) {
        RecordHit(info, hit);
    }
}
