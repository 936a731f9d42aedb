// The moving-sphere and push-out tests of mSphere. Every tolerance, order of tests and write into the hit
// record is relied on by the collision resolution that compares and merges these records.

#include "math/mCollide.h"

#include "math/mBox.h"
#include "math/mCapsule.h"
#include "math/mLine.h"
#include "math/mMath.h"
#include "math/mPlane.h"
#include "math/mRay.h"

namespace {

// Contact and reach tolerances of the sweeps.
constexpr float kTouch = 0.00001f;
constexpr float kApproach = 0.0001f;

bool IsNaN(float v)
{
    return v != v;
}

bool HasNaN(const mVec3& v)
{
    return IsNaN(v.x) || IsNaN(v.y) || IsNaN(v.z);
}

// A move with a NaN anywhere is refused before anything is written: no test may report a contact for it.
bool IsBadMove(const mCollideInfo& move)
{
    return HasNaN(move.start) || HasNaN(move.end) || HasNaN(move.dir) || IsNaN(move.length);
}

// A box with a NaN bound would leave its other faces, edges and corners reachable on their own.
bool HasNaN(const mBox& box)
{
    return HasNaN(box.min) || HasNaN(box.max);
}

bool HasNaN(const mCapsule& cap)
{
    return HasNaN(cap.a) || HasNaN(cap.b) || IsNaN(cap.radius);
}

// The embedded contact at the start of a move: the sphere as it is, pushed out from q.
void SetTouching(mCollideHit* hit, const mSphere& sphere, const mVec3& q)
{
    hit->embedded = true;
    hit->sphere = sphere;
    hit->distance = 0.0f;
    hit->point.Set(q.x, q.y, q.z);
    hit->normal.Sub(sphere.GetCenter(), q);
    hit->normal.Normalize();
}

// The moving point-versus-line step: the first contact of the sphere moving towards move.end with the edge
// from a to b, written to cand as a whole record. False when the sphere does not meet the edge on the move.
bool SweepEdge(const mSphere& sphere, const mCollideInfo& move, const mVec3& a, const mVec3& b, mCollideHit* cand)
{
    const mVec3& c = sphere.GetCenter();
    const float r = sphere.GetRadius();
    mVec3 e;
    mVec3 m;
    mVec3 w;
    e.Sub(a, b);
    m.Sub(move.end, c);
    w.Sub(c, b);
    const float ee = e.Dot(e);
    if (ee == 0.0f) {
        return false;
    }
    const float me = m.Dot(e);
    const float we = w.Dot(e);
    // The parts of the move and of the offset perpendicular to the edge.
    mVec3 mp;
    mVec3 wp;
    mp.AddScaled(m, e, -(me / ee));
    wp.AddScaled(w, e, -(we / ee));
    float t;
    if (!mSolveQuadratic(mp.Dot(mp), 2.0f * mp.Dot(wp), wp.Dot(wp) - r * r, &t) || !(t <= 1.0f)) {
        return false;
    }
    // Where the contact lies on the edge, from b (0) to a (1).
    const float s = (we + t * me) / ee;
    if (!(s >= 0.0f && s <= 1.0f)) {
        return false;
    }
    mVec3 centre;
    centre.AddScaled(c, m, t);
    mVec3 q;
    q.AddScaled(b, e, s);
    cand->sphere.GetCenter().Set(centre.x, centre.y, centre.z);
    cand->sphere.SetRadius(r);
    cand->distance = centre.Distance(c);
    cand->point.Set(q.x, q.y, q.z);
    cand->normal.Sub(centre, q);
    cand->normal.Normalize();
    cand->embedded = false;
    return true;
}

// The box's six faces in the order the box tests walk them: per axis x, y, z the min face, then the max
// face. n is the outward normal, d its plane distance.
void GetBoxFace(const mBox& box, int face, mVec3* n, float* d)
{
    const int axis = face >> 1;
    const bool maxFace = (face & 1) != 0;
    n->Set(0.0f, 0.0f, 0.0f);
    (*n)[axis] = maxFace ? 1.0f : -1.0f;
    *d = maxFace ? box.max[axis] : -box.min[axis];
}

// The point of the face plane below c, clamped into the box.
void ClampToBox(const mBox& box, const mVec3& c, const mVec3& n, float dist, mVec3* q)
{
    q->AddScaled(c, n, -dist);
    for (int i = 0; i < 3; ++i) {
        (*q)[i] = mClamp((*q)[i], box.min[i], box.max[i]);
    }
}

} // namespace

