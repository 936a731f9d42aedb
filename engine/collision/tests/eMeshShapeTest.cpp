// The mesh shape: its block of versions 3 and 4 with the data it cannot trust, the corner order of version 3
// triangles, its casts and contacts over one triangle list, the support feature of a triangle, its bounds.

#include "engine/collision/handlers/eContactCollector.h"
#include "engine/collision/narrow/eCollisionSupport.h"
#include "engine/collision/queries/eCollisionInfo.h"
#include "engine/collision/shapes/eMeshShape.h"
#include "engine/collision/tests/CastTestSupport.h"
#include "engine/collision/tests/ShapeTestSupport.h"
#include "math/mCollide.h"
#include "math/mRay.h"
#include "tools/testsupport/ShapeWriter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>

using snowtools::ChunkFileWriter;
using snowtools::MeshShapeData;

namespace {

constexpr uint32_t kMarker = 0x3E5A0Du;

class MeshShapeTest : public ShapeDataTest
{
protected:
    // Reads the block into the shape; checks that the file stands at the marker written after it.
    bool Read(const MeshShapeData& d, eMeshShape* shape)
    {
        ChunkFileWriter w;
        w.Header();
        snowtools::WriteMeshShape(w, d);
        w.U32(kMarker);
        cFile file;
        Open(w, &file);
        const bool ok = shape->Read(file, &m_pool);
        unsigned int marker = 0;
        EXPECT_TRUE(file.Read(marker));
        EXPECT_EQ(marker, kMarker) << "the block was not left at its end";
        return ok;
    }

    // Two triangles facing +z: (0,0)-(2,0)-(0,2) at height 1 and (0,0)-(2,0)-(0,2) at height 3, one list.
    static MeshShapeData TwoFloors()
    {
        return snowtools::TriangleMesh({{0, 0, 1, 2, 0, 1, 0, 2, 1}, {0, 0, 3, 2, 0, 3, 0, 2, 3}});
    }

    static mVec3 Unit(float x, float y, float z)
    {
        mVec3 v = V(x, y, z);
        v.Normalize();
        return v;
    }

    cDynamicMemPool m_pool{"MeshShapes", 0x40000, 0};
    eCollisionInfo m_info;
};

} // namespace

TEST_F(MeshShapeTest, Version4IsUsedAsStored)
{
    MeshShapeData d = TwoFloors();
    d.part.name = "Floors";
    d.part.surfaceIndex = 0x10005;
    d.keptValue = 77;
    d.keptBox = {-1, -2, -3, 4, 5, 6};
    d.triangles[1] = {5, 3, 4, 1, 0x2A};
    eMeshShape shape(nullptr);
    ASSERT_TRUE(Read(d, &shape));
    EXPECT_STREQ(shape.GetName().Get(), "Floors");
    EXPECT_EQ(shape.m_nSurfaceIndex, 0x10005u);
    EXPECT_EQ(shape.m_nKeptValue, 77);
    EXPECT_EQ(shape.m_keptBox.min.y, -2.0f);
    EXPECT_EQ(shape.m_keptBox.max.z, 6.0f);
    ASSERT_EQ(shape.m_vertices.GetSize(), 6);
    EXPECT_EQ(shape.m_vertices[4].x, 2.0f);
    ASSERT_EQ(shape.m_planes.GetSize(), 2);
    EXPECT_EQ(shape.m_planes[1].normal.z, 1.0f);
    EXPECT_EQ(shape.m_planes[1].GetD(), 3.0f);
    ASSERT_EQ(shape.m_triangles.GetSize(), 2);
    EXPECT_EQ(shape.m_triangles[1].m_nCorners[0], 5);
    EXPECT_EQ(shape.m_triangles[1].m_nCorners[1], 3);
    EXPECT_EQ(shape.m_triangles[1].m_nCorners[2], 4);
    EXPECT_EQ(shape.m_triangles[1].m_nFlags, 0x2A);
    ASSERT_EQ(shape.m_triLists.GetSize(), 1);
    EXPECT_EQ(shape.m_triLists[0].GetTriangleCount(), 2);
    EXPECT_TRUE(shape.m_triLists[0].IsLastInLeaf());
    // The bounding radius reaches the root box's farthest corner, (2, 2, 3).
    EXPECT_FLOAT_EQ(shape.m_fBoundingRadius, std::sqrt(17.0f));

    // Read again over the same shape, and copied.
    ASSERT_TRUE(Read(TwoFloors(), &shape));
    EXPECT_EQ(shape.m_triangles[1].m_nCorners[0], 3);
    eMeshShape copy(nullptr);
    copy.AssignCopy(&shape);
    EXPECT_EQ(copy.m_triangles.GetSize(), 2);
    EXPECT_EQ(copy.m_nodes.GetSize(), 1);
    EXPECT_EQ(copy.m_fBoundingRadius, shape.m_fBoundingRadius);
}

