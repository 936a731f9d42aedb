// The primitive pair routines: the axis cases that decide them, the choice between the axis test and the generic
// path for large hulls, and an oracle that samples the shapes' surfaces for seeded random poses of every pair.

#include "engine/collision/narrow/eCollision.h"
#include "engine/collision/shapes/eBoxShape.h"
#include "engine/collision/shapes/eCapsuleShape.h"
#include "engine/collision/shapes/eConvexHullShape.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/collision/tests/NarrowTestShapes.h"
#include "engine/collision/tests/ShapeTestSupport.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

struct Sphere : eSphereShape
{
    explicit Sphere(float r) : eSphereShape(nullptr) { SetRadius(r); }
};

struct Capsule : eCapsuleShape
{
    Capsule(float r, float h) : eCapsuleShape(nullptr) { SetSize(r, h); }
};

struct Box : eBoxShape
{
    Box(float x, float y, float z) : eBoxShape(nullptr) { SetHalfExtents(mVec3(x, y, z)); }
};

// A box hull from -half to half (three normals, three directions).
void MakeBoxHull(eConvexHullShape* hull, float hx, float hy, float hz)
{
    mVec3 v[8];
    for (int i = 0; i < 8; ++i) {
        v[i].Set((i & 4) ? hx : -hx, (i & 2) ? hy : -hy, (i & 1) ? hz : -hz);
        v[i].w = 0.0f;
    }
    const unsigned char edges[24] = {0, 4, 1, 5, 2, 6, 3, 7, 0, 2, 1, 3, 4, 6, 5, 7, 0, 1, 2, 3, 4, 5, 6, 7};
    const unsigned char indices[24] = {0, 1, 3, 2, 4, 6, 7, 5, 0, 4, 5, 1, 2, 3, 7, 6, 0, 2, 6, 4, 1, 5, 7, 3};
    const unsigned char counts[6] = {4, 4, 4, 4, 4, 4};
    ASSERT_TRUE(hull->MakeShape(8, 12, 24, 6, v, edges, indices, counts));
}

// A triangular prism along z with a diagonal of one side among its edges: four normals, five directions.
void MakeWedge(eConvexHullShape* hull)
{
    const mVec3 v[6] = {mVec3(-1, -1, -1), mVec3(1, -1, -1), mVec3(0, 1, -1),
                        mVec3(-1, -1, 1),  mVec3(1, -1, 1),  mVec3(0, 1, 1)};
    const unsigned char edges[20] = {0, 1, 1, 2, 2, 0, 3, 4, 4, 5, 5, 3, 0, 3, 1, 4, 2, 5, 0, 4};
    const unsigned char indices[18] = {0, 2, 1, 3, 4, 5, 0, 1, 4, 3, 1, 2, 5, 4, 2, 0, 3, 5};
    const unsigned char counts[5] = {3, 3, 4, 4, 4};
    ASSERT_TRUE(hull->MakeShape(6, 10, 18, 5, v, edges, indices, counts));
}

// Signed distance to a shape's surface (a lower bound outside a hull, exact inside) and points covering its
// surface a step apart.
struct tSolid
{
    std::function<float(const mVec3&)> distance;
    std::function<std::vector<mVec3>(float)> samples;
};

float SegmentDistance(const mVec3& p, const mVec3& a, const mVec3& b)
{
    mVec3 ab;
    ab.Sub(b, a);
    mVec3 ap;
    ap.Sub(p, a);
    const float l = ab.Dot(ab);
    float t = l > 0.0f ? ap.Dot(ab) / l : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    mVec3 q;
    q.AddScaled(a, ab, t);
    return p.Distance(q);
}

tSolid SolidOf(const eSphereShape& s, const mOCS& frame)
{
    return {[&s, frame](const mVec3& p) { return p.Distance(frame.origin) - s.GetRadius(); },
            [&s, frame](float step) { return SampleSphere(frame.origin, s.GetRadius(), step); }};
}

tSolid SolidOf(const eCapsuleShape& c, const mOCS& frame)
{
    mVec3 a;
    mVec3 b;
    c.GetSegment(frame, &a, &b);
    const float r = c.m_fRadius;
    return {[a, b, r](const mVec3& p) { return SegmentDistance(p, a, b) - r; },
            [a, b, r](float step) {
                std::vector<mVec3> out;
                const int n = std::max(1, static_cast<int>(std::ceil(a.Distance(b) / step)));
                for (int i = 0; i <= n; ++i) {
                    mVec3 centre;
                    mVec3 ab;
                    ab.Sub(b, a);
                    centre.AddScaled(a, ab, static_cast<float>(i) / n);
                    for (const mVec3& p : SampleSphere(centre, r, step)) {
                        if (SegmentDistance(p, a, b) >= r - 1e-4f) {
                            out.push_back(p);
                        }
                    }
                }
                return out;
            }};
}

