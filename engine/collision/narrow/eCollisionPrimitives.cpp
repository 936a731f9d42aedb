// The pair routines of the convex primitives: separating-axis tests over a short fixed list of candidate
// axes. The first axis that separates the shapes ends the test; otherwise the axis of least overlap is the
// contact normal, each shape shows its feature against it and GenerateContacts turns the two features into
// contacts. Routines with a hull work in the hull's space, where its tables already are.

#include "engine/collision/narrow/eCollision.h"
#include "engine/collision/shapes/eBoxShape.h"
#include "engine/collision/shapes/eCapsuleShape.h"
#include "engine/collision/shapes/eConvexHullShape.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "math/mOCS.h"
#include "math/mVec3Cross.h"

#include <cfloat>
#include <cmath>

namespace {

// Candidate axes shorter than this before normalising are left out.
constexpr float kShortAxis = 1e-5f;

struct tInterval
{
    float min;
    float max;
};

// The state of one separating-axis test.
struct tAxisTest
{
    explicit tAxisTest(eCollisionContactInfo* contactInfo) : info(contactInfo), depth(FLT_MAX), axis(0.0f, 0.0f, 0.0f)
    {
    }

    // False when the intervals are apart on the axis.
    bool Test(const tInterval& a, const tInterval& b, const mVec3& u)
    {
        ++tested;
        return eCollision::TestSeperationAxis(a.min, a.max, b.min, b.max, u, &depth, &axis, info, true);
    }