TEST_F(MeshShapeTest, Version3TurnsEachTriangleToItsBestOrderWithItsFlags)
{
    // Corners far from the origin on one side: the orders rebuild the centroid with different rounding.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(-1000.0f, 1000.0f);
    MeshShapeData d;
    for (int i = 0; i < 200; ++i) {
        for (int k = 0; k < 3; ++k) {
            d.vertices.push_back({coordinate(random) * 37.0f, coordinate(random), coordinate(random) * 0.01f});
        }
        d.planes.push_back({0, 0, 1, 0});
        // Each triangle flags one edge and the corner opposite it, edge 0 (corners 0-1) and corner 2, and a bit
        // beyond the six, which every order drops.
        d.triangles.push_back({static_cast<uint16_t>(3 * i), static_cast<uint16_t>(3 * i + 1),
                               static_cast<uint16_t>(3 * i + 2), static_cast<uint16_t>(i), 0x01 | 0x20 | 0x40});
    }
    d.version = 3;
    eMeshShape turned(nullptr);
    ASSERT_TRUE(Read(d, &turned));
    d.version = 4;
    eMeshShape stored(nullptr);
    ASSERT_TRUE(Read(d, &stored));
    int moved = 0;
    for (int i = 0; i < 200; ++i) {
        const eMeshShapeTriangle& a = stored.m_triangles[i];
        const eMeshShapeTriangle& b = turned.m_triangles[i];
        // The same corners in the same cyclic order.
        int shift = 0;
        while (shift < 3 && b.m_nCorners[0] != a.m_nCorners[shift]) {
            ++shift;
        }
        ASSERT_LT(shift, 3);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(b.m_nCorners[k], a.m_nCorners[(k + shift) % 3]);
        }
        moved += shift != 0 ? 1 : 0;
        // The flagged edge still joins the same two corners and the flagged corner is the one opposite; bits
        // beyond the six are dropped.
        const int edge = (3 - shift) % 3;
        EXPECT_EQ(b.m_nFlags, (1 << edge) | (8 << ((edge + 2) % 3))) << i;
        EXPECT_EQ(b.m_nPlane, a.m_nPlane);
    }
    EXPECT_GT(moved, 0) << "no triangle was turned";
    EXPECT_LT(moved, 200) << "every triangle was turned";

    // Exact data keeps its order (the first order tried wins a tie) and, like a turned triangle, only the six
    // edge and corner bits of its flags.
    const struct
    {
        uint16_t stored;
        uint16_t kept;
    } kFlags[] = {{0x09, 0x09}, {0x3F, 0x3F}, {0x40, 0x00}, {0xFFFF, 0x3F}, {0x8012, 0x12}, {0x0C24, 0x24}};
    for (const auto& c : kFlags) {
        MeshShapeData exact = TwoFloors();
        exact.version = 3;
        exact.triangles[0][4] = c.stored;
        exact.triangles[1][4] = c.stored;
        eMeshShape kept(nullptr);
        ASSERT_TRUE(Read(exact, &kept));
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(kept.m_triangles[i].m_nCorners[0], exact.triangles[i][0]) << c.stored;
            EXPECT_EQ(kept.m_triangles[i].m_nFlags, c.kept) << c.stored;
        }
    }
}

