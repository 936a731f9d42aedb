#include "core/memory/cMemPool.h"
#include "engine/collision/narrow/eCollisionSupport.h"
#include "engine/collision/shapes/eConvexHullShape.h"
#include "engine/collision/shapes/eDragAreaUtil.h"
#include "engine/collision/tests/ShapeTestSupport.h"
#include "math/mBasis.h"
#include "math/mCollide.h"
#include "math/mPlane.h"
#include "math/mRay.h"
#include "tools/testsupport/ShapeWriter.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

using snowtools::ChunkFileWriter;

namespace {

// A box from lo to hi as MakeShape takes it: corner i takes its x from hi when bit 2 is set, y when bit 1, z
// when bit 0; twelve edges; six faces of four corners, counter-clockwise seen from outside (x lo, x hi, y lo,
// y hi, z lo, z hi).
struct BoxInput
{
    mVec3 vertices[8];
    const unsigned char edges[24] = {0, 4, 1, 5, 2, 6, 3, 7, 0, 2, 1, 3, 4, 6, 5, 7, 0, 1, 2, 3, 4, 5, 6, 7};
    const unsigned char indices[24] = {0, 1, 3, 2, 4, 6, 7, 5, 0, 4, 5, 1, 2, 3, 7, 6, 0, 2, 6, 4, 1, 5, 7, 3};
    const unsigned char counts[6] = {4, 4, 4, 4, 4, 4};

    BoxInput(const mVec3& lo, const mVec3& hi, const mBasis& turn = mBasis::Identity())
    {
        for (int i = 0; i < 8; ++i) {
            const mVec3 corner((i & 4) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 1) ? hi.z : lo.z);
            vertices[i].XformVec(corner, mOCS(mVec3(0.0f, 0.0f, 0.0f), turn));
            vertices[i].w = 0.0f;
        }
    }
    bool Make(eConvexHullShape* hull) const { return hull->MakeShape(8, 12, 24, 6, vertices, edges, indices, counts); }
};

BoxInput UnitCube()
{
    return BoxInput(mVec3(0.0f, 0.0f, 0.0f), mVec3(1.0f, 1.0f, 1.0f));
}

int ReversedFaces(const eConvexHullShape& hull)
{
    int reversed = 0;
    for (int f = 0; f < hull.GetFaceCount(); ++f) {
        reversed += hull.GetFace(f).reversed;
    }
    return reversed;
}

void ExpectEmpty(const eConvexHullShape& hull)
{
    EXPECT_EQ(hull.GetVertexCount(), 0);
    EXPECT_EQ(hull.GetFaceCount(), 0);
    EXPECT_EQ(hull.GetEdgeCount(), 0);
    EXPECT_EQ(hull.m_faceNormals.GetSize(), 0);
    EXPECT_EQ(hull.m_edgeDirections.GetSize(), 0);
    EXPECT_EQ(hull.m_faceIndices.GetSize(), 0);
    EXPECT_EQ(hull.m_pFaces, nullptr);
    EXPECT_EQ(hull.m_pEdges, nullptr);
}

mCollideInfo Move(const mVec3& from, const mVec3& to)
{
    mCollideInfo move;
    move.Set(from, to);
    return move;
}

eCollisionSupport FreshSupport()
{
    eCollisionSupport support;
    support.kind = -1;
    support.indexCount = -1;
    support.pointCount = -1;
    return support;
}

} // namespace

TEST(eConvexHullShape, CylinderPrismSharesNormalsAndDirections)
{
    eConvexHullShape hull(nullptr);
    EXPECT_EQ(hull.m_fVolumeCache, 0.0f);
    ExpectEmpty(hull);
    ASSERT_TRUE(hull.MakeCylinder(1.0f, 1.0f));
    EXPECT_EQ(hull.GetVertexCount(), 20);
    EXPECT_EQ(hull.GetEdgeCount(), 30);
    EXPECT_EQ(hull.GetFaceCount(), 12);
    EXPECT_EQ(hull.m_faceIndices.GetSize(), 60);
    // Top and bottom share one normal, opposite sides another; the two rings share five directions.
    EXPECT_EQ(hull.m_faceNormals.GetSize(), 6);
    EXPECT_EQ(hull.m_edgeDirections.GetSize(), 6);
    EXPECT_NEAR(hull.m_fBoundingRadius, std::sqrt(2.0f), 1e-4f);
    EXPECT_EQ(hull.GetFace(10).count, 10);
    EXPECT_EQ(hull.GetFace(10).reversed, 0);
    EXPECT_EQ(hull.GetFace(11).reversed, 1);
    EXPECT_EQ(hull.GetFace(11).first, 50);
    EXPECT_NEAR(hull.GetFaceNormal(10).z, 1.0f, 1e-6f);
    EXPECT_NEAR(hull.GetFaceNormal(11).z, -1.0f, 1e-6f);
    // Every side faces away from the axis, through the middle of its edge.
    for (int f = 0; f < 10; ++f) {
        const eConvexHullShape::eFace& face = hull.GetFace(f);
        const mVec3& a = hull.m_vertices[hull.m_faceIndices[face.first]];
        const mVec3& b = hull.m_vertices[hull.m_faceIndices[face.first + 1]];
        const mVec3 n = hull.GetFaceNormal(f);
        EXPECT_GT(n.x * (a.x + b.x) + n.y * (a.y + b.y), 0.0f) << f;
        EXPECT_NEAR(n.z, 0.0f, 1e-6f) << f;
    }
    // Twice the area of a decagon of circumradius 1.
    EXPECT_NEAR(hull.GetVolume(), 2.0f * 5.0f * std::sin(0.6283185f), 5e-3f);

    // Radius and half-height scale the prism.
    eConvexHullShape tall(nullptr);
    ASSERT_TRUE(tall.MakeCylinder(0.5f, 3.0f));
    EXPECT_EQ(tall.m_vertices[2].x, 0.5f);
    EXPECT_EQ(tall.m_vertices[2].z, 3.0f);
    EXPECT_EQ(tall.m_vertices[12].z, -3.0f);
}

