#include "NarrowTestShapes.h"
#include "NarrowTestSupport.h"

#include "engine/collision/narrow/eCollision.h"
#include "engine/collision/narrow/eCollisionPolytope.h"
#include "engine/collision/shapes/eCylinderShape.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "math/mOCS.h"
#include "math/mTriangle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

struct Penetration
{
    bool overlap = false;
    mVec3 simplex[4];
    mVec3 normal;
    float depth = -1.0f;
    int iterations = -1;
};

// GJK, then EPA with the given limits.
Penetration Penetrate(const eShape& a, const mOCS& frameA, const eShape& b, const mOCS& frameB, int maxIterations = 100,
                      int maxTriangles = 0, mTriangle* triangles = nullptr)
{
    Penetration p;
    mVec3 v;
    int count = 0;
    int iterations = 0;
    p.overlap = eCollision::GJK(&a, &b, frameA, frameB, false, 100, p.simplex, &v, &count, &iterations);
    if (p.overlap) {
        eCollision::EPA(&a, &b, frameA, frameB, p.simplex, &p.normal, &p.depth, maxIterations, maxTriangles, triangles,
                        &p.iterations);
    }
    return p;
}

// The vertices, face normals and edge directions of a convex polyhedron placed in the world.
struct Polyhedron
{
    std::vector<mVec3> vertices;
    std::vector<mVec3> normals;
    std::vector<mVec3> edges;
};

Polyhedron HullPolyhedron(const std::vector<mVec3>& local, const mOCS& frame)
{
    Polyhedron p;
    for (const mVec3& v : local) {
        mVec3 w;
        w.Xform(v, frame);
        p.vertices.push_back(w);
    }
    const std::vector<mVec3> triangles = BruteForceHull(p.vertices);
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        mVec3 n;
        n.MakeNormal(triangles[t], triangles[t + 1], triangles[t + 2]);
        p.normals.push_back(n);
        for (int k = 0; k < 3; ++k) {
            mVec3 e;
            e.Sub(triangles[t + (k + 1) % 3], triangles[t + k]);
            p.edges.push_back(e);
        }
    }
    return p;
}

Polyhedron BoxPolyhedron(const tBoxShape& box, const mOCS& frame)
{
    Polyhedron p;
    mVec3 corners[8];
    box.GetCorners(frame, corners);
    p.vertices.assign(corners, corners + 8);
    for (int k = 0; k < 3; ++k) {
        p.normals.push_back(frame[k]);
        p.edges.push_back(frame[k]);
    }
    return p;
}

// How far a - b reaches along the unit direction: the support loop over both vertex lists.
float Extent(const Polyhedron& a, const Polyhedron& b, const mVec3& d)
{
    float maxA = -3.4028235e38f;
    float minB = 3.4028235e38f;
    for (const mVec3& v : a.vertices) {
        maxA = std::max(maxA, v.Dot(d));
    }
    for (const mVec3& v : b.vertices) {
        minB = std::min(minB, v.Dot(d));
    }
    return maxA - minB;
}

// The least extent of a - b over sampled directions, every face normal and every edge cross product, both
// signs: the penetration depth, since the least is reached on a face normal of a - b.
float BruteForceDepth(const Polyhedron& a, const Polyhedron& b)
{
    std::vector<mVec3> dirs = SphereDirections(500);
    dirs.insert(dirs.end(), a.normals.begin(), a.normals.end());
    dirs.insert(dirs.end(), b.normals.begin(), b.normals.end());
    for (const mVec3& ea : a.edges) {
        for (const mVec3& eb : b.edges) {
            mVec3 c;
            c.Cross(ea, eb);
            if (c.Normalize() > 1e-6f) {
                dirs.push_back(c);
            }
        }
    }
    float best = 3.4028235e38f;
    for (const mVec3& d : dirs) {
        best = std::min(best, Extent(a, b, d));
        best = std::min(best, Extent(a, b, mVec3(-d.x, -d.y, -d.z)));
    }
    return best;
}

} // namespace

TEST(eCollisionEPA, UnitCubesOverlappingHalfOnX)
{
    const tBoxShape a(mVec3(0.5f, 0.5f, 0.5f));
    const tBoxShape b(mVec3(0.5f, 0.5f, 0.5f));
    const mOCS frameA = MakeFrame(mVec3(0.0f, 0.0f, 0.0f));
    const mOCS frameB = MakeFrame(mVec3(0.5f, 0.0f, 0.0f));
    const Penetration p = Penetrate(a, frameA, b, frameB);
    ASSERT_TRUE(p.overlap);
    // The boxes' supports tie on y and z, so GJK's tetrahedron lies flat on the x axis; EPA grows a solid one
    // around the origin before it expands.
    for (const mVec3& s : p.simplex) {
        EXPECT_EQ(s.y, 0.0f);
        EXPECT_EQ(s.z, 0.0f);
    }
    EXPECT_NEAR(p.depth, 0.5f, 1e-4f);
    EXPECT_VEC3_NEAR(p.normal, 1.0f, 0.0f, 0.0f, 1e-4f);
    EXPECT_GE(p.iterations, 1);
    EXPECT_LE(p.iterations, 100);
}