TEST_F(MeshShapeTest, BlocksItCannotTrustFailAndLeaveTheShape)
{
    eMeshShape shape(nullptr);
    ASSERT_TRUE(Read(TwoFloors(), &shape));
    struct Case
    {
        const char* what;
        std::function<void(MeshShapeData&)> change;
    };
    const Case cases[] = {
        {"version 2", [](MeshShapeData& d) { d.version = 2; }},
        {"version 5", [](MeshShapeData& d) { d.version = 5; }},
        {"shape part of version 2", [](MeshShapeData& d) { d.part = snowtools::ShapePartData(); }},
        {"corner outside the vertices", [](MeshShapeData& d) { d.triangles[1][2] = 6; }},
        {"plane outside the planes", [](MeshShapeData& d) { d.triangles[0][3] = 2; }},
        {"list of no triangles", [](MeshShapeData& d) { d.lists[0].countAndLast = 0x80; }},
        {"list past the triangles", [](MeshShapeData& d) { d.lists[0].firstTriangle = 1; }},
        {"list box outside the boxes", [](MeshShapeData& d) { d.lists[0].box = 1; }},
        {"node box outside the boxes", [](MeshShapeData& d) { d.nodes[0][1] = 1; }},
        {"leaf whose lists never end", [](MeshShapeData& d) { d.lists[0].countAndLast = 2; }},
        {"leaf past the lists", [](MeshShapeData& d) { d.nodes[0][0] = 1; }},
        {"children past the nodes", [](MeshShapeData& d) { d.nodes[0][0] = 0x8000 | 0x4000 | 1; }},
        {"a node that is its own child", [](MeshShapeData& d) { d.nodes[0][0] = 0x8000; }},
        {"more lists than 16 bits number", [](MeshShapeData& d) { d.lists.resize(0x10001, d.lists[0]); }},
        {"a count the block cannot hold", [](MeshShapeData& d) { d.vertices.resize(1); }},
    };
    for (const Case& c : cases) {
        MeshShapeData d = TwoFloors();
        c.change(d);
        if (std::string(c.what) == "shape part of version 2") {
            // Written by hand below.
            continue;
        }
        if (std::string(c.what) == "a count the block cannot hold") {
            // A count word far beyond the bytes that follow.
            ChunkFileWriter w;
            w.Header();
            w.BeginBlock(4);
            snowtools::WriteShapePart(w, snowtools::ShapePartData());
            w.U16(0);
            w.Zeros(24);
            w.U32(0x10000000u);
            w.EndBlock();
            w.U32(kMarker);
            cFile file;
            Open(w, &file);
            EXPECT_FALSE(shape.Read(file, &m_pool)) << c.what;
            unsigned int marker = 0;
            file.Read(marker);
            EXPECT_EQ(marker, kMarker) << c.what;
            continue;
        }
        EXPECT_FALSE(Read(d, &shape)) << c.what;
        EXPECT_EQ(shape.m_triangles.GetSize(), 2) << c.what;
        EXPECT_EQ(shape.m_triLists.GetSize(), 1) << c.what;
    }
    {
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(4);
        snowtools::WriteShapePart(w, snowtools::ShapePartData(), 2);
        w.EndBlock();
        w.U32(kMarker);
        cFile file;
        Open(w, &file);
        EXPECT_FALSE(shape.Read(file, &m_pool));
        unsigned int marker = 0;
        file.Read(marker);
        EXPECT_EQ(marker, kMarker);
    }
    EXPECT_EQ(shape.m_triangles.GetSize(), 2);
    // As many lists as 16 bits number still read.
    MeshShapeData most = TwoFloors();
    most.lists.resize(0x10000, most.lists[0]);
    EXPECT_TRUE(Read(most, &shape));
    EXPECT_EQ(shape.m_triLists.GetSize(), 0x10000);
}

TEST_F(MeshShapeTest, TreesDeeperThanTheWalksStackFailTheRead)
{
    // A chain whose every level leaves its other children pending: depth k needs 2 k + 1 entries at most.
    auto chain = [](int levels) {
        MeshShapeData d = snowtools::TriangleMesh({{0, 0, 0, 1, 0, 0, 0, 1, 0}});
        d.nodes.clear();
        const int nodes = 1 + 3 * levels;
        for (int level = 0; level < levels; ++level) {
            d.nodes.push_back({static_cast<uint16_t>(0xE000 | (1 + 3 * level)), 0});
            d.nodes.push_back({0, 0});
            d.nodes.push_back({0, 0});
        }
        // The last of each level's three children leads on; the chain ends in a leaf.
        for (int level = 0; level < levels; ++level) {
            const std::size_t last = static_cast<std::size_t>(3 * level + 3);
            if (last < d.nodes.size()) {
                d.nodes[last] = {static_cast<uint16_t>(0xE000 | (1 + 3 * (level + 1))), 0};
            }
        }
        d.nodes.resize(static_cast<std::size_t>(nodes), {0, 0});
        return d;
    };
    eMeshShape shape(nullptr);
    EXPECT_TRUE(Read(chain(15), &shape));
    EXPECT_FALSE(Read(chain(16), &shape));
}

