#include "engine/collision/shapes/eCapsuleShape.h"

#include "core/files/cReadBlock.h"
#include "engine/collision/handlers/eContactCollector.h"
#include "engine/collision/handlers/eEmbedMultiSphereCollisionHandler.h"
#include "engine/collision/handlers/eSweptMultiSphereCollisionHandler.h"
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

const eSurface* SurfaceOf(const eCollisionInfo& info)
{
    return info.m_pGeom != nullptr ? dcast<const eSurface*>(info.m_pGeom->GetSurface(info.m_nSurfaceIndex).Get())
                                   : nullptr;
}

// The segment from (0, 0, -h) to (0, 0, h) with the radius, in the capsule's own space.
mCapsule LocalCapsule(float radius, float halfLength)
{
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

eCapsuleShape::eCapsuleShape(cBase* owner) : eShape(owner, kCapsule), m_fRadius(0.0f), m_fHalfLength(0.0f) {}

void eCapsuleShape::SetSize(float radius, float halfLength)
{
    m_fRadius = radius;
    m_fHalfLength = halfLength;
    m_fBoundingRadius = radius + halfLength;
    ComputeMinAxis();
}

bool eCapsuleShape::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    // Read into a scratch capsule so that a block that ends early changes nothing.
    eCapsuleShape read(nullptr);
    float radius = 0.0f;
    float halfLength = 0.0f;
    if (!read.eShape::Read(file, pool) || !block.Read(radius) || !block.Read(halfLength) ||
        file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    read.SetSize(radius, halfLength);
    eShape::operator=(read);
    m_fRadius = radius;
    m_fHalfLength = halfLength;
    return true;
}

void eCapsuleShape::AssignCopy(const cBase* source)
{
    const eCapsuleShape* other = dcast<const eCapsuleShape*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    eShape::operator=(*other);
    m_fRadius = other->m_fRadius;
    m_fHalfLength = other->m_fHalfLength;
}

bool eCapsuleShape::CanSweep() const
{
    return true;
}

bool eCapsuleShape::CastRay(const mRay& ray, const eCollisionInfo&, mVec3* point, mVec3* normal, float* t) const
{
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
    const mVec3& centre = hit.sphere.GetCenter();
    point->Set(centre.x, centre.y, centre.z);
    *normal = hit.normal;
    *t = hit.distance;
    return true;
}

bool eCapsuleShape::GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* moves,
                                     const eCollisionInfo& info, eContactCollector* collector) const
{
    const mCapsule capsule = LocalCapsule(m_fRadius, m_fHalfLength);
    bool any = false;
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

// The handlers are shared by every capsule: each call describes the latest capsule, standing upright in the
// world so that a character's body never tips with its model.
eCollisionHandler* eCapsuleShape::GetCollisionHandler(const mCollideInfo& move) const
{
    static eSweptMultiSphereCollisionHandler s_sweptCapsuleCollisionHandler;
    return s_sweptCapsuleCollisionHandler.TakeUpright(move, m_fHalfLength, m_fRadius);
}

eCollisionHandler* eCapsuleShape::GetCollisionHandler(const mVec3& position) const
{
    static eEmbedMultiSphereCollisionHandler s_embedCapsuleCollisionHandler;
    return s_embedCapsuleCollisionHandler.TakeUpright(position, m_fHalfLength, m_fRadius);
}

void eCapsuleShape::GetSegment(const mOCS& frame, mVec3* first, mVec3* second) const
{
    first->AddScaled(frame.origin, frame.up, m_fHalfLength);
    second->AddScaled(frame.origin, frame.up, -m_fHalfLength);
}

void eCapsuleShape::GetAABB(mBox* box, const mOCS& frame) const
{
    mVec3 p1;
    mVec3 p2;
    GetSegment(frame, &p1, &p2);
    mCapsule(p1, p2, m_fRadius).GetAABB(box);
}

void eCapsuleShape::GetInertialTensor(float mass, mVec3* out) const
{
    mCapsule::GetInertia(m_fRadius, m_fHalfLength, mass, out);
}

float eCapsuleShape::GetVolume() const
{
    return mCapsule::Volume(m_fRadius, m_fHalfLength);
}

void eCapsuleShape::GetVolumeUnderPlane(eDragAreaUtil* drag, const mPlane& plane, const mOCS& frame, float* volume,
                                        mVec3* centroid) const
{
    eBoxShape box(nullptr);
    box.m_halfExtents.Set(m_fRadius, m_fRadius, m_fHalfLength + m_fRadius);
    box.GetVolumeUnderPlane(drag, plane, frame, volume, centroid);
}

void eCapsuleShape::GetProjectedMinMax(const mVec3& dir, const mOCS& frame, float* min, float* max) const
{
    mVec3 p1;
    mVec3 p2;
    GetSegment(frame, &p1, &p2);
    const float s1 = p1.Dot(dir);
    const float s2 = p2.Dot(dir);
    *min = (s1 < s2 ? s1 : s2) - m_fRadius;
    *max = (s1 < s2 ? s2 : s1) + m_fRadius;
}

void eCapsuleShape::GetSupport(const mVec3& dir, const mOCS& frame, mVec3* point) const
{
    const float end = dir.Dot(frame.up) > 0.0f ? m_fHalfLength : -m_fHalfLength;
    mVec3 p;
    p.AddScaled(frame.origin, frame.up, end);
    p.AddScaled(dir, m_fRadius);
    point->Set(p.x, p.y, p.z);
}

void eCapsuleShape::GetSupport(const mVec3& dir, const mOCS& frame, eCollisionSupport* support) const
{
    const float d = dir.Dot(frame.up);
    if (std::fabs(d) <= kFeatureTolerance) {
        support->points[0].AddScaled(frame.origin, frame.up, m_fHalfLength);
        support->points[0].AddScaled(dir, -m_fRadius);
        support->points[1].AddScaled(frame.origin, frame.up, -m_fHalfLength);
        support->points[1].AddScaled(dir, -m_fRadius);
        support->pointCount = 2;
        support->kind = eCollisionSupport::kEdge;
        support->indices[0] = 0;
        support->indices[1] = 1;
        support->indexCount = 2;
        support->edgeMask = ~0u;
        return;
    }
    const float end = d > 0.0f ? -m_fHalfLength : m_fHalfLength;
    support->points[0].AddScaled(frame.origin, frame.up, end);
    support->points[0].AddScaled(dir, -m_fRadius);
    support->pointCount = 1;
    support->kind = eCollisionSupport::kPoint;
    support->indices[0] = 0;
    support->indexCount = 1;
}

bool eCapsuleShape::NeedsRollingFriction(float* radius) const
{
    *radius = m_fRadius;
    return true;
}
