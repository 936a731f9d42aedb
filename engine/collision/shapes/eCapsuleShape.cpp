/*
 * Answers collision queries for a capsule around the z axis of its frame: a segment of half length
 * h, thickened by the radius r. Casts and contact queries rebuild it as a local capsule and leave
 * the geometry to the math types, so their rays, spheres and moves must already be in the
 * capsule's space. The volume and support queries take a frame instead and answer in the space
 * that frame maps to. Reading and copying both end in AssignSegment, which takes over the state of
 * another capsule.
 */
#include "engine/collision/shapes/eCapsuleShape.h"

#include "engine/collision/handlers/eContactCollector.h"
#include "engine/collision/narrow/eCollision.h"
#include "engine/collision/narrow/eCollisionSupport.h"
#include "engine/collision/queries/eCollisionInfo.h"
#include "engine/collision/shapes/eBoxShape.h"
#include "engine/collision/surface/eSurface.h"
#include "engine/world/geometry/eGeom.h"
#include "math/mBox.h"
#include "math/mCapsule.h"
#include "math/mCollide.h"
#include "math/mRay.h"

#include <cmath>

SNOW_DEFINE_TYPE_MEMBERS_(eCapsuleShape, eShape, 554, &eCapsuleShape::New)

namespace {

// How close to square with the axis a direction must be to take the side line.
constexpr float kFeatureTolerance = 0.00005f;

const cBase* OwnerOf(const eCollisionInfo& info)
{
    return info.m_pGeom != nullptr ? info.m_pGeom->GetOwner() : nullptr;
}

// The null travels on with the contact, and a receiver has to expect it;
// eSphereCastContactCallback turns it into an empty handle.
const eSurface* SurfaceOf(const eCollisionInfo& info)
{
    return info.m_pGeom != nullptr ? dcast<const eSurface*>(info.m_pGeom->GetSurface(info.m_nSurfaceIndex).Get())
                                   : nullptr;
}

// The segment from (0, 0, -h) to (0, 0, h) with the radius, in the capsule's own space.
mCapsule LocalCapsule(float radius, float halfLength)
{
    // The half length leaves out the round caps: radius 1 and half length 1 reach from z = -2 to z
    // = 2.
    return mCapsule(mVec3(0.0f, 0.0f, -halfLength), mVec3(0.0f, 0.0f, halfLength), radius);
}

} // namespace

// A capsule made for data starts as a unit one; one built in place starts empty.
cBase* eCapsuleShape::New(cMemPool* pool, cBase* owner)
{
    eCapsuleShape* capsule = static_cast<eCapsuleShape*>(cNewObject<eCapsuleShape>(pool, owner));
    if (capsule != nullptr) {
        capsule->m_fRadius = 1.0f;
        capsule->m_fHalfLength = 1.0f;
    }
    return capsule;
}

eCapsuleShape::eCapsuleShape(cBase* owner) : eSegmentShape(owner, kCapsule, 0.0f, 0.0f) {}

void eCapsuleShape::SetSize(float radius, float halfLength)
{
    SetSegment(radius, halfLength);
}

bool eCapsuleShape::Read(cFile& file, cMemPool* pool)
{
    // Read into a scratch capsule so that a block that ends early changes nothing.
    eCapsuleShape read(nullptr);
    float radius = 0.0f;
    float halfLength = 0.0f;
    if (!ReadSegment(file, pool, &read, &radius, &halfLength)) {
        return false;
    }
    // The sizes reach the scratch capsule only here, so this has to come before the copy.
    read.SetSize(radius, halfLength);
    AssignSegment(read);
    return true;
}

void eCapsuleShape::AssignCopy(const cBase* source)
{
    const eCapsuleShape* other = dcast<const eCapsuleShape*>(source);
    // A source of another type, a null one or the capsule itself leaves everything as it was.
    if (other == nullptr || other == this) {
        return;
    }
    AssignSegment(*other);
}

bool eCapsuleShape::CastRay(const mRay& ray, const eCollisionInfo&, mVec3* point, mVec3* normal, float* t) const
{
    // The inside flag and the axis point are only there to satisfy the call; their values are
    // dropped. The outputs are written after a hit is certain, so a miss leaves them alone.
    mRayVolHit hit;
    bool inside = false;
    mVec3 axisPoint;
    if (!ray.Intersect(LocalCapsule(m_fRadius, m_fHalfLength), &hit, &inside, &axisPoint, false)) {
        return false;
    }
    *point = hit.point;
    *normal = hit.normal;
    *t = hit.t;
    return true;
}

bool eCapsuleShape::CastSphere(const mSphere& sphere, const mCollideInfo& move, const eCollisionInfo&, mVec3* point,
                               mVec3* normal, float* t) const
{
    mCollideHit hit;
    if (!sphere.Collide(move, LocalCapsule(m_fRadius, m_fHalfLength), &hit)) {
        return false;
    }
    // The point handed back is the sphere's centre at the touch, not the place touched;
    // GetSweptContacts reports the latter.
    const mVec3& centre = hit.sphere.GetCenter();
    point->Set(centre.x, centre.y, centre.z);
    *normal = hit.normal;
    *t = hit.distance;
    return true;
}

