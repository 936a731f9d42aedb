#include "math/mBox.h"
#include "math/mCapsule.h"

#include <gtest/gtest.h>

#include <cmath>

// Against the formulas worked in double precision: a cylinder of length 2h and one solid sphere of the radius
// share the mass by their volumes.
TEST(mCapsule, MassPropertiesOfTheCylinderAndOneSphere)
{
    const struct
    {
        float radius;
        float halfLength;
        float mass;
    } cases[] = {{1.0f, 1.0f, 1.0f}, {0.5f, 2.0f, 10.0f}, {2.0f, 0.0f, 3.0f}, {0.25f, 0.75f, 80.0f}};
    for (const auto& c : cases) {
        const double pi = 3.14159265358979323846;
        const double r = c.radius;
        const double length = 2.0 * c.halfLength;
        const double cylinder = length * pi * r * r;
        const double sphere = 4.0 / 3.0 * pi * r * r * r;
        const double mc = c.mass * cylinder / (cylinder + sphere);
        const double ms = c.mass * sphere / (cylinder + sphere);
        const double across = mc * (3.0 * r * r + length * length) / 12.0 + 0.4 * ms * r * r;
        const double axial = 0.5 * mc * r * r + 0.4 * ms * r * r;

        EXPECT_NEAR(mCapsule::Volume(c.radius, c.halfLength), cylinder + sphere, 1e-6 * (cylinder + sphere));
        mVec3 inertia;
        mCapsule::GetInertia(c.radius, c.halfLength, c.mass, &inertia);
        EXPECT_NEAR(inertia.x, across, 1e-6 * across) << c.radius << " " << c.halfLength;
        EXPECT_EQ(inertia.y, inertia.x);
        EXPECT_NEAR(inertia.z, axial, 1e-6 * axial) << c.radius << " " << c.halfLength;
    }
}

// A capsule of no volume has no share of the mass to give its parts: zero moments, not zero over zero.
TEST(mCapsule, NoVolumeHasNoInertia)
{
    for (const float halfLength : {0.0f, 1.5f}) {
        mVec3 inertia(7.0f, 7.0f, 7.0f);
        mCapsule::GetInertia(0.0f, halfLength, 5.0f, &inertia);
        EXPECT_EQ(inertia.x, 0.0f);
        EXPECT_EQ(inertia.y, 0.0f);
        EXPECT_EQ(inertia.z, 0.0f);
        EXPECT_EQ(mCapsule::Volume(0.0f, halfLength), 0.0f);
    }
}

// The box holds the core grown by the radius whichever way the core runs.
TEST(mCapsule, BoxHoldsTheCoreGrownByTheRadius)
{
    const struct
    {
        mVec3 a;
        mVec3 b;
        float radius;
        mVec3 min;
        mVec3 max;
    } cases[] = {
        {mVec3(0, 0, -1), mVec3(0, 0, 1), 0.5f, mVec3(-0.5f, -0.5f, -1.5f), mVec3(0.5f, 0.5f, 1.5f)},
        {mVec3(2, -1, 3), mVec3(-1, 4, 0), 1.0f, mVec3(-2, -2, -1), mVec3(3, 5, 4)},
        {mVec3(1, 1, 1), mVec3(1, 1, 1), 0.0f, mVec3(1, 1, 1), mVec3(1, 1, 1)},
    };
    for (const auto& c : cases) {
        mBox box;
        mCapsule(c.a, c.b, c.radius).GetAABB(&box);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(box.min[i], c.min[i]) << i;
            EXPECT_EQ(box.max[i], c.max[i]) << i;
        }
    }
}
