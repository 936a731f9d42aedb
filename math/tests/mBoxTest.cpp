#include "math/mBox.h"
#include "math/mOCS.h"
#include "math/mSphere.h"

#include "mGeometryTestUtil.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <random>

using namespace geomtest;

namespace {

mBox Box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    return mBox(V(x0, y0, z0, 1.0f), V(x1, y1, z1, 2.0f));
}

mBox Empty()
{
    mBox b(V(0.0f, 0.0f, 0.0f, 1.0f), V(0.0f, 0.0f, 0.0f, 2.0f));
    b.SetEmpty();
    return b;
}

bool SameBits(const mBox& a, const mBox& b)
{
    return std::memcmp(&a, &b, sizeof(mBox)) == 0;
}

} // namespace

TEST(mBox, CanonicalEmptyBoxAbsorbsTheFirstPoint)
{
    mBox b = Empty();
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(b.min.x, FLT_MAX);
    EXPECT_EQ(b.max.z, -FLT_MAX);
    EXPECT_EQ(b.min.w, 1.0f); // SetEmpty keeps the fourth words

    const mVec3 p = V(3.0f, -4.0f, 5.0f);
    EXPECT_EQ(&b.Extend(1, &p, sizeof(mVec3)), &b);
    ExpectVec(b.min, p, 0.0f);
    ExpectVec(b.max, p, 0.0f);
    EXPECT_FALSE(b.IsEmpty());

    // No points: unchanged.
    const mBox before = b;
    const mVec3 far = V(100.0f, 100.0f, 100.0f);
    b.Extend(0, &far, sizeof(mVec3));
    b.Extend(-3, &far, sizeof(mVec3));
    EXPECT_TRUE(SameBits(b, before));
}

TEST(mBox, ExtendByPointsWalksTheStride)
{
    // Points inside larger records: only every record's leading vector counts.
    struct Vertex
    {
        mVec3 pos;
        mVec3 other;
    } verts[3] = {
        {V(1.0f, 5.0f, -2.0f), V(-100.0f, -100.0f, -100.0f)},
        {V(-3.0f, 2.0f, 0.0f), V(100.0f, 100.0f, 100.0f)},
        {V(2.0f, -1.0f, 4.0f), V(-100.0f, 100.0f, 0.0f)},
    };
    mBox b = Empty();
    b.Extend(3, &verts[0].pos, sizeof(Vertex));
    ExpectVec(b.min, -3.0f, -1.0f, -2.0f, 0.0f);
    ExpectVec(b.max, 2.0f, 5.0f, 4.0f, 0.0f);
}

