// The feature routines of the contact table, the polygon and disc clippers and the ray-cylinder test.

#include "engine/collision/narrow/eCollision.h"

#include "math/mLine.h"
#include "math/mMath.h"
#include "math/mVec3Cross.h"

#include <cmath>

namespace {

using S = eCollisionSupport;

constexpr float kParallelLimit = 1e-5f;
constexpr float kVertexMatch = 1e-4f;
const mVec3 kZero(0.0f, 0.0f, 0.0f);

// Indices come from shapes; one that points outside the record reads its nearest entry instead.
int ClampSlot(int i)
{
    return i < 0 ? 0 : (i >= S::kMaxPoints ? S::kMaxPoints - 1 : i);
}

int ClampCount(int n, int limit)
{
    return n < 0 ? 0 : (n > limit ? limit : n);
}

// The number of the feature's k-th vertex.
int VertexIndex(const S* s, int k)
{
    return s->indices[ClampSlot(k)];
}

// The position of the feature's k-th vertex.
const mVec3& Vertex(const S* s, int k)
{
    return s->points[ClampSlot(VertexIndex(s, k))];
}

mVec3 Sub(const mVec3& a, const mVec3& b)
{
    return mVec3(a.x - b.x, a.y - b.y, a.z - b.z);
}

mVec3 Along(const mVec3& p, const mVec3& dir, float t)
{
    return mVec3(p.x + dir.x * t, p.y + dir.y * t, p.z + dir.z * t);
}

// Orthogonal projection onto the plane of unit normal n at distance d.
mVec3 ProjectOntoPlane(const mVec3& p, const mVec3& n, float d)
{
    return Along(p, n, -(n.Dot(p) - d));
}

// The plane through a polygon feature's first three vertices, facing the side they run counter-clockwise.
void PolygonPlane(const S* s, mVec3* n, float* d)
{
    n->MakeNormal(Vertex(s, 0), Vertex(s, 1), Vertex(s, 2));
    *d = n->Dot(Vertex(s, 0));
}

mVec3 ProjectOntoDisc(const mVec3& p, const S* circle)
{
    const mVec3& n = circle->circleBasis.up;
    return ProjectOntoPlane(p, n, n.Dot(circle->circleCentre));
}

// Rim point k of a disc: along +y, -y, +x, -x of its basis.
mVec3 RimPoint(const S* circle, int k)
{
    const mVec3& axis = k < 2 ? circle->circleBasis.forward : circle->circleBasis.right;
    const float r = (k & 1) == 0 ? circle->circleRadius : -circle->circleRadius;
    return Along(circle->circleCentre, axis, r);
}

void SetResult(eContactResult* r, const mVec3& pointA, const mVec3& pointB, unsigned short featureA,
               unsigned short featureB)
{
    r->pointA = pointA;
    r->pointB = pointB;
    r->featureA = featureA;
    r->featureB = featureB;
    r->subShapes = 0;
}

// Labels of the direct routines: a point by its vertex, an edge by its two, a polygon or disc by its number.
unsigned short PointLabel(const S* s)
{
    return S::MakeFeature(S::kPoint, VertexIndex(s, 0));
}

unsigned short EdgeLabel(const S* s)
{
    return S::MakeFeature(s->kind, VertexIndex(s, 0), VertexIndex(s, 1));
}

unsigned short PolygonLabel(const S* s)
{
    return S::MakeFeature(s->kind, s->featureId);
}

// Point against a triangle or face: the point and its projection onto the polygon's plane.
int PointPolygon(const S* a, const S* b, eContactResult* out)
{
    mVec3 n;
    float d;
    PolygonPlane(b, &n, &d);
    const mVec3& p = Vertex(a, 0);
    SetResult(out, p, ProjectOntoPlane(p, n, d), PointLabel(a), PolygonLabel(b));
    return 1;
}

// Edge against a triangle or face: the edge clipped by the polygon, points turned back to edge first.
int EdgePolygon(const S* a, const S* b, eContactResult* out, unsigned int mask)
{
    if (a->edgeMask == 0) {
        return 0;
    }
    const int count = eCollision::Clip(b, a, out, mask);
    for (int i = 0; i < count; ++i) {
        const mVec3 p = out[i].pointA;
        out[i].pointA = out[i].pointB;
        out[i].pointB = p;
    }
    return count;
}

} // namespace