TEST(eCollisionEPA, NoIterationsGiveTheClosestSimplexCorner)
{
    const tBoxShape a(mVec3(0.5f, 0.5f, 0.5f));
    const tBoxShape b(mVec3(0.5f, 0.7f, 0.4f));
    const mOCS frameA = MakeFrame(mVec3(0.0f, 0.0f, 0.0f), 10.0f, 20.0f, 30.0f);
    const mOCS frameB = MakeFrame(mVec3(0.5f, 0.2f, -0.1f), -40.0f, 5.0f, 0.0f);
    const Penetration p = Penetrate(a, frameA, b, frameB, 0);
    ASSERT_TRUE(p.overlap);
    EXPECT_EQ(p.iterations, 0);
    int closest = 0;
    for (int i = 1; i < 4; ++i) {
        if (p.simplex[i].Dot(p.simplex[i]) < p.simplex[closest].Dot(p.simplex[closest])) {
            closest = i;
        }
    }
    const mVec3& c = p.simplex[closest];
    const float length = std::sqrt(c.Dot(c));
    EXPECT_FLOAT_EQ(p.depth, length);
    EXPECT_VEC3_NEAR(p.normal, c.x / length, c.y / length, c.z / length, 1e-6f);
}

TEST(eCollisionEPA, BoundaryFaceEndsAfterOneQuery)
{
    // a - b is a's tetrahedron moved by b's point, so GJK's simplex is its four corners and every start face
    // already lies on the boundary; the nearest is the face opposite (-1, -1, 1).
    const tHullShape a({mVec3(1, 1, 1), mVec3(1, -1, -1), mVec3(-1, 1, -1), mVec3(-1, -1, 1)});
    const tSphereShape b(0.0f);
    const mOCS frameA = MakeFrame(mVec3(0.0f, 0.0f, 0.0f));
    const mOCS frameB = MakeFrame(mVec3(0.3f, 0.2f, 0.1f));
    const Penetration p = Penetrate(a, frameA, b, frameB);
    ASSERT_TRUE(p.overlap);
    EXPECT_EQ(p.iterations, 1);
    const float k = 1.0f / std::sqrt(3.0f);
    EXPECT_VEC3_NEAR(p.normal, k, k, -k, 1e-6f);
    EXPECT_NEAR(p.depth, 0.6f * k, 1e-6f);
}

TEST(eCollisionEPA, TriangleOutputStopsAtItsLimit)
{
    const tBoxShape a(mVec3(0.5f, 0.5f, 0.5f));
    const tBoxShape b(mVec3(0.5f, 0.5f, 0.5f));
    const mOCS frameA = MakeFrame(mVec3(0.0f, 0.0f, 0.0f));
    const mOCS frameB = MakeFrame(mVec3(0.5f, 0.1f, 0.05f), 20.0f, 10.0f, 0.0f);
    mTriangle triangles[eCollisionPolytope::kMaxFaces];
    auto clear = [&]() {
        for (mTriangle& t : triangles) {
            t.flags = 0;
        }
    };
    auto written = [&]() {
        return static_cast<int>(std::count_if(std::begin(triangles), std::end(triangles),
                                              [](const mTriangle& t) { return t.flags == mTriangle::kFlagsAll; }));
    };

    clear();
    ASSERT_TRUE(Penetrate(a, frameA, b, frameB, 100, 2, triangles).overlap);
    EXPECT_EQ(written(), 2);
    EXPECT_EQ(triangles[2].flags, 0u);

    // A limit of 0 writes nothing, even with somewhere to write.
    clear();
    ASSERT_TRUE(Penetrate(a, frameA, b, frameB, 100, 0, triangles).overlap);
    EXPECT_EQ(written(), 0);

    // The whole final polytope: a closed surface around the origin, every face facing outwards.
    clear();
    const Penetration p = Penetrate(a, frameA, b, frameB, 100, eCollisionPolytope::kMaxFaces, triangles);
    ASSERT_TRUE(p.overlap);
    const int n = written();
    ASSERT_GE(n, 4);
    for (int i = 0; i < n; ++i) {
        mVec3 normal;
        normal.MakeNormal(triangles[i].c0, triangles[i].c1, triangles[i].c2);
        EXPECT_GE(normal.Dot(triangles[i].c0), -1e-5f) << i;
        EXPECT_GE(normal.Dot(triangles[i].c0), p.depth - 1e-4f) << i;
    }
}