TEST(mBox, ExtendByBoxHandlesEmptyOperands)
{
    // An empty other leaves the box unchanged bit for bit.
    mBox b = Box(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    const mBox before = b;
    EXPECT_EQ(&b.Extend(Empty()), &b);
    EXPECT_TRUE(SameBits(b, before));

    // An empty destination becomes a copy of other, fourth words included.
    mBox e = Empty();
    const mBox other(V(-1.0f, -2.0f, -3.0f, 11.0f), V(1.0f, 2.0f, 3.0f, 12.0f));
    e.Extend(other);
    EXPECT_TRUE(SameBits(e, other));

    // Otherwise the union.
    b.Extend(other);
    ExpectVec(b.min, -1.0f, -2.0f, -3.0f, 0.0f);
    ExpectVec(b.max, 1.0f, 2.0f, 3.0f, 0.0f);

    // A box inverted on only one axis is not empty and takes part as an ordinary box.
    const mBox partly = Box(5.0f, 0.0f, 0.0f, 4.0f, 1.0f, 1.0f);
    EXPECT_FALSE(partly.IsEmpty());
    mBox c = Box(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    c.Extend(partly);
    ExpectVec(c.min, 0.0f, 0.0f, 0.0f, 0.0f);
    ExpectVec(c.max, 4.0f, 1.0f, 1.0f, 0.0f);
    mBox d = Empty();
    d.Extend(partly);
    EXPECT_TRUE(SameBits(d, partly));
}

TEST(mBox, CornersFollowTheAxisBits)
{
    const mBox b(V(-1.0f, -2.0f, -3.0f, 10.0f), V(1.0f, 2.0f, 3.0f, 20.0f));
    mVec3 corners[8];
    for (mVec3& c : corners) {
        c = V(0.0f, 0.0f, 0.0f);
    }
    b.GetCorners(corners);
    for (int i = 0; i < 8; ++i) {
        const float x = (i & 4) != 0 ? b.max.x : b.min.x;
        const float y = (i & 2) != 0 ? b.max.y : b.min.y;
        const float z = (i & 1) != 0 ? b.max.z : b.min.z;
        ExpectVec(corners[i], x, y, z, 0.0f);
        const float w = i == 0 ? 10.0f : (i == 7 ? 20.0f : kTag);
        EXPECT_EQ(corners[i].w, w) << "corner " << i;
    }
    ExpectVec(corners[1], -1.0f, -2.0f, 3.0f, 0.0f);
}

TEST(mBox, XformInvBoundsTheCornersInLocalSpace)
{
    // A frame turned 90 degrees (local x = parent y) and moved.
    mOCS f;
    f.SetH(90.0f);
    f.origin = V(10.0f, 0.0f, 0.0f);
    const mBox b = Box(10.0f, 0.0f, 0.0f, 12.0f, 1.0f, 3.0f);
    mBox local = Empty();
    local.XformInv(b, f);
    // Parent offsets (0..2, 0..1, 0..3) read in local axes: x = parent y, y = -parent x.
    ExpectVec(local.min, 0.0f, -2.0f, 0.0f, 1e-5f);
    ExpectVec(local.max, 1.0f, 0.0f, 3.0f, 1e-5f);

    // The destination may be the source; an empty source gives the canonical empty box.
    mBox inPlace = b;
    inPlace.XformInv(inPlace, f);
    EXPECT_TRUE(SameBits(inPlace, local));
    mBox fromEmpty = b;
    fromEmpty.XformInv(Empty(), f);
    EXPECT_TRUE(fromEmpty.IsEmpty());
    EXPECT_EQ(fromEmpty.min.y, FLT_MAX);
    EXPECT_EQ(fromEmpty.max.x, -FLT_MAX);

    // Random frames: every corner lies in the result and every face of the result is touched by a corner.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
    std::uniform_real_distribution<float> coord(-20.0f, 20.0f);
    for (int trial = 0; trial < 100; ++trial) {
        mOCS g;
        g.SetHPR(angle(rng), angle(rng), angle(rng));
        g.origin = V(coord(rng), coord(rng), coord(rng));
        mBox src = Box(coord(rng), coord(rng), coord(rng), 0.0f, 0.0f, 0.0f);
        src.max = V(src.min.x + 5.0f, src.min.y + 1.0f, src.min.z + 3.0f);
        mBox dst = Empty();
        dst.XformInv(src, g);
        mVec3 corners[8];
        src.GetCorners(corners);
        bool touched[6] = {};
        for (const mVec3& c : corners) {
            mVec3 l;
            l.XformInv(c, g);
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_GE(l[axis], dst.min[axis]);
                EXPECT_LE(l[axis], dst.max[axis]);
                touched[2 * axis] = touched[2 * axis] || l[axis] == dst.min[axis];
                touched[2 * axis + 1] = touched[2 * axis + 1] || l[axis] == dst.max[axis];
            }
        }
        for (bool t : touched) {
            EXPECT_TRUE(t);
        }
    }
}

TEST(mBox, ContainsASphereByItsCentre)
{
    const mBox unit = Box(0.0f, 0.0f, 0.0f, 2.0f, 2.0f, 2.0f);
    struct Case
    {
        mBox box;
        mSphere sphere;
        mVolume::mContainment expected;
    } cases[] = {
        {unit, mSphere(V(1.0f, 1.0f, 1.0f), 0.5f), mVolume::kInside},
        {unit, mSphere(V(1.0f, 1.0f, 2.0f), 5.0f), mVolume::kInside},      // centred on a face
        {unit, mSphere(V(0.0f, 0.0f, 0.0f), 0.0f), mVolume::kInside},      // on a corner
        {unit, mSphere(V(1.0f, 1.0f, 3.0f), 1.0f), mVolume::kOverlapping}, // surface just reaches the face
        {unit, mSphere(V(3.0f, 3.0f, 1.0f), 1.5f), mVolume::kOverlapping}, // reaches an edge
        {unit, mSphere(V(3.0f, 3.0f, 1.0f), 1.4f), mVolume::kApart},
        {unit, mSphere(V(1.0f, 1.0f, 3.5f), 1.0f), mVolume::kApart},
        {Empty(), mSphere(V(0.0f, 0.0f, 0.0f), 100.0f), mVolume::kApart},
        // Inverted on x only: not empty, so measured like any box.
        {Box(2.0f, 0.0f, 0.0f, 0.0f, 2.0f, 2.0f), mSphere(V(1.0f, 1.0f, 1.0f), 2.0f), mVolume::kOverlapping},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.box.Contains(c.sphere), c.expected)
            << c.sphere.center.x << " " << c.sphere.center.y << " " << c.sphere.center.z;
    }
}