int eCollision::GetPointPointContacts(const eCollisionSupport* a, const eCollisionSupport* b, eContactResult* out)
{
    SetResult(out, Vertex(a, 0), Vertex(b, 0), PointLabel(a), PointLabel(b));
    return 1;
}

int eCollision::GetPointEdgeContacts(const eCollisionSupport* a, const eCollisionSupport* b, eContactResult* out)
{
    if (b->edgeMask == 0) {
        return 0;
    }
    const mVec3& p = Vertex(a, 0);
    mVec3 q;
    mLine::FindClosestPointOnSegment(Vertex(b, 0), Vertex(b, 1), p, &q);
    SetResult(out, p, q, PointLabel(a), EdgeLabel(b));
    return 1;
}

int eCollision::GetPointTriContacts(const eCollisionSupport* a, const eCollisionSupport* b, eContactResult* out)
{
    return PointPolygon(a, b, out);
}

int eCollision::GetPointFaceContacts(const eCollisionSupport* a, const eCollisionSupport* b, eContactResult* out)
{
    return PointPolygon(a, b, out);
}

int eCollision::GetPointCircleContacts(const eCollisionSupport* a, const eCollisionSupport* b, eContactResult* out)
{
    // Only the disc's plane counts: the pair routine has already found the overlap.
    const mVec3& p = Vertex(a, 0);
    SetResult(out, p, ProjectOntoDisc(p, b), PointLabel(a), PolygonLabel(b));
    return 1;
}

int eCollision::GetEdgeEdgeContacts(const eCollisionSupport* a, const eCollisionSupport* b, eContactResult* out)
{
    if (a->edgeMask == 0 || b->edgeMask == 0) {
        return 0;
    }
    const mVec3& a0 = Vertex(a, 0);
    const mVec3& a1 = Vertex(a, 1);
    const mVec3& b0 = Vertex(b, 0);
    const mVec3& b1 = Vertex(b, 1);
    const mVec3 dA = Sub(a1, a0);
    const mVec3 dB = Sub(b1, b0);
    const mVec3 p = mCross(mCross(dA, dB), dB);
    const float e = dA.Dot(p);
    const unsigned short labelA = EdgeLabel(a);
    const unsigned short labelB = EdgeLabel(b);
    mVec3 q;
    if (std::fabs(e) > kParallelLimit) {
        // p is normal to the plane through B that holds the common perpendicular: A crosses it at s.
        const float s = mClamp<float>((p.Dot(b0) - p.Dot(a0)) / e, 0.0f, 1.0f);
        const mVec3 onA = Along(a0, dA, s);
        mLine::FindClosestPointOnSegment(b0, b1, onA, &q);
        SetResult(out, onA, q, labelA, labelB);
        return 1;
    }

    // Parallel: the shared stretch along A's direction, both of its ends.
    mVec3 u = dA;
    u.Normalize();
    float lo = 0.0f;
    float hi = dA.Dot(u);
    if (hi < lo) {
        lo = hi;
        hi = 0.0f;
    }
    float bLo = Sub(b0, a0).Dot(u);
    float bHi = Sub(b1, a0).Dot(u);
    if (bHi < bLo) {
        const float t = bLo;
        bLo = bHi;
        bHi = t;
    }
    lo = bLo > lo ? bLo : lo;
    hi = bHi < hi ? bHi : hi;
    if (lo > hi) {
        return 0;
    }
    const mVec3 first = Along(a0, u, lo);
    mLine::FindClosestPointOnSegment(b0, b1, first, &q);
    SetResult(&out[0], first, q, labelA, labelB);
    const mVec3 second = Along(a0, u, hi);
    mLine::FindClosestPointOnSegment(b0, b1, second, &q);
    SetResult(&out[1], second, q, labelA, labelB);
    return 2;
}

int eCollision::GetEdgeTriContacts(const eCollisionSupport* a, const eCollisionSupport* b, eContactResult* out)
{
    return EdgePolygon(a, b, out, b->edgeMask);
}

int eCollision::GetEdgeFaceContacts(const eCollisionSupport* a, const eCollisionSupport* b, eContactResult* out)
{
    return EdgePolygon(a, b, out, ~0u);
}

