/*
 * Multiplies rotation quaternions, builds them from heading, pitch and roll, and reads them back
 * as those angles or as an axis and angle. The vector part carries a negated sine, and the product
 * order and the signs in the conversions depend on it. Angles are degrees at the interface and
 * half angles in radians inside.
 */
#include "math/mQuat.h"

#include "math/mBasis.h"
#include "math/mMath.h"
#include "math/mVec3.h"

const mQuat& mQuat::Identity()
{
    static const mQuat s_identity(0.0f, 0.0f, 0.0f, 1.0f);
    return s_identity;
}

void mQuat::Mult(const mQuat& a, const mQuat& b)
{
    // The Hamilton product b * a, finished before x is written because a or b may be this
    // quaternion.
    const float rx = b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y;
    const float ry = b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x;
    const float rz = b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w;
    const float rw = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z;
    x = rx;
    y = ry;
    z = rz;
    w = rw;
}

void mQuat::SetHPR(float h, float p, float r)
{
    const float hr = h * 0.5f * mDEG_TO_RAD;
    const float pr = p * 0.5f * mDEG_TO_RAD;
    const float rr = r * 0.5f * mDEG_TO_RAD;
    const float sh = mSin(hr);
    const float ch = mCos(hr);
    const float sp = mSin(pr);
    const float cp = mCos(pr);
    const float sr = mSin(rr);
    const float cr = mCos(rr);
    // Heading 90 alone makes sh and ch 0.7071 and gives (0, 0, -0.7071, 0.7071).
    x = cp * sh * sr - sp * ch * cr;
    y = -cp * ch * sr - sp * sh * cr;
    z = -cp * sh * cr - sp * ch * sr;
    w = cp * ch * cr - sp * sh * sr;
}

void mQuat::GetHPR(mVec3* hpr) const
{
    mBasis b;
    b.SetQuat(*this);
    b.GetHPR(&hpr->x, &hpr->y, &hpr->z);
}

void mQuat::GetAxisAngle(mVec3* axis, float* angle) const
{
    // This tolerance on w reports turns of up to about half a degree as none.
    if (std::fabs(w - 1.0f) <= 0.00001f) {
        axis->Set(0.0f, 0.0f, 1.0f);
        *angle = 0.0f;
        return;
    }
    // The minus matches the negated vector part: (0, 0, -0.7071, 0.7071) gives -90 about (0, 0,
    // -1), the same as 90 about z.
    const float a = -2.0f * mRAD_TO_DEG * mAcos(mClamp<float>(w, -1.0f, 1.0f));
    // At w = -1 (a full turn, the identity again) the sine of the half angle vanishes and the division
    // would give NaN; the axis is then arbitrary.
    const float ss = 1.0f - w * w;
    if (!(ss > 0.0f)) {
        axis->Set(0.0f, 0.0f, 1.0f);
        *angle = a;
        return;
    }
    const float s = mSqrt(ss);
    axis->Set(x / s, y / s, z / s);
    *angle = a;
}
