// Paths, path controllers and points: lookups by parameter and distance, frames along a path, following
// forward and backward, the records, and the data blocks.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/objects/cManager.h"
#include "engine/world/navigation/ePath.h"
#include "engine/world/navigation/ePoint.h"
#include "engine/world/tests/WorldDataFixture.h"
#include "math/mBasis.h"

#include <gtest/gtest.h>

#include <cmath>

using snowtools::ChunkFileWriter;

namespace {

struct Pt
{
    float x, y, z, roll, distance;
};

void Fill(ePath* path, std::initializer_list<Pt> points, float length)
{
    path->m_points.SetSize(static_cast<int>(points.size()), ePathPoint());
    int i = 0;
    for (const Pt& p : points) {
        ePathPoint& out = path->m_points[i++];
        out.m_pos = P(p.x, p.y, p.z);
        out.m_fRoll = p.roll;
        out.m_fDistance = p.distance;
    }
    path->m_fLength = length;
}

// Five points along x, ten units apart, then a last one that climbs: 0 10 20 30 (x), then (30, 10, 10).
void Straight(ePath* path)
{
    Fill(path,
         {{0, 0, 0, 0, 0}, {10, 0, 0, 0, 10}, {20, 0, 0, 170, 20}, {30, 0, 0, -170, 30}, {30, 10, 10, 0, 44.142f}},
         44.142f);
}

} // namespace

TEST(ePath, PositionsAndDistancesByParameter)
{
    ePath path(nullptr);
    Straight(&path);
    mVec3 p;
    const struct
    {
        float t;
        float x;
        float y;
        float units;
    } cases[] = {
        {0.0f, 0, 0, 0},       {2.5f, 25, 0, 25},  {3.0f, 30, 0, 30}, {3.5f, 30, 5, 37.071f},
        {4.0f, 30, 10, 44.142f}, {-3.0f, 0, 0, 0}, {9.0f, 30, 10, 44.142f}, // outside [0, N - 1]: clamped
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(path.GetPosAt(c.t, &p));
        EXPECT_NEAR(p.x, c.x, 1e-4f) << c.t;
        EXPECT_NEAR(p.y, c.y, 1e-4f) << c.t;
        EXPECT_NEAR(path.PathT2Units(c.t), c.units, 1e-3f) << c.t;
    }
    // The last point itself, all four words.
    path.m_points[4].m_pos.w = 7.0f;
    ASSERT_TRUE(path.GetPosAt(4.0f, &p));
    EXPECT_EQ(p.w, 7.0f);

    const struct
    {
        float units;
        float hint;
        bool forward;
        float t;
    } back[] = {
        {25, 0, true, 2.5f},  {100, 0, true, 4.0f}, {44.142f, 0, true, 4.0f}, {25, 3.2f, false, 2.5f},
        {-4, 3, false, 0.0f}, {0, 0, false, 0.0f},  {10, 0, true, 1.0f},      {10, 4, false, 1.0f},
    };
    for (const auto& c : back) {
        EXPECT_NEAR(path.Units2PathT(c.units, c.hint, c.forward), c.t, 1e-4f)
            << c.units << " from " << c.hint << (c.forward ? " forward" : " backward");
    }
}

