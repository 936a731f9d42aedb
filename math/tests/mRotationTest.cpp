/*
 * Checks the rotation types against one another: a basis of three rows, a quaternion, a frame that
 * adds an origin to a basis, and a 4x4 matrix. Angles in degrees are the usual starting point, and
 * many tests reach the same rotation by two routes and compare the results. Vectors are rows, so a
 * basis, frame or matrix product applies its first operand first, while the quaternion product
 * applies its second operand first. Routes that round differently are compared within a tolerance;
 * results that must be exact are compared for equality or byte by byte.
 */
#include "math/mBasis.h"
#include "math/mMatrix4.h"
#include "math/mOCS.h"
#include "math/mQuat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// A tolerance of 0 makes this an exact comparison in which -0 still equals 0. A NaN fails whatever
// the tolerance.
void ExpectRow(const mVec3& v, float x, float y, float z, float tolerance = 1e-6f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

void ExpectBasisNear(const mBasis& a, const mBasis& b, float tolerance = 1e-5f)
{
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(a[i][j], b[i][j], tolerance) << "row " << i << " column " << j;
        }
    }
}

// Plain float equality, so -0 matches 0 here. Checks that need identical bits, zero signs
// included, use memcmp instead.
void ExpectBasisEq(const mBasis& a, const mBasis& b)
{
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(a[i][j], b[i][j]) << "row " << i << " column " << j;
        }
    }
}

// Prefill for the setter tests. No element is 0 or 1, so an element that a setter leaves unwritten
// cannot pass for part of the identity.
mBasis Garbage()
{
    mBasis b;
    b.right.Set(7.0f, 8.0f, 9.0f);
    b.forward.Set(-7.0f, -8.0f, -9.0f);
    b.up.Set(0.5f, 0.25f, 0.125f);
    return b;
}

mBasis Hpr(float h, float p, float r)
{
    mBasis b;
    b.SetHPR(h, p, r);
    return b;
}

// The vector must not be zero. (1, 2, 3), for example, is divided by sqrt(14), about 3.742.
mVec3 Unit(float x, float y, float z)
{
    mVec3 v(x, y, z);
    v.Normalize();
    return v;
}

} // namespace

// Each setter starts from garbage, so this also proves that all nine elements are written. The
// comparison is exact: a zero angle must not leave a rounding residue such as 1e-8.
TEST(mBasis, ZeroAnglesWriteTheExactIdentity)
{
    mBasis b = Garbage();
    b.SetHPR(0.0f, 0.0f, 0.0f);
    ExpectBasisEq(b, mBasis::Identity());
    b = Garbage();
    b.SetHP(0.0f, 0.0f);
    ExpectBasisEq(b, mBasis::Identity());
    b = Garbage();
    b.SetH(0.0f);
    ExpectBasisEq(b, mBasis::Identity());
    ExpectRow(mBasis::Identity().right, 1.0f, 0.0f, 0.0f, 0.0f);
    ExpectRow(mBasis::Identity().forward, 0.0f, 1.0f, 0.0f, 0.0f);
    ExpectRow(mBasis::Identity().up, 0.0f, 0.0f, 1.0f, 0.0f);
    // Identity() returns a reference to one shared object, so its address is the same on both
    // calls.
    EXPECT_EQ(&mBasis::Identity(), &mBasis::Identity());
}

