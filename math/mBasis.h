#pragma once
// Rotation basis: three row vectors, right (local x), forward (local y) and up (local z).

#include "math/mVec3.h"

class mQuat;

class mBasis
{
public:
    // The fourth words of the rows carry no meaning.
    mVec3 right;
    mVec3 forward;
    mVec3 up;

    // Leaves the rows uninitialised.
    mBasis() = default;
    mBasis(const mBasis&) = default;
    // Copies the three vectors (all four words of each) into the rows.
    mBasis(const mVec3& right_, const mVec3& forward_, const mVec3& up_) : right(right_), forward(forward_), up(up_) {}
    mBasis& operator=(const mBasis&) = default;

    // The shared identity rotation.
    static const mBasis& Identity();

    // Exact comparison of the three rows.
    bool operator==(const mBasis& b) const { return right == b.right && forward == b.forward && up == b.up; }

    // Row i (0 = right, 1 = forward, 2 = up); i is not checked.
    mVec3& operator[](int i) { return i == 0 ? right : (i == 1 ? forward : up); }
    const mVec3& operator[](int i) const { return i == 0 ? right : (i == 1 ? forward : up); }

    // Pure heading rotation about z, in degrees.
    void SetH(float h);
    // Heading and pitch in degrees, no roll.
    void SetHP(float h, float p);
    // Roll about y, then pitch about x, then heading about z, in degrees.
    void SetHPR(float h, float p, float r);
    // Heading, pitch and roll in degrees; all three are always written.
    void GetHPR(float* h, float* p, float* r) const;
    // Looks along a unit direction with no roll; the direction is not normalised.
    void SetDir(const mVec3& forward_);
    // The basis of a unit quaternion.
    void SetQuat(const mQuat& q);
    // The unit quaternion of a rotation basis.
    void GetQuat(mQuat* q) const;
    // Rotation by an angle in degrees about a unit axis.
    void SetAxisAngle(const mVec3& axis, float angle);
    // Axis and angle (degrees) of the rotation; the pair rebuilds it through SetAxisAngle.
    void GetAxisAngle(mVec3* axis, float* angle) const;
    // Removes accumulated skew and scale, keeping the direction of up.
    void Orthonormalize();
    // this = a x b: a applied first, then b.
    void Xform(const mBasis& a, const mBasis& b);
    // this = a x transpose(b): a expressed relative to the rotation b.
    void XformInv(const mBasis& a, const mBasis& b);
};
