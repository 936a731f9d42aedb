/*
 * Checks a triangle's plane, barycentric weights, closest point and feature flags, mostly on one
 * right triangle whose answers can be worked out by hand. The closest-point query returns a region
 * code along with the point, and the flags decide which of these codes are allowed. Triangles
 * without area are covered too: they must be reported as such instead of producing NaN.
 */
#include "math/mTriangle.h"

#include "mGeometryTestUtil.h"

#include <gtest/gtest.h>

using namespace geomtest;

namespace {

// Right triangle in the z = 0 plane, counter-clockwise seen from +z.
mTriangle Flat()
{
    // The fourth words 10, 11 and 12 mark the corners, so a test can tell whether a corner was
    // copied whole or just its x, y and z.
    return mTriangle(V(0.0f, 0.0f, 0.0f, 10.0f), V(4.0f, 0.0f, 0.0f, 11.0f), V(0.0f, 4.0f, 0.0f, 12.0f));
}

} // namespace

TEST(mTriangle, PlaneFacesTheCounterClockwiseSide)
{
    // The normal is the cross product of c1 - c0 and c2 - c0, normalised: (4, 0, 0) x (0, 4, 0) =
    // (0, 0, 16) becomes (0, 0, 1). Without a flags argument all features are allowed.
    const mTriangle t = Flat();
    ExpectVec(t.plane.normal, 0.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(t.plane.GetD(), 0.0f);
    EXPECT_EQ(t.flags, static_cast<unsigned int>(mTriangle::kFlagsAll));

    // Listing the corners clockwise flips the normal. D is the dot product of the normal with a
    // point of the plane: -1 * 2 = -2.
    const mTriangle raised(V(0.0f, 0.0f, 2.0f), V(0.0f, 4.0f, 2.0f), V(4.0f, 0.0f, 2.0f), 0);
    ExpectVec(raised.plane.normal, 0.0f, 0.0f, -1.0f, 0.0f);
    EXPECT_EQ(raised.plane.GetD(), -2.0f);

    // The cross product of parallel edges is zero; the normal stays zero rather than becoming NaN.
    const mTriangle collinear(V(0.0f, 0.0f, 0.0f), V(1.0f, 1.0f, 1.0f), V(3.0f, 3.0f, 3.0f));
    ExpectVec(collinear.plane.normal, 0.0f, 0.0f, 0.0f, 0.0f);
}

TEST(mTriangle, BarycentricWeights)
{
    const mTriangle t = Flat();
    // The weights sum to 1 and rebuild the point from the corners: 0.5 * c0 + 0.25 * c1 + 0.25 *
    // c2 = (1, 1, 0).
    struct Case
    {
        mVec3 p;
        float w0, w1, w2;
    } cases[] = {
        {t.c0, 1.0f, 0.0f, 0.0f},
        {t.c1, 0.0f, 1.0f, 0.0f},
        {t.c2, 0.0f, 0.0f, 1.0f},
        {V(1.0f, 1.0f, 0.0f), 0.5f, 0.25f, 0.25f},
        {V(1.0f, 1.0f, 7.0f), 0.5f, 0.25f, 0.25f},  // off the plane: the projection's weights
        {V(8.0f, -4.0f, 0.0f), -0.0f, 2.0f, -1.0f}, // outside: negative weights
    };
    for (const Case& c : cases) {
        float w0 = -1.0f;
        float w1 = -1.0f;
        float w2 = -1.0f;
        ASSERT_TRUE(t.GetBarycentricCoordinate(c.p, &w0, &w1, &w2));
        EXPECT_NEAR(w0, c.w0, 1e-6f);
        EXPECT_NEAR(w1, c.w1, 1e-6f);
        EXPECT_NEAR(w2, c.w2, 1e-6f);
    }

    const mTriangle collinear(V(0.0f, 0.0f, 0.0f), V(1.0f, 0.0f, 0.0f), V(2.0f, 0.0f, 0.0f));
    const mTriangle point(V(1.0f, 1.0f, 1.0f), V(1.0f, 1.0f, 1.0f), V(1.0f, 1.0f, 1.0f));
    for (const mTriangle* d : {&collinear, &point}) {
        float w0 = -1.0f;
        float w1 = -1.0f;
        float w2 = -1.0f;
        // Without area there are no weights to solve for. The call returns false and still
        // overwrites all three outputs with 0.
        EXPECT_FALSE(d->GetBarycentricCoordinate(V(0.5f, 0.5f, 0.0f), &w0, &w1, &w2));
        EXPECT_EQ(w0, 0.0f);
        EXPECT_EQ(w1, 0.0f);
        EXPECT_EQ(w2, 0.0f);
    }
}

TEST(mTriangle, ClosestPointReportsItsRegion)
{
    const mTriangle t = Flat();
    // The plane point selects the region, while the point itself is projected onto the edge. With
    // plane point (2, -1, 0) the edge c0-c1 is chosen; point (6, -1, 3) projects to x = 6, past
    // the end at 4, so the result is corner c1 with its fourth word 11. Point (-3, -1, 3) projects
    // to x = -3 and gives c0.
    struct Case
    {
        const char* what;
        mVec3 point;
        mVec3 planePoint;
        mTriangle::mTriColPos code;
        mVec3 out;
        float w; // fourth word of out: copied for corners reached along an edge, else untouched
    } cases[] = {
        {"over the face", V(1.0f, 1.0f, 3.0f), V(1.0f, 1.0f, 0.0f), mTriangle::kFace, V(1.0f, 1.0f, 0.0f), kTag},
        {"beyond edge c0-c1", V(2.0f, -1.0f, 3.0f), V(2.0f, -1.0f, 0.0f), mTriangle::kEdge01, V(2.0f, 0.0f, 0.0f),
         kTag},
        {"beyond edge c1-c2", V(3.0f, 3.0f, 3.0f), V(3.0f, 3.0f, 0.0f), mTriangle::kEdge12, V(2.0f, 2.0f, 0.0f), kTag},
        {"beyond edge c2-c0", V(-1.0f, 2.0f, 3.0f), V(-1.0f, 2.0f, 0.0f), mTriangle::kEdge20, V(0.0f, 2.0f, 0.0f),
         kTag},
        {"beyond corner c1", V(6.0f, -1.0f, 3.0f), V(6.0f, -1.0f, 0.0f), mTriangle::kCorner1, t.c1, kTag},
        {"beyond corner c0", V(-1.0f, -1.0f, 3.0f), V(-1.0f, -1.0f, 0.0f), mTriangle::kCorner0, t.c0, kTag},
        {"beyond corner c2", V(-1.0f, 6.0f, 3.0f), V(-1.0f, 6.0f, 0.0f), mTriangle::kCorner2, t.c2, kTag},
        {"on corner c0", t.c0, t.c0, mTriangle::kCorner0, t.c0, kTag},
        // In the edge region of c0-c1, but the point itself projects past c1: the edge's end corner.
        {"edge projection past its end", V(6.0f, -1.0f, 3.0f), V(2.0f, -1.0f, 0.0f), mTriangle::kCorner1, t.c1, 11.0f},
        {"edge projection before its start", V(-3.0f, -1.0f, 3.0f), V(2.0f, -1.0f, 0.0f), mTriangle::kCorner0, t.c0,
         10.0f},
    };
    for (const Case& c : cases) {
        mVec3 out = V(9.0f, 9.0f, 9.0f);
        // Starts as true so that the check below proves the call clears it.
        bool degenerate = true;
        EXPECT_EQ(t.FindClosestPoint(c.point, c.planePoint, &out, &degenerate), c.code) << c.what;
        EXPECT_FALSE(degenerate) << c.what;
        ExpectVec(out, c.out, 1e-5f);
        EXPECT_EQ(out.w, c.w) << c.what;
    }

    const mTriangle collinear(V(0.0f, 0.0f, 0.0f), V(1.0f, 0.0f, 0.0f), V(2.0f, 0.0f, 0.0f));
    mVec3 out = V(9.0f, 9.0f, 9.0f);
    bool degenerate = false;
    // For a triangle without area the output point is left as it was, so callers must look at the
    // code or the degenerate flag before using it.
    EXPECT_EQ(collinear.FindClosestPoint(V(1.0f, 1.0f, 0.0f), V(1.0f, 1.0f, 0.0f), &out, &degenerate),
              mTriangle::kDegenerate);
    EXPECT_TRUE(degenerate);
    ExpectVec(out, 9.0f, 9.0f, 9.0f, 0.0f);
}

TEST(mTriangle, FlagsAllowFeatures)
{
    mTriangle t = Flat();
    const int codes[] = {mTriangle::kFace,    mTriangle::kEdge01,  mTriangle::kEdge12,  mTriangle::kEdge20,
                         mTriangle::kCorner0, mTriangle::kCorner1, mTriangle::kCorner2, mTriangle::kDegenerate};
    // allowed[i] belongs to codes[i], so both lists must keep the same order. The face and
    // degenerate codes pass with every flag value here. Allowing an edge does not allow its end
    // corners, nor does a corner allow the edges that meet there.
    struct Case
    {
        unsigned int flags;
        bool allowed[8];
    } cases[] = {
        {0, {true, false, false, false, false, false, false, true}}, // only the face (and 255, which has bit 0)
        {255, {true, true, true, true, true, true, true, true}},
        {mTriangle::kFlagEdge12, {true, false, true, false, false, false, false, true}},
        {mTriangle::kFlagCorner2, {true, false, false, false, false, false, true, true}},
    };
    for (const Case& c : cases) {
        t.flags = c.flags;
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(t.IsAllowed(codes[i]), c.allowed[i]) << "flags " << c.flags << " code " << codes[i];
        }
    }
}
