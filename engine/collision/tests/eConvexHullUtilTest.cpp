#include "engine/collision/shapes/eConvexHullUtil.h"
#include "engine/collision/shapes/eDragAreaUtil.h"
#include "math/mBasis.h"
#include "math/mPlane.h"
#include "math/mMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// A box from lo to hi: corner i takes its x from hi when bit 2 is set, y when bit 1, z when bit 0; six faces
// of four corners, counter-clockwise seen from outside.
struct Box
{
    mVec3 corners[8];
    const unsigned char indices[24] = {
        0, 1, 3, 2, // x = lo
        4, 6, 7, 5, // x = hi
        0, 4, 5, 1, // y = lo
        2, 3, 7, 6, // y = hi
        0, 2, 6, 4, // z = lo
        1, 5, 7, 3, // z = hi
    };
    const unsigned char counts[6] = {4, 4, 4, 4, 4, 4};

    Box(const mVec3& lo, const mVec3& hi)
    {
        for (int i = 0; i < 8; ++i) {
            corners[i].Set((i & 4) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 1) ? hi.z : lo.z);
            corners[i].w = 0.0f;
        }
    }
};

Box UnitCube()
{
    return Box(mVec3(0.0f, 0.0f, 0.0f), mVec3(1.0f, 1.0f, 1.0f));
}

void ExpectVec(const mVec3& v, float x, float y, float z, float tolerance)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

} // namespace

TEST(eConvexHullUtil, UnitCubeHasUnitVolumeCentreCentroidAndInertiaAboutTheOrigin)
{
    const Box cube = UnitCube();
    eConvexHullUtil util;
    util.Begin();
    for (int f = 0; f < 6; ++f) {
        util.AddPolygon(cube.corners, cube.indices + 4 * f, 4);
    }
    util.Finish(1.0f);
    EXPECT_NEAR(util.GetVolume(), 1.0f, 1e-5f);
    ExpectVec(util.GetCentroid(), 0.5f, 0.5f, 0.5f, 1e-5f);
    ExpectVec(util.GetInertia(), 2.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f, 1e-5f);

    // The inertia scales with the mass; the volume and centroid do not.
    util.Begin();
    for (int f = 0; f < 6; ++f) {
        util.AddPolygon(cube.corners, cube.indices + 4 * f, 4);
    }
    util.Finish(3.0f);
    EXPECT_NEAR(util.GetVolume(), 1.0f, 1e-5f);
    ExpectVec(util.GetInertia(), 2.0f, 2.0f, 2.0f, 1e-4f);
}

// With no volume there is nothing to divide by: centroid and inertia stay zero.
TEST(eConvexHullUtil, WithoutVolumeCentroidAndInertiaStayZero)
{
    eConvexHullUtil empty;
    empty.Begin();
    empty.Finish(2.0f);
    EXPECT_EQ(empty.GetVolume(), 0.0f);
    ExpectVec(empty.GetCentroid(), 0.0f, 0.0f, 0.0f, 0.0f);
    ExpectVec(empty.GetInertia(), 0.0f, 0.0f, 0.0f, 0.0f);

    // A flat square seen from both sides encloses nothing.
    const mVec3 square[4] = {mVec3(0, 0, 1), mVec3(1, 0, 1), mVec3(1, 1, 1), mVec3(0, 1, 1)};
    const unsigned char up[4] = {0, 1, 2, 3};
    const unsigned char down[4] = {0, 3, 2, 1};
    eConvexHullUtil flat;
    flat.Begin();
    flat.AddPolygon(square, up, 4);
    flat.AddPolygon(square, down, 4);
    flat.Finish(1.0f);
    EXPECT_EQ(flat.GetVolume(), 0.0f);
    ExpectVec(flat.GetCentroid(), 0.0f, 0.0f, 0.0f, 0.0f);
    ExpectVec(flat.GetInertia(), 0.0f, 0.0f, 0.0f, 0.0f);

    // A plane below the whole cube leaves nothing under it.
    const Box cube = UnitCube();
    eConvexHullUtil clipped;
    ASSERT_TRUE(eConvexHullUtil::ClipHull(mPlane(0.0f, 0.0f, 1.0f, -1.0f), cube.corners, 8, cube.indices, cube.counts,
                                          6, &clipped, nullptr));
    EXPECT_EQ(clipped.GetVolume(), 0.0f);
    ExpectVec(clipped.GetCentroid(), 0.0f, 0.0f, 0.0f, 0.0f);
}

