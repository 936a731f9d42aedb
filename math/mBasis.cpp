/*
 * Converts rotations between three row vectors and heading, pitch and roll, a direction, a
 * quaternion or an axis with an angle, and multiplies them. Angles are in degrees outside and
 * turned to radians just before the trigonometry. SetH and SetHP end in SetHPR, and GetAxisAngle
 * goes through GetQuat, so a change to either of those reaches the others. The conversions expect
 * unit, perpendicular rows; Orthonormalize restores that after drift.
 */
#include "math/mBasis.h"

#include "math/mMath.h"
#include "math/mQuat.h"

namespace {

// Writes x, y and z of the three rows from a 3x3 array; the rows' fourth words are left alone.
void StoreRows(mBasis* b, const float m[3][3])
{
    b->right.Set(m[0][0], m[0][1], m[0][2]);
    b->forward.Set(m[1][0], m[1][1], m[1][2]);
    b->up.Set(m[2][0], m[2][1], m[2][2]);
}

void LoadRows(const mBasis& b, float m[3][3])
{
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            m[i][j] = b[i][j];
        }
    }
}

void SetIdentityRows(mBasis* b)
{
    b->right.Set(1.0f, 0.0f, 0.0f);
    b->forward.Set(0.0f, 1.0f, 0.0f);
    b->up.Set(0.0f, 0.0f, 1.0f);
}

} // namespace

const mBasis& mBasis::Identity()
{
    static const mBasis s_identity(mVec3(1.0f, 0.0f, 0.0f), mVec3(0.0f, 1.0f, 0.0f), mVec3(0.0f, 0.0f, 1.0f));
    return s_identity;
}

void mBasis::SetH(float h)
{
    if (h == 0.0f) {
        SetIdentityRows(this);
        return;
    }
    SetHPR(h, 0.0f, 0.0f);
}

void mBasis::SetHP(float h, float p)
{
    if (h == 0.0f && p == 0.0f) {
        SetIdentityRows(this);
        return;
    }
    SetHPR(h, p, 0.0f);
}

void mBasis::SetHPR(float h, float p, float r)
{
    // Zero angles give an exact identity, free of rounding, and skip the trigonometry.
    if (h == 0.0f && p == 0.0f && r == 0.0f) {
        SetIdentityRows(this);
        return;
    }
    const float hr = h * mDEG_TO_RAD;
    const float pr = p * mDEG_TO_RAD;
    const float rr = r * mDEG_TO_RAD;
    const float sh = mSin(hr);
    const float ch = mCos(hr);
    const float sp = mSin(pr);
    const float cp = mCos(pr);
    const float sr = mSin(rr);
    const float cr = mCos(rr);
    // A heading of 90 with no pitch or roll gives, up to rounding, right (0, 1, 0), forward (-1,
    // 0, 0) and up (0, 0, 1).
    right.Set(cr * ch - sr * sp * sh, cr * sh + sr * sp * ch, -sr * cp);
    forward.Set(-sh * cp, ch * cp, sp);
    up.Set(sr * ch + cr * sp * sh, sr * sh - cr * sp * ch, cr * cp);
}

void mBasis::GetHPR(float* h, float* p, float* r) const
{
    // Forward is (-sin h cos p, cos h cos p, sin p), so the common factor cos p drops out of the
    // quotient.
    float heading = mRAD_TO_DEG * mAtan2(-forward.x, forward.y);
    // Maps -180 to 180, so one direction does not come back under two headings.
    if (heading <= -180.0f) {
        heading += 360.0f;
    }
    *h = heading;
    // Rounding can push forward.z slightly past 1, where the arc sine would give NaN; hence the
    // clamp.
    const float pitch = mRAD_TO_DEG * mAsin(mClamp<float>(forward.z, -1.0f, 1.0f));
    *p = pitch;
    // Looking straight up or down, heading and roll turn about the same axis: the roll takes it all.
    if (std::fabs(std::fabs(pitch) - 90.0f) <= 0.00001f) {
        *r = mRAD_TO_DEG * mAtan2(up.x, right.x);
    } else {
        *r = mRAD_TO_DEG * mAtan2(-right.z, up.z);
    }
}

void mBasis::SetDir(const mVec3& forward_)
{
    // Copied first, because the argument may be one of this basis's own rows, which are
    // overwritten below.
    const mVec3 d = forward_;
    // The world's up cannot serve as the hint when looking straight up or down.
    mVec3 hint(0.0f, 0.0f, 1.0f);
    // Straight up and straight down use opposite hints so that right comes out as (1, 0, 0) in
    // both cases.
    if (std::fabs(d.z - 1.0f) <= 0.001f) {
        hint.Set(0.0f, -1.0f, 0.0f);
    } else if (std::fabs(d.z + 1.0f) <= 0.001f) {
        hint.Set(0.0f, 1.0f, 0.0f);
    }
    forward = d;
    right.Cross(d, hint);
    right.Normalize();
    // Needs no normalising: right and forward are already perpendicular and of unit length.
    up.Cross(right, forward);
}

