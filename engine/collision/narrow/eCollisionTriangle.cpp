// The separating-axis tests of the convex shapes against one triangle of a mesh or heightmap. They only decide
// overlap and the axis of least overlap; the mesh and heightmap routines build the contacts. The shape's
// interval always comes first, so the best axis points from the shape towards the triangle.

#include "engine/collision/narrow/eCollision.h"
#include "engine/collision/shapes/eBoxShape.h"
#include "engine/collision/shapes/eCapsuleShape.h"
#include "engine/collision/shapes/eConvexHullShape.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "math/mOCS.h"
#include "math/mPlane.h"

#include <cmath>

namespace {

// Derived axes no longer than this before normalising are skipped.
constexpr float kShortAxis = 1e-5f;

// Carries the triangle and the caller's running result through one pair's tests, so that every
// axis competes for the same depth and axis. Nothing here gives those a starting value. A false
// from either test means a gap was found, and the routines below return at once.
struct tTriTest
{
    const mVec3* tri;
    float* depth;
    mVec3* axis;
    eCollisionContactInfo* info;

    // The triangle's interval on u against the shape's [sMin, sMax]; false when apart.
    bool Test(float sMin, float sMax, const mVec3& u) const
    {
        float tMin = tri[0].Dot(u);
        float tMax = tMin;
        for (int i = 1; i < 3; ++i) {
            const float t = tri[i].Dot(u);
            tMin = t < tMin ? t : tMin;
            tMax = t > tMax ? t : tMax;
        }
        return eCollision::TestSeperationAxis(sMin, sMax, tMin, tMax, u, depth, axis, info, true);
    }

    // The face normal: the triangle is one value on it.
    bool TestNormal(float sMin, float sMax, const mVec3& n) const
    {
        // Corner 0 stands for all three, which holds only while n is square to the triangle: one
        // lying at height 2 with n straight up gives the interval [2, 2].
        const float t = tri[0].Dot(n);
        return eCollision::TestSeperationAxis(sMin, sMax, t, t, n, depth, axis, info, true);
    }
};

// Normalises a derived axis; false when it is too short to test.
bool Derive(mVec3* u)
{
    // Crossing nearly parallel directions leaves a tiny vector whose direction is mostly rounding
    // noise. A skipped axis proves nothing either way, so callers go on to the next one.
    return u->Normalize() > kShortAxis;
}

void WriteEdge(const mVec3* tri, int i, mVec3* edges)
{
    // The remainder closes the loop, so edge 2 joins corner 2 to corner 0. Unit edges keep the
    // length of a later cross product comparable with kShortAxis whatever the triangle's size.
    edges[i].Sub(tri[i], tri[(i + 1) % 3]);
    edges[i].Normalize();
}

const mVec3& Row(const mOCS& frame, int i)
{
    // The order right, forward, up must match the order of the lower and upper arrays in
    // BoxTriangle.
    return i == 0 ? frame.right : (i == 1 ? frame.forward : frame.up);
}

void BoxInterval(const eBoxShape& box, const mOCS& frame, const mVec3& u, float* lo, float* hi)
{
    const mVec3& e = box.m_halfExtents;
    const float c = u.Dot(frame.origin);
    // The absolute values pick the corner furthest along u without visiting all eight. Half
    // extents (1, 2, 3) in an unrotated frame with u = (0.6, 0.8, 0) reach 0.6 + 1.6 = 2.2 either
    // side of the centre.
    const float r =
        std::fabs(u.Dot(frame.right)) * e.x + std::fabs(u.Dot(frame.forward)) * e.y + std::fabs(u.Dot(frame.up)) * e.z;
    *lo = c - r;
    *hi = c + r;
}

// The radius is added unscaled, so u must have unit length. Ends that project to 5 and 2 with
// radius 1 give [1, 6].
void CapsuleInterval(const mVec3* ends, float radius, const mVec3& u, float* lo, float* hi)
{
    const float a = u.Dot(ends[0]);
    const float b = u.Dot(ends[1]);
    *lo = (a < b ? a : b) - radius;
    *hi = (a < b ? b : a) + radius;
}

void HullInterval(const eConvexHullShape& hull, const mOCS& frame, const mVec3& u, float* lo, float* hi)
{
    // Turning the axis into the hull's frame once saves turning every vertex into world space; the
    // origin's share c is added back at the end.
    const mVec3 local(u.Dot(frame.right), u.Dot(frame.forward), u.Dot(frame.up));
    const float c = u.Dot(frame.origin);
    const int n = hull.m_vertices.GetSize();
    float mn = 0.0f;
    float mx = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float p = hull.m_vertices[i].Dot(local);
        // The first vertex seeds both bounds: projections 3 and 5 must give [3, 5], which a start
        // from zero would widen to [0, 5]. A hull without vertices yields the single value c.
        if (i == 0 || p < mn) {
            mn = p;
        }
        if (i == 0 || p > mx) {
            mx = p;
        }
    }
    *lo = mn + c;
    *hi = mx + c;
}

} // namespace