void mCollideInfo::Set(const mVec3& start_, const mVec3& end_)
{
    start = start_;
    end = end_;
    dir.Sub(end_, start_);
    length = dir.Normalize();
}

bool mSphere::Collide(const mCollideInfo& move, const mSphere& other, mCollideHit* hit) const
{
    if (IsBadMove(move)) {
        return false;
    }
    const mVec3& c = GetCenter();
    const mVec3& co = other.GetCenter();
    const float ro = other.GetRadius();
    mVec3 d;
    mVec3 m;
    d.Sub(c, co);
    m.Sub(move.end, c);
    const float radii = GetRadius() + ro;
    const float dm = d.Dot(m);
    // Not approaching (or NaN).
    if (!(dm < 0.0f)) {
        return false;
    }
    const float dd = d.Dot(d);
    if (dd <= radii * radii) {
        hit->embedded = true;
        hit->sphere = *this;
        hit->normal.Set(d.x, d.y, d.z);
        hit->normal.Normalize();
        hit->point.AddScaled(co, hit->normal, ro);
        hit->distance = 0.0f;
        return true;
    }
    float r0;
    float r1;
    if (!mSolveQuadratic(m.Dot(m), 2.0f * dm, dd - radii * radii, &r0, &r1)) {
        return false;
    }
    if (r0 < 0.0f && r1 < 0.0f) {
        return false;
    }
    float t;
    if (r0 >= 0.0f && r1 >= 0.0f) {
        t = r0 < r1 ? r0 : r1;
    } else {
        t = r0 >= 0.0f ? r0 : r1;
    }
    if (!(t <= 1.0f)) {
        return false;
    }
    mVec3 centre;
    centre.AddScaled(c, m, t);
    hit->embedded = false;
    hit->sphere.GetCenter().Set(centre.x, centre.y, centre.z);
    hit->normal.Sub(centre, co);
    hit->normal.Normalize();
    hit->point.AddScaled(co, hit->normal, ro);
    hit->distance = t * move.length;
    return true;
}

bool mSphere::Collide(const mCollideInfo& move, const mCapsule& cap, mCollideHit* hit) const
{
    if (IsBadMove(move)) {
        return false;
    }
    const float r = GetRadius();
    const mCapsule grown(cap.a, cap.b, cap.radius + r);
    const mRay ray(move.start, move.dir, move.length);
    mRayVolHit entry;
    entry.point.w = r;
    bool inside;
    mVec3 axisPoint;
    if (ray.Intersect(grown, &entry, &inside, &axisPoint, false)) {
        hit->embedded = false;
        hit->sphere.GetCenter() = entry.point;
        hit->distance = entry.t;
        hit->point.AddScaled(entry.point, entry.normal, -r);
        hit->normal.Sub(entry.point, hit->point);
        hit->normal.Normalize();
        return true;
    }
    if (!inside) {
        return false;
    }
    // Starting within the grown capsule: a centre inside the capsule itself has no way out to report.
    mVec3 toAxis;
    toAxis.Sub(axisPoint, move.start);
    if (toAxis.Dot(toAxis) < cap.radius * cap.radius) {
        return false;
    }
    hit->embedded = true;
    hit->sphere = *this;
    hit->normal.Sub(GetCenter(), axisPoint);
    hit->normal.Normalize();
    hit->point.AddScaled(GetCenter(), hit->normal, -r);
    hit->distance = 0.0f;
    return true;
}

