/*
 * Checks a one-sided fixture triangle in the plane z = 0 against the queries a collision shape
 * answers: feature and point support, ray casts, mass properties, sphere sweeps, bounds,
 * projection and reading from a file. Each test builds its own triangle, so no state passes
 * between them. Output variables are mostly filled beforehand with values the query should replace
 * or leave alone, which shows whether it wrote to them. Several tests pass a frame far from the
 * origin to tell the queries that apply it from those that work on the corners as they stand.
 */
#include "engine/collision/handlers/eContactCollector.h"
#include "engine/collision/narrow/eCollisionSupport.h"
#include "engine/collision/queries/eCollisionInfo.h"
#include "engine/collision/shapes/eDragAreaUtil.h"
#include "engine/collision/shapes/eTriangleShape.h"
#include "engine/collision/tests/ShapeTestSupport.h"
#include "math/mCollide.h"
#include "math/mPlane.h"
#include "math/mRay.h"
#include "tools/testsupport/ShapeWriter.h"

#include <cfloat>
#include <cmath>

namespace {

// The triangle (0, 0, 0), (2, 0, 0), (0, 2, 0), counter-clockwise from above: its normal is +z.
class tTriangle : public eTriangleShape
{
public:
    // Bit n of edgeFlags belongs to the edge from corner n to the next corner, wrapping from 2 to
    // 0, so the default 7 marks all three edges.
    explicit tTriangle(unsigned int edgeFlags = 7) : eTriangleShape(nullptr)
    {
        m_corners[0].Set(0.0f, 0.0f, 0.0f);
        m_corners[1].Set(2.0f, 0.0f, 0.0f);
        m_corners[2].Set(0.0f, 2.0f, 0.0f);
        m_nEdgeFlags = edgeFlags;
    }
};

mVec3 Unit(float x, float y, float z)
{
    mVec3 v(x, y, z);
    v.Normalize();
    return v;
}

// The starting featureId of -1 and edgeMask of ~0u match no result the tests expect, so a
// GetSupport that fails to set a field they check is noticed.
eCollisionSupport EmptySupport()
{
    eCollisionSupport s;
    s.kind = eCollisionSupport::kPoint;
    s.indexCount = 0;
    s.pointCount = 0;
    s.featureId = -1;
    s.edgeMask = ~0u;
    return s;
}

} // namespace

TEST(eTriangleShape, FeatureSupportAlongTheNormalIsTheWholeTriangle)
{
    // Only the low three bits can reach the support's edge mask: 0xFD & 7 = 5, which leaves out
    // edge 1.
    const tTriangle triangle(0xFDu);
    for (const mVec3& dir : {mVec3(0.0f, 0.0f, 1.0f), mVec3(0.0f, 0.0f, -1.0f)}) {
        eCollisionSupport s = EmptySupport();
        // The frame plays no part: the corners are already in the caller's space.
        triangle.GetSupport(dir, At(5.0f, 5.0f, 5.0f), &s);
        EXPECT_EQ(s.kind, eCollisionSupport::kTri);
        EXPECT_EQ(s.indexCount, 3);
        EXPECT_EQ(s.indices[0], 0);
        EXPECT_EQ(s.indices[1], 1);
        EXPECT_EQ(s.indices[2], 2);
        EXPECT_EQ(s.featureId, 0);
        EXPECT_EQ(s.edgeMask, 5u);
        EXPECT_EQ(s.pointCount, 3);
        EXPECT_EQ(s.points[1].x, 2.0f);
        EXPECT_EQ(s.points[2].y, 2.0f);
    }
}