TEST_F(MeshShapeTest, RaysHitTheNearestFrontFaceOfTheList)
{
    eMeshShape shape(nullptr);
    ASSERT_TRUE(Read(TwoFloors(), &shape));
    mVec3 point;
    mVec3 normal;
    float t = 0.0f;
    // From above: the upper floor first, whatever the order of the triangles.
    ASSERT_TRUE(shape.CastRay(mRay(V(0.5f, 0.5f, 10), V(0, 0, -1), 20), m_info, &point, &normal, &t));
    EXPECT_FLOAT_EQ(t, 7.0f);
    EXPECT_FLOAT_EQ(point.z, 3.0f);
    EXPECT_FLOAT_EQ(normal.z, 1.0f);
    // Between the floors, downward: the lower one.
    ASSERT_TRUE(shape.CastRay(mRay(V(0.5f, 0.5f, 2), V(0, 0, -1), 20), m_info, &point, &normal, &t));
    EXPECT_FLOAT_EQ(t, 1.0f);
    // From below, against the winding: both floors are passed.
    EXPECT_FALSE(shape.CastRay(mRay(V(0.5f, 0.5f, -5), V(0, 0, 1), 20), m_info, &point, &normal, &t));
    // Too short, beside, or a list the shape does not have.
    EXPECT_FALSE(shape.CastRay(mRay(V(0.5f, 0.5f, 10), V(0, 0, -1), 6.9f), m_info, &point, &normal, &t));
    EXPECT_FALSE(shape.CastRay(mRay(V(5, 5, 10), V(0, 0, -1), 20), m_info, &point, &normal, &t));
    eCollisionInfo missing;
    missing.m_nSubPartIndex = 1;
    EXPECT_FALSE(shape.CastRay(mRay(V(0.5f, 0.5f, 10), V(0, 0, -1), 20), missing, &point, &normal, &t));
}

TEST_F(MeshShapeTest, SphereCastsKeepTheNearerAnswerAndAnswerTrueForAnyTouch)
{
    // The near floor comes first in the list, the far one after it.
    eMeshShape shape(nullptr);
    ASSERT_TRUE(Read(snowtools::TriangleMesh({{0, 0, 3, 2, 0, 3, 0, 2, 3}, {0, 0, 1, 2, 0, 1, 0, 2, 1}}), &shape));
    const mSphere sphere(V(0.5f, 0.5f, 10), 0.5f);
    mCollideInfo move;
    move.Set(V(0.5f, 0.5f, 10), V(0.5f, 0.5f, -10));
    mVec3 point;
    mVec3 normal;
    float t = 0.0f;
    ASSERT_TRUE(shape.CastSphere(sphere, move, m_info, &point, &normal, &t));
    EXPECT_NEAR(t, 6.5f, 1e-5f);
    EXPECT_NEAR(point.z, 3.5f, 1e-5f);
    EXPECT_NEAR(normal.z, 1.0f, 1e-6f);
    // Only the lower floor within reach of a move starting between the floors.
    const mSphere between(V(0.5f, 0.5f, 2), 0.25f);
    move.Set(V(0.5f, 0.5f, 2), V(0.5f, 0.5f, -1));
    ASSERT_TRUE(shape.CastSphere(between, move, m_info, &point, &normal, &t));
    EXPECT_NEAR(t, 0.75f, 1e-5f);
    // Moving away from both.
    move.Set(V(0.5f, 0.5f, 10), V(0.5f, 0.5f, 20));
    EXPECT_FALSE(shape.CastSphere(sphere, move, m_info, &point, &normal, &t));
}

TEST_F(MeshShapeTest, ContactsNameTheGeometryTheColliderAndTheSurface)
{
    eMeshShape shape(nullptr);
    ASSERT_TRUE(Read(TwoFloors(), &shape));
    tSurface surface(nullptr);
    ASSERT_TRUE(cManager::Add(&surface));
    tSurfaceGeom geom(nullptr);
    geom.m_surface = cHandle(&surface);
    eCollisionInfo info;
    info.m_pGeom = &geom;
    info.m_pShape = &shape;
    info.m_nColliderIndex = 4;
    eContactCollector collector;
    for (int& count : collector.counts) {
        count = 0;
    }
    collector.shapeToWorld = mOCS::Identity();
    collector.moveDirection = V(0, 0, -1);
    collector.moveLength = 20.0f;

    const mSphere spheres[2] = {mSphere(V(0.5f, 0.5f, 10), 0.5f), mSphere(V(5, 5, 10), 0.5f)};
    mCollideInfo moves[2];
    moves[0].Set(V(0.5f, 0.5f, 10), V(0.5f, 0.5f, -10));
    moves[1].Set(V(5, 5, 10), V(5, 5, -10));
    ASSERT_TRUE(shape.GetSweptContacts(2, spheres, moves, info, &collector));
    ASSERT_EQ(collector.counts[eContactCollector::CONTACT_SWEPT], 1);
    const eContact& swept = collector.contacts[eContactCollector::CONTACT_SWEPT][0];
    EXPECT_NEAR(swept.param, 6.5f, 1e-5f);
    EXPECT_EQ(swept.geom, &geom);
    EXPECT_EQ(swept.subObject, 4);
    EXPECT_EQ(swept.surface, &surface);
    EXPECT_EQ(swept.feature, mTriangle::kFace);

    // A sphere resting in the lower floor pushes out of it.
    const mSphere resting(V(0.5f, 0.5f, 1.25f), 0.5f);
    ASSERT_TRUE(shape.GetEmbedContacts(1, &resting, info, &collector));
    ASSERT_EQ(collector.counts[eContactCollector::CONTACT_EMBED], 1);
    EXPECT_NEAR(collector.contacts[eContactCollector::CONTACT_EMBED][0].param, 0.25f, 1e-5f);
    EXPECT_FALSE(shape.GetEmbedContacts(1, &spheres[1], info, &collector));
    cManager::Remove(&surface);
}

