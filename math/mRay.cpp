#include "math/mRay.h"

#include "math/mBox.h"
#include "math/mCapsule.h"
#include "math/mLine.h"
#include "math/mMath.h"
#include "math/mPlane.h"
#include "math/mSphere.h"
#include "math/mTriangle.h"

#include <cfloat>
#include <cmath>

// Comparisons below that guard an acceptance are written so that a NaN fails them: bad coordinates give a
// miss, never a hit at a NaN distance.

namespace {

// The limit that stands for "no limit" where a negative length means unbounded.
constexpr float kUnboundedLength = 1000000.0f;

// Triangles whose determinant lies within this of zero are edge-on to the ray.
constexpr float kEdgeOnDet = 0.00001f;

bool IsNaN(float v)
{
    return v != v;
}

bool HasNaN(const mVec3& v)
{
    return IsNaN(v.x) || IsNaN(v.y) || IsNaN(v.z);
}

// Faces included.
bool InsideBox(const mBox& b, const mVec3& p)
{
    return p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y && p.z >= b.min.z && p.z <= b.max.z;
}

// One slab of the box test: narrows [tmin, tmax] by the slab of centre c and half-size h on one axis. False
// when the ray is now excluded (also for NaN input).
inline bool ClipSlab(float origin, float dir, float mn, float mx, int axis, float* tmin, float* tmax, int* entry)
{
    const float c = (mn + mx) * 0.5f;
    const float h = c - mn;
    if (!(std::fabs(dir) <= mRay::kParallelSlab)) {
        const float rel = c - origin;
        const float t1 = (rel + h) / dir;
        const float t2 = (rel - h) / dir;
        const float nearT = t1 < t2 ? t1 : t2;
        const float farT = t1 < t2 ? t2 : t1;
        if (!(nearT <= farT)) {
            return false;
        }
        if (nearT > *tmin) {
            *tmin = nearT;
            *entry = axis;
        }
        if (farT < *tmax) {
            *tmax = farT;
        }
        return !(*tmin > *tmax || *tmax < 0.0f);
    }
    const float o = origin - c;
    return o <= h && o >= -h;
}

// Intersects the ray with the three slabs of a box (origin known to be outside). Returns false when the
// slabs exclude the ray; otherwise tmin, tmax and the axis whose near distance last raised tmin (-1 when no
// slab crossed the ray, i.e. a zero direction).
inline bool ClipSlabs(const mRay& ray, const mBox& b, float* tmin, float* tmax, int* entry)
{
    *tmin = -FLT_MAX;
    *tmax = FLT_MAX;
    *entry = -1;
    return ClipSlab(ray.origin.x, ray.dir.x, b.min.x, b.max.x, 0, tmin, tmax, entry) &&
           ClipSlab(ray.origin.y, ray.dir.y, b.min.y, b.max.y, 1, tmin, tmax, entry) &&
           ClipSlab(ray.origin.z, ray.dir.z, b.min.z, b.max.z, 2, tmin, tmax, entry);
}

// The ray-sphere entry distance once the origin is known to be outside; false when the sphere lies behind
// or to the side.
bool SphereEntry(const mRay& ray, const mVec3& centre, float r2, float* t)
{
    mVec3 v;
    v.Sub(centre, ray.origin);
    const float vv = v.Dot(v);
    const float b = v.Dot(ray.dir);
    if (!(b >= 0.0f)) {
        return false;
    }
    const float m2 = vv - b * b;
    if (!(m2 <= r2)) {
        return false;
    }
    *t = b - mSqrt(r2 - m2);
    return true;
}

// One triangle of a set: updates hit (all but index) and returns true when it is accepted. Written out on
// components, in the same order of operations as the vector helpers, because it runs once per triangle.
inline bool IntersectTriangle(const mRay& ray, const mVec3& c0, const mVec3& c1, const mVec3& c2, bool backFaces,
                              mRayTriHit* hit)
{
    const mVec3& d = ray.dir;
    const float e1x = c1.x - c0.x, e1y = c1.y - c0.y, e1z = c1.z - c0.z;
    const float e2x = c2.x - c0.x, e2y = c2.y - c0.y, e2z = c2.z - c0.z;
    // p = dir x e2, det = e1 . p
    const float px = d.y * e2z - d.z * e2y;
    const float py = d.z * e2x - d.x * e2z;
    const float pz = d.x * e2y - d.y * e2x;
    const float det = e1x * px + e1y * py + e1z * pz;
    const bool front = det > kEdgeOnDet;
    if (!front && !(backFaces && det < -kEdgeOnDet)) {
        // Edge-on, or a back face that is not wanted.
        return false;
    }
    const float sx = ray.origin.x - c0.x, sy = ray.origin.y - c0.y, sz = ray.origin.z - c0.z;
    const float u = sx * px + sy * py + sz * pz;
    if (front ? !(u >= 0.0f && u <= det) : !(u <= 0.0f && u >= det)) {
        return false;
    }
    // q = s x e1
    const float qx = sy * e1z - sz * e1y;
    const float qy = sz * e1x - sx * e1z;
    const float qz = sx * e1y - sy * e1x;
    const float v = d.x * qx + d.y * qy + d.z * qz;
    if (front ? !(v >= 0.0f && u + v <= det) : !(v <= 0.0f && u + v >= det)) {
        return false;
    }
    const float t = (e2x * qx + e2y * qy + e2z * qz) / det;
    // Inclusive: a later triangle at the same distance replaces an earlier one.
    if (!(t >= 0.0f && t <= hit->t)) {
        return false;
    }
    hit->t = t;
    hit->point.Set(ray.origin.x + d.x * t, ray.origin.y + d.y * t, ray.origin.z + d.z * t);
    hit->normal.Set(e1y * e2z - e1z * e2y, e1z * e2x - e1x * e2z, e1x * e2y - e1y * e2x);
    hit->u = u / det;
    hit->v = v / det;
    return true;
}

} // namespace

