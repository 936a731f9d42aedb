// Rotations, frames and quaternions checked against Eigen over many random angles. Our vectors are rows, so
// each of our bases is the transpose of Eigen's column-vector rotation matrix, and our quaternion of a rotation
// is the conjugate of Eigen's.

#include "math/mBasis.h"
#include "math/mMath.h"
#include "math/mOCS.h"
#include "math/mQuat.h"

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

constexpr int kTrials = 2000;
constexpr float kTolerance = 2e-5f;

class Random
{
public:
    float Angle() { return std::uniform_real_distribution<float>(-360.0f, 360.0f)(m_rng); }
    float Fraction() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(m_rng); }
    float Coord() { return std::uniform_real_distribution<float>(-100.0f, 100.0f)(m_rng); }
    mVec3 Axis()
    {
        std::normal_distribution<float> n;
        mVec3 v(n(m_rng), n(m_rng), n(m_rng));
        while (v.Normalize() < 1e-3f) {
            v.Set(n(m_rng), n(m_rng), n(m_rng));
        }
        return v;
    }
    mQuat Quat()
    {
        mBasis b;
        b.SetAxisAngle(Axis(), Angle());
        mQuat q;
        b.GetQuat(&q);
        return q;
    }

private:
    std::mt19937 m_rng{20240611u};
};

Eigen::Vector3f ToEigen(const mVec3& v)
{
    return Eigen::Vector3f(v.x, v.y, v.z);
}

// Our row-vector basis as Eigen's column-vector matrix.
Eigen::Matrix3f ToEigen(const mBasis& b)
{
    Eigen::Matrix3f m;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            m(j, i) = b[i][j];
        }
    }
    return m;
}

Eigen::Affine3f ToEigen(const mOCS& f)
{
    Eigen::Affine3f a = Eigen::Affine3f::Identity();
    a.linear() = ToEigen(static_cast<const mBasis&>(f));
    a.translation() = ToEigen(f.origin);
    return a;
}

// The Eigen quaternion of the same rotation.
Eigen::Quaternionf ToEigen(const mQuat& q)
{
    return Eigen::Quaternionf(q.w, -q.x, -q.y, -q.z);
}

float Rad(float degrees)
{
    return degrees * mDEG_TO_RAD;
}

