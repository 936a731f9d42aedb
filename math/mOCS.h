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