TEST(mBasis, HeadingPitchAndRollTurnTheWayTheyAreDefined)
{
    // Heading turns forward towards -x, pitch raises it, roll lowers the right side.
    ExpectRow(Hpr(90.0f, 0.0f, 0.0f).forward, -1.0f, 0.0f, 0.0f);
    ExpectRow(Hpr(0.0f, 90.0f, 0.0f).forward, 0.0f, 0.0f, 1.0f);
    ExpectRow(Hpr(0.0f, 0.0f, 90.0f).right, 0.0f, 0.0f, -1.0f);

    // SetH and SetHP stand for SetHPR with the missing angles at zero and must agree with it
    // exactly, not just closely.
    mBasis h;
    h.SetH(35.0f);
    ExpectBasisEq(h, Hpr(35.0f, 0.0f, 0.0f));
    mBasis hp;
    hp.SetHP(35.0f, -20.0f);
    ExpectBasisEq(hp, Hpr(35.0f, -20.0f, 0.0f));

    // Roll about y, then pitch about x, then heading about z.
    mBasis composed;
    // The first operand is applied first, so the chain reads in the order of the turns. Swapping
    // the operands would pitch before rolling and give a different basis.
    composed.Xform(Hpr(0.0f, 0.0f, 50.0f), Hpr(0.0f, 40.0f, 0.0f));
    composed.Xform(composed, Hpr(30.0f, 0.0f, 0.0f));
    ExpectBasisNear(composed, Hpr(30.0f, 40.0f, 50.0f));
}