::testing::AssertionResult MatrixNear(const Eigen::Matrix3f& ours, const Eigen::Matrix3f& theirs, float tolerance)
{
    const float diff = (ours - theirs).cwiseAbs().maxCoeff();
    if (diff <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "largest difference " << diff << "\nours:\n"
                                         << ours << "\nEigen:\n"
                                         << theirs;
}

::testing::AssertionResult QuatNear(const mQuat& ours, const Eigen::Quaternionf& theirs, float tolerance)
{
    // q and -q are the same rotation.
    const Eigen::Vector4f a = ToEigen(ours).coeffs();
    const Eigen::Vector4f b = theirs.coeffs();
    const float diff = std::min((a - b).cwiseAbs().maxCoeff(), (a + b).cwiseAbs().maxCoeff());
    if (diff <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "largest difference " << diff << " ours " << a.transpose() << " Eigen "
                                         << b.transpose();
}

} // namespace

TEST(mEigenCrossCheck, AxisAngleMatchesAngleAxis)
{
    Random rnd;
    for (int i = 0; i < kTrials; ++i) {
        const mVec3 axis = rnd.Axis();
        const float angle = rnd.Angle();
        mBasis b;
        b.SetAxisAngle(axis, angle);
        const Eigen::AngleAxisf aa(Rad(angle), ToEigen(axis));
        ASSERT_TRUE(MatrixNear(ToEigen(b), aa.toRotationMatrix(), kTolerance)) << angle;

        // Back to an axis and an angle: the same rotation. Turns of half a degree or less read back as none.
        mVec3 outAxis;
        float outAngle = 0.0f;
        b.GetAxisAngle(&outAxis, &outAngle);
        const Eigen::AngleAxisf back(Rad(outAngle), ToEigen(outAxis));
        const bool small = std::fabs(std::cos(Rad(angle) / 2.0f)) > 0.99999f;
        ASSERT_TRUE(MatrixNear(back.toRotationMatrix(), aa.toRotationMatrix(), small ? 1e-2f : 1e-4f)) << angle;
    }
}

TEST(mEigenCrossCheck, HeadingPitchRollMatchesComposedRotations)
{
    Random rnd;
    for (int i = 0; i < kTrials; ++i) {
        const float h = rnd.Angle();
        const float p = rnd.Angle();
        const float r = rnd.Angle();
        // Roll about y, then pitch about x, then heading about z.
        const Eigen::Quaternionf e = Eigen::AngleAxisf(Rad(h), Eigen::Vector3f::UnitZ()) *
                                     Eigen::AngleAxisf(Rad(p), Eigen::Vector3f::UnitX()) *
                                     Eigen::AngleAxisf(Rad(r), Eigen::Vector3f::UnitY());
        mBasis b;
        b.SetHPR(h, p, r);
        ASSERT_TRUE(MatrixNear(ToEigen(b), e.toRotationMatrix(), kTolerance)) << h << " " << p << " " << r;
        mQuat q;
        q.SetHPR(h, p, r);
        ASSERT_TRUE(QuatNear(q, e, kTolerance)) << h << " " << p << " " << r;

        // Reading the angles back gives the same rotation (the angles themselves may differ).
        float oh = 0.0f;
        float op = 0.0f;
        float orr = 0.0f;
        b.GetHPR(&oh, &op, &orr);
        mBasis again;
        again.SetHPR(oh, op, orr);
        ASSERT_TRUE(MatrixNear(ToEigen(again), e.toRotationMatrix(), 2e-3f)) << h << " " << p << " " << r;
    }
}

TEST(mEigenCrossCheck, QuaternionConversionsMatch)
{
    Random rnd;
    for (int i = 0; i < kTrials; ++i) {
        const mQuat q = rnd.Quat();
        mBasis b;
        b.SetQuat(q);
        ASSERT_TRUE(MatrixNear(ToEigen(b), ToEigen(q).toRotationMatrix(), kTolerance));
        mQuat back;
        b.GetQuat(&back);
        ASSERT_TRUE(QuatNear(back, Eigen::Quaternionf(ToEigen(b)), kTolerance));
    }
}

TEST(mEigenCrossCheck, QuaternionProductsInversesAndSlerpMatch)
{
    Random rnd;
    for (int i = 0; i < kTrials; ++i) {
        const mQuat a = rnd.Quat();
        const mQuat b = rnd.Quat();
        const Eigen::Quaternionf ea = ToEigen(a);
        const Eigen::Quaternionf eb = ToEigen(b);

        // Mult(a, b) applies b first: Eigen's a * b.
        mQuat ab;
        ab.Mult(a, b);
        ASSERT_TRUE(QuatNear(ab, ea * eb, kTolerance));

        // The inverse rotation: a quaternion whose product with a is the identity, and the transposed basis.
        const mQuat inv(-a.x, -a.y, -a.z, a.w);
        ASSERT_TRUE(QuatNear(inv, ea.inverse(), kTolerance));
        mBasis ba;
        ba.SetQuat(a);
        mBasis transposed;
        transposed.XformInv(mBasis::Identity(), ba);
        ASSERT_TRUE(MatrixNear(ToEigen(transposed), ea.inverse().toRotationMatrix(), kTolerance));

        const float t = rnd.Fraction();
        mQuat s;
        s.Slerp(a, b, t);
        ASSERT_TRUE(QuatNear(s, ea.slerp(t, eb), 1e-4f)) << t;
    }
}

TEST(mEigenCrossCheck, FramesMatchAffine3f)
{
    Random rnd;
    for (int i = 0; i < kTrials; ++i) {
        mOCS a(mVec3(rnd.Coord(), rnd.Coord(), rnd.Coord()), mBasis::Identity());
        a.SetHPR(rnd.Angle(), rnd.Angle(), rnd.Angle());
        mOCS b(mVec3(rnd.Coord(), rnd.Coord(), rnd.Coord()), mBasis::Identity());
        b.SetAxisAngle(rnd.Axis(), rnd.Angle());
        // A scaled and sheared basis for the general inverse.
        b.right.Scale(1.0f + rnd.Fraction());
        b.forward.AddScaled(b.up, rnd.Fraction() - 0.5f);

        // a placed inside b: applying a, then b.
        mOCS ab;
        ab.Xform(a, b);
        const Eigen::Affine3f eab = ToEigen(b) * ToEigen(a);
        ASSERT_TRUE(MatrixNear(ToEigen(static_cast<const mBasis&>(ab)), eab.linear(), 1e-4f));
        ASSERT_LE((ToEigen(ab.origin) - eab.translation()).cwiseAbs().maxCoeff(), 1e-3f);

        mOCS inv;
        inv.AffineInverse(b);
        const Eigen::Affine3f einv = ToEigen(b).inverse();
        ASSERT_TRUE(MatrixNear(ToEigen(static_cast<const mBasis&>(inv)), einv.linear(), 1e-4f));
        ASSERT_LE((ToEigen(inv.origin) - einv.translation()).cwiseAbs().maxCoeff(), 1e-3f);

        const mVec3 p(rnd.Coord(), rnd.Coord(), rnd.Coord());
        mVec3 q;
        q.Xform(p, a);
        ASSERT_LE((ToEigen(q) - ToEigen(a) * ToEigen(p)).cwiseAbs().maxCoeff(), 1e-4f);
        q.XformInv(p, a);
        ASSERT_LE((ToEigen(q) - ToEigen(a).inverse() * ToEigen(p)).cwiseAbs().maxCoeff(), 1e-4f);
    }
}