TEST(eTriangleShape, FeatureSupportAcrossAnEdgeIsThatEdgeFromItsEndToItsStart)
{
    const struct
    {
        const char* what;
        mVec3 dir;
        int first;
        int second;
        unsigned int mask;
    } cases[] = {
        // Across edge 0 (along x), tilted so that corner 2 lies lowest against the direction.
        {"edge 0, corner 2 lower", Unit(0.0f, -1.0f, 1.0f), 1, 0, 1u},
        {"edge 0, corner 2 higher", Unit(0.0f, 1.0f, 1.0f), 1, 0, 1u},
        {"edge 1", Unit(1.0f, 1.0f, 0.5f), 2, 1, 2u},
        {"edge 2", Unit(1.0f, 0.0f, -1.0f), 0, 2, 4u},
    };
    // What selects an edge is that the direction is perpendicular to it. For edge 1, running (-2,
    // 2, 0), the dot product with (1, 1, 0.5) is -2 + 2 = 0. In the first row corner 2 lies
    // farther against the direction than edge 0 does, and edge 0 is still expected.
    for (const auto& c : cases) {
        // With flags 0 the edge must still be reported, only with an empty mask: the flags filter
        // edgeMask and do not change which feature is chosen.
        for (const unsigned int flags : {7u, 0u}) {
            const tTriangle triangle(flags);
            eCollisionSupport s = EmptySupport();
            triangle.GetSupport(c.dir, mOCS::Identity(), &s);
            EXPECT_EQ(s.kind, eCollisionSupport::kEdge) << c.what;
            EXPECT_EQ(s.indexCount, 2) << c.what;
            EXPECT_EQ(s.indices[0], c.first) << c.what;
            EXPECT_EQ(s.indices[1], c.second) << c.what;
            EXPECT_EQ(s.edgeMask, c.mask & flags) << c.what;
            EXPECT_EQ(s.pointCount, 3) << c.what;
        }
    }
}

TEST(eTriangleShape, FeatureSupportOtherwiseIsTheCornerFarthestAgainstTheDirection)
{
    const tTriangle triangle;
    const struct
    {
        mVec3 dir;
        int corner;
    } cases[] = {
        {Unit(1.0f, 0.2f, 0.3f), 0},
        {Unit(-1.0f, 0.2f, 0.3f), 1},
        {Unit(0.3f, -1.0f, -0.2f), 2},
    };
    // None of these directions is perpendicular to an edge or to the face. Before scaling, (1,
    // 0.2, 0.3) gives the corners 0, 2 and 0.4, so corner 0 is the lowest and is chosen.
    for (const auto& c : cases) {
        eCollisionSupport s = EmptySupport();
        triangle.GetSupport(c.dir, mOCS::Identity(), &s);
        EXPECT_EQ(s.kind, eCollisionSupport::kPoint);
        EXPECT_EQ(s.indexCount, 1);
        EXPECT_EQ(s.indices[0], c.corner);
        // All three points are filled in even for a single corner; indices and indexCount tell
        // which of them form the feature.
        EXPECT_EQ(s.pointCount, 3);
    }
}

TEST(eTriangleShape, PointSupportIsTheCornerFarthestAlongWithTheLowerIndexOnTies)
{
    const tTriangle triangle;
    const struct
    {
        mVec3 dir;
        float x;
        float y;
    } cases[] = {
        {mVec3(1.0f, 0.0f, 0.0f), 2.0f, 0.0f},
        {mVec3(0.0f, 1.0f, 0.0f), 0.0f, 2.0f},
        // Corners 1 and 2 tie, 0 lies behind: corner 1.
        {mVec3(1.0f, 1.0f, 0.0f), 2.0f, 0.0f},
        // Corners 0 and 1 tie ahead of 2: corner 0.
        {mVec3(0.0f, -1.0f, 0.0f), 0.0f, 0.0f},
        // All three tie: corner 0.
        {mVec3(0.0f, 0.0f, 1.0f), 0.0f, 0.0f},
    };
    // This overload looks along the direction, while the feature overload looks against it. The
    // frame's offset of 5 must not show up in the result.
    for (const auto& c : cases) {
        mVec3 point(9.0f, 9.0f, 9.0f);
        triangle.GetSupport(c.dir, At(5.0f, 5.0f, 5.0f), &point);
        EXPECT_EQ(point.x, c.x);
        EXPECT_EQ(point.y, c.y);
        EXPECT_EQ(point.z, 0.0f);
    }
}

