/*
 * Lays a row of equal spheres along a capsule's core segment and answers casts and contact queries
 * by looping over that row, while the volume under a fluid plane is worked out from the capsule's
 * bounding box. SetSize keeps the radius, half-length and row in step; Read runs it on a scratch
 * shape, and AssignCopy then takes over the result. Until one of these has filled the row, casts
 * and contact queries find nothing.
 */
#include "engine/collision/shapes/eMultiSphereShape.h"

#include "engine/collision/handlers/eContactCollector.h"
#include "engine/collision/narrow/eCollision.h"
#include "engine/collision/shapes/eConvexHullUtil.h"
#include "engine/collision/shapes/eDragAreaUtil.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "math/mBox.h"
#include "math/mCapsule.h"
#include "math/mCollide.h"
#include "math/mPlane.h"
#include "math/mRay.h"

#include <cfloat>

SNOW_DEFINE_TYPE(eMultiSphereShape, eShape, 475)

namespace {

// The faces of the shape's box, counter-clockwise from outside, by mBox::GetCorners' corner numbers.
const unsigned char s_boxIndices[24] = {5, 1, 0, 4, 3, 7, 6, 2, 1, 3, 2, 0, 7, 5, 4, 6, 7, 3, 1, 5, 2, 6, 4, 0};
// Six faces of four corners use up the 24 indices above in order, so the two tables must change
// together.
const unsigned char s_boxCounts[6] = {4, 4, 4, 4, 4, 4};

} // namespace

eMultiSphereShape::eMultiSphereShape(cBase* owner) : eSegmentShape(owner, kMultiSphere, 1.0f, 1.0f), m_nSphereCount(0)
{
    for (mSphere& sphere : m_spheres) {
        sphere = mSphere(mVec3(0.0f, 0.0f, 0.0f), 0.0f);
    }
}

int eMultiSphereShape::GetSphereCount(float radius, float length)
{
    // Radius 1 and length 2 give 4 / 1.2 = 3.33, cut down to 3 spheres.
    const float spheres = (2.0f * radius + length) / (0.6f * (2.0f * radius));
    // Settled as a float: a radius of 0 divides to infinity or NaN, which no integer conversion survives.
    if (!(spheres > 2.0f)) {
        // NaN fails the comparison and lands here too. Two is the least count, which keeps the
        // division by count - 1 in BuildSpheres away from zero.
        return 2;
    }
    if (spheres >= static_cast<float>(kMaxSpheres)) {
        return kMaxSpheres;
    }
    return static_cast<int>(spheres);
}

// The caller's array needs room for kMaxSpheres, since the count is only settled in here.
int eMultiSphereShape::BuildSpheres(const mVec3& a, const mVec3& b, float radius, mSphere* spheres)
{
    mVec3 dir;
    dir.Sub(b, a);
    const float length = dir.Normalize();
    const int count = GetSphereCount(radius, length);
    // From z -1 to 1 with radius 1 the count is 3 and the step 1, so the centres lie at z -1, 0
    // and 1.
    const float step = length / static_cast<float>(count - 1);
    for (int i = 0; i < count; ++i) {
        mVec3 centre;
        centre.AddScaled(a, dir, step * static_cast<float>(i));
        spheres[i] = mSphere(centre, radius);
    }
    return count;
}

// Change the size through here: writing the radius or half-length alone would leave the spheres,
// bounding radius and minimum axis at their old values.
void eMultiSphereShape::SetSize(float radius, float halfLength)
{
    SetSegment(radius, halfLength);
    const mVec3 a(0.0f, 0.0f, -halfLength);
    const mVec3 b(0.0f, 0.0f, halfLength);
    m_nSphereCount = BuildSpheres(a, b, radius, m_spheres);
}

bool eMultiSphereShape::Read(cFile& file, cMemPool* pool)
{
    // Read into a scratch shape so that a block that ends early changes nothing.
    eMultiSphereShape read(nullptr);
    float radius = 0.0f;
    float halfLength = 0.0f;
    if (!ReadSegment(file, pool, &read, &radius, &halfLength)) {
        return false;
    }
    // The block holds no spheres, bounding radius or minimum axis; they are derived here, before
    // the copy.
    read.SetSize(radius, halfLength);
    AssignCopy(&read);
    return true;
}

void eMultiSphereShape::AssignCopy(const cBase* source)
{
    const eMultiSphereShape* other = dcast<const eMultiSphereShape*>(source);
    // A source of another type changes nothing.
    if (other == nullptr || other == this) {
        return;
    }
    AssignSegment(*other);
    m_nSphereCount = other->m_nSphereCount;
    for (int i = 0; i < kMaxSpheres; ++i) {
        m_spheres[i] = other->m_spheres[i];
    }
}

bool eMultiSphereShape::CastRay(const mRay& ray, const eCollisionInfo&, mVec3* point, mVec3* normal, float* t) const
{
    *t = FLT_MAX;
    bool any = false;
    for (int i = 0; i < m_nSphereCount; ++i) {
        mRayVolHit hit;
        bool inside = false;
        // The strict comparison keeps the earlier sphere on a tie; the inside flag is not used.
        if (ray.Intersect(m_spheres[i], &hit, &inside) && hit.t < *t) {
            *point = hit.point;
            *normal = hit.normal;
            *t = hit.t;
            any = true;
        }
    }
    return any;
}

