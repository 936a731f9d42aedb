// GJK and EPA on the shapes' support points, and the generic pair test built on them. EPA grows its
// polytope (eCollisionPolytope) from the tetrahedron GJK ends with.

#include "engine/collision/narrow/eCollision.h"

#include "engine/collision/narrow/eCollisionPolytope.h"
#include "engine/collision/shapes/eShape.h"
#include "math/mLine.h"
#include "math/mMath.h"
#include "math/mOCS.h"
#include "math/mTriangle.h"
#include "math/mVec3Cross.h"

#include <cmath>
#include <initializer_list>

namespace {

// Starting value for nearest-so-far searches, so the first measured candidate replaces it.
constexpr float kLargestFloat = 3.4028235e38f;
// Distance mode stops when the new support point lies this close (squared) to the old simplex feature.
constexpr float kDistanceTolerance = 1e-12f;

// EPA stops when a support point lies this little beyond the face it was asked for.
constexpr float kConvergence = 1e-5f;
// A start tetrahedron whose volume is below this share of its longest edge cubed counts as flat.
constexpr float kFlatness = 1e-6f;

mVec3 Sub(const mVec3& a, const mVec3& b)
{
    return mVec3(a.x - b.x, a.y - b.y, a.z - b.z);
}

mVec3 Neg(const mVec3& a)
{
    return mVec3(-a.x, -a.y, -a.z);
}

float LengthSquared(const mVec3& v)
{
    return v.Dot(v);
}

// The point of segment x-y nearest the origin.
mVec3 SegmentClosestToOrigin(const mVec3& x, const mVec3& y)
{
    // u becomes a unit vector, so t is a distance along the segment, limited to its ends. For x =
    // (-1, 2, 0) and y = (3, 2, 0) the length is 4, t = 1 and the answer is (0, 2, 0).
    mVec3 u = Sub(y, x);
    const float length = u.Normalize();
    const float t = mClamp<float>(u.Dot(Neg(x)), 0.0f, length);
    return mVec3(x.x + u.x * t, x.y + u.y * t, x.z + u.z * t);
}

// The point of triangle a, b, c nearest p; a degenerate triangle answers from its nearest side.
void TriangleClosestPoint(const mVec3& a, const mVec3& b, const mVec3& c, const mVec3& p, mVec3* out)
{
    const mTriangle tri(a, b, c);
    // The triangle query takes both p and its projection onto the triangle's plane, so the
    // projection is worked out here from the signed plane distance.
    const float offset = tri.plane.Distance(p);
    const mVec3& n = tri.plane.normal;
    const mVec3 planePoint(p.x - n.x * offset, p.y - n.y * offset, p.z - n.z * offset);
    bool degenerate = false;
    tri.FindClosestPoint(p, planePoint, out, &degenerate);
    if (!degenerate) {
        return;
    }
    // A degenerate triangle gives no usable answer above, so each side is tried as a segment and
    // the nearest result overwrites what FindClosestPoint left in out.
    const mVec3* corners[3] = {&a, &b, &c};
    float best = kLargestFloat;
    for (int i = 0; i < 3; ++i) {
        mVec3 q;
        mLine::FindClosestPointOnSegment(*corners[i], *corners[(i + 1) % 3], p, &q);
        const float d = LengthSquared(Sub(q, p));
        if (i == 0 || d < best) {
            best = d;
            *out = q;
        }
    }
}

// The segment rule: B older, A newest.
void UpdateSimplexSegment(mVec3* simplex, int* count, mVec3* v)
{
    const mVec3 a = simplex[1];
    const mVec3 ab = Sub(simplex[0], a);
    const mVec3 ao = Neg(a);
    // A positive product means the origin lies from A towards B, so both points stay and the next
    // direction is square to AB on the origin's side. Otherwise B cannot help and the search
    // restarts from A alone.
    if (ab.Dot(ao) > 0.0f) {
        *v = mCross(mCross(ab, ao), ab);
    } else {
        simplex[0] = a;
        *count = 1;
        *v = ao;
    }
}

// Six times the signed volume of the tetrahedron s[0..3].
float Volume(const mVec3* s)
{
    // The sign tells on which side of triangle s[0], s[1], s[2] the fourth point lies: positive on
    // the side its cross product points to. EPA relies on this to wind its start faces.
    return mCross(Sub(s[1], s[0]), Sub(s[2], s[0])).Dot(Sub(s[3], s[0]));
}

float LongestEdgeSquared(const mVec3* s, int count)
{
    float longest = 0.0f;
    for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            const mVec3 e = Sub(s[j], s[i]);
            longest = e.Dot(e) > longest ? e.Dot(e) : longest;
        }
    }
    return longest;
}