tSolid SolidOf(const eBoxShape& box, const mOCS& frame)
{
    const mVec3 h = box.m_halfExtents;
    return {[h, frame](const mVec3& p) {
                mVec3 l;
                l.XformInv(p, frame);
                float outside = 0.0f;
                float inside = -FLT_MAX;
                for (int k = 0; k < 3; ++k) {
                    const float d = std::fabs(l[k]) - h[k];
                    outside += d > 0.0f ? d * d : 0.0f;
                    inside = std::max(inside, d);
                }
                return outside > 0.0f ? std::sqrt(outside) : inside;
            },
            [h, frame](float step) { return SampleBox(tBoxShape(h), frame, step); }};
}

tSolid SolidOf(const eConvexHullShape& hull, const mOCS& frame)
{
    return {[&hull, frame](const mVec3& p) {
                mVec3 l;
                l.XformInv(p, frame);
                float d = -FLT_MAX;
                for (int f = 0; f < hull.GetFaceCount(); ++f) {
                    const mVec3 n = hull.GetFaceNormal(f);
                    const mVec3& v = hull.m_vertices[hull.m_faceIndices[hull.GetFace(f).first]];
                    d = std::max(d, n.Dot(l) - n.Dot(v));
                }
                return d;
            },
            [&hull, frame](float step) {
                std::vector<mVec3> triangles;
                for (int f = 0; f < hull.GetFaceCount(); ++f) {
                    const eConvexHullShape::eFace& face = hull.GetFace(f);
                    const unsigned char* index = hull.m_faceIndices.GetData() + face.first;
                    for (int j = 0; j + 2 < face.count; ++j) {
                        for (int k : {0, j + 1, j + 2}) {
                            mVec3 p;
                            p.Xform(hull.m_vertices[index[k]], frame);
                            triangles.push_back(p);
                        }
                    }
                }
                return SampleTriangles(triangles, step);
            }};
}

// The deepest a sample of one surface lies in the other shape, over both ways round: negative when the
// samples find the shapes overlapping.
float SampledGap(const tSolid& a, const tSolid& b, float step)
{
    float least = FLT_MAX;
    for (const mVec3& p : a.samples(step)) {
        least = std::min(least, b.distance(p));
    }
    for (const mVec3& p : b.samples(step)) {
        least = std::min(least, a.distance(p));
    }
    return least;
}

// A random turn and a position within reach of the origin.
mOCS RandomFrame(std::mt19937& rng, float reach)
{
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
    std::uniform_real_distribution<float> offset(-reach, reach);
    return MakeFrame(mVec3(offset(rng), offset(rng), offset(rng)), angle(rng), angle(rng), angle(rng));
}

struct tPairRun
{
    int overlaps = 0;
    int apart = 0;
    int withoutContacts = 0;
};