int eCollision::GetEdgeCircleContacts(const eCollisionSupport* a, const eCollisionSupport* b, eContactResult* out)
{
    if (a->edgeMask == 0) {
        return 0;
    }
    const mVec3& a0 = Vertex(a, 0);
    const mVec3& a1 = Vertex(a, 1);
    mVec3 d = Sub(a1, a0);
    const float length = d.Normalize();
    float t0;
    float t1;
    if (!IntersectCylinder(b->circleBasis.up, b->circleCentre, b->circleRadius, a0, d, &t0, &t1)) {
        return 0;
    }
    const int i0 = VertexIndex(a, 0);
    const int i1 = VertexIndex(a, 1);
    const unsigned short edgeLabel = EdgeLabel(a);
    const unsigned short discLabel = PolygonLabel(b);
    int count = 0;
    if (t0 == t1 && t0 >= 0.0f && t1 <= length) {
        // The edge grazes the cylinder.
        SetResult(&out[count++], Along(a0, d, t0), kZero, S::MakeFeature(S::kPoint, i0, i1), discLabel);
    } else {
        if (t0 <= 0.0f) {
            SetResult(&out[count++], a0, kZero, edgeLabel, discLabel);
        } else {
            SetResult(&out[count++], Along(a0, d, t0), kZero, edgeLabel, S::MakeFeature(S::kEdge, b->featureId, 0));
        }
        if (t1 >= length) {
            SetResult(&out[count++], a1, kZero, edgeLabel, discLabel);
        } else {
            SetResult(&out[count++], Along(a0, d, t1), kZero, edgeLabel, S::MakeFeature(S::kEdge, b->featureId, 1));
        }
    }
    for (int i = 0; i < count; ++i) {
        out[i].pointB = ProjectOntoDisc(out[i].pointA, b);
    }
    return count;
}

int eCollision::GetTriTriContacts(const eCollisionSupport*, const eCollisionSupport*, eContactResult*)
{
    return 0;
}

int eCollision::GetTriFaceContacts(const eCollisionSupport* a, const eCollisionSupport* b, eContactResult* out)
{
    return Clip(a, b, out, a->edgeMask);
}

int eCollision::GetTriCircleContacts(const eCollisionSupport* a, const eCollisionSupport* b, eContactResult* out)
{
    return ClipCircle(a, b, out, a->edgeMask);
}

int eCollision::GetFaceFaceContacts(const eCollisionSupport* a, const eCollisionSupport* b, eContactResult* out)
{
    return Clip(a, b, out, ~0u);
}

int eCollision::GetFaceCircleContacts(const eCollisionSupport* a, const eCollisionSupport* b, eContactResult* out)
{
    return ClipCircle(a, b, out, ~0u);
}

int eCollision::GetCircleCircleContacts(const eCollisionSupport* a, const eCollisionSupport* b, eContactResult* out)
{
    mVec3 u = Sub(b->circleCentre, a->circleCentre);
    const float e = u.Normalize();
    const float rA = a->circleRadius;
    const float rB = b->circleRadius;

    // Containment: the smaller disc's rim, each point carried onto the other disc's plane. Two equal discs on
    // one centre count as the first inside the second: the crossing formula below would divide by e = 0.
    const S* inner = nullptr;
    const S* outer = nullptr;
    if (rA + e < rB || (e == 0.0f && rA == rB)) {
        inner = a;
        outer = b;
    } else if (rB + e < rA) {
        inner = b;
        outer = a;
    }
    if (inner != nullptr) {
        for (int k = 0; k < 4; ++k) {
            const mVec3 p = RimPoint(inner, k);
            SetResult(&out[k], p, ProjectOntoDisc(p, outer), S::MakeFeature(a->kind, a->featureId, k),
                      S::MakeFeature(b->kind, b->featureId, k));
        }
        return 4;
    }
    const float dr = rA - rB;
    if (e > rA + rB || e < (dr < 0.0f ? -dr : dr)) {
        return 0;
    }

    // The rims cross: the two near rim points on the centre line and the two crossings of the rims. Rounding
    // can put x a hair beyond rA; the crossings then meet on the line.
    const float x = (e * e + rA * rA - rB * rB) / (2.0f * e);
    const float h2 = rA * rA - x * x;
    const float h = h2 > 0.0f ? mSqrt(h2) : 0.0f;
    const mVec3 w = mCross(a->circleBasis.up, u);
    const mVec3 onLine = Along(a->circleCentre, u, x);
    const mVec3 points[4] = {Along(a->circleCentre, u, rA), Along(b->circleCentre, u, -rB), Along(onLine, w, h),
                             Along(onLine, w, -h)};
    for (int k = 0; k < 4; ++k) {
        SetResult(&out[k], points[k], ProjectOntoDisc(points[k], b), S::MakeFeature(S::kEdge, a->featureId, k),
                  S::MakeFeature(S::kEdge, b->featureId, k));
    }
    return 4;
}

