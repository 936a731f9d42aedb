#include "math/mBox.h"
#include "math/mCapsule.h"
#include "math/mPlane.h"
#include "math/mRay.h"
#include "math/mRayBoxTest.h"
#include "math/mSphere.h"
#include "math/mTriangle.h"

#include "mGeometryTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace geomtest;

namespace {

const mSphere kSphere(V(0.0f, 10.0f, 0.0f), 2.0f);
const mBox kBox(V(0.0f, 0.0f, 0.0f), V(2.0f, 2.0f, 1.0f));
const mCapsule kCapsule(V(0.0f, 0.0f, 0.0f, 31.0f), V(0.0f, 0.0f, 10.0f, 32.0f), 1.0f);

mRay Ray(const mVec3& origin, const mVec3& dir, float length)
{
    return mRay(origin, dir, length);
}

} // namespace

TEST(mRay, SphereTrueFalseRules)
{
    const mVec3 up = V(0.0f, 1.0f, 0.0f);
    struct Case
    {
        const char* what;
        mRay ray;
        bool expected;
    } cases[] = {
        {"inside, far too short to reach the surface", Ray(V(0.0f, 9.0f, 0.0f), up, 0.001f), true},
        {"inside, negative length", Ray(V(0.0f, 9.0f, 0.0f), up, -1.0f), true},
        {"inside, length 0", Ray(V(0.0f, 9.0f, 0.0f), up, 0.0f), false},
        {"reaches the surface", Ray(V(0.0f, 0.0f, 0.0f), up, 8.0f), true},
        {"stops short", Ray(V(0.0f, 0.0f, 0.0f), up, 7.9f), false},
        {"negative length has no limit", Ray(V(0.0f, -500.0f, 0.0f), up, -1.0f), true},
        {"sphere behind", Ray(V(0.0f, 20.0f, 0.0f), up, 100.0f), false},
        {"passes beside", Ray(V(2.1f, 0.0f, 0.0f), up, 100.0f), false},
        {"grazes", Ray(V(2.0f, 0.0f, 0.0f), up, 100.0f), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.ray.Intersect(kSphere), c.expected) << c.what;
    }
}

TEST(mRay, SphereHitRecord)
{
    const mVec3 up = V(0.0f, 1.0f, 0.0f);
    mRayVolHit hit;
    bool inside = true;

    // Entry point and outward normal.
    Poison(&hit);
    ASSERT_TRUE(Ray(V(0.0f, 0.0f, 0.0f), up, 100.0f).Intersect(kSphere, &hit, &inside));
    EXPECT_FALSE(inside);
    EXPECT_FLOAT_EQ(hit.t, 8.0f);
    ExpectVec(hit.point, 0.0f, 8.0f, 0.0f);
    ExpectVec(hit.normal, 0.0f, -1.0f, 0.0f);

    // Inside: false, flagged, and t is the limit.
    EXPECT_FALSE(Ray(V(0.5f, 10.0f, 0.0f), up, 3.0f).Intersect(kSphere, &hit, &inside));
    EXPECT_TRUE(inside);
    EXPECT_EQ(hit.t, 3.0f);
    EXPECT_FALSE(Ray(V(0.5f, 10.0f, 0.0f), up, -5.0f).Intersect(kSphere, &hit, &inside));
    EXPECT_EQ(hit.t, 1000000.0f);

    // Length 0 misses from outside; a negative length reaches 500 units away.
    EXPECT_FALSE(Ray(V(0.0f, 0.0f, 0.0f), up, 0.0f).Intersect(kSphere, &hit, &inside));
    EXPECT_FALSE(inside);
    EXPECT_EQ(hit.t, 0.0f);
    ASSERT_TRUE(Ray(V(0.0f, -490.0f, 0.0f), up, -1.0f).Intersect(kSphere, &hit, &inside));
    EXPECT_FLOAT_EQ(hit.t, 498.0f);

    // A positive length limits the hit.
    EXPECT_FALSE(Ray(V(0.0f, 0.0f, 0.0f), up, 7.5f).Intersect(kSphere, &hit, &inside));
    EXPECT_EQ(hit.t, 7.5f);

    // Grazing (m^2 = r^2) hits at t = b.
    ASSERT_TRUE(Ray(V(2.0f, 0.0f, 0.0f), up, 100.0f).Intersect(kSphere, &hit, &inside));
    EXPECT_EQ(hit.t, 10.0f);
    ExpectVec(hit.normal, 1.0f, 0.0f, 0.0f);
}

