/*
 * Serves a single triangle as a collision shape, working from three stored corners and a set of
 * edge flags. Ray casts, projections and supports use the corners as stored, so their rays and
 * directions must be in the corners' space; only the box query applies the frame. Queries with
 * spheres report no hit at all. The support query for contacts picks a face, an edge or a corner
 * by how dir lies to the triangle, and passes on the flag bits of the edges involved.
 */
#include "engine/collision/shapes/eTriangleShape.h"

#include "core/files/cReadBlock.h"
#include "engine/collision/narrow/eCollisionSupport.h"
#include "math/mBox.h"
#include "math/mRay.h"
#include "math/mTriangle.h"

#include <cfloat>
#include <cmath>

SNOW_DEFINE_TYPE(eTriangleShape, eShape, 725)

namespace {

// How close to the normal, or to square with an edge, a direction must be to take the whole face or edge.
constexpr float kFeatureTolerance = 5e-5f;

} // namespace

// Starts with all corners at the origin, a triangle without area or normal, so the corners must be
// filled in before any query means something.
eTriangleShape::eTriangleShape(cBase* owner) : eShape(owner, kOther), m_nEdgeFlags(0)
{
    for (mVec3& corner : m_corners) {
        corner.Set(0.0f, 0.0f, 0.0f);
        corner.w = 0.0f;
    }
}

bool eTriangleShape::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<eShape>(this, pool, 1) && block.Finish();
}

void eTriangleShape::AssignCopy(const cBase* source)
{
    const eTriangleShape* other = dcast<const eTriangleShape*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    eShape::operator=(*other);
    // Unlike the sphere, this class has fields of its own that the base assignment cannot carry; a
    // new field needs its copy here too.
    for (int k = 0; k < 3; ++k) {
        m_corners[k] = other->m_corners[k];
    }
    m_nEdgeFlags = other->m_nEdgeFlags;
}

// From either side; t is the largest float on a miss.
bool eTriangleShape::CastRay(const mRay& ray, const eCollisionInfo&, mVec3* point, mVec3* normal, float* t) const
{
    *t = FLT_MAX;
    const mTriangle triangle(m_corners[0], m_corners[1], m_corners[2]);
    mRayTriHit hit;
    if (!ray.Intersect(&triangle, 1, true, &hit)) {
        return false;
    }
    *point = hit.point;
    *normal = hit.normal;
    *t = hit.t;
    return true;
}

// Misses whatever the input and leaves the outputs untouched, t included, while CastRay sets t
// even on a miss.
bool eTriangleShape::CastSphere(const mSphere&, const mCollideInfo&, const eCollisionInfo&, mVec3*, mVec3*,
                                float*) const
{
    return false;
}

bool eTriangleShape::GetSweptContacts(int, const mSphere*, const mCollideInfo*, const eCollisionInfo&,
                                      eContactCollector*) const
{
    return false;
}

bool eTriangleShape::GetEmbedContacts(int, const mSphere*, const eCollisionInfo&, eContactCollector*) const
{
    return false;
}

void eTriangleShape::GetAABB(mBox* box, const mOCS& frame) const
{
    // The box starts inside out, so the first corner replaces both limits on each axis. That is
    // why the two tests below are independent: with an else, a corner that lowered min would never
    // be tried for max.
    box->min.Set(FLT_MAX, FLT_MAX, FLT_MAX);
    box->max.Set(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const mVec3& corner : m_corners) {
        mVec3 p;
        p.Xform(corner, frame);
        for (int i = 0; i < 3; ++i) {
            if (p[i] < box->min[i]) {
                box->min[i] = p[i];
            }
            if (p[i] > box->max[i]) {
                box->max[i] = p[i];
            }
        }
    }
}

// 0.4 x mass x the bounding radius squared on each axis.
void eTriangleShape::GetInertialTensor(float mass, mVec3* out) const
{
    // The moment of a solid sphere of the bounding radius, so a triangle given mass has inertia
    // although its volume is zero.
    const float moment = 0.4f * mass * m_fBoundingRadius * m_fBoundingRadius;
    out->Set(moment, moment, moment);
}