TEST(eConvexHullShape, CubeMassBoundsAndProjection)
{
    eConvexHullShape hull(nullptr);
    ASSERT_TRUE(UnitCube().Make(&hull));
    EXPECT_EQ(hull.m_faceNormals.GetSize(), 3);
    EXPECT_EQ(hull.m_edgeDirections.GetSize(), 3);
    EXPECT_EQ(ReversedFaces(hull), 3);
    EXPECT_NEAR(hull.m_fBoundingRadius, std::sqrt(3.0f), 1e-6f);
    for (int f = 0; f < 6; ++f) {
        // x lo, x hi, y lo, ...: the outward normal along axis f / 2, negative for the low faces.
        const mVec3 n = hull.GetFaceNormal(f);
        EXPECT_NEAR(n[f / 2], (f % 2) == 0 ? -1.0f : 1.0f, 1e-6f) << f;
    }

    EXPECT_NEAR(hull.GetVolume(), 1.0f, 1e-5f);
    EXPECT_NEAR(hull.m_fVolumeCache, 1.0f, 1e-5f);
    mVec3 inertia;
    hull.GetInertialTensor(1.0f, &inertia);
    EXPECT_NEAR(inertia.x, 2.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(inertia.y, 2.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(inertia.z, 2.0f / 3.0f, 1e-4f);

    mOCS frame = At(1.0f, 2.0f, 3.0f);
    frame.SetH(90.0f);
    mBox box;
    hull.GetAABB(&box, frame);
    mBox expected;
    expected.SetEmpty();
    for (int i = 0; i < 8; ++i) {
        mVec3 p;
        p.Xform(hull.m_vertices[i], frame);
        expected.Extend(1, &p, sizeof(mVec3));
    }
    EXPECT_VEC_NEAR(box.min, expected.min, 1e-5f);
    EXPECT_VEC_NEAR(box.max, expected.max, 1e-5f);
    float min = 0.0f;
    float max = 0.0f;
    hull.GetProjectedMinMax(mVec3(1.0f, 0.0f, 0.0f), frame, &min, &max);
    EXPECT_NEAR(min, expected.min.x, 1e-5f);
    EXPECT_NEAR(max, expected.max.x, 1e-5f);
    EXPECT_FALSE(hull.CanSweep());
    mCollideInfo move = Move(mVec3(0, 0, 0), mVec3(1, 0, 0));
    EXPECT_EQ(hull.GetCollisionHandler(move), nullptr);
}

TEST(eConvexHullShape, MakeShapeRefusesWhatTheTablesCannotHold)
{
    const BoxInput cube = UnitCube();
    std::vector<mVec3> many(65, mVec3(0.0f, 0.0f, 0.0f));
    // A tetrahedron's first face repeated: 86 faces end at entry 258, the last starting at 255.
    const mVec3 tetra[4] = {mVec3(0, 0, 0), mVec3(1, 0, 0), mVec3(0, 1, 0), mVec3(0, 0, 1)};
    std::vector<unsigned char> repeated;
    for (int f = 0; f < 87; ++f) {
        repeated.insert(repeated.end(), {0, 2, 1});
    }
    const std::vector<unsigned char> threes(87, 3);
    // 64 points on a spiral joined every way round: far more than 256 edge directions.
    std::vector<mVec3> spiral;
    std::vector<unsigned char> allPairs;
    for (int i = 0; i < 64; ++i) {
        const float t = static_cast<float>(i);
        spiral.emplace_back(std::cos(t), std::sin(t), 0.1f * t);
        for (int j = 0; j < i; ++j) {
            allPairs.push_back(static_cast<unsigned char>(i));
            allPairs.push_back(static_cast<unsigned char>(j));
        }
    }
    unsigned char badEdge[24];
    std::copy(cube.edges, cube.edges + 24, badEdge);
    badEdge[5] = 8;
    unsigned char badIndex[24];
    std::copy(cube.indices, cube.indices + 24, badIndex);
    badIndex[23] = 200;
    const unsigned char shortFace[6] = {4, 4, 4, 4, 4, 2};
    const unsigned char longFace[6] = {4, 4, 4, 4, 4, 5};
    const struct
    {
        const char* what;
        int vertexCount;
        int edgeCount;
        int indexCount;
        int faceCount;
        const mVec3* vertices;
        const unsigned char* edges;
        const unsigned char* indices;
        const unsigned char* counts;
        bool made;
    } cases[] = {
        {"the cube", 8, 12, 24, 6, cube.vertices, cube.edges, cube.indices, cube.counts, true},
        {"no vertex", 0, 0, 0, 0, cube.vertices, cube.edges, cube.indices, cube.counts, false},
        {"65 vertices", 65, 0, 0, 0, many.data(), nullptr, nullptr, nullptr, false},
        {"64 vertices", 64, 0, 0, 0, many.data(), nullptr, nullptr, nullptr, true},
        {"negative edge count", 8, -1, 24, 6, cube.vertices, cube.edges, cube.indices, cube.counts, false},
        {"edge past the vertices", 8, 12, 24, 6, cube.vertices, badEdge, cube.indices, cube.counts, false},
        {"face index past the vertices", 8, 12, 24, 6, cube.vertices, cube.edges, badIndex, cube.counts, false},
        {"face of two vertices", 8, 12, 22, 6, cube.vertices, cube.edges, cube.indices, shortFace, false},
        {"face past the index list", 8, 12, 24, 6, cube.vertices, cube.edges, cube.indices, longFace, false},
        {"faces up to entry 255", 4, 0, 258, 86, tetra, nullptr, repeated.data(), threes.data(), true},
        {"face starting past entry 255", 4, 0, 261, 87, tetra, nullptr, repeated.data(), threes.data(), false},
        {"over 256 directions", 64, static_cast<int>(allPairs.size() / 2), 0, 0, spiral.data(), allPairs.data(),
         nullptr, nullptr, false},
        {"no index list", 8, 12, 24, 6, cube.vertices, cube.edges, nullptr, cube.counts, false},
    };
    for (const auto& c : cases) {
        eConvexHullShape hull(nullptr);
        // Whatever was there goes.
        ASSERT_TRUE(hull.MakeCylinder(1.0f, 1.0f));
        hull.m_fBoundingRadius = 9.0f;
        EXPECT_EQ(hull.MakeShape(c.vertexCount, c.edgeCount, c.indexCount, c.faceCount, c.vertices, c.edges, c.indices,
                                 c.counts),
                  c.made)
            << c.what;
        if (c.made) {
            EXPECT_EQ(hull.GetVertexCount(), c.vertexCount) << c.what;
            EXPECT_EQ(hull.GetFaceCount(), c.faceCount) << c.what;
            continue;
        }
        ExpectEmpty(hull);
        EXPECT_EQ(hull.m_fBoundingRadius, 9.0f) << c.what;
        // An empty hull is hit by nothing and has nothing under a plane.
        mVec3 point;
        mVec3 normal;
        float t = 0.0f;
        EXPECT_FALSE(hull.CastRay(mRay(mVec3(0, 0, 5), mVec3(0, 0, -1), 10.0f), eCollisionInfo(), &point, &normal, &t));
        EXPECT_EQ(t, FLT_MAX);
        float volume = 5.0f;
        mVec3 centroid;
        hull.GetVolumeUnderPlane(nullptr, mPlane(0.0f, 0.0f, 1.0f, 10.0f), At(1, 2, 3), &volume, &centroid);
        EXPECT_EQ(volume, 0.0f);
        EXPECT_EQ(hull.GetVolume(), 0.0f);
        eCollisionSupport support = FreshSupport();
        hull.GetLocalSupport(mVec3(0, 0, 1), &support);
        EXPECT_EQ(support.pointCount, 0);
        EXPECT_EQ(support.indexCount, 0);
    }
}

TEST(eConvexHullShape, LocalSupportOfTheCube)
{
    eConvexHullShape hull(nullptr);
    ASSERT_TRUE(UnitCube().Make(&hull));

    // Against +z: the face at z = 0, the fifth.
    eCollisionSupport support = FreshSupport();
    hull.GetLocalSupport(mVec3(0.0f, 0.0f, 1.0f), &support);
    EXPECT_EQ(support.kind, eCollisionSupport::kFace);
    EXPECT_EQ(support.featureId, 4);
    ASSERT_EQ(support.indexCount, 4);
    const int bottom[4] = {0, 2, 6, 4};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(support.indices[k], bottom[k]);
    }
    ASSERT_EQ(support.pointCount, 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_VEC_NEAR(support.points[i], hull.m_vertices[i], 0.0f);
    }

    // Against (1, 1, 0): the edge along z at x = y = 0; no corner lies strictly lower.
    const float s = std::sqrt(0.5f);
    support = FreshSupport();
    hull.GetLocalSupport(mVec3(s, s, 0.0f), &support);
    EXPECT_EQ(support.kind, eCollisionSupport::kEdge);
    ASSERT_EQ(support.indexCount, 2);
    EXPECT_EQ(support.indices[0], 0);
    EXPECT_EQ(support.indices[1], 1);
    EXPECT_EQ(support.pointCount, 8);

    // Against (1, 1, 1): the corner at the minimum.
    const float t = std::sqrt(1.0f / 3.0f);
    support = FreshSupport();
    hull.GetLocalSupport(mVec3(t, t, t), &support);
    EXPECT_EQ(support.kind, eCollisionSupport::kPoint);
    ASSERT_EQ(support.indexCount, 1);
    EXPECT_EQ(support.indices[0], 0);

    // Across several edges, the lowest one: against -x the face wins; against (-1, 0, 1) the edge at x = 1,
    // z = 0 along y.
    support = FreshSupport();
    hull.GetLocalSupport(mVec3(-s, 0.0f, s), &support);
    EXPECT_EQ(support.kind, eCollisionSupport::kEdge);
    ASSERT_EQ(support.indexCount, 2);
    EXPECT_EQ(hull.m_vertices[support.indices[0]].x, 1.0f);
    EXPECT_EQ(hull.m_vertices[support.indices[0]].z, 0.0f);
    EXPECT_EQ(hull.m_vertices[support.indices[1]].x, 1.0f);
    EXPECT_EQ(hull.m_vertices[support.indices[1]].z, 0.0f);
}

// Against brute force: the feature's vertices are all among the vertices least along the direction, for
// turned boxes and prisms of random sizes, against random directions, face normals and directions square to
// an edge.
TEST(eConvexHullShape, LocalSupportHoldsTheLeastVertices)
{
    std::mt19937 random(64);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> size(0.3f, 3.0f);
    int kinds[5] = {0, 0, 0, 0, 0};
    for (int round = 0; round < 40; ++round) {
        eConvexHullShape hull(nullptr);
        if (round % 2 == 0) {
            mBasis turn;
            turn.SetHPR(180.0f * unit(random), 90.0f * unit(random), 180.0f * unit(random));
            const mVec3 half(size(random), size(random), size(random));
            ASSERT_TRUE(BoxInput(mVec3(-half.x, -half.y, -half.z), half, turn).Make(&hull));
        } else {
            ASSERT_TRUE(hull.MakeCylinder(size(random), size(random)));
        }
        std::vector<mVec3> dirs;
        for (int i = 0; i < 20; ++i) {
            mVec3 d(unit(random), unit(random), unit(random));
            if (d.Normalize() > 0.0f) {
                dirs.push_back(d);
            }
        }
        for (int f = 0; f < hull.GetFaceCount(); ++f) {
            mVec3 d = hull.GetFaceNormal(f);
            d.Set(-d.x, -d.y, -d.z);
            dirs.push_back(d);
        }
        for (int e = 0; e < hull.GetEdgeCount(); ++e) {
            mVec3 d;
            d.Cross(hull.m_edgeDirections[hull.GetEdge(e).direction], mVec3(unit(random), unit(random), unit(random)));
            if (d.Normalize() > 0.0f) {
                dirs.push_back(d);
            }
        }
        const float scale = hull.m_fBoundingRadius;
        for (const mVec3& d : dirs) {
            float least = FLT_MAX;
            for (int i = 0; i < hull.GetVertexCount(); ++i) {
                least = std::fmin(least, hull.m_vertices[i].Dot(d));
            }
            eCollisionSupport support = FreshSupport();
            hull.GetLocalSupport(d, &support);
            ASSERT_GE(support.kind, 0);
            ASSERT_LE(support.kind, 3);
            ++kinds[support.kind];
            ASSERT_EQ(support.pointCount, hull.GetVertexCount());
            ASSERT_GE(support.indexCount, 1);
            for (int k = 0; k < support.indexCount; ++k) {
                const int v = support.indices[k];
                ASSERT_GE(v, 0);
                ASSERT_LT(v, hull.GetVertexCount());
                // A point is the least vertex itself. A face or an edge is taken when dir lies within the
                // feature tolerance of its normal or of square to it, an angle of up to sqrt(2 x 5e-5): its
                // vertices may lie that much off across the hull.
                const float tolerance = support.kind == eCollisionSupport::kPoint ? 0.0f : 2.0f * scale * 0.0101f;
                EXPECT_NEAR(hull.m_vertices[v].Dot(d), least, tolerance)
                    << "round " << round << " kind " << support.kind;
            }
        }
    }
    // Every kind of feature came up.
    EXPECT_GT(kinds[eCollisionSupport::kPoint], 0);
    EXPECT_GT(kinds[eCollisionSupport::kEdge], 0);
    EXPECT_GT(kinds[eCollisionSupport::kFace], 0);
}

// The supports the narrow phase asks for take the caller's direction and the hull's frame: the search runs in
// the hull's space and the feature's points come back where the frame puts them.
TEST(eConvexHullShape, SupportsAnswerInTheCallersSpace)
{
    eConvexHullShape hull(nullptr);
    ASSERT_TRUE(BoxInput(mVec3(-1.0f, -0.5f, -0.25f), mVec3(1.0f, 0.5f, 0.25f)).Make(&hull));
    mOCS frame = At(1.0f, 2.0f, 3.0f);
    frame.SetHPR(30.0f, 20.0f, 10.0f);
    auto world = [&](int v) {
        mVec3 p;
        p.Xform(hull.m_vertices[v], frame);
        return p;
    };

    // Along the frame's up row the feature is the face at the hull's lowest z, every corner in the world.
    eCollisionSupport support = FreshSupport();
    support.Prepare();
    hull.GetSupport(frame.up, frame, &support);
    EXPECT_EQ(support.kind, eCollisionSupport::kFace);
    EXPECT_EQ(support.featureId, 4);
    ASSERT_EQ(support.indexCount, 4);
    const int bottom[4] = {0, 2, 6, 4};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(support.indices[k], bottom[k]);
    }
    ASSERT_EQ(support.pointCount, 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_VEC_NEAR(support.points[i], world(i), 1e-6f);
    }
    // The point along it is the first corner at the highest z.
    mVec3 point;
    hull.GetSupport(frame.up, frame, &point);
    EXPECT_VEC_NEAR(point, world(1), 1e-6f);

    // Against a world direction between right and forward: the edge along the frame's up row at the lowest x
    // and y, all edge bits set.
    mVec3 between;
    between.AddScaled(frame.right, std::sqrt(0.5f), frame.forward, std::sqrt(0.5f));
    support = FreshSupport();
    support.Prepare();
    support.edgeMask = 0;
    hull.GetSupport(between, frame, &support);
    EXPECT_EQ(support.kind, eCollisionSupport::kEdge);
    ASSERT_EQ(support.indexCount, 2);
    EXPECT_EQ(support.indices[0], 0);
    EXPECT_EQ(support.indices[1], 1);
    EXPECT_EQ(support.edgeMask, ~0u);
    EXPECT_VEC_NEAR(support.points[0], world(0), 1e-6f);

    // An empty hull stands at its frame's position.
    eConvexHullShape empty(nullptr);
    empty.GetSupport(frame.up, frame, &point);
    EXPECT_VEC_NEAR(point, frame.origin, 0.0f);
    support = FreshSupport();
    support.Prepare();
    empty.GetSupport(frame.up, frame, &support);
    EXPECT_EQ(support.kind, eCollisionSupport::kPoint);
    ASSERT_EQ(support.indexCount, 1);
    EXPECT_VEC_NEAR(support.points[support.indices[0]], frame.origin, 0.0f);
}