int eCollision::Clip(const eCollisionSupport* reference, const eCollisionSupport* incident, eContactResult* out,
                     unsigned int edgeMask)
{
    const int referenceCount = ClampCount(reference->indexCount, S::kMaxPoints);
    int count = ClampCount(incident->indexCount, kMaxResults);
    if (referenceCount < 3 || count == 0) {
        return 0;
    }
    // Crossing labels read the incident's indices at working-polygon positions, which run past its own
    // vertices once the polygon grows: those read 0.
    int incidentIndex[kMaxResults] = {};
    for (int k = 0; k < count; ++k) {
        incidentIndex[k] = incident->indices[k];
    }

    eContactResult polygons[2][kMaxResults];
    eContactResult* current = polygons[0];
    eContactResult* next = polygons[1];
    for (int k = 0; k < count; ++k) {
        SetResult(&current[k], kZero, Vertex(incident, k), S::MakeFeature(reference->kind, reference->featureId),
                  S::MakeFeature(S::kPoint, incidentIndex[k]));
    }
    mVec3 n;
    float d;
    PolygonPlane(reference, &n, &d);

    for (int i = 0; i < referenceCount; ++i) {
        const int j = i + 1 == referenceCount ? 0 : i + 1;
        const mVec3& vi = Vertex(reference, i);
        const mVec3& vj = Vertex(reference, j);
        // The side plane through the edge, facing into the polygon.
        const mVec3 side = mCross(Sub(vi, vj), n);
        const float c = side.Dot(vi);
        const bool clipsHere = i < 32 && ((edgeMask >> i) & 1u) != 0;
        // Each point's height over the side plane, taken once: a point is the start of one edge and the end of
        // the one before.
        float along[kMaxResults];
        for (int k = 0; k < count; ++k) {
            along[k] = side.Dot(current[k].pointB);
        }
        int kept = 0;
        for (int k = 0; k < count; ++k) {
            const int k1 = k + 1 == count ? 0 : k + 1;
            const mVec3& p = current[k].pointB;
            const mVec3& p1 = current[k1].pointB;
            const float dist = along[k] - c;
            const float dist1 = along[k1] - c;
            if (dist >= 0.0f && kept < kMaxResults) {
                next[kept++] = current[k];
            }
            if (clipsHere && ((dist > 0.0f && dist1 < 0.0f) || (dist < 0.0f && dist1 > 0.0f)) && kept < kMaxResults) {
                const mVec3 delta = Sub(p1, p);
                const float t = (c - along[k]) / side.Dot(delta);
                SetResult(&next[kept++], kZero, Along(p, delta, t),
                          S::MakeFeature(S::kEdge, VertexIndex(reference, i), VertexIndex(reference, j)),
                          S::MakeFeature(S::kEdge, incidentIndex[k], incidentIndex[k1]));
            }
        }
        eContactResult* t = current;
        current = next;
        next = t;
        count = kept;
        if (count == 0) {
            return 0;
        }
    }

    for (int k = 0; k < count; ++k) {
        eContactResult& r = current[k];
        r.pointA = ProjectOntoPlane(r.pointB, n, d);
        // A point on a reference corner is that corner's contact.
        for (int j = 0; j < referenceCount; ++j) {
            const mVec3& v = Vertex(reference, j);
            if (std::fabs(r.pointA.x - v.x) <= kVertexMatch && std::fabs(r.pointA.y - v.y) <= kVertexMatch &&
                std::fabs(r.pointA.z - v.z) <= kVertexMatch) {
                r.featureA = S::MakeFeature(S::kPoint, VertexIndex(reference, j));
                r.featureB = S::MakeFeature(S::kFace, incident->featureId);
            }
        }
        out[k] = r;
    }
    return count;
}