// Every sphere that meets the capsule gives its contact.
bool eCapsuleShape::GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* moves,
                                     const eCollisionInfo& info, eContactCollector* collector) const
{
    const mCapsule capsule = LocalCapsule(m_fRadius, m_fHalfLength);
    bool any = false;
    // There is no early exit as in eBoxShape: if the first and third of three spheres touch, two
    // contacts are added and the answer is true.
    for (int i = 0; i < count; ++i) {
        mCollideHit hit;
        if (spheres[i].Collide(moves[i], capsule, &hit)) {
            collector->AddContactPoint(eContactCollector::CONTACT_SWEPT, hit.point, hit.normal, hit.distance,
                                       info.m_pGeom, info.m_nColliderIndex, OwnerOf(info), SurfaceOf(info), false);
            any = true;
        }
    }
    return any;
}

bool eCapsuleShape::GetEmbedContacts(int count, const mSphere* spheres, const eCollisionInfo& info,
                                     eContactCollector* collector) const
{
    // Works like GetSweptContacts, but tests the spheres where they stand, without moves.
    const mCapsule capsule = LocalCapsule(m_fRadius, m_fHalfLength);
    bool any = false;
    for (int i = 0; i < count; ++i) {
        mCollideHit hit;
        if (spheres[i].CalcEmbeddedContact(capsule, &hit)) {
            collector->AddContactPoint(eContactCollector::CONTACT_EMBED, hit.point, hit.normal, hit.distance,
                                       info.m_pGeom, info.m_nColliderIndex, OwnerOf(info), SurfaceOf(info), false);
            any = true;
        }
    }
    return any;
}

// Measured as the capsule's bounding box (r, r, h + r) in the same frame.
void eCapsuleShape::GetVolumeUnderPlane(eDragAreaUtil* drag, const mPlane& plane, const mOCS& frame, float* volume,
                                        mVec3* centroid) const
{
    eBoxShape box(nullptr);
    // Setting the field directly is enough, because the box's volume query reads nothing but the
    // half extents. Radius 1 and half length 1 give half extents (1, 1, 2), so a fully submerged
    // capsule reports a volume of 16, where the capsule itself has about 10.5.
    box.m_halfExtents.Set(m_fRadius, m_fRadius, m_fHalfLength + m_fRadius);
    box.GetVolumeUnderPlane(drag, plane, frame, volume, centroid);
}

// The end farther along dir pushed out by dir times r (dir taken as given).
void eCapsuleShape::GetSupport(const mVec3& dir, const mOCS& frame, mVec3* point) const
{
    // A direction exactly square to the axis takes the lower end. In an unrotated frame at the
    // origin, radius 0.5, half length 2 and dir (0, 0, 1) give z = 2 + 0.5 = 2.5. A dir that is
    // not of unit length scales the push by its length.
    const float end = dir.Dot(frame.up) > 0.0f ? m_fHalfLength : -m_fHalfLength;
    mVec3 p;
    p.AddScaled(frame.origin, frame.up, end);
    p.AddScaled(dir, m_fRadius);
    point->Set(p.x, p.y, p.z);
}

// Square to the axis the side line as an edge, otherwise the point of the end farther against dir.
void eCapsuleShape::GetSupport(const mVec3& dir, const mOCS& frame, eCollisionSupport* support) const
{
    // Here the feature lies against dir, the opposite of the overload above, hence the negated
    // radius below.
    const float d = dir.Dot(frame.up);
    // The tolerance is compared with the plain dot product, so it measures an angle only for a
    // unit dir. With radius 0.5, half length 2 and dir (1, 0, 0) the edge runs from (-0.5, 0, 2)
    // to (-0.5, 0, -2).
    if (std::fabs(d) <= kFeatureTolerance) {
        support->points[0].AddScaled(frame.origin, frame.up, m_fHalfLength);
        support->points[0].AddScaled(dir, -m_fRadius);
        support->points[1].AddScaled(frame.origin, frame.up, -m_fHalfLength);
        support->points[1].AddScaled(dir, -m_fRadius);
        support->pointCount = 2;
        support->kind = eCollisionSupport::kEdge;
        // Index 0 is the end along +up whatever the direction, which keeps the numbering the same
        // from one call to the next.
        support->indices[0] = 0;
        support->indices[1] = 1;
        support->indexCount = 2;
        support->edgeMask = ~0u;
        return;
    }
    // For dir (0, 0, 1) and the same sizes this picks z = -2, and the radius takes the point to
    // -2.5.
    const float end = d > 0.0f ? -m_fHalfLength : m_fHalfLength;
    support->points[0].AddScaled(frame.origin, frame.up, end);
    support->points[0].AddScaled(dir, -m_fRadius);
    support->pointCount = 1;
    // The edge mask is set only for an edge, so the kind has to be looked at before it.
    support->kind = eCollisionSupport::kPoint;
    support->indices[0] = 0;
    support->indexCount = 1;
}

bool eCapsuleShape::NeedsRollingFriction(float* radius) const
{
    *radius = m_fRadius;
    return true;
}