TEST(ePath, ClosestPointsInSpaceAndInPlan)
{
    ePath path(nullptr);
    Straight(&path);
    EXPECT_NEAR(path.FindClosestPoint(P(12, 3, 0)), 1.2f, 1e-5f);
    EXPECT_NEAR(path.FindClosestPoint(P(-5, 0, 0)), 0.0f, 1e-6f);
    // Beyond the last point: the last segment's end.
    EXPECT_NEAR(path.FindClosestPoint(P(30, 40, 30)), 4.0f, 1e-5f);
    // In plan the climb does not count: (30, 5, 100) is halfway up the last segment.
    EXPECT_NEAR(path.FindClosestPoint2DXY(P(30, 5, 100)), 3.5f, 1e-5f);
    // A segment of no length gives the fraction 0; a path of one point or none gives 0.
    ePath flat(nullptr);
    Fill(&flat, {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {10, 0, 0, 0, 10}}, 10);
    EXPECT_EQ(flat.FindClosestPoint(P(0, 5, 0)), 0.0f);
    EXPECT_EQ(flat.FindClosestPoint2DXY(P(0, 5, 0)), 0.0f);
    EXPECT_NEAR(flat.Units2PathT(5, 0, true), 1.5f, 1e-6f);
    ePath none(nullptr);
    mVec3 p = P(1, 2, 3);
    EXPECT_FALSE(none.GetPosAt(0.0f, &p));
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(none.FindClosestPoint(P(1, 1, 1)), 0.0f);
    EXPECT_EQ(none.Units2PathT(5, 0, true), 0.0f);
    EXPECT_EQ(none.PathT2Units(2), 0.0f);
    mBasis b;
    EXPECT_FALSE(none.GetBasisAt(0.0f, &b, false));
}

TEST(ePath, FramesAlongThePath)
{
    ePath path(nullptr);
    Straight(&path);
    mBasis b;
    float h = 0;
    float p = 0;
    float r = 0;
    // Along +x: heading -90 (0 is +y, 90 is -x).
    ASSERT_TRUE(path.GetBasisAt(0.5f, &b, false));
    b.GetHPR(&h, &p, &r);
    EXPECT_NEAR(h, -90.0f, 1e-3f);
    EXPECT_NEAR(p, 0.0f, 1e-3f);
    // Backward the direction runs toward the earlier point.
    ASSERT_TRUE(path.GetBasisAt(0.5f, &b, true));
    b.GetHPR(&h, &p, &r);
    EXPECT_NEAR(std::fabs(h), 90.0f, 1e-3f);
    EXPECT_GT(b.forward.Dot(P(-1, 0, 0)), 0.99f);
    // At the last point, forward: the last segment's direction, which climbs at 45 degrees.
    ASSERT_TRUE(path.GetBasisAt(4.0f, &b, false));
    b.GetHPR(&h, &p, &r);
    EXPECT_NEAR(h, 0.0f, 1e-3f);
    EXPECT_NEAR(p, 45.0f, 0.01f);
    // Banks of 170 then -170 turn through 20 degrees across 180, not 340 degrees the long way.
    const struct
    {
        float t;
        float roll;
    } banks[] = {{2.0f, 170.0f}, {2.25f, 175.0f}, {2.5f, 180.0f}, {2.75f, -175.0f}};
    for (const auto& c : banks) {
        ASSERT_TRUE(path.GetBasisAt(c.t, &b, false));
        mBasis expected;
        expected.SetHPR(-90.0f, 0.0f, c.roll);
        for (int row = 0; row < 3; ++row) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(b[row][k], expected[row][k], 1e-4f) << "t " << c.t << " row " << row;
            }
        }
    }
}

