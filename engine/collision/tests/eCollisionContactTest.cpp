#include "NarrowTestSupport.h"

#include "engine/collision/narrow/eCollision.h"
#include "math/mOCS.h"
#include "math/mMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using S = eCollisionSupport;

class eCollisionContact : public ::testing::Test
{
protected:
    void SetUp() override { eCollision::InitContactFunctions(); }
};

// A square of half size h in the plane z, counter-clockwise seen from +z, its first side at x = +h.
eCollisionSupport Square(int kind, float h, float z, int featureId, unsigned int mask = ~0u)
{
    return MakePolygonFeature(kind, {mVec3(h, -h, z), mVec3(h, h, z), mVec3(-h, h, z), mVec3(-h, -h, z)}, featureId,
                              mask);
}

// A regular polygon of n corners on a circle of the radius in the plane z = 0.
eCollisionSupport RegularPolygon(int n, float radius, float turn = 0.0f)
{
    eCollisionSupport s = MakePolygonFeature(S::kFace, {}, 9);
    for (int i = 0; i < n; ++i) {
        const float a = turn + 2.0f * mPI * i / n;
        s.points[i].Set(radius * std::cos(a), radius * std::sin(a), 0.0f);
        s.indices[i] = i;
    }
    s.indexCount = n;
    s.pointCount = n;
    return s;
}

} // namespace

