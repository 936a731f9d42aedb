#include "engine/collision/shapes/eCylinderShape.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "engine/collision/narrow/eCollisionSupport.h"
#include "engine/collision/shapes/eConvexHullShape.h"
#include "math/mBox.h"
#include "math/mMath.h"

#include <cfloat>
#include <cmath>

SNOW_DEFINE_TYPE(eCylinderShape, eShape, 555)

namespace {

// How close to the axis, or to square with it, a direction must be to take a cap or the side line.
constexpr float kFeatureTolerance = 5e-5f;

float Length(const mVec3& v)
{
    return std::sqrt(v.Dot(v));
}

} // namespace

eCylinderShape::eCylinderShape(cBase* owner)
    : eShape(owner, kCylinder), m_fRadius(1.0f), m_fHalfHeight(1.0f), m_pHull(nullptr)
{
}

eCylinderShape::~eCylinderShape()
{
    delete m_pHull;
}

bool eCylinderShape::SetSize(float radius, float halfHeight, cMemPool* pool)
{
    eConvexHullShape* hull = static_cast<eConvexHullShape*>(eConvexHullShape::New(pool, this));
    if (hull == nullptr || !hull->MakeCylinder(radius, halfHeight)) {
        delete hull;
        return false;
    }
    delete m_pHull;
    m_pHull = hull;
    m_fRadius = radius;
    m_fHalfHeight = halfHeight;
    m_fBoundingRadius = hull->m_fBoundingRadius;
    ComputeMinAxis();
    return true;
}

bool eCylinderShape::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    // Read into a scratch shape so that a block that ends early changes nothing.
    eCylinderShape read(nullptr);
    float radius = 0.0f;
    float halfHeight = 0.0f;
    if (!read.eShape::Read(file, pool) || !block.Read(radius) || !block.Read(halfHeight) ||
        file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    // Without a prism of its own the cylinder could not answer its casts: it keeps the one it had.
    if (!SetSize(radius, halfHeight, pool)) {
        block.Skip();
        return false;
    }
    const float boundingRadius = m_fBoundingRadius;
    const float minAxis = m_fMinAxis;
    eShape::operator=(read);
    m_fBoundingRadius = boundingRadius;
    m_fMinAxis = minAxis;
    return block.Finish();
}

void eCylinderShape::AssignCopy(const cBase* source)
{
    const eCylinderShape* other = dcast<const eCylinderShape*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    eShape::operator=(*other);
    m_fRadius = other->m_fRadius;
    m_fHalfHeight = other->m_fHalfHeight;
    // Two cylinders never share a prism: each frees its own.
    eConvexHullShape* hull = nullptr;
    if (other->m_pHull != nullptr) {
        hull = static_cast<eConvexHullShape*>(eConvexHullShape::New(cMemPool::GetPoolFromPtr(this), this));
        if (hull != nullptr) {
            hull->AssignCopy(other->m_pHull);
        }
    }
    delete m_pHull;
    m_pHull = hull;
}

bool eCylinderShape::CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal, float* t) const
{
    if (m_pHull == nullptr) {
        *t = FLT_MAX;
        return false;
    }
    return m_pHull->CastRay(ray, info, point, normal, t);
}

bool eCylinderShape::CastSphere(const mSphere& sphere, const mCollideInfo& move, const eCollisionInfo& info,
                                mVec3* point, mVec3* normal, float* t) const
{
    if (m_pHull == nullptr) {
        *t = FLT_MAX;
        return false;
    }
    return m_pHull->CastSphere(sphere, move, info, point, normal, t);
}

bool eCylinderShape::GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* moves,
                                      const eCollisionInfo& info, eContactCollector* collector) const
{
    return m_pHull != nullptr && m_pHull->GetSweptContacts(count, spheres, moves, info, collector);
}

bool eCylinderShape::GetEmbedContacts(int count, const mSphere* spheres, const eCollisionInfo& info,
                                      eContactCollector* collector) const
{
    return m_pHull != nullptr && m_pHull->GetEmbedContacts(count, spheres, info, collector);
}

// The exact box of the cylinder, not of its prism.
void eCylinderShape::GetAABB(mBox* box, const mOCS& frame) const
{
    const mVec3& a = frame.up;
    const mVec3& c = frame.origin;
    mVec3 p1;
    mVec3 p2;
    p1.AddScaled(c, a, m_fHalfHeight);
    p2.AddScaled(c, a, -m_fHalfHeight);
    for (int k = 0; k < 3; ++k) {
        // How far the rim reaches along world axis k: the radius times the axis's length square to a.
        mVec3 across;
        across.Set(-a.x * a[k], -a.y * a[k], -a.z * a[k]);
        across[k] += 1.0f;
        const float reach = m_fRadius * Length(across);
        const float lo = p1[k] < p2[k] ? p1[k] : p2[k];
        const float hi = p1[k] < p2[k] ? p2[k] : p1[k];
        box->min[k] = lo - reach;
        box->max[k] = hi + reach;
    }
}