    eCollisionContactInfo* info;
    float depth;
    mVec3 axis;
    // Axes tested so far; none leaves depth at its start value and the axis zero.
    int tested = 0;
};

// Normalises v; false when it was too short to give a direction.
bool NormaliseLong(mVec3* v)
{
    return v->Normalize() > kShortAxis;
}

// a - b, its fourth word zeroed as mCross's.
mVec3 Minus(const mVec3& a, const mVec3& b)
{
    mVec3 c;
    c.Sub(a, b);
    c.w = 0.0f;
    return c;
}

const mVec3& Row(const mOCS& frame, int i)
{
    return i == 0 ? frame.right : (i == 1 ? frame.forward : frame.up);
}

tInterval SphereInterval(const mVec3& centre, float radius, const mVec3& u)
{
    const float c = centre.Dot(u);
    return {c - radius, c + radius};
}

tInterval CapsuleInterval(const mVec3& p1, const mVec3& p2, float radius, const mVec3& u)
{
    const float a = p1.Dot(u);
    const float b = p2.Dot(u);
    return {(a < b ? a : b) - radius, (a < b ? b : a) + radius};
}

// Inlined: box pairs take thirty of these a test, and the call cost as much as the interval.
[[gnu::always_inline]] inline tInterval BoxInterval(const mOCS& frame, const mVec3& half, const mVec3& u)
{
    const float c = frame.origin.Dot(u);
    const float e = std::fabs(u.Dot(frame.right)) * half.x + std::fabs(u.Dot(frame.forward)) * half.y +
                    std::fabs(u.Dot(frame.up)) * half.z;
    return {c - e, c + e};
}

tInterval PointsInterval(const mVec3* points, int count, const mVec3& u)
{
    tInterval r = {points[0].Dot(u), points[0].Dot(u)};
    for (int i = 1; i < count; ++i) {
        const float v = points[i].Dot(u);
        r.min = v < r.min ? v : r.min;
        r.max = v > r.max ? v : r.max;
    }
    return r;
}

tInterval HullInterval(const eConvexHullShape& hull, const mVec3& u)
{
    return PointsInterval(hull.m_vertices.GetData(), hull.m_vertices.GetSize(), u);
}

// The point of the segment a-b nearest p: the projection clamped to the segment.
mVec3 ClosestOnSegment(const mVec3& p, const mVec3& a, const mVec3& b)
{
    const mVec3 ab = Minus(b, a);
    const float lengthSq = ab.Dot(ab);
    float t = lengthSq > 0.0f ? Minus(p, a).Dot(ab) / lengthSq : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    mVec3 q;
    q.AddScaled(a, ab, t);
    return q;
}

// The axis from an edge v0-v1 towards q, square with the edge in the plane they span; false when short.
bool EdgeAxis(const mVec3& q, const mVec3& v0, const mVec3& v1, mVec3* axis)
{
    mVec3 m;
    m.MakeNormal(q, v0, v1);
    *axis = mCross(m, Minus(v1, v0));
    return NormaliseLong(axis);
}

// The axis from the box towards a point outside it by the region of the box the point lies in; the box's
// third axis for a point inside.
mVec3 BoxRegionAxis(const eBoxShape& box, const mOCS& frame, const mVec3& q)
{
    const mVec3& h = box.m_halfExtents;
    mVec3 local;
    local.XformInv(q, frame);
    int code[3];
    for (int k = 0; k < 3; ++k) {
        code[k] = local[k] < -h[k] ? -1 : (local[k] > h[k] ? 1 : 0);
    }
    if (code[0] == 0 && code[1] == 0) {
        return frame.up;
    }
    if (code[0] == 0 && code[2] == 0) {
        return frame.forward;
    }
    if (code[1] == 0 && code[2] == 0) {
        return frame.right;
    }
    const mVec3 corner(static_cast<float>(code[0]) * h.x, static_cast<float>(code[1]) * h.y,
                       static_cast<float>(code[2]) * h.z);
    mVec3 p;
    p.Xform(corner, frame);
    int k = -1;
    for (int i = 0; i < 3; ++i) {
        if (code[i] == 0) {
            k = i;
        }
    }
    if (k < 0) {
        mVec3 axis = Minus(q, p);
        axis.Normalize();
        return axis;
    }
    mVec3 e1;
    mVec3 e2;
    e1.AddScaled(p, Row(frame, k), h[k]);
    e2.AddScaled(p, Row(frame, k), -h[k]);
    mVec3 m;
    m.MakeNormal(q, e1, e2);
    mVec3 t = Minus(e2, e1);
    t.Normalize();
    mVec3 axis = mCross(m, t);
    axis.Normalize();
    return axis;
}

// The frame of another shape seen from the hull's space.
mOCS InHullSpace(const mOCS& frame, const mOCS& hullFrame)
{
    mOCS local;
    local.mBasis::XformInv(frame, hullFrame);
    local.origin.XformInv(frame.origin, hullFrame);
    return local;
}

// The world-space finish: both features against the best axis, contacts as they are.
bool Finish(const eShape& a, const eShape& b, const mOCS& frameA, const mOCS& frameB, const tAxisTest& test)
{
    eCollisionSupport supportA;
    eCollisionSupport supportB;
    supportA.Prepare();
    supportB.Prepare();
    const mVec3& n = test.axis;
    a.GetSupport(mVec3(-n.x, -n.y, -n.z), frameA, &supportA);
    b.GetSupport(n, frameB, &supportB);
    eCollision::GenerateContacts(&supportA, &supportB, test.info, n, test.depth, false, mOCS::Identity());
    return true;
}

// The hull-space finish: the first shape placed in the hull's space, the hull's own feature, and contacts
// carried out by the hull's frame.
bool FinishInHull(const eShape& a, const eConvexHullShape& hull, const mOCS& localA, const mOCS& hullFrame,
                  const tAxisTest& test)
{
    eCollisionSupport supportA;
    eCollisionSupport supportB;
    supportA.Prepare();
    supportB.Prepare();
    const mVec3& n = test.axis;
    a.GetSupport(mVec3(-n.x, -n.y, -n.z), localA, &supportA);
    hull.GetLocalSupport(n, &supportB);
    eCollision::GenerateContacts(&supportA, &supportB, test.info, n, test.depth, true, hullFrame);
    return true;
}

// A hull without vertices (one whose data was refused) has nothing to touch.
bool IsEmpty(const eConvexHullShape& hull)
{
    return hull.m_vertices.GetSize() == 0;
}

// A hull without faces (a point or a segment) may leave a pair with no candidate axis at all: nothing decided
// the overlap, and a contact at the start depth would hand the solver an infinite push along a zero normal.
// Such a pair is decided on support points instead.
bool NoAxisTested(const tAxisTest& test)
{
    return test.tested == 0;
}

} // namespace

bool eCollision::SphereSphere(const eSphereShape& a, const eSphereShape& b, const mOCS& frameA, const mOCS& frameB,
                              eCollisionContactInfo* info)
{
    tAxisTest test(info);
    // Coincident centres leave the axis zero: it never separates and the contact has no direction.
    mVec3 u = Minus(frameB.origin, frameA.origin);
    u.Normalize();
    if (!test.Test(SphereInterval(frameA.origin, a.GetRadius(), u), SphereInterval(frameB.origin, b.GetRadius(), u),
                   u)) {
        return false;
    }
    return Finish(a, b, frameA, frameB, test);
}