// Checks one routine over seeded poses against the sampled surfaces.
template <class A, class B, class Routine>
tPairRun CheckPair(const char* name, const A& a, const B& b, Routine routine, float reach)
{
    constexpr float kStep = 0.04f;
    std::mt19937 rng(0x5EED);
    tPairRun run;
    for (int pose = 0; pose < 40; ++pose) {
        const mOCS frameA = RandomFrame(rng, 0.2f);
        mOCS frameB = RandomFrame(rng, reach);
        const tSolid solidA = SolidOf(a, frameA);
        const tSolid solidB = SolidOf(b, frameB);
        const float gap = SampledGap(solidA, solidB, kStep);
        eCollisionContactInfo info = FreshInfo();
        const bool touch = routine(a, b, frameA, frameB, &info);
        const std::string where = std::string(name) + " pose " + std::to_string(pose);
        if (!touch) {
            ++run.apart;
            EXPECT_GT(gap, -kStep) << where;
            EXPECT_TRUE(info.separated) << where;
            EXPECT_EQ(info.contactCount, 0) << where;
            continue;
        }
        ++run.overlaps;
        EXPECT_LT(gap, kStep) << where;
        EXPECT_FALSE(info.separated) << where;
        // Every overlap gives contacts (a capsule passing a box corner once gave none: the corner's axis was
        // missing, and the face it was found against lies beside the segment).
        if (info.contactCount == 0) {
            ++run.withoutContacts;
            ADD_FAILURE() << where << ": overlapping by " << -gap << " without contacts";
            continue;
        }
        const mVec3 normal = info.contacts[0].normal;
        const float depth = info.contacts[0].depth;
        EXPECT_NEAR(std::sqrt(normal.Dot(normal)), 1.0f, 1e-3f) << where;
        EXPECT_GE(depth, 0.0f) << where;
        for (int i = 0; i < info.contactCount; ++i) {
            const auto& c = info.contacts[i];
            // A feature routine run mirrored gives its first point to the second feature, so either point may
            // be either shape's.
            const auto on = [](const tSolid& solid, const mVec3& p) { return std::fabs(solid.distance(p)) < kStep; };
            EXPECT_TRUE((on(solidA, c.pointA) && on(solidB, c.pointB)) ||
                        (on(solidA, c.pointB) && on(solidB, c.pointA)))
                << where << " contact " << i;
            EXPECT_NEAR(c.depth, depth, 1e-6f);
        }
        // Pushed along the normal by the depth and a step more, the second shape comes clear.
        frameB.origin.AddScaled(normal, depth + kStep);
        eCollisionContactInfo moved = FreshInfo();
        EXPECT_FALSE(routine(a, b, frameA, frameB, &moved)) << where << " pushed out";
        EXPECT_GT(SampledGap(solidA, SolidOf(b, frameB), kStep), 0.0f) << where << " pushed out";
    }
    EXPECT_GT(run.overlaps, 5) << name;
    EXPECT_GT(run.apart, 5) << name;
    EXPECT_EQ(run.withoutContacts, 0) << name;
    return run;
}

// The feature routines are filled at engine start-up.
class eCollisionPrimitives : public ::testing::Test
{
protected:
    void SetUp() override { eCollision::InitContactFunctions(); }
};

} // namespace

TEST_F(eCollisionPrimitives, SpheresTouchingOrCoincidentOverlap)
{
    const Sphere a(1.0f);
    const Sphere b(0.5f);
    eCollisionContactInfo info = FreshInfo();
    ASSERT_TRUE(eCollision::SphereSphere(a, b, At(0, 0, 0), At(1.5f, 0, 0), &info));
    ASSERT_EQ(info.contactCount, 1);
    EXPECT_EQ(info.contacts[0].depth, 0.0f);
    EXPECT_VEC_NEAR(info.contacts[0].normal, mVec3(1, 0, 0), 0.0f);
    EXPECT_VEC_NEAR(info.contacts[0].pointA, mVec3(1, 0, 0), 1e-6f);
    EXPECT_VEC_NEAR(info.contacts[0].pointB, mVec3(1, 0, 0), 1e-6f);

    info = FreshInfo();
    EXPECT_FALSE(eCollision::SphereSphere(a, b, At(0, 0, 0), At(1.5001f, 0, 0), &info));
    EXPECT_TRUE(info.separated);
    EXPECT_VEC_NEAR(info.separatingAxis, mVec3(1, 0, 0), 1e-6f);
    EXPECT_EQ(info.contactCount, 0);

    // Coincident centres: the axis stays zero, the depth is both radii and the normal has no direction.
    info = FreshInfo();
    ASSERT_TRUE(eCollision::SphereSphere(a, b, At(1, 2, 3), At(1, 2, 3), &info));
    ASSERT_EQ(info.contactCount, 1);
    EXPECT_FLOAT_EQ(info.contacts[0].depth, 1.5f);
    EXPECT_VEC_NEAR(info.contacts[0].normal, mVec3(0, 0, 0), 0.0f);
}