// Tries the face normal, then the axes towards the corners, then those towards the edges, matching
// the three kinds of nearest feature. The edges array is output: it is complete on true, but may
// be partly or wholly unwritten on false.
bool eCollision::SphereTriangle(const mVec3* tri, mVec3* edges, const mPlane& plane, const eSphereShape& sphere,
                                const mOCS& frame, float* depth, mVec3* axis, eCollisionContactInfo* info)
{
    const tTriTest test{tri, depth, axis, info};
    const float r = sphere.GetRadius();
    const mVec3& p = frame.origin;
    const mVec3& n = plane.normal;
    const float c = n.Dot(p);
    if (!test.TestNormal(c - r, c + r, n)) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        mVec3 u;
        u.Sub(tri[i], p);
        if (Derive(&u)) {
            const float s = u.Dot(p);
            if (!test.Test(s - r, s + r, u)) {
                return false;
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        WriteEdge(tri, i, edges);
        mVec3 m;
        // m is square to the plane through the edge and the centre, so crossing it with the edge
        // gives the line from the centre square to that edge. Its sign does not affect the
        // overlap, as both intervals use the same u.
        m.MakeNormal(tri[i], tri[(i + 1) % 3], p);
        mVec3 u;
        u.Cross(m, edges[i]);
        if (Derive(&u)) {
            const float s = u.Dot(p);
            if (!test.Test(s - r, s + r, u)) {
                return false;
            }
        }
    }
    return true;
}

// Tests up to 13 axes: the triangle's normal, the box's three and nine edge pairs. The caller
// supplies lower and upper as the box's world intervals on its own axes; a centre at 10 along
// right with half extent 2 needs 8 and 12 at index 0.
bool eCollision::BoxTriangle(const mVec3* tri, mVec3* edges, const mPlane& plane, const eBoxShape& box,
                             const mOCS& frame, const float* lower, const float* upper, float* depth, mVec3* axis,
                             eCollisionContactInfo* info)
{
    const tTriTest test{tri, depth, axis, info};
    float lo;
    float hi;
    BoxInterval(box, frame, plane.normal, &lo, &hi);
    if (!test.TestNormal(lo, hi, plane.normal)) {
        return false;
    }
    for (int k = 0; k < 3; ++k) {
        if (!test.Test(lower[k], upper[k], Row(frame, k))) {
            return false;
        }
    }
    for (int i = 0; i < 3; ++i) {
        WriteEdge(tri, i, edges);
        for (int k = 0; k < 3; ++k) {
            mVec3 u;
            u.Cross(Row(frame, k), edges[i]);
            if (Derive(&u)) {
                BoxInterval(box, frame, u, &lo, &hi);
                if (!test.Test(lo, hi, u)) {
                    return false;
                }
            }
        }
    }
    return true;
}

// Treats each end as a sphere centre, as SphereTriangle does, then adds the axes that involve the
// segment itself: at most 1 + 6 + 6 + 3 + 3 = 19. The ends must be in world space and lie along
// frame.up.
bool eCollision::CapsuleTriangle(const mVec3* tri, mVec3* edges, const mPlane& plane, const eCapsuleShape& capsule,
                                 const mOCS& frame, const mVec3* ends, float* depth, mVec3* axis,
                                 eCollisionContactInfo* info)
{
    const tTriTest test{tri, depth, axis, info};
    const float r = capsule.m_fRadius;
    float lo;
    float hi;
    CapsuleInterval(ends, r, plane.normal, &lo, &hi);
    if (!test.TestNormal(lo, hi, plane.normal)) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 2; ++j) {
            mVec3 u;
            u.Sub(tri[i], ends[j]);
            if (Derive(&u)) {
                CapsuleInterval(ends, r, u, &lo, &hi);
                if (!test.Test(lo, hi, u)) {
                    return false;
                }
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        WriteEdge(tri, i, edges);
        for (int j = 0; j < 2; ++j) {
            mVec3 m;
            m.MakeNormal(tri[i], tri[(i + 1) % 3], ends[j]);
            mVec3 u;
            u.Cross(m, edges[i]);
            if (Derive(&u)) {
                CapsuleInterval(ends, r, u, &lo, &hi);
                if (!test.Test(lo, hi, u)) {
                    return false;
                }
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        mVec3 u;
        // Parts the capsule's side from an edge that passes it crosswise. It reads the edges
        // filled by the loop above, so that loop must run first.
        u.Cross(frame.up, edges[i]);
        if (Derive(&u)) {
            CapsuleInterval(ends, r, u, &lo, &hi);
            if (!test.Test(lo, hi, u)) {
                return false;
            }
        }
    }
    // A corner beside the segment's side is parted from it only square to the segment: without these axes a
    // corner just off the capsule's flank would count as touching.
    for (int i = 0; i < 3; ++i) {
        mVec3 toCorner;
        toCorner.Sub(tri[i], frame.origin);
        mVec3 across;
        across.Cross(frame.up, toCorner);
        mVec3 u;
        // The double cross product removes the part of toCorner that runs along up: with up (0, 0,
        // 1) and toCorner (3, 0, 5), across is (0, 3, 0) and u is (3, 0, 0). A corner on the
        // segment's line leaves nothing and is skipped.
        u.Cross(across, frame.up);
        if (Derive(&u)) {
            CapsuleInterval(ends, r, u, &lo, &hi);
            if (!test.Test(lo, hi, u)) {
                return false;
            }
        }
    }
    return true;
}

// Face normals and edge directions must already be in world space, since they are used beside the
// triangle's corners unchanged. Six faces and three edge directions cost up to 1 + 6 + 9 = 16
// axes, each visiting every hull vertex.
bool eCollision::ConvexHullTriangle(const mVec3* tri, mVec3* edges, const mPlane& plane, const eConvexHullShape& hull,
                                    const mOCS& frame, int faceCount, int edgeCount, const mVec3* faceNormals,
                                    const mVec3* edgeDirections, float* depth, mVec3* axis, eCollisionContactInfo* info)
{
    const tTriTest test{tri, depth, axis, info};
    float lo;
    float hi;
    HullInterval(hull, frame, plane.normal, &lo, &hi);
    if (!test.TestNormal(lo, hi, plane.normal)) {
        return false;
    }
    for (int f = 0; f < faceCount; ++f) {
        HullInterval(hull, frame, faceNormals[f], &lo, &hi);
        if (!test.Test(lo, hi, faceNormals[f])) {
            return false;
        }
    }
    for (int i = 0; i < 3; ++i) {
        // All three edges are needed on each pass of the loop below, whose outer index is the
        // hull's edge, so they are built beforehand.
        WriteEdge(tri, i, edges);
    }
    for (int k = 0; k < edgeCount; ++k) {
        for (int i = 0; i < 3; ++i) {
            mVec3 u;
            u.Cross(edgeDirections[k], edges[i]);
            if (Derive(&u)) {
                HullInterval(hull, frame, u, &lo, &hi);
                if (!test.Test(lo, hi, u)) {
                    return false;
                }
            }
        }
    }
    return true;
}