// An edge square to the direction within the tolerance stays the feature whichever of its ends lies a hair
// lower: the search ranks an edge by its lower end, so no end of it lies strictly below it.
TEST(eConvexHullShape, AnEdgeSquareWithinTheToleranceStaysAnEdge)
{
    eConvexHullShape hull(nullptr);
    ASSERT_TRUE(UnitCube().Make(&hull));
    mOCS frame = At(2.0f, -1.0f, 0.5f);
    frame.SetHPR(40.0f, -25.0f, 15.0f);
    // The edge along z at x = y = 0 runs from corner 0 (z = 0) to corner 1 (z = 1); a tilt of 2e-5 towards +z
    // puts corner 0 lower, one towards -z corner 1.
    for (const float tilt : {2e-5f, -2e-5f, 0.0f}) {
        mVec3 dir(1.0f, 1.0f, tilt);
        dir.Normalize();
        eCollisionSupport local = FreshSupport();
        local.Prepare();
        hull.GetLocalSupport(dir, &local);
        EXPECT_EQ(local.kind, eCollisionSupport::kEdge) << tilt;
        ASSERT_EQ(local.indexCount, 2) << tilt;
        EXPECT_EQ(local.indices[0], 0) << tilt;
        EXPECT_EQ(local.indices[1], 1) << tilt;

        mVec3 world;
        world.XformVec(dir, frame);
        eCollisionSupport placed = FreshSupport();
        placed.Prepare();
        hull.GetSupport(world, frame, &placed);
        EXPECT_EQ(placed.kind, eCollisionSupport::kEdge) << tilt;
    }
}