TEST_F(eCollisionPrimitives, BoxRegionAxisDecidesSpheresAndCapsuleEnds)
{
    const Box box(1.0f, 2.0f, 3.0f);
    const Sphere ball(0.5f);
    const struct
    {
        mVec3 centre;
        mVec3 normal;
        float depth;
    } cases[] = {
        // Inside, nearest the x face: still the third axis, pushed out the short way along it.
        {mVec3(0.9f, 0, 0.5f), mVec3(0, 0, 1), 3.0f},
        {mVec3(0, 0, -3.3f), mVec3(0, 0, -1), 0.2f},
        {mVec3(0, 2.2f, 0), mVec3(0, 1, 0), 0.3f},
        {mVec3(-1.2f, 0, 0), mVec3(-1, 0, 0), 0.3f},
        // Past the edge at x = 1, z = 3.
        {mVec3(1.3f, 0.5f, 3.3f), mVec3(1, 0, 1), 0.5f - std::sqrt(0.18f)},
        // Past the corner.
        {mVec3(1.2f, 2.2f, 3.2f), mVec3(1, 1, 1), 0.5f - std::sqrt(0.12f)},
    };
    for (const auto& c : cases) {
        eCollisionContactInfo info = FreshInfo();
        const mOCS turned = MakeFrame(mVec3(5, 0, 0), 30.0f, 20.0f, 10.0f);
        mVec3 centre;
        centre.Xform(c.centre, turned);
        ASSERT_TRUE(eCollision::BoxSphere(box, ball, turned, At(centre.x, centre.y, centre.z), &info)) << c.centre.x;
        ASSERT_GE(info.contactCount, 1);
        mVec3 n = c.normal;
        n.Normalize();
        mVec3 expected;
        expected.XformVec(n, turned);
        EXPECT_VEC_NEAR(info.contacts[0].normal, expected, 1e-5f);
        EXPECT_NEAR(info.contacts[0].depth, c.depth, 1e-5f);
    }

    // A capsule standing over the top face: its lower end's region gives the third axis.
    const Capsule capsule(0.5f, 0.5f);
    eCollisionContactInfo info = FreshInfo();
    ASSERT_TRUE(eCollision::BoxCapsule(box, capsule, mOCS::Identity(), At(0.5f, 0.5f, 3.9f), &info));
    ASSERT_GE(info.contactCount, 1);
    EXPECT_VEC_NEAR(info.contacts[0].normal, mVec3(0, 0, 1), 1e-6f);
    EXPECT_NEAR(info.contacts[0].depth, 0.1f, 1e-5f);
}

TEST_F(eCollisionPrimitives, ParallelShapesSkipTheirCrossAxes)
{
    // Parallel capsules side by side: the end-to-segment axis decides.
    const Capsule capsule(0.5f, 1.0f);
    eCollisionContactInfo info = FreshInfo();
    ASSERT_TRUE(eCollision::CapsuleCapsule(capsule, capsule, At(0, 0, 0), At(0.8f, 0, 0.5f), &info));
    ASSERT_GE(info.contactCount, 1);
    EXPECT_VEC_NEAR(info.contacts[0].normal, mVec3(1, 0, 0), 1e-6f);
    EXPECT_NEAR(info.contacts[0].depth, 0.2f, 1e-6f);
    info = FreshInfo();
    EXPECT_FALSE(eCollision::CapsuleCapsule(capsule, capsule, At(0, 0, 0), At(1.1f, 0, 0.5f), &info));

    // Boxes with parallel edges: a face axis decides, and the faces touch over their overlap.
    const Box box(1.0f, 1.0f, 1.0f);
    info = FreshInfo();
    ASSERT_TRUE(eCollision::BoxBox(box, box, At(0, 0, 0), At(0.5f, 0.5f, 1.9f), &info));
    ASSERT_EQ(info.contactCount, 4);
    for (int i = 0; i < info.contactCount; ++i) {
        EXPECT_VEC_NEAR(info.contacts[i].normal, mVec3(0, 0, 1), 1e-6f);
        EXPECT_NEAR(info.contacts[i].depth, 0.1f, 1e-5f);
    }
}

