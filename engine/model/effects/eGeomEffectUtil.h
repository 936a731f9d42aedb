#pragma once
// What the strip effects (trails, wakes, curves) share: their material look-up and the small vector sums
// their updates and draws are written with.

#include "core/objects/cHandle.h"
#include "math/mBox.h"
#include "math/mVec3.h"

class eGeomMtl;
class eMaterial;
class mOCS;

class eGeomEffectUtil
{
public:
    // The geometry material a handle names; null when it does not resolve or names another kind.
    static const eGeomMtl* GetGeomMtl(const cHandleT<eMaterial>& material);

    // The largest distance from centre to a corner of the box; -1 for an empty box or a zero distance.
    static float BoundingRadius(const mBox& box, const mVec3& centre);

    // Whether two points agree within 1e-5 on every axis.
    static bool NearlyEqual(const mVec3& a, const mVec3& b);

    // White with the given alpha byte, in the vertex stream's RGBA order.
    static unsigned int White(unsigned int alpha) { return 0xFFFFFF00u | (alpha & 0xFFu); }
};

// Vector sums of three components (the fourth word is left 0).
inline mVec3 operator+(const mVec3& a, const mVec3& b)
{
    mVec3 r(a.x + b.x, a.y + b.y, a.z + b.z);
    r.w = 0.0f;
    return r;
}
inline mVec3 operator-(const mVec3& a, const mVec3& b)
{
    mVec3 r(a.x - b.x, a.y - b.y, a.z - b.z);
    r.w = 0.0f;
    return r;
}
inline mVec3 operator*(const mVec3& a, float s)
{
    mVec3 r(a.x * s, a.y * s, a.z * s);
    r.w = 0.0f;
    return r;
}
inline mVec3 Cross(const mVec3& a, const mVec3& b)
{
    mVec3 r;
    r.Cross(a, b);
    r.w = 0.0f;
    return r;
}
inline mVec3 Unit(const mVec3& a)
{
    mVec3 r = a;
    r.w = 0.0f;
    r.Normalize();
    return r;
}
