#pragma once
// Rotation quaternion, used where rotations are blended or accumulated. A rotation of t degrees about a unit
// axis n is (-n*sin(t/2), cos(t/2)), so that it converts to the same basis as mBasis::SetAxisAngle(n, t).

class mVec3;

class mQuat
{
public:
    float x;
    float y;
    float z;
    float w;

    // Leaves the components uninitialised.
    mQuat() = default;
    mQuat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    mQuat(const mQuat&) = default;
    mQuat& operator=(const mQuat&) = default;

    // The shared identity (0, 0, 0, 1).
    static const mQuat& Identity();

    // this = the rotation that applies b first and then a.
    void Mult(const mQuat& a, const mQuat& b);
    // The quaternion of mBasis::SetHPR(h, p, r).
    void SetHPR(float h, float p, float r);
    // Heading, pitch and roll in degrees into the vector's x, y and z.
    void GetHPR(mVec3* hpr) const;
    // Rotation axis and angle in degrees; the angle may lie outside +-180.
    void GetAxisAngle(mVec3* axis, float* angle) const;
    // this = spherical interpolation along the shorter arc from a (t = 0) to b (t = 1); not renormalised.
    void Slerp(const mQuat& a, const mQuat& b, float t);
};