// The caller's-space support is the hull-space search of the direction as the hull sees it, its points placed
// by the frame; the point support is the vertex farthest along it, the first of equals. On a table of
// directions: faces, edges square to the direction, corners, and edges a hair off square.
TEST(eConvexHullShape, BothSupportEntriesAnswerAlikeOnATableOfDirections)
{
    eConvexHullShape box(nullptr);
    ASSERT_TRUE(BoxInput(mVec3(-1.0f, -0.5f, -0.25f), mVec3(1.0f, 0.5f, 0.25f)).Make(&box));
    eConvexHullShape prism(nullptr);
    ASSERT_TRUE(prism.MakeCylinder(0.8f, 0.6f));
    const mVec3 directions[] = {
        {0.0f, 0.0f, 1.0f},      {0.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 0.0f},   {0.0f, -1.0f, 0.0f},
        {1.0f, 1.0f, 0.0f},      {1.0f, 0.0f, 1.0f},  {0.0f, -1.0f, 1.0f},  {1.0f, 1.0f, 1.0f},
        {-1.0f, 2.0f, -3.0f},    {1.0f, 1.0f, 2e-5f}, {1.0f, 1.0f, -2e-5f}, {0.309f, 0.951f, 0.0f},
        {-0.809f, 0.588f, 0.0f}, {0.2f, -0.7f, 0.4f},
    };
    int kinds[5] = {0, 0, 0, 0, 0};
    for (const eConvexHullShape* hull : {&box, &prism}) {
        mOCS frame = At(1.0f, 2.0f, 3.0f);
        frame.SetHPR(30.0f, 20.0f, 10.0f);
        for (mVec3 local : directions) {
            local.Normalize();
            mVec3 dir;
            dir.XformVec(local, frame);
            // The direction as the hull sees it, computed as the support computes it.
            const mVec3 seen(dir.Dot(frame.right), dir.Dot(frame.forward), dir.Dot(frame.up));
            SCOPED_TRACE(testing::Message() << local.x << " " << local.y << " " << local.z);

            eCollisionSupport expected = FreshSupport();
            expected.Prepare();
            hull->GetLocalSupport(seen, &expected);
            eCollisionSupport support = FreshSupport();
            support.Prepare();
            hull->GetSupport(dir, frame, &support);
            ASSERT_GE(support.kind, 0);
            ASSERT_LE(support.kind, 4);
            ++kinds[support.kind];
            EXPECT_EQ(support.kind, expected.kind);
            ASSERT_EQ(support.indexCount, expected.indexCount);
            for (int k = 0; k < support.indexCount; ++k) {
                EXPECT_EQ(support.indices[k], expected.indices[k]);
            }
            if (support.kind == eCollisionSupport::kFace) {
                EXPECT_EQ(support.featureId, expected.featureId);
            }
            EXPECT_EQ(support.edgeMask, expected.edgeMask);
            ASSERT_EQ(support.pointCount, hull->GetVertexCount());
            for (int i = 0; i < support.pointCount; ++i) {
                mVec3 placed;
                placed.Xform(hull->m_vertices[i], frame);
                EXPECT_VEC_NEAR(support.points[i], placed, 0.0f);
            }

            int farthest = 0;
            for (int i = 1; i < hull->GetVertexCount(); ++i) {
                if (hull->m_vertices[i].Dot(seen) > hull->m_vertices[farthest].Dot(seen)) {
                    farthest = i;
                }
            }
            mVec3 point;
            hull->GetSupport(dir, frame, &point);
            mVec3 placed;
            placed.Xform(hull->m_vertices[farthest], frame);
            EXPECT_VEC_NEAR(point, placed, 0.0f);
        }
    }
    EXPECT_GT(kinds[eCollisionSupport::kPoint], 0);
    EXPECT_GT(kinds[eCollisionSupport::kEdge], 0);
    EXPECT_GT(kinds[eCollisionSupport::kFace], 0);
}