bool eCollision::SphereCapsule(const eSphereShape& sphere, const eCapsuleShape& capsule, const mOCS& sphereFrame,
                               const mOCS& capsuleFrame, eCollisionContactInfo* info)
{
    tAxisTest test(info);
    const mVec3& c = sphereFrame.origin;
    const float r = sphere.GetRadius();
    mVec3 p1;
    mVec3 p2;
    capsule.GetSegment(capsuleFrame, &p1, &p2);
    const float rc = capsule.m_fRadius;

    mVec3 u = Minus(ClosestOnSegment(c, p1, p2), c);
    u.Normalize();
    if (!test.Test(SphereInterval(c, r, u), CapsuleInterval(p1, p2, rc, u), u)) {
        return false;
    }
    const mVec3& axis = capsuleFrame.up;
    if (!test.Test(SphereInterval(c, r, axis), CapsuleInterval(p1, p2, rc, axis), axis)) {
        return false;
    }
    return Finish(sphere, capsule, sphereFrame, capsuleFrame, test);
}

bool eCollision::CapsuleCapsule(const eCapsuleShape& a, const eCapsuleShape& b, const mOCS& frameA, const mOCS& frameB,
                                eCollisionContactInfo* info)
{
    tAxisTest test(info);
    mVec3 a1;
    mVec3 a2;
    mVec3 b1;
    mVec3 b2;
    a.GetSegment(frameA, &a1, &a2);
    b.GetSegment(frameB, &b1, &b2);
    const float ra = a.m_fRadius;
    const float rb = b.m_fRadius;

    mVec3 u = mCross(frameA.up, frameB.up);
    if (NormaliseLong(&u) && !test.Test(CapsuleInterval(a1, a2, ra, u), CapsuleInterval(b1, b2, rb, u), u)) {
        return false;
    }
    // The shortest of the four end-to-segment vectors; a later one must be strictly shorter.
    const mVec3 candidates[4] = {Minus(ClosestOnSegment(b1, a1, a2), b1), Minus(ClosestOnSegment(b2, a1, a2), b2),
                                 Minus(ClosestOnSegment(a1, b1, b2), a1), Minus(ClosestOnSegment(a2, b1, b2), a2)};
    mVec3 v = candidates[0];
    float best = v.Dot(v);
    for (int i = 1; i < 4; ++i) {
        const float lengthSq = candidates[i].Dot(candidates[i]);
        if (lengthSq < best) {
            best = lengthSq;
            v = candidates[i];
        }
    }
    v.Normalize();
    if (!test.Test(CapsuleInterval(a1, a2, ra, v), CapsuleInterval(b1, b2, rb, v), v)) {
        return false;
    }
    return Finish(a, b, frameA, frameB, test);
}

bool eCollision::BoxSphere(const eBoxShape& box, const eSphereShape& sphere, const mOCS& boxFrame,
                           const mOCS& sphereFrame, eCollisionContactInfo* info)
{
    tAxisTest test(info);
    const mVec3& c = sphereFrame.origin;
    const mVec3 u = BoxRegionAxis(box, boxFrame, c);
    if (!test.Test(BoxInterval(boxFrame, box.m_halfExtents, u), SphereInterval(c, sphere.GetRadius(), u), u)) {
        return false;
    }
    return Finish(box, sphere, boxFrame, sphereFrame, test);
}

bool eCollision::BoxCapsule(const eBoxShape& box, const eCapsuleShape& capsule, const mOCS& boxFrame,
                            const mOCS& capsuleFrame, eCollisionContactInfo* info)
{
    tAxisTest test(info);
    const mVec3& h = box.m_halfExtents;
    mVec3 p1;
    mVec3 p2;
    capsule.GetSegment(capsuleFrame, &p1, &p2);
    const float r = capsule.m_fRadius;

    for (int i = 0; i < 3; ++i) {
        mVec3 u = mCross(Row(boxFrame, i), capsuleFrame.up);
        if (NormaliseLong(&u) && !test.Test(BoxInterval(boxFrame, h, u), CapsuleInterval(p1, p2, r, u), u)) {
            return false;
        }
    }
    for (const mVec3* end : {&p1, &p2}) {
        const mVec3 u = BoxRegionAxis(box, boxFrame, *end);
        if (!test.Test(BoxInterval(boxFrame, h, u), CapsuleInterval(p1, p2, r, u), u)) {
            return false;
        }
    }
    // A corner nearest the segment's middle: without its axis a capsule passing a corner is found overlapping along
    // a face it does not reach, and the features give no contact.
    for (int corner = 0; corner < 8; ++corner) {
        mVec3 v = boxFrame.origin;
        v.AddScaled(boxFrame.right, (corner & 1) != 0 ? h.x : -h.x);
        v.AddScaled(boxFrame.forward, (corner & 2) != 0 ? h.y : -h.y);
        v.AddScaled(boxFrame.up, (corner & 4) != 0 ? h.z : -h.z);
        mVec3 u = Minus(ClosestOnSegment(v, p1, p2), v);
        if (NormaliseLong(&u) && !test.Test(BoxInterval(boxFrame, h, u), CapsuleInterval(p1, p2, r, u), u)) {
            return false;
        }
    }
    return Finish(box, capsule, boxFrame, capsuleFrame, test);
}