TEST(ePathController, FollowsTowardTheEndInEitherDirection)
{
    ePath* path = new ePath(nullptr);
    cManager::Add(path);
    Straight(path);
    const cHandleT<ePath> handle(path);

    ePathController c;
    // From the start to the far end: the target runs the look-ahead in front of the follower.
    c.Reset(handle, P(5, 1, 0), 0.0f, 1.0f, false, true);
    EXPECT_NEAR(c.m_fCurrent, 0.5f, 1e-5f);
    EXPECT_EQ(c.m_fTarget, 0.0f);
    EXPECT_NEAR(c.m_fEnd, 4.0f, 1e-5f);
    EXPECT_FALSE(c.Update(cTimeValue(10), 3.0f, P(12, 0, 0), true, 0.5f));
    EXPECT_NEAR(c.m_fCurrent, 1.2f, 1e-5f);
    EXPECT_NEAR(c.m_fTarget, 1.5f, 1e-5f);
    // No time: the target stays, the follower's place and the test are refreshed.
    EXPECT_FALSE(c.Update(cTimeValue(0), 3.0f, P(14, 0, 0), true, 0.5f));
    EXPECT_NEAR(c.m_fCurrent, 1.4f, 1e-5f);
    EXPECT_NEAR(c.m_fTarget, 1.5f, 1e-5f);
    // At the end, with the target clamped there: done.
    EXPECT_TRUE(c.Update(cTimeValue(10), 3.0f, P(30, 10, 10), true, 0.5f));
    // A look-ahead of 0 answers false and changes nothing.
    const ePathController before = c;
    EXPECT_FALSE(c.Update(cTimeValue(10), 0.0f, P(0, 0, 0), true, 0.5f));
    EXPECT_EQ(c.m_fCurrent, before.m_fCurrent);
    EXPECT_EQ(c.m_fTarget, before.m_fTarget);

    // Backward: the end lies before the follower.
    c.Reset(handle, P(25, 0, 0), 0.5f, 0.0f, false, false);
    EXPECT_EQ(c.m_fEnd, 0.0f);
    EXPECT_NEAR(c.m_fTarget, path->Units2PathT(0.5f * path->GetLength(), 0, true), 1e-5f);
    EXPECT_FALSE(c.Update(cTimeValue(10), 2.0f, P(25, 0, 0), false, 0.5f));
    EXPECT_NEAR(c.m_fTarget, 2.3f, 1e-5f);

    // Keep: the target stays on the same path and restarts at the follower on another.
    c.m_fTarget = 3.0f;
    c.Reset(handle, P(5, 0, 0), 0.0f, 1.0f, true, true);
    EXPECT_EQ(c.m_fTarget, 3.0f);
    ePath* other = new ePath(nullptr);
    cManager::Add(other);
    Straight(other);
    c.Reset(cHandleT<ePath>(other), P(5, 0, 0), 0.0f, 1.0f, true, true);
    EXPECT_NEAR(c.m_fTarget, 0.5f, 1e-5f);

    // The record, then a path that is gone: Reset does nothing and Update reports completion.
    unsigned char buffer[32] = {};
    cOutStream out(buffer, sizeof(buffer));
    other->SetGUID(cGUID(0x5054u, 1));
    cManager::Remove(other);
    cManager::Add(other);
    other->AddFlags(cObject::kFlagLoaded);
    c.m_path = cHandleT<ePath>(other);
    c.Write(out);
    ASSERT_FALSE(out.HasOverflowed());
    cInStream in(buffer, sizeof(buffer));
    ePathController copy;
    copy.Read(in);
    EXPECT_EQ(copy.m_path.Get(), other);
    EXPECT_NEAR(copy.m_fTarget, c.m_fTarget, 1.0f / 1024.0f);
    EXPECT_EQ(copy.m_fEnd, c.m_fEnd);
    EXPECT_NEAR(copy.m_fCurrent, c.m_fCurrent, 1.0f / 1024.0f);

    delete other;
    const float target = copy.m_fTarget;
    copy.Reset(copy.m_path, P(0, 0, 0), 0.0f, 0.0f, false, true);
    EXPECT_EQ(copy.m_fTarget, target);
    EXPECT_TRUE(copy.Update(cTimeValue(10), 1.0f, P(0, 0, 0), true, 0.1f));
    delete path;
}

TEST(ePoint, ConstructsAtTheIdentityWithItsValue)
{
    ePoint point(nullptr);
    EXPECT_EQ(point.m_nValue, 0xFF4000u);
    EXPECT_EQ(point.m_frame.right.x, 1.0f);
    EXPECT_EQ(point.m_frame.forward.y, 1.0f);
    EXPECT_EQ(point.m_frame.up.z, 1.0f);
    EXPECT_EQ(point.m_frame.origin.x, 0.0f);
    EXPECT_EQ(point.m_frame.right.y, 0.0f);
    const cType* type = ePoint::Type();
    EXPECT_EQ(type->GetTypeId(), 67u);
    EXPECT_STREQ(type->GetDataDirectory(), "Points");
    EXPECT_STREQ(type->GetFileExtension(), "pnt");
    EXPECT_EQ(ePath::Type()->GetTypeId(), 24u);
    EXPECT_STREQ(ePath::Type()->GetDataDirectory(), "Paths");
    EXPECT_STREQ(ePath::Type()->GetFileExtension(), "pth");
}

