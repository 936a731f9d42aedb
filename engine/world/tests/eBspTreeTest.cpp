// Convex hulls: the point walk, shapes against the tree, the boundary search, reading both forms and
// refusing trees the walks could not finish.

#include "engine/world/geometry/eBspTree.h"
#include "core/files/cReadBlock.h"
#include "engine/world/tests/GeomTestClasses.h"
#include "engine/world/tests/WorldDataFixture.h"
#include "math/mBox.h"
#include "math/mOCS.h"

#include <random>
#include <vector>

using snowtools::ChunkFileWriter;

namespace {

struct Node
{
    unsigned char plane, back, front;
};

void Build(eBspTree* tree, const std::vector<Node>& nodes, const std::vector<mPlane>& planes)
{
    ASSERT_TRUE(tree->m_nodes.SetSize(static_cast<int>(nodes.size()), eBspNode()));
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        tree->m_nodes[static_cast<int>(i)] = eBspNode{nodes[i].plane, nodes[i].back, nodes[i].front};
    }
    ASSERT_TRUE(tree->m_planes.SetSize(static_cast<int>(planes.size()), mPlane(0.0f, 0.0f, 1.0f, 0.0f)));
    for (std::size_t i = 0; i < planes.size(); ++i) {
        tree->m_planes[static_cast<int>(i)] = planes[i];
    }
    ASSERT_TRUE(tree->IsWellFormed());
}

// The box -s..s on every axis: six inward planes, one node each, a chain whose last front is the front
// leaf and every back the back leaf.
void Box(eBspTree* tree, float s)
{
    const std::vector<mPlane> planes = {
        mPlane(1.0f, 0.0f, 0.0f, -s),  mPlane(-1.0f, 0.0f, 0.0f, -s), mPlane(0.0f, 1.0f, 0.0f, -s),
        mPlane(0.0f, -1.0f, 0.0f, -s), mPlane(0.0f, 0.0f, 1.0f, -s),  mPlane(0.0f, 0.0f, -1.0f, -s),
    };
    std::vector<Node> nodes;
    for (unsigned char i = 0; i < 6; ++i) {
        nodes.push_back(
            Node{i, eBspTree::kBackLeaf, i == 5 ? eBspTree::kFrontLeaf : static_cast<unsigned char>(i + 1)});
    }
    Build(tree, nodes, planes);
}

mOCS At(float x, float y, float z)
{
    mOCS f = mOCS::Identity();
    f.origin.Set(x, y, z);
    return f;
}

void WriteLists(ChunkFileWriter& w, const std::vector<Node>& nodes, const std::vector<mPlane>& planes)
{
    w.U32(static_cast<uint32_t>(nodes.size()));
    for (const Node& n : nodes) {
        w.U8(n.plane);
        w.U8(n.back);
        w.U8(n.front);
    }
    w.U32(static_cast<uint32_t>(planes.size()));
    for (const mPlane& p : planes) {
        w.Vec3(p.normal.x, p.normal.y, p.normal.z);
        w.F32(p.GetD());
    }
}

} // namespace

TEST(eBspTree, PointsOnAPlaneGoToTheFront)
{
    eBspTree empty(nullptr);
    EXPECT_EQ(empty.GetLeaf(mVec3(1.0f, 2.0f, 3.0f)), eBspTree::kFrontLeaf);

    // One node, front leaf and back leaf: a half-space z >= 2.
    eBspTree half(nullptr);
    Build(&half, {{0, eBspTree::kBackLeaf, eBspTree::kFrontLeaf}}, {mPlane(0.0f, 0.0f, 1.0f, 2.0f)});
    EXPECT_EQ(half.GetLeaf(mVec3(0.0f, 0.0f, 2.0f)), eBspTree::kFrontLeaf);
    EXPECT_EQ(half.GetLeaf(mVec3(50.0f, -9.0f, 2.5f)), eBspTree::kFrontLeaf);
    EXPECT_EQ(half.GetLeaf(mVec3(0.0f, 0.0f, 1.999f)), eBspTree::kBackLeaf);
}

