/*
 * Gathers candidate collision pieces for a sphere or a box by answering the questions an
 * eCollisionIterator walk asks of its policy. World-space tests use the volume given at
 * construction; local-space tests use a copy that SetLocalToWorld must first move into the frame
 * concerned. Pieces reported through HandleCollisionInfo go to the caller's bins.
 */
#include "engine/collision/queries/eCullCollisionIterators.h"

#include "engine/world/scene/ePortal.h"
#include "math/mOCS.h"

// The header declares both instantiations extern, so the walk's code is generated here for every
// includer; removing either line leaves its users with unresolved symbols.
template class eCollisionIterator<eSphereCullCollisionIterator, 0>;
template class eCollisionIterator<eBoxCullCollisionIterator, 0>;

// ---- Sphere ----

eSphereCullCollisionIterator::eSphereCullCollisionIterator(const eWorld* world, const eRoom* startRoom,
                                                           unsigned int collisionMask, unsigned int flags,
                                                           eCollisionCullBins* bins, const mSphere& sphere)
    : eCollisionQuery(world, startRoom, collisionMask, flags, bins), m_pName("Cull Sphere"), m_worldSphere(sphere),
      m_localSphere(sphere)
{
}

void eSphereCullCollisionIterator::SetLocalToWorld(const mOCS& frame)
{
    mVec3 centre;
    centre.XformInv(m_worldSphere.GetCenter(), frame);
    // Rebuilt from the world sphere each time, so going from frame to frame accumulates no error.
    m_localSphere = mSphere(centre, m_worldSphere.GetRadius());
}

bool eSphereCullCollisionIterator::ContainsPortal(const ePortal& portal, bool) const
{
    return portal.Clip(m_worldSphere);
}

void eSphereCullCollisionIterator::HandleCollisionInfo(const eCollisionInfo& info, bool isStatic)
{
    // Without bins the walk still runs, but its pieces are dropped.
    if (m_pBins != nullptr) {
        m_pBins->Add(info, isStatic);
    }
}

mVolume::mContainment eSphereCullCollisionIterator::SphereBox(const mSphere& sphere, const mBox& box)
{
    const mVec3& c = sphere.GetCenter();
    const float rr = sphere.GetRadiusSquared();
    // Per axis: a box beyond the sphere on that axis is apart; otherwise the farthest extent on the axis
    // counts towards the farthest corner's distance.
    float farthest = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float a = box.min[axis] - c[axis];
        const float b = c[axis] - box.max[axis];
        if (a > 0.0f) {
            // Each axis is judged alone, so a box off a corner can pass: with radius 5 at the
            // origin and a box spanning 4 to 6 on x and y, 16 never exceeds 25, though the nearest
            // corner is about 5.66 away.
            if (a * a > rr) {
                return mVolume::kApart;
            }
            // The far face is max here: centre 0 and a box from 2 to 4 give b = -4, adding 16.
            farthest += b * b;
        } else if (b > 0.0f) {
            if (b * b > rr) {
                return mVolume::kApart;
            }
            farthest += a * a;
        } else {
            const float aa = a * a;
            const float bb = b * b;
            farthest += aa > bb ? aa : bb;
        }
    }
    return rr >= farthest ? mVolume::kInside : mVolume::kOverlapping;
}

// ---- Box ----

eBoxCullCollisionIterator::eBoxCullCollisionIterator(const eWorld* world, const eRoom* startRoom,
                                                     unsigned int collisionMask, unsigned int flags,
                                                     eCollisionCullBins* bins, const mBox& box)
    : eCollisionQuery(world, startRoom, collisionMask, flags, bins), m_pName("Cull Box"), m_worldBox(box),
      m_localBox(box)
{
    m_centre.Set((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f, (box.min.z + box.max.z) * 0.5f);
    m_centre.w = 0.0f;
}

void eBoxCullCollisionIterator::SetLocalToWorld(const mOCS& frame)
{
    // Starts from the world box, not the previous local one, whose bounds would otherwise grow
    // with every rotated frame.
    m_localBox.XformInv(m_worldBox, frame);
}

bool eBoxCullCollisionIterator::ContainsPortal(const ePortal& portal, bool) const
{
    return portal.Clip(m_worldBox);
}

void eBoxCullCollisionIterator::HandleCollisionInfo(const eCollisionInfo& info, bool isStatic)
{
    if (m_pBins != nullptr) {
        m_pBins->Add(info, isStatic);
    }
}

mVolume::mContainment eBoxCullCollisionIterator::BoxBox(const mBox& query, const mBox& box)
{
    if (query.min.x <= box.min.x && query.min.y <= box.min.y && query.min.z <= box.min.z && query.max.x >= box.max.x &&
        query.max.y >= box.max.y && query.max.z >= box.max.z) {
        return mVolume::kInside;
    }
    for (int axis = 0; axis < 3; ++axis) {
        // Strict comparisons keep touching boxes together: 0 to 10 against 10 to 12 is an overlap.
        if (query.min[axis] > box.max[axis] || box.min[axis] > query.max[axis]) {
            return mVolume::kApart;
        }
    }
    return mVolume::kOverlapping;
}