bool IsFlat(const mVec3* s)
{
    const float edge = std::sqrt(LongestEdgeSquared(s, 4));
    // Both sides grow with the cube of length, so the verdict does not depend on the shapes' size.
    // With a longest edge of 2 the limit is 8e-6, held against six times the volume. Four
    // coincident points compare 0 with 0 and count as flat.
    return std::fabs(Volume(s)) <= kFlatness * edge * edge * edge;
}

// The triangle, segment or point of a flat simplex that holds the origin, written to out; its number of
// points, 0 when none does.
int OriginSubSimplex(const mVec3* s, mVec3* out)
{
    // The tolerance follows the point farthest from the origin: if that lies 10 units away, a
    // feature within 1e-4 of the origin counts as holding it.
    float scale = 0.0f;
    for (int i = 0; i < 4; ++i) {
        scale = s[i].Dot(s[i]) > scale ? s[i].Dot(s[i]) : scale;
    }
    const float tolerance = 1e-5f * std::sqrt(scale);
    const mVec3 origin(0.0f, 0.0f, 0.0f);
    // Triangles are tried before segments and segments before single points, so the caller gets
    // the largest feature found and EncloseOrigin has the fewest points left to add. out is
    // scratch space until a test succeeds.
    for (int skip = 3; skip >= 0; --skip) {
        int k = 0;
        for (int i = 0; i < 4; ++i) {
            if (i != skip) {
                out[k++] = s[i];
            }
        }
        const mTriangle tri(out[0], out[1], out[2]);
        float w0;
        float w1;
        float w2;
        // The origin must lie close to the triangle's plane and inside its borders; the slightly
        // negative weights allowed let an origin on a side or corner still pass despite rounding.
        if (std::fabs(tri.plane.GetD()) <= tolerance && tri.GetBarycentricCoordinate(origin, &w0, &w1, &w2) &&
            w0 >= -1e-5f && w1 >= -1e-5f && w2 >= -1e-5f) {
            return 3;
        }
    }
    for (int i = 0; i < 4; ++i) {
        for (int j = i + 1; j < 4; ++j) {
            const mVec3 e = Sub(s[j], s[i]);
            // A segment this short is as good as a point; the last loop handles it.
            if (e.Dot(e) <= tolerance * tolerance) {
                continue;
            }
            mVec3 closest;
            mLine::FindClosestPointOnSegment(s[i], s[j], origin, &closest);
            if (closest.Dot(closest) <= tolerance * tolerance) {
                out[0] = s[i];
                out[1] = s[j];
                return 2;
            }
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (s[i].Dot(s[i]) <= tolerance * tolerance) {
            out[0] = s[i];
            return 1;
        }
    }
    return 0;
}

// Grows a simplex that holds the origin into a tetrahedron with volume, adding support points of a - b
// across its span: along the axes for a point, across a segment, to either side of a triangle.
bool EncloseOrigin(const eShape* a, const eShape* b, const mOCS& frameA, const mOCS& frameB, mVec3* s, int count)
{
    const mVec3 axes[3] = {mVec3(1.0f, 0.0f, 0.0f), mVec3(0.0f, 1.0f, 0.0f), mVec3(0.0f, 0.0f, 1.0f)};
    auto tryAlong = [&](const mVec3& dir) {
        for (float sign : {1.0f, -1.0f}) {
            // Each attempt overwrites slot s[count], so a failed branch needs no undoing. The
            // array must have room for four points. From a single point the search tries at most 6
            // * 6 * 2 = 72 tetrahedra.
            eCollision::GJKGetSupport(mVec3(dir.x * sign, dir.y * sign, dir.z * sign), a, b, frameA, frameB, &s[count]);
            if (EncloseOrigin(a, b, frameA, frameB, s, count + 1)) {
                return true;
            }
        }
        return false;
    };
    switch (count) {
    case 1:
        for (const mVec3& axis : axes) {
            if (tryAlong(axis)) {
                return true;
            }
        }
        return false;
    case 2: {
        const mVec3 d = Sub(s[1], s[0]);
        for (const mVec3& axis : axes) {
            // The cross products give directions square to the segment. A segment along x gives
            // zero for the x axis, which is skipped, while y and z still give usable ones.
            const mVec3 p = mCross(d, axis);
            if (p.Dot(p) > 0.0f && tryAlong(p)) {
                return true;
            }
        }
        return false;
    }
    case 3: {
        // Only a point off the triangle's plane adds volume, so both directions of its normal are
        // tried. Three points on one line have no normal and fail here, sending the caller on to
        // its next direction.
        const mVec3 n = mCross(Sub(s[1], s[0]), Sub(s[2], s[0]));
        return n.Dot(n) > 0.0f && tryAlong(n);
    }
    default:
        return !IsFlat(s);
    }
}

} // namespace

