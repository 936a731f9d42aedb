#include "NarrowTestShapes.h"
#include "NarrowTestSupport.h"

#include "engine/collision/narrow/eCollision.h"
#include "math/mOCS.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// Signed volume of the tetrahedron a, b, c, d.
float Volume(const mVec3& a, const mVec3& b, const mVec3& c, const mVec3& d)
{
    mVec3 ab;
    mVec3 ac;
    mVec3 ad;
    ab.Sub(b, a);
    ac.Sub(c, a);
    ad.Sub(d, a);
    mVec3 n;
    n.Cross(ab, ac);
    return n.Dot(ad);
}

// Whether the origin lies inside the tetrahedron (faces included, with a little slack).
bool EnclosesOrigin(const mVec3* s)
{
    const mVec3 o(0.0f, 0.0f, 0.0f);
    const float whole = Volume(s[0], s[1], s[2], s[3]);
    const float parts[4] = {Volume(o, s[1], s[2], s[3]), Volume(s[0], o, s[2], s[3]), Volume(s[0], s[1], o, s[3]),
                            Volume(s[0], s[1], s[2], o)};
    for (float p : parts) {
        if (p * whole < -1e-6f * std::fabs(whole)) {
            return false;
        }
    }
    return true;
}

// One seeded pair of shapes with the samples of their surfaces.
struct ShapePair
{
    std::unique_ptr<eShape> a;
    std::unique_ptr<eShape> b;
    mOCS frameA;
    mOCS frameB;
    std::vector<mVec3> samplesA;
    std::vector<mVec3> samplesB;
};

// A sphere, a box or a hull of up to 64 points at a random place and turn, with its surface sampled.
std::unique_ptr<eShape> RandomShape(std::mt19937& rng, int kind, const mOCS& frame, float step,
                                    std::vector<mVec3>* samples)
{
    std::uniform_real_distribution<float> size(0.4f, 1.0f);
    if (kind == 0) {
        const float r = size(rng);
        *samples = SampleSphere(frame.origin, r, step);
        return std::make_unique<tSphereShape>(r);
    }
    if (kind == 1) {
        auto box = std::make_unique<tBoxShape>(mVec3(size(rng), size(rng), size(rng)));
        *samples = SampleBox(*box, frame, step);
        return box;
    }
    std::uniform_int_distribution<int> count(4, 64);
    std::vector<mVec3> points = RandomHullPoints(rng, count(rng), size(rng));
    std::vector<mVec3> world(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        world[i].Xform(points[i], frame);
    }
    *samples = SampleTriangles(BruteForceHull(world), step);
    return std::make_unique<tHullShape>(points);
}

ShapePair RandomPair(std::mt19937& rng, float step)
{
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
    std::uniform_real_distribution<float> offset(-1.2f, 1.2f);
    std::uniform_int_distribution<int> kind(0, 2);
    ShapePair pair;
    pair.frameA = MakeFrame(mVec3(offset(rng), offset(rng), offset(rng)), angle(rng), angle(rng), angle(rng));
    pair.frameB = MakeFrame(mVec3(offset(rng), offset(rng), offset(rng)), angle(rng), angle(rng), angle(rng));
    pair.a = RandomShape(rng, kind(rng), pair.frameA, step, &pair.samplesA);
    pair.b = RandomShape(rng, kind(rng), pair.frameB, step, &pair.samplesB);
    return pair;
}

} // namespace

