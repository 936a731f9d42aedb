#pragma once
// Orientation frame: a basis and an origin that place a local space inside a parent space. As a 4x4 row-vector
// matrix its rows are right, forward, up and origin, with a last column of 0, 0, 0, 1.

#include "math/mBasis.h"
#include "math/mVec3.h"

class mQuat;

class mOCS : public mBasis
{
public:
    mVec3 origin;

    // Leaves the contents uninitialised.
    mOCS() = default;
    // Copy the three rows and the origin, all words.
    mOCS(const mOCS&) = default;
    mOCS& operator=(const mOCS&) = default;
    mOCS(const mVec3& origin_, const mBasis& basis) : mBasis(basis), origin(origin_) {}
    void Set(const mOCS& f) { *this = f; }

    // Exact comparison of the basis and the origin.
    bool operator==(const mOCS& f) const { return mBasis::operator==(f) && origin == f.origin; }

    // The shared identity frame: identity basis, origin (0, 0, 0).
    static const mOCS& Identity();

    // this = frame a placed inside frame b (a child of b's space taken into b's parent).
    void Xform(const mOCS& a, const mOCS& b);
    // this = the inverse of src; scaled and sheared bases are inverted correctly, singular ones give the
    // identity basis and the negated origin.
    void AffineInverse(const mOCS& src);
    // Moves and turns the frame by a motion delta given in its own space.
    void ApplyDelta(const mVec3& move, const mQuat& turn);
};

inline mVec3& mVec3::Xform(const mVec3& p, const mOCS& f)
{
    const float px = p.x;
    const float py = p.y;
    const float pz = p.z;
    Set(px * f.right.x + py * f.forward.x + pz * f.up.x + f.origin.x,
        px * f.right.y + py * f.forward.y + pz * f.up.y + f.origin.y,
        px * f.right.z + py * f.forward.z + pz * f.up.z + f.origin.z);
    return *this;
}

inline mVec3& mVec3::XformVec(const mVec3& v, const mOCS& f)
{
    const float vx = v.x;
    const float vy = v.y;
    const float vz = v.z;
    Set(vx * f.right.x + vy * f.forward.x + vz * f.up.x, vx * f.right.y + vy * f.forward.y + vz * f.up.y,
        vx * f.right.z + vy * f.forward.z + vz * f.up.z);
    return *this;
}

inline mVec3& mVec3::XformInv(const mVec3& p, const mOCS& f)
{
    mVec3 d;
    d.Sub(p, f.origin);
    Set(d.Dot(f.right), d.Dot(f.forward), d.Dot(f.up));
    return *this;
}