TEST(eConvexHullShape, RaysHitFrontFacesOnly)
{
    eConvexHullShape hull(nullptr);
    ASSERT_TRUE(UnitCube().Make(&hull));
    const eCollisionInfo info;
    const struct
    {
        mVec3 from;
        mVec3 dir;
        float t;
        mVec3 normal;
    } hits[] = {
        {mVec3(0.5f, 0.5f, 3.0f), mVec3(0, 0, -1), 2.0f, mVec3(0, 0, 1)},
        {mVec3(-2.0f, 0.25f, 0.75f), mVec3(1, 0, 0), 2.0f, mVec3(-1, 0, 0)},
        {mVec3(0.3f, 4.0f, 0.6f), mVec3(0, -1, 0), 3.0f, mVec3(0, 1, 0)},
    };
    for (const auto& h : hits) {
        mVec3 point;
        mVec3 normal;
        float t = 0.0f;
        ASSERT_TRUE(hull.CastRay(mRay(h.from, h.dir, 10.0f), info, &point, &normal, &t));
        EXPECT_NEAR(t, h.t, 1e-5f);
        EXPECT_VEC_NEAR(normal, h.normal, 1e-5f);
        mVec3 expected;
        expected.AddScaled(h.from, h.dir, h.t);
        EXPECT_VEC_NEAR(point, expected, 1e-5f);
    }
    // From inside, every face is seen from behind; too short a ray, or one beside the cube, hits nothing.
    const mRay misses[] = {mRay(mVec3(0.5f, 0.5f, 0.5f), mVec3(0, 0, 1), 10.0f),
                           mRay(mVec3(0.5f, 0.5f, 3.0f), mVec3(0, 0, -1), 1.5f),
                           mRay(mVec3(1.5f, 0.5f, 3.0f), mVec3(0, 0, -1), 10.0f)};
    for (const mRay& ray : misses) {
        mVec3 point(7.0f, 7.0f, 7.0f);
        mVec3 normal(8.0f, 8.0f, 8.0f);
        float t = 0.0f;
        EXPECT_FALSE(hull.CastRay(ray, info, &point, &normal, &t));
        EXPECT_EQ(t, FLT_MAX);
        EXPECT_EQ(point.x, 7.0f);
        EXPECT_EQ(normal.x, 8.0f);
    }
}

TEST(eConvexHullShape, SphereCastMeetsFacesEdgesAndCorners)
{
    eConvexHullShape hull(nullptr);
    ASSERT_TRUE(UnitCube().Make(&hull));
    const eCollisionInfo info;
    const mSphere sphere(mVec3(0.0f, 0.0f, 0.0f), 0.5f);
    const struct
    {
        const char* what;
        mVec3 from;
        mVec3 to;
        float t;
        mVec3 centre;
        mVec3 normal;
    } cases[] = {
        {"face", mVec3(0.5f, 0.5f, 4.0f), mVec3(0.5f, 0.5f, -4.0f), 2.5f, mVec3(0.5f, 0.5f, 1.5f), mVec3(0, 0, 1)},
        {"edge", mVec3(1.3f, 0.5f, 4.0f), mVec3(1.3f, 0.5f, -4.0f), 3.0f - 0.4f, mVec3(1.3f, 0.5f, 1.4f),
         mVec3(0.6f, 0.0f, 0.8f)},
        {"corner", mVec3(1.2f, 1.2f, 4.0f), mVec3(1.2f, 1.2f, -4.0f), 3.0f - std::sqrt(0.25f - 0.08f),
         mVec3(1.2f, 1.2f, 1.0f + std::sqrt(0.25f - 0.08f)), mVec3(0.4f, 0.4f, 2.0f * std::sqrt(0.25f - 0.08f))},
    };
    for (const auto& c : cases) {
        mSphere moving = sphere;
        moving.SetCenter(c.from);
        mVec3 point;
        mVec3 normal;
        float t = 0.0f;
        ASSERT_TRUE(hull.CastSphere(moving, Move(c.from, c.to), info, &point, &normal, &t)) << c.what;
        EXPECT_NEAR(t, c.t, 1e-4f) << c.what;
        EXPECT_VEC_NEAR(point, c.centre, 1e-4f);
        EXPECT_VEC_NEAR(normal, c.normal, 1e-4f);
    }
    mSphere moving = sphere;
    moving.SetCenter(mVec3(2.0f, 0.5f, 4.0f));
    mVec3 point(7.0f, 7.0f, 7.0f);
    mVec3 normal;
    float t = 0.0f;
    EXPECT_FALSE(
        hull.CastSphere(moving, Move(moving.GetCenter(), mVec3(2.0f, 0.5f, -4.0f)), info, &point, &normal, &t));
    EXPECT_EQ(t, FLT_MAX);
    EXPECT_EQ(point.x, 7.0f);
}

using eConvexHullShapeContacts = ShapeContactTest;

TEST_F(eConvexHullShapeContacts, SweptSpheresTouchFacesAndTheirRealEdgesOnly)
{
    eConvexHullShape hull(nullptr);
    ASSERT_TRUE(UnitCube().Make(&hull));
    m_info.m_pShape = &hull;
    MoveAlong(mVec3(0.0f, 0.0f, -1.0f));
    // Straight down onto the middle of the top, on the diagonal of its fan: face contacts only, from both fan
    // triangles, which the collector keeps as one impact.
    const mSphere centre(mVec3(0.5f, 0.5f, 4.0f), 0.5f);
    const mCollideInfo down = Move(centre.GetCenter(), mVec3(0.5f, 0.5f, -4.0f));
    EXPECT_FALSE(hull.GetSweptContacts(1, &centre, &down, m_info, &m_collector));
    ASSERT_EQ(Count(eContactCollector::CONTACT_SWEPT), 2);
    for (int i = 0; i < Count(eContactCollector::CONTACT_SWEPT); ++i) {
        const eContact& c = Contact(eContactCollector::CONTACT_SWEPT, i);
        EXPECT_EQ(c.feature, mTriangle::kFace) << i;
        EXPECT_NEAR(c.param, 2.5f, 1e-5f);
        EXPECT_VEC_NEAR(c.point, World(mVec3(0.5f, 0.5f, 1.0f)), 1e-5f);
        EXPECT_VEC_NEAR(c.normal, WorldDir(mVec3(0.0f, 0.0f, 1.0f)), 1e-5f);
        EXPECT_EQ(c.owner, &m_holder);
        EXPECT_EQ(c.surface, &m_surface);
        EXPECT_EQ(c.geom, &m_geom);
        EXPECT_EQ(c.subObject, 3);
    }

    // Across every point of the top away from its edges, no contact is ever on an edge or a corner.
    for (float x = 0.1f; x < 0.95f; x += 0.2f) {
        for (float y = 0.1f; y < 0.95f; y += 0.2f) {
            ClearCollector();
            const mSphere ball(mVec3(x, y, 4.0f), 0.05f);
            const mCollideInfo move = Move(ball.GetCenter(), mVec3(x, y, -4.0f));
            hull.GetSweptContacts(1, &ball, &move, m_info, &m_collector);
            ASSERT_GE(Count(eContactCollector::CONTACT_SWEPT), 1) << x << " " << y;
            for (int i = 0; i < Count(eContactCollector::CONTACT_SWEPT); ++i) {
                EXPECT_EQ(Contact(eContactCollector::CONTACT_SWEPT, i).feature, mTriangle::kFace) << x << " " << y;
            }
        }
    }

    // Just beyond the top's edge at x = 1: that real edge, once, though the top and the side both have it.
    ClearCollector();
    const mSphere beyond(mVec3(1.3f, 0.5f, 4.0f), 0.5f);
    const mCollideInfo past = Move(beyond.GetCenter(), mVec3(1.3f, 0.5f, -4.0f));
    hull.GetSweptContacts(1, &beyond, &past, m_info, &m_collector);
    ASSERT_EQ(Count(eContactCollector::CONTACT_SWEPT), 1);
    const eContact& rim = Contact(eContactCollector::CONTACT_SWEPT, 0);
    EXPECT_TRUE(rim.feature == mTriangle::kEdge01 || rim.feature == mTriangle::kEdge12 ||
                rim.feature == mTriangle::kEdge20)
        << rim.feature;
    EXPECT_NEAR(rim.param, 2.6f, 1e-4f);
    EXPECT_VEC_NEAR(rim.normal, WorldDir(mVec3(0.6f, 0.0f, 0.8f)), 1e-4f);

    // Rising from under the top's middle, inside the hull: the top faces away and stops nothing.
    ClearCollector();
    const mSphere inside(mVec3(0.5f, 0.5f, 0.5f), 0.1f);
    const mCollideInfo up = Move(inside.GetCenter(), mVec3(0.5f, 0.5f, 4.0f));
    MoveAlong(mVec3(0.0f, 0.0f, 1.0f));
    hull.GetSweptContacts(1, &inside, &up, m_info, &m_collector);
    EXPECT_EQ(Count(eContactCollector::CONTACT_SWEPT), 0);
    MoveAlong(mVec3(0.0f, 0.0f, -1.0f));

    // A surface that is not solid takes the contacts.
    m_surface.m_nFlags = eSurface::kNonSolid;
    ClearCollector();
    hull.GetSweptContacts(1, &centre, &down, m_info, &m_collector);
    EXPECT_EQ(Count(eContactCollector::CONTACT_SWEPT), 0);
    // The surface list keeps one contact per surface and owner.
    EXPECT_EQ(Count(eContactCollector::CONTACT_SURFACE), 1);
}

