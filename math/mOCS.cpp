/*
 * Composes, inverts and steps orientation frames. Composition and inversion replace both basis and
 * origin, while a step changes either one only when its part of the motion calls for it. Turning
 * goes through a quaternion and back into the basis.
 */
#include "math/mOCS.h"

#include "math/mMath.h"
#include "math/mQuat.h"

const mOCS& mOCS::Identity()
{
    static const mOCS s_identity(mVec3(0.0f, 0.0f, 0.0f), mBasis::Identity());
    return s_identity;
}

void mOCS::Xform(const mOCS& a, const mOCS& b)
{
    mVec3 o;
    // Done before the basis is overwritten, since b may be this frame.
    o.Xform(a.origin, b);
    mBasis::Xform(a, b);
    origin.Set(o.x, o.y, o.z);
}

void mOCS::AffineInverse(const mOCS& src)
{
    const float m00 = src.right.x, m01 = src.right.y, m02 = src.right.z;
    const float m10 = src.forward.x, m11 = src.forward.y, m12 = src.forward.z;
    const float m20 = src.up.x, m21 = src.up.y, m22 = src.up.z;
    const mVec3 o = src.origin;
    const float det = m00 * (m11 * m22 - m12 * m21) - m01 * (m10 * m22 - m12 * m20) + m02 * (m10 * m21 - m11 * m20);
    // A uniform scale of 0.02 has determinant 0.000008 and already counts as singular.
    if (std::fabs(det) <= 0.00001f) {
        right.Set(1.0f, 0.0f, 0.0f);
        forward.Set(0.0f, 1.0f, 0.0f);
        up.Set(0.0f, 0.0f, 1.0f);
        origin.Set(-o.x, -o.y, -o.z);
        return;
    }
    // The adjugate over the determinant: a true inverse, so scale and shear are undone as well.
    right.Set((m11 * m22 - m12 * m21) / det, (m02 * m21 - m01 * m22) / det, (m01 * m12 - m02 * m11) / det);
    forward.Set((m12 * m20 - m10 * m22) / det, (m00 * m22 - m02 * m20) / det, (m02 * m10 - m00 * m12) / det);
    up.Set((m10 * m21 - m11 * m20) / det, (m01 * m20 - m00 * m21) / det, (m00 * m11 - m01 * m10) / det);
    // The new origin is minus the old one taken through the inverted rows: scale 2 with origin (4,
    // 0, 0) gives right (0.5, 0, 0) and origin (-2, 0, 0).
    const float ox = o.x * right.x + o.y * forward.x + o.z * up.x;
    const float oy = o.x * right.y + o.y * forward.y + o.z * up.y;
    const float oz = o.x * right.z + o.y * forward.z + o.z * up.z;
    origin.Set(-ox, -oy, -oz);
}

void mOCS::ApplyDelta(const mVec3& move, const mQuat& turn)
{
    if (move.x != 0.0f || move.y != 0.0f || move.z != 0.0f) {
        // Local motion, through the basis as it was before this step's turn.
        mVec3 delta;
        delta.XformVec(move, *this);
        origin.Set(origin.x + delta.x, origin.y + delta.y, origin.z + delta.z);
    }
    const mQuat& identity = mQuat::Identity();
    // An exact identity is skipped, sparing the basis the rounding of a trip through a quaternion.
    if (turn.x != identity.x || turn.y != identity.y || turn.z != identity.z || turn.w != identity.w) {
        mQuat q;
        GetQuat(&q);
        mQuat r;
        // Mult applies turn first and the old orientation after it, so the turn is local to the
        // frame.
        r.Mult(q, turn);
        // Renormalise so that accumulated turns do not drift into scale.
        const float s = r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w;
        // A zero length would make inv infinite and the components NaN.
        if (s != 0.0f) {
            const float inv = 1.0f / mSqrt(s);
            r = mQuat(r.x * inv, r.y * inv, r.z * inv, r.w * inv);
        }
        SetQuat(r);
    }
}