// Finds the point of a - b farthest along dir: a's farthest point that way minus b's farthest
// point the opposite way. For unit spheres at x = 0 and x = 3 and dir +x this is 1 - 2 = -1, short
// of the origin, so the spheres are apart.
void eCollision::GJKGetSupport(const mVec3& dir, const eShape* a, const eShape* b, const mOCS& frameA,
                               const mOCS& frameB, mVec3* out)
{
    mVec3 d = dir;
    d.Normalize();
    mVec3 onA;
    mVec3 onB;
    a->GetSupport(d, frameA, &onA);
    b->GetSupport(Neg(d), frameB, &onB);
    out->Set(onA.x - onB.x, onA.y - onB.y, onA.z - onB.z);
}

// Returns true only when a tetrahedron encloses the origin, and then simplexOut holds four points.
// Distance mode also returns false on convergence, with the closest point of a - b found so far in
// vOut. Without distance mode, vOut is nonzero only when a separating direction was found.
bool eCollision::GJK(const eShape* a, const eShape* b, const mOCS& frameA, const mOCS& frameB, bool distanceMode,
                     int maxIterations, mVec3* simplexOut, mVec3* vOut, int* simplexCountOut, int* iterationsOut)
{
    mVec3 simplex[4];
    int count = 1;
    GJKGetSupport(mVec3(1.0f, 0.0f, 0.0f), a, b, frameA, frameB, &simplex[0]);
    mVec3 v = Neg(simplex[0]);
    float best = kLargestFloat;
    mVec3 closest(0.0f, 0.0f, 0.0f);
    if (vOut != nullptr) {
        vOut->Set(0.0f, 0.0f, 0.0f);
    }
    auto copyOut = [&](int n) {
        if (simplexOut != nullptr) {
            for (int i = 0; i < n; ++i) {
                simplexOut[i] = simplex[i];
            }
        }
        if (simplexCountOut != nullptr) {
            *simplexCountOut = n;
        }
    };

    for (int i = 0; i < kGJKIterations; ++i) {
        if (iterationsOut != nullptr) {
            *iterationsOut = i + 1;
        }
        // The new point goes one past the current simplex and joins it only at ++count. The tests
        // in between still see the old simplex, and both early exits copy it out without the new
        // point.
        GJKGetSupport(v, a, b, frameA, frameB, &simplex[count]);
        const mVec3& w = simplex[count];
        if (!distanceMode) {
            // The new point does not pass the origin: a - b lies beyond a plane through the origin.
            if (w.Dot(v) < 0.0f) {
                copyOut(count);
                if (vOut != nullptr) {
                    *vOut = v;
                }
                return false;
            }
        } else {
            const bool converged = UpdateDistance(&best, count, simplex, &closest);
            if (vOut != nullptr) {
                *vOut = closest;
            }
            if (converged) {
                copyOut(count);
                return false;
            }
        }
        ++count;
        // This stop comes after the new point is counted but before the simplex is reduced, so the
        // copied simplex can still hold points the update would have dropped. A limit of 0 makes
        // one query in the loop and leaves two points.
        if (i == maxIterations) {
            break;
        }
        if (count == 2) {
            UpdateSimplexSegment(simplex, &count, &v);
        } else if (count == 3) {
            UpdateSimplexTri(simplex, &count, &v);
        } else if (UpdateSimplexTetra(simplex, &count, &v)) {
            copyOut(4);
            return true;
        }
    }
    copyOut(count);
    return false;
}

