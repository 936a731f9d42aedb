/*
 * Checks planes and closest points on lines with hand-worked values, then with random frames. A
 * plane is a unit normal n plus an offset d, and a point's signed distance is n.p - d; the
 * transform and mirror tests rest on that one formula. Output vectors are filled with marker
 * values first, which shows both what a call writes and what it must leave alone, the fourth word
 * above all.
 */
#include "math/mLine.h"
#include "math/mOCS.h"
#include "math/mPlane.h"

#include "mGeometryTestUtil.h"

#include <gtest/gtest.h>

#include <random>

using namespace geomtest;

namespace {

mOCS Frame(float h, float p, float r, const mVec3& origin)
{
    mOCS f;
    f.SetHPR(h, p, r);
    f.origin = origin;
    return f;
}

} // namespace

TEST(mPlane, SignedDistanceIsPositiveOnTheNormalSide)
{
    // The distance is n.p - d: for (5, -3, 7) it is 7 - 2 = 5. So d is the plane's offset along
    // its normal, not the constant of n.p + d = 0.
    const mPlane pl(0.0f, 0.0f, 1.0f, 2.0f);
    EXPECT_EQ(pl.Distance(V(5.0f, -3.0f, 7.0f)), 5.0f);
    EXPECT_EQ(pl.Distance(V(1.0f, 1.0f, 2.0f)), 0.0f);
    EXPECT_EQ(pl.Distance(V(0.0f, 0.0f, -1.0f)), -3.0f);
    // The fourth word of the normal is d.
    EXPECT_EQ(pl.normal.w, 2.0f);
    EXPECT_EQ(pl.GetD(), 2.0f);
}

TEST(mPlane, ThreePlanesMeetInOnePoint)
{
    const mPlane px(1.0f, 0.0f, 0.0f, 1.0f);
    const mPlane py(0.0f, 1.0f, 0.0f, 2.0f);
    const mPlane pz(0.0f, 0.0f, 1.0f, 3.0f);
    mVec3 out = V(9.0f, 9.0f, 9.0f);
    ASSERT_TRUE(mPlane::Intersection(px, py, pz, &out));
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_EQ(out.y, 2.0f);
    EXPECT_EQ(out.z, 3.0f);
    // Only x, y and z are written; the fourth word that V put there survives.
    EXPECT_EQ(out.w, kTag);

    // Any order of the same planes gives the same point; a tilted set too.
    ASSERT_TRUE(mPlane::Intersection(pz, px, py, &out));
    ExpectVec(out, 1.0f, 2.0f, 3.0f);
    const mVec3 n = Unit(1.0f, 1.0f, 0.0f);
    const mVec3 p = V(1.0f, 2.0f, 3.0f);
    // The tilted plane is built to pass through p: n.p = 3 / sqrt(2), which means x + y = 3. With
    // x = 1 from px that leaves y = 2.
    ASSERT_TRUE(mPlane::Intersection(mPlane(n, n.Dot(p)), px, pz, &out));
    ExpectVec(out, 1.0f, 2.0f, 3.0f);
}

TEST(mPlane, ParallelPlanesHaveNoCommonPointAndLeaveTheOutputAlone)
{
    const mPlane a(1.0f, 0.0f, 0.0f, 1.0f);
    const mPlane b(-1.0f, 0.0f, 0.0f, 4.0f);
    const mPlane c(0.0f, 0.0f, 1.0f, 3.0f);
    const mPlane d(0.0f, 1.0f, 0.0f, 3.0f);
    // The parallel pair takes different places in the argument list: opposite normals side by
    // side, the same pair with c between them, one plane given twice, and one given three times.
    const mPlane* cases[][3] = {{&a, &b, &c}, {&a, &c, &b}, {&c, &d, &c}, {&a, &a, &a}};
    for (const auto& planes : cases) {
        // Three different values, so that a partial write or swapped components would show.
        mVec3 out = V(9.0f, 8.0f, 7.0f);
        EXPECT_FALSE(mPlane::Intersection(*planes[0], *planes[1], *planes[2], &out));
        EXPECT_EQ(out.x, 9.0f);
        EXPECT_EQ(out.y, 8.0f);
        EXPECT_EQ(out.z, 7.0f);
        EXPECT_EQ(out.w, kTag);
    }
}

TEST(mPlane, TransformsByAFrameKeepSignedDistances)
{
    std::mt19937 rng(31);
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
    std::uniform_real_distribution<float> coord(-50.0f, 50.0f);
    for (int trial = 0; trial < 200; ++trial) {
        // C++ leaves the order in which arguments are evaluated open, so the same seed may give
        // other frames under another compiler. The checks do not depend on particular values.
        const mOCS f = Frame(angle(rng), angle(rng), angle(rng), V(coord(rng), coord(rng), coord(rng)));
        const mVec3 n = Unit(coord(rng), coord(rng), coord(rng));
        const mPlane local(n, coord(rng));
        const mVec3 p = V(coord(rng), coord(rng), coord(rng));

        // Carried into the parent, the plane keeps the distance of every point carried with it.
        mPlane parent;
        parent.Xform(local, f);
        mVec3 pParent;
        pParent.Xform(p, f);
        // Distances can pass 100 here, where neighbouring floats are about 1e-5 apart, hence a
        // wider tolerance than for the unit normal.
        EXPECT_NEAR(parent.Distance(pParent), local.Distance(p), 1e-3f);
        EXPECT_NEAR(parent.normal.Dot(parent.normal), 1.0f, 1e-5f);

        // And back.
        mPlane back;
        back.XformInv(parent, f);
        ExpectVec(back.normal, local.normal, 1e-5f);
        EXPECT_NEAR(back.GetD(), local.GetD(), 1e-3f);

        // The destination may be the source.
        mPlane inPlace = local;
        inPlace.Xform(inPlace, f);
        // Exact equality is intended: the same arithmetic on the same input. Overwriting the
        // normal before the offset has been worked out from it would change d.
        EXPECT_EQ(inPlace.GetD(), parent.GetD());
        inPlace.XformInv(inPlace, f);
        EXPECT_EQ(inPlace.GetD(), back.GetD());
    }
}