void mBasis::SetQuat(const mQuat& q)
{
    const float x = q.x;
    const float y = q.y;
    const float z = q.z;
    const float w = q.w;
    right.Set(1.0f - 2.0f * (y * y + z * z), 2.0f * x * y - 2.0f * z * w, 2.0f * x * z + 2.0f * y * w);
    forward.Set(2.0f * x * y + 2.0f * z * w, 1.0f - 2.0f * (x * x + z * z), 2.0f * y * z - 2.0f * x * w);
    up.Set(2.0f * x * z - 2.0f * y * w, 2.0f * y * z + 2.0f * x * w, 1.0f - 2.0f * (x * x + y * y));
}

void mBasis::GetQuat(mQuat* q) const
{
    float m[3][3];
    LoadRows(*this, m);
    const float trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0.0f) {
        // For a heading of 90 the trace is 1, s is about 1.414 and k about 0.354, which gives z =
        // -0.707 and w = 0.707.
        const float s = mSqrt(trace + 1.0f);
        const float k = 0.5f / s;
        q->x = k * (m[2][1] - m[1][2]);
        q->y = k * (m[0][2] - m[2][0]);
        q->z = k * (m[1][0] - m[0][1]);
        q->w = s / 2.0f;
        return;
    }
    // Rotations of 180 degrees and near it: build from the largest diagonal element to stay well conditioned.
    int i = 0;
    if (m[1][1] > m[0][0]) {
        i = 1;
    }
    if (m[2][2] > m[i][i]) {
        i = 2;
    }
    // j and k follow i cyclically, which keeps the signs right: i = 1 gives j = 2 and k = 0.
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;
    // A half turn about z has the diagonal (-1, -1, 1): i is 2, s is 2, so z = 1 and w = 0.
    const float s = mSqrt(1.0f + m[i][i] - (m[j][j] + m[k][k]));
    const float f = std::fabs(s) <= 0.00001f ? 0.0f : 0.5f / s;
    float v[3];
    v[i] = s / 2.0f;
    v[j] = f * (m[j][i] + m[i][j]);
    v[k] = f * (m[k][i] + m[i][k]);
    q->w = f * (m[k][j] - m[j][k]);
    q->x = v[0];
    q->y = v[1];
    q->z = v[2];
}

void mBasis::SetAxisAngle(const mVec3& axis, float angle)
{
    const float x = axis.x;
    const float y = axis.y;
    const float z = axis.z;
    const float a = angle * mDEG_TO_RAD;
    const float s = mSin(a);
    const float c = mCos(a);
    const float t = 1.0f - c;
    // The diagonal terms rely on a unit axis. An angle of 90 about z gives the same rows as a
    // heading of 90.
    right.Set(x * x + c * (1.0f - x * x), t * x * y + z * s, t * x * z - y * s);
    forward.Set(t * x * y - z * s, y * y + c * (1.0f - y * y), t * y * z + x * s);
    up.Set(t * x * z + y * s, t * y * z - x * s, z * z + c * (1.0f - z * z));
}

void mBasis::GetAxisAngle(mVec3* axis, float* angle) const
{
    mQuat q;
    GetQuat(&q);
    q.GetAxisAngle(axis, angle);
}

// The order matters: up is made unit first, forward then loses its part along up, and right its
// parts along both. Each projection needs the earlier rows to be unit length already.
void mBasis::Orthonormalize()
{
    up.Normalize();
    const float fu = forward.Dot(up);
    forward.Set(forward.x - fu * up.x, forward.y - fu * up.y, forward.z - fu * up.z);
    forward.Normalize();
    const float ru = right.Dot(up);
    const float rf = right.Dot(forward);
    right.Set(right.x - ru * up.x - rf * forward.x, right.y - ru * up.y - rf * forward.y,
              right.z - ru * up.z - rf * forward.z);
    right.Normalize();
}

void mBasis::Xform(const mBasis& a, const mBasis& b)
{
    // Collected in a local array, so this may be a or b.
    float m[3][3];
    for (int i = 0; i < 3; ++i) {
        const mVec3& row = a[i];
        for (int j = 0; j < 3; ++j) {
            m[i][j] = row.x * b.right[j] + row.y * b.forward[j] + row.z * b.up[j];
        }
    }
    StoreRows(this, m);
}

void mBasis::XformInv(const mBasis& a, const mBasis& b)
{
    float m[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Dotting with b's rows multiplies by its transpose, which undoes a rotation: with a
            // equal to b the result is the identity.
            m[i][j] = a[i].Dot(b[j]);
        }
    }
    StoreRows(this, m);
}