bool eCollision::BoxBox(const eBoxShape& a, const eBoxShape& b, const mOCS& frameA, const mOCS& frameB,
                        eCollisionContactInfo* info)
{
    tAxisTest test(info);
    const mVec3& ha = a.m_halfExtents;
    const mVec3& hb = b.m_halfExtents;
    for (int i = 0; i < 3; ++i) {
        const mVec3& u = Row(frameA, i);
        if (!test.Test(BoxInterval(frameA, ha, u), BoxInterval(frameB, hb, u), u)) {
            return false;
        }
    }
    for (int j = 0; j < 3; ++j) {
        const mVec3& u = Row(frameB, j);
        if (!test.Test(BoxInterval(frameA, ha, u), BoxInterval(frameB, hb, u), u)) {
            return false;
        }
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            mVec3 u = mCross(Row(frameA, i), Row(frameB, j));
            if (NormaliseLong(&u) && !test.Test(BoxInterval(frameA, ha, u), BoxInterval(frameB, hb, u), u)) {
                return false;
            }
        }
    }
    return Finish(a, b, frameA, frameB, test);
}

bool eCollision::SphereConvexHull(const eSphereShape& sphere, const eConvexHullShape& hull, const mOCS& sphereFrame,
                                  const mOCS& hullFrame, eCollisionContactInfo* info)
{
    if (IsEmpty(hull)) {
        return false;
    }
    tAxisTest test(info);
    const mOCS local = InHullSpace(sphereFrame, hullFrame);
    const mVec3& c = local.origin;
    const float r = sphere.GetRadius();
    for (int i = 0; i < hull.m_faceNormals.GetSize(); ++i) {
        const mVec3& u = hull.m_faceNormals[i];
        if (!test.Test(SphereInterval(c, r, u), HullInterval(hull, u), u)) {
            return false;
        }
    }
    for (int e = 0; e < hull.GetEdgeCount(); ++e) {
        const eConvexHullShape::eEdge& edge = hull.GetEdge(e);
        mVec3 u;
        if (EdgeAxis(c, hull.m_vertices[edge.a], hull.m_vertices[edge.b], &u) &&
            !test.Test(SphereInterval(c, r, u), HullInterval(hull, u), u)) {
            return false;
        }
    }
    for (int i = 0; i < hull.GetVertexCount(); ++i) {
        mVec3 u = Minus(c, hull.m_vertices[i]);
        if (NormaliseLong(&u) && !test.Test(SphereInterval(c, r, u), HullInterval(hull, u), u)) {
            return false;
        }
    }
    if (NoAxisTested(test)) {
        return GenericConvexCollide(&hull, &sphere, hullFrame, sphereFrame, info);
    }
    return FinishInHull(sphere, hull, local, hullFrame, test);
}

bool eCollision::CapsuleConvexHull(const eCapsuleShape& capsule, const eConvexHullShape& hull, const mOCS& capsuleFrame,
                                   const mOCS& hullFrame, eCollisionContactInfo* info)
{
    if (IsEmpty(hull)) {
        return false;
    }
    tAxisTest test(info);
    const mOCS local = InHullSpace(capsuleFrame, hullFrame);
    mVec3 p1;
    mVec3 p2;
    capsule.GetSegment(local, &p1, &p2);
    const float r = capsule.m_fRadius;
    for (int i = 0; i < hull.m_faceNormals.GetSize(); ++i) {
        const mVec3& u = hull.m_faceNormals[i];
        if (!test.Test(CapsuleInterval(p1, p2, r, u), HullInterval(hull, u), u)) {
            return false;
        }
    }
    for (int i = 0; i < hull.m_edgeDirections.GetSize(); ++i) {
        mVec3 u = mCross(local.up, hull.m_edgeDirections[i]);
        if (NormaliseLong(&u) && !test.Test(CapsuleInterval(p1, p2, r, u), HullInterval(hull, u), u)) {
            return false;
        }
    }
    for (const mVec3* q : {&p1, &p2}) {
        for (int e = 0; e < hull.GetEdgeCount(); ++e) {
            const eConvexHullShape::eEdge& edge = hull.GetEdge(e);
            mVec3 u;
            if (EdgeAxis(*q, hull.m_vertices[edge.a], hull.m_vertices[edge.b], &u) &&
                !test.Test(CapsuleInterval(p1, p2, r, u), HullInterval(hull, u), u)) {
                return false;
            }
        }
        for (int i = 0; i < hull.GetVertexCount(); ++i) {
            mVec3 u = Minus(*q, hull.m_vertices[i]);
            if (u.Normalize() != 0.0f && !test.Test(CapsuleInterval(p1, p2, r, u), HullInterval(hull, u), u)) {
                return false;
            }
        }
    }
    if (NoAxisTested(test)) {
        return GenericConvexCollide(&hull, &capsule, hullFrame, capsuleFrame, info);
    }
    return FinishInHull(capsule, hull, local, hullFrame, test);
}

