/*
 * Answers collision queries for a sphere whose one dimension is the bounding radius it inherits
 * from the base shape. Ray, sphere and contact queries work in the shape's own space, with the
 * sphere at the origin; AddContact then carries a contact to world space through the collector's
 * shapeToWorld, which must be set beforehand. The bounds, projection, support and submerged volume
 * queries take a frame instead and read only its origin. The handlers are static objects refilled
 * on each successful request, so a returned pointer describes this sphere only until the next one.
 */
#include "engine/collision/shapes/eSphereShape.h"

#include "core/files/cReadBlock.h"
#include "engine/collision/handlers/eContactCollector.h"
#include "engine/collision/handlers/eEmbedSphereCollisionHandler.h"
#include "engine/collision/handlers/eSweptSphereCollisionHandler.h"
#include "engine/collision/narrow/eCollision.h"
#include "engine/collision/narrow/eCollisionSupport.h"
#include "engine/collision/queries/eCollisionInfo.h"
#include "engine/collision/shapes/eDragAreaUtil.h"
#include "engine/collision/surface/eSurface.h"
#include "engine/world/geometry/eGeom.h"
#include "math/mBox.h"
#include "math/mCollide.h"
#include "math/mMath.h"
#include "math/mPlane.h"
#include "math/mRay.h"

SNOW_DEFINE_TYPE(eSphereShape, eShape, 552)

namespace {

// 4/3 x pi, the volume at radius 1; GetVolume scales it by the radius cubed.
constexpr float kUnitSphereVolume = 4.18879032f;

// The shape's own sphere: radius r about the origin of its space.
mSphere LocalSphere(float r)
{
    mVec3 origin(0.0f, 0.0f, 0.0f);
    return mSphere(origin, r);
}

} // namespace

eSphereShape::eSphereShape(cBase* owner) : eShape(owner, kSphere) {}

void eSphereShape::SetRadius(float radius)
{
    // Store the radius before the minimum axis is worked out again; writing the field alone would
    // leave the axis of the old radius.
    m_fBoundingRadius = radius;
    ComputeMinAxis();
}

bool eSphereShape::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    // Read into a scratch sphere so that a block that ends early changes nothing.
    eSphereShape read(nullptr);
    float radius = 0.0f;
    // The order follows the block: base shape first, then the radius. The position test catches
    // reads that succeeded but ran past the block's end into the data behind it.
    if (!read.eShape::Read(file, pool) || !block.Read(radius) || file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    read.SetRadius(radius);
    // The radius is a base field and this class adds none, so the base assignment carries the
    // whole result.
    eShape::operator=(read);
    return block.Finish();
}

void eSphereShape::AssignCopy(const cBase* source)
{
    const eSphereShape* other = dcast<const eSphereShape*>(source);
    // A source of another type leaves this sphere unchanged and reports nothing to the caller.
    if (other == nullptr || other == this) {
        return;
    }
    eShape::operator=(*other);
}

bool eSphereShape::CanSweep() const
{
    return true;
}

// The ray must already be in the shape's space, as no frame is passed. The outputs are written
// only on a hit and mean nothing after false.
bool eSphereShape::CastRay(const mRay& ray, const eCollisionInfo&, mVec3* point, mVec3* normal, float* t) const
{
    mRayVolHit hit;
    bool inside = false;
    // A ray that starts inside the sphere does not hit it.
    if (!ray.Intersect(LocalSphere(m_fBoundingRadius), &hit, &inside)) {
        return false;
    }
    *point = hit.point;
    *normal = hit.normal;
    *t = hit.t;
    return true;
}

bool eSphereShape::CastSphere(const mSphere& sphere, const mCollideInfo& move, const eCollisionInfo&, mVec3* point,
                              mVec3* normal, float* t) const
{
    mCollideHit hit;
    if (!sphere.Collide(move, LocalSphere(m_fBoundingRadius), &hit)) {
        return false;
    }
    const mVec3& centre = hit.sphere.GetCenter();
    // The point handed back is the centre of hit.sphere, whereas GetSweptContacts files hit.point.
    point->Set(centre.x, centre.y, centre.z);
    *normal = hit.normal;
    *t = hit.distance;
    return true;
}