bool mSphere::Collide(const mCollideInfo& move, const mBox& box, mCollideHit* hit) const
{
    if (IsBadMove(move) || HasNaN(box)) {
        return false;
    }
    const mVec3& c = GetCenter();
    const float r = GetRadius();
    hit->embedded = false;

    // Faces: the first face that yields a contact ends the search.
    for (int face = 0; face < 6; ++face) {
        mVec3 n;
        float d;
        GetBoxFace(box, face, &n, &d);
        const float dist = n.Dot(c) - d;
        if (!(dist >= 0.0f) || !(dist - r <= move.length)) {
            continue;
        }
        if (dist <= r + kTouch) {
            mVec3 q;
            ClampToBox(box, c, n, dist, &q);
            if (c.Distance(q) <= r + kTouch) {
                SetTouching(hit, *this, q);
                return true;
            }
        }
        if (n.Dot(move.dir) > kApproach) {
            continue;
        }
        mVec3 lead;
        lead.AddScaled(c, n, -r);
        const mRay ray(lead, move.dir, move.length);
        mRayVolHit crossing;
        if (!ray.Intersect(mPlane(n, d), &crossing, false, false)) {
            continue;
        }
        const mVec3& p = crossing.point;
        bool within = true;
        for (int i = 0; i < 3; ++i) {
            within = within && p[i] >= box.min[i] - kTouch && p[i] <= box.max[i] + kTouch;
        }
        if (within) {
            mVec3 centre;
            centre.AddScaled(p, n, r);
            hit->sphere.GetCenter().Set(centre.x, centre.y, centre.z);
            hit->distance = crossing.t;
            hit->point.Set(p.x, p.y, p.z);
            hit->normal.Set(n.x, n.y, n.z);
            return true;
        }
    }

    // Edges and corners keep the nearest contact.
    hit->distance = move.length;
    bool any = false;
    mVec3 corners[8];
    for (mVec3& corner : corners) {
        corner.w = 0.0f;
    }
    box.GetCorners(corners);
    static const int kEdges[12][2] = {{0, 2}, {2, 6}, {6, 4}, {4, 0}, {0, 1}, {1, 5},
                                      {5, 7}, {7, 3}, {3, 1}, {3, 2}, {7, 6}, {5, 4}};
    for (const auto& edge : kEdges) {
        mCollideHit cand = *hit;
        if (SweepEdge(*this, move, corners[edge[0]], corners[edge[1]], &cand) && cand.distance < hit->distance) {
            *hit = cand;
            any = true;
        }
    }
    mVec3 back;
    back.Set(-move.dir.x, -move.dir.y, -move.dir.z);
    for (const mVec3& corner : corners) {
        const mRay ray(corner, back, move.length);
        mRayVolHit reach;
        bool inside;
        const bool reached = ray.Intersect(*this, &reach, &inside);
        if (inside) {
            hit->sphere = *this;
            hit->distance = 0.0f;
            hit->point = corner;
            hit->normal.Sub(c, corner);
            hit->normal.Normalize();
            return true;
        }
        if (reached && reach.t < hit->distance) {
            mVec3 centre;
            centre.AddScaled(c, move.dir, reach.t);
            hit->sphere.GetCenter().Set(centre.x, centre.y, centre.z);
            hit->distance = reach.t;
            hit->point = corner;
            hit->normal.Sub(centre, corner);
            any = true;
        }
    }
    if (any) {
        hit->normal.Normalize();
    }
    return any;
}

bool mSphere::Collide(const mCollideInfo& move, const mTriangle& tri, mCollideHit* hit,
                      mTriangle::mTriColPos* pos) const
{
    if (IsBadMove(move)) {
        return false;
    }
    const mVec3& c = GetCenter();
    const float r = GetRadius();
    const mVec3& n = tri.plane.normal;
    // Only a move towards the front face can touch it; a degenerate triangle's zero normal never does.
    if (!(move.dir.Dot(n) < -kApproach)) {
        return false;
    }
    const float dist = tri.plane.Distance(c);
    if (!(dist >= 0.0f) || !(dist - r <= move.length)) {
        return false;
    }
    hit->embedded = false;

    if (dist <= r + kTouch) {
        // Touching the plane now: either touching the triangle or only its edges and corners can be met.
        mVec3 proj;
        proj.AddScaled(c, n, -dist);
        mVec3 q;
        bool degenerate;
        *pos = tri.FindClosestPoint(c, proj, &q, &degenerate);
        if (degenerate || *pos == 0 || !tri.IsAllowed(*pos)) {
            return false;
        }
        if (c.Distance(q) <= r + kTouch) {
            SetTouching(hit, *this, q);
            return true;
        }
    } else {
        mVec3 lead;
        lead.AddScaled(c, n, -r);
        const mRay ray(lead, move.dir, move.length);
        mRayTriHit face;
        if (ray.Intersect(&tri, 1, false, &face)) {
            mVec3 centre;
            centre.AddScaled(c, move.dir, face.t);
            hit->distance = face.t;
            hit->sphere.GetCenter().Set(centre.x, centre.y, centre.z);
            hit->point.AddScaled(centre, n, -r);
            hit->normal.Sub(centre, hit->point);
            hit->normal.Normalize();
            *pos = mTriangle::kFace;
            return true;
        }
    }

    if ((tri.flags & 7) != 0) {
        hit->distance = move.length;
        bool any = false;
        for (int k = 0; k < 3; ++k) {
            if ((tri.flags & (1u << k)) == 0) {
                continue;
            }
            mCollideHit cand = *hit;
            if (SweepEdge(*this, move, tri.GetCorner(k), tri.GetCorner((k + 1) % 3), &cand) &&
                cand.distance < hit->distance) {
                *hit = cand;
                *pos = static_cast<mTriangle::mTriColPos>(2 << k);
                any = true;
            }
        }
        if (any) {
            return true;
        }
    }

    if ((tri.flags & 0x38) == 0) {
        return false;
    }
    hit->distance = move.length;
    bool any = false;
    const float r2 = r * r;
    for (int k = 0; k < 3; ++k) {
        if ((tri.flags & (8u << k)) == 0) {
            continue;
        }
        const mVec3& p = tri.GetCorner(k);
        mVec3 v;
        v.Sub(c, p);
        const float vv = v.Dot(v);
        if (vv <= r2) {
            hit->sphere = *this;
            hit->distance = 0.0f;
            hit->point = p;
            hit->normal.Set(v.x, v.y, v.z);
            hit->normal.Normalize();
            *pos = static_cast<mTriangle::mTriColPos>(16 << k);
            return true;
        }
        // A ray from the corner back along the move against this sphere.
        const float b = -v.Dot(move.dir);
        if (!(b >= 0.0f)) {
            continue;
        }
        const float m2 = vv - b * b;
        if (!(m2 <= r2)) {
            continue;
        }
        const float t = b - mSqrt(r2 - m2);
        if (!(t <= move.length) || !(t < hit->distance)) {
            continue;
        }
        mVec3 centre;
        centre.AddScaled(c, move.dir, t);
        hit->sphere.GetCenter().Set(centre.x, centre.y, centre.z);
        hit->distance = t;
        hit->point = p;
        hit->normal.Sub(centre, p);
        hit->normal.Normalize();
        *pos = static_cast<mTriangle::mTriColPos>(16 << k);
        any = true;
    }
    return any;
}