TEST_F(eCollisionPrimitives, LargeHullsGoTheGenericWay)
{
    const Box box(0.5f, 0.5f, 0.5f);
    // Resting 0.1 into the hull's top: on the axis path pointA is on the box, on the generic path on the hull.
    const mOCS boxFrame = At(0, 0, 1.4f);
    const struct
    {
        const char* what;
        void (*make)(eConvexHullShape*);
        int normals;
        int directions;
        bool generic;
    } cases[] = {
        {"cube", [](eConvexHullShape* h) { MakeBoxHull(h, 1, 1, 1); }, 3, 3, false},
        {"wedge, 22 axes", MakeWedge, 4, 5, false},
        {"ten-sided prism, 27 axes", [](eConvexHullShape* h) { ASSERT_TRUE(h->MakeCylinder(1.5f, 1.0f)); }, 6, 6, true},
    };
    for (const auto& c : cases) {
        eConvexHullShape hull(nullptr);
        c.make(&hull);
        ASSERT_EQ(hull.m_faceNormals.GetSize(), c.normals) << c.what;
        ASSERT_EQ(hull.m_edgeDirections.GetSize(), c.directions) << c.what;
        eCollisionContactInfo info = FreshInfo();
        ASSERT_TRUE(eCollision::BoxConvexHull(box, hull, boxFrame, mOCS::Identity(), &info)) << c.what;
        ASSERT_GE(info.contactCount, 1) << c.what;
        for (int i = 0; i < info.contactCount; ++i) {
            EXPECT_VEC_NEAR(info.contacts[i].normal, mVec3(0, 0, -1), 1e-4f);
            EXPECT_NEAR(info.contacts[i].depth, 0.1f, 1e-4f) << c.what;
            EXPECT_NEAR(info.contacts[i].pointA.z, c.generic ? 1.0f : 0.9f, 1e-4f) << c.what;
        }
    }

    // Two prisms: 6 + 6 + 36 axes, the generic way with pointA on the second; two cubes stay on axes.
    eConvexHullShape prism(nullptr);
    ASSERT_TRUE(prism.MakeCylinder(1.0f, 0.5f));
    eCollisionContactInfo info = FreshInfo();
    ASSERT_TRUE(eCollision::ConvexHullConvexHull(prism, prism, At(0, 0, 0), At(0, 0, 0.9f), &info));
    ASSERT_GE(info.contactCount, 1);
    EXPECT_VEC_NEAR(info.contacts[0].normal, mVec3(0, 0, 1), 1e-4f);
    EXPECT_NEAR(info.contacts[0].depth, 0.1f, 1e-4f);
    EXPECT_NEAR(info.contacts[0].pointA.z, 0.4f, 1e-4f);
    eConvexHullShape cube(nullptr);
    MakeBoxHull(&cube, 0.5f, 0.5f, 0.5f);
    info = FreshInfo();
    ASSERT_TRUE(eCollision::ConvexHullConvexHull(cube, cube, At(0, 0, 0), At(0, 0, 0.9f), &info));
    ASSERT_GE(info.contactCount, 1);
    EXPECT_NEAR(info.contacts[0].pointA.z, 0.5f, 1e-4f);

    // A hull whose data was refused touches nothing.
    eConvexHullShape empty(nullptr);
    info = FreshInfo();
    EXPECT_FALSE(eCollision::BoxConvexHull(box, empty, boxFrame, mOCS::Identity(), &info));
    EXPECT_FALSE(eCollision::ConvexHullConvexHull(empty, cube, At(0, 0, 0), At(0, 0, 0), &info));
    EXPECT_EQ(info.contactCount, 0);
}

// Hulls without faces (a point, a segment) can leave a pair with no candidate axis: the pair is then decided on
// support points, never reported as an overlap of the start depth along a zero normal.
TEST_F(eCollisionPrimitives, FacelessHullsWithoutAnAxisAreDecidedOnSupportPoints)
{
    const mVec3 origin(0.0f, 0.0f, 0.0f);
    eConvexHullShape point(nullptr);
    ASSERT_TRUE(point.MakeShape(1, 0, 0, 0, &origin, nullptr, nullptr, nullptr));
    const mVec3 ends[2] = {mVec3(0.0f, 0.0f, -1.0f), mVec3(0.0f, 0.0f, 1.0f)};
    const unsigned char edge[2] = {0, 1};
    eConvexHullShape segment(nullptr);
    ASSERT_TRUE(segment.MakeShape(2, 1, 0, 0, ends, edge, nullptr, nullptr));

    struct tCase
    {
        const char* what;
        const eConvexHullShape* a;
        const eConvexHullShape* b;
        float x;
    };
    const tCase apart[] = {
        {"two points ten apart", &point, &point, 10.0f},
        {"two parallel segments three apart", &segment, &segment, 3.0f},
    };
    for (const tCase& c : apart) {
        eCollisionContactInfo info = FreshInfo();
        EXPECT_FALSE(eCollision::ConvexHullConvexHull(*c.a, *c.b, At(0, 0, 0), At(c.x, 0, 0), &info)) << c.what;
        EXPECT_EQ(info.contactCount, 0) << c.what;
        EXPECT_TRUE(info.separated) << c.what;
        // The generic path names the axis from the second hull towards the first; either way it is x.
        EXPECT_NEAR(std::fabs(info.separatingAxis.x), 1.0f, 1e-5f) << c.what;
    }

    // A sphere or a capsule centred on a point hull: whatever is found, no contact carries an unbounded depth or a
    // normal that is not a direction.
    const Sphere sphere(1.0f);
    const Capsule capsule(0.5f, 0.0f);
    eCollisionContactInfo infos[2] = {FreshInfo(), FreshInfo()};
    eCollision::SphereConvexHull(sphere, point, At(0, 0, 0), At(0, 0, 0), &infos[0]);
    eCollision::CapsuleConvexHull(capsule, point, At(0, 0, 0), At(0, 0, 0), &infos[1]);
    for (const eCollisionContactInfo& info : infos) {
        for (int i = 0; i < info.contactCount; ++i) {
            const eCollisionContactInfo::eContactEntry& e = info.contacts[i];
            EXPECT_LE(e.depth, 1.0f + 1e-4f);
            EXPECT_NEAR(e.normal.Dot(e.normal), 1.0f, 1e-4f);
        }
    }
}

