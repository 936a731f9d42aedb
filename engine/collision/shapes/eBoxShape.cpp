#include "engine/collision/shapes/eBoxShape.h"

#include "core/files/cReadBlock.h"
#include "engine/collision/handlers/eContactCollector.h"
#include "engine/collision/narrow/eCollision.h"
#include "engine/collision/narrow/eCollisionSupport.h"
#include "engine/collision/queries/eCollisionInfo.h"
#include "engine/collision/shapes/eConvexHullUtil.h"
#include "engine/collision/shapes/eDragAreaUtil.h"
#include "engine/collision/surface/eSurface.h"
#include "engine/world/geometry/eGeom.h"
#include "math/mBox.h"
#include "math/mCollide.h"
#include "math/mPlane.h"
#include "math/mRay.h"

#include <cmath>

SNOW_DEFINE_TYPE(eBoxShape, eShape, 553)

const int eBoxShape::s_faceCorners[6][4] = {{4, 0, 3, 7}, {1, 5, 6, 2}, {0, 1, 2, 3},
                                            {7, 6, 5, 4}, {5, 1, 0, 4}, {6, 7, 3, 2}};

namespace {

// Corner i of the support feature lies at minus these signs times the half extents.
const int (*CornerSigns())[3]
{
    static const int s_signs[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1},
                                      {-1, 1, -1},  {1, 1, -1},  {1, 1, 1},  {-1, 1, 1}};
    return s_signs;
}

// The corner whose sign entry is (sx, sy, sz).
int CornerOf(int sx, int sy, int sz)
{
    const int(*signs)[3] = CornerSigns();
    for (int i = 0; i < 8; ++i) {
        if (signs[i][0] == sx && signs[i][1] == sy && signs[i][2] == sz) {
            return i;
        }
    }
    return 0;
}

// The box as a hull for the fluid utilities: corners as mBox::GetCorners numbers them, six faces
// counter-clockwise from outside.
const unsigned char s_hullIndices[24] = {5, 1, 0, 4, 3, 7, 6, 2, 1, 3, 2, 0, 7, 5, 4, 6, 7, 3, 1, 5, 2, 6, 4, 0};
const unsigned char s_hullCounts[6] = {4, 4, 4, 4, 4, 4};

float Sign(float v)
{
    return v >= 0.0f ? 1.0f : -1.0f;
}

// What a contact with the candidate reports: the geometry's owner and the surface it gives for the
// candidate's surface index, null when the handle is 0 or stale.
const cBase* OwnerOf(const eCollisionInfo& info)
{
    return info.m_pGeom != nullptr ? info.m_pGeom->GetOwner() : nullptr;
}

const eSurface* SurfaceOf(const eCollisionInfo& info)
{
    return info.m_pGeom != nullptr ? dcast<const eSurface*>(info.m_pGeom->GetSurface(info.m_nSurfaceIndex).Get())
                                   : nullptr;
}

} // namespace

eBoxShape::eBoxShape(cBase* owner) : eShape(owner, kBox), m_halfExtents(0.0f, 0.0f, 0.0f)
{
    m_halfExtents.w = 0.0f;
}

void eBoxShape::SetHalfExtents(const mVec3& halfExtents)
{
    m_halfExtents.Set(halfExtents.x, halfExtents.y, halfExtents.z);
    m_fBoundingRadius = std::sqrt(m_halfExtents.Dot(m_halfExtents));
    ComputeMinAxis();
}

bool eBoxShape::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    // Read into a scratch box so that a block that ends early changes nothing.
    eBoxShape read(nullptr);
    mVec3 half(0.0f, 0.0f, 0.0f);
    if (!read.eShape::Read(file, pool) || !block.Read(half.x) || !block.Read(half.y) || !block.Read(half.z) ||
        file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    read.SetHalfExtents(half);
    eShape::operator=(read);
    m_halfExtents = read.m_halfExtents;
    return block.Finish();
}

void eBoxShape::AssignCopy(const cBase* source)
{
    const eBoxShape* other = dcast<const eBoxShape*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    eShape::operator=(*other);
    m_halfExtents = other->m_halfExtents;
}