bool mRay::Intersect(const mSphere& s) const
{
    // A NaN direction is refused before the inside test could answer true for it.
    if (length == 0.0f || IsNaN(length) || HasNaN(dir)) {
        return false;
    }
    mVec3 v;
    v.Sub(s.GetCenter(), origin);
    const float r2 = s.GetRadiusSquared();
    if (v.Dot(v) <= r2) {
        return true;
    }
    float t;
    if (!SphereEntry(*this, s.GetCenter(), r2, &t)) {
        return false;
    }
    return !(length > 0.0f && t > length);
}

bool mRay::Intersect(const mSphere& s, mRayVolHit* hit, bool* inside) const
{
    const float limit = length < 0.0f ? kUnboundedLength : length;
    hit->t = limit;
    *inside = false;
    mVec3 v;
    v.Sub(s.GetCenter(), origin);
    const float r2 = s.GetRadiusSquared();
    if (v.Dot(v) <= r2) {
        *inside = true;
        return false;
    }
    if (length == 0.0f) {
        return false;
    }
    float t;
    if (!SphereEntry(*this, s.GetCenter(), r2, &t) || !(t <= limit)) {
        return false;
    }
    hit->t = t;
    hit->point.AddScaled(origin, dir, t);
    hit->normal.Sub(hit->point, s.GetCenter());
    hit->normal.Normalize();
    return true;
}

bool mRay::Intersect(const mPlane& pl, mRayVolHit* hit, bool wantNormal, bool allowBehind) const
{
    const float nd = pl.normal.Dot(dir);
    if (nd == 0.0f) {
        return false;
    }
    const float t = (pl.GetD() - pl.normal.Dot(origin)) / nd;
    hit->t = t;
    if (IsNaN(t)) {
        return false;
    }
    if (t < 0.0f && !allowBehind) {
        return false;
    }
    if (!(t <= length)) {
        return false;
    }
    if (wantNormal) {
        hit->normal = pl.normal;
    }
    hit->point.AddScaled(origin, dir, t);
    return true;
}

bool mRay::Intersect(const mBox& b) const
{
    // An empty box would otherwise act as a huge or mirrored slab set; a NaN length or direction is refused
    // before the inside test could answer true for it.
    if (IsNaN(length) || HasNaN(dir) || b.IsEmpty()) {
        return false;
    }
    if (InsideBox(b, origin)) {
        return true;
    }
    float tmin;
    float tmax;
    int entry;
    // A zero direction from outside never reaches the box, whatever the length.
    if (!ClipSlabs(*this, b, &tmin, &tmax, &entry) || entry < 0) {
        return false;
    }
    return !(length > 0.0f && (tmin < 0.0f || tmin > length));
}

bool mRay::Intersect(const mBox& b, mRayVolHit* hit, bool* inside) const
{
    *inside = InsideBox(b, origin);
    if (*inside) {
        return false;
    }
    const float limit = length < 0.0f ? kUnboundedLength : length;
    hit->t = limit;
    if (b.IsEmpty()) {
        return false;
    }
    float tmin;
    float tmax;
    int entry;
    if (!ClipSlabs(*this, b, &tmin, &tmax, &entry) || !(tmin > 0.0f && tmin < limit) || entry < 0) {
        return false;
    }
    hit->t = tmin;
    hit->point.AddScaled(origin, dir, tmin);
    hit->normal.Set(0.0f, 0.0f, 0.0f);
    // The outward normal of the face entered.
    hit->normal[entry] = dir[entry] > 0.0f ? -1.0f : 1.0f;
    return true;
}

