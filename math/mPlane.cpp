/*
 * Carries planes between a frame's local space and its parent, builds reflections and finds where
 * three planes meet. The distance travels in the normal's fourth word, so a change of frame has to
 * correct it for the frame's origin. Both transforms finish reading pl before they store, so a
 * plane can be transformed in place.
 */
#include "math/mPlane.h"

#include "math/mOCS.h"

#include <cmath>

void mPlane::Xform(const mPlane& pl, const mOCS& f)
{
    mVec3 n;
    n.Set(pl.normal.x * f.right.x + pl.normal.y * f.forward.x + pl.normal.z * f.up.x,
          pl.normal.x * f.right.y + pl.normal.y * f.forward.y + pl.normal.z * f.up.y,
          pl.normal.x * f.right.z + pl.normal.y * f.forward.z + pl.normal.z * f.up.z);
    // With an identity basis and origin (0, 0, 5), normal (0, 0, 1) and distance 2 become distance
    // 7.
    const float d = pl.normal.w + n.Dot(f.origin);
    Set(n.x, n.y, n.z, d);
}

void mPlane::XformInv(const mPlane& pl, const mOCS& f)
{
    const mVec3& n = pl.normal;
    const float nx = n.Dot(f.right);
    const float ny = n.Dot(f.forward);
    const float nz = n.Dot(f.up);
    const float d = n.w - n.Dot(f.origin);
    Set(nx, ny, nz, d);
}

void mPlane::GetMirrorMatrix(mOCS* out) const
{
    const mVec3& n = normal;
    const float d = normal.w;
    out->right.Set(1.0f - 2.0f * n.x * n.x, -2.0f * n.x * n.y, -2.0f * n.x * n.z);
    out->forward.Set(-2.0f * n.y * n.x, 1.0f - 2.0f * n.y * n.y, -2.0f * n.y * n.z);
    out->up.Set(-2.0f * n.z * n.x, -2.0f * n.z * n.y, 1.0f - 2.0f * n.z * n.z);
    // Rows and origin together give p - 2(n.p - d)n: across the plane z = 3, a point at z = 5
    // lands at -5 + 6 = 1.
    out->origin.Set(2.0f * d * n.x, 2.0f * d * n.y, 2.0f * d * n.z);
}

bool mPlane::Intersection(const mPlane& p1, const mPlane& p2, const mPlane& p3, mVec3* out)
{
    const mVec3& a = p1.normal;
    const mVec3& b = p2.normal;
    const mVec3& c = p3.normal;
    mVec3 bc;
    mVec3 ca;
    mVec3 ab;
    bc.Cross(b, c);
    ca.Cross(c, a);
    ab.Cross(a, b);
    // Also near zero when no two planes are parallel but the three normals lie in one plane, like
    // the sides of a prism.
    const float det = a.Dot(bc);
    // Written so that a NaN determinant is refused as well.
    if (!(std::fabs(det) > 0.00001f)) {
        return false;
    }
    mVec3 p;
    p.AddScaled(bc, p1.normal.w, ca, p2.normal.w);
    p.AddScaled(ab, p3.normal.w);
    p.Set(p.x / det, p.y / det, p.z / det);
    // A NaN distance gives no point either.
    if (p.x != p.x || p.y != p.y || p.z != p.z) {
        return false;
    }
    out->Set(p.x, p.y, p.z);
    return true;
}
