/*
 * Checks the B-spline interpolation against hand-worked blends of control points. The tests cover
 * joins between segments, clamping of point indices at both ends, points embedded in larger
 * records, and refused input. They use both forms of Interpolate, one taking a position within the
 * segment and the other taking four explicit weights. Points supplies the data for several tests,
 * and ExpectNear compares x, y and z only.
 */
#include "math/mBSpline.h"
#include "math/mVec3.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The squares in x make the spacing uneven, so a blend that reads the wrong neighbour gives a
// different result. The first points are (0,3,0), (1,1,1), (4,-1,0).
std::vector<mVec3> Points(int count)
{
    std::vector<mVec3> p;
    for (int i = 0; i < count; ++i) {
        mVec3 v(static_cast<float>(i * i), static_cast<float>(3 - 2 * i), static_cast<float>(i % 2));
        v.w = 0.0f;
        p.push_back(v);
    }
    return p;
}

void ExpectNear(const mVec3& v, const mVec3& e, float tolerance = 1e-5f)
{
    EXPECT_NEAR(v.x, e.x, tolerance);
    EXPECT_NEAR(v.y, e.y, tolerance);
    EXPECT_NEAR(v.z, e.z, tolerance);
}

// At a segment's end one of the four cubic weights is zero and the others are 1/6, 4/6, 1/6. For
// points 0 to 2 the x value is (0 + 4 * 1 + 4) / 6 = 1.333.
mVec3 Blend(const mVec3& a, const mVec3& b, const mVec3& c)
{
    mVec3 r;
    r.AddScaled(a, 1.0f / 6.0f, b, 4.0f / 6.0f);
    r.AddScaled(c, 1.0f / 6.0f);
    return r;
}

} // namespace

TEST(mBSpline, SegmentEndsBlendThreePoints)
{
    const std::vector<mVec3> p = Points(7);
    const int stride = sizeof(mVec3);
    mVec3 out;
    // With seven points, segments 2 to 5 need no clamping, as they read indices i - 2 to i + 1.
    for (int i = 2; i <= 5; ++i) {
        ASSERT_TRUE(mBSpline::Interpolate(i, 0.0f, p.data(), 7, stride, &out));
        ExpectNear(out, Blend(p[i - 2], p[i - 1], p[i]));
        ASSERT_TRUE(mBSpline::Interpolate(i, 1.0f, p.data(), 7, stride, &out));
        ExpectNear(out, Blend(p[i - 1], p[i], p[i + 1]));
        // The end of one segment is the start of the next.
        mVec3 next;
        mBSpline::Interpolate(i + 1, 0.0f, p.data(), 7, stride, &next);
        ExpectNear(out, next);
    }
    // Collinear, evenly spaced points give a straight, evenly paced curve.
    std::vector<mVec3> line(5);
    for (int i = 0; i < 5; ++i) {
        line[i].Set(static_cast<float>(i), 0.0f, 0.0f);
    }
    // Segment 3 blends points 1 to 4, so its middle lies halfway between points 2 and 3.
    mBSpline::Interpolate(3, 0.5f, line.data(), 5, stride, &out);
    ExpectNear(out, mVec3(2.5f, 0.0f, 0.0f));
}

TEST(mBSpline, EndPointsAreRepeatedAtTheClamps)
{
    // One-hot weights show which control point each of the four weights reads.
    std::vector<mVec3> p(4);
    for (int i = 0; i < 4; ++i) {
        p[i].Set(static_cast<float>(i), 0.0f, 0.0f);
    }
    struct Case
    {
        int segment;
        int used[4];
    };
    // Segment s reads s - 2 to s + 1, each clamped to 0..3: segment 3 asks for 1, 2, 3, 4 and gets
    // 1, 2, 3, 3.
    const Case cases[] = {
        {0, {0, 0, 0, 1}}, {1, {0, 0, 1, 2}}, {2, {0, 1, 2, 3}},
        {3, {1, 2, 3, 3}}, {9, {3, 3, 3, 3}}, {-4, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        for (int k = 0; k < 4; ++k) {
            float weights[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            weights[k] = 1.0f;
            mVec3 out;
            ASSERT_TRUE(mBSpline::Interpolate(c.segment, weights, p.data(), 4, sizeof(mVec3), &out));
            // Each point's x is its own index and a single weight is 1, so the result names the
            // point read and can be compared exactly.
            EXPECT_EQ(out.x, static_cast<float>(c.used[k])) << "segment " << c.segment << " weight " << k;
        }
    }
    // The curve starts near the first point and ends near the last.
    mVec3 start;
    mBSpline::Interpolate(0, 0.0f, p.data(), 4, sizeof(mVec3), &start);
    EXPECT_NEAR(start.x, 0.0f, 1e-6f);
    mVec3 end;
    mBSpline::Interpolate(4, 1.0f, p.data(), 4, sizeof(mVec3), &end);
    EXPECT_NEAR(end.x, 3.0f, 1e-5f);
}

TEST(mBSpline, PointsInsideLargerRecordsUseTheStride)
{
    // The fields around position make the record larger than an mVec3, so stepping by the vector's
    // size would read the wrong data.
    struct Record
    {
        int id;
        mVec3 position;
        float extra[3];
    };
    const std::vector<mVec3> p = Points(6);
    std::vector<Record> records(6);
    for (int i = 0; i < 6; ++i) {
        records[i].id = 1000 + i;
        records[i].position = p[i];
        records[i].extra[0] = 99.0f;
    }
    // Segments 0, 1, 5 and 6 also clamp indices, so the stride is tested at both ends of the
    // array.
    for (int segment = 0; segment < 7; ++segment) {
        mVec3 plain;
        mVec3 strided;
        mBSpline::Interpolate(segment, 0.3f, p.data(), 6, sizeof(mVec3), &plain);
        mBSpline::Interpolate(segment, 0.3f, &records[0].position, 6, sizeof(Record), &strided);
        EXPECT_EQ(plain.x, strided.x);
        EXPECT_EQ(plain.y, strided.y);
        EXPECT_EQ(plain.z, strided.z);
    }
}

TEST(mBSpline, NoControlPointsIsRefused)
{
    const std::vector<mVec3> p = Points(1);
    const float weights[4] = {0.25f, 0.25f, 0.25f, 0.25f};
    // Recognisable values show that a refused call leaves the output alone.
    mVec3 out(7.0f, 8.0f, 9.0f);
    out.w = 5.0f;
    EXPECT_FALSE(mBSpline::Interpolate(0, 0.5f, p.data(), 0, sizeof(mVec3), &out));
    EXPECT_FALSE(mBSpline::Interpolate(0, weights, p.data(), -3, sizeof(mVec3), &out));
    EXPECT_FALSE(mBSpline::Interpolate(0, 0.5f, nullptr, 4, sizeof(mVec3), &out));
    EXPECT_EQ(out.x, 7.0f);
    EXPECT_EQ(out.y, 8.0f);
    EXPECT_EQ(out.z, 9.0f);

    // One point: every weight reads it; only x, y and z of the result are written.
    EXPECT_TRUE(mBSpline::Interpolate(2, 0.5f, p.data(), 1, sizeof(mVec3), &out));
    ExpectNear(out, p[0]);
    EXPECT_EQ(out.w, 5.0f);
}
