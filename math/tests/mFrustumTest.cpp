/*
 * Checks the frustum's setters against its getters, planes and corners, then the masks that Clip
 * returns for spheres and boxes. Two fixed frustums, one perspective and one orthographic, supply
 * numbers that can be worked out by hand. A mask carries one bit per plane already passed plus a
 * root bit, and a result of 0 means the volume is outside. The last test replaces hand-worked
 * masks with random boxes and a corner count made from the frustum's own planes.
 */
#include "math/mBox.h"
#include "math/mFrustum.h"
#include "math/mSphere.h"

#include "mGeometryTestUtil.h"

#include <gtest/gtest.h>

#include <random>

using namespace geomtest;

namespace {

// The near rectangle follows from the half angles at distance 1: tan 45 = 1 gives x from -1 to 1,
// and tan 30 = 0.57735 gives z from -0.57735 to 0.57735.
mFrustum Perspective()
{
    mFrustum f;
    f.SetFOV(90.0f, 60.0f, 1.0f, 100.0f);
    return f;
}

// The arguments run near, far, left, right, top, bottom. All six differ in size, so a swapped pair
// or a lost sign shows up in the checks.
mFrustum Ortho()
{
    mFrustum f;
    f.SetOrtho(1.0f, 10.0f, -2.0f, 3.0f, 4.0f, -5.0f);
    return f;
}

} // namespace

TEST(mFrustum, FieldOfViewRoundTripsAndGivesTheNearRectangle)
{
    const mFrustum f = Perspective();
    float h = 0.0f;
    float v = 0.0f;
    f.GetFOV(&h, &v);
    EXPECT_NEAR(h, 90.0f, 1e-4f);
    EXPECT_NEAR(v, 60.0f, 1e-4f);

    float n, fa, l, r, t, b;
    f.GetPerspective(&n, &fa, &l, &r, &t, &b);
    EXPECT_EQ(n, 1.0f);
    EXPECT_EQ(fa, 100.0f);
    EXPECT_NEAR(l, -1.0f, 1e-6f);
    EXPECT_NEAR(r, 1.0f, 1e-6f);
    EXPECT_NEAR(t, 0.57735f, 1e-5f);
    EXPECT_NEAR(b, -0.57735f, 1e-5f);

    // Every normal points inwards: the view axis is inside, points beside the cone are not.
    for (const mPlane& p : f.planes) {
        EXPECT_GT(p.Distance(V(0.0f, 50.0f, 0.0f)), 0.0f);
        EXPECT_NEAR(p.normal.Dot(p.normal), 1.0f, 1e-6f);
    }
    // At depth 50 the frustum reaches 50 to each side and 50 * 0.57735 = 28.9 up and down, so x =
    // -60 and z = 30 or -30 lie just beyond one plane each.
    EXPECT_LT(f.planes[mFrustum::kLeft].Distance(V(-60.0f, 50.0f, 0.0f)), 0.0f);
    EXPECT_LT(f.planes[mFrustum::kTop].Distance(V(0.0f, 50.0f, 30.0f)), 0.0f);
    EXPECT_LT(f.planes[mFrustum::kBottom].Distance(V(0.0f, 50.0f, -30.0f)), 0.0f);
}

TEST(mFrustum, OrthographicBoundsAndCorners)
{
    const mFrustum f = Ortho();
    float n, fa, l, r, t, b;
    f.GetOrtho(&n, &fa, &l, &r, &t, &b);
    EXPECT_EQ(n, 1.0f);
    EXPECT_EQ(fa, 10.0f);
    EXPECT_EQ(l, -2.0f);
    EXPECT_EQ(r, 3.0f);
    EXPECT_EQ(t, 4.0f);
    EXPECT_EQ(b, -5.0f);

    mVec3 corners[8];
    f.GetCorners(corners);
    for (int i = 0; i < 8; ++i) {
        const float x = (i & 1) != 0 ? 3.0f : -2.0f;
        const float y = (i & 4) != 0 ? 10.0f : 1.0f;
        const float z = (i & 2) != 0 ? 4.0f : -5.0f;
        ExpectVec(corners[i], x, y, z, 0.0f);
    }
    ExpectVec(corners[0], -2.0f, 1.0f, -5.0f, 0.0f);
    ExpectVec(corners[7], 3.0f, 10.0f, 4.0f, 0.0f);
}