void eSphereShape::AddContact(int kind, const eCollisionInfo& info, const mVec3& point, const mVec3& normal,
                              float param, eContactCollector* collector)
{
    eContact contact;
    // The normal is transformed as a vector and the point as a position. Normalizing afterwards
    // restores unit length should the matrix carry scale.
    contact.normal.XformVec(normal, collector->shapeToWorld);
    contact.normal.Normalize();
    contact.point.Xform(point, collector->shapeToWorld);
    contact.param = param;
    // Without a geom the contact has neither owner nor surface, so the surface flag cannot
    // redirect it and it keeps the kind it was given.
    const eGeom* geom = info.m_pGeom;
    contact.owner = geom != nullptr ? geom->GetOwner() : nullptr;
    contact.surface = geom != nullptr ? dcast<const eSurface*>(geom->GetSurface(info.m_nSurfaceIndex).Get()) : nullptr;
    contact.geom = geom;
    contact.subObject = info.m_nColliderIndex;
    contact.feature = 0;
    // Contacts with a surface that is not solid go to their own list, whatever kind they are.
    if (contact.surface != nullptr && (contact.surface->m_nFlags & eSurface::kNonSolid) != 0) {
        kind = eContactCollector::CONTACT_SURFACE;
    }
    collector->AddContactPoint(static_cast<eContactCollector::eContactType>(kind), contact, false);
}

// Sphere i travels along moves[i], so both arrays need count entries. Each hit is filed, not just
// the nearest, and true means at least one was, even if its surface sent it to another list.
bool eSphereShape::GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* moves,
                                    const eCollisionInfo& info, eContactCollector* collector) const
{
    const mSphere self = LocalSphere(m_fBoundingRadius);
    bool any = false;
    for (int i = 0; i < count; ++i) {
        mCollideHit hit;
        if (spheres[i].Collide(moves[i], self, &hit)) {
            AddContact(eContactCollector::CONTACT_SWEPT, info, hit.point, hit.normal, hit.distance, collector);
            any = true;
        }
    }
    return any;
}

bool eSphereShape::GetEmbedContacts(int count, const mSphere* spheres, const eCollisionInfo& info,
                                    eContactCollector* collector) const
{
    const mSphere self = LocalSphere(m_fBoundingRadius);
    bool any = false;
    for (int i = 0; i < count; ++i) {
        mCollideHit hit;
        // An overlap test at rest: no move is involved, and hit.distance goes into the contact's
        // param just as for a swept hit.
        if (spheres[i].CalcEmbeddedContact(self, &hit)) {
            AddContact(eContactCollector::CONTACT_EMBED, info, hit.point, hit.normal, hit.distance, collector);
            any = true;
        }
    }
    return any;
}

// The handlers are shared by every sphere: each call describes the latest one, the swept handler with the sphere
// at the move's start, the embed handler with it at the position. While one runs, refilling it would move the
// volume under its own feet, so none is handed out.
eCollisionHandler* eSphereShape::GetCollisionHandler(const mCollideInfo& move) const
{
    static eSweptSphereCollisionHandler s_sweptSphereCollisionHandler;
    if (s_sweptSphereCollisionHandler.IsRunning()) {
        return nullptr;
    }
    // Radius and move are copied in, so a later SetRadius does not reach a handler already given
    // out. All three fields are rewritten because the object still holds the values of its last
    // use.
    s_sweptSphereCollisionHandler.m_worldSphere = mSphere(move.start, m_fBoundingRadius);
    s_sweptSphereCollisionHandler.m_worldMove = move;
    s_sweptSphereCollisionHandler.m_savedDirection = move.dir;
    return &s_sweptSphereCollisionHandler;
}

eCollisionHandler* eSphereShape::GetCollisionHandler(const mVec3& position) const
{
    // A separate object from the swept handler, with its own running check. Callers of either
    // overload must be ready for null.
    static eEmbedSphereCollisionHandler s_embedSphereCollisionHandler;
    if (s_embedSphereCollisionHandler.IsRunning()) {
        return nullptr;
    }
    s_embedSphereCollisionHandler.m_worldSphere = mSphere(position, m_fBoundingRadius);
    return &s_embedSphereCollisionHandler;
}