// The pair table sends every pair to its routine and turns the normals round where the other shape's class comes
// first, so the normals always point from the shape that made the call towards the other.
TEST_F(eCollisionPrimitives, CollideNormalsPointFromTheCaller)
{
    const Sphere ball(0.5f);
    const Box box(1.0f, 1.0f, 1.0f);
    const Capsule capsule(0.5f, 0.5f);
    eConvexHullShape hull(nullptr);
    MakeBoxHull(&hull, 1.0f, 1.0f, 1.0f);
    const eShape* shapes[] = {&ball, &box, &capsule, &hull};
    const char* names[] = {"sphere", "box", "capsule", "hull"};
    // How far each reaches up from its centre.
    const float heights[] = {0.5f, 1.0f, 1.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // The second shape above the first, overlapping it a little.
            const mOCS below = At(0, 0, 0);
            const mOCS above = At(0.0f, 0.0f, heights[i] + heights[j] - 0.1f);
            eCollisionContactInfo info = FreshInfo();
            ASSERT_TRUE(shapes[i]->Collide(shapes[j], 0, 0, below, above, &info)) << names[i] << " " << names[j];
            ASSERT_GE(info.contactCount, 1) << names[i] << " " << names[j];
            for (int k = 0; k < info.contactCount; ++k) {
                SCOPED_TRACE(std::string(names[i]) + " " + names[j]);
                EXPECT_VEC_NEAR(info.contacts[k].normal, mVec3(0, 0, 1), 1e-4f);
                EXPECT_NEAR(info.contacts[k].depth, 0.1f, 1e-4f) << names[i] << " " << names[j];
            }
        }
    }
}

TEST_F(eCollisionPrimitives, OracleAgreesOnRandomPoses)
{
    const Sphere ball(0.5f);
    const Sphere small(0.3f);
    const Capsule capsule(0.3f, 0.5f);
    const Capsule stubby(0.4f, 0.2f);
    const Box box(0.6f, 0.4f, 0.3f);
    const Box cube(0.4f, 0.4f, 0.4f);
    eConvexHullShape cubeHull(nullptr);
    MakeBoxHull(&cubeHull, 0.5f, 0.3f, 0.4f);
    eConvexHullShape prism(nullptr);
    ASSERT_TRUE(prism.MakeCylinder(0.5f, 0.4f));
    eConvexHullShape prism2(nullptr);
    ASSERT_TRUE(prism2.MakeCylinder(0.4f, 0.3f));

    CheckPair("sphere-sphere", ball, small, eCollision::SphereSphere, 0.9f);
    CheckPair("sphere-capsule", ball, capsule, eCollision::SphereCapsule, 1.0f);
    CheckPair("capsule-capsule", capsule, stubby, eCollision::CapsuleCapsule, 1.1f);
    CheckPair("box-sphere", box, ball, eCollision::BoxSphere, 1.1f);
    CheckPair("box-capsule", box, capsule, eCollision::BoxCapsule, 1.2f);
    CheckPair("box-box", box, cube, eCollision::BoxBox, 1.1f);
    CheckPair("sphere-hull", ball, cubeHull, eCollision::SphereConvexHull, 1.1f);
    CheckPair("capsule-hull", capsule, cubeHull, eCollision::CapsuleConvexHull, 1.2f);
    CheckPair("box-hull", box, cubeHull, eCollision::BoxConvexHull, 1.2f);
    CheckPair("box-prism", box, prism, eCollision::BoxConvexHull, 1.2f);
    CheckPair("hull-hull", cubeHull, cubeHull, eCollision::ConvexHullConvexHull, 1.2f);
    CheckPair("prism-prism", prism, prism2, eCollision::ConvexHullConvexHull, 1.1f);
}