void eCollision::UpdateSimplexTri(mVec3* simplex, int* count, mVec3* v)
{
    // The newest point is last, so A is simplex[2]. Side BC is not tested: A was found by
    // searching from it towards the origin.
    const mVec3 c = simplex[0];
    const mVec3 b = simplex[1];
    const mVec3 a = simplex[2];
    const mVec3 ab = Sub(b, a);
    const mVec3 ac = Sub(c, a);
    const mVec3 ao = Neg(a);
    const mVec3 n = mCross(ab, ac);
    auto edgeAB = [&]() {
        if (ab.Dot(ao) > 0.0f) {
            simplex[0] = b;
            simplex[1] = a;
            *count = 2;
            *v = mCross(mCross(ab, ao), ab);
        } else {
            simplex[0] = a;
            *count = 1;
            *v = ao;
        }
    };
    // The cross product of n and AC lies in the triangle's plane and points away from B, so a
    // positive value puts the origin outside side AC. If it is also behind A along AC, side AB or
    // A alone must serve instead.
    if (mCross(n, ac).Dot(ao) > 0.0f) {
        if (ac.Dot(ao) > 0.0f) {
            simplex[0] = c;
            simplex[1] = a;
            *count = 2;
            *v = mCross(mCross(ac, ao), ac);
        } else {
            edgeAB();
        }
    } else if (mCross(ab, n).Dot(ao) > 0.0f) {
        edgeAB();
    } else if (n.Dot(ao) > 0.0f) {
        *count = 3;
        *v = n;
    } else {
        // The origin is below the triangle (or in its plane): flip the winding so v = N points at it.
        simplex[0] = b;
        simplex[1] = c;
        simplex[2] = a;
        *count = 3;
        *v = Neg(n);
    }
}