int eCollision::ClipCircle(const eCollisionSupport* polygon, const eCollisionSupport* circle, eContactResult* out,
                           unsigned int edgeMask)
{
    constexpr int kMaxSidePlanes = 64;
    const int vertexCount = ClampCount(polygon->indexCount, kMaxSidePlanes);
    if (vertexCount < 3) {
        return 0;
    }
    mVec3 n;
    float d;
    PolygonPlane(polygon, &n, &d);
    const mVec3& axis = circle->circleBasis.up;
    const mVec3& centre = circle->circleCentre;
    const float r = circle->circleRadius;
    const mVec3 axisEnd = Along(centre, axis, 1.0f);
    const int discId = circle->featureId;
    auto inside = [&](const mVec3& v) {
        mVec3 q;
        mLine::FindClosestPointOnLine(centre, axisEnd, v, &q);
        const mVec3 off = Sub(v, q);
        return off.Dot(off) < r * r;
    };

    mVec3 sideNormals[kMaxSidePlanes];
    float sideOffsets[kMaxSidePlanes];
    int count = 0;
    auto add = [&](const mVec3& p, unsigned short featureA, unsigned short featureB) {
        if (count < kMaxResults) {
            SetResult(&out[count++], kZero, p, featureA, featureB);
        }
    };

    for (int i = 0; i < vertexCount; ++i) {
        const int j = i + 1 == vertexCount ? 0 : i + 1;
        const mVec3& vi = Vertex(polygon, i);
        const mVec3& vj = Vertex(polygon, j);
        mVec3 u = Sub(vj, vi);
        sideNormals[i] = mCross(u, n);
        sideNormals[i].Normalize();
        sideOffsets[i] = sideNormals[i].Dot(vi);

        const bool insideI = inside(vi);
        const bool insideJ = inside(vj);
        const unsigned short edgeLabel = S::MakeFeature(S::kEdge, VertexIndex(polygon, i), VertexIndex(polygon, j));
        if (insideI) {
            add(vi, S::MakeFeature(S::kCircle, discId), S::MakeFeature(S::kPoint, VertexIndex(polygon, i)));
        }
        const float length = u.Normalize();
        float t0;
        float t1;
        if (IntersectCylinder(axis, centre, r, vi, u, &t0, &t1) && i < 32 && ((edgeMask >> i) & 1u) != 0) {
            if (!insideI && !insideJ && t0 >= 0.0f && t1 <= length) {
                add(Along(vi, u, t0), S::MakeFeature(S::kEdge, discId, 0), edgeLabel);
                add(Along(vi, u, t1), S::MakeFeature(S::kEdge, discId, 1), edgeLabel);
            } else if (insideI != insideJ) {
                add(Along(vi, u, insideI ? t1 : t0), S::MakeFeature(S::kCircle, discId), edgeLabel);
            }
        }
    }

    for (int k = 0; k < 4; ++k) {
        const mVec3 p = RimPoint(circle, k);
        bool within = true;
        for (int i = 0; i < vertexCount && within; ++i) {
            within = sideNormals[i].Dot(p) - sideOffsets[i] <= 0.0f;
        }
        if (within) {
            add(p, S::MakeFeature(polygon->kind, polygon->featureId, k), S::MakeFeature(circle->kind, discId, k));
        }
    }
    for (int k = 0; k < count; ++k) {
        out[k].pointA = ProjectOntoPlane(out[k].pointB, n, d);
    }
    return count;
}

bool eCollision::IntersectCylinder(const mVec3& axisDir, const mVec3& axisPoint, float radius, const mVec3& rayStart,
                                   const mVec3& rayDir, float* entry, float* exit)
{
    mVec3 m = mCross(rayDir, axisDir);
    const float mLength = m.Normalize();
    // A ray along the axis never crosses the cylinder's wall.
    if (mLength == 0.0f) {
        return false;
    }
    const mVec3 rel = Sub(rayStart, axisPoint);
    const float dist = std::fabs(rel.Dot(m));
    if (dist > radius) {
        return false;
    }
    mVec3 o = mCross(m, axisDir);
    o.Normalize();
    const float t = -mCross(rel, axisDir).Dot(m) / mLength;
    const float h2 = radius * radius - dist * dist;
    const float s = std::fabs((h2 > 0.0f ? mSqrt(h2) : 0.0f) / rayDir.Dot(o));
    *entry = t - s;
    *exit = t + s;
    return true;
}