bool mSphere::CalcEmbeddedContact(const mSphere& other, mCollideHit* hit) const
{
    mVec3 v;
    v.Sub(GetCenter(), other.GetCenter());
    const float radii = GetRadius() + other.GetRadius();
    const float vv = v.Dot(v);
    if (!(vv < radii * radii)) {
        return false;
    }
    hit->embedded = true;
    hit->sphere = *this;
    hit->normal.Set(v.x, v.y, v.z);
    const float len = hit->normal.Normalize();
    hit->point.AddScaled(other.GetCenter(), hit->normal, other.GetRadius());
    hit->distance = radii - len;
    return true;
}

bool mSphere::CalcEmbeddedContact(const mCapsule& cap, mCollideHit* hit) const
{
    if (HasNaN(cap)) {
        return false;
    }
    mVec3 q;
    mLine::ProjectOnSegment(cap.a, cap.b, GetCenter(), &q);
    const float d = GetCenter().Distance(q);
    const float reach = cap.radius + GetRadius();
    if (!(d < reach)) {
        return false;
    }
    hit->embedded = true;
    hit->sphere = *this;
    hit->normal.Sub(GetCenter(), q);
    hit->normal.Normalize();
    hit->point.AddScaled(GetCenter(), hit->normal, -GetRadius());
    hit->distance = reach - d;
    return true;
}

bool mSphere::CalcEmbeddedContact(const mBox& box, mCollideHit* hit) const
{
    if (HasNaN(box)) {
        return false;
    }
    const mVec3& c = GetCenter();
    const float r = GetRadius();
    hit->embedded = false;
    for (int face = 0; face < 6; ++face) {
        mVec3 n;
        float d;
        GetBoxFace(box, face, &n, &d);
        const float dist = n.Dot(c) - d;
        if (!(dist >= 0.0f && dist < r)) {
            continue;
        }
        mVec3 q;
        ClampToBox(box, c, n, dist, &q);
        const float len = c.Distance(q);
        if (len < r) {
            SetTouching(hit, *this, q);
            hit->distance = r - len;
            return true;
        }
    }
    return false;
}

bool mSphere::CalcEmbeddedContact(const mTriangle& tri, mCollideHit* hit, mTriangle::mTriColPos* pos) const
{
    const mVec3& c = GetCenter();
    const float r = GetRadius();
    const float dist = tri.plane.Distance(c);
    if (!(dist >= 0.0f)) {
        return false;
    }
    hit->embedded = false;
    if (!(dist < r)) {
        return false;
    }
    mVec3 proj;
    proj.AddScaled(c, tri.plane.normal, -dist);
    mVec3 q;
    bool degenerate;
    *pos = tri.FindClosestPoint(c, proj, &q, &degenerate);
    if (degenerate || !tri.IsAllowed(*pos)) {
        return false;
    }
    const float len = c.Distance(q);
    if (!(len < r)) {
        return false;
    }
    SetTouching(hit, *this, q);
    hit->distance = r - len;
    return true;
}