bool eCollision::BoxConvexHull(const eBoxShape& box, const eConvexHullShape& hull, const mOCS& boxFrame,
                               const mOCS& hullFrame, eCollisionContactInfo* info)
{
    if (IsEmpty(hull)) {
        return false;
    }
    const int axes = 3 + hull.m_faceNormals.GetSize() + 3 * hull.m_edgeDirections.GetSize();
    if (axes > kMaxAxisTests) {
        return GenericConvexCollide(&hull, &box, hullFrame, boxFrame, info);
    }
    tAxisTest test(info);
    const mOCS local = InHullSpace(boxFrame, hullFrame);
    const mVec3& h = box.m_halfExtents;
    for (int i = 0; i < 3; ++i) {
        const mVec3& u = Row(local, i);
        if (!test.Test(BoxInterval(local, h, u), HullInterval(hull, u), u)) {
            return false;
        }
    }
    for (int i = 0; i < hull.m_faceNormals.GetSize(); ++i) {
        const mVec3& u = hull.m_faceNormals[i];
        if (!test.Test(BoxInterval(local, h, u), HullInterval(hull, u), u)) {
            return false;
        }
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < hull.m_edgeDirections.GetSize(); ++j) {
            mVec3 u = mCross(Row(local, i), hull.m_edgeDirections[j]);
            if (NormaliseLong(&u) && !test.Test(BoxInterval(local, h, u), HullInterval(hull, u), u)) {
                return false;
            }
        }
    }
    return FinishInHull(box, hull, local, hullFrame, test);
}

bool eCollision::ConvexHullConvexHull(const eConvexHullShape& a, const eConvexHullShape& b, const mOCS& frameA,
                                      const mOCS& frameB, eCollisionContactInfo* info)
{
    if (IsEmpty(a) || IsEmpty(b)) {
        return false;
    }
    const int normalsA = a.m_faceNormals.GetSize();
    const int normalsB = b.m_faceNormals.GetSize();
    const int directionsA = a.m_edgeDirections.GetSize();
    const int directionsB = b.m_edgeDirections.GetSize();
    if (normalsA + normalsB + directionsA * directionsB > kMaxAxisTests) {
        return GenericConvexCollide(&b, &a, frameB, frameA, info);
    }
    tAxisTest test(info);
    // Hull a's vertices in b's space once; a hull holds at most the support's 64.
    const mOCS local = InHullSpace(frameA, frameB);
    const int countA =
        a.GetVertexCount() < eConvexHullShape::kMaxVertices ? a.GetVertexCount() : eConvexHullShape::kMaxVertices;
    mVec3 verticesA[eConvexHullShape::kMaxVertices];
    for (int i = 0; i < countA; ++i) {
        verticesA[i].Xform(a.m_vertices[i], local);
    }
    for (int i = 0; i < normalsA; ++i) {
        mVec3 u;
        u.XformVec(a.m_faceNormals[i], local);
        if (!test.Test(PointsInterval(verticesA, countA, u), HullInterval(b, u), u)) {
            return false;
        }
    }
    for (int i = 0; i < normalsB; ++i) {
        const mVec3& u = b.m_faceNormals[i];
        if (!test.Test(PointsInterval(verticesA, countA, u), HullInterval(b, u), u)) {
            return false;
        }
    }
    for (int i = 0; i < directionsA; ++i) {
        mVec3 ea;
        ea.XformVec(a.m_edgeDirections[i], local);
        for (int j = 0; j < directionsB; ++j) {
            mVec3 u = mCross(ea, b.m_edgeDirections[j]);
            if (NormaliseLong(&u) && !test.Test(PointsInterval(verticesA, countA, u), HullInterval(b, u), u)) {
                return false;
            }
        }
    }
    if (NoAxisTested(test)) {
        return GenericConvexCollide(&b, &a, frameB, frameA, info);
    }
    return FinishInHull(a, b, local, frameB, test);
}