TEST(mBasis, GetHprRoundTrips)
{
    // Heading 180 has to come back as 180, not as the equivalent -180. Pitch 89 is close to
    // vertical, where heading and roll turn about nearly the same line and rounding hurts most.
    const float cases[][3] = {
        {30.0f, 40.0f, 50.0f}, {-120.0f, -30.0f, 170.0f}, {179.0f, 89.0f, -179.0f},
        {0.0f, 0.0f, 0.0f},    {-45.0f, 10.0f, -90.0f},   {180.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        float h = 0.0f;
        float p = 0.0f;
        float r = 0.0f;
        Hpr(c[0], c[1], c[2]).GetHPR(&h, &p, &r);
        EXPECT_NEAR(h, c[0], 2e-3f) << c[0] << " " << c[1] << " " << c[2];
        EXPECT_NEAR(p, c[1], 2e-3f) << c[0] << " " << c[1] << " " << c[2];
        EXPECT_NEAR(r, c[2], 2e-3f) << c[0] << " " << c[1] << " " << c[2];
    }
    // Straight up or down the roll absorbs what the heading and roll do together.
    float h = 1.0f;
    float p = 0.0f;
    float r = 0.0f;
    // With forward vertical, heading and roll turn about the same line and cannot be told apart.
    // Pitch must be exactly 90 here, and the whole remaining turn of 25 degrees is reported as
    // roll.
    Hpr(0.0f, 90.0f, 25.0f).GetHPR(&h, &p, &r);
    EXPECT_EQ(p, 90.0f);
    EXPECT_NEAR(r, 25.0f, 1e-4f);
    Hpr(0.0f, -90.0f, -40.0f).GetHPR(&h, &p, &r);
    EXPECT_EQ(p, -90.0f);
    EXPECT_NEAR(r, -40.0f, 1e-4f);

    mQuat q;
    q.SetHPR(30.0f, 40.0f, 50.0f);
    mVec3 hpr;
    q.GetHPR(&hpr);
    ExpectRow(hpr, 30.0f, 40.0f, 50.0f, 2e-3f);
}

TEST(mBasis, SetDirLooksAlongTheDirectionWithoutRoll)
{
    struct Case
    {
        mVec3 dir, right, up;
    };
    // The first two directions are vertical and have no heading of their own, so right falls back
    // to +x. Looking up then gives up = (0, -1, 0), the same basis as pitch 90. In all four cases
    // right stays horizontal.
    const Case cases[] = {
        {mVec3(0.0f, 0.0f, 1.0f), mVec3(1.0f, 0.0f, 0.0f), mVec3(0.0f, -1.0f, 0.0f)},
        {mVec3(0.0f, 0.0f, -1.0f), mVec3(1.0f, 0.0f, 0.0f), mVec3(0.0f, 1.0f, 0.0f)},
        {mVec3(0.0f, 1.0f, 0.0f), mVec3(1.0f, 0.0f, 0.0f), mVec3(0.0f, 0.0f, 1.0f)},
        {mVec3(-1.0f, 0.0f, 0.0f), mVec3(0.0f, 1.0f, 0.0f), mVec3(0.0f, 0.0f, 1.0f)},
    };
    for (const Case& c : cases) {
        mBasis b = Garbage();
        b.SetDir(c.dir);
        ExpectRow(b.forward, c.dir.x, c.dir.y, c.dir.z, 0.0f);
        ExpectRow(b.right, c.right.x, c.right.y, c.right.z, 0.0f);
        ExpectRow(b.up, c.up.x, c.up.y, c.up.z, 0.0f);
    }
    // A general direction matches heading and pitch with no roll.
    mVec3 d;
    d.SetHP(-60.0f, 25.0f);
    d.w = 4.5f;
    mBasis b;
    b.SetDir(d);
    EXPECT_EQ(b.forward.w, 4.5f); // the direction is copied whole
    ExpectBasisNear(b, Hpr(-60.0f, 25.0f, 0.0f));
    // The source may be one of the rows.
    mBasis aliased = Garbage();
    // SetDir receives a reference to a row that it also overwrites, so it must finish reading the
    // direction before it writes up. The basis b, built from a separate vector, is the reference
    // result.
    aliased.up = d;
    aliased.SetDir(aliased.up);
    ExpectBasisEq(aliased, b);
}

TEST(mBasis, QuaternionRoundTripIncludingHalfTurns)
{
    // A half turn has trace 1 + 2 * cos(180) = -1 and w = cos(90) = 0, so w cannot be the divisor
    // that yields x, y and z. The turns about z, x and y each make a different diagonal element
    // the largest.
    const mBasis rotations[] = {
        Hpr(30.0f, 40.0f, 50.0f), Hpr(-170.0f, 5.0f, 20.0f), Hpr(180.0f, 0.0f, 0.0f), // trace -1, about z
        Hpr(0.0f, 180.0f, 0.0f),                                                      // about x
        Hpr(0.0f, 0.0f, 180.0f),                                                      // about y
    };
    for (const mBasis& m : rotations) {
        mQuat q;
        m.GetQuat(&q);
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
        mBasis back;
        // q and -q describe the same rotation, so the check converts back to a basis rather than
        // comparing components.
        back.SetQuat(q);
        ExpectBasisNear(back, m);
    }
    // A half turn about a diagonal axis takes the second branch with the largest diagonal element.
    mBasis half;
    // The diagonal of a half turn about n is 2 * n * n - 1 per element: about -0.857, -0.429 and
    // 0.286 for this axis, so z is the largest.
    half.SetAxisAngle(Unit(1.0f, 2.0f, 3.0f), 180.0f);
    mQuat q;
    half.GetQuat(&q);
    EXPECT_NEAR(q.w, 0.0f, 1e-5f);
    const mVec3 n = Unit(1.0f, 2.0f, 3.0f);
    // Either sign of the quaternion is correct. The z component is about 0.802 in size, far enough
    // from zero to tell which sign was returned.
    const float sign = q.z > 0.0f ? 1.0f : -1.0f;
    ExpectRow(mVec3(q.x, q.y, q.z), sign * n.x, sign * n.y, sign * n.z, 1e-5f);
    mBasis back;
    back.SetQuat(q);
    ExpectBasisNear(back, half);
}

TEST(mBasis, AxisAngleConventions)
{
    // About z it is a heading, about x a pitch, about y a roll.
    mBasis b;
    b.SetAxisAngle(mVec3(0.0f, 0.0f, 1.0f), 35.0f);
    ExpectBasisNear(b, Hpr(35.0f, 0.0f, 0.0f), 1e-6f);
    b.SetAxisAngle(mVec3(1.0f, 0.0f, 0.0f), 35.0f);
    ExpectBasisNear(b, Hpr(0.0f, 35.0f, 0.0f), 1e-6f);
    b.SetAxisAngle(mVec3(0.0f, 1.0f, 0.0f), 35.0f);
    ExpectBasisNear(b, Hpr(0.0f, 0.0f, 35.0f), 1e-6f);

    mVec3 axis;
    float angle = 0.0f;
    // Axis and angle both come back negated: -30 degrees about -z is the same turn as 30 degrees
    // about +z. The two results therefore belong together, and neither can be used alone with the
    // axis or angle that was set.
    b.SetAxisAngle(mVec3(0.0f, 0.0f, 1.0f), 30.0f);
    b.GetAxisAngle(&axis, &angle);
    ExpectRow(axis, 0.0f, 0.0f, -1.0f, 1e-5f);
    EXPECT_NEAR(angle, -30.0f, 1e-3f);

    // The pair rebuilds the rotation.
    const mBasis m = Hpr(-70.0f, 20.0f, 130.0f);
    m.GetAxisAngle(&axis, &angle);
    b.SetAxisAngle(axis, angle);
    ExpectBasisNear(b, m);

    // Without a turn every axis would do, so a fixed one, +z with angle 0, is returned.
    mBasis::Identity().GetAxisAngle(&axis, &angle);
    ExpectRow(axis, 0.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(angle, 0.0f);
}

TEST(mQuat, AxisAngleOfAFullTurnIsFinite)
{
    // w = -1 is a full turn, the identity rotation: the axis is (0, 0, 1), not NaN from the vanishing sine of
    // the half angle. A w just beyond -1 (rounding) is treated the same way.
    const mQuat turns[] = {mQuat(0.0f, 0.0f, 0.0f, -1.0f), mQuat(-0.0f, 0.0f, -0.0f, -1.0f),
                           mQuat(0.0f, 0.0f, 0.0f, -1.0000001f), mQuat(0.0f, 0.0f, 0.0f, 1.00002f)};
    for (const mQuat& q : turns) {
        mVec3 axis(9.0f, 9.0f, 9.0f);
        float angle = 0.0f;
        q.GetAxisAngle(&axis, &angle);
        ExpectRow(axis, 0.0f, 0.0f, 1.0f, 0.0f);
        // For w beyond 1 in size, an arc cosine of w or a square root of 1 - w * w would be NaN,
        // so such values need limiting first.
        EXPECT_TRUE(std::isfinite(angle)) << q.w;
        mBasis b;
        // A full turn may be reported as 0 or as 360 degrees. Comparing the rebuilt basis accepts
        // both.
        b.SetAxisAngle(axis, angle);
        ExpectBasisNear(b, mBasis::Identity(), 1e-5f);
    }
    // Near -1 the axis is still computed and the pair rebuilds the rotation.
    const mQuat nearTurns[] = {mQuat(0.0f, 0.002f, 0.0f, -0.999998f), mQuat(0.0f, 0.0f, 0.00034526698f, -0.99999994f),
                               mQuat(0.0f, 0.0f, std::sqrt(1.0f - 0.9999f * 0.9999f), -0.9999f)};
    for (const mQuat& q : nearTurns) {
        mVec3 axis;
        float angle = 0.0f;
        q.GetAxisAngle(&axis, &angle);
        EXPECT_TRUE(std::isfinite(axis.x) && std::isfinite(axis.y) && std::isfinite(axis.z) && std::isfinite(angle));
        mBasis b;
        b.SetAxisAngle(axis, angle);
        mBasis expected;
        expected.SetQuat(q);
        ExpectBasisNear(b, expected, 1e-5f);
    }
}

TEST(mQuat, ProductAppliesTheSecondOperandFirst)
{
    mQuat a;
    mQuat b;
    a.SetHPR(30.0f, 0.0f, 10.0f);
    b.SetHPR(-50.0f, 60.0f, 0.0f);
    mQuat ab;
    ab.Mult(a, b);
    mBasis fromQuat;
    fromQuat.SetQuat(ab);
    mBasis product;
    // The operands are reversed compared with Mult(a, b): the turn of b comes first in both.
    product.Xform(Hpr(-50.0f, 60.0f, 0.0f), Hpr(30.0f, 0.0f, 10.0f));
    ExpectBasisNear(fromQuat, product);

    mBasis fromHpr;
    fromHpr.SetQuat(a);
    ExpectBasisNear(fromHpr, Hpr(30.0f, 0.0f, 10.0f));

    mQuat same;
    same.Mult(a, mQuat::Identity());
    EXPECT_EQ(same.x, a.x);
    EXPECT_EQ(same.w, a.w);
    EXPECT_EQ(mQuat::Identity().w, 1.0f);
    EXPECT_EQ(mQuat::Identity().x, 0.0f);
}

TEST(mQuat, SlerpTakesTheShorterArc)
{
    mQuat a;
    a.SetHPR(20.0f, 30.0f, 40.0f);
    mQuat r;
    // Weights of 0.63 and 0.37 could disturb the last bit, so equal inputs must give back the
    // input unchanged, whatever the weight.
    r.Slerp(a, a, 0.37f);
    EXPECT_EQ(std::memcmp(&r, &a, sizeof(mQuat)), 0);

    // The negated quaternion is the same rotation. Blending without first flipping its sign would
    // give 0.5 * a - 0.5 * a = 0, which is no rotation at all.
    const mQuat negated(-a.x, -a.y, -a.z, -a.w);
    r.Slerp(a, negated, 0.5f);
    EXPECT_FLOAT_EQ(r.x, a.x);
    EXPECT_FLOAT_EQ(r.y, a.y);
    EXPECT_FLOAT_EQ(r.z, a.z);
    EXPECT_FLOAT_EQ(r.w, a.w);

    // Nearly parallel: a plain linear blend.
    mQuat b;
    // Headings 0.01 degrees apart differ by 0.005 degrees in the half angle, whose cosine rounds
    // to 1 in float. The general formula would divide by a vanishing sine. The blend is not
    // renormalised, and the exact comparisons below rely on that.
    b.SetHPR(20.01f, 30.0f, 40.0f);
    r.Slerp(a, b, 0.25f);
    EXPECT_EQ(r.x, a.x * 0.75f + b.x * 0.25f);
    EXPECT_EQ(r.y, a.y * 0.75f + b.y * 0.25f);
    EXPECT_EQ(r.z, a.z * 0.75f + b.z * 0.25f);
    EXPECT_EQ(r.w, a.w * 0.75f + b.w * 0.25f);

    // Half way between headings 0 and 90 is heading 45, also when the far end is given negated.
    mQuat h0;
    mQuat h90;
    h0.SetHPR(0.0f, 0.0f, 0.0f);
    h90.SetHPR(90.0f, 0.0f, 0.0f);
    for (float sign : {1.0f, -1.0f}) {
        // The dot product of the two ends is cos(45), about 0.707, and turns negative for the
        // negated end. Unless the sign is flipped then, the path runs the long way round and its
        // middle is heading -135 instead of 45.
        r.Slerp(h0, mQuat(sign * h90.x, sign * h90.y, sign * h90.z, sign * h90.w), 0.5f);
        mVec3 hpr;
        r.GetHPR(&hpr);
        ExpectRow(hpr, 45.0f, 0.0f, 0.0f, 1e-3f);
    }
    // The last argument is the weight of the second operand: 0 gives the first end, 1 the second.
    r.Slerp(h0, h90, 0.0f);
    EXPECT_FLOAT_EQ(r.w, h0.w);
    r.Slerp(h0, h90, 1.0f);
    EXPECT_FLOAT_EQ(r.z, h90.z);
}

TEST(mBasis, OrthonormalizeKeepsUpAndRemovesSkew)
{
    const mBasis clean = Hpr(25.0f, -35.0f, 60.0f);
    mBasis b = clean;
    b.Orthonormalize();
    ExpectBasisNear(b, clean, 1e-6f);

    mBasis skewed = clean;
    // Up changes its length but not its direction, so it can serve as the reference. Forward then
    // leans towards up by atan(0.2), about 11.3 degrees, and right leans towards both. Making
    // forward perpendicular to up, and right perpendicular to both, leads back to the clean basis;
    // starting from forward would keep its tilt.
    skewed.up.Scale(3.0f);
    skewed.forward.AddScaled(clean.up, 0.2f);
    skewed.forward.Scale(0.5f);
    skewed.right.AddScaled(clean.forward, -0.3f);
    skewed.right.AddScaled(clean.up, 0.1f);
    skewed.Orthonormalize();
    ExpectBasisNear(skewed, clean, 1e-5f);

    // A zero row stays zero.
    mBasis degenerate = clean;
    // Right is not rebuilt from the other two rows, and normalising it must not divide by its zero
    // length, which would give NaN.
    degenerate.right.Set(0.0f, 0.0f, 0.0f);
    degenerate.Orthonormalize();
    ExpectRow(degenerate.right, 0.0f, 0.0f, 0.0f, 0.0f);
}

TEST(mBasis, ProductsAndRelativeBases)
{
    const mBasis a = Hpr(10.0f, 20.0f, 30.0f);
    const mBasis b = Hpr(-40.0f, 50.0f, -60.0f);
    mBasis ab;
    ab.Xform(a, b);
    mBasis rel;
    // XformInv applies its first operand and then the inverse of its second. Undoing b after "a,
    // then b" leaves a.
    rel.XformInv(ab, b);
    ExpectBasisNear(rel, a);
    rel.XformInv(b, b);
    ExpectBasisNear(rel, mBasis::Identity());
}

// The result may be written into either operand. Each operation first runs into a separate object
// as the reference, then over its left and its right operand. The same arithmetic on the same
// inputs gives the same floats, so no tolerance is needed; storing an element while the operands
// are still being read would change later sums.
TEST(mMath, ProductsIntoTheirOwnOperands)
{
    const mBasis a = Hpr(10.0f, 20.0f, 30.0f);
    const mBasis b = Hpr(-40.0f, 50.0f, -60.0f);
    mBasis separate;
    separate.Xform(a, b);
    mBasis first = a;
    first.Xform(first, b);
    ExpectBasisEq(first, separate);
    mBasis second = b;
    second.Xform(a, second);
    ExpectBasisEq(second, separate);
    mBasis both = a;
    // Here the result and both operands are one object, so no operand survives elsewhere.
    both.Xform(both, both);
    separate.Xform(a, a);
    ExpectBasisEq(both, separate);

    separate.XformInv(a, b);
    first = a;
    first.XformInv(first, b);
    ExpectBasisEq(first, separate);
    second = b;
    second.XformInv(a, second);
    ExpectBasisEq(second, separate);

    mQuat qa;
    mQuat qb;
    qa.SetHPR(10.0f, 20.0f, 30.0f);
    qb.SetHPR(-40.0f, 50.0f, -60.0f);
    mQuat qs;
    qs.Mult(qa, qb);
    mQuat q1 = qa;
    q1.Mult(q1, qb);
    mQuat q2 = qb;
    q2.Mult(qa, q2);
    EXPECT_EQ(std::memcmp(&q1, &qs, sizeof(mQuat)), 0);
    EXPECT_EQ(std::memcmp(&q2, &qs, sizeof(mQuat)), 0);
    qs.Slerp(qa, qb, 0.3f);
    q1 = qa;
    q1.Slerp(q1, qb, 0.3f);
    q2 = qb;
    q2.Slerp(qa, q2, 0.3f);
    EXPECT_EQ(std::memcmp(&q1, &qs, sizeof(mQuat)), 0);
    EXPECT_EQ(std::memcmp(&q2, &qs, sizeof(mQuat)), 0);

    mOCS fa(mVec3(1.0f, 2.0f, 3.0f), a);
    mOCS fb(mVec3(-4.0f, 5.0f, 0.5f), b);
    mOCS fs;
    fs.Xform(fa, fb);
    mOCS f1 = fa;
    f1.Xform(f1, fb);
    mOCS f2 = fb;
    f2.Xform(fa, f2);
    // The basis comparison sees just the three rows of a frame, so the origin needs its own check.
    for (const mOCS* f : {&f1, &f2}) {
        ExpectBasisEq(*f, fs);
        ExpectRow(f->origin, fs.origin.x, fs.origin.y, fs.origin.z, 0.0f);
    }
    fs.AffineInverse(fa);
    f1 = fa;
    // The new origin depends on the old origin and on the inverted basis, so neither may be lost
    // before it has been used.
    f1.AffineInverse(f1);
    ExpectBasisEq(f1, fs);
    ExpectRow(f1.origin, fs.origin.x, fs.origin.y, fs.origin.z, 0.0f);

    mMatrix4 m;
    mMatrix4 n;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // The entries are halves from -3 to 4.5 and quarters from 0.5 to 5, so the products
            // and their sums are exact in float.
            m.m[i][j] = static_cast<float>(i * 4 + j) * 0.5f - 3.0f;
            n.m[i][j] = static_cast<float>((i + 2) * (j + 1)) * 0.25f;
        }
    }
    mMatrix4 ms;
    ms.Xform(m, n);
    mMatrix4 m1 = m;
    m1.Xform(m1, n);
    mMatrix4 m2 = n;
    m2.Xform(m, m2);
    EXPECT_EQ(std::memcmp(&m1, &ms, sizeof(mMatrix4)), 0);
    EXPECT_EQ(std::memcmp(&m2, &ms, sizeof(mMatrix4)), 0);
}