TEST_F(eConvexHullShapeContacts, EmbeddedSpheresGiveOnlyTheDeepestContact)
{
    eConvexHullShape hull(nullptr);
    ASSERT_TRUE(UnitCube().Make(&hull));
    m_info.m_pShape = &hull;
    // One sinks 0.3 into the top, the other 0.2 into the side at y = 0.
    const mSphere spheres[2] = {mSphere(mVec3(0.2f, -0.1f, 0.5f), 0.3f), mSphere(mVec3(0.5f, 0.5f, 1.2f), 0.5f)};
    ASSERT_TRUE(hull.GetEmbedContacts(2, spheres, m_info, &m_collector));
    ASSERT_EQ(Count(eContactCollector::CONTACT_EMBED), 1);
    const eContact& c = Contact(eContactCollector::CONTACT_EMBED, 0);
    EXPECT_NEAR(c.param, 0.3f, 1e-5f);
    EXPECT_VEC_NEAR(c.normal, WorldDir(mVec3(0.0f, 0.0f, 1.0f)), 1e-5f);
    EXPECT_VEC_NEAR(c.point, World(mVec3(0.5f, 0.5f, 1.0f)), 1e-5f);
    EXPECT_EQ(c.surface, &m_surface);
    EXPECT_EQ(c.subObject, 3);

    // Only the shallow one: its side contact.
    ClearCollector();
    ASSERT_TRUE(hull.GetEmbedContacts(1, spheres, m_info, &m_collector));
    ASSERT_EQ(Count(eContactCollector::CONTACT_EMBED), 1);
    EXPECT_NEAR(Contact(eContactCollector::CONTACT_EMBED, 0).param, 0.2f, 1e-5f);
    EXPECT_VEC_NEAR(Contact(eContactCollector::CONTACT_EMBED, 0).normal, WorldDir(mVec3(0.0f, -1.0f, 0.0f)), 1e-5f);

    ClearCollector();
    const mSphere clear(mVec3(3.0f, 3.0f, 3.0f), 0.5f);
    EXPECT_FALSE(hull.GetEmbedContacts(1, &clear, m_info, &m_collector));
    EXPECT_EQ(Count(eContactCollector::CONTACT_EMBED), 0);
}

TEST(eConvexHullShape, VolumeUnderAPlane)
{
    eConvexHullShape hull(nullptr);
    ASSERT_TRUE(UnitCube().Make(&hull));
    const mOCS frame = At(0.0f, 0.0f, 2.0f);
    {
        eDragAreaUtil drag;
        float volume = 9.0f;
        mVec3 centroid;
        hull.GetVolumeUnderPlane(&drag, mPlane(0.0f, 0.0f, 1.0f, 2.0f), frame, &volume, &centroid);
        EXPECT_EQ(volume, 0.0f);
        EXPECT_VEC_NEAR(centroid, frame.origin, 0.0f);
        EXPECT_EQ(drag.m_nTriangleCount, 0);
    }
    {
        eDragAreaUtil drag;
        float volume = 0.0f;
        mVec3 centroid;
        hull.GetVolumeUnderPlane(&drag, mPlane(0.0f, 0.0f, 1.0f, 3.0f), frame, &volume, &centroid);
        EXPECT_NEAR(volume, 1.0f, 1e-5f);
        EXPECT_VEC_NEAR(centroid, frame.origin, 0.0f);
        EXPECT_EQ(drag.m_nTriangleCount, 12);
    }
    {
        eDragAreaUtil drag;
        float volume = 0.0f;
        mVec3 centroid;
        hull.GetVolumeUnderPlane(&drag, mPlane(0.0f, 0.0f, 1.0f, 2.25f), frame, &volume, &centroid);
        EXPECT_NEAR(volume, 0.25f, 1e-5f);
        EXPECT_VEC_NEAR(centroid, mVec3(0.5f, 0.5f, 2.125f), 1e-5f);
        EXPECT_EQ(drag.m_nTriangleCount, 10);
        EXPECT_NEAR(drag.ComputeDrag(mVec3(0.0f, 0.0f, -1.0f)), 1.0f, 1e-5f);
    }
}