void eCylinderShape::GetInertialTensor(float mass, mVec3* out) const
{
    const float r = m_fRadius;
    const float length = 2.0f * m_fHalfHeight;
    const float across = 0.0833333f * mass * (3.0f * r * r + length * length);
    out->Set(across, across, 0.5f * mass * r * r);
}

float eCylinderShape::GetVolume() const
{
    return 2.0f * m_fHalfHeight * mPI * m_fRadius * m_fRadius;
}

void eCylinderShape::GetVolumeUnderPlane(eDragAreaUtil* drag, const mPlane& plane, const mOCS& frame, float* volume,
                                         mVec3* centroid) const
{
    if (m_pHull == nullptr) {
        *volume = 0.0f;
        centroid->Set(frame.origin.x, frame.origin.y, frame.origin.z);
        return;
    }
    m_pHull->GetVolumeUnderPlane(drag, plane, frame, volume, centroid);
}

void eCylinderShape::GetProjectedMinMax(const mVec3& dir, const mOCS& frame, float* min, float* max) const
{
    const mVec3& a = frame.up;
    mVec3 p1;
    mVec3 p2;
    p1.AddScaled(frame.origin, a, m_fHalfHeight);
    p2.AddScaled(frame.origin, a, -m_fHalfHeight);
    const float s1 = p1.Dot(dir);
    const float s2 = p2.Dot(dir);
    mVec3 across;
    across.AddScaled(dir, a, -a.Dot(dir));
    const float disc = m_fRadius * Length(across);
    *min = (s1 < s2 ? s1 : s2) - disc;
    *max = (s1 < s2 ? s2 : s1) + disc;
}

// Along the axis, a fixed point on that cap's rim; otherwise the rim point of the cap farther along dir.
void eCylinderShape::GetSupport(const mVec3& dir, const mOCS& frame, mVec3* point) const
{
    const mVec3& a = frame.up;
    const float l = dir.Dot(a);
    const float s = l < 0.0f ? -1.0f : 1.0f;
    mVec3 cap;
    cap.AddScaled(frame.origin, a, m_fHalfHeight * s);
    if (std::fabs(std::fabs(l) - 1.0f) <= kFeatureTolerance) {
        point->AddScaled(cap, frame.right, m_fRadius);
        return;
    }
    mVec3 p;
    p.AddScaled(dir, a, -l);
    p.Normalize();
    point->AddScaled(cap, p, m_fRadius);
}

// Along the axis the cap facing against dir as a circle, across it the side line as an edge, otherwise the rim
// point farthest against dir.
void eCylinderShape::GetSupport(const mVec3& dir, const mOCS& frame, eCollisionSupport* support) const
{
    const mVec3& a = frame.up;
    const mVec3& c = frame.origin;
    const float l = dir.Dot(a);
    const float s = l < 0.0f ? -1.0f : 1.0f;
    if (std::fabs(std::fabs(l) - 1.0f) <= kFeatureTolerance) {
        // The cap that faces against dir: the one at -h when dir runs along the axis.
        support->kind = eCollisionSupport::kCircle;
        support->circleBasis = frame;
        support->circleCentre.AddScaled(c, a, -m_fHalfHeight * s);
        support->circleRadius = m_fRadius;
        support->featureId = l >= 0.0f ? 1 : 0;
        support->indexCount = 0;
        support->pointCount = 0;
        return;
    }
    if (std::fabs(l) <= kFeatureTolerance) {
        mVec3 side;
        side.AddScaled(c, dir, -m_fRadius);
        support->points[0].AddScaled(side, a, m_fHalfHeight);
        support->points[1].AddScaled(side, a, -m_fHalfHeight);
        support->kind = eCollisionSupport::kEdge;
        support->indices[0] = 0;
        support->indices[1] = 1;
        support->indexCount = 2;
        support->pointCount = 2;
        support->edgeMask = 0xFF;
        return;
    }
    mVec3 p;
    p.AddScaled(dir, a, -l);
    p.Normalize();
    mVec3 cap;
    cap.AddScaled(c, a, -m_fHalfHeight * s);
    support->points[0].AddScaled(cap, p, -m_fRadius);
    support->kind = eCollisionSupport::kPoint;
    support->indices[0] = 0;
    support->indexCount = 1;
    support->pointCount = 1;
}

bool eCylinderShape::NeedsRollingFriction(float* radius) const
{
    *radius = m_fRadius;
    return true;
}