bool eCollision::UpdateSimplexTetra(mVec3* simplex, int* count, mVec3* v)
{
    // Points run from oldest to newest, A being the one just added. Only features through A are
    // examined, because the search came from face BCD towards the origin.
    const mVec3 d = simplex[0];
    const mVec3 c = simplex[1];
    const mVec3 b = simplex[2];
    const mVec3 a = simplex[3];
    const mVec3 ao = Neg(a);

    // The feature through A nearest the origin: A itself, then its three edges, then its three faces.
    float best = LengthSquared(a);
    mVec3 result[3];
    int resultCount = 1;
    result[0] = a;
    mVec3 nextV = ao;
    const mVec3* others[3] = {&b, &c, &d};
    for (const mVec3* x : others) {
        mVec3 u = Sub(*x, a);
        const float length = u.Normalize();
        const float t = mClamp<float>(u.Dot(ao), 0.0f, length);
        const mVec3 p(a.x + u.x * t, a.y + u.y * t, a.z + u.z * t);
        // An edge must be strictly nearer than the best so far, so a clamp back to A changes
        // nothing and A stays the result.
        if (LengthSquared(p) < best) {
            best = LengthSquared(p);
            result[0] = *x;
            result[1] = a;
            resultCount = 2;
            nextV = mCross(mCross(u, ao), u);
        }
    }
    const mVec3 ab = Sub(b, a);
    const mVec3 ac = Sub(c, a);
    const mVec3 ad = Sub(d, a);
    bool inFront = false;
    // Each call names its edges so that the normal it builds points out of the tetrahedron, given
    // the winding UpdateSimplexTri leaves. The calls are joined with |= rather than ||, since a
    // later face may be nearer and must still be measured.
    inFront |= UpdateClosestTri(ad, ac, a, d, c, ao, &best, result, &resultCount, &nextV);
    inFront |= UpdateClosestTri(ab, ad, a, b, d, ao, &best, result, &resultCount, &nextV);
    inFront |= UpdateClosestTri(ac, ab, a, c, b, ao, &best, result, &resultCount, &nextV);
    // The origin is in front of no face through A, so it is enclosed. The simplex stays untouched
    // with its four points for EPA to start from.
    if (!inFront) {
        return true;
    }
    for (int i = 0; i < resultCount; ++i) {
        simplex[i] = result[i];
    }
    *count = resultCount;
    *v = nextV;
    return false;
}

bool eCollision::UpdateClosestTri(const mVec3& e1, const mVec3& e2, const mVec3& a, const mVec3& p1, const mVec3& p2,
                                  const mVec3& ao, float* best, mVec3* result, int* resultCount, mVec3* v)
{
    // The product runs e2 by e1, which fits the order p1, p2, a stored below: a face that becomes
    // the simplex keeps the winding the next tetrahedron needs.
    const mVec3 n = mCross(e2, e1);
    if (n.Dot(ao) <= 0.0f) {
        return false;
    }
    // Solves for the weights of the origin's projection onto the face: s for p1, t for p2 and r
    // for a. With a = (-1, -1, 1), e1 = (4, 0, 0) and e2 = (0, 4, 0), s and t are 0.25, r is 0.5
    // and q is (0, 0, 1).
    const float aa = e1.Dot(e1);
    const float ab = e1.Dot(e2);
    const float cc = e2.Dot(e2);
    const float det = aa * cc - ab * ab;
    if (det == 0.0f) {
        return false;
    }
    const float d1 = ao.Dot(e1);
    const float d2 = ao.Dot(e2);
    const float s = (cc * d1 - ab * d2) / det;
    const float t = (aa * d2 - ab * d1) / det;
    const float r = 1.0f - s - t;

    mVec3 q;
    // Three non-negative weights put the projection inside the face. One negative weight selects
    // the side opposite that corner, and two negative weights select the remaining corner.
    if (r >= 0.0f && s >= 0.0f && t >= 0.0f) {
        q.Set(r * a.x + s * p1.x + t * p2.x, r * a.y + s * p1.y + t * p2.y, r * a.z + s * p1.z + t * p2.z);
    } else if (r >= 0.0f && s >= 0.0f) {
        q = SegmentClosestToOrigin(a, p1);
    } else if (s > 0.0f && t >= 0.0f) {
        q = SegmentClosestToOrigin(p1, p2);
    } else if (t >= 0.0f && r >= 0.0f) {
        q = SegmentClosestToOrigin(p2, a);
    } else if (r >= 0.0f) {
        q = a;
    } else if (s >= 0.0f) {
        q = p1;
    } else {
        q = p2;
    }
    // On a tie the earlier edge or point stays, which keeps the simplex small. The face still
    // reports true when it loses, because the origin being in front of it already rules out
    // enclosure.
    if (LengthSquared(q) < *best) {
        *best = LengthSquared(q);
        result[0] = p1;
        result[1] = p2;
        result[2] = a;
        *resultCount = 3;
        *v = n;
    }
    return true;
}