TEST(mOCS, ComposeAndInvert)
{
    const mOCS child(mVec3(1.0f, 2.0f, 3.0f), Hpr(30.0f, 0.0f, 0.0f));
    const mOCS parent(mVec3(10.0f, 0.0f, -5.0f), Hpr(90.0f, 0.0f, 0.0f));
    mOCS world;
    // The child's origin shows the order: the parent's heading of 90 turns (1, 2, 3) into (-2, 1,
    // 3), and adding (10, 0, -5) gives (8, 1, -2) as the origin of world.
    world.Xform(child, parent);
    // A point of the child's space lands where the two transforms in sequence put it.
    const mVec3 p(0.5f, -1.0f, 2.0f);
    mVec3 inParent;
    inParent.Xform(p, child);
    mVec3 expected;
    expected.Xform(inParent, parent);
    mVec3 direct;
    direct.Xform(p, world);
    ExpectRow(direct, expected.x, expected.y, expected.z, 1e-5f);

    mOCS inverse;
    inverse.AffineInverse(world);
    mOCS identity;
    identity.Xform(world, inverse);
    ExpectBasisNear(identity, mBasis::Identity());
    ExpectRow(identity.origin, 0.0f, 0.0f, 0.0f, 1e-5f);

    // Scaled and sheared bases are inverted truly (the transposed transform would not).
    mOCS sheared(mVec3(3.0f, -2.0f, 1.0f), Hpr(20.0f, 10.0f, 0.0f));
    sheared.right.Scale(2.0f);
    // Right is already doubled, so half of it adds one full unit of the original right. The
    // determinant ends up as 2 * 0.25 = 0.5, which keeps the basis invertible.
    sheared.forward.AddScaled(sheared.right, 0.5f);
    sheared.up.Scale(0.25f);
    inverse.AffineInverse(sheared);
    mVec3 there;
    there.Xform(p, sheared);
    mVec3 back;
    back.Xform(there, inverse);
    ExpectRow(back, p.x, p.y, p.z, 1e-5f);

    // A singular basis gives the identity basis and the negated origin.
    mOCS flat(mVec3(1.0f, -2.0f, 3.0f),
              mBasis(mVec3(0.0f, 0.0f, 0.0f), mVec3(0.0f, 0.0f, 0.0f), mVec3(0.0f, 0.0f, 0.0f)));
    inverse.AffineInverse(flat);
    ExpectBasisEq(inverse, mBasis::Identity());
    ExpectRow(inverse.origin, -1.0f, 2.0f, -3.0f, 0.0f);

    ExpectBasisEq(mOCS::Identity(), mBasis::Identity());
    ExpectRow(mOCS::Identity().origin, 0.0f, 0.0f, 0.0f, 0.0f);
}

