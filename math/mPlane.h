#pragma once
// Plane: a unit normal n and a distance d. The signed distance of a point p is n.p - d, positive on the side
// the normal points to.

#include "math/mVec3.h"

class mOCS;

class mPlane
{
public:
    // x, y and z hold the unit normal, the fourth word holds d: the plane is laid out like an mVec3 whose
    // fourth word is d, and copying `normal` carries d along.
    mVec3 normal;

    // Leaves the four words uninitialised.
    mPlane() = default;
    mPlane(float nx, float ny, float nz, float d) { Set(nx, ny, nz, d); }
    mPlane(const mVec3& n, float d) { Set(n.x, n.y, n.z, d); }
    mPlane(const mPlane&) = default;
    mPlane& operator=(const mPlane&) = default;

    // Sets the normal and the distance.
    void Set(float nx, float ny, float nz, float d)
    {
        normal.Set(nx, ny, nz);
        normal.w = d;
    }
    // The distance d of the plane from the origin along its normal.
    float GetD() const { return normal.w; }
    void SetD(float d) { normal.w = d; }

    // Signed distance n.p - d.
    float Distance(const mVec3& p) const { return normal.Dot(p) - normal.w; }

    // this = pl carried from f's local space into its parent; f's basis must be orthonormal.
    void Xform(const mPlane& pl, const mOCS& f);
    // this = pl carried from f's parent space into its local space; f's basis must be orthonormal.
    void XformInv(const mPlane& pl, const mOCS& f);
    // The frame that reflects points across the plane; the fourth words of its rows are not written.
    void GetMirrorMatrix(mOCS* out) const;

    // The point common to three planes; false, with out untouched, when two of them are (nearly) parallel.
    static bool Intersection(const mPlane& p1, const mPlane& p2, const mPlane& p3, mVec3* out);
};