bool mRay::Intersect(const mCapsule& c, mRayVolHit* hit, bool* inside, mVec3* axisPoint, bool cylinderOnly) const
{
    // A NaN end would leave the other end sphere hittable on its own.
    if (HasNaN(c.a) || HasNaN(c.b) || IsNaN(c.radius)) {
        *inside = false;
        return false;
    }
    mVec3 axis;
    axis.Sub(c.b, c.a);
    const float len = axis.Normalize();
    mLine::ProjectOnSegment(c.a, c.b, origin, axisPoint);

    *inside = false;
    const float r = c.radius;
    const float r2 = r * r;
    mVec3 toAxis;
    toAxis.Sub(*axisPoint, origin);
    if (toAxis.Dot(toAxis) < r2) {
        *inside = true;
        return false;
    }
    if (length == 0.0f) {
        return false;
    }
    mVec3 n;
    n.Cross(dir, axis);
    const float ln = n.Normalize();
    hit->t = length == -1.0f ? kUnboundedLength : length;
    // Only exactly -1 means unbounded; other negative lengths miss. Stated outright so that rounding of an
    // entry distance just below zero cannot slip under a tiny negative limit.
    if (length < 0.0f && length != -1.0f) {
        return false;
    }

    // The open cylinder; a ray parallel to the axis can only meet the end caps.
    if (ln != 0.0f) {
        mVec3 w;
        w.Sub(origin, c.a);
        const float dist = std::fabs(w.Dot(n));
        if (dist <= r) {
            mVec3 wa;
            wa.Cross(w, axis);
            const float tc = -wa.Dot(n) / ln;
            mVec3 o;
            o.Cross(n, axis);
            o.Normalize();
            const float rest = r2 - dist * dist;
            const float s = mSqrt(rest > 0.0f ? rest : 0.0f);
            const float tin = tc - std::fabs(s / dir.Dot(o));
            if (tin > 0.0f && tin < hit->t) {
                mVec3 p;
                p.AddScaled(origin, dir, tin);
                mVec3 ap;
                ap.Sub(p, c.a);
                const float h = ap.Dot(axis);
                if (h > 0.0f && h < len) {
                    hit->t = tin;
                    hit->point.Set(p.x, p.y, p.z);
                    axisPoint->AddScaled(c.a, axis, h);
                    hit->normal.Sub(p, *axisPoint);
                    hit->normal.Normalize();
                    return true;
                }
            }
        }
    }
    if (cylinderOnly) {
        return false;
    }

    // The end spheres, a first; the nearer wins.
    bool counted = false;
    const mVec3* ends[2] = {&c.a, &c.b};
    for (const mVec3* end : ends) {
        float t;
        if (SphereEntry(*this, *end, r2, &t) && t < hit->t) {
            hit->t = t;
            *axisPoint = *end;
            counted = true;
        }
    }
    if (!counted) {
        return false;
    }
    hit->point.AddScaled(origin, dir, hit->t);
    hit->normal.Sub(hit->point, *axisPoint);
    hit->normal.Normalize();
    return true;
}

bool mRay::Intersect(const mTriangle* tris, int count, bool backFaces, mRayTriHit* hit) const
{
    hit->t = length < 0.0f ? kUnboundedLength : length;
    bool any = false;
    for (int i = 0; i < count; ++i) {
        const mTriangle& tri = tris[i];
        if (IntersectTriangle(*this, tri.c0, tri.c1, tri.c2, backFaces, hit)) {
            hit->index = 0;
            any = true;
        }
    }
    if (any) {
        hit->normal.Normalize();
    }
    return any;
}

bool mRay::Intersect(const mVec3* verts, const unsigned short* indices, unsigned int count, bool backFaces,
                     mRayTriHit* hit) const
{
    hit->t = length < 0.0f ? kUnboundedLength : length;
    bool any = false;
    for (unsigned int k = 0; k < count; ++k) {
        const unsigned short* tri = indices + 3 * static_cast<size_t>(k);
        if (IntersectTriangle(*this, verts[tri[0]], verts[tri[1]], verts[tri[2]], backFaces, hit)) {
            hit->index = static_cast<int>(3 * k);
            any = true;
        }
    }
    if (any) {
        hit->normal.Normalize();
    }
    return any;
}