TEST(mOCS, ApplyDeltaMovesInLocalSpaceThenTurns)
{
    mOCS f(mVec3(1.0f, 2.0f, 3.0f), Hpr(90.0f, 0.0f, 0.0f));
    const mOCS before = f;
    // One unit along local y is one step along forward. The identity turn must leave the rows
    // untouched bit for bit, so pure moves add no rounding to the basis.
    f.ApplyDelta(mVec3(0.0f, 1.0f, 0.0f), mQuat::Identity());
    EXPECT_EQ(std::memcmp(static_cast<const mBasis*>(&f), static_cast<const mBasis*>(&before), sizeof(mBasis)), 0);
    ExpectRow(f.origin, 1.0f + before.forward.x, 2.0f + before.forward.y, 3.0f + before.forward.z, 0.0f);

    // No move and no turn: nothing changes, bit for bit.
    f.ApplyDelta(mVec3(0.0f, 0.0f, 0.0f), mQuat::Identity());
    EXPECT_EQ(std::memcmp(static_cast<const mBasis*>(&f), static_cast<const mBasis*>(&before), sizeof(mBasis)), 0);

    // The move uses the basis from before the turn; the turn is applied in local space.
    mOCS g(mVec3(0.0f, 0.0f, 0.0f), Hpr(90.0f, 0.0f, 0.0f));
    mQuat turn;
    turn.SetHPR(0.0f, 30.0f, 0.0f);
    // Two units along forward (-1, 0, 0) give (-2, 0, 0). The pitch is applied before the frame's
    // own heading, hence Hpr(90, 30, 0); a pitch about the world's x axis would leave this forward
    // where it is.
    g.ApplyDelta(mVec3(0.0f, 2.0f, 0.0f), turn);
    ExpectRow(g.origin, -2.0f, 0.0f, 0.0f, 1e-6f);
    ExpectBasisNear(g, Hpr(90.0f, 30.0f, 0.0f));

    // An unnormalised turn is renormalised.
    mOCS s(mVec3(0.0f, 0.0f, 0.0f), mBasis::Identity());
    // Scaling all four components by 3 keeps the rotation but makes the quaternion three times too
    // long.
    s.ApplyDelta(mVec3(0.0f, 0.0f, 0.0f), mQuat(turn.x * 3.0f, turn.y * 3.0f, turn.z * 3.0f, turn.w * 3.0f));
    ExpectBasisNear(s, Hpr(0.0f, 30.0f, 0.0f));
}

