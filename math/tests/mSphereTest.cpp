/*
 * Checks how a sphere stores its centre and radius together in four floats, and how it classifies
 * another sphere as inside, overlapping or apart.
 */
#include "math/mSphere.h"

#include "mGeometryTestUtil.h"

#include <gtest/gtest.h>

using namespace geomtest;

TEST(mSphere, RadiusLivesInTheCentresFourthWord)
{
    // The 99 in the fourth word must not reach the sphere, where that word is the radius. Both the
    // constructor and SetCenter take just x, y and z.
    const mVec3 c = V(1.0f, 2.0f, 3.0f, 99.0f);
    mSphere s(c, 4.0f);
    EXPECT_EQ(static_cast<const void*>(&s.GetCenter()), static_cast<const void*>(&s));
    ExpectVec(s.GetCenter(), 1.0f, 2.0f, 3.0f, 0.0f);
    EXPECT_EQ(s.GetCenter().w, 4.0f);
    EXPECT_EQ(s.GetRadius(), 4.0f);
    EXPECT_EQ(s.GetRadiusSquared(), 16.0f);
    s.SetRadius(0.5f);
    EXPECT_EQ(s.GetCenter().w, 0.5f);
    s.SetCenter(c);
    EXPECT_EQ(s.GetRadius(), 0.5f);
}

TEST(mSphere, ContainsAnotherSphere)
{
    const mSphere big(V(0.0f, 0.0f, 0.0f), 5.0f);
    // Inside needs distance + b's radius <= a's radius: 4 + 1 = 5 passes, 4.5 + 1 does not. Apart
    // needs a distance above the sum of the radii, so 6 still overlaps. Equal spheres and a larger
    // b count as overlapping, even with the same centre.
    struct Case
    {
        mSphere a;
        mSphere b;
        mVolume::mContainment expected;
    } cases[] = {
        {big, mSphere(V(1.0f, 0.0f, 0.0f), 1.0f), mVolume::kInside},
        {big, mSphere(V(4.0f, 0.0f, 0.0f), 1.0f), mVolume::kInside},      // internally tangent
        {big, mSphere(V(4.5f, 0.0f, 0.0f), 1.0f), mVolume::kOverlapping}, // pokes out
        {big, mSphere(V(6.0f, 0.0f, 0.0f), 1.0f), mVolume::kOverlapping}, // externally tangent
        {big, mSphere(V(6.5f, 0.0f, 0.0f), 1.0f), mVolume::kApart},
        {big, big, mVolume::kOverlapping},                          // equal spheres overlap
        {big, mSphere(V(0.0f, 0.0f, 0.0f), 0.0f), mVolume::kApart}, // a point is never contained
        {big, mSphere(V(0.0f, 0.0f, 0.0f), -1.0f), mVolume::kApart},
        {mSphere(V(0.0f, 0.0f, 0.0f), 1.0f), big, mVolume::kOverlapping}, // the larger one inside the smaller
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Contains(c.b), c.expected) << c.b.center.x << " r " << c.b.GetRadius();
    }
}