TEST(mFrustum, PerspectiveCornersLieOnTheirPlanes)
{
    const mFrustum f = Perspective();
    mVec3 corners[8];
    f.GetCorners(corners);
    for (int i = 0; i < 8; ++i) {
        // The index bits choose the three planes that meet in a corner: corner 6 has bits 2 and 1
        // set, so it lies on far, top and left.
        const int planes[3] = {(i & 4) != 0 ? mFrustum::kFar : mFrustum::kNear,
                               (i & 2) != 0 ? mFrustum::kTop : mFrustum::kBottom,
                               (i & 1) != 0 ? mFrustum::kRight : mFrustum::kLeft};
        for (int p : planes) {
            EXPECT_NEAR(f.planes[p].Distance(corners[i]), 0.0f, 1e-4f) << "corner " << i << " plane " << p;
        }
    }
    ExpectVec(corners[0], -1.0f, 1.0f, -0.57735f);
    // The far corners are the near ones scaled by 100 / 1, and the rounding error grows with them,
    // hence the wider tolerance.
    ExpectVec(corners[7], 100.0f, 100.0f, 57.735f, 1e-3f);

    // Corners whose planes do not meet are left as they were: here top and bottom are parallel to near and far.
    mFrustum flat = f;
    flat.planes[mFrustum::kTop].Set(0.0f, 1.0f, 0.0f, 5.0f);
    flat.planes[mFrustum::kBottom].Set(0.0f, -1.0f, 0.0f, -50.0f);
    // No corner of f is at (7, 7, 7), so a write by GetCorners would show.
    for (mVec3& c : corners) {
        c = V(7.0f, 7.0f, 7.0f);
    }
    flat.GetCorners(corners);
    for (const mVec3& c : corners) {
        ExpectVec(c, 7.0f, 7.0f, 7.0f, 0.0f);
    }
}

TEST(mFrustum, SphereMasks)
{
    const mFrustum f = Ortho(); // 1 <= y <= 10, -2 <= x <= 3, -5 <= z <= 4
    constexpr unsigned int kRoot = mFrustum::kMaskRoot;
    struct Case
    {
        const char* what;
        mSphere sphere;
        // Bits already set on entry are planes the caller has passed, and Clip skips them. That is
        // why a sphere at (1000, 1000, 1000) with 0x3F comes back unchanged.
        unsigned int mask;
        // A clear plane bit means the sphere crosses that plane: 0x3E leaves out bit 0, near, and
        // 0x3B leaves out bit 2, left. Touching from outside counts as crossing (y = -1, radius 2,
        // near at 1), touching from inside as passed. The root bit keeps a sphere that crosses
        // every plane apart from one that is outside; without it both give 0.
        unsigned int expected;
    } cases[] = {
        {"wholly inside", mSphere(V(0.0f, 5.0f, 0.0f), 1.0f), kRoot, mFrustum::kMaskAllInside},
        {"behind the near plane", mSphere(V(0.0f, -5.0f, 0.0f), 1.0f), kRoot, 0},
        {"touching the near plane from outside", mSphere(V(0.0f, -1.0f, 0.0f), 2.0f), kRoot, kRoot | 0x3E},
        {"touching the near plane from inside", mSphere(V(0.0f, 3.0f, 0.0f), 2.0f), kRoot, mFrustum::kMaskAllInside},
        {"crossing every plane, mask 0", mSphere(V(0.0f, 5.0f, 0.0f), 100.0f), 0, 0},
        {"crossing every plane, root mask", mSphere(V(0.0f, 5.0f, 0.0f), 100.0f), kRoot, kRoot},
        {"crossing the left plane only", mSphere(V(-2.0f, 5.0f, 0.0f), 1.0f), kRoot, kRoot | 0x3B},
        {"all plane bits set: no test", mSphere(V(1000.0f, 1000.0f, 1000.0f), 1.0f), 0x3F, 0x3F},
        {"a plane already passed is skipped", mSphere(V(0.0f, -5.0f, 0.0f), 1.0f), kRoot | 1, kRoot | 0x3F},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.Clip(c.sphere, c.mask), c.expected) << c.what;
    }
}