TEST(eTriangleShape, RayHitsFromEitherSide)
{
    const tTriangle triangle;
    const eCollisionInfo info;
    // The ray starts 3 units from the plane and points at it, above or below. The hit lies inside
    // the triangle, as 0.5 + 0.5 is less than 2.
    for (const float side : {1.0f, -1.0f}) {
        mVec3 point;
        mVec3 normal;
        float t = 0.0f;
        const mRay ray(mVec3(0.5f, 0.5f, 3.0f * side), mVec3(0.0f, 0.0f, -side), 10.0f);
        ASSERT_TRUE(triangle.CastRay(ray, info, &point, &normal, &t)) << side;
        // The result is a distance along the ray, not a fraction of its length of 10, which would
        // be 0.3.
        EXPECT_NEAR(t, 3.0f, 1e-5f);
        EXPECT_NEAR(point.x, 0.5f, 1e-5f);
        EXPECT_NEAR(point.z, 0.0f, 1e-5f);
        // Only the size of the normal's z is checked, so the test does not settle which way the
        // normal points for a hit from below.
        EXPECT_NEAR(std::fabs(normal.z), 1.0f, 1e-5f);
    }
    // A miss leaves the point alone and the distance at the largest float.
    mVec3 point(9.0f, 9.0f, 9.0f);
    mVec3 normal(9.0f, 9.0f, 9.0f);
    float t = 0.0f;
    EXPECT_FALSE(
        triangle.CastRay(mRay(mVec3(3.0f, 3.0f, 1.0f), mVec3(0.0f, 0.0f, -1.0f), 10.0f), info, &point, &normal, &t));
    EXPECT_EQ(t, FLT_MAX);
    EXPECT_EQ(point.x, 9.0f);
}

TEST(eTriangleShape, NoMassNoVolumeAndNoMovingVolumeQueries)
{
    tTriangle triangle;
    // The inertia below depends on this radius: 0.4 · mass · radius², the formula for a solid
    // sphere, gives 0.4 · 3 · 4 = 4.8 on each axis checked, although the volume is zero.
    triangle.m_fBoundingRadius = 2.0f;
    EXPECT_EQ(triangle.GetVolume(), 0.0f);
    mVec3 inertia;
    triangle.GetInertialTensor(3.0f, &inertia);
    EXPECT_FLOAT_EQ(inertia.x, 0.4f * 3.0f * 4.0f);
    EXPECT_FLOAT_EQ(inertia.z, 0.4f * 3.0f * 4.0f);

    // Nothing is written for a fluid: the caller must not ask.
    eDragAreaUtil drag;
    float volume = 7.0f;
    mVec3 centroid(7.0f, 7.0f, 7.0f);
    triangle.GetVolumeUnderPlane(&drag, mPlane(0.0f, 0.0f, 1.0f, 10.0f), mOCS::Identity(), &volume, &centroid);
    EXPECT_EQ(volume, 7.0f);
    EXPECT_EQ(centroid.x, 7.0f);
    EXPECT_EQ(drag.m_fExtraArea, 0.0f);

    const eCollisionInfo info;
    const mSphere sphere(mVec3(0.5f, 0.5f, 1.0f), 0.5f);
    mCollideInfo move;
    // The sphere's centre passes from z = 1 to z = -1 straight through the triangle's inside, so
    // the false results of the sweeps do not come from a path that misses.
    move.Set(sphere.GetCenter(), mVec3(0.5f, 0.5f, -1.0f));
    mVec3 point;
    mVec3 normal;
    float t = 0.0f;
    EXPECT_FALSE(triangle.CastSphere(sphere, move, info, &point, &normal, &t));
    eContactCollector collector;
    // Zeroed by hand so that a count other than 0 after the queries can only come from them.
    for (int& count : collector.counts) {
        count = 0;
    }
    collector.shapeToWorld = mOCS::Identity();
    EXPECT_FALSE(triangle.GetSweptContacts(1, &sphere, &move, info, &collector));
    EXPECT_FALSE(triangle.GetEmbedContacts(1, &sphere, info, &collector));
    for (const int count : collector.counts) {
        EXPECT_EQ(count, 0);
    }
    EXPECT_FALSE(triangle.CanSweep());
    EXPECT_EQ(triangle.GetCollisionHandler(move), nullptr);
    EXPECT_EQ(triangle.GetCollisionHandler(mVec3(0.0f, 0.0f, 0.0f)), nullptr);
    float radius = 1.0f;
    EXPECT_FALSE(triangle.NeedsRollingFriction(&radius));
}