TEST(eCollisionSeparation, IntervalsOverlapWhenTouchingAndKeepTheEarlierAxisOnTies)
{
    struct Case
    {
        const char* name;
        float minA, maxA, minB, maxB;
        bool overlap;
        float depth;
        float axisSign;
    };
    const Case cases[] = {
        {"B touches A's top", 0.0f, 1.0f, 1.0f, 2.0f, true, 0.0f, 1.0f},
        {"B touches A's bottom", 0.0f, 1.0f, -1.0f, 0.0f, true, 0.0f, -1.0f},
        {"-lo equals hi takes the negated axis", 0.0f, 2.0f, 0.0f, 2.0f, true, 2.0f, -1.0f},
        {"B mostly above", 0.0f, 1.0f, 0.75f, 3.0f, true, 0.25f, 1.0f},
        {"B mostly below", 0.0f, 1.0f, -3.0f, 0.25f, true, 0.25f, -1.0f},
        {"B above, apart", 0.0f, 1.0f, 1.5f, 2.0f, false, 0.0f, 0.0f},
        {"B below, apart", 0.0f, 1.0f, -2.0f, -0.001f, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eCollisionContactInfo info;
        float best = 3.4028235e38f;
        mVec3 bestAxis(9.0f, 9.0f, 9.0f);
        const bool overlap = eCollision::TestSeperationAxis(c.minA, c.maxA, c.minB, c.maxB, mVec3(2.0f, 0.0f, 0.0f),
                                                            &best, &bestAxis, &info, true);
        EXPECT_EQ(overlap, c.overlap);
        EXPECT_EQ(info.separated, !c.overlap);
        if (c.overlap) {
            EXPECT_FLOAT_EQ(best, c.depth);
            EXPECT_VEC3_NEAR(bestAxis, 2.0f * c.axisSign, 0.0f, 0.0f, 0.0f);
        } else {
            // The recorded axis is normalised; the best so far is untouched.
            EXPECT_VEC3_NEAR(info.separatingAxis, 1.0f, 0.0f, 0.0f, 0.0f);
            EXPECT_EQ(best, 3.4028235e38f);
        }
    }

    // Later axes replace the best only with a strictly smaller overlap.
    eCollisionContactInfo info;
    float best = 3.4028235e38f;
    mVec3 bestAxis;
    const mVec3 x(1.0f, 0.0f, 0.0f);
    const mVec3 y(0.0f, 1.0f, 0.0f);
    const mVec3 z(0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(eCollision::TestSeperationAxis(0.0f, 1.0f, 0.5f, 2.0f, x, &best, &bestAxis, &info, true));
    EXPECT_TRUE(eCollision::TestSeperationAxis(0.0f, 1.0f, 0.5f, 2.0f, y, &best, &bestAxis, &info, true));
    EXPECT_VEC3_NEAR(bestAxis, 1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(eCollision::TestSeperationAxis(0.0f, 1.0f, 0.75f, 2.0f, z, &best, &bestAxis, &info, true));
    EXPECT_VEC3_NEAR(bestAxis, 0.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(best, 0.25f);
    // Without keep-best only the answer counts.
    EXPECT_TRUE(eCollision::TestSeperationAxis(0.0f, 1.0f, 0.9f, 2.0f, x, &best, &bestAxis, &info, false));
    EXPECT_FLOAT_EQ(best, 0.25f);
    EXPECT_FALSE(info.separated);

    // A zero axis that separates is recorded as it is.
    EXPECT_FALSE(
        eCollision::TestSeperationAxis(0.0f, 1.0f, 2.0f, 3.0f, mVec3(0.0f, 0.0f, 0.0f), &best, &bestAxis, &info, true));
    EXPECT_VEC3_NEAR(info.separatingAxis, 0.0f, 0.0f, 0.0f, 0.0f);
}

TEST_F(eCollisionContact, TableHoldsTheFifteenOrderedCells)
{
    const eCollision::ContactFunc expected[5][5] = {
        {&eCollision::GetPointPointContacts, &eCollision::GetPointEdgeContacts, &eCollision::GetPointTriContacts,
         &eCollision::GetPointFaceContacts, &eCollision::GetPointCircleContacts},
        {nullptr, &eCollision::GetEdgeEdgeContacts, &eCollision::GetEdgeTriContacts, &eCollision::GetEdgeFaceContacts,
         &eCollision::GetEdgeCircleContacts},
        {nullptr, nullptr, &eCollision::GetTriTriContacts, &eCollision::GetTriFaceContacts,
         &eCollision::GetTriCircleContacts},
        {nullptr, nullptr, nullptr, &eCollision::GetFaceFaceContacts, &eCollision::GetFaceCircleContacts},
        {nullptr, nullptr, nullptr, nullptr, &eCollision::GetCircleCircleContacts},
    };
    eCollision::s_contactFunc[4][0] = &eCollision::GetTriTriContacts;
    eCollision::InitContactFunctions();
    for (int a = 0; a < 5; ++a) {
        for (int b = 0; b < 5; ++b) {
            EXPECT_EQ(eCollision::s_contactFunc[a][b], expected[a][b]) << a << ", " << b;
        }
    }
}

TEST_F(eCollisionContact, MirroredCellPutsTheSecondFeatureFirst)
{
    eCollisionSupport face = Square(S::kFace, 1.0f, 0.0f, 5);
    eCollisionSupport point = MakePointFeature(mVec3(0.25f, 0.5f, -0.1f), 3);
    eCollisionContactInfo info;
    const mVec3 normal(0.0f, 0.0f, -1.0f);
    eCollision::GenerateContacts(&face, &point, &info, normal, 0.1f, false, mOCS::Identity());
    ASSERT_EQ(info.contactCount, 1);
    const auto& c = info.contacts[0];
    EXPECT_VEC3_NEAR(c.pointA, 0.25f, 0.5f, -0.1f, 0.0f);
    EXPECT_VEC3_NEAR(c.pointB, 0.25f, 0.5f, 0.0f, 1e-6f);
    EXPECT_EQ(c.featureA, Feature(S::kPoint, 3));
    EXPECT_EQ(c.featureB, Feature(S::kFace, 5));
    EXPECT_VEC3_NEAR(c.normal, 0.0f, 0.0f, -1.0f, 0.0f);
    EXPECT_FLOAT_EQ(c.depth, 0.1f);
    EXPECT_EQ(c.subShapes, 0);
}

// A shape that gives no feature leaves the record as the pair routine prepared it: a point with no vertex. Such
// a record, or one of fewer vertices than its kind is made of, makes no contacts in either place; a disc
// needs none.
TEST_F(eCollisionContact, FeaturesShortOfTheirVerticesMakeNoContacts)
{
    eCollisionSupport unfilled;
    unfilled.Prepare();
    eCollisionSupport loneEnd = MakeEdgeFeature(mVec3(0.0f, 0.0f, 0.0f), mVec3(1.0f, 0.0f, 0.0f));
    loneEnd.indexCount = 1;
    eCollisionSupport twoCorners = Square(S::kFace, 1.0f, 0.0f, 4);
    twoCorners.indexCount = 2;
    eCollisionSupport twoCornerTri = Square(S::kTri, 1.0f, 0.0f, 4);
    twoCornerTri.indexCount = 2;
    const eCollisionSupport face = Square(S::kFace, 1.0f, 0.0f, 5);
    const eCollisionSupport point = MakePointFeature(mVec3(0.25f, 0.5f, -0.1f), 3);
    const struct
    {
        const char* what;
        const eCollisionSupport* shortOne;
        const eCollisionSupport* other;
    } cases[] = {
        {"point without a vertex", &unfilled, &face},
        {"edge with one end", &loneEnd, &face},
        {"face of two corners", &twoCorners, &point},
        {"triangle of two corners", &twoCornerTri, &point},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool shortFirst : {true, false}) {
            eCollisionSupport first = shortFirst ? *c.shortOne : *c.other;
            eCollisionSupport second = shortFirst ? *c.other : *c.shortOne;
            eCollisionContactInfo info;
            info.contactCount = 0;
            eCollision::GenerateContacts(&first, &second, &info, mVec3(0.0f, 0.0f, 1.0f), 0.1f, false,
                                         mOCS::Identity());
            EXPECT_EQ(info.contactCount, 0);
        }
    }

    eCollisionSupport disc = MakeDiscFeature(mVec3(0.0f, 0.0f, 0.0f), 1.0f, 1);
    disc.indexCount = 0;
    eCollisionSupport above = point;
    eCollisionContactInfo info;
    info.contactCount = 0;
    eCollision::GenerateContacts(&above, &disc, &info, mVec3(0.0f, 0.0f, 1.0f), 0.1f, false, mOCS::Identity());
    EXPECT_EQ(info.contactCount, 1);
}

TEST_F(eCollisionContact, InfoKeepsAtMostThirtyTwoContacts)
{
    eCollisionSupport a = Square(S::kFace, 1.0f, 0.0f, 1);
    eCollisionSupport b = Square(S::kFace, 0.5f, 0.1f, 2);
    eCollisionContactInfo info;
    info.contactCount = 30;
    eCollision::GenerateContacts(&a, &b, &info, mVec3(0.0f, 0.0f, 1.0f), 0.1f, false, mOCS::Identity());
    EXPECT_EQ(info.contactCount, 32);
    // The first two of the four clipped corners, in the incident face's order.
    EXPECT_VEC3_NEAR(info.contacts[30].pointB, 0.5f, -0.5f, 0.1f, 0.0f);
    EXPECT_VEC3_NEAR(info.contacts[31].pointB, 0.5f, 0.5f, 0.1f, 0.0f);
    EXPECT_VEC3_NEAR(info.contacts[31].pointA, 0.5f, 0.5f, 0.0f, 1e-6f);
    eCollision::GenerateContacts(&a, &b, &info, mVec3(0.0f, 0.0f, 1.0f), 0.1f, false, mOCS::Identity());
    EXPECT_EQ(info.contactCount, 32);
}

TEST_F(eCollisionContact, TransformFlagCarriesContactsIntoTheFrameParent)
{
    eCollisionSupport a = MakePointFeature(mVec3(1.0f, 0.0f, 0.0f));
    eCollisionSupport b = MakePointFeature(mVec3(1.0f, 0.0f, 0.5f));
    mBasis turn;
    turn.SetH(90.0f);
    const mOCS frame(mVec3(10.0f, 20.0f, 30.0f), turn);
    eCollisionContactInfo info;
    eCollision::GenerateContacts(&a, &b, &info, mVec3(1.0f, 0.0f, 0.0f), 0.5f, true, frame);
    ASSERT_EQ(info.contactCount, 1);
    // Heading 90 turns +x to +y; points also move by the frame's origin, the normal does not.
    EXPECT_VEC3_NEAR(info.contacts[0].normal, 0.0f, 1.0f, 0.0f, 1e-6f);
    EXPECT_VEC3_NEAR(info.contacts[0].pointA, 10.0f, 21.0f, 30.0f, 1e-5f);
    EXPECT_VEC3_NEAR(info.contacts[0].pointB, 10.0f, 21.0f, 30.5f, 1e-5f);
}

TEST_F(eCollisionContact, PointRoutinesProjectOrRefuse)
{
    eContactResult out[eCollision::kMaxResults];
    const eCollisionSupport point = MakePointFeature(mVec3(5.0f, -7.0f, 0.25f), 2);

    // Far outside the face: the projection alone, no containment test.
    const eCollisionSupport face = Square(S::kFace, 1.0f, 0.0f, 4);
    ASSERT_EQ(eCollision::GetPointFaceContacts(&point, &face, out), 1);
    EXPECT_VEC3_NEAR(out[0].pointB, 5.0f, -7.0f, 0.0f, 1e-6f);
    EXPECT_EQ(out[0].featureA, Feature(S::kPoint, 2));
    EXPECT_EQ(out[0].featureB, Feature(S::kFace, 4));
    const eCollisionSupport tri = MakePolygonFeature(S::kTri, {mVec3(0, 0, 1), mVec3(1, 0, 1), mVec3(0, 1, 1)}, 6, 0u);
    ASSERT_EQ(eCollision::GetPointTriContacts(&point, &tri, out), 1);
    EXPECT_VEC3_NEAR(out[0].pointB, 5.0f, -7.0f, 1.0f, 1e-6f);
    EXPECT_EQ(out[0].featureB, Feature(S::kTri, 6));

    // The disc's plane only; its radius plays no part.
    const eCollisionSupport disc = MakeDiscFeature(mVec3(0.0f, 0.0f, -1.0f), 0.5f, 7);
    ASSERT_EQ(eCollision::GetPointCircleContacts(&point, &disc, out), 1);
    EXPECT_VEC3_NEAR(out[0].pointB, 5.0f, -7.0f, -1.0f, 1e-6f);
    EXPECT_EQ(out[0].featureB, Feature(S::kCircle, 7));

    const eCollisionSupport other = MakePointFeature(mVec3(1.0f, 2.0f, 3.0f), 1);
    ASSERT_EQ(eCollision::GetPointPointContacts(&point, &other, out), 1);
    EXPECT_VEC3_NEAR(out[0].pointB, 1.0f, 2.0f, 3.0f, 0.0f);
    EXPECT_EQ(out[0].featureB, Feature(S::kPoint, 1));

    // The closest point of the segment, clamped to its end; a disabled edge makes nothing.
    eCollisionSupport edge = MakeEdgeFeature(mVec3(0.0f, 0.0f, 0.0f), mVec3(2.0f, 0.0f, 0.0f), ~0u, 4, 6);
    ASSERT_EQ(eCollision::GetPointEdgeContacts(&point, &edge, out), 1);
    EXPECT_VEC3_NEAR(out[0].pointB, 2.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(out[0].featureB, Feature(S::kEdge, 4, 6));
    edge.edgeMask = 0;
    EXPECT_EQ(eCollision::GetPointEdgeContacts(&point, &edge, out), 0);
}

TEST_F(eCollisionContact, EdgeEdgeCrossingParallelAndDisabled)
{
    struct Case
    {
        const char* name;
        mVec3 a0, a1, b0, b1;
        std::vector<mVec3> pointsA;
        std::vector<mVec3> pointsB;
    };
    const std::vector<Case> cases = {
        {"crossing",
         mVec3(-1, 0, 0),
         mVec3(1, 0, 0),
         mVec3(0.5f, -1, 0.2f),
         mVec3(0.5f, 1, 0.2f),
         {mVec3(0.5f, 0, 0)},
         {mVec3(0.5f, 0, 0.2f)}},
        {"closest ends of skew segments",
         mVec3(0, 0, 0),
         mVec3(1, 0, 0),
         mVec3(3, -1, 1),
         mVec3(3, 1, 1),
         {mVec3(1, 0, 0)},
         {mVec3(3, 0, 1)}},
        {"collinear, sharing one end",
         mVec3(0, 0, 0),
         mVec3(1, 0, 0),
         mVec3(1, 0, 0),
         mVec3(2, 0, 0),
         {mVec3(1, 0, 0), mVec3(1, 0, 0)},
         {mVec3(1, 0, 0), mVec3(1, 0, 0)}},
        {"parallel, overlapping, reversed",
         mVec3(0, 0, 0),
         mVec3(2, 0, 0),
         mVec3(3, 0.5f, 0),
         mVec3(1, 0.5f, 0),
         {mVec3(1, 0, 0), mVec3(2, 0, 0)},
         {mVec3(1, 0.5f, 0), mVec3(2, 0.5f, 0)}},
        {"collinear, apart", mVec3(0, 0, 0), mVec3(1, 0, 0), mVec3(1.5f, 0, 0), mVec3(2.5f, 0, 0), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const eCollisionSupport a = MakeEdgeFeature(c.a0, c.a1, ~0u, 1, 2);
        const eCollisionSupport b = MakeEdgeFeature(c.b0, c.b1, ~0u, 5, 3);
        eContactResult out[eCollision::kMaxResults];
        const int n = eCollision::GetEdgeEdgeContacts(&a, &b, out);
        ASSERT_EQ(n, static_cast<int>(c.pointsA.size()));
        for (int i = 0; i < n; ++i) {
            EXPECT_VEC3_NEAR(out[i].pointA, c.pointsA[i].x, c.pointsA[i].y, c.pointsA[i].z, 1e-6f);
            EXPECT_VEC3_NEAR(out[i].pointB, c.pointsB[i].x, c.pointsB[i].y, c.pointsB[i].z, 1e-6f);
            EXPECT_EQ(out[i].featureA, Feature(S::kEdge, 1, 2));
            EXPECT_EQ(out[i].featureB, Feature(S::kEdge, 5, 3));
        }
    }
    eContactResult out[eCollision::kMaxResults];
    const eCollisionSupport live = MakeEdgeFeature(mVec3(-1, 0, 0), mVec3(1, 0, 0));
    const eCollisionSupport dead = MakeEdgeFeature(mVec3(0, -1, 0), mVec3(0, 1, 0), 0u);
    EXPECT_EQ(eCollision::GetEdgeEdgeContacts(&live, &dead, out), 0);
    EXPECT_EQ(eCollision::GetEdgeEdgeContacts(&dead, &live, out), 0);
}

TEST_F(eCollisionContact, EdgeWithOneEndInsideAFaceCrossesItsSideTwice)
{
    const eCollisionSupport face = Square(S::kFace, 1.0f, 0.0f, 8);
    const eCollisionSupport edge = MakeEdgeFeature(mVec3(0.0f, 0.0f, 0.1f), mVec3(2.0f, 0.0f, 0.1f), ~0u, 4, 7);
    eContactResult out[eCollision::kMaxResults];
    ASSERT_EQ(eCollision::GetEdgeFaceContacts(&edge, &face, out), 3);
    // The inside end, then the crossing of the side x = 1 from each direction of the two-vertex polygon.
    EXPECT_VEC3_NEAR(out[0].pointA, 0.0f, 0.0f, 0.1f, 1e-6f);
    EXPECT_VEC3_NEAR(out[0].pointB, 0.0f, 0.0f, 0.0f, 1e-6f);
    EXPECT_EQ(out[0].featureA, Feature(S::kFace, 8));
    EXPECT_EQ(out[0].featureB, Feature(S::kPoint, 4));
    for (int i = 1; i < 3; ++i) {
        EXPECT_VEC3_NEAR(out[i].pointA, 1.0f, 0.0f, 0.1f, 1e-6f);
        EXPECT_VEC3_NEAR(out[i].pointB, 1.0f, 0.0f, 0.0f, 1e-6f);
        EXPECT_EQ(out[i].featureA, Feature(S::kEdge, 0, 1));
    }
    EXPECT_EQ(out[1].featureB, Feature(S::kEdge, 4, 7));
    EXPECT_EQ(out[2].featureB, Feature(S::kEdge, 7, 4));

    // A triangle's edge mask decides which of its sides make crossings: with its side x = 1 masked off only
    // the inside end is left.
    eCollisionSupport tri = MakePolygonFeature(S::kTri, {mVec3(1, -1, 0), mVec3(1, 3, 0), mVec3(-3, -1, 0)}, 2, 0u);
    ASSERT_EQ(eCollision::GetEdgeTriContacts(&edge, &tri, out), 1);
    EXPECT_VEC3_NEAR(out[0].pointA, 0.0f, 0.0f, 0.1f, 1e-6f);
    EXPECT_EQ(out[0].featureA, Feature(S::kTri, 2));
    tri.edgeMask = 1u;
    ASSERT_EQ(eCollision::GetEdgeTriContacts(&edge, &tri, out), 3);
    EXPECT_VEC3_NEAR(out[2].pointA, 1.0f, 0.0f, 0.1f, 1e-6f);
    eCollisionSupport deadEdge = edge;
    deadEdge.edgeMask = 0;
    EXPECT_EQ(eCollision::GetEdgeTriContacts(&deadEdge, &tri, out), 0);
    EXPECT_EQ(eCollision::GetEdgeFaceContacts(&deadEdge, &face, out), 0);
}

TEST_F(eCollisionContact, TriTriMakesNoContacts)
{
    const eCollisionSupport a = MakePolygonFeature(S::kTri, {mVec3(0, 0, 0), mVec3(1, 0, 0), mVec3(0, 1, 0)}, 0);
    const eCollisionSupport b =
        MakePolygonFeature(S::kTri, {mVec3(0, 0, 0.1f), mVec3(0, 1, 0.1f), mVec3(1, 0, 0.1f)}, 1);
    eContactResult out[eCollision::kMaxResults];
    EXPECT_EQ(eCollision::GetTriTriContacts(&a, &b, out), 0);
    eCollisionContactInfo info;
    eCollisionSupport ca = a;
    eCollisionSupport cb = b;
    eCollision::GenerateContacts(&ca, &cb, &info, mVec3(0, 0, 1), 0.1f, false, mOCS::Identity());
    EXPECT_EQ(info.contactCount, 0);
}

TEST_F(eCollisionContact, ClipLabelsCornersAndReadsZeroPastTheIncidentIndices)
{
    // Equal squares: every clipped point sits on a reference corner and takes the corner's label.
    const eCollisionSupport reference = Square(S::kFace, 1.0f, 0.0f, 3);
    const eCollisionSupport same = Square(S::kFace, 1.0f, 0.2f, 6);
    eContactResult out[eCollision::kMaxResults];
    ASSERT_EQ(eCollision::GetFaceFaceContacts(&reference, &same, out), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out[i].featureA, Feature(S::kPoint, i));
        EXPECT_EQ(out[i].featureB, Feature(S::kFace, 6));
        EXPECT_NEAR(out[i].pointA.z, 0.0f, 1e-6f);
        EXPECT_NEAR(out[i].pointB.z, 0.2f, 1e-6f);
    }

    // An edge across the whole square: after the first side its working polygon has three points, and the
    // crossing from position 2 back to 0 reads position 2 past the edge's two indices as 0.
    eCollisionSupport edge = MakeEdgeFeature(mVec3(-2.0f, 0.0f, 0.1f), mVec3(2.0f, 0.0f, 0.1f), ~0u, 7, 9);
    edge.indices[2] = 55;
    edge.indices[3] = 56;
    const int n = eCollision::Clip(&reference, &edge, out, ~0u);
    ASSERT_EQ(n, 4);
    EXPECT_VEC3_NEAR(out[0].pointB, -1.0f, 0.0f, 0.1f, 1e-6f);
    EXPECT_EQ(out[0].featureB, Feature(S::kEdge, 7, 9));
    EXPECT_VEC3_NEAR(out[3].pointB, -1.0f, 0.0f, 0.1f, 1e-6f);
    EXPECT_EQ(out[3].featureB, Feature(S::kEdge, 0, 7));
    EXPECT_EQ(out[3].featureA, Feature(S::kEdge, 2, 3));

    // A masked side still drops what lies beyond it but adds no crossings: nothing survives both sides.
    EXPECT_EQ(eCollision::Clip(&reference, &edge, out, ~1u), 0);

    // An incident clipped away entirely.
    const eCollisionSupport away = MakeEdgeFeature(mVec3(3.0f, 0.0f, 0.1f), mVec3(4.0f, 0.0f, 0.1f));
    EXPECT_EQ(eCollision::Clip(&reference, &away, out, ~0u), 0);
}

TEST_F(eCollisionContact, ClippersStopAtThirtyTwoResults)
{
    eContactResult out[eCollision::kMaxResults];
    // Forty corners inside a larger square: the working polygon holds the first thirty-two.
    const eCollisionSupport big = Square(S::kFace, 2.0f, 0.0f, 0);
    eCollisionSupport forty = RegularPolygon(40, 1.0f);
    for (int i = 0; i < 40; ++i) {
        forty.points[i].z = 0.1f;
    }
    EXPECT_EQ(eCollision::Clip(&big, &forty, out, ~0u), 32);

    // Twenty sides each crossing the rim twice would make forty points.
    const eCollisionSupport polygon = RegularPolygon(20, 1.0f);
    const eCollisionSupport disc = MakeDiscFeature(mVec3(0.0f, 0.0f, 0.05f), 0.995f, 1);
    EXPECT_EQ(eCollision::ClipCircle(&polygon, &disc, out, ~0u), 32);
}

TEST_F(eCollisionContact, ClipCircleFindsCornersCrossingsAndRimPoints)
{
    eContactResult out[eCollision::kMaxResults];
    // A disc inside a square: its four rim points.
    const eCollisionSupport square = Square(S::kFace, 1.0f, 0.0f, 4);
    const eCollisionSupport small = MakeDiscFeature(mVec3(0.0f, 0.0f, 0.1f), 0.5f, 2);
    ASSERT_EQ(eCollision::GetFaceCircleContacts(&square, &small, out), 4);
    EXPECT_VEC3_NEAR(out[0].pointB, 0.0f, 0.5f, 0.1f, 1e-6f);
    EXPECT_VEC3_NEAR(out[0].pointA, 0.0f, 0.5f, 0.0f, 1e-6f);
    EXPECT_VEC3_NEAR(out[3].pointB, -0.5f, 0.0f, 0.1f, 1e-6f);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(out[k].featureA, Feature(S::kFace, 4, k));
        EXPECT_EQ(out[k].featureB, Feature(S::kCircle, 2, k));
    }

    // A disc over one corner: that corner, one crossing on each side through it, and the rim points inside.
    const eCollisionSupport corner = MakeDiscFeature(mVec3(1.0f, 1.0f, 0.1f), 0.5f, 3);
    const int n = eCollision::GetFaceCircleContacts(&square, &corner, out);
    ASSERT_EQ(n, 5);
    EXPECT_VEC3_NEAR(out[0].pointB, 1.0f, 0.5f, 0.0f, 1e-6f);
    EXPECT_EQ(out[0].featureA, Feature(S::kCircle, 3));
    EXPECT_EQ(out[0].featureB, Feature(S::kEdge, 0, 1));
    EXPECT_VEC3_NEAR(out[1].pointB, 1.0f, 1.0f, 0.0f, 1e-6f);
    EXPECT_EQ(out[1].featureB, Feature(S::kPoint, 1));
    EXPECT_VEC3_NEAR(out[2].pointB, 0.5f, 1.0f, 0.0f, 1e-6f);
    EXPECT_EQ(out[2].featureB, Feature(S::kEdge, 1, 2));
    // Rim points 1 (-y) and 3 (-x) lie on the square's inner side.
    EXPECT_VEC3_NEAR(out[3].pointB, 1.0f, 0.5f, 0.1f, 1e-6f);
    EXPECT_EQ(out[3].featureA, Feature(S::kFace, 4, 1));
    EXPECT_VEC3_NEAR(out[4].pointB, 0.5f, 1.0f, 0.1f, 1e-6f);
    EXPECT_EQ(out[4].featureA, Feature(S::kFace, 4, 3));

    // The triangle routine passes the triangle's mask: its side x = 1 runs through the disc's centre and makes
    // two crossings only while enabled. The rim points 0, 1 and 3 lie inside either way.
    eCollisionSupport tri = MakePolygonFeature(S::kTri, {mVec3(-3, -1, 0), mVec3(1, -1, 0), mVec3(1, 3, 0)}, 5, 0u);
    const eCollisionSupport rim = MakeDiscFeature(mVec3(1.0f, 0.0f, 0.1f), 0.5f, 6);
    ASSERT_EQ(eCollision::GetTriCircleContacts(&tri, &rim, out), 3);
    EXPECT_EQ(out[0].featureA, Feature(S::kTri, 5, 0));
    EXPECT_EQ(out[2].featureA, Feature(S::kTri, 5, 3));
    tri.edgeMask = 2u;
    ASSERT_EQ(eCollision::GetTriCircleContacts(&tri, &rim, out), 5);
    EXPECT_VEC3_NEAR(out[0].pointA, 1.0f, -0.5f, 0.0f, 1e-6f);
    EXPECT_EQ(out[0].featureA, Feature(S::kEdge, 6, 0));
    EXPECT_EQ(out[0].featureB, Feature(S::kEdge, 1, 2));
    EXPECT_VEC3_NEAR(out[1].pointA, 1.0f, 0.5f, 0.0f, 1e-6f);
}

TEST_F(eCollisionContact, DiscsInsideCrossingOrApart)
{
    eContactResult out[eCollision::kMaxResults];
    const eCollisionSupport a = MakeDiscFeature(mVec3(0.0f, 0.0f, 0.0f), 1.0f, 1);

    // A inside B: A's rim points, carried onto B's plane.
    const eCollisionSupport big = MakeDiscFeature(mVec3(0.3f, 0.0f, 0.2f), 2.0f, 2);
    ASSERT_EQ(eCollision::GetCircleCircleContacts(&a, &big, out), 4);
    EXPECT_VEC3_NEAR(out[0].pointA, 0.0f, 1.0f, 0.0f, 1e-6f);
    EXPECT_VEC3_NEAR(out[0].pointB, 0.0f, 1.0f, 0.2f, 1e-6f);
    EXPECT_VEC3_NEAR(out[2].pointA, 1.0f, 0.0f, 0.0f, 1e-6f);
    EXPECT_EQ(out[3].featureA, Feature(S::kCircle, 1, 3));
    EXPECT_EQ(out[3].featureB, Feature(S::kCircle, 2, 3));

    // B inside A: B's rim points come first.
    const eCollisionSupport small = MakeDiscFeature(mVec3(0.1f, 0.0f, 0.2f), 0.5f, 2);
    ASSERT_EQ(eCollision::GetCircleCircleContacts(&a, &small, out), 4);
    EXPECT_VEC3_NEAR(out[0].pointA, 0.1f, 0.5f, 0.2f, 1e-6f);
    EXPECT_VEC3_NEAR(out[0].pointB, 0.1f, 0.5f, 0.0f, 1e-6f);

    // Crossing rims in one plane: the near rim points on the centre line and the two rim crossings.
    const eCollisionSupport crossing = MakeDiscFeature(mVec3(1.5f, 0.0f, 0.0f), 1.0f, 2);
    ASSERT_EQ(eCollision::GetCircleCircleContacts(&a, &crossing, out), 4);
    EXPECT_VEC3_NEAR(out[0].pointA, 1.0f, 0.0f, 0.0f, 1e-6f);
    EXPECT_VEC3_NEAR(out[1].pointA, 0.5f, 0.0f, 0.0f, 1e-6f);
    const float h = std::sqrt(1.0f - 0.75f * 0.75f);
    EXPECT_VEC3_NEAR(out[2].pointA, 0.75f, h, 0.0f, 1e-6f);
    EXPECT_VEC3_NEAR(out[3].pointA, 0.75f, -h, 0.0f, 1e-6f);
    EXPECT_VEC3_NEAR(out[3].pointB, 0.75f, -h, 0.0f, 1e-6f);
    EXPECT_EQ(out[2].featureA, Feature(S::kEdge, 1, 2));
    EXPECT_EQ(out[2].featureB, Feature(S::kEdge, 2, 2));

    // Apart.
    const eCollisionSupport far = MakeDiscFeature(mVec3(2.5f, 0.0f, 0.2f), 1.0f, 2);
    EXPECT_EQ(eCollision::GetCircleCircleContacts(&a, &far, out), 0);

    // Two equal discs on one centre: the first counts as inside the second, with finite points.
    const eCollisionSupport twin = MakeDiscFeature(mVec3(0.0f, 0.0f, 0.0f), 1.0f, 2);
    ASSERT_EQ(eCollision::GetCircleCircleContacts(&a, &twin, out), 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(std::isfinite(out[k].pointA.x) && std::isfinite(out[k].pointA.y)) << k;
        EXPECT_NEAR(out[k].pointA.Dot(out[k].pointA), 1.0f, 1e-6f) << k;
    }
}

TEST_F(eCollisionContact, EdgeAgainstDisc)
{
    eContactResult out[eCollision::kMaxResults];
    const eCollisionSupport disc = MakeDiscFeature(mVec3(0.0f, 0.0f, 0.0f), 1.0f, 3);

    // Through the cylinder: both crossings, labelled with the disc's rim numbers 0 and 1.
    const eCollisionSupport through = MakeEdgeFeature(mVec3(-2.0f, 0.0f, 0.1f), mVec3(2.0f, 0.0f, 0.1f), ~0u, 2, 5);
    ASSERT_EQ(eCollision::GetEdgeCircleContacts(&through, &disc, out), 2);
    EXPECT_VEC3_NEAR(out[0].pointA, -1.0f, 0.0f, 0.1f, 1e-6f);
    EXPECT_VEC3_NEAR(out[0].pointB, -1.0f, 0.0f, 0.0f, 1e-6f);
    EXPECT_EQ(out[0].featureA, Feature(S::kEdge, 2, 5));
    EXPECT_EQ(out[0].featureB, Feature(S::kEdge, 3, 0));
    EXPECT_VEC3_NEAR(out[1].pointA, 1.0f, 0.0f, 0.1f, 1e-6f);
    EXPECT_EQ(out[1].featureB, Feature(S::kEdge, 3, 1));

    // Starting inside: the edge's own first vertex, labelled with the disc.
    const eCollisionSupport inside = MakeEdgeFeature(mVec3(0.0f, 0.0f, 0.1f), mVec3(2.0f, 0.0f, 0.1f), ~0u, 2, 5);
    ASSERT_EQ(eCollision::GetEdgeCircleContacts(&inside, &disc, out), 2);
    EXPECT_VEC3_NEAR(out[0].pointA, 0.0f, 0.0f, 0.1f, 1e-6f);
    EXPECT_EQ(out[0].featureB, Feature(S::kCircle, 3));
    EXPECT_VEC3_NEAR(out[1].pointA, 1.0f, 0.0f, 0.1f, 1e-6f);

    // Grazing the rim: one point, labelled with the edge's vertices under the point kind.
    const eCollisionSupport graze = MakeEdgeFeature(mVec3(-2.0f, 1.0f, 0.1f), mVec3(2.0f, 1.0f, 0.1f), ~0u, 2, 5);
    ASSERT_EQ(eCollision::GetEdgeCircleContacts(&graze, &disc, out), 1);
    EXPECT_VEC3_NEAR(out[0].pointA, 0.0f, 1.0f, 0.1f, 1e-6f);
    EXPECT_EQ(out[0].featureA, Feature(S::kPoint, 2, 5));

    const eCollisionSupport miss = MakeEdgeFeature(mVec3(-2.0f, 1.5f, 0.1f), mVec3(2.0f, 1.5f, 0.1f));
    EXPECT_EQ(eCollision::GetEdgeCircleContacts(&miss, &disc, out), 0);
    eCollisionSupport dead = through;
    dead.edgeMask = 0;
    EXPECT_EQ(eCollision::GetEdgeCircleContacts(&dead, &disc, out), 0);
    // Along the disc's axis the edge never crosses the wall.
    const eCollisionSupport axial = MakeEdgeFeature(mVec3(0.2f, 0.0f, -1.0f), mVec3(0.2f, 0.0f, 1.0f));
    EXPECT_EQ(eCollision::GetEdgeCircleContacts(&axial, &disc, out), 0);
}

TEST(eCollisionCylinder, RayAgainstInfiniteCylinder)
{
    const mVec3 axis(0.0f, 0.0f, 1.0f);
    const mVec3 centre(1.0f, 1.0f, 5.0f);
    float t0 = -1.0f;
    float t1 = -1.0f;
    // Straight through the axis.
    ASSERT_TRUE(
        eCollision::IntersectCylinder(axis, centre, 2.0f, mVec3(-4.0f, 1.0f, 0.0f), mVec3(1.0f, 0.0f, 0.0f), &t0, &t1));
    EXPECT_NEAR(t0, 3.0f, 1e-6f);
    EXPECT_NEAR(t1, 7.0f, 1e-6f);
    // Offset by 1.2 from the axis and slanted 45 degrees up: the chord is 2 x 1.6 long in the plane.
    const float r2 = std::sqrt(0.5f);
    ASSERT_TRUE(
        eCollision::IntersectCylinder(axis, centre, 2.0f, mVec3(-4.0f, 2.2f, 0.0f), mVec3(r2, 0.0f, r2), &t0, &t1));
    EXPECT_NEAR(t0, (5.0f - 1.6f) / r2, 1e-5f);
    EXPECT_NEAR(t1, (5.0f + 1.6f) / r2, 1e-5f);
    // Outside the radius.
    EXPECT_FALSE(
        eCollision::IntersectCylinder(axis, centre, 2.0f, mVec3(-4.0f, 3.5f, 0.0f), mVec3(1.0f, 0.0f, 0.0f), &t0, &t1));
    // Parallel to the axis, inside or out: no hit and no division by zero.
    t0 = t1 = -1.0f;
    EXPECT_FALSE(eCollision::IntersectCylinder(axis, centre, 2.0f, mVec3(1.5f, 1.0f, 0.0f), axis, &t0, &t1));
    EXPECT_FALSE(eCollision::IntersectCylinder(axis, centre, 2.0f, mVec3(9.0f, 1.0f, 0.0f), mVec3(0, 0, -1), &t0, &t1));
    EXPECT_EQ(t0, -1.0f);
    EXPECT_EQ(t1, -1.0f);
}