TEST(eBspTree, WalkAgreesWithTheAllPlanesTestOnConvexHulls)
{
    std::mt19937 rng(105);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int hull = 0; hull < 20; ++hull) {
        // A random convex hull: planes tangent to a sphere of radius 5 around a random centre, inward.
        const mVec3 centre(unit(rng) * 10.0f, unit(rng) * 10.0f, unit(rng) * 10.0f);
        std::vector<mPlane> planes;
        std::vector<Node> nodes;
        const int count = 4 + hull % 12;
        for (int i = 0; i < count; ++i) {
            mVec3 n(unit(rng), unit(rng), unit(rng));
            if (n.Normalize() < 0.01f) {
                n.Set(0.0f, 0.0f, 1.0f);
            }
            n.Scale(-1.0f);
            // n . p >= d with p on the sphere's far side along -n: d = n . centre - 5.
            planes.push_back(mPlane(n, n.Dot(centre) - 5.0f));
            nodes.push_back(Node{static_cast<unsigned char>(i), eBspTree::kBackLeaf,
                                 i == count - 1 ? eBspTree::kFrontLeaf : static_cast<unsigned char>(i + 1)});
        }
        eBspTree tree(nullptr);
        Build(&tree, nodes, planes);
        for (int k = 0; k < 200; ++k) {
            const mVec3 p(centre.x + unit(rng) * 8.0f, centre.y + unit(rng) * 8.0f, centre.z + unit(rng) * 8.0f);
            bool inside = true;
            for (const mPlane& plane : planes) {
                inside = inside && plane.normal.Dot(p) >= plane.GetD();
            }
            EXPECT_EQ(tree.GetLeaf(p) == eBspTree::kFrontLeaf, inside);
        }
    }
}

TEST(eBspTree, ShapesReachTheLeavesTheyTouch)
{
    eBspTree half(nullptr);
    Build(&half, {{0, eBspTree::kBackLeaf, eBspTree::kFrontLeaf}}, {mPlane(0.0f, 0.0f, 1.0f, 0.0f)});
    const tSphereShape sphere(nullptr, 1.0f);
    const struct
    {
        float z;
        bool back, front;
    } cases[] = {
        {1.0f, false, true}, {5.0f, false, true}, {0.5f, true, true}, {-1.0f, true, false}, {-3.0f, true, false}};
    for (const auto& c : cases) {
        bool back = false;
        bool front = false;
        half.Contains(0, &sphere, At(0.0f, 0.0f, c.z), &back, &front);
        EXPECT_EQ(back, c.back) << c.z;
        EXPECT_EQ(front, c.front) << c.z;
    }
    // The flags are only ever set.
    bool back = true;
    bool front = false;
    half.Contains(0, &sphere, At(0.0f, 0.0f, 3.0f), &back, &front);
    EXPECT_TRUE(back);
    EXPECT_TRUE(front);
}