bool eBoxShape::CastRay(const mRay& ray, const eCollisionInfo&, mVec3* point, mVec3* normal, float* t) const
{
    const mVec3& h = m_halfExtents;
    const mBox box(mVec3(-h.x, -h.y, -h.z), mVec3(h.x, h.y, h.z));
    mRayVolHit hit;
    bool inside = false;
    if (!ray.Intersect(box, &hit, &inside)) {
        return false;
    }
    *point = hit.point;
    *normal = hit.normal;
    *t = hit.t;
    return true;
}

bool eBoxShape::CastSphere(const mSphere& sphere, const mCollideInfo& move, const eCollisionInfo&, mVec3* point,
                           mVec3* normal, float* t) const
{
    const mVec3& h = m_halfExtents;
    const mBox box(mVec3(-h.x, -h.y, -h.z), mVec3(h.x, h.y, h.z));
    mCollideHit hit;
    if (!sphere.Collide(move, box, &hit)) {
        return false;
    }
    const mVec3& centre = hit.sphere.GetCenter();
    point->Set(centre.x, centre.y, centre.z);
    *normal = hit.normal;
    *t = hit.distance;
    return true;
}

// Only the first sphere that meets the box gives a contact.
bool eBoxShape::GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* moves,
                                 const eCollisionInfo& info, eContactCollector* collector) const
{
    const mVec3& h = m_halfExtents;
    const mBox box(mVec3(-h.x, -h.y, -h.z), mVec3(h.x, h.y, h.z));
    for (int i = 0; i < count; ++i) {
        mCollideHit hit;
        if (spheres[i].Collide(moves[i], box, &hit)) {
            collector->AddContactPoint(eContactCollector::CONTACT_SWEPT, hit.point, hit.normal, hit.distance,
                                       info.m_pGeom, info.m_nColliderIndex, OwnerOf(info), SurfaceOf(info), false);
            return true;
        }
    }
    return false;
}

// Only the first sphere that overlaps the box gives a contact.
bool eBoxShape::GetEmbedContacts(int count, const mSphere* spheres, const eCollisionInfo& info,
                                 eContactCollector* collector) const
{
    const mVec3& h = m_halfExtents;
    const mBox box(mVec3(-h.x, -h.y, -h.z), mVec3(h.x, h.y, h.z));
    for (int i = 0; i < count; ++i) {
        mCollideHit hit;
        if (spheres[i].CalcEmbeddedContact(box, &hit)) {
            collector->AddContactPoint(eContactCollector::CONTACT_EMBED, hit.point, hit.normal, hit.distance,
                                       info.m_pGeom, info.m_nColliderIndex, OwnerOf(info), SurfaceOf(info), false);
            return true;
        }
    }
    return false;
}

void eBoxShape::GetAABB(mBox* box, const mOCS& frame) const
{
    const mVec3& h = m_halfExtents;
    for (int w = 0; w < 3; ++w) {
        const float extent =
            std::fabs(frame.right[w]) * h.x + std::fabs(frame.forward[w]) * h.y + std::fabs(frame.up[w]) * h.z;
        box->min[w] = frame.origin[w] - extent;
        box->max[w] = frame.origin[w] + extent;
    }
}

// Principal moments about the box's axes.
void eBoxShape::GetInertialTensor(float mass, mVec3* out) const
{
    const float x2 = m_halfExtents.x * m_halfExtents.x;
    const float y2 = m_halfExtents.y * m_halfExtents.y;
    const float z2 = m_halfExtents.z * m_halfExtents.z;
    const float third = mass / 3.0f;
    out->Set(third * (y2 + z2), third * (x2 + z2), third * (x2 + y2));
}

float eBoxShape::GetVolume() const
{
    return 8.0f * m_halfExtents.x * m_halfExtents.y * m_halfExtents.z;
}