bool eCollision::UpdateDistance(float* bestSquaredDistance, int count, const mVec3* simplex, mVec3* closest)
{
    // w is the point just fetched, while simplex[0] to simplex[count - 1] are the old feature. The
    // distance measured is that of the old feature, so it trails the newest point by one step.
    const mVec3& w = simplex[count];
    const mVec3 origin(0.0f, 0.0f, 0.0f);
    mVec3 onOld;
    mVec3 candidate;
    if (count == 1) {
        onOld = simplex[0];
        candidate = simplex[0];
    } else if (count == 2) {
        mLine::FindClosestPointOnSegment(simplex[0], simplex[1], w, &onOld);
        mLine::FindClosestPointOnSegment(simplex[0], simplex[1], origin, &candidate);
    } else if (count == 3) {
        TriangleClosestPoint(simplex[0], simplex[1], simplex[2], w, &onOld);
        TriangleClosestPoint(simplex[0], simplex[1], simplex[2], origin, &candidate);
    } else {
        return false;
    }
    // A new support point that already lies on the old feature brings nothing new, so the search
    // is finished. A candidate farther than the best keeps the earlier answer and reports no
    // convergence.
    const bool converged = LengthSquared(Sub(onOld, w)) < kDistanceTolerance;
    if (LengthSquared(candidate) > *bestSquaredDistance) {
        return false;
    }
    *bestSquaredDistance = LengthSquared(candidate);
    *closest = candidate;
    return converged;
}

bool eCollision::GetSeperationAxis(const eShape* a, const eShape* b, const mOCS& frameA, const mOCS& frameB,
                                   mVec3* axis)
{
    mVec3 simplex[4];
    mVec3 v;
    int count = 0;
    int iterations = 0;
    // With distance mode off, a false result leaves in v the direction along which the whole of a
    // - b stays below zero. It points from a towards b and is not unit length.
    if (GJK(a, b, frameA, frameB, false, kGJKIterations, simplex, &v, &count, &iterations)) {
        return false;
    }
    // A zero vector is what GJK leaves when it ran out of iterations.
    if (LengthSquared(v) > 0.0f) {
        *axis = v;
        return true;
    }
    return false;
}