TEST(mPlane, MirrorFrameReflectsAcrossThePlane)
{
    const mVec3 n = Unit(1.0f, 2.0f, -2.0f);
    const mPlane pl(n, 3.0f);
    mOCS mirror;
    // The four fourth words are marked before the call because GetMirrorMatrix must fill in only
    // x, y and z of each vector.
    mirror.right.w = kTag;
    mirror.forward.w = kTag;
    mirror.up.w = kTag;
    mirror.origin.w = kTag;
    pl.GetMirrorMatrix(&mirror);
    EXPECT_EQ(mirror.right.w, kTag);
    EXPECT_EQ(mirror.forward.w, kTag);
    EXPECT_EQ(mirror.up.w, kTag);
    EXPECT_EQ(mirror.origin.w, kTag);

    const mVec3 points[] = {V(0.0f, 0.0f, 0.0f), V(5.0f, -1.0f, 2.0f), V(-3.0f, 4.0f, 10.0f)};
    for (const mVec3& p : points) {
        mVec3 r;
        r.Xform(p, mirror);
        // For the point (0, 0, 0) the distance is -3, so its image lies 6 along n, at (2, 4, -4),
        // where the distance is +3.
        EXPECT_NEAR(pl.Distance(r), -pl.Distance(p), 1e-5f);
        // The point moves along the normal only.
        mVec3 moved;
        moved.Sub(r, p);
        mVec3 side;
        // The cross product with n vanishes only if the movement has no part across the normal.
        side.Cross(moved, n);
        ExpectVec(side, 0.0f, 0.0f, 0.0f, 1e-5f);
        // Reflecting twice gives the point back.
        mVec3 twice;
        twice.Xform(r, mirror);
        ExpectVec(twice, p, 1e-5f);
    }
}

TEST(mLine, ClosestPointOnSegmentClampsToTheEnds)
{
    // The ends carry different fourth words, so the test can tell which end was copied whole.
    const mVec3 a = V(0.0f, 0.0f, 0.0f, 1.5f);
    const mVec3 b = V(4.0f, 0.0f, 0.0f, 2.5f);
    struct Case
    {
        mVec3 p;
        bool inside;
        mVec3 expected;
        float w;
    } cases[] = {
        {V(2.0f, 3.0f, -1.0f), true, V(2.0f, 0.0f, 0.0f), kTag}, // interior: x, y, z only
        {V(-1.0f, 2.0f, 0.0f), false, a, 1.5f},                  // before a: a with its fourth word
        {V(0.0f, 2.0f, 0.0f), false, a, 1.5f},                   // level with a: t = 0 is not inside
        {V(4.0f, 1.0f, 0.0f), false, b, 2.5f},                   // level with b
        {V(9.0f, -2.0f, 5.0f), false, b, 2.5f},                  // beyond b: b with its fourth word
    };
    for (const Case& c : cases) {
        mVec3 out = V(7.0f, 7.0f, 7.0f);
        // For (2, 3, -1) the projection falls at 8 / 16 = 0.5 of the way from a to b, giving (2,
        // 0, 0). The result is true only strictly between the ends.
        EXPECT_EQ(mLine::FindClosestPointOnSegment(a, b, c.p, &out), c.inside);
        ExpectVec(out, c.expected, 0.0f);
        EXPECT_EQ(out.w, c.w);
    }

    // A zero-length segment is its start point.
    mVec3 out = V(7.0f, 7.0f, 7.0f);
    // With a equal to b the squared length is 0, so a projection would divide 0 by 0; the call has
    // to answer with the start point instead.
    EXPECT_FALSE(mLine::FindClosestPointOnSegment(a, a, V(3.0f, 3.0f, 3.0f), &out));
    ExpectVec(out, a, 0.0f);
    EXPECT_EQ(out.w, a.w);
}

TEST(mLine, ClosestPointOnLineIsNotClamped)
{
    const mVec3 a = V(1.0f, 1.0f, 0.0f);
    const mVec3 b = V(1.0f, 3.0f, 0.0f);
    mVec3 out = V(0.0f, 0.0f, 0.0f);
    // The fraction along a to b is 9 / 2 = 4.5 here and -5.5 in the second call, both well outside
    // 0 to 1, and neither is clamped.
    mLine::FindClosestPointOnLine(a, b, V(5.0f, 10.0f, 2.0f), &out);
    ExpectVec(out, 1.0f, 10.0f, 0.0f);
    EXPECT_EQ(out.w, kTag);
    mLine::FindClosestPointOnLine(a, b, V(-5.0f, -10.0f, 2.0f), &out);
    ExpectVec(out, 1.0f, -10.0f, 0.0f);
}
