#pragma once
// The two cast queries: the nearest collision surface along a ray (eRayCollisionIterator), or along the path
// of a sphere's centre (eSphereCollisionIterator). Each is the policy of an eCollisionIterator walk that tests
// every piece it reaches exactly, in the piece's own frame; every hit shortens the path, so later pieces only
// count when they lie nearer, and the walk's own tests prune what lies beyond. Run one as
//     eCollisionIterator<eRayCollisionIterator, 1> query(world, room, mask, flags, ray, &hit);
//     query.m_ignore.Add(...);  query.PreTraverse();  query.TraverseWorld();
// and read query.m_bHit and the hit record. With the line-of-sight flag the walk stops soon after the first
// hit; the record then holds a hit, not necessarily the nearest.

#include "engine/collision/queries/eCollisionIterator.h"
#include "engine/collision/queries/eRayHit.h"
#include "engine/collision/queries/eWorldIterator.h"
#include "math/mBox.h"
#include "math/mOCS.h"
#include "math/mRay.h"
#include "math/mRayBoxTest.h"
#include "math/mSphere.h"
#include "math/mVolume.h"

class eCollisionInfo;
class ePortal;
class mCollideHit;

// What the two cast policies share: the path in world space and in the frame of the shape under test, and the
// recording of hits.
class eCastCollisionQuery : public eCollisionQuery
{
public:
    // Heightmap tiles are tested exactly, whatever their records say of their heights.
    static constexpr bool kTestsTileBoxes = false;

    // The hit flag starts clear; the record is only written on a hit.
    eCastCollisionQuery(const eWorld* world, const eRoom* startRoom, unsigned int collisionMask, unsigned int flags,
                        const mRay& path, float radius, eRayHit* result);

    // The path in the frame's space (its basis taken as orthonormal: frames with scale are not supported).
    void SetLocalToWorld(const mOCS& frame);
    void PreTraverse() {}
    const mVec3& GetReferencePoint() const { return m_worldPath.origin; }
    // Takes a hit found in the current frame: both paths end at it, and the record gets it in world space.
    void RecordHit(const eCollisionInfo& info, const mCollideHit& hit);

    // Fields after the query head, in order.
    bool m_bHit;
    eRayHit* m_pResult;
    // Unit direction; the length is the distance searched, cut to the nearest hit so far.
    mRay m_worldPath;
    // The sphere's radius; 0 for a ray.
    float m_fRadius;
    mRay m_localPath;
    mOCS m_localToWorld;
    // The box tests of the two paths, kept with them.
    mRayBoxTest m_worldBoxTest;
    mRayBoxTest m_localBoxTest;
};

class eRayCollisionIterator : public eCastCollisionQuery
{
public:
    eRayCollisionIterator(const eWorld* world, const eRoom* startRoom, unsigned int collisionMask, unsigned int flags,
                          const mRay& ray, eRayHit* result);

    // Crossing when the path meets the box (or starts in it) within its length, else apart.
    mVolume::mContainment ContainsWorldBox(const mBox& box) const;
    mVolume::mContainment ContainsLocalBox(const mBox& box) const;
    // Crossing when the path meets the sphere within its length; a sphere without extent is apart.
    mVolume::mContainment ContainsWorldSphere(const mSphere& sphere) const;
    // Whether the path crosses the portal's quad within its length.
    bool ContainsPortal(const ePortal& portal, bool reversed) const;
    // The geometry's ray cast on the local path.
    void HandleCollisionInfo(const eCollisionInfo& info, bool isStatic);
};

class eSphereCollisionIterator : public eCastCollisionQuery
{
public:
    eSphereCollisionIterator(const eWorld* world, const eRoom* startRoom, unsigned int collisionMask,
                             unsigned int flags, const mRay& path, float radius, eRayHit* result);

    // As for a ray, against the box grown by the radius on every side.
    mVolume::mContainment ContainsWorldBox(const mBox& box) const;
    mVolume::mContainment ContainsLocalBox(const mBox& box) const;
    // As for a ray, against the sphere with the radius added to its own.
    mVolume::mContainment ContainsWorldSphere(const mSphere& sphere) const;
    // Whether the path crosses the portal's rectangle grown by the radius.
    bool ContainsPortal(const ePortal& portal, bool reversed) const;
    // The geometry's sphere cast along the local path.
    void HandleCollisionInfo(const eCollisionInfo& info, bool isStatic);
};

extern template class eCollisionIterator<eRayCollisionIterator, 1>;
extern template class eCollisionIterator<eSphereCollisionIterator, 1>;