void eSphereShape::GetAABB(mBox* box, const mOCS& frame) const
{
    // Turning a sphere changes nothing, so the frame's axes are not needed. Centre (1, 2, 3) with
    // radius 2 gives min (-1, 0, 1) and max (3, 4, 5).
    const mVec3& c = frame.origin;
    const float r = m_fBoundingRadius;
    box->min.Set(c.x - r, c.y - r, c.z - r);
    box->max.Set(c.x + r, c.y + r, c.z + r);
}

void eSphereShape::GetInertialTensor(float mass, mVec3* out) const
{
    // The moment of a solid sphere, 2/5 x m x r squared, equal about each axis: mass 10 and radius
    // 0.5 give 1.
    const float moment = 0.4f * mass * m_fBoundingRadius * m_fBoundingRadius;
    out->Set(moment, moment, moment);
}

float eSphereShape::GetVolume() const
{
    const float r = m_fBoundingRadius;
    return kUnitSphereVolume * r * r * r;
}

// The submerged cap (the plane taken as horizontal for its centroid) and its circular section as drag area.
void eSphereShape::GetVolumeUnderPlane(eDragAreaUtil* drag, const mPlane& plane, const mOCS& frame, float* volume,
                                       mVec3* centroid) const
{
    const mVec3& c = frame.origin;
    const float r = m_fBoundingRadius;
    const float d = plane.GetD();
    // The centre's coordinate along the normal, compared with d; points with a smaller value than
    // d count as submerged. The normal must be unit length, or s and r would be on different
    // scales.
    const float s = plane.normal.Dot(c);
    // Set before the early returns, so a dry or fully submerged sphere reports its own centre.
    centroid->Set(c.x, c.y, c.z);
    if (s - r >= d) {
        *volume = 0.0f;
        return;
    }
    if (s + r <= d) {
        *volume = GetVolume();
        if (drag != nullptr) {
            // The area is added to what drag already holds, so the caller has to clear it before
            // the first shape.
            drag->m_fExtraArea += mPI * r * r;
        }
        return;
    }
    // A cap of height h under the plane.
    const float h = d - (s - r);
    *volume = mPI * h * (3.0f * r * h - h * h) / 3.0f;
    // The height of the part above the plane. The early returns keep h strictly between 0 and 2r,
    // so the divisor on the next line stays above zero.
    const float below = 2.0f * r - h;
    // With r = 1 and h = 1 the centroid drops by 3 / (4 x 2) = 0.375, the known 3/8 r of a half
    // ball.
    centroid->z -= 3.0f * below * below / (4.0f * (3.0f * r - h));
    if (drag != nullptr) {
        // The clamp keeps rounding from pushing the ratio outside the range of the arc cosine. The
        // two conversion factors cancel out.
        const float theta = mAcos(mClamp((r - h) / r, -1.0f, 1.0f)) * mRAD_TO_DEG * mDEG_TO_RAD;
        // The area of a circle segment of height h. At h = r it is half the disc, pi x r x r / 2,
        // and it grows towards the full disc added when the sphere is wholly under.
        drag->m_fExtraArea += r * r * theta - (r - h) * mSqrt(2.0f * r * h - h * h);
    }
}

void eSphereShape::GetProjectedMinMax(const mVec3& dir, const mOCS& frame, float* min, float* max) const
{
    // dir must be unit length: p scales with it but the radius does not.
    const float p = frame.origin.Dot(dir);
    *min = p - m_fBoundingRadius;
    *max = p + m_fBoundingRadius;
}

// The centre moved by dir times the radius (dir taken as given).
void eSphereShape::GetSupport(const mVec3& dir, const mOCS& frame, mVec3* point) const
{
    point->AddScaled(frame.origin, dir, m_fBoundingRadius);
}

// The point centre - dir x radius.
void eSphereShape::GetSupport(const mVec3& dir, const mOCS& frame, eCollisionSupport* support) const
{
    // The sign is opposite to the overload above: this one gives the feature farthest against dir,
    // as the triangle's does.
    support->points[0].AddScaled(frame.origin, dir, -m_fBoundingRadius);
    support->indices[0] = 0;
    support->kind = eCollisionSupport::kPoint;
    support->indexCount = 1;
    support->pointCount = 1;
}

bool eSphereShape::NeedsRollingFriction(float* radius) const
{
    *radius = m_fBoundingRadius;
    return true;
}