void eCollision::EPA(const eShape* a, const eShape* b, const mOCS& frameA, const mOCS& frameB, const mVec3* simplex,
                     mVec3* normal, float* depth, int maxIterations, int maxTriangles, mTriangle* triangles,
                     int* iterations)
{
    using eFace = eCollisionPolytope::eFace;
    using eEdge = eCollisionPolytope::eEdge;
    // The polytope is kept between calls, so each call has to clear it before building.
    static eCollisionPolytope s_polytope;
    eCollisionPolytope& poly = s_polytope;
    poly.Clear();

    // A flat tetrahedron (the supports of aligned boxes or spheres tie, so GJK can end with its points on one
    // line or plane) has no outward faces to grow from: rebuild it around the origin first.
    mVec3 start[4] = {simplex[0], simplex[1], simplex[2], simplex[3]};
    if (IsFlat(start)) {
        mVec3 grown[4];
        const int held = OriginSubSimplex(start, grown);
        // Rebuilding needs a part of the flat simplex that holds the origin. When none is found,
        // or no volume can be reached, start keeps its flat points.
        if (held > 0 && EncloseOrigin(a, b, frameA, frameB, grown, held)) {
            for (int i = 0; i < 4; ++i) {
                start[i] = grown[i];
            }
        }
    }
    // The start faces face outwards when the first one faces away from the fourth point.
    if (Volume(start) > 0.0f) {
        // Swapping two points negates the volume. For (0,0,0), (1,0,0), (0,1,0), (0,0,1) it goes
        // from 1 to -1, turning the first face away from the fourth point.
        const mVec3 t = start[1];
        start[1] = start[2];
        start[2] = t;
    }
    simplex = start;
    poly.StartTetrahedron(simplex);
    // The support point nearest the origin is the fallback answer when the loop ends without a
    // converged face. Its squared distance is also the limit handed to PopNearest, so both are
    // updated together.
    mVec3 bestPoint = simplex[0];
    float best = simplex[0].Dot(simplex[0]);
    for (int i = 1; i < 4; ++i) {
        if (simplex[i].Dot(simplex[i]) < best) {
            best = simplex[i].Dot(simplex[i]);
            bestPoint = simplex[i];
        }
    }

    int queries = 0;
    const eFace* result = nullptr;
    for (;;) {
        eFace* f = poly.PopNearest(best);
        if (f == nullptr || queries >= maxIterations || poly.faceQueue.GetSize() == 0) {
            break;
        }
        mVec3 w;
        GJKGetSupport(f->normal, a, b, frameA, frameB, &w);
        ++queries;
        // Nothing in a - b reaches noticeably past this face, so it lies on the boundary and gives
        // the answer. A face at distance 0.5 whose support reaches 0.500004 is accepted, the gap
        // of 4e-6 being under the limit.
        if (w.Dot(f->normal) - f->distance < kConvergence) {
            result = f;
            break;
        }
        if (w.Dot(w) < best) {
            best = w.Dot(w);
            bestPoint = w;
        }
        eEdge* horizon[eCollisionPolytope::kMaxFill];
        int horizonCount = 0;
        // The horizon collected here is consumed by CloseHole with the same w, so the two calls
        // belong together. A failed cut leaves result null and the fallback point decides.
        if (!poly.CutHole(f, w, horizon, &horizonCount)) {
            break;
        }
        poly.CloseHole(w, horizon, horizonCount);
        if (poly.faceQueue.GetSize() == 0) {
            break;
        }
    }

    // The fallback uses the direction of the nearest support point as the normal and its length as
    // the depth.
    if (result != nullptr) {
        *normal = result->normal;
        *depth = result->distance;
    } else {
        *normal = bestPoint;
        *depth = normal->Normalize();
    }
    if (triangles != nullptr) {
        poly.GetTriangles(triangles, maxTriangles);
    }
    // Reports support queries, including the one that confirmed the final face, rather than passes
    // of the loop.
    if (iterations != nullptr) {
        *iterations = queries;
    }
}

bool eCollision::GenericConvexCollide(const eShape* a, const eShape* b, const mOCS& frameA, const mOCS& frameB,
                                      eCollisionContactInfo* info)
{
    mVec3 simplex[4];
    mVec3 v;
    int count = 0;
    int iterations = 0;
    if (!GJK(a, b, frameA, frameB, false, kGJKIterations, simplex, &v, &count, &iterations)) {
        // A zero v means no separating direction was established, so info stays as it was, though
        // the pair still counts as not touching.
        if (LengthSquared(v) > 0.0f) {
            info->separated = true;
            info->separatingAxis = v;
            info->separatingAxis.Normalize();
        }
        return false;
    }
    mVec3 normal;
    float depth = 0.0f;
    // EPA reads four simplex points, which GJK guarantees only when it returns true. The null
    // triangle array skips the polytope export.
    EPA(a, b, frameA, frameB, simplex, &normal, &depth, kEPAIterations, 0, nullptr, &iterations);

    // EPA yields one normal and one depth but no contact points. Those come from GenerateContacts,
    // which is given a feature record from each shape.
    eCollisionSupport supportA;
    eCollisionSupport supportB;
    supportA.Prepare();
    supportB.Prepare();
    a->GetSupport(Neg(normal), frameA, &supportA);
    b->GetSupport(normal, frameB, &supportB);
    GenerateContacts(&supportA, &supportB, info, Neg(normal), depth, false, mOCS::Identity());
    return true;
}