TEST(eTriangleShape, BoundsFollowTheFrameButProjectionDoesNot)
{
    const tTriangle triangle;
    mOCS frame = At(10.0f, 0.0f, 0.0f);
    frame.SetH(90.0f);
    mBox box;
    triangle.GetAABB(&box, frame);
    mBox expected;
    expected.SetEmpty();
    // The expected box is built by moving each corner through the frame and growing an empty box
    // around the results, so it does not depend on how GetAABB works.
    for (const mVec3& corner : triangle.m_corners) {
        mVec3 p;
        p.Xform(corner, frame);
        expected.Extend(1, &p, sizeof(mVec3));
    }
    EXPECT_NEAR(box.min.x, expected.min.x, 1e-6f);
    EXPECT_NEAR(box.min.y, expected.min.y, 1e-6f);
    EXPECT_NEAR(box.max.x, expected.max.x, 1e-6f);
    EXPECT_NEAR(box.max.y, expected.max.y, 1e-6f);
    EXPECT_EQ(box.min.z, 0.0f);
    EXPECT_EQ(box.max.z, 0.0f);
    EXPECT_NEAR(box.max.x - box.min.x, 2.0f, 1e-6f);

    float min = 0.0f;
    float max = 0.0f;
    // The values are plain dot products with the unmoved corners, 0, 2 and 2, and the axis is not
    // scaled to unit length. Applying the frame would add 10 to them from its position alone.
    triangle.GetProjectedMinMax(mVec3(1.0f, 1.0f, 0.0f), frame, &min, &max);
    EXPECT_EQ(min, 0.0f);
    EXPECT_EQ(max, 2.0f);
}

using eTriangleShapeRead = ShapeDataTest;

TEST_F(eTriangleShapeRead, BlockHoldsOnlyTheShapePart)
{
    snowtools::ShapePartData part;
    part.name = "Tri";
    part.surfaceIndex = 2;
    for (const uint32_t version : {1u, 2u}) {
        snowtools::ChunkFileWriter w;
        w.Header();
        snowtools::WriteTriangleShape(w, part, version);
        // A marker directly behind the block; reading it back afterwards shows where Read left the
        // file.
        w.U32(0x600DF00Du);
        cFile file;
        Open(w, &file);
        // A new triangle for each version keeps the surface index read from version 1 from
        // carrying over into the version 2 check.
        tTriangle triangle;
        EXPECT_EQ(triangle.Read(file, nullptr), version == 1);
        EXPECT_EQ(triangle.m_nSurfaceIndex, version == 1 ? 2u : 0u);
        // The corners are the holder's: reading leaves them.
        EXPECT_EQ(triangle.m_corners[1].x, 2.0f);
        unsigned int next = 0;
        // This holds for version 2 as well: a refused block is still passed over in full, so
        // whatever follows it in the file can be read.
        ASSERT_TRUE(file.Read(next));
        EXPECT_EQ(next, 0x600DF00Du);
    }
}