TEST(eConvexHullShape, CopyOwnsRecordsOfItsOwn)
{
    cDynamicMemPool pool("HullCopy", 0x10000, 0);
    std::unique_ptr<cBase> source(eConvexHullShape::New(&pool, nullptr));
    eConvexHullShape* hull = static_cast<eConvexHullShape*>(source.get());
    ASSERT_TRUE(hull->MakeCylinder(1.0f, 2.0f));
    hull->m_name.SetText("Prism");
    const float volume = hull->GetVolume();
    std::unique_ptr<cBase> copy(hull->Copy(&pool, nullptr));
    const eConvexHullShape* c = dcast<const eConvexHullShape*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->m_pFaces, hull->m_pFaces);
    EXPECT_NE(c->m_pEdges, hull->m_pEdges);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(c->m_pFaces), &pool);
    EXPECT_EQ(c->m_fVolumeCache, volume);
    source.reset();

    EXPECT_STREQ(c->m_name.Get(), "Prism");
    ASSERT_EQ(c->GetVertexCount(), 20);
    ASSERT_EQ(c->GetFaceCount(), 12);
    ASSERT_EQ(c->GetEdgeCount(), 30);
    EXPECT_EQ(c->m_faceNormals.GetSize(), 6);
    EXPECT_EQ(c->m_edgeDirections.GetSize(), 6);
    EXPECT_EQ(c->GetFace(11).reversed, 1);
    EXPECT_EQ(c->GetFace(11).first, 50);
    EXPECT_EQ(c->GetEdge(29).a, 9);
    EXPECT_EQ(c->GetEdge(29).b, 19);
    EXPECT_EQ(c->m_vertices[12].z, -2.0f);
    mVec3 point;
    mVec3 normal;
    float t = 0.0f;
    EXPECT_TRUE(c->CastRay(mRay(mVec3(0, 0, 5), mVec3(0, 0, -1), 10.0f), eCollisionInfo(), &point, &normal, &t));
    EXPECT_NEAR(t, 3.0f, 1e-5f);

    // The pool takes back everything the copy held.
    const unsigned int used = pool.GetAllocator()->GetUsedSize();
    copy.reset();
    EXPECT_LT(pool.GetAllocator()->GetUsedSize(), used);
    EXPECT_EQ(pool.GetAllocator()->GetUsedSize(), 0u);
}

using eConvexHullShapeRead = ShapeDataTest;

// A hull block holds its tables; a hull read twice replaces them.
TEST_F(eConvexHullShapeRead, TablesAreReadAndReplaceEarlierOnes)
{
    snowtools::ShapePartData part;
    part.name = "Hull";
    part.position[0] = 5.0f;
    ChunkFileWriter w;
    w.Header();
    snowtools::WriteConvexHullShape(w, part, snowtools::BoxHull(1.0f, 2.0f, 3.0f));
    snowtools::WriteConvexHullShape(w, part, snowtools::BoxHull(0.5f, 0.5f, 0.5f));
    w.U32(0x600DF00Du);
    cFile file;
    Open(w, &file);
    eConvexHullShape hull(nullptr);
    ASSERT_TRUE(hull.Read(file, nullptr));
    EXPECT_STREQ(hull.m_name.Get(), "Hull");
    EXPECT_EQ(hull.m_localFrame.origin.x, 5.0f);
    ASSERT_EQ(hull.GetVertexCount(), 8);
    EXPECT_EQ(hull.GetFaceCount(), 6);
    EXPECT_EQ(hull.GetEdgeCount(), 12);
    EXPECT_EQ(hull.GetFace(3).reversed, 1);
    EXPECT_EQ(hull.GetEdge(11).direction, 2);
    EXPECT_FLOAT_EQ(hull.m_fBoundingRadius, std::sqrt(14.0f));
    EXPECT_FLOAT_EQ(hull.m_fMinAxis, 0.98f);
    EXPECT_NEAR(hull.GetVolume(), 48.0f, 1e-3f);
    // The feature against +z is the face whose flipped normal is -z.
    eCollisionSupport support = FreshSupport();
    hull.GetSupport(mVec3(0, 0, 1), mOCS::Identity(), &support);
    EXPECT_EQ(support.kind, eCollisionSupport::kFace);
    EXPECT_EQ(support.featureId, 5);

    ASSERT_TRUE(hull.Read(file, nullptr));
    EXPECT_FLOAT_EQ(hull.m_fBoundingRadius, std::sqrt(0.75f));
    EXPECT_NEAR(hull.GetVolume(), 1.0f, 1e-4f);
    unsigned int next = 0;
    ASSERT_TRUE(file.Read(next));
    EXPECT_EQ(next, 0x600DF00Du);
}

// Tables that name what is not there, or hold more than the records or the support can address, fail the
// read and leave the hull empty; the file stays in step.
TEST_F(eConvexHullShapeRead, DamagedTablesLeaveTheHullEmpty)
{
    const auto damage = [](const char* what, auto change) {
        snowtools::HullData hull = snowtools::BoxHull(1.0f, 1.0f, 1.0f);
        change(hull);
        return std::make_pair(std::string(what), hull);
    };
    using Hull = snowtools::HullData;
    const std::vector<std::pair<std::string, Hull>> cases = {
        damage("no vertex", [](Hull& h) { h.vertices.clear(); }),
        damage("65 vertices",
               [](Hull& h) {
                   h.vertices.resize(65, {0.0f, 0.0f, 0.0f});
               }),
        damage("vertex count past the block", [](Hull& h) { h.counts[0] = 0x40000000; }),
        damage("257 normals",
               [](Hull& h) {
                   h.normals.resize(257, {0.0f, 0.0f, 1.0f});
               }),
        damage("face past the index list", [](Hull& h) { h.faces[5][0] = 22; }),
        damage("face of 65 vertices", [](Hull& h) { h.faces[0][1] = 65; }),
        damage("face of 2 vertices", [](Hull& h) { h.faces[0][1] = 2; }),
        damage("face index outside the vertices", [](Hull& h) { h.indices[7] = 8; }),
        damage("normal out of range", [](Hull& h) { h.faces[2][2] = 3; }),
        damage("edge vertex out of range", [](Hull& h) { h.edges[4][1] = 200; }),
        damage("direction out of range", [](Hull& h) { h.edges[0][2] = 3; }),
        damage("face count past the block", [](Hull& h) { h.counts[4] = 0x7FFFFFFF; }),
        damage("edges cut short", [](Hull& h) { h.counts[5] = 13; }),
    };
    for (const auto& [what, data] : cases) {
        ChunkFileWriter w;
        w.Header();
        snowtools::WriteConvexHullShape(w, snowtools::ShapePartData(), snowtools::BoxHull(2.0f, 2.0f, 2.0f));
        snowtools::WriteConvexHullShape(w, snowtools::ShapePartData(), data);
        w.U32(0x600DF00Du);
        cFile file;
        Open(w, &file);
        eConvexHullShape hull(nullptr);
        ASSERT_TRUE(hull.Read(file, nullptr)) << what;
        EXPECT_FALSE(hull.Read(file, nullptr)) << what;
        ExpectEmpty(hull);
        EXPECT_EQ(hull.GetVolume(), 0.0f) << what;
        mBox box;
        hull.GetAABB(&box, At(1, 2, 3));
        EXPECT_VEC_NEAR(box.min, mVec3(1, 2, 3), 0.0f);
        eCollisionSupport support = FreshSupport();
        hull.GetLocalSupport(mVec3(0, 0, 1), &support);
        EXPECT_EQ(support.indexCount, 0) << what;
        unsigned int next = 0;
        ASSERT_TRUE(file.Read(next)) << what;
        EXPECT_EQ(next, 0x600DF00Du) << what;
    }

    ChunkFileWriter w;
    w.Header();
    snowtools::WriteConvexHullShape(w, snowtools::ShapePartData(), snowtools::BoxHull(1.0f, 1.0f, 1.0f), 2);
    cFile file;
    Open(w, &file);
    eConvexHullShape hull(nullptr);
    EXPECT_FALSE(hull.Read(file, nullptr));
    EXPECT_EQ(file.GetCurrentPos(), file.GetSize());
}