// A box wholly under the plane gives its whole volume and all its faces to drag; one cut by it is clipped in its
// own space.
void eBoxShape::GetVolumeUnderPlane(eDragAreaUtil* drag, const mPlane& plane, const mOCS& frame, float* volume,
                                    mVec3* centroid) const
{
    const mVec3& n = plane.normal;
    const mVec3& h = m_halfExtents;
    const float d = plane.GetD();
    const float c = n.Dot(frame.origin);
    const float r =
        std::fabs(n.Dot(frame.right)) * h.x + std::fabs(n.Dot(frame.forward)) * h.y + std::fabs(n.Dot(frame.up)) * h.z;
    centroid->Set(frame.origin.x, frame.origin.y, frame.origin.z);
    *volume = 0.0f;
    if (c - r >= d) {
        return;
    }
    mVec3 corners[8];
    mBox(mVec3(-h.x, -h.y, -h.z), mVec3(h.x, h.y, h.z)).GetCorners(corners);
    if (c + r <= d) {
        *volume = GetVolume();
        if (drag != nullptr) {
            drag->AddHull(corners, 8, s_hullIndices, s_hullCounts, 6);
        }
        return;
    }
    // The plane seen from the box's space.
    const mVec3 local(n.Dot(frame.right), n.Dot(frame.forward), n.Dot(frame.up));
    eConvexHullUtil clipped;
    if (!eConvexHullUtil::ClipHull(mPlane(local, d - c), corners, 8, s_hullIndices, s_hullCounts, 6, &clipped, drag)) {
        return;
    }
    *volume = clipped.GetVolume();
    mVec3 world;
    world.Xform(clipped.GetCentroid(), frame);
    centroid->Set(world.x, world.y, world.z);
}

void eBoxShape::GetProjectedMinMax(const mVec3& dir, const mOCS& frame, float* min, float* max) const
{
    const mVec3& h = m_halfExtents;
    const float c = frame.origin.Dot(dir);
    const float r = std::fabs(frame.right.Dot(dir)) * h.x + std::fabs(frame.forward.Dot(dir)) * h.y +
                    std::fabs(frame.up.Dot(dir)) * h.z;
    *min = c - r;
    *max = c + r;
}

// The corner farthest along dir; a component of 0 counts as positive.
void eBoxShape::GetSupport(const mVec3& dir, const mOCS& frame, mVec3* point) const
{
    const mVec3& h = m_halfExtents;
    mVec3 p = frame.origin;
    p.AddScaled(frame.right, Sign(dir.Dot(frame.right)) * h.x);
    p.AddScaled(frame.forward, Sign(dir.Dot(frame.forward)) * h.y);
    p.AddScaled(frame.up, Sign(dir.Dot(frame.up)) * h.z);
    point->Set(p.x, p.y, p.z);
}

// The face within the tolerance of facing against dir, else the edge square with it on its far side, else the
// corner; all eight corners are stored in the caller's space.
void eBoxShape::GetSupport(const mVec3& dir, const mOCS& frame, eCollisionSupport* support) const
{
    const int(*signs)[3] = CornerSigns();
    const mVec3& h = m_halfExtents;
    for (int i = 0; i < 8; ++i) {
        const mVec3 local(-static_cast<float>(signs[i][0]) * h.x, -static_cast<float>(signs[i][1]) * h.y,
                          -static_cast<float>(signs[i][2]) * h.z);
        support->points[i].Xform(local, frame);
    }
    support->pointCount = 8;

    const float d[3] = {dir.Dot(frame.right), dir.Dot(frame.forward), dir.Dot(frame.up)};
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(std::fabs(d[k]) - 1.0f) <= kFeatureTolerance) {
            const int f = d[k] < 0.0f ? 2 * k : 2 * k + 1;
            support->kind = eCollisionSupport::kFace;
            support->indexCount = 4;
            for (int c = 0; c < 4; ++c) {
                support->indices[c] = s_faceCorners[f][c];
            }
            support->featureId = f;
            return;
        }
    }
    const int s[3] = {d[0] >= 0.0f ? 1 : -1, d[1] >= 0.0f ? 1 : -1, d[2] >= 0.0f ? 1 : -1};
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(d[k]) <= kFeatureTolerance) {
            // The edge along axis k on the far side of the other two: its end at +1 on k first.
            int first[3];
            first[k] = 1;
            first[(k + 1) % 3] = s[(k + 1) % 3];
            first[(k + 2) % 3] = s[(k + 2) % 3];
            int second[3] = {first[0], first[1], first[2]};
            second[k] = -1;
            support->kind = eCollisionSupport::kEdge;
            support->indexCount = 2;
            support->indices[0] = CornerOf(first[0], first[1], first[2]);
            support->indices[1] = CornerOf(second[0], second[1], second[2]);
            support->edgeMask = ~0u;
            return;
        }
    }
    support->kind = eCollisionSupport::kPoint;
    support->indexCount = 1;
    support->indices[0] = CornerOf(s[0], s[1], s[2]);
}