TEST(eConvexHullUtil, ClipKeepsThePartUnderThePlaneAndGivesDragAllButTheCut)
{
    const Box cube = UnitCube();
    eConvexHullUtil under;
    eDragAreaUtil drag;
    ASSERT_TRUE(eConvexHullUtil::ClipHull(mPlane(0.0f, 0.0f, 1.0f, 0.5f), cube.corners, 8, cube.indices, cube.counts, 6,
                                          &under, &drag));
    EXPECT_NEAR(under.GetVolume(), 0.5f, 1e-5f);
    ExpectVec(under.GetCentroid(), 0.5f, 0.5f, 0.25f, 1e-5f);
    // Per unit mass, about the origin: x from y^2 + z^2 over the half box, times 2 for the density.
    ExpectVec(under.GetInertia(), 2.0f * (1.0f / 6.0f + 1.0f / 24.0f), 2.0f * (1.0f / 6.0f + 1.0f / 24.0f),
              2.0f * (1.0f / 3.0f), 1e-4f);

    // The bottom and the lower halves of the four sides, two triangles each; the cut at z = 0.5 is not there.
    EXPECT_EQ(drag.m_nTriangleCount, 10);
    for (int t = 0; t < drag.m_nTriangleCount; ++t) {
        const mVec3* tri = drag.m_triangles[t];
        EXPECT_FALSE(tri[0].z == 0.5f && tri[1].z == 0.5f && tri[2].z == 0.5f) << t;
        for (int k = 0; k < 3; ++k) {
            EXPECT_LE(tri[k].z, 0.5f);
        }
    }
    // Seen from below the part shows its bottom, from the side one half side.
    EXPECT_NEAR(drag.ComputeDrag(mVec3(0.0f, 0.0f, -1.0f)), 1.0f, 1e-5f);
    EXPECT_NEAR(drag.ComputeDrag(mVec3(1.0f, 0.0f, 0.0f)), 0.5f, 1e-5f);
    EXPECT_NEAR(drag.ComputeDrag(mVec3(0.0f, 0.0f, 1.0f)), 0.0f, 1e-6f);

    // A plane above the whole cube keeps all of it and makes no cut.
    eConvexHullUtil whole;
    eDragAreaUtil all;
    ASSERT_TRUE(eConvexHullUtil::ClipHull(mPlane(0.0f, 0.0f, 1.0f, 2.0f), cube.corners, 8, cube.indices, cube.counts, 6,
                                          &whole, &all));
    EXPECT_NEAR(whole.GetVolume(), 1.0f, 1e-5f);
    ExpectVec(whole.GetCentroid(), 0.5f, 0.5f, 0.5f, 1e-5f);
    EXPECT_EQ(all.m_nTriangleCount, 12);
}

