#include "math/mBox.h"
#include "math/mCapsule.h"
#include "math/mCollide.h"
#include "math/mSphere.h"
#include "math/mTriangle.h"

#include "mGeometryTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace geomtest;

namespace {

mCollideInfo Move(const mVec3& start, const mVec3& end)
{
    mCollideInfo m;
    m.Set(start, end);
    return m;
}

// The sphere at the start of a move.
mSphere At(const mVec3& c, float r)
{
    return mSphere(c, r);
}

const mCapsule kCapsule(V(0.0f, 0.0f, 0.0f), V(0.0f, 0.0f, 10.0f), 1.0f);

mTriangle Flat(unsigned int flags = mTriangle::kFlagsAll)
{
    return mTriangle(V(0.0f, 0.0f, 0.0f, 10.0f), V(4.0f, 0.0f, 0.0f, 11.0f), V(0.0f, 4.0f, 0.0f, 12.0f), flags);
}

} // namespace

TEST(mCollideInfo, SetDerivesDirectionAndLength)
{
    const mCollideInfo m = Move(V(1.0f, 2.0f, 3.0f), V(4.0f, 6.0f, 3.0f));
    ExpectVec(m.dir, 0.6f, 0.8f, 0.0f);
    EXPECT_EQ(m.length, 5.0f);
    const mCollideInfo still = Move(V(1.0f, 2.0f, 3.0f), V(1.0f, 2.0f, 3.0f));
    ExpectVec(still.dir, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(still.length, 0.0f);
}

TEST(mSphereSweep, HeadOnApproachHitsAtTheRightMoment)
{
    const mSphere other(V(0.0f, 0.0f, 0.0f), 1.0f);
    const mSphere s = At(V(10.0f, 0.0f, 0.0f), 1.0f);
    mCollideHit hit;
    Poison(&hit);
    ASSERT_TRUE(s.Collide(Move(V(10.0f, 0.0f, 0.0f), V(-10.0f, 0.0f, 0.0f)), other, &hit));
    EXPECT_FALSE(hit.embedded);
    EXPECT_NEAR(hit.distance, 8.0f, 1e-5f); // t = 0.4 of a 20-unit move
    ExpectVec(hit.sphere.GetCenter(), 2.0f, 0.0f, 0.0f);
    ExpectVec(hit.normal, 1.0f, 0.0f, 0.0f);
    ExpectVec(hit.point, 1.0f, 0.0f, 0.0f);

    // A 5-unit move ends before contact (t = 1.6): false, record untouched.
    Poison(&hit);
    EXPECT_FALSE(s.Collide(Move(V(10.0f, 0.0f, 0.0f), V(5.0f, 0.0f, 0.0f)), other, &hit));
    EXPECT_TRUE(IsPoisoned(hit));
}

TEST(mSphereSweep, OverlappingSpheresAreEmbeddedOnlyWhileApproaching)
{
    const mSphere other(V(0.0f, 0.0f, 0.0f), 1.0f);
    const mSphere s = At(V(1.5f, 0.0f, 0.0f), 1.0f);
    mCollideHit hit;
    ASSERT_TRUE(s.Collide(Move(V(1.5f, 0.0f, 0.0f), V(-3.0f, 0.0f, 0.0f)), other, &hit));
    EXPECT_TRUE(hit.embedded);
    EXPECT_EQ(hit.distance, 0.0f);
    ExpectVec(hit.sphere.GetCenter(), 1.5f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(hit.sphere.GetRadius(), 1.0f);
    ExpectVec(hit.normal, 1.0f, 0.0f, 0.0f);
    ExpectVec(hit.point, 1.0f, 0.0f, 0.0f);

    Poison(&hit);
    EXPECT_FALSE(s.Collide(Move(V(1.5f, 0.0f, 0.0f), V(5.0f, 0.0f, 0.0f)), other, &hit));
    EXPECT_FALSE(s.Collide(Move(V(1.5f, 0.0f, 0.0f), V(1.5f, 5.0f, 0.0f)), other, &hit)); // sideways
    EXPECT_TRUE(IsPoisoned(hit));
}

TEST(mSphereSweep, Capsule)
{
    mCollideHit hit;
    // From the side: the grown capsule is met after 8 of 20 units.
    ASSERT_TRUE(
        At(V(10.0f, 0.0f, 5.0f), 1.0f).Collide(Move(V(10.0f, 0.0f, 5.0f), V(-10.0f, 0.0f, 5.0f)), kCapsule, &hit));
    EXPECT_FALSE(hit.embedded);
    EXPECT_NEAR(hit.distance, 8.0f, 1e-5f);
    ExpectVec(hit.sphere.GetCenter(), 2.0f, 0.0f, 5.0f);
    ExpectVec(hit.point, 1.0f, 0.0f, 5.0f);
    ExpectVec(hit.normal, 1.0f, 0.0f, 0.0f);

    // Starting inside the grown capsule but outside the capsule: embedded, pushed away from the axis.
    ASSERT_TRUE(At(V(1.5f, 0.0f, 5.0f), 1.0f).Collide(Move(V(1.5f, 0.0f, 5.0f), V(-3.0f, 0.0f, 5.0f)), kCapsule, &hit));
    EXPECT_TRUE(hit.embedded);
    EXPECT_EQ(hit.distance, 0.0f);
    ExpectVec(hit.normal, 1.0f, 0.0f, 0.0f);
    ExpectVec(hit.point, 0.5f, 0.0f, 5.0f);
    EXPECT_EQ(hit.sphere.GetRadius(), 1.0f);

    // A centre inside the capsule itself, or a move that passes by: false, record untouched.
    Poison(&hit);
    EXPECT_FALSE(
        At(V(0.5f, 0.0f, 5.0f), 1.0f).Collide(Move(V(0.5f, 0.0f, 5.0f), V(-3.0f, 0.0f, 5.0f)), kCapsule, &hit));
    EXPECT_FALSE(
        At(V(10.0f, 5.0f, 5.0f), 1.0f).Collide(Move(V(10.0f, 5.0f, 5.0f), V(-10.0f, 5.0f, 5.0f)), kCapsule, &hit));
    EXPECT_TRUE(IsPoisoned(hit));
}

TEST(mSphereSweep, BoxFaces)
{
    const mBox box(V(0.0f, 0.0f, 0.0f), V(2.0f, 2.0f, 2.0f));
    mCollideHit hit;

    // Resting on the top face and moving sideways: embedded contact on that face.
    ASSERT_TRUE(At(V(1.0f, 1.0f, 3.0f), 1.0f).Collide(Move(V(1.0f, 1.0f, 3.0f), V(6.0f, 1.0f, 3.0f)), box, &hit));
    EXPECT_TRUE(hit.embedded);
    EXPECT_EQ(hit.distance, 0.0f);
    ExpectVec(hit.point, 1.0f, 1.0f, 2.0f);
    ExpectVec(hit.normal, 0.0f, 0.0f, 1.0f);

    // Dropping onto it from above.
    ASSERT_TRUE(At(V(1.0f, 1.0f, 10.0f), 1.0f).Collide(Move(V(1.0f, 1.0f, 10.0f), V(1.0f, 1.0f, -10.0f)), box, &hit));
    EXPECT_FALSE(hit.embedded);
    EXPECT_FLOAT_EQ(hit.distance, 7.0f);
    ExpectVec(hit.sphere.GetCenter(), 1.0f, 1.0f, 3.0f);
    ExpectVec(hit.point, 1.0f, 1.0f, 2.0f);
    ExpectVec(hit.normal, 0.0f, 0.0f, 1.0f, 0.0f);

    // A miss: distance is the move's length and the contact is not embedded.
    Poison(&hit);
    EXPECT_FALSE(
        At(V(10.0f, 10.0f, 10.0f), 1.0f).Collide(Move(V(10.0f, 10.0f, 10.0f), V(15.0f, 10.0f, 10.0f)), box, &hit));
    EXPECT_EQ(hit.distance, 5.0f);
    EXPECT_FALSE(hit.embedded);
}

TEST(mSphereSweep, BoxEdgesAndCornersKeepTheNearest)
{
    const mBox unit(V(0.0f, 0.0f, 0.0f, 3.0f), V(1.0f, 1.0f, 1.0f, 4.0f));
    const float root2 = std::sqrt(2.0f);
    const float root3 = std::sqrt(3.0f);
    mCollideHit hit;

    // Along the diagonal onto corner 7.
    const mVec3 start = V(3.0f, 3.0f, 3.0f);
    ASSERT_TRUE(At(start, 0.5f).Collide(Move(start, V(-3.0f, -3.0f, -3.0f)), unit, &hit));
    EXPECT_FALSE(hit.embedded);
    EXPECT_NEAR(hit.distance, 2.0f * root3 - 0.5f, 1e-5f);
    ExpectVec(hit.point, 1.0f, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(hit.point.w, 4.0f); // the corner with all four words
    ExpectVec(hit.normal, 1.0f / root3, 1.0f / root3, 1.0f / root3);
    const float c = 3.0f - hit.distance / root3;
    ExpectVec(hit.sphere.GetCenter(), c, c, c);

    // Past the vertical edge x = 1, y = 1.
    const mVec3 side = V(3.0f, 3.0f, 0.5f);
    ASSERT_TRUE(At(side, 0.5f).Collide(Move(side, V(-3.0f, -3.0f, 0.5f)), unit, &hit));
    EXPECT_FALSE(hit.embedded);
    EXPECT_NEAR(hit.distance, 2.0f * root2 - 0.5f, 1e-5f);
    ExpectVec(hit.point, 1.0f, 1.0f, 0.5f);
    ExpectVec(hit.normal, 1.0f / root2, 1.0f / root2, 0.0f);

    // A centre inside the box with a corner inside the sphere: no face applies, and the corner gives a contact
    // at distance 0 that is not flagged embedded.
    const mSphere around(V(0.9f, 0.9f, 0.9f), 0.5f);
    ASSERT_TRUE(around.Collide(Move(V(0.9f, 0.9f, 0.9f), V(5.0f, 0.9f, 0.9f)), unit, &hit));
    EXPECT_FALSE(hit.embedded);
    EXPECT_EQ(hit.distance, 0.0f);
    ExpectVec(hit.point, 1.0f, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(hit.point.w, 4.0f);
    ExpectVec(hit.normal, -1.0f / root3, -1.0f / root3, -1.0f / root3);
}

TEST(mSphereSweep, TriangleFaceAndApproachRules)
{
    const mTriangle tri = Flat();
    mTriangle::mTriColPos pos = mTriangle::kDegenerate;
    mCollideHit hit;

    ASSERT_TRUE(
        At(V(1.0f, 1.0f, 5.0f), 1.0f).Collide(Move(V(1.0f, 1.0f, 5.0f), V(1.0f, 1.0f, -5.0f)), tri, &hit, &pos));
    EXPECT_EQ(pos, mTriangle::kFace);
    EXPECT_FALSE(hit.embedded);
    EXPECT_FLOAT_EQ(hit.distance, 4.0f);
    ExpectVec(hit.sphere.GetCenter(), 1.0f, 1.0f, 1.0f);
    ExpectVec(hit.point, 1.0f, 1.0f, 0.0f);
    ExpectVec(hit.normal, 0.0f, 0.0f, 1.0f);

    // Resting on the face: embedded.
    ASSERT_TRUE(
        At(V(1.0f, 1.0f, 1.0f), 1.0f).Collide(Move(V(1.0f, 1.0f, 1.0f), V(1.0f, 1.0f, -4.0f)), tri, &hit, &pos));
    EXPECT_TRUE(hit.embedded);
    EXPECT_EQ(pos, mTriangle::kFace);
    EXPECT_EQ(hit.distance, 0.0f);

    // Nearly parallel (dir . n = -0.00005), towards the back, or away from the front: false even when touching.
    mCollideInfo skim = Move(V(1.0f, 1.0f, 1.0f), V(6.0f, 1.0f, 1.0f));
    skim.dir.Set(std::sqrt(1.0f - 0.00005f * 0.00005f), 0.0f, -0.00005f);
    Poison(&hit);
    EXPECT_FALSE(At(V(1.0f, 1.0f, 1.0f), 1.0f).Collide(skim, tri, &hit, &pos));
    EXPECT_FALSE(
        At(V(1.0f, 1.0f, -5.0f), 1.0f).Collide(Move(V(1.0f, 1.0f, -5.0f), V(1.0f, 1.0f, 5.0f)), tri, &hit, &pos));
    EXPECT_FALSE(
        At(V(1.0f, 1.0f, 1.0f), 1.0f).Collide(Move(V(1.0f, 1.0f, 1.0f), V(1.0f, 1.0f, 5.0f)), tri, &hit, &pos));
    EXPECT_TRUE(IsPoisoned(hit));
}

TEST(mSphereSweep, TriangleEdgesAndCornersFollowTheFlags)
{
    // Falling past edge c0-c1, outside the face.
    const mVec3 start = V(2.0f, -0.6f, 5.0f);
    const mCollideInfo fall = Move(start, V(2.0f, -0.6f, -5.0f));
    mTriangle::mTriColPos pos = mTriangle::kFace;
    mCollideHit hit;

    ASSERT_TRUE(At(start, 1.0f).Collide(fall, Flat(), &hit, &pos));
    EXPECT_EQ(pos, mTriangle::kEdge01);
    EXPECT_FALSE(hit.embedded);
    EXPECT_NEAR(hit.distance, 4.2f, 1e-5f);
    ExpectVec(hit.point, 2.0f, 0.0f, 0.0f);
    ExpectVec(hit.normal, 0.0f, -0.6f, 0.8f);

    // With flags 0 only the face counts: false, and the distance is left as it was.
    Poison(&hit);
    const float before = hit.distance;
    EXPECT_FALSE(At(start, 1.0f).Collide(fall, Flat(0), &hit, &pos));
    EXPECT_EQ(std::memcmp(&hit.distance, &before, sizeof(float)), 0);
    EXPECT_FALSE(hit.embedded);

    // Corners alone: the corner phase runs without any edge flag.
    struct Case
    {
        unsigned int flags;
        mVec3 start;
        mTriangle::mTriColPos expected;
        bool hits;
    } cases[] = {
        {mTriangle::kFlagCorner0, V(-0.6f, -0.6f, 5.0f), mTriangle::kCorner0, true},
        {mTriangle::kFlagCorner2, V(-0.6f, 4.6f, 5.0f), mTriangle::kCorner2, true},
        {mTriangle::kFlagCorner0, V(-0.6f, 4.6f, 5.0f), mTriangle::kFace, false},
        {mTriangle::kFlagEdge01, V(-0.6f, -0.6f, 5.0f), mTriangle::kFace, false},
    };
    for (const Case& c : cases) {
        pos = mTriangle::kFace;
        const mTriangle tri = Flat(c.flags);
        const bool hits = At(c.start, 1.0f).Collide(Move(c.start, V(c.start.x, c.start.y, -5.0f)), tri, &hit, &pos);
        EXPECT_EQ(hits, c.hits) << "flags " << c.flags;
        if (hits) {
            EXPECT_EQ(pos, c.expected);
            EXPECT_NEAR(hit.distance, 5.0f - std::sqrt(0.28f), 1e-5f);
            const mVec3& corner = tri.GetCorner(c.expected == mTriangle::kCorner0 ? 0 : 2);
            ExpectVec(hit.point, corner, 0.0f);
            EXPECT_EQ(hit.point.w, corner.w);
            EXPECT_NEAR(hit.normal.Dot(hit.normal), 1.0f, 1e-5f);
        }
    }
}

TEST(mSphereEmbedded, SphereAndCapsule)
{
    const mSphere other(V(0.0f, 0.0f, 0.0f), 1.0f);
    mCollideHit hit;
    ASSERT_TRUE(mSphere(V(1.5f, 0.0f, 0.0f), 1.0f).CalcEmbeddedContact(other, &hit));
    EXPECT_TRUE(hit.embedded);
    EXPECT_FLOAT_EQ(hit.distance, 0.5f);
    ExpectVec(hit.normal, 1.0f, 0.0f, 0.0f);
    ExpectVec(hit.point, 1.0f, 0.0f, 0.0f); // on the other sphere's surface
    EXPECT_EQ(hit.sphere.GetRadius(), 1.0f);

    // Coincident centres: a zero normal, the full depth.
    ASSERT_TRUE(mSphere(V(0.0f, 0.0f, 0.0f), 1.0f).CalcEmbeddedContact(other, &hit));
    ExpectVec(hit.normal, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(hit.distance, 2.0f);

    // Just touching is not overlapping.
    Poison(&hit);
    EXPECT_FALSE(mSphere(V(2.0f, 0.0f, 0.0f), 1.0f).CalcEmbeddedContact(other, &hit));
    EXPECT_TRUE(IsPoisoned(hit));

    ASSERT_TRUE(mSphere(V(1.5f, 0.0f, 5.0f), 1.0f).CalcEmbeddedContact(kCapsule, &hit));
    EXPECT_TRUE(hit.embedded);
    EXPECT_FLOAT_EQ(hit.distance, 0.5f);
    ExpectVec(hit.normal, 1.0f, 0.0f, 0.0f);
    ExpectVec(hit.point, 0.5f, 0.0f, 5.0f); // on this sphere's surface
    // Beyond an end, measured from the end point.
    ASSERT_TRUE(mSphere(V(0.0f, 0.0f, 11.5f), 1.0f).CalcEmbeddedContact(kCapsule, &hit));
    ExpectVec(hit.normal, 0.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(hit.distance, 0.5f);
    EXPECT_FALSE(mSphere(V(1.5f, 0.0f, 12.0f), 1.0f).CalcEmbeddedContact(kCapsule, &hit));
}

TEST(mSphereEmbedded, BoxFromOutsideOnly)
{
    const mBox box(V(0.0f, 0.0f, 0.0f), V(2.0f, 2.0f, 2.0f));
    mCollideHit hit;
    ASSERT_TRUE(mSphere(V(1.0f, 1.0f, 2.5f), 1.0f).CalcEmbeddedContact(box, &hit));
    EXPECT_TRUE(hit.embedded);
    EXPECT_FLOAT_EQ(hit.distance, 0.5f);
    ExpectVec(hit.normal, 0.0f, 0.0f, 1.0f);
    ExpectVec(hit.point, 1.0f, 1.0f, 2.0f);

    // Off an edge: the closest point is clamped into the box.
    ASSERT_TRUE(mSphere(V(2.5f, 1.0f, 2.5f), 1.0f).CalcEmbeddedContact(box, &hit));
    ExpectVec(hit.point, 2.0f, 1.0f, 2.0f);
    EXPECT_NEAR(hit.distance, 1.0f - std::sqrt(0.5f), 1e-6f);
    ExpectVec(hit.normal, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f));

    // A centre inside the box gives no contact.
    EXPECT_FALSE(mSphere(V(1.0f, 1.0f, 1.5f), 1.0f).CalcEmbeddedContact(box, &hit));
    EXPECT_FALSE(hit.embedded);
}

TEST(mSphereEmbedded, TriangleFromTheFront)
{
    mCollideHit hit;
    mTriangle::mTriColPos pos = mTriangle::kFace;

    ASSERT_TRUE(mSphere(V(2.0f, -0.5f, 0.5f), 1.0f).CalcEmbeddedContact(Flat(), &hit, &pos));
    EXPECT_EQ(pos, mTriangle::kEdge01);
    ExpectVec(hit.point, 2.0f, 0.0f, 0.0f);
    EXPECT_NEAR(hit.distance, 1.0f - std::sqrt(0.5f), 1e-6f);
    ExpectVec(hit.normal, 0.0f, -std::sqrt(0.5f), std::sqrt(0.5f));

    // The same sphere with that edge disallowed: false, but pos names the edge.
    pos = mTriangle::kFace;
    EXPECT_FALSE(mSphere(V(2.0f, -0.5f, 0.5f), 1.0f).CalcEmbeddedContact(Flat(0), &hit, &pos));
    EXPECT_EQ(pos, mTriangle::kEdge01);

    // Behind the plane: false with the record and pos untouched.
    Poison(&hit);
    pos = mTriangle::kCorner2;
    EXPECT_FALSE(mSphere(V(1.0f, 1.0f, -0.5f), 1.0f).CalcEmbeddedContact(Flat(), &hit, &pos));
    EXPECT_TRUE(IsPoisoned(hit));
    EXPECT_EQ(pos, mTriangle::kCorner2);

    // Over the face.
    ASSERT_TRUE(mSphere(V(1.0f, 1.0f, 0.25f), 1.0f).CalcEmbeddedContact(Flat(), &hit, &pos));
    EXPECT_EQ(pos, mTriangle::kFace);
    EXPECT_FLOAT_EQ(hit.distance, 0.75f);
    ExpectVec(hit.normal, 0.0f, 0.0f, 1.0f);
}
