#pragma once
// Rotation quaternion, used where rotations are blended or accumulated. A rotation of t degrees about a unit
// axis n is (-n*sin(t/2), cos(t/2)), so that it converts to the same basis as mBasis::SetAxisAngle(n, t).

#include "math/mTrigInline.h"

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
    // this = spherical interpolation along the shorter arc from a (t = 0) to b (t = 1); not renormalised. Always
    // inline, with its sines and arc cosine inline too: clips blend two of these per node and frame, and a call
    // keeps the slerps of neighbouring nodes from overlapping.
    [[gnu::always_inline]] void Slerp(const mQuat& a, const mQuat& b, float t)
    {
        if (a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w) {
            *this = a;
            return;
        }
        mQuat to = b;
        float c = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
        // q and -q are the same rotation: take the shorter arc.
        if (c < 0.0f) {
            to = mQuat(-b.x, -b.y, -b.z, -b.w);
            c = -c;
        }
        float wa;
        float wb;
        if (1.0f - c > 0.0001f) {
            c = mClamp<float>(c, -1.0f, 1.0f);
            const float theta = mAcosInline(c);
            const float st = mSinInline(theta);
            wa = mSinInline((1.0f - t) * theta) / st;
            wb = mSinInline(t * theta) / st;
        } else {
            // Nearly parallel: sin(theta) vanishes, blend linearly.
            wa = 1.0f - t;
            wb = t;
        }
        const mQuat from = a;
        x = from.x * wa + to.x * wb;
        y = from.y * wa + to.y * wb;
        z = from.z * wa + to.z * wb;
        w = from.w * wa + to.w * wb;
    }
};