float eTriangleShape::GetVolume() const
{
    return 0.0f;
}

// Writes nothing: a triangle has no volume to submerge.
void eTriangleShape::GetVolumeUnderPlane(eDragAreaUtil*, const mPlane&, const mOCS&, float*, mVec3*) const {}

void eTriangleShape::GetProjectedMinMax(const mVec3& dir, const mOCS&, float* min, float* max) const
{
    // Seeding both limits from corner 0 makes a start value unnecessary: projections 3, -1 and 2
    // give -1 to 3.
    float lo = m_corners[0].Dot(dir);
    float hi = lo;
    for (int k = 1; k < 3; ++k) {
        const float p = m_corners[k].Dot(dir);
        if (p < lo) {
            lo = p;
        }
        if (p > hi) {
            hi = p;
        }
    }
    *min = lo;
    *max = hi;
}

// The corner farthest along dir, the lower index winning ties.
void eTriangleShape::GetSupport(const mVec3& dir, const mOCS&, mVec3* point) const
{
    int best = 0;
    float bestDot = m_corners[0].Dot(dir);
    for (int k = 1; k < 3; ++k) {
        const float p = m_corners[k].Dot(dir);
        if (p > bestDot) {
            bestDot = p;
            best = k;
        }
    }
    *point = m_corners[best];
}

// The whole triangle when dir lies along its normal, an edge when dir runs across it, else the corner farthest
// against dir.
void eTriangleShape::GetSupport(const mVec3& dir, const mOCS&, eCollisionSupport* support) const
{
    // The three corners are handed over whatever the outcome; indices and indexCount tell which of
    // them form the feature.
    for (int k = 0; k < 3; ++k) {
        support->points[k] = m_corners[k];
    }
    support->pointCount = 3;

    mVec3 n;
    n.MakeNormal(m_corners[0], m_corners[1], m_corners[2]);
    // The inner absolute value accepts either side of the face. dir must be unit length, as a dot
    // of 2 would fail the test. The tolerance allows about 0.01 radians of tilt here, since a
    // cosine is flat near 1.
    if (std::fabs(std::fabs(n.Dot(dir)) - 1.0f) <= kFeatureTolerance) {
        support->kind = eCollisionSupport::kTri;
        support->indexCount = 3;
        for (int k = 0; k < 3; ++k) {
            support->indices[k] = k;
        }
        support->featureId = 0;
        // Keeps the low three bits, one for each edge: bit k belongs to the edge from corner k to
        // the next.
        support->edgeMask = m_nEdgeFlags & 7u;
        return;
    }
    for (int k = 0; k < 3; ++k) {
        // Wraps round, so edge 2 runs from corner 2 back to corner 0.
        const int next = (k + 1) % 3;
        mVec3 e;
        e.Sub(m_corners[next], m_corners[k]);
        e.Normalize();
        // Near a right angle the cosine changes as fast as the angle, so the same tolerance allows
        // only about 0.00005 radians here.
        if (std::fabs(e.Dot(dir)) <= kFeatureTolerance) {
            support->kind = eCollisionSupport::kEdge;
            support->indexCount = 2;
            support->indices[0] = next;
            support->indices[1] = k;
            // The flag stays at its own bit instead of moving down to bit 0: for k = 2 the indices
            // are 0 and 2, and the mask is either 4 or 0.
            support->edgeMask = m_nEdgeFlags & (1u << k);
            return;
        }
    }
    int best = 0;
    float bestDot = m_corners[0].Dot(dir);
    for (int k = 1; k < 3; ++k) {
        const float p = m_corners[k].Dot(dir);
        // Looks for the smallest projection, opposite to the overload that returns a point.
        // Projections 2, -1 and 0 choose corner 1; on a tie the strict comparison keeps the lower
        // index.
        if (p < bestDot) {
            bestDot = p;
            best = k;
        }
    }
    support->kind = eCollisionSupport::kPoint;
    support->indexCount = 1;
    support->indices[0] = best;
}