bool eMultiSphereShape::CastSphere(const mSphere& sphere, const mCollideInfo& move, const eCollisionInfo&, mVec3* point,
                                   mVec3* normal, float* t) const
{
    *t = FLT_MAX;
    bool any = false;
    for (int i = 0; i < m_nSphereCount; ++i) {
        mCollideHit hit;
        if (sphere.Collide(move, m_spheres[i], &hit) && hit.distance < *t) {
            const mVec3& centre = hit.sphere.GetCenter();
            // The moving sphere's centre at the touch, not the touched point.
            point->Set(centre.x, centre.y, centre.z);
            *normal = hit.normal;
            *t = hit.distance;
            any = true;
        }
    }
    return any;
}

// Sphere i travels along moves[i], so both arrays need count entries. Nothing is narrowed to the
// nearest hit: one moving sphere can hand over a contact for each sphere of the row.
bool eMultiSphereShape::GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* moves,
                                         const eCollisionInfo& info, eContactCollector* collector) const
{
    bool any = false;
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < m_nSphereCount; ++k) {
            mCollideHit hit;
            if (spheres[i].Collide(moves[i], m_spheres[k], &hit)) {
                eSphereShape::AddContact(eContactCollector::CONTACT_SWEPT, info, hit.point, hit.normal, hit.distance,
                                         collector);
                any = true;
            }
        }
    }
    return any;
}

// Pairs the spheres as the swept query does, but at rest, with the overlap test in place of a
// move.
bool eMultiSphereShape::GetEmbedContacts(int count, const mSphere* spheres, const eCollisionInfo& info,
                                         eContactCollector* collector) const
{
    bool any = false;
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < m_nSphereCount; ++k) {
            mCollideHit hit;
            if (spheres[i].CalcEmbeddedContact(m_spheres[k], &hit)) {
                eSphereShape::AddContact(eContactCollector::CONTACT_EMBED, info, hit.point, hit.normal, hit.distance,
                                         collector);
                any = true;
            }
        }
    }
    return any;
}

// Measured on the shape's box and scaled by the capsule's share of the box's volume; the box's submerged faces go
// to drag in the shape's own space.
void eMultiSphereShape::GetVolumeUnderPlane(eDragAreaUtil* drag, const mPlane& plane, const mOCS& frame, float* volume,
                                            mVec3* centroid) const
{
    const float r = m_fRadius;
    const float reach = r + m_fHalfLength;
    const mBox box(mVec3(-r, -r, -reach), mVec3(r, r, reach));
    mVec3 corners[8];
    box.GetCorners(corners);

    mVec3 p1;
    mVec3 p2;
    GetSegment(frame, &p1, &p2);
    const mVec3& n = plane.normal;
    const float d = plane.GetD();
    const float s1 = n.Dot(p1);
    const float s2 = n.Dot(p2);
    // The capsule's own extent along the normal, which must be of unit length for the radius to
    // count as a distance. The submerged side is where the dot product is below d. Upright at the
    // origin with r = h = 1 and normal (0, 0, 1), low is -2 and high is 2.
    const float low = (s1 < s2 ? s1 : s2) - r;
    const float high = (s1 < s2 ? s2 : s1) + r;
    const mVec3& c = frame.origin;
    // A shape without width holds nothing, and its box's share would be 0 / 0.
    if (low >= d || !(r > 0.0f)) {
        *volume = 0.0f;
        centroid->Set(c.x, c.y, c.z);
        return;
    }
    // Fully submerged: by symmetry the centroid is the frame's origin, and the whole box goes to
    // drag, which may be null.
    if (high <= d) {
        *volume = GetVolume();
        centroid->Set(c.x, c.y, c.z);
        if (drag != nullptr) {
            drag->AddHull(corners, 8, s_boxIndices, s_boxCounts, 6);
        }
        return;
    }

    // The plane moves into the shape's space: the normal is projected on the frame's axes, and d
    // loses the origin's share. With the origin at z = 3, a level plane at 3.5 becomes 0.5.
    const mVec3 localNormal(n.Dot(frame.right), n.Dot(frame.forward), n.Dot(frame.up));
    const mPlane local(localNormal, d - n.Dot(c));
    eConvexHullUtil clipped;
    // Clipping also takes drag, as the partly submerged case adds no faces itself.
    if (!eConvexHullUtil::ClipHull(local, corners, 8, s_boxIndices, s_boxCounts, 6, &clipped, drag)) {
        *volume = 0.0f;
        centroid->Set(c.x, c.y, c.z);
        return;
    }
    // With r = h = 1 and a local level plane at 0.5, the clipped box holds 10 of 16, so the
    // capsule's volume of about 10.47 gives about 6.54.
    const float boxVolume = 2.0f * r * 2.0f * r * 2.0f * reach;
    *volume = GetVolume() * (clipped.GetVolume() / boxVolume);
    mVec3 world;
    // The clipped box's centroid stands in for the capsule's and is still in the shape's space, so
    // the frame takes it back to the caller's.
    world.Xform(clipped.GetCentroid(), frame);
    centroid->Set(world.x, world.y, world.z);
}
