// Bad input to the geometric tests: NaN coordinates, zero directions and degenerate triangles give a miss,
// never a hit and never a crash. Each scenario is a hit with its baseline parameters; then every parameter
// in turn is replaced by NaN.

#include "math/mBox.h"
#include "math/mCapsule.h"
#include "math/mCollide.h"
#include "math/mFrustum.h"
#include "math/mPlane.h"
#include "math/mRay.h"
#include "math/mSphere.h"
#include "math/mTriangle.h"

#include "mGeometryTestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace geomtest;

namespace {

using Params = std::vector<float>;

// Reads three floats starting at i without a bounds check, so i + 2 must be a valid index.
mVec3 At(const Params& p, int i)
{
    return V(p[i], p[i + 1], p[i + 2]);
}

mRay RayAt(const Params& p)
{
    return mRay(At(p, 0), At(p, 3), p[6]);
}

// Skips index 3, the radius. SphereAt reads the same start from 0-2, so sphere and move agree on
// the centre, and a NaN there reaches both.
mCollideInfo MoveFrom(const Params& p)
{
    mCollideInfo m;
    m.Set(At(p, 0), At(p, 4));
    return m;
}

mSphere SphereAt(const Params& p)
{
    return mSphere(At(p, 0), p[3]);
}

// The hits function builds its shapes afresh from the parameters it is given, so a value replaced
// in the list reaches the geometry call. Each entry of base becomes one NaN trial; constants
// written inside the function are not varied.
struct Scenario
{
    const char* name;
    Params base;
    std::function<bool(const Params&)> hits;
};

// Ray parameters 0-6: origin, dir, length. Sweep parameters 0-6: centre, radius, end.
const Params kRayDown = {1.0f, 1.0f, 3.0f, 0.0f, 0.0f, -1.0f, 10.0f};
const Params kRayEast = {-3.0f, 1.0f, 0.5f, 1.0f, 0.0f, 0.0f, 10.0f};
// A sphere of radius 1 falls from z = 5 to z = -5 above the point (1, 1).
const Params kDrop = {1.0f, 1.0f, 5.0f, 1.0f, 1.0f, 1.0f, -5.0f};

// The first list is taken by value, so the shared constants stay as they are. The second list's
// indices shift by the first one's length: a shape starts at 7 after a ray or sweep, and at 4
// after a resting sphere.
Params Join(Params a, const Params& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<Scenario> Scenarios()
{
    // The sphere's top is at z = -1 + 1.5 = 0.5, so kRayDown, starting at z = 3, meets it after
    // 2.5 of its 10 units.
    const Params sphere = {1.0f, 1.0f, -1.0f, 1.5f};             // centre, radius
    // kRayEast passes at y = 1, z = 0.5 and enters through the face x = 0 after 3 units.
    const Params box = {0.0f, 0.0f, -2.0f, 2.0f, 2.0f, 2.0f};    // min, max
    // kDrop touches the top face when its centre reaches z = 1, after 4 of its 10 units.
    const Params boxLow = {0.0f, 0.0f, -2.0f, 2.0f, 2.0f, 0.0f}; // top face at z = 0
    const Params capsule = {-1.0f, 1.0f, 0.0f, 4.0f, 1.0f, 0.0f, 0.5f};
    // A right triangle in the plane z = 0. The point (1, 1) used by the ray and the drop is inside
    // it, since 1 + 1 < 4.
    const Params tri = {0.0f, 0.0f, 0.0f, 4.0f, 0.0f, 0.0f, 0.0f, 4.0f, 0.0f};
    // The scenarios below capture this lambda by value because they outlive this function; a
    // captured reference would dangle once it returns.
    auto triAt = [](const Params& p, int i) { return mTriangle(At(p, i), At(p, i + 3), At(p, i + 6)); };
    return {
        {"ray-sphere", Join(kRayDown, sphere),
         [](const Params& p) { return RayAt(p).Intersect(mSphere(At(p, 7), p[10])); }},
        {"ray-sphere from inside", Join({1.0f, 1.0f, -1.0f, 0.0f, 0.0f, -1.0f, 10.0f}, sphere),
         [](const Params& p) { return RayAt(p).Intersect(mSphere(At(p, 7), p[10])); }},
        {"ray-sphere record", Join(kRayDown, sphere),
         [](const Params& p) {
             mRayVolHit hit;
             bool inside;
             return RayAt(p).Intersect(mSphere(At(p, 7), p[10]), &hit, &inside);
         }},
        {"ray-plane", Join(kRayDown, {0.0f, 0.0f, 1.0f, -1.0f}),
         [](const Params& p) {
             mRayVolHit hit;
             return RayAt(p).Intersect(mPlane(At(p, 7), p[10]), &hit, true, true);
         }},
        {"ray-box", Join(kRayEast, box), [](const Params& p) { return RayAt(p).Intersect(mBox(At(p, 7), At(p, 10))); }},
        {"ray-box from inside", Join({1.0f, 1.0f, 0.5f, 1.0f, 0.0f, 0.0f, 10.0f}, box),
         [](const Params& p) { return RayAt(p).Intersect(mBox(At(p, 7), At(p, 10))); }},
        {"ray-box record", Join(kRayEast, box),
         [](const Params& p) {
             mRayVolHit hit;
             bool inside;
             return RayAt(p).Intersect(mBox(At(p, 7), At(p, 10)), &hit, &inside);
         }},
        {"ray-capsule", Join(kRayEast, capsule),
         [](const Params& p) {
             mRayVolHit hit;
             bool inside;
             mVec3 axis;
             return RayAt(p).Intersect(mCapsule(At(p, 7), At(p, 10), p[13]), &hit, &inside, &axis, false);
         }},
        {"ray-capsule end sphere", Join({-3.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 10.0f}, capsule),
         [](const Params& p) {
             // The ray runs straight at (-1, 1, 0) and meets the sphere of radius 0.5 there at x =
             // -1.5, after 1.5 units.
             mRayVolHit hit;
             bool inside;
             mVec3 axis;
             return RayAt(p).Intersect(mCapsule(At(p, 7), At(p, 10), p[13]), &hit, &inside, &axis, false);
         }},
        {"ray-triangles", Join(kRayDown, tri),
         [triAt](const Params& p) {
             const mTriangle t = triAt(p, 7);
             mRayTriHit hit;
             return RayAt(p).Intersect(&t, 1, true, &hit);
         }},
        {"ray-indexed triangles", Join(kRayDown, tri),
         [](const Params& p) {
             const mVec3 verts[] = {At(p, 7), At(p, 10), At(p, 13)};
             const unsigned short indices[] = {0, 1, 2};
             mRayTriHit hit;
             return RayAt(p).Intersect(verts, indices, 1, true, &hit);
         }},
        {"sweep-sphere", Join(kDrop, sphere),
         [](const Params& p) {
             mCollideHit hit;
             return SphereAt(p).Collide(MoveFrom(p), mSphere(At(p, 7), p[10]), &hit);
         }},
        {"sweep-capsule", Join(kDrop, capsule),
         [](const Params& p) {
             mCollideHit hit;
             return SphereAt(p).Collide(MoveFrom(p), mCapsule(At(p, 7), At(p, 10), p[13]), &hit);
         }},
        {"sweep-box face", Join(kDrop, boxLow),
         [](const Params& p) {
             mCollideHit hit;
             return SphereAt(p).Collide(MoveFrom(p), mBox(At(p, 7), At(p, 10)), &hit);
         }},
        {"sweep-box edge", Join({3.0f, 1.0f, 5.0f, 1.0f, 3.0f, 1.0f, -5.0f}, boxLow),
         [](const Params& p) {
             // The centre falls along x = 3, exactly one radius from the box's side at x = 2. The
             // baseline hits only because touching counts, so a smaller radius would break it.
             mCollideHit hit;
             return SphereAt(p).Collide(MoveFrom(p), mBox(At(p, 7), At(p, 10)), &hit);
         }},
        {"sweep-triangle face", Join(kDrop, tri),
         [triAt](const Params& p) {
             mCollideHit hit;
             mTriangle::mTriColPos pos;
             return SphereAt(p).Collide(MoveFrom(p), triAt(p, 7), &hit, &pos);
         }},
        {"sweep-triangle edge", Join({2.0f, -0.6f, 5.0f, 1.0f, 2.0f, -0.6f, -5.0f}, tri),
         [triAt](const Params& p) {
             // The centre is 0.6 outside the edge along y = 0, so the face is not below it.
             // Contact comes at z = sqrt(1 - 0.36) = 0.8.
             mCollideHit hit;
             mTriangle::mTriColPos pos;
             return SphereAt(p).Collide(MoveFrom(p), triAt(p, 7), &hit, &pos);
         }},
        {"embedded-sphere", Join({1.0f, 1.0f, 1.0f, 1.0f}, sphere),
         [](const Params& p) {
             // The centres are 2 apart and the radii add up to 2.5, an overlap of 0.5.
             mCollideHit hit;
             return SphereAt(p).CalcEmbeddedContact(mSphere(At(p, 4), p[7]), &hit);
         }},
        {"embedded-capsule", Join({1.0f, 1.5f, 0.0f, 1.0f}, capsule),
         [](const Params& p) {
             mCollideHit hit;
             return SphereAt(p).CalcEmbeddedContact(mCapsule(At(p, 4), At(p, 7), p[10]), &hit);
         }},
        {"embedded-box", Join({1.0f, 1.0f, 0.5f, 1.0f}, boxLow),
         [](const Params& p) {
             // The centre is 0.5 above the top face with radius 1, so the sphere reaches 0.5 into
             // the box.
             mCollideHit hit;
             return SphereAt(p).CalcEmbeddedContact(mBox(At(p, 4), At(p, 7)), &hit);
         }},
        {"embedded-triangle", Join({1.0f, 1.0f, 0.5f, 1.0f}, tri),
         [triAt](const Params& p) {
             mCollideHit hit;
             mTriangle::mTriColPos pos;
             return SphereAt(p).CalcEmbeddedContact(triAt(p, 4), &hit, &pos);
         }},
        {"box contains sphere", Join({1.0f, 1.0f, 0.5f, 1.0f}, box),
         [](const Params& p) { return mBox(At(p, 4), At(p, 7)).Contains(SphereAt(p)) != mVolume::kApart; }},
        {"sphere contains sphere", Join({1.0f, 1.0f, 0.5f, 1.0f}, sphere),
         [](const Params& p) { return SphereAt(p).Contains(mSphere(At(p, 4), p[7])) != mVolume::kApart; }},
        {"frustum clips sphere",
         {0.0f, 5.0f, 0.0f, 1.0f},
         [](const Params& p) {
             mFrustum f;
             f.SetFOV(90.0f, 60.0f, 1.0f, 100.0f);
             // For Clip a miss is the mask 0. Without NaN the sphere lies wholly inside, so the
             // result is non-zero.
             return f.Clip(SphereAt(p), mFrustum::kMaskRoot) != 0;
         }},
        {"frustum clips box", box,
         [](const Params& p) {
             mFrustum f;
             // A negative near distance is fine for a parallel projection. The volume runs from
             // -10 to 10 on each axis and holds the whole box.
             f.SetOrtho(-10.0f, 10.0f, -10.0f, 10.0f, 10.0f, -10.0f);
             return f.Clip(mBox(At(p, 0), At(p, 3)), mFrustum::kMaskRoot) != 0;
         }},
        {"three planes",
         {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 2.0f, 0.0f, 0.0f, 1.0f, 3.0f},
         [](const Params& p) {
             // The three normals lie along x, y and z, so the planes meet in exactly one point; a
             // NaN in one of the twelve values must take that away.
             mVec3 out;
             return mPlane::Intersection(mPlane(At(p, 0), p[3]), mPlane(At(p, 4), p[7]), mPlane(At(p, 8), p[11]), &out);
         }},
    };
}

} // namespace

TEST(mGeometryBadInput, NaNAnywhereGivesAMiss)
{
    for (const Scenario& s : Scenarios()) {
        // Without a baseline hit the misses below would prove nothing. ASSERT ends the whole test
        // here, so the scenarios after a failing one do not run.
        ASSERT_TRUE(s.hits(s.base)) << s.name << ": the baseline must hit";
        for (size_t i = 0; i < s.base.size(); ++i) {
            // A fresh copy for each index keeps it to one NaN at a time, so a failure names the
            // parameter that slipped through.
            Params p = s.base;
            p[i] = kNaN;
            EXPECT_FALSE(s.hits(p)) << s.name << ": NaN in parameter " << i;
        }
    }
}

TEST(mGeometryBadInput, ZeroDirectionsNeverHit)
{
    const mVec3 zero = V(0.0f, 0.0f, 0.0f);
    const mSphere sphere(V(0.0f, 10.0f, 0.0f), 2.0f);
    const mBox box(V(0.0f, 0.0f, 0.0f), V(2.0f, 2.0f, 2.0f));
    const mCapsule capsule(V(0.0f, 5.0f, 0.0f), V(0.0f, 5.0f, 10.0f), 1.0f);
    const mTriangle tri(V(-5.0f, 8.0f, -5.0f), V(5.0f, 8.0f, -5.0f), V(0.0f, 8.0f, 5.0f));
    const mPlane plane(0.0f, 1.0f, 0.0f, 8.0f);
    // From outside every shape, next to each (origin on the slab lines of the box, in the triangle's plane's
    // projection), with every kind of length.
    const mVec3 origins[] = {V(1.0f, -1.0f, 1.0f), V(0.0f, 0.0f, 5.0f), V(0.0f, 7.0f, 0.0f)};
    // With a zero direction the ray is parallel to every slab of the box. The origin (0, 0, 5)
    // lies on the planes x = 0 and y = 0, where dividing the offset by the direction would be 0 /
    // 0, a NaN. The origin (0, 7, 0) is 1 below the triangle's plane and 1 outside the sphere, so
    // a hit could only come from mishandling the direction.
    for (const mVec3& origin : origins) {
        // Zero and negative lengths are included because, multiplied by a zero direction, they too
        // describe a ray that goes nowhere.
        for (float length : {10.0f, 0.0f, -1.0f, -5.0f}) {
            const mRay ray(origin, zero, length);
            mRayVolHit hit;
            mRayTriHit triHit;
            bool inside;
            mVec3 axis;
            EXPECT_FALSE(ray.Intersect(sphere));
            EXPECT_FALSE(ray.Intersect(sphere, &hit, &inside));
            EXPECT_FALSE(ray.Intersect(plane, &hit, true, true));
            EXPECT_FALSE(ray.Intersect(box)) << origin.x << " " << origin.y << " " << length;
            EXPECT_FALSE(ray.Intersect(box, &hit, &inside));
            EXPECT_FALSE(ray.Intersect(capsule, &hit, &inside, &axis, false));
            EXPECT_FALSE(ray.Intersect(capsule, &hit, &inside, &axis, true));
            EXPECT_FALSE(ray.Intersect(&tri, 1, true, &triHit));
        }
    }

    // A sphere that does not move and touches nothing reports nothing.
    const mSphere still(V(0.0f, 0.0f, 20.0f), 1.0f);
    mCollideInfo move;
    // Start and end are the same point, so the sweep has zero length and no direction to
    // normalise.
    move.Set(still.GetCenter(), still.GetCenter());
    mCollideHit hit;
    mTriangle::mTriColPos pos;
    EXPECT_FALSE(still.Collide(move, sphere, &hit));
    EXPECT_FALSE(still.Collide(move, capsule, &hit));
    EXPECT_FALSE(still.Collide(move, box, &hit));
    EXPECT_FALSE(still.Collide(move, tri, &hit, &pos));
}

TEST(mGeometryBadInput, DegenerateTrianglesNeverHit)
{
    // In each of these the cross product of two edges is zero, for example (2, 0, 0) x (4, 0, 0),
    // so the triangle has no normal to test against.
    const mTriangle degenerate[] = {
        mTriangle(V(0.0f, 0.0f, 0.0f), V(2.0f, 0.0f, 0.0f), V(4.0f, 0.0f, 0.0f)), // collinear
        mTriangle(V(0.0f, 0.0f, 0.0f), V(0.0f, 0.0f, 0.0f), V(4.0f, 0.0f, 0.0f)), // repeated corner
        mTriangle(V(1.0f, 1.0f, 0.0f), V(1.0f, 1.0f, 0.0f), V(1.0f, 1.0f, 0.0f)), // a point
    };
    for (const mTriangle& tri : degenerate) {
        // Rays straight through the segment or point the triangle has collapsed to, from several sides.
        const mVec3 dirs[] = {V(0.0f, 0.0f, -1.0f), V(0.0f, -1.0f, 0.0f), Unit(0.0f, -1.0f, -1.0f)};
        for (const mVec3& d : dirs) {
            mVec3 origin;
            // Starts 5 units back from (1, 0, 0), so the ray of length 10 has that point in its
            // middle. It lies on the first two triangles; the third, the point (1, 1, 0), is met
            // only by the ray along -y.
            origin.AddScaled(V(1.0f, 0.0f, 0.0f), d, -5.0f);
            mRayTriHit hit;
            EXPECT_FALSE(mRay(origin, d, 10.0f).Intersect(&tri, 1, true, &hit));
            // The same corners go through the indexed overload as well, so both ways of passing
            // triangles are covered.
            const mVec3 verts[] = {tri.c0, tri.c1, tri.c2};
            const unsigned short indices[] = {0, 1, 2};
            EXPECT_FALSE(mRay(origin, d, 10.0f).Intersect(verts, indices, 1, true, &hit));
        }

        // Sweeps onto it and spheres around it.
        mTriangle::mTriColPos pos;
        mCollideHit hit;
        // The fall goes straight through the first two triangles and passes the third at distance
        // 1, just touching.
        const mSphere s(V(1.0f, 0.0f, 3.0f), 1.0f);
        mCollideInfo fall;
        fall.Set(s.GetCenter(), V(1.0f, 0.0f, -3.0f));
        EXPECT_FALSE(s.Collide(fall, tri, &hit, &pos));
        // The centre is 0.1 from the first two triangles with radius 1, deep enough to be a
        // contact if they had an area.
        const mSphere around(V(1.0f, 0.0f, 0.1f), 1.0f);
        EXPECT_FALSE(around.CalcEmbeddedContact(tri, &hit, &pos));

        // The nines show that the point is not written for a degenerate triangle, while the flag
        // starts false to show that it is set even then. Callers must look at the return value
        // before using the point.
        mVec3 out = V(9.0f, 9.0f, 9.0f);
        bool flag = false;
        EXPECT_EQ(tri.FindClosestPoint(V(1.0f, 1.0f, 1.0f), V(1.0f, 1.0f, 0.0f), &out, &flag), mTriangle::kDegenerate);
        EXPECT_TRUE(flag);
        ExpectVec(out, 9.0f, 9.0f, 9.0f, 0.0f);
    }
}