TEST(eCollisionGJK, UnitSpheresTenApartStopAfterOneIteration)
{
    const tSphereShape a(1.0f);
    const tSphereShape b(1.0f);
    const mOCS frameA = MakeFrame(mVec3(0.0f, 0.0f, 0.0f));
    const mOCS frameB = MakeFrame(mVec3(10.0f, 0.0f, 0.0f));
    mVec3 first;
    eCollision::GJKGetSupport(mVec3(1.0f, 0.0f, 0.0f), &a, &b, frameA, frameB, &first);
    EXPECT_VEC3_NEAR(first, -8.0f, 0.0f, 0.0f, 0.0f);
    // The direction is normalised before the shapes see it.
    eCollision::GJKGetSupport(mVec3(0.0f, 5.0f, 0.0f), &a, &b, frameA, frameB, &first);
    EXPECT_VEC3_NEAR(first, -10.0f, 2.0f, 0.0f, 1e-6f);

    mVec3 simplex[4];
    mVec3 v;
    int count = 0;
    int iterations = 0;
    EXPECT_FALSE(eCollision::GJK(&a, &b, frameA, frameB, false, 100, simplex, &v, &count, &iterations));
    EXPECT_EQ(iterations, 1);
    EXPECT_EQ(count, 1);
    EXPECT_VEC3_NEAR(simplex[0], -8.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_VEC3_NEAR(v, 8.0f, 0.0f, 0.0f, 0.0f);

    eCollisionContactInfo info;
    EXPECT_FALSE(eCollision::GenericConvexCollide(&a, &b, frameA, frameB, &info));
    EXPECT_TRUE(info.separated);
    EXPECT_VEC3_NEAR(info.separatingAxis, 1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(info.contactCount, 0);

    mVec3 axis;
    ASSERT_TRUE(eCollision::GetSeperationAxis(&a, &b, frameA, frameB, &axis));
    EXPECT_VEC3_NEAR(axis, 8.0f, 0.0f, 0.0f, 0.0f);
}

TEST(eCollisionGJK, CoincidentPointsRunOutOfIterations)
{
    // Every support difference is the origin: v stays zero, the search goes on with the zero direction and
    // stops at the limit with no overlap and no axis.
    const tSphereShape a(0.0f);
    const tSphereShape b(0.0f);
    const mOCS frame = MakeFrame(mVec3(1.0f, 2.0f, 3.0f));
    mVec3 simplex[4];
    mVec3 v(5.0f, 5.0f, 5.0f);
    int count = 0;
    int iterations = 0;
    EXPECT_FALSE(eCollision::GJK(&a, &b, frame, frame, false, 100, simplex, &v, &count, &iterations));
    EXPECT_EQ(iterations, 100);
    EXPECT_VEC3_NEAR(v, 0.0f, 0.0f, 0.0f, 0.0f);

    eCollisionContactInfo info;
    EXPECT_FALSE(eCollision::GenericConvexCollide(&a, &b, frame, frame, &info));
    EXPECT_FALSE(info.separated);
    mVec3 axis(7.0f, 7.0f, 7.0f);
    EXPECT_FALSE(eCollision::GetSeperationAxis(&a, &b, frame, frame, &axis));
    EXPECT_VEC3_NEAR(axis, 7.0f, 7.0f, 7.0f, 0.0f);

    // An iteration limit below the loop's own stops early with the new point kept.
    EXPECT_FALSE(eCollision::GJK(&a, &b, frame, frame, false, 0, simplex, &v, &count, &iterations));
    EXPECT_EQ(iterations, 1);
    EXPECT_EQ(count, 2);
}

TEST(eCollisionGJK, TriangleRuleKeepsOrFlipsTheFace)
{
    // The origin in the triangle's own plane, inside it: the winding flips and v = -N.
    mVec3 simplex[4] = {mVec3(-1, -1, 0), mVec3(1, -1, 0), mVec3(0, 1, 0)};
    int count = 3;
    mVec3 v;
    eCollision::UpdateSimplexTri(simplex, &count, &v);
    EXPECT_EQ(count, 3);
    EXPECT_VEC3_NEAR(simplex[0], 1.0f, -1.0f, 0.0f, 0.0f);
    EXPECT_VEC3_NEAR(simplex[1], -1.0f, -1.0f, 0.0f, 0.0f);
    EXPECT_VEC3_NEAR(simplex[2], 0.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_VEC3_NEAR(v, 0.0f, 0.0f, 4.0f, 0.0f);

    // Above the face on N's side: kept as it is.
    mVec3 above[4] = {mVec3(1, -1, -1), mVec3(-1, -1, -1), mVec3(0, 1, -1)};
    count = 3;
    eCollision::UpdateSimplexTri(above, &count, &v);
    EXPECT_EQ(count, 3);
    EXPECT_VEC3_NEAR(above[0], 1.0f, -1.0f, -1.0f, 0.0f);
    EXPECT_VEC3_NEAR(v, 0.0f, 0.0f, 4.0f, 0.0f);

    // Beyond edge A-C: the segment [C, A] with v perpendicular to it towards the origin.
    mVec3 edge[4] = {mVec3(2, -1, 0), mVec3(4, 1, 0), mVec3(2, 1, 0)};
    count = 3;
    eCollision::UpdateSimplexTri(edge, &count, &v);
    EXPECT_EQ(count, 2);
    EXPECT_VEC3_NEAR(edge[0], 2.0f, -1.0f, 0.0f, 0.0f);
    EXPECT_VEC3_NEAR(edge[1], 2.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_GT(v.x * -1.0f, 0.0f);
    EXPECT_NEAR(v.y, 0.0f, 1e-6f);
}

TEST(eCollisionGJK, TetrahedronRuleEnclosesOrReduces)
{
    // A tetrahedron around the origin, wound as the triangle rule leaves it: enclosed, unchanged.
    mVec3 around[4] = {mVec3(1, -1, -1), mVec3(-1, -1, -1), mVec3(0, 1, -1), mVec3(0, 0, 1)};
    int count = 4;
    mVec3 v;
    EXPECT_TRUE(eCollision::UpdateSimplexTetra(around, &count, &v));
    EXPECT_EQ(count, 4);
    EXPECT_VEC3_NEAR(around[3], 0.0f, 0.0f, 1.0f, 0.0f);

    // The same base with its apex short of the origin: the face through the apex nearest the origin is kept.
    mVec3 below[4] = {mVec3(1, -1, -3), mVec3(-1, -1, -3), mVec3(0, 1, -3), mVec3(0, 0, -1)};
    count = 4;
    EXPECT_FALSE(eCollision::UpdateSimplexTetra(below, &count, &v));
    EXPECT_EQ(count, 1);
    EXPECT_VEC3_NEAR(below[0], 0.0f, 0.0f, -1.0f, 0.0f);
    EXPECT_VEC3_NEAR(v, 0.0f, 0.0f, 1.0f, 0.0f);
}

TEST(eCollisionGJK, OverlapIsOnlyReportedWithAnEnclosingTetrahedron)
{
    std::mt19937 rng(551);
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
    std::uniform_real_distribution<float> offset(-0.3f, 0.3f);
    int overlaps = 0;
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        std::vector<mVec3> ignored;
        const mOCS frameA = MakeFrame(mVec3(0, 0, 0), angle(rng), angle(rng), angle(rng));
        const mOCS frameB = MakeFrame(mVec3(offset(rng), offset(rng), offset(rng)), angle(rng), angle(rng), angle(rng));
        const auto a = RandomShape(rng, i % 3, frameA, 10.0f, &ignored);
        const auto b = RandomShape(rng, (i / 3) % 3, frameB, 10.0f, &ignored);
        mVec3 simplex[4];
        mVec3 v;
        int count = 0;
        int iterations = 0;
        if (eCollision::GJK(a.get(), b.get(), frameA, frameB, false, 100, simplex, &v, &count, &iterations)) {
            ++overlaps;
            EXPECT_EQ(count, 4);
            EXPECT_TRUE(EnclosesOrigin(simplex));
            // Wound so that EPA's start faces face outwards: the first faces away from the fourth point.
            EXPECT_LE(Volume(simplex[0], simplex[1], simplex[2], simplex[3]), 0.0f);
            EXPECT_VEC3_NEAR(v, 0.0f, 0.0f, 0.0f, 0.0f);
        } else {
            EXPECT_GT(v.Dot(v), 0.0f);
        }
    }
    // Shapes around nearly the same centre: most of them overlap.
    EXPECT_GT(overlaps, 50);
}

TEST(eCollisionGJK, AgreesWithSampledSurfacesOnSeededPairs)
{
    const float step = 0.08f;
    // Each surface point lies within step of a sample, so the sampled distance exceeds the true one by at most
    // twice that.
    const float spacing = 2.0f * step;
    const std::vector<mVec3> directions = SphereDirections(200);
    std::mt19937 rng(63055);
    int apart = 0;
    int touching = 0;
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        const ShapePair pair = RandomPair(rng, step);
        const float sampled = LeastPairDistance(pair.samplesA, pair.samplesB);

        mVec3 simplex[4];
        mVec3 closest;
        int count = 0;
        int iterations = 0;
        const bool distanceOverlap = eCollision::GJK(pair.a.get(), pair.b.get(), pair.frameA, pair.frameB, true, 100,
                                                     simplex, &closest, &count, &iterations);
        mVec3 v;
        const bool overlap = eCollision::GJK(pair.a.get(), pair.b.get(), pair.frameA, pair.frameB, false, 100, simplex,
                                             &v, &count, &iterations);
        if (!distanceOverlap) {
            const float distance = std::sqrt(closest.Dot(closest));
            EXPECT_LE(distance, sampled + 1e-4f);
            EXPECT_GE(distance, sampled - spacing - 1e-4f);
        }
        if (sampled > spacing) {
            ++apart;
            EXPECT_FALSE(distanceOverlap);
            EXPECT_FALSE(overlap);
        } else {
            ++touching;
        }
        if (!overlap) {
            // The axis separates the shapes under their own supports.
            ASSERT_GT(v.Dot(v), 0.0f);
            mVec3 axis = v;
            axis.Normalize();
            EXPECT_LT(MinkowskiExtent(*pair.a, pair.frameA, *pair.b, pair.frameB, axis), 0.0f);
        } else {
            // Overlapping shapes show a positive extent of a - b in every direction.
            for (const mVec3& d : directions) {
                ASSERT_GE(MinkowskiExtent(*pair.a, pair.frameA, *pair.b, pair.frameB, d), -1e-5f);
            }
        }
    }
    // The seeds give both kinds of pair.
    EXPECT_GT(apart, 5);
    EXPECT_GT(touching, 2);
}

TEST(eCollisionGJK, GenericCollideNormalsPointFromTheSecondShapeTowardsTheFirst)
{
    // a's -x face dips 0.1 into b's +x face.
    const tBoxShape a(mVec3(0.5f, 0.5f, 0.5f));
    const tBoxShape b(mVec3(0.5f, 0.5f, 0.5f));
    const mOCS frameA = MakeFrame(mVec3(0.9f, 0.0f, 0.0f));
    const mOCS frameB = MakeFrame(mVec3(0.0f, 0.0f, 0.0f));
    eCollision::InitContactFunctions();
    eCollisionContactInfo info;
    ASSERT_TRUE(eCollision::GenericConvexCollide(&a, &b, frameA, frameB, &info));
    EXPECT_FALSE(info.separated);
    ASSERT_EQ(info.contactCount, 4);
    for (int i = 0; i < info.contactCount; ++i) {
        const auto& c = info.contacts[i];
        EXPECT_VEC3_NEAR(c.normal, 1.0f, 0.0f, 0.0f, 1e-5f);
        EXPECT_NEAR(c.depth, 0.1f, 1e-5f);
        // pointA lies on a's face, pointB on b's.
        EXPECT_NEAR(c.pointA.x, 0.4f, 1e-5f);
        EXPECT_NEAR(c.pointB.x, 0.5f, 1e-5f);
        EXPECT_EQ(c.featureA >> 13, eCollisionSupport::kPoint);
    }
}