TEST(mMatrix4, ProductAndRowScale)
{
    mMatrix4 m;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            m.m[i][j] = static_cast<float>(i * 4 + j + 1);
        }
    }
    mMatrix4 s;
    s.Scale(m, 2.0f, 3.0f, 4.0f);
    // Each factor multiplies a whole row, and the last row, where a frame keeps its origin, stays
    // as it is.
    const float factor[4] = {2.0f, 3.0f, 4.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(s.m[i][j], m.m[i][j] * factor[i]) << i << " " << j;
        }
    }
    mMatrix4 p;
    p.Xform(m, mMatrix4::Identity());
    EXPECT_EQ(std::memcmp(&p, &m, sizeof(mMatrix4)), 0);
    p.Xform(m, m);
    // Row 0 of m times column 0 of m: 1*1 + 2*5 + 3*9 + 4*13.
    EXPECT_EQ(p.m[0][0], 90.0f);
    // Row 3 times column 2: 13*3 + 14*7 + 15*11 + 16*15.
    EXPECT_EQ(p.m[3][2], 542.0f);
    // A frame as a 4x4 matrix transforms points like the frame.
    const mOCS f(mVec3(1.0f, 2.0f, 3.0f), Hpr(40.0f, -10.0f, 5.0f));
    mMatrix4 fm;
    for (int i = 0; i < 4; ++i) {
        // Rows 0 to 2 hold the basis and row 3 the origin. In the product, the 1 at the end of row
        // 3 adds the second operand's origin, while the zeros keep it out of the basis rows.
        const mVec3& row = i < 3 ? f[i] : f.origin;
        for (int j = 0; j < 3; ++j) {
            fm.m[i][j] = row[j];
        }
        fm.m[i][3] = i < 3 ? 0.0f : 1.0f;
    }
    mMatrix4 twice;
    twice.Xform(fm, fm);
    mOCS ff;
    ff.Xform(f, f);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(twice.m[i][j], ff[i][j], 1e-6f);
        }
        EXPECT_NEAR(twice.m[3][i], ff.origin[i], 1e-5f);
    }
}