TEST(mRay, PlaneCrossingRules)
{
    const mPlane floor(0.0f, 0.0f, 1.0f, 1.0f);
    const mVec3 down = V(0.0f, 0.0f, -1.0f);
    const mVec3 upDir = V(0.0f, 0.0f, 1.0f);
    mRayVolHit hit;

    // From above, with the plane's four words as the normal.
    Poison(&hit);
    ASSERT_TRUE(Ray(V(3.0f, 4.0f, 5.0f), down, 10.0f).Intersect(floor, &hit, true, false));
    EXPECT_EQ(hit.t, 4.0f);
    ExpectVec(hit.point, 3.0f, 4.0f, 1.0f, 0.0f);
    ExpectVec(hit.normal, 0.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(hit.normal.w, 1.0f);

    // From below it crosses too; without wantNormal the normal is left alone.
    Poison(&hit);
    const mRayVolHit poisoned = hit;
    ASSERT_TRUE(Ray(V(0.0f, 0.0f, -1.0f), upDir, 10.0f).Intersect(floor, &hit, false, false));
    EXPECT_EQ(hit.t, 2.0f);
    EXPECT_EQ(std::memcmp(&hit.normal, &poisoned.normal, sizeof(mVec3)), 0);

    // Parallel: false, t untouched.
    Poison(&hit);
    EXPECT_FALSE(Ray(V(0.0f, 0.0f, 5.0f), V(1.0f, 0.0f, 0.0f), 10.0f).Intersect(floor, &hit, true, true));
    EXPECT_TRUE(IsPoisoned(hit));

    // Pointing away: false unless behind is allowed, and then a negative t.
    EXPECT_FALSE(Ray(V(0.0f, 0.0f, 5.0f), upDir, 10.0f).Intersect(floor, &hit, true, false));
    EXPECT_EQ(hit.t, -4.0f);
    ASSERT_TRUE(Ray(V(0.0f, 0.0f, 5.0f), upDir, 10.0f).Intersect(floor, &hit, true, true));
    EXPECT_EQ(hit.t, -4.0f);
    ExpectVec(hit.point, 0.0f, 0.0f, 1.0f);

    // Too short.
    EXPECT_FALSE(Ray(V(0.0f, 0.0f, 5.0f), down, 3.9f).Intersect(floor, &hit, true, false));

    // The length is compared as it is: a negative length never hits ahead, length 0 only at t <= 0.
    EXPECT_FALSE(Ray(V(0.0f, 0.0f, 5.0f), down, -1.0f).Intersect(floor, &hit, true, true));
    ASSERT_TRUE(Ray(V(0.0f, 0.0f, 5.0f), upDir, -1.0f).Intersect(floor, &hit, true, true));
    EXPECT_EQ(hit.t, -4.0f);
    EXPECT_FALSE(Ray(V(0.0f, 0.0f, 5.0f), down, 0.0f).Intersect(floor, &hit, true, true));
    ASSERT_TRUE(Ray(V(0.0f, 0.0f, 1.0f), down, 0.0f).Intersect(floor, &hit, true, false));
    EXPECT_EQ(hit.t, 0.0f);
}

TEST(mRay, BoxTrueFalseRules)
{
    const mVec3 px = V(1.0f, 0.0f, 0.0f);
    struct Case
    {
        const char* what;
        mRay ray;
        bool expected;
    } cases[] = {
        {"starts inside", Ray(V(1.0f, 1.0f, 0.5f), px, 0.0f), true},
        {"starts on a face", Ray(V(0.0f, 1.0f, 0.5f), V(-1.0f, 0.0f, 0.0f), 1.0f), true},
        {"enters within the length", Ray(V(-1.0f, 1.0f, 0.5f), px, 1.0f), true},
        {"stops short", Ray(V(-1.0f, 1.0f, 0.5f), px, 0.9f), false},
        {"length 0 has no limit", Ray(V(-100.0f, 1.0f, 0.5f), px, 0.0f), true},
        {"negative length has no limit", Ray(V(-100.0f, 1.0f, 0.5f), px, -1.0f), true},
        {"box behind", Ray(V(3.0f, 1.0f, 0.5f), px, 10.0f), false},
        {"box behind, no limit", Ray(V(3.0f, 1.0f, 0.5f), px, -1.0f), false},
        {"parallel, inside the face plane", Ray(V(-1.0f, 0.0f, 0.5f), px, 5.0f), true},
        {"parallel, just outside the face plane", Ray(V(-1.0f, -0.01f, 0.5f), px, 5.0f), false},
        {"diagonal miss", Ray(V(-1.0f, 4.0f, 0.5f), Unit(1.0f, 0.5f, 0.0f), 50.0f), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.ray.Intersect(kBox), c.expected) << c.what;
    }
}

TEST(mRay, BoxHitRecordNamesTheFaceEntered)
{
    mRayVolHit hit;
    bool inside = true;

    // Along +x through the min face.
    ASSERT_TRUE(Ray(V(-3.0f, 1.0f, 0.5f), V(1.0f, 0.0f, 0.0f), 10.0f).Intersect(kBox, &hit, &inside));
    EXPECT_FALSE(inside);
    EXPECT_EQ(hit.t, 3.0f);
    ExpectVec(hit.point, 0.0f, 1.0f, 0.5f, 0.0f);
    ExpectVec(hit.normal, -1.0f, 0.0f, 0.0f, 0.0f);

    // Diagonally, along (1, -1, 0): the y slab is entered first, but the x face is the one crossed.
    const mVec3 diag = Unit(1.0f, -1.0f, 0.0f);
    ASSERT_TRUE(Ray(V(-1.0f, 2.5f, 0.5f), diag, 10.0f).Intersect(kBox, &hit, &inside));
    ExpectVec(hit.normal, -1.0f, 0.0f, 0.0f, 0.0f);
    ExpectVec(hit.point, 0.0f, 1.5f, 0.5f);
    EXPECT_NEAR(hit.t, std::sqrt(2.0f), 1e-5f);

    // Every face, each from outside along its inward normal.
    const struct
    {
        mVec3 origin;
        mVec3 dir;
        mVec3 normal;
    } faces[] = {
        {V(5.0f, 1.0f, 0.5f), V(-1.0f, 0.0f, 0.0f), V(1.0f, 0.0f, 0.0f)},
        {V(1.0f, -5.0f, 0.5f), V(0.0f, 1.0f, 0.0f), V(0.0f, -1.0f, 0.0f)},
        {V(1.0f, 5.0f, 0.5f), V(0.0f, -1.0f, 0.0f), V(0.0f, 1.0f, 0.0f)},
        {V(1.0f, 1.0f, -5.0f), V(0.0f, 0.0f, 1.0f), V(0.0f, 0.0f, -1.0f)},
        {V(1.0f, 1.0f, 5.0f), V(0.0f, 0.0f, -1.0f), V(0.0f, 0.0f, 1.0f)},
    };
    for (const auto& f : faces) {
        ASSERT_TRUE(Ray(f.origin, f.dir, 10.0f).Intersect(kBox, &hit, &inside));
        ExpectVec(hit.normal, f.normal, 0.0f);
    }

    // Inside (faces included): false, flagged, record untouched.
    Poison(&hit);
    EXPECT_FALSE(Ray(V(2.0f, 1.0f, 0.5f), V(1.0f, 0.0f, 0.0f), 10.0f).Intersect(kBox, &hit, &inside));
    EXPECT_TRUE(inside);
    EXPECT_TRUE(IsPoisoned(hit));

    // A miss leaves t at the limit: the length, or 1,000,000 for a negative length.
    EXPECT_FALSE(Ray(V(-3.0f, 5.0f, 0.5f), V(1.0f, 0.0f, 0.0f), 10.0f).Intersect(kBox, &hit, &inside));
    EXPECT_FALSE(inside);
    EXPECT_EQ(hit.t, 10.0f);
    EXPECT_FALSE(Ray(V(-3.0f, 1.0f, 0.5f), V(1.0f, 0.0f, 0.0f), 2.5f).Intersect(kBox, &hit, &inside));
    EXPECT_EQ(hit.t, 2.5f);
    EXPECT_FALSE(Ray(V(-3.0f, 1.0f, 0.5f), V(1.0f, 0.0f, 0.0f), 0.0f).Intersect(kBox, &hit, &inside));
    ASSERT_TRUE(Ray(V(-500.0f, 1.0f, 0.5f), V(1.0f, 0.0f, 0.0f), -1.0f).Intersect(kBox, &hit, &inside));
    EXPECT_EQ(hit.t, 500.0f);
}

TEST(mRay, EmptyBoxesAreNeverHit)
{
    // The canonical empty box, and one inverted on every axis: as slabs they would read as a huge or a
    // mirrored box.
    mBox canonical(V(0.0f, 0.0f, 0.0f), V(0.0f, 0.0f, 0.0f));
    canonical.SetEmpty();
    const mBox inverted(V(2.0f, 2.0f, 1.0f), V(0.0f, 0.0f, 0.0f));
    const mVec3 diag = Unit(1.0f, 1.0f, 0.5f);
    const mBox* boxes[] = {&canonical, &inverted};
    for (const mBox* b : boxes) {
        ASSERT_TRUE(b->IsEmpty());
        for (float length : {-1.0f, 0.0f, 100.0f}) {
            const mRay ray = Ray(V(-5.0f, -5.0f, -2.0f), diag, length);
            EXPECT_FALSE(ray.Intersect(*b)) << "length " << length;
            mRayVolHit hit;
            bool inside = true;
            EXPECT_FALSE(ray.Intersect(*b, &hit, &inside)) << "length " << length;
            EXPECT_FALSE(inside);
        }
    }
}

TEST(mRay, CapsuleCylinderAndEndSpheres)
{
    mRayVolHit hit;
    bool inside = true;
    mVec3 axis = V(0.0f, 0.0f, 0.0f);

    // The side of the cylinder.
    ASSERT_TRUE(Ray(V(5.0f, 0.0f, 4.0f), V(-1.0f, 0.0f, 0.0f), 10.0f).Intersect(kCapsule, &hit, &inside, &axis, false));
    EXPECT_FALSE(inside);
    EXPECT_NEAR(hit.t, 4.0f, 1e-5f);
    ExpectVec(hit.point, 1.0f, 0.0f, 4.0f);
    ExpectVec(hit.normal, 1.0f, 0.0f, 0.0f);
    ExpectVec(axis, 0.0f, 0.0f, 4.0f);

    // Parallel to the axis: the cylinder is skipped and the end cap met; the axis point is the end point,
    // all four words.
    ASSERT_TRUE(
        Ray(V(0.6f, 0.0f, 20.0f), V(0.0f, 0.0f, -1.0f), 100.0f).Intersect(kCapsule, &hit, &inside, &axis, false));
    EXPECT_NEAR(hit.t, 10.0f - 0.8f, 1e-5f);
    ExpectVec(axis, kCapsule.b, 0.0f);
    EXPECT_EQ(axis.w, 32.0f);
    ExpectVec(hit.normal, 0.6f, 0.0f, 0.8f);
    EXPECT_FALSE(
        Ray(V(0.6f, 0.0f, 20.0f), V(0.0f, 0.0f, -1.0f), 100.0f).Intersect(kCapsule, &hit, &inside, &axis, true));

    // From below, the sphere at a is the nearer one.
    ASSERT_TRUE(
        Ray(V(0.0f, 0.0f, -20.0f), V(0.0f, 0.0f, 1.0f), 100.0f).Intersect(kCapsule, &hit, &inside, &axis, false));
    EXPECT_NEAR(hit.t, 19.0f, 1e-5f);
    EXPECT_EQ(axis.w, 31.0f);

    // A start within the radius: false, flagged, with the axis point written.
    axis = V(9.0f, 9.0f, 9.0f);
    EXPECT_FALSE(Ray(V(0.5f, 0.0f, 3.0f), V(1.0f, 0.0f, 0.0f), 10.0f).Intersect(kCapsule, &hit, &inside, &axis, false));
    EXPECT_TRUE(inside);
    ExpectVec(axis, 0.0f, 0.0f, 3.0f);

    // Length rules: 0 misses, exactly -1 is unbounded, other negative lengths miss, a positive one limits.
    const mVec3 west = V(-1.0f, 0.0f, 0.0f);
    struct Case
    {
        float length;
        float x;
        bool expected;
    } cases[] = {
        {0.0f, 5.0f, false},  {-1.0f, 500.0f, true}, {-2.0f, 5.0f, false},
        {-0.5f, 5.0f, false}, {3.9f, 5.0f, false},   {4.1f, 5.0f, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Ray(V(c.x, 0.0f, 4.0f), west, c.length).Intersect(kCapsule, &hit, &inside, &axis, false), c.expected)
            << "length " << c.length;
    }
}

TEST(mRay, TrianglesKeepTheNearestAndTheLaterOfEqualHits)
{
    // Two front-facing triangles folded along the edge x = 0 on the z = 0 plane.
    const mVec3 p = V(0.0f, -1.0f, 0.0f);
    const mVec3 q = V(0.0f, 1.0f, 0.0f);
    const mTriangle left(V(-1.0f, 0.0f, 0.5f), p, q);
    const mTriangle right(p, V(1.0f, 0.0f, 0.5f), q);
    const mRay down = Ray(V(0.0f, 0.0f, 5.0f), V(0.0f, 0.0f, -1.0f), 10.0f);

    mRayTriHit hit;
    const mTriangle leftFirst[] = {left, right};
    ASSERT_TRUE(down.Intersect(leftFirst, 2, false, &hit));
    EXPECT_EQ(hit.t, 5.0f);
    EXPECT_LT(hit.normal.x, 0.0f); // right's normal leans to -x
    EXPECT_EQ(hit.index, 0);
    const mTriangle rightFirst[] = {right, left};
    ASSERT_TRUE(down.Intersect(rightFirst, 2, false, &hit));
    EXPECT_GT(hit.normal.x, 0.0f);

    // The same through an index list: index is the position of the later triangle's first index.
    const mVec3 verts[] = {V(-1.0f, 0.0f, 0.5f), p, q, V(1.0f, 0.0f, 0.5f)};
    const unsigned short indices[] = {0, 1, 2, 1, 3, 2};
    ASSERT_TRUE(down.Intersect(verts, indices, 2, false, &hit));
    EXPECT_EQ(hit.index, 3);
    EXPECT_LT(hit.normal.x, 0.0f);
    EXPECT_NEAR(hit.normal.Dot(hit.normal), 1.0f, 1e-6f);

    // The nearest of a stack wins whatever the order.
    const mTriangle low(V(-5.0f, -5.0f, 1.0f), V(5.0f, -5.0f, 1.0f), V(0.0f, 5.0f, 1.0f));
    const mTriangle high(V(-5.0f, -5.0f, 3.0f), V(5.0f, -5.0f, 3.0f), V(0.0f, 5.0f, 3.0f));
    const mTriangle stack[] = {low, high, low};
    ASSERT_TRUE(down.Intersect(stack, 3, false, &hit));
    EXPECT_EQ(hit.t, 2.0f);
    ExpectVec(hit.point, 0.0f, 0.0f, 3.0f);
    ExpectVec(hit.normal, 0.0f, 0.0f, 1.0f);
}

TEST(mRay, TriangleFacesWeightsAndLengths)
{
    const mTriangle tri(V(0.0f, 0.0f, 0.0f), V(4.0f, 0.0f, 0.0f), V(0.0f, 4.0f, 0.0f));
    const mVec3 down = V(0.0f, 0.0f, -1.0f);
    const mVec3 upDir = V(0.0f, 0.0f, 1.0f);
    mRayTriHit hit;

    // Weights of the second and third corner.
    ASSERT_TRUE(Ray(V(1.0f, 2.0f, 3.0f), down, 10.0f).Intersect(&tri, 1, false, &hit));
    EXPECT_FLOAT_EQ(hit.u, 0.25f);
    EXPECT_FLOAT_EQ(hit.v, 0.5f);
    EXPECT_EQ(hit.t, 3.0f);

    // Through the corners: u + v is 0 at c0 and 1 at c1 and c2.
    const struct
    {
        mVec3 at;
        float sum;
    } corners[] = {{tri.c0, 0.0f}, {tri.c1, 1.0f}, {tri.c2, 1.0f}};
    for (const auto& c : corners) {
        ASSERT_TRUE(Ray(V(c.at.x, c.at.y, 3.0f), down, 10.0f).Intersect(&tri, 1, false, &hit));
        EXPECT_NEAR(hit.u + hit.v, c.sum, 1e-6f);
    }

    // From behind: a miss unless back faces are wanted; the normal stays the triangle's own.
    EXPECT_FALSE(Ray(V(1.0f, 1.0f, -3.0f), upDir, 10.0f).Intersect(&tri, 1, false, &hit));
    ASSERT_TRUE(Ray(V(1.0f, 1.0f, -3.0f), upDir, 10.0f).Intersect(&tri, 1, true, &hit));
    EXPECT_EQ(hit.t, 3.0f);
    ExpectVec(hit.normal, 0.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(hit.u, 0.25f);
    EXPECT_FLOAT_EQ(hit.v, 0.25f);

    // Lengths: a positive one limits, 0 only hits at t = 0, a negative one reaches 1,000,000.
    EXPECT_FALSE(Ray(V(1.0f, 1.0f, 3.0f), down, 2.9f).Intersect(&tri, 1, false, &hit));
    EXPECT_EQ(hit.t, 2.9f);
    EXPECT_FALSE(Ray(V(1.0f, 1.0f, 3.0f), down, 0.0f).Intersect(&tri, 1, false, &hit));
    ASSERT_TRUE(Ray(V(1.0f, 1.0f, 0.0f), down, 0.0f).Intersect(&tri, 1, false, &hit));
    EXPECT_EQ(hit.t, 0.0f);
    ASSERT_TRUE(Ray(V(1.0f, 1.0f, 9000.0f), down, -1.0f).Intersect(&tri, 1, false, &hit));
    EXPECT_EQ(hit.t, 9000.0f);
    EXPECT_FALSE(Ray(V(1.0f, 1.0f, 2000000.0f), down, -1.0f).Intersect(&tri, 1, false, &hit));

    // Edge-on: rejected.
    EXPECT_FALSE(Ray(V(-1.0f, 1.0f, 0.0f), V(1.0f, 0.0f, 0.0f), 10.0f).Intersect(&tri, 1, true, &hit));
}

// The prepared box test must answer exactly as the ray's own: boxes far from the ray, boxes whose faces pass
// through the ray's points or its end (where the quick test must hand over), parallel and nearly parallel
// directions, every kind of length, and coordinates too large, too small or not numbers.
TEST(mRay, PreparedBoxTestAnswersAsTheExactTest)
{
    std::mt19937 rng(130);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    auto vec = [&](float scale) { return V(scale * unit(rng), scale * unit(rng), scale * unit(rng)); };
    auto nudge = [&](float v) {
        const int steps = static_cast<int>(rng() % 5) - 2;
        for (int i = 0; i < std::abs(steps); ++i) {
            v = std::nextafter(v, steps > 0 ? INFINITY : -INFINITY);
        }
        return v;
    };
    const float scales[] = {1.0f, 100.0f, 3000.0f, 1.0e-20f};
    const float lengths[] = {-1.0f, 0.0f, 1.0f, 50.0f, 5000.0f};
    int checked = 0;
    int mismatches = 0;
    auto check = [&](const mRay& ray, const mRayBoxTest& test, const mBox& box) {
        ++checked;
        if (test.Intersect(box) != ray.Intersect(box) && ++mismatches <= 5) {
            ADD_FAILURE() << "origin " << ray.origin.x << " " << ray.origin.y << " " << ray.origin.z << " dir "
                          << ray.dir.x << " " << ray.dir.y << " " << ray.dir.z << " length " << ray.length << " box "
                          << box.min.x << " " << box.min.y << " " << box.min.z << " / " << box.max.x << " " << box.max.y
                          << " " << box.max.z;
        }
    };
    for (int r = 0; r < 3000; ++r) {
        const float scale = scales[r % 4];
        mVec3 dir = vec(1.0f);
        // Axis-parallel, at the parallel threshold and just past it.
        const int axis = static_cast<int>(rng() % 3);
        switch (r % 7) {
        case 1:
            dir[axis] = 0.0f;
            break;
        case 2:
            dir[axis] = 0.00001f;
            break;
        case 3:
            dir[axis] = -0.0000101f;
            break;
        case 4:
            dir.Set(0.0f, 0.0f, 0.0f);
            dir[axis] = 1.0f;
            break;
        default:
            break;
        }
        if (r % 7 != 0 && r % 7 != 4) {
            dir.Normalize();
        }
        const mRay ray(vec(scale), dir, lengths[r % 5] * scale);
        const mRayBoxTest test(ray);
        for (int k = 0; k < 40; ++k) {
            // A box about a point on the ray (or past its end), with one or two faces moved onto the point.
            const float t = (k % 4 == 0 ? ray.length : scale * 2.0f * unit(rng));
            const mVec3 on(ray.origin.x + dir.x * t, ray.origin.y + dir.y * t, ray.origin.z + dir.z * t);
            mBox box(on, on);
            const mVec3 size = vec(scale);
            for (int i = 0; i < 3; ++i) {
                box.min[i] = on[i] - std::fabs(size[i]);
                box.max[i] = on[i] + std::fabs(size[i]);
            }
            const int face = static_cast<int>(rng() % 6);
            (face < 3 ? box.min[face] : box.max[face - 3]) = nudge(on[face % 3]);
            if (k % 3 == 0) {
                const int other = (face + 1) % 6;
                (other < 3 ? box.min[other] : box.max[other - 3]) = nudge(on[other % 3]);
            }
            check(ray, test, box);
            // The same box far away, and swollen around the origin.
            mBox moved = box;
            moved.min[axis] += 4.0f * scale;
            moved.max[axis] += 4.0f * scale;
            check(ray, test, moved);
            // A face through the origin: the inside test's boundary.
            mBox atOrigin = box;
            atOrigin.max[axis] = nudge(ray.origin[axis]);
            check(ray, test, atOrigin);
        }
    }
    // Coordinates the quick test leaves to the exact one, and empty boxes.
    const mRay ray(V(-5.0f, -5.0f, -2.0f), Unit(1.0f, 1.0f, 0.5f), 100.0f);
    const mRayBoxTest test(ray);
    const float special[] = {1.0e29f, 1.0e31f, 3.0e38f, INFINITY, -INFINITY, NAN, 1.0e-40f, 0.0f};
    for (float a : special) {
        for (float b : special) {
            check(ray, test, mBox(V(a, -1.0f, -1.0f), V(b, 1.0f, 1.0f)));
            check(ray, test, mBox(V(-1.0f, -1.0f, a), V(1.0f, 1.0f, b)));
        }
    }
    mBox empty(V(0.0f, 0.0f, 0.0f), V(0.0f, 0.0f, 0.0f));
    empty.SetEmpty();
    check(ray, test, empty);
    // Rays the quick test never takes: NaN direction or length, a zero direction.
    for (const mRay& odd :
         {mRay(V(0.0f, 0.0f, 0.0f), V(NAN, 0.0f, 0.0f), 10.0f), mRay(V(-2.0f, 0.5f, 0.5f), V(1.0f, 0.0f, 0.0f), NAN),
          mRay(V(-2.0f, 0.5f, 0.5f), V(0.0f, 0.0f, 0.0f), 10.0f)}) {
        check(odd, mRayBoxTest(odd), kBox);
        check(odd, mRayBoxTest(odd), mBox(V(-3.0f, 0.0f, 0.0f), V(1.0f, 1.0f, 1.0f)));
    }
    // A shorter length on the same ray, as a cast's hit sets it.
    mRayBoxTest shortened(ray);
    shortened.SetLength(5.0f);
    mRay shorter = ray;
    shorter.length = 5.0f;
    for (float x : {-2.0f, -1.0f, 0.0f, nudge(-0.8f), 2.0f}) {
        check(shorter, shortened, mBox(V(x, x, -1.0f), V(x + 1.0f, x + 1.0f, 1.0f)));
    }
    EXPECT_EQ(mismatches, 0) << "of " << checked;
}