// A triangular prism (legs 1 along x and y, height 1) whose index table lists the quads before the triangles
// while its face records name the triangles first.
snowtools::HullData PrismWithFacesOutOfTableOrder()
{
    snowtools::HullData h;
    h.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
    h.normals = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0.70710678f, 0.70710678f, 0}};
    h.directions = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-0.70710678f, 0.70710678f, 0}};
    // y = 0, x = 0, the slant, then the bottom and the top.
    h.indices = {0, 1, 4, 3, 0, 3, 5, 2, 1, 2, 5, 4, 0, 2, 1, 3, 4, 5};
    h.faces = {{12, 3, 0, 1}, {15, 3, 0, 0}, {0, 4, 1, 1}, {4, 4, 2, 1}, {8, 4, 3, 0}};
    h.edges = {{0, 1, 0}, {0, 2, 1}, {1, 2, 3}, {3, 4, 0}, {3, 5, 1}, {4, 5, 3}, {0, 3, 2}, {1, 4, 2}, {2, 5, 2}};
    return h;
}

// Each face is submerged from its own place in the index table, whatever order the table lists the faces in,
// and records that reuse entries never lead the walk past the table.
TEST_F(eConvexHullShapeRead, VolumeUnderAPlaneTakesEachFaceFromItsOwnIndices)
{
    snowtools::HullData shared = PrismWithFacesOutOfTableOrder();
    // The top's record names the bottom's entries, and the table ends there.
    shared.indices.resize(15);
    shared.faces[1] = {12, 3, 0, 0};
    ChunkFileWriter w;
    w.Header();
    snowtools::WriteConvexHullShape(w, snowtools::ShapePartData(), PrismWithFacesOutOfTableOrder());
    snowtools::WriteConvexHullShape(w, snowtools::ShapePartData(), shared);
    cFile file;
    Open(w, &file);
    eConvexHullShape hull(nullptr);
    ASSERT_TRUE(hull.Read(file, nullptr));
    EXPECT_NEAR(hull.GetVolume(), 0.5f, 1e-5f);
    {
        eDragAreaUtil drag;
        float volume = 0.0f;
        mVec3 centroid;
        hull.GetVolumeUnderPlane(&drag, mPlane(0.0f, 0.0f, 1.0f, 0.5f), mOCS::Identity(), &volume, &centroid);
        EXPECT_NEAR(volume, 0.25f, 1e-5f);
        EXPECT_VEC_NEAR(centroid, mVec3(1.0f / 3.0f, 1.0f / 3.0f, 0.25f), 1e-5f);
        EXPECT_NEAR(drag.ComputeDrag(mVec3(0.0f, 0.0f, -1.0f)), 0.5f, 1e-5f);
        EXPECT_NEAR(drag.ComputeDrag(mVec3(1.0f, 0.0f, 0.0f)), 0.5f, 1e-5f);
    }
    {
        eDragAreaUtil drag;
        float volume = 0.0f;
        mVec3 centroid;
        hull.GetVolumeUnderPlane(&drag, mPlane(0.0f, 0.0f, 1.0f, 2.0f), mOCS::Identity(), &volume, &centroid);
        EXPECT_NEAR(volume, 0.5f, 1e-5f);
        EXPECT_EQ(drag.m_nTriangleCount, 8);
        EXPECT_NEAR(drag.ComputeDrag(mVec3(0.0f, 0.0f, -1.0f)), 0.5f, 1e-5f);
        EXPECT_NEAR(drag.ComputeDrag(mVec3(1.0f, 0.0f, 0.0f)), 1.0f, 1e-5f);
    }

    ASSERT_TRUE(hull.Read(file, nullptr));
    for (const float level : {0.5f, 2.0f}) {
        eDragAreaUtil drag;
        float volume = -1.0f;
        mVec3 centroid;
        hull.GetVolumeUnderPlane(&drag, mPlane(0.0f, 0.0f, 1.0f, level), mOCS::Identity(), &volume, &centroid);
        EXPECT_TRUE(std::isfinite(volume)) << level;
    }
}

// The volume is integrated once and kept; volume and moments about the origin agree with a grid count of the
// points inside every face plane.
TEST(eConvexHullShape, VolumeAndMomentsMatchAGridCount)
{
    eConvexHullShape hull(nullptr);
    // A wedge off the origin: a triangular prism whose faces share no symmetry with the axes.
    const mVec3 v[6] = {mVec3(-1, -1, 0),    mVec3(1, -0.5f, 0),    mVec3(0.2f, 1, 0),
                        mVec3(-1, -1, 1.5f), mVec3(1, -0.5f, 1.5f), mVec3(0.2f, 1, 1.5f)};
    const unsigned char edges[18] = {0, 1, 1, 2, 2, 0, 3, 4, 4, 5, 5, 3, 0, 3, 1, 4, 2, 5};
    const unsigned char indices[18] = {0, 2, 1, 3, 4, 5, 0, 1, 4, 3, 1, 2, 5, 4, 2, 0, 3, 5};
    const unsigned char counts[5] = {3, 3, 4, 4, 4};
    ASSERT_TRUE(hull.MakeShape(6, 9, 18, 5, v, edges, indices, counts));

    // The prism is upright, so a column through the grid is inside for its whole height: the grid runs over
    // x and y and each inside column adds its height's integrals.
    constexpr int kCells = 1500;
    constexpr double kHeight = 1.5;
    const double cell = (2.0 / kCells) * (2.0 / kCells);
    double volume = 0.0;
    double moments[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < kCells; ++i) {
        for (int j = 0; j < kCells; ++j) {
            const mVec3 p(-1.0f + 2.0f * (i + 0.5f) / kCells, -1.0f + 2.0f * (j + 0.5f) / kCells, 0.75f);
            bool inside = true;
            for (int f = 0; f < hull.GetFaceCount() && inside; ++f) {
                const mVec3 n = hull.GetFaceNormal(f);
                inside = n.Dot(p) <= n.Dot(hull.m_vertices[hull.m_faceIndices[hull.GetFace(f).first]]);
            }
            if (inside) {
                const double x2 = static_cast<double>(p.x) * p.x;
                const double y2 = static_cast<double>(p.y) * p.y;
                // The integrals of 1 and z squared over the height.
                const double z2 = kHeight * kHeight * kHeight / 3.0;
                volume += cell * kHeight;
                moments[0] += cell * (y2 * kHeight + z2);
                moments[1] += cell * (x2 * kHeight + z2);
                moments[2] += cell * (x2 + y2) * kHeight;
            }
        }
    }
    const float exact = hull.GetVolume();
    EXPECT_NEAR(exact, volume, 1e-3 * volume);
    mVec3 inertia;
    hull.GetInertialTensor(2.0f, &inertia);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(inertia[k], 2.0 * moments[k] / volume, 1e-3 * 2.0 * moments[k] / volume) << k;
    }
    // Kept: a changed cache is what the next call answers.
    hull.m_fVolumeCache = 5.0f;
    EXPECT_EQ(hull.GetVolume(), 5.0f);
}