TEST(eBspTree, ContainsClassifiesAndFindsTheSurfaceAbove)
{
    // Water below z = 10 inside a box: the fluid is the back leaf, so the planes face out of it.
    eBspTree water(nullptr);
    Build(&water, {{0, eBspTree::kBackLeaf, eBspTree::kFrontLeaf}}, {mPlane(0.0f, 0.0f, 1.0f, 10.0f)});
    const tSphereShape ball(nullptr, 1.0f);
    mPlane surface(9.0f, 9.0f, 9.0f, 9.0f);

    // Wholly in front (dry): 0, surface untouched.
    EXPECT_EQ(water.Contains(mOCS::Identity(), &ball, At(0.0f, 0.0f, 20.0f), &surface), 0);
    EXPECT_EQ(surface.GetD(), 9.0f);
    // Partly and wholly under water: the plane above is found.
    EXPECT_EQ(water.Contains(mOCS::Identity(), &ball, At(0.0f, 0.0f, 10.5f), &surface), 1);
    EXPECT_NEAR(surface.normal.z, 1.0f, 1e-6);
    EXPECT_NEAR(surface.GetD(), 10.0f, 1e-4);
    surface.Set(9.0f, 9.0f, 9.0f, 9.0f);
    EXPECT_EQ(water.Contains(mOCS::Identity(), &ball, At(3.0f, 4.0f, -50.0f), &surface), 2);
    EXPECT_NEAR(surface.GetD(), 10.0f, 1e-4);
    // Without a surface to fill only the class.
    EXPECT_EQ(water.Contains(mOCS::Identity(), &ball, At(0.0f, 0.0f, 0.0f), nullptr), 2);

    // The hull placed in the world: raised by 100 and turned; the plane comes back in world space.
    mOCS hullFrame = mOCS::Identity();
    hullFrame.SetHP(30.0f, 0.0f);
    hullFrame.origin.Set(5.0f, 5.0f, 100.0f);
    surface.Set(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(water.Contains(hullFrame, &ball, At(0.0f, 0.0f, 105.0f), &surface), 2);
    EXPECT_NEAR(surface.normal.z, 1.0f, 1e-6);
    EXPECT_NEAR(surface.GetD(), 110.0f, 1e-3);

    // A tilted hull: the world's up is not the hull's.
    mOCS tilted = mOCS::Identity();
    tilted.SetHP(0.0f, 20.0f);
    surface.Set(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(water.Contains(tilted, &ball, At(0.0f, 0.0f, -30.0f), &surface), 2);
    EXPECT_NEAR(surface.normal.Dot(tilted.up), 1.0f, 1e-5);
    EXPECT_NEAR(surface.GetD(), 10.0f, 1e-3);
}

TEST(eBspTree, SurfaceSearchTakesTheSamplesInOrderAndMayFindNothing)
{
    // Water only where x < 0 and z < 0: the centre sample above x = 0.5 misses, the -x sample hits.
    eBspTree pool(nullptr);
    Build(&pool, {{0, 1, eBspTree::kFrontLeaf}, {1, eBspTree::kBackLeaf, eBspTree::kFrontLeaf}},
          {mPlane(1.0f, 0.0f, 0.0f, 0.0f), mPlane(0.0f, 0.0f, 1.0f, 0.0f)});
    const tSphereShape ball(nullptr, 1.0f);
    mPlane surface(0.0f, 0.0f, 0.0f, 7.0f);
    EXPECT_EQ(pool.Contains(mOCS::Identity(), &ball, At(0.5f, 0.0f, -0.5f), &surface), 1);
    EXPECT_NEAR(surface.normal.z, 1.0f, 1e-6);
    EXPECT_NEAR(surface.GetD(), 0.0f, 1e-4);

    // Water bounded only at its side: the samples go down through it without crossing into it from above,
    // so no boundary is found and the answer is 0.
    eBspTree column(nullptr);
    Build(&column, {{0, eBspTree::kBackLeaf, eBspTree::kFrontLeaf}}, {mPlane(1.0f, 0.0f, 0.0f, 0.0f)});
    surface.Set(0.0f, 0.0f, 0.0f, 7.0f);
    EXPECT_EQ(column.Contains(mOCS::Identity(), &ball, At(-5.0f, 0.0f, 0.0f), &surface), 0);
    EXPECT_EQ(surface.GetD(), 7.0f);
}

TEST(eBspTree, IntersectFindsTheEntryNearestTheReference)
{
    eBspTree box(nullptr);
    Box(&box, 5.0f);
    // The box's back leaf is outside: a segment from inside to outside enters it where it leaves the box.
    bool hit = false;
    float best = 3.4028235e38f;
    mPlane plane(0.0f, 0.0f, 0.0f, 0.0f);
    const mVec3 a(0.0f, 0.0f, 0.0f);
    const mVec3 b(0.0f, 0.0f, 20.0f);
    box.Intersect(0, a, a, b, -1, -1, &hit, &best, &plane);
    EXPECT_TRUE(hit);
    EXPECT_NEAR(best, 25.0f, 1e-3);
    EXPECT_NEAR(plane.normal.z, -1.0f, 1e-6);

    // A segment that stays inside never reaches the back leaf: nothing changes.
    hit = false;
    best = 123.0f;
    plane.Set(0.0f, 1.0f, 0.0f, 3.0f);
    box.Intersect(0, a, a, mVec3(1.0f, 2.0f, 3.0f), -1, -1, &hit, &best, &plane);
    EXPECT_FALSE(hit);
    EXPECT_EQ(best, 123.0f);
    EXPECT_EQ(plane.GetD(), 3.0f);
    // A better hit already found is kept.
    best = 1.0f;
    box.Intersect(0, a, a, b, -1, -1, &hit, &best, &plane);
    EXPECT_FALSE(hit);
}

class BspReadTest : public WorldDataTest
{
};

TEST_F(BspReadTest, ReadTakesVersionOneAndItsPlatformBlock)
{
    const std::vector<Node> nodes = {{0, eBspTree::kBackLeaf, 1}, {1, eBspTree::kBackLeaf, eBspTree::kFrontLeaf}};
    const std::vector<mPlane> planes = {mPlane(0.0f, 0.0f, 1.0f, 0.0f), mPlane(1.0f, 0.0f, 0.0f, 2.0f)};
    for (const int platformVersion : {0, 1, 3}) {
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(1);
        WriteLists(w, nodes, planes);
        w.EndBlock();
        w.BeginBlock(static_cast<uint32_t>(platformVersion));
        if (platformVersion > 0) {
            w.U32(0xDEADBEEFu);
            w.U32(0xDEADBEEFu);
        }
        w.EndBlock();
        w.U32(0x600DF00Du); // what the next reader finds
        cFile file;
        Open(w, &file);
        eBspTree tree(nullptr);
        ASSERT_TRUE(tree.Read(file, nullptr)) << platformVersion;
        EXPECT_EQ(tree.m_nodes.GetSize(), 2);
        EXPECT_EQ(tree.m_planes.GetSize(), 2);
        EXPECT_EQ(tree.m_nodes[0].front, 1);
        EXPECT_EQ(tree.m_planes[1].GetD(), 2.0f);
        EXPECT_EQ(tree.GetLeaf(mVec3(3.0f, 0.0f, 1.0f)), eBspTree::kFrontLeaf);
        EXPECT_EQ(tree.GetLeaf(mVec3(1.0f, 0.0f, 1.0f)), eBspTree::kBackLeaf);
        unsigned int next = 0;
        if (platformVersion == 0) {
            // No platform block: the file is back where it would have begun, and that block's header is
            // what comes next.
            unsigned int lead = 0;
            file.Read(lead);
            EXPECT_EQ(lead, ChunkFileWriter::kLeadWord);
        } else {
            file.Read(next);
            EXPECT_EQ(next, 0x600DF00Du);
        }
    }
}

TEST_F(BspReadTest, OtherVersionsAreSkippedAndTheTreeKept)
{
    ChunkFileWriter w;
    w.Header();
    w.BeginBlock(2);
    WriteLists(w, {{0, eBspTree::kBackLeaf, eBspTree::kFrontLeaf}}, {mPlane(0.0f, 0.0f, 1.0f, 0.0f)});
    w.EndBlock();
    w.U32(0x600DF00Du);
    cFile file;
    Open(w, &file);
    eBspTree tree(nullptr);
    Box(&tree, 1.0f);
    EXPECT_FALSE(tree.Read(file, nullptr));
    EXPECT_EQ(tree.m_nodes.GetSize(), 6);
    unsigned int next = 0;
    file.Read(next);
    EXPECT_EQ(next, 0x600DF00Du);
}

TEST_F(BspReadTest, TreesTheWalksCouldNotFinishAreRefused)
{
    const mPlane z(0.0f, 0.0f, 1.0f, 0.0f);
    const struct
    {
        const char* what;
        std::vector<Node> nodes;
        std::vector<mPlane> planes;
        bool ok;
    } cases[] = {
        {"empty", {}, {}, true},
        {"planes without nodes", {}, {z}, true},
        {"half-space", {{0, 255, 254}}, {z}, true},
        {"plane out of range", {{1, 255, 254}}, {z}, false},
        {"no planes", {{0, 255, 254}}, {}, false},
        {"child out of range", {{0, 255, 1}}, {z}, false},
        {"back leaf in front", {{0, 255, 255}}, {z}, false},
        {"front leaf behind", {{0, 254, 254}}, {z}, false},
        {"loop to the root", {{0, 255, 1}, {0, 0, 254}}, {z}, false},
        {"self loop", {{0, 0, 254}}, {z}, false},
        {"shared subtree", {{0, 1, 1}, {0, 255, 254}}, {z}, false},
        {"unreachable junk", {{0, 255, 254}, {7, 9, 9}}, {z}, true},
    };
    for (const auto& c : cases) {
        for (const bool old : {false, true}) {
            ChunkFileWriter w;
            w.Header();
            w.BeginBlock(1);
            WriteLists(w, c.nodes, c.planes);
            w.EndBlock();
            if (!old) {
                w.BeginBlock(0);
                w.EndBlock();
            }
            cFile file;
            Open(w, &file);
            eBspTree tree(nullptr);
            bool ok;
            if (old) {
                cReadBlock block(file, 1);
                ok = tree.ReadOld(block);
                block.Skip();
            } else {
                ok = tree.Read(file, nullptr);
            }
            EXPECT_EQ(ok, c.ok) << c.what << (old ? " (old form)" : "");
            if (ok) {
                EXPECT_EQ(tree.m_nodes.GetSize(), static_cast<int>(c.nodes.size()));
                tree.GetLeaf(mVec3(0.0f, 0.0f, -1.0f));
            } else {
                EXPECT_EQ(tree.m_nodes.GetSize(), 0);
            }
        }
    }
}

TEST_F(BspReadTest, CountsTheBlockCannotHoldFailTheRead)
{
    ChunkFileWriter w;
    w.Header();
    w.BeginBlock(1);
    w.U32(0x40000000u);
    w.U8(0);
    w.EndBlock();
    cFile file;
    Open(w, &file);
    eBspTree tree(nullptr);
    EXPECT_FALSE(tree.Read(file, nullptr));

    ChunkFileWriter w2;
    w2.Header();
    w2.BeginBlock(1);
    WriteLists(w2, {{0, 255, 254}}, {});
    w2.Truncate(w2.Position() - 4);
    w2.U32(1000);
    w2.EndBlock();
    cFile file2;
    Open(w2, &file2);
    EXPECT_FALSE(tree.Read(file2, nullptr));
}

TEST(eBspTree, CopiesTakeTheNodesAndPlanes)
{
    eBspTree box(nullptr);
    Box(&box, 2.0f);
    std::unique_ptr<eBspTree> copy(static_cast<eBspTree*>(box.Copy(nullptr, nullptr)));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_nodes.GetSize(), 6);
    EXPECT_EQ(copy->GetLeaf(mVec3(1.0f, 1.0f, 1.0f)), eBspTree::kFrontLeaf);
    EXPECT_EQ(copy->GetLeaf(mVec3(3.0f, 1.0f, 1.0f)), eBspTree::kBackLeaf);
    // The hull-data hooks leave what the caller put there.
    int vertexCount = 0;
    mVec3* vertices = nullptr;
    unsigned short* indices = nullptr;
    unsigned int indexCount = 7;
    copy->GetHullData(&vertexCount, &vertices, &indices, &indexCount);
    EXPECT_EQ(indexCount, 7u);
    EXPECT_EQ(vertices, nullptr);
}