class PathDataTest : public WorldDataTest
{
};

TEST_F(PathDataTest, PathsAndPointsReadTheirBlocks)
{
    ChunkFileWriter w;
    w.Header();
    // A path: two points, the second with a roll out of range.
    w.BeginBlock(1);
    WriteObjectPart(w, "Route");
    w.U32(2);
    w.Vec3(1, 2, 3);
    w.F32(-180.0f);
    w.F32(0.0f);
    w.Vec3(4, 5, 6);
    w.F32(181.0f);
    w.F32(5.196f);
    w.F32(5.196f);
    w.EndBlock();
    // A path block of another version.
    w.BeginBlock(2);
    WriteObjectPart(w, "Old");
    w.U32(0);
    w.EndBlock();
    // A point, then a point block of version 1.
    w.BeginBlock(2);
    WriteObjectPart(w, "Spot");
    w.Vec3(7, 8, 9);
    w.Vec3(0, 1, 0);
    w.Vec3(-1, 0, 0);
    w.Vec3(0, 0, 1);
    w.U32(0x12345678u);
    w.EndBlock();
    w.BeginBlock(1);
    WriteObjectPart(w, "Older");
    w.Vec3(1, 1, 1);
    w.EndBlock();
    w.U32(0xFEEDu);
    cFile file;
    Open(w, &file);

    ePath path(nullptr);
    ASSERT_TRUE(path.Read(file, nullptr));
    EXPECT_STREQ(path.GetName().Get(), "Route");
    ASSERT_EQ(path.GetPointCount(), 2);
    EXPECT_EQ(path.m_points[0].m_fRoll, -180.0f);
    EXPECT_EQ(path.m_points[1].m_fRoll, 0.0f);
    EXPECT_EQ(path.m_points[1].m_pos.z, 6.0f);
    EXPECT_EQ(path.GetLength(), 5.196f);
    ePath copy(nullptr);
    copy.AssignCopy(&path);
    EXPECT_EQ(copy.GetPointCount(), 2);
    EXPECT_EQ(copy.GetLength(), 5.196f);
    EXPECT_FALSE(path.Read(file, nullptr));
    EXPECT_EQ(path.GetPointCount(), 2);

    ePoint point(nullptr);
    point.m_frame.origin.w = 1.0f;
    ASSERT_TRUE(point.Read(file, nullptr));
    EXPECT_EQ(point.m_frame.origin.z, 9.0f);
    EXPECT_EQ(point.m_frame.origin.w, 1.0f);
    EXPECT_EQ(point.m_frame.right.y, 1.0f);
    EXPECT_EQ(point.m_frame.forward.x, -1.0f);
    EXPECT_EQ(point.m_nValue, 0x12345678u);
    ePoint fresh(nullptr);
    EXPECT_FALSE(fresh.Read(file, nullptr));
    EXPECT_EQ(fresh.m_nValue, 0xFF4000u);
    EXPECT_EQ(fresh.m_frame.origin.x, 0.0f);
    ePoint pointCopy(nullptr);
    pointCopy.AssignCopy(&point);
    EXPECT_EQ(pointCopy.m_nValue, 0x12345678u);
    EXPECT_EQ(pointCopy.m_frame.origin.y, 8.0f);
    unsigned int marker = 0;
    ASSERT_TRUE(file.Read(marker));
    EXPECT_EQ(marker, 0xFEEDu);
}