TEST(eMeshShape, SupportIsTheFaceAnEdgeOrTheLeastCorner)
{
    const mVec3 corners[3] = {V(0, 0, 0), V(2, 0, 0), V(0, 2, 0)};
    mVec3 edges[3] = {V(1, 0, 0), V(-1, 1, 0), V(0, -1, 0)};
    edges[1].Normalize();
    const mVec3 normal = V(0, 0, 1);
    struct Case
    {
        mVec3 direction;
        int kind;
        std::vector<int> indices;
        unsigned int edgeMask;
    };
    const Case cases[] = {
        {V(0, 0, 1), eCollisionSupport::kTri, {0, 1, 2}, 0x5},
        {V(0, 0, -1), eCollisionSupport::kTri, {0, 1, 2}, 0x5},
        // Within 5e-5 of the normal's line.
        {V(0.00999f, 0, -0.99996f), eCollisionSupport::kTri, {0, 1, 2}, 0x5},
        // Perpendicular to edge 0 (along x): that edge, from corner 1 to corner 0.
        {V(0, 0.6f, -0.8f), eCollisionSupport::kEdge, {1, 0}, 0x1},
        // Perpendicular to edge 1.
        {V(0.6f, 0.6f, 0.529150f), eCollisionSupport::kEdge, {2, 1}, 0x0},
        // Otherwise the corner least along the direction; the lowest index wins a tie.
        {V(0.6f, 0.3f, 0.7416f), eCollisionSupport::kPoint, {0}, ~0u},
        {V(-0.6f, 0.3f, 0.7416f), eCollisionSupport::kPoint, {1}, ~0u},
    };
    for (const Case& c : cases) {
        eCollisionSupport support;
        support.Prepare();
        eMeshShape::GetLocalSupport(corners, edges, normal, 0x3D, c.direction, &support);
        EXPECT_EQ(support.kind, c.kind) << c.direction.x << " " << c.direction.y;
        ASSERT_EQ(support.indexCount, static_cast<int>(c.indices.size()));
        for (std::size_t i = 0; i < c.indices.size(); ++i) {
            EXPECT_EQ(support.indices[i], c.indices[i]);
        }
        EXPECT_EQ(support.edgeMask, c.edgeMask);
        EXPECT_EQ(support.pointCount, 3);
        EXPECT_EQ(support.points[2].y, 2.0f);
    }
}

TEST_F(MeshShapeTest, BoundsAreTheRootBoxOrientedByTheFrame)
{
    MeshShapeData d = TwoFloors();
    d.boxes[0] = {-1, -2, -3, 1, 2, 3};
    eMeshShape shape(nullptr);
    ASSERT_TRUE(Read(d, &shape));
    // A quarter turn about z at (10, 0, 0): x and y extents swap.
    const mOCS frame = Frame(10, 0, 0, 90);
    mBox box;
    shape.GetAABB(&box, frame);
    EXPECT_NEAR(box.min.x, 8.0f, 1e-5f);
    EXPECT_NEAR(box.max.x, 12.0f, 1e-5f);
    EXPECT_NEAR(box.min.y, -1.0f, 1e-5f);
    EXPECT_NEAR(box.max.y, 1.0f, 1e-5f);
    EXPECT_NEAR(box.min.z, -3.0f, 1e-5f);
    float lo = 0.0f;
    float hi = 0.0f;
    shape.GetProjectedMinMax(Unit(1, 1, 0), frame, &lo, &hi);
    const float centre = 10.0f / std::sqrt(2.0f);
    const float reach = 3.0f / std::sqrt(2.0f);
    EXPECT_NEAR(lo, centre - reach, 1e-4f);
    EXPECT_NEAR(hi, centre + reach, 1e-4f);
    mVec3 inertia;
    shape.GetInertialTensor(5.0f, &inertia);
    EXPECT_EQ(inertia.x, 0.0f);
    EXPECT_EQ(shape.GetVolume(), 0.0f);
}
