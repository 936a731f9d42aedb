#pragma once
// The two cull queries: every piece of collision geometry that may touch a sphere (eSphereCullCollisionIterator)
// or an axis-aligned box (eBoxCullCollisionIterator), gathered into cull bins for an exact test afterwards. Each
// is the policy of an eCollisionIterator walk; run one as
//     eCollisionIterator<eSphereCullCollisionIterator, 0> query(world, room, mask, flags, &bins, sphere);
//     query.m_ignore.Add(...);  query.PreTraverse();  query.TraverseWorld();
// Their containment tests are conservative: they may report pieces that the exact tests reject later, never
// the other way round.

#include "engine/collision/queries/eCollisionCullBins.h"
#include "engine/collision/queries/eCollisionIterator.h"
#include "engine/collision/queries/eWorldIterator.h"
#include "math/mBox.h"
#include "math/mSphere.h"
#include "math/mVolume.h"

class ePortal;
class mOCS;

class eSphereCullCollisionIterator : public eCollisionQuery
{
public:
    eSphereCullCollisionIterator(const eWorld* world, const eRoom* startRoom, unsigned int collisionMask,
                                 unsigned int flags, eCollisionCullBins* bins, const mSphere& sphere);

    // The sphere's centre in the frame's space (the frame's basis taken as orthonormal), the radius kept.
    void SetLocalToWorld(const mOCS& frame);
    // A box against the world or local sphere: apart only when it lies beyond the sphere along one axis,
    // inside when its farthest corner is within the radius.
    mVolume::mContainment ContainsWorldBox(const mBox& box) const { return SphereBox(m_worldSphere, box); }
    mVolume::mContainment ContainsLocalBox(const mBox& box) const { return SphereBox(m_localSphere, box); }
    mVolume::mContainment ContainsWorldSphere(const mSphere& sphere) const { return m_worldSphere.Contains(sphere); }
    // Whether the world sphere overlaps the portal's rectangle; the side is not used.
    bool ContainsPortal(const ePortal& portal, bool reversed) const;
    void PreTraverse() {}
    const mVec3& GetReferencePoint() const { return m_worldSphere.GetCenter(); }
    // Files the piece in the static or the dynamic bin.
    void HandleCollisionInfo(const eCollisionInfo& info, bool isStatic);

    // The sphere-box containment test of this query.
    static mVolume::mContainment SphereBox(const mSphere& sphere, const mBox& box);

    // Fields after the query head, in order.
    // "Cull Sphere".
    const char* m_pName;
    mSphere m_worldSphere;
    mSphere m_localSphere;
};

class eBoxCullCollisionIterator : public eCollisionQuery
{
public:
    eBoxCullCollisionIterator(const eWorld* world, const eRoom* startRoom, unsigned int collisionMask,
                              unsigned int flags, eCollisionCullBins* bins, const mBox& box);

    // The axis-aligned bounds of the world box taken into the frame's space.
    void SetLocalToWorld(const mOCS& frame);
    // Inside when the query box holds the box, apart when they are separated along an axis (touching boxes
    // overlap).
    mVolume::mContainment ContainsWorldBox(const mBox& box) const { return BoxBox(m_worldBox, box); }
    mVolume::mContainment ContainsLocalBox(const mBox& box) const { return BoxBox(m_localBox, box); }
    // Inside whenever the sphere's centre lies in the box, whatever its radius.
    mVolume::mContainment ContainsWorldSphere(const mSphere& sphere) const { return m_worldBox.Contains(sphere); }
    // Whether the world box overlaps the box around the portal's corners; the side is not used.
    bool ContainsPortal(const ePortal& portal, bool reversed) const;
    void PreTraverse() {}
    const mVec3& GetReferencePoint() const { return m_centre; }
    // Files the piece in the static or the dynamic bin.
    void HandleCollisionInfo(const eCollisionInfo& info, bool isStatic);

    // The box-box containment test of this query: tested against query.
    static mVolume::mContainment BoxBox(const mBox& query, const mBox& box);

    // Fields after the query head, in order.
    // "Cull Box".
    const char* m_pName;
    mBox m_worldBox;
    mBox m_localBox;
    // Half the sum of the world box's corners.
    mVec3 m_centre;
};

extern template class eCollisionIterator<eSphereCullCollisionIterator, 0>;
extern template class eCollisionIterator<eBoxCullCollisionIterator, 0>;