TEST(eCollisionEPA, LongExpansionsStayWithinTheirPools)
{
    // Round shapes never give EPA an exact face. Off-axis spheres still converge on a face near the true normal.
    const tSphereShape a(1.0f);
    const tSphereShape b(1.0f);
    const mOCS frameA = MakeFrame(mVec3(0.0f, 0.0f, 0.0f));
    const mVec3 dir(0.6f, 0.48f, 0.64f);
    const Penetration apart = Penetrate(a, frameA, b, MakeFrame(dir));
    ASSERT_TRUE(apart.overlap);
    EXPECT_NEAR(apart.depth, 1.0f, 1e-4f);
    EXPECT_VEC3_NEAR(apart.normal, dir.x, dir.y, dir.z, 1e-2f);

    // Nearly concentric spheres are nearly equally deep in every direction: the polytope grows all round
    // until its edge pool and then its face array are full, and the result is the best support point seen.
    const mOCS frameB = MakeFrame(mVec3(0.0006f, 0.00048f, 0.00064f));
    for (int limit : {100, 1000}) {
        SCOPED_TRACE(limit);
        const Penetration p = Penetrate(a, frameA, b, frameB, limit);
        ASSERT_TRUE(p.overlap);
        EXPECT_LE(p.iterations, limit);
        EXPECT_GE(p.depth, 1.999f - 1e-4f);
        EXPECT_LE(p.depth, 2.001f + 1e-4f);
        EXPECT_NEAR(p.normal.Dot(p.normal), 1.0f, 1e-5f);
    }
}

TEST(eCollisionEPA, SphereOnACylinderRimEndsWithTheNearestSupportPoint)
{
    // A sphere pressed onto a cylinder's rim: round across the rim and along it, so no polytope face ever
    // lies within the tolerance of the surface. The face array runs out before the query limit; the result is
    // the nearest support point seen, on the surface, so no shallower than the true depth and a little off the
    // true normal, each order along its own walk.
    eSphereShape sphere(nullptr);
    sphere.SetRadius(1.0f);
    eCylinderShape cylinder(nullptr);
    ASSERT_TRUE(cylinder.SetSize(0.5f, 0.5f, nullptr));
    const mOCS sphereFrame = MakeFrame(mVec3(0.3f, 0.0f, -0.6f));
    const mOCS cylinderFrame = MakeFrame(mVec3(-0.3f, 0.0f, 0.0f));
    // The rim point nearest the sphere's centre is (0.2, 0, -0.5), 0.1 x sqrt(2) from it.
    const float trueDepth = 1.0f - std::sqrt(0.02f);
    const float k = std::sqrt(0.5f);
    for (const bool sphereFirst : {true, false}) {
        SCOPED_TRACE(sphereFirst ? "sphere first" : "cylinder first");
        const Penetration p = sphereFirst ? Penetrate(sphere, sphereFrame, cylinder, cylinderFrame)
                                          : Penetrate(cylinder, cylinderFrame, sphere, sphereFrame);
        ASSERT_TRUE(p.overlap);
        EXPECT_LT(p.iterations, 100);
        EXPECT_GE(p.depth, trueDepth - 1e-6f);
        EXPECT_LE(p.depth, trueDepth + 1e-3f);
        const float sign = sphereFirst ? 1.0f : -1.0f;
        EXPECT_VEC3_NEAR(p.normal, -k * sign, 0.0f, k * sign, 3e-2f);
    }
}

TEST(eCollisionEPA, DepthMatchesBruteForceOnSeededPairs)
{
    std::mt19937 rng(118);
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
    std::uniform_real_distribution<float> offset(-0.4f, 0.4f);
    std::uniform_real_distribution<float> size(0.4f, 1.0f);
    std::uniform_int_distribution<int> count(4, 64);
    int checked = 0;
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        const mOCS frameA = MakeFrame(mVec3(0, 0, 0), angle(rng), angle(rng), angle(rng));
        const mOCS frameB = MakeFrame(mVec3(offset(rng), offset(rng), offset(rng)), angle(rng), angle(rng), angle(rng));
        std::unique_ptr<eShape> shapes[2];
        Polyhedron polys[2];
        const mOCS* frames[2] = {&frameA, &frameB};
        for (int s = 0; s < 2; ++s) {
            // Hull-hull, hull-box, box-hull and box-box pairs in turn.
            const bool hull = ((i >> s) & 1) == 0;
            if (hull) {
                const std::vector<mVec3> points = RandomHullPoints(rng, count(rng), size(rng));
                polys[s] = HullPolyhedron(points, *frames[s]);
                shapes[s] = std::make_unique<tHullShape>(points);
            } else {
                auto box = std::make_unique<tBoxShape>(mVec3(size(rng), size(rng), size(rng)));
                polys[s] = BoxPolyhedron(*box, *frames[s]);
                shapes[s] = std::move(box);
            }
        }
        const Penetration p = Penetrate(*shapes[0], frameA, *shapes[1], frameB);
        const float expected = BruteForceDepth(polys[0], polys[1]);
        if (!p.overlap) {
            EXPECT_LE(expected, 1e-5f);
            continue;
        }
        ++checked;
        EXPECT_NEAR(p.depth, expected, 1e-4f);
        // The normal is the direction of that least extent.
        EXPECT_NEAR(Extent(polys[0], polys[1], p.normal), expected, 1e-4f);
    }
    EXPECT_GT(checked, 20);
}