TEST(eConvexHullUtil, ClipRefusesWhatItCannotHold)
{
    const Box cube = UnitCube();
    const mPlane plane(0.0f, 0.0f, 1.0f, 0.5f);
    eConvexHullUtil out;
    std::vector<mVec3> many(257, mVec3(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(eConvexHullUtil::ClipHull(plane, many.data(), 257, cube.indices, cube.counts, 6, &out, nullptr));
    EXPECT_TRUE(eConvexHullUtil::ClipHull(plane, many.data(), 256, cube.indices, cube.counts, 6, &out, nullptr));

    // A face naming a vertex it was not given.
    unsigned char bad[24];
    for (int i = 0; i < 24; ++i) {
        bad[i] = cube.indices[i];
    }
    bad[13] = 8;
    EXPECT_FALSE(eConvexHullUtil::ClipHull(plane, cube.corners, 8, bad, cube.counts, 6, &out, nullptr));

    // A zigzag face whose corners alternate under and over the plane clips to more than 256 corners.
    std::vector<mVec3> zigzag(255);
    std::vector<unsigned char> ring(255);
    for (int i = 0; i < 255; ++i) {
        zigzag[i].Set(static_cast<float>(i), 0.0f, (i & 1) ? 1.0f : 0.0f);
        zigzag[i].w = 0.0f;
        ring[i] = static_cast<unsigned char>(i);
    }
    const unsigned char ringCount[1] = {255};
    EXPECT_FALSE(eConvexHullUtil::ClipHull(plane, zigzag.data(), 255, ring.data(), ringCount, 1, &out, nullptr));

    // Every triangle that crosses the plane leaves one cut edge: 256 fit, 257 do not.
    const mVec3 crossing[3] = {mVec3(0, 0, 0), mVec3(1, 0, 1), mVec3(0, 1, 1)};
    std::vector<unsigned char> triangles;
    std::vector<unsigned char> threes(257, 3);
    for (int f = 0; f < 257; ++f) {
        triangles.insert(triangles.end(), {0, 1, 2});
    }
    EXPECT_TRUE(eConvexHullUtil::ClipHull(plane, crossing, 3, triangles.data(), threes.data(), 256, &out, nullptr));
    EXPECT_FALSE(eConvexHullUtil::ClipHull(plane, crossing, 3, triangles.data(), threes.data(), 257, &out, nullptr));
}

// An independent oracle: the volume and centroid of a turned box's part under a plane, counted on a fine grid
// of points inside the box.
TEST(eConvexHullUtil, ClipOfTurnedBoxesAgreesWithSampledVolumeAndCentroid)
{
    std::mt19937 random(63);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> size(0.5f, 2.0f);
    constexpr int kSamples = 48;
    for (int round = 0; round < 24; ++round) {
        const mVec3 half(size(random), size(random), size(random));
        mBasis turn;
        turn.SetHPR(180.0f * unit(random), 90.0f * unit(random), 180.0f * unit(random));
        const mVec3 centre(3.0f * unit(random), 3.0f * unit(random), 3.0f * unit(random));
        mVec3 normal(unit(random), unit(random), unit(random));
        if (normal.Normalize() == 0.0f) {
            normal.Set(0.0f, 0.0f, 1.0f);
        }
        // Through a point inside the box, so that the plane cuts it.
        mVec3 through;
        through.Set(centre.x + 0.8f * half.x * unit(random), centre.y, centre.z);
        const mPlane plane(normal, normal.Dot(through));

        const mOCS frame(centre, turn);
        Box box(mVec3(-half.x, -half.y, -half.z), half);
        mVec3 world[8];
        for (int i = 0; i < 8; ++i) {
            world[i].Xform(box.corners[i], frame);
            world[i].w = 0.0f;
        }
        eConvexHullUtil clipped;
        ASSERT_TRUE(eConvexHullUtil::ClipHull(plane, world, 8, box.indices, box.counts, 6, &clipped, nullptr));

        // Cell centres of the box's own grid, taken into the world.
        double sum[3] = {0.0, 0.0, 0.0};
        int inside = 0;
        for (int i = 0; i < kSamples; ++i) {
            for (int j = 0; j < kSamples; ++j) {
                for (int k = 0; k < kSamples; ++k) {
                    const mVec3 local(half.x * ((2.0f * static_cast<float>(i) + 1.0f) / kSamples - 1.0f),
                                      half.y * ((2.0f * static_cast<float>(j) + 1.0f) / kSamples - 1.0f),
                                      half.z * ((2.0f * static_cast<float>(k) + 1.0f) / kSamples - 1.0f));
                    mVec3 p;
                    p.Xform(local, frame);
                    if (plane.Distance(p) <= 0.0f) {
                        ++inside;
                        sum[0] += p.x;
                        sum[1] += p.y;
                        sum[2] += p.z;
                    }
                }
            }
        }
        const float boxVolume = 8.0f * half.x * half.y * half.z;
        const float sampled = boxVolume * static_cast<float>(inside) / (kSamples * kSamples * kSamples);
        // A cell the plane crosses is counted whole or not at all: the error stays within a layer of cells.
        const float cell = 2.0f * std::fmax(half.x, std::fmax(half.y, half.z)) / kSamples;
        EXPECT_NEAR(clipped.GetVolume(), sampled, 0.005f * boxVolume) << round;
        if (inside > kSamples * kSamples * kSamples / 10) {
            const mVec3& c = clipped.GetCentroid();
            EXPECT_NEAR(c.x, static_cast<float>(sum[0] / inside), cell) << round;
            EXPECT_NEAR(c.y, static_cast<float>(sum[1] / inside), cell) << round;
            EXPECT_NEAR(c.z, static_cast<float>(sum[2] / inside), cell) << round;
        }
    }
}

TEST(eDragAreaUtil, DragCountsTheFacesTurnedTowardsTheMotion)
{
    const Box box(mVec3(0.0f, 0.0f, 0.0f), mVec3(2.0f, 3.0f, 1.0f));
    eDragAreaUtil drag;
    drag.AddHull(box.corners, 8, box.indices, box.counts, 6);
    ASSERT_EQ(drag.m_nTriangleCount, 12);
    // Moving down shows the bottom, moving up the top: both 2 x 3; the answer grows with the direction.
    EXPECT_NEAR(drag.ComputeDrag(mVec3(0.0f, 0.0f, -1.0f)), 6.0f, 1e-5f);
    EXPECT_NEAR(drag.ComputeDrag(mVec3(0.0f, 0.0f, 1.0f)), 6.0f, 1e-5f);
    EXPECT_NEAR(drag.ComputeDrag(mVec3(0.0f, 0.0f, -2.0f)), 12.0f, 1e-5f);
    EXPECT_NEAR(drag.ComputeDrag(mVec3(1.0f, 0.0f, 0.0f)), 3.0f, 1e-5f);
    // Extra area is added as it is.
    drag.m_fExtraArea = 0.25f;
    EXPECT_NEAR(drag.ComputeDrag(mVec3(0.0f, -1.0f, 0.0f)), 2.25f, 1e-5f);

    // The faces are in the frame's space: a body turned a quarter about z shows its 2 x 1 side along world y.
    drag.m_fExtraArea = 0.0f;
    drag.m_frame.SetH(90.0f);
    EXPECT_NEAR(drag.ComputeDrag(mVec3(0.0f, 1.0f, 0.0f)), 3.0f, 1e-4f);
    EXPECT_NEAR(drag.ComputeDrag(mVec3(1.0f, 0.0f, 0.0f)), 2.0f, 1e-4f);
}

TEST(eDragAreaUtil, SixCornerFaceGivesExactlyItsArea)
{
    // A regular hexagon of circumradius 1 in the plane z = 0, counter-clockwise from above.
    mVec3 corners[6];
    for (int i = 0; i < 6; ++i) {
        const double a = mPI_DOUBLE / 3.0 * i;
        corners[i].Set(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0.0f);
        corners[i].w = 0.0f;
    }
    const unsigned char indices[6] = {0, 1, 2, 3, 4, 5};
    const unsigned char counts[1] = {6};
    eDragAreaUtil drag;
    drag.AddHull(corners, 6, indices, counts, 1);
    EXPECT_EQ(drag.m_nTriangleCount, 4);
    EXPECT_NEAR(drag.ComputeDrag(mVec3(0.0f, 0.0f, 1.0f)), 1.5f * std::sqrt(3.0f), 1e-5f);
    EXPECT_EQ(drag.ComputeDrag(mVec3(0.0f, 0.0f, -1.0f)), 0.0f);
}

TEST(eDragAreaUtil, TrianglesPastTheLastSlotAreDropped)
{
    const Box box(mVec3(0.0f, 0.0f, 0.0f), mVec3(1.0f, 1.0f, 1.0f));
    eDragAreaUtil drag;
    for (int i = 0; i < 22; ++i) {
        drag.AddHull(box.corners, 8, box.indices, box.counts, 6);
    }
    EXPECT_EQ(drag.m_nTriangleCount, eDragAreaUtil::kMaxTriangles);
    // 256 triangles: 21 whole boxes and the first two faces of the 22nd (x = lo and x = hi).
    EXPECT_NEAR(drag.ComputeDrag(mVec3(1.0f, 0.0f, 0.0f)), 22.0f, 1e-3f);
    EXPECT_NEAR(drag.ComputeDrag(mVec3(0.0f, 0.0f, 1.0f)), 21.0f, 1e-3f);

    // A face that names a vertex it was not given adds nothing.
    eDragAreaUtil one;
    const unsigned char bad[24] = {0, 1, 3, 9, 4, 6, 7, 5};
    const unsigned char counts[2] = {4, 4};
    one.AddHull(box.corners, 8, bad, counts, 2);
    EXPECT_EQ(one.m_nTriangleCount, 2);
}