TEST(mFrustum, BoxMasks)
{
    const mFrustum f = Perspective();
    constexpr unsigned int kRoot = mFrustum::kMaskRoot;
    const struct
    {
        const char* what;
        mBox box;
        // The box around the whole frustum passes no plane, yet keeps the root bit and so is not
        // taken for outside. The box from y = 90 to 110 crosses far at 100 and lacks only bit 1,
        // which gives 0x3D.
        unsigned int expected;
    } cases[] = {
        {"wholly behind the near plane", mBox(V(-1.0f, -5.0f, -1.0f), V(1.0f, 0.5f, 1.0f)), 0},
        {"containing the whole frustum", mBox(V(-500.0f, -500.0f, -500.0f), V(500.0f, 500.0f, 500.0f)), kRoot},
        {"wholly inside", mBox(V(-1.0f, 10.0f, -1.0f), V(1.0f, 12.0f, 1.0f)), mFrustum::kMaskAllInside},
        {"beyond the far plane", mBox(V(-1.0f, 101.0f, -1.0f), V(1.0f, 102.0f, 1.0f)), 0},
        {"out to the right", mBox(V(30.0f, 10.0f, -1.0f), V(40.0f, 12.0f, 1.0f)), 0},
        {"straddling the far plane", mBox(V(-1.0f, 90.0f, -1.0f), V(1.0f, 110.0f, 1.0f)), kRoot | 0x3D},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(f.Clip(c.box, kRoot), c.expected) << c.what;
    }
    // A parent's mask carries down: planes already passed are not tested again.
    EXPECT_EQ(f.Clip(cases[0].box, mFrustum::kMaskAllInside), mFrustum::kMaskAllInside);
}

// The reference judges one plane at a time. A box that misses the frustum near an edge but is not
// wholly behind a single plane therefore still expects a non-zero mask.
TEST(mFrustum, BoxMasksAgreeWithAllEightCorners)
{
    // Reference: a box is outside a plane when all eight corners are, inside when all eight are.
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> coord(-60.0f, 120.0f);
    std::uniform_real_distribution<float> size(0.1f, 40.0f);
    std::uniform_real_distribution<float> angle(20.0f, 150.0f);
    for (int trial = 0; trial < 3000; ++trial) {
        mFrustum f;
        f.SetFOV(angle(rng), angle(rng), 0.5f, 100.0f);
        const mVec3 lo = V(coord(rng), coord(rng), coord(rng));
        const mBox box(lo, V(lo.x + size(rng), lo.y + size(rng), lo.z + size(rng)));
        mVec3 corners[8];
        box.GetCorners(corners);
        unsigned int expected = mFrustum::kMaskRoot;
        // The loop must stop at 0, or a later plane with all eight corners in would set its bit
        // and turn an outside box back into a visible one.
        for (int p = 0; p < 6 && expected != 0; ++p) {
            int in = 0;
            for (const mVec3& c : corners) {
                in += f.planes[p].Distance(c) >= 0.0f ? 1 : 0;
            }
            if (in == 0) {
                expected = 0;
            } else if (in == 8) {
                expected |= 1u << p;
            }
        }
        EXPECT_EQ(f.Clip(box, mFrustum::kMaskRoot), expected) << "trial " << trial;
    }
}
