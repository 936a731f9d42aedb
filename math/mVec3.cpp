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

void mVec3::Sub(const mVec3& a, const mVec3& b)
{
    Set(a.x - b.x, a.y - b.y, a.z - b.z);
}

void mVec3::Scale(float s)
{
    Set(x * s, y * s, z * s);
}

void mVec3::AddScaled(const mVec3& v, float s)
{
    Set(x + v.x * s, y + v.y * s, z + v.z * s);
}

void mVec3::AddScaled(const mVec3& a, const mVec3& b, float s)
{
    Set(a.x + b.x * s, a.y + b.y * s, a.z + b.z * s);
}

void mVec3::AddScaled(const mVec3& a, float s, const mVec3& b, float t)
{
    Set(a.x * s + b.x * t, a.y * s + b.y * t, a.z * s + b.z * t);
}

void mVec3::Cross(const mVec3& a, const mVec3& b)
{
    Set(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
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

mVec3& mVec3::Xform(const mVec3& p, const mOCS& f)
{
    const float px = p.x;
    const float py = p.y;
    const float pz = p.z;
    Set(px * f.right.x + py * f.forward.x + pz * f.up.x + f.origin.x,
        px * f.right.y + py * f.forward.y + pz * f.up.y + f.origin.y,
        px * f.right.z + py * f.forward.z + pz * f.up.z + f.origin.z);
    return *this;
}

mVec3& mVec3::XformVec(const mVec3& v, const mOCS& f)
{
    const float vx = v.x;
    const float vy = v.y;
    const float vz = v.z;
    Set(vx * f.right.x + vy * f.forward.x + vz * f.up.x, vx * f.right.y + vy * f.forward.y + vz * f.up.y,
        vx * f.right.z + vy * f.forward.z + vz * f.up.z);
    return *this;
}

mVec3& mVec3::XformInv(const mVec3& p, const mOCS& f)
{
    mVec3 d;
    d.Sub(p, f.origin);
    Set(d.Dot(f.right), d.Dot(f.forward), d.Dot(f.up));
    return *this;
}

void mVec3::IRandDir(float angle)
{
    // Tilt first, then spin: the order of the draws is part of the sequence.
    const float tilt = angle * mIRandTol() * mDEG_TO_RAD;
    const float spin = 360.0f * mIRand() * mDEG_TO_RAD;
    const float st = mSin(tilt);
    Set(st * mCos(spin), mCos(tilt), st * mSin(spin));
}
