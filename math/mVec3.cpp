#include "math/mVec3.h"

#include "math/mMath.h"
#include "math/mOCS.h"
#include "math/mRandom.h"

float mVec3::Distance(const mVec3& v) const
{
    const float dx = x - v.x;
    const float dy = y - v.y;
    const float dz = z - v.z;
    return mSqrt(dx * dx + dy * dy + dz * dz);
}

float mVec3::Normalize()
{
    // Exact zero test on the squared length: a zero vector survives as zero.
    const float s = x * x + y * y + z * z;
    if (s == 0.0f) {
        return 0.0f;
    }
    const float length = mSqrt(s);
    const float inv = 1.0f / length;
    x *= inv;
    y *= inv;
    z *= inv;
    return length;
}

void mVec3::MakeNormal(const mVec3& a, const mVec3& b, const mVec3& c)
{
    mVec3 ab;
    mVec3 bc;
    ab.Sub(b, a);
    bc.Sub(c, b);
    Cross(ab, bc);
    Normalize();
}

void mVec3::SetH(float heading)
{
    const float h = heading * mDEG_TO_RAD;
    Set(-mSin(h), mCos(h), 0.0f);
}

void mVec3::SetHP(float heading, float pitch)
{
    const float h = heading * mDEG_TO_RAD;
    const float p = pitch * mDEG_TO_RAD;
    const float cp = mCos(p);
    Set(-mSin(h) * cp, mCos(h) * cp, mSin(p));
}

float mVec3::GetH() const
{
    float h = mRAD_TO_DEG * mAtan2(-x, y);
    // atan2 gives -180 for -y (the sign of the negated zero x); headings live in (-180, 180].
    if (h <= -180.0f) {
        h += 360.0f;
    }
    return h;
}

void mVec3::IRandDir(float angle)
{
    // Tilt first, then spin: the order of the draws is part of the sequence.
    const float tilt = angle * mIRandTol() * mDEG_TO_RAD;
    const float spin = 360.0f * mIRand() * mDEG_TO_RAD;
    const float st = mSin(tilt);
    Set(st * mCos(spin), mCos(tilt), st * mSin(spin));
}
