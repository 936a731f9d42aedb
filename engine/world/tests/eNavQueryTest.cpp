// Navigation queries: placing points on meshes, movement that stops on walls and crosses portals, the cap on
// mesh changes, random positions, and steering that walks an agent around corners and through portals.

#include "core/system/cRand.h"
#include "engine/world/navigation/eNavMeshPos.h"
#include "engine/world/tests/NavTestSupport.h"
#include "engine/world/tests/WorldDataFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace {

eNavMeshPos At(const eNavMesh* mesh, const mVec3& p, int tri)
{
    eNavMeshPos pos;
    pos.m_mesh = cHandleT<eNavMesh>(mesh);
    pos.m_point = p;
    pos.m_nTri = static_cast<unsigned char>(tri);
    return pos;
}

// A mesh of unit squares (two triangles each, as navtest::Grid splits them); corners on the outline are solid.
void Squares(eNavMesh* mesh, const std::vector<std::pair<int, int>>& squares)
{
    std::map<std::pair<int, int>, int> index;
    std::map<std::pair<int, int>, int> uses;
    std::vector<navtest::Vert> verts;
    auto vert = [&](int x, int y) {
        auto [it, added] = index.try_emplace({x, y}, static_cast<int>(verts.size()));
        if (added) {
            verts.push_back({static_cast<float>(x), static_cast<float>(y), 0.0f});
        }
        return it->second;
    };
    std::vector<navtest::Tri> tris;
    for (auto [x, y] : squares) {
        const int a = vert(x, y);
        const int b = vert(x + 1, y);
        const int c = vert(x + 1, y + 1);
        const int d = vert(x, y + 1);
        tris.push_back({a, b, c});
        tris.push_back({a, c, d});
        for (auto corner : {std::pair{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}}) {
            ++uses[corner];
        }
    }
    std::vector<unsigned char> flags;
    for (const auto& t : tris) {
        unsigned char f = 0;
        for (int k = 0; k < 3; ++k) {
            const auto& v = verts[t[k]];
            if (uses[{static_cast<int>(v.x), static_cast<int>(v.y)}] < 4) {
                f = static_cast<unsigned char>(f | (1 << k));
            }
        }
        flags.push_back(f);
    }
    navtest::Fill(mesh, verts, tris, 0, 0, 0, flags);
}

class NavQueryTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (eNavMesh* mesh : eNavMesh::s_pActiveNavMeshes) {
            if (mesh != nullptr) {
                mesh->Activate(false);
            }
        }
    }

    // Walks from from toward to in steps of 0.1 along the steering direction, as a character controller
    // does; true when it comes within 0.15 of the target.
    static bool Walk(eNavMeshPos from, const eNavMeshPos& to, int* steps)
    {
        for (*steps = 0; *steps < 400; ++*steps) {
            mVec3 d(to.m_point.x - from.m_point.x, to.m_point.y - from.m_point.y, 0.0f);
            if (std::sqrt(d.x * d.x + d.y * d.y) < 0.15f) {
                return true;
            }
            eNavMeshPos goal = to;
            mVec3 dir = P(0, 0, 0);
            if (!eNavMesh::FindPath(&dir, &from, &goal, 5, 0.25f)) {
                return false;
            }
            mVec3 next = from.m_point;
            next.AddScaled(dir, 0.1f);
            eNavMesh::ClampMovement(&from, &next, 0.0f, false);
        }
        return false;
    }
};

} // namespace

TEST_F(NavQueryTest, ClampPointKeepsTheTriangleOrStepsIntoANeighbour)
{
    navtest::LinkedGrids grids(1, 2, 2);
    eNavMesh& mesh = *grids.meshes[0];
    // (0.7, 0.2) lies in the lower-right triangle of square (0, 0).
    eNavMeshPos pos = At(&mesh, P(0.7f, 0.2f, 0), 0);
    bool inside = false;
    EXPECT_TRUE(mesh.ClampPoint(&pos, false, &inside));
    EXPECT_EQ(pos.m_nTri, 0);
    EXPECT_TRUE(inside);
    // Moved over the diagonal into the upper-left triangle, the neighbour across edge 3.
    pos.m_point = P(0.2f, 0.7f, 0);
    EXPECT_TRUE(mesh.ClampPoint(&pos, false, &inside));
    EXPECT_EQ(pos.m_nTri, 1);
    EXPECT_EQ(pos.m_point.x, 0.2f);
    // Far away: the full search, which finds it outside and puts it on the outline.
    pos.m_point = P(1.5f, 9.0f, 0);
    EXPECT_TRUE(mesh.ClampPoint(&pos, false, &inside));
    EXPECT_FALSE(inside);
    EXPECT_NEAR(pos.m_point.y, 2.0f, 1e-5f);
    EXPECT_NEAR(pos.m_point.x, 1.5f, 1e-5f);
}

TEST_F(NavQueryTest, StackedTrianglesClampToTheFirstInPlanOrTheNearestSurfaceWithSnap)
{
    // Two floors over the same square: triangle 0 at height 0, triangle 1 at height 3.
    eNavMesh mesh(nullptr);
    cManager::Add(&mesh);
    navtest::Fill(&mesh, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 3}, {2, 0, 3}, {0, 2, 3}}, {{0, 1, 2}, {3, 4, 5}});
    eNavMeshPos pos;
    pos.m_point = P(0.5f, 0.5f, 3.5f);
    EXPECT_TRUE(mesh.ClampPoint(&pos, false, nullptr));
    EXPECT_EQ(pos.m_nTri, 0);
    EXPECT_EQ(pos.m_point.z, 3.5f);
    EXPECT_EQ(pos.m_mesh.Get(), &mesh);

    pos.m_nTri = 255;
    bool inside = false;
    EXPECT_TRUE(mesh.ClampPoint(&pos, true, &inside));
    EXPECT_TRUE(inside);
    EXPECT_EQ(pos.m_nTri, 1);
    EXPECT_NEAR(pos.m_point.z, 3.0f, 1e-5f);
    // Between the floors the upper one is skipped (it lies above the point).
    pos = eNavMeshPos();
    pos.m_point = P(0.5f, 0.5f, 2.0f);
    EXPECT_TRUE(mesh.ClampPoint(&pos, true, nullptr));
    EXPECT_EQ(pos.m_nTri, 0);
    // Below both: nothing takes it.
    pos = eNavMeshPos();
    pos.m_point = P(0.5f, 0.5f, -1.0f);
    EXPECT_FALSE(mesh.ClampPoint(&pos, true, nullptr));
    EXPECT_EQ(pos.m_point.z, -1.0f);
}

TEST_F(NavQueryTest, PointsOutsideLandOnTheNearestBoundaryEdgeInsideItsEnds)
{
    // Two squares side by side: their shared side and the diagonals are interior edges.
    eNavMesh mesh(nullptr);
    cManager::Add(&mesh);
    Squares(&mesh, {{0, 0}, {1, 0}});
    const struct
    {
        mVec3 point;
        float x;
        float y;
    } cases[] = {
        {P(-1.0f, 0.5f, 0), 0.0f, 0.5f},  // left side, projected
        {P(1.0f, 3.0f, 0), 1.02f, 1.0f},  // right over a corner: 0.02 inside the nearer edge's end
        {P(-0.5f, -1.0f, 0), 0.02f, 0.0f}, // off the corner: 0.02 inside the bottom edge's end
        {P(5.0f, 0.5f, 0), 2.0f, 0.5f},
    };
    for (const auto& c : cases) {
        eNavMeshPos pos;
        pos.m_point = c.point;
        bool inside = true;
        ASSERT_TRUE(mesh.ClampPoint(&pos, false, &inside));
        EXPECT_FALSE(inside);
        EXPECT_NEAR(pos.m_point.x, c.x, 1e-5f) << c.point.x << ", " << c.point.y;
        EXPECT_NEAR(pos.m_point.y, c.y, 1e-5f) << c.point.x << ", " << c.point.y;
    }
    // FindClosestPoint refuses edge 0 and meshes without triangles.
    mVec3 p = P(0, 0, 0);
    EXPECT_FALSE(mesh.FindClosestPoint(&p, 0, eNavMesh::kNoEdge));
    eNavMesh empty(nullptr);
    EXPECT_FALSE(empty.FindClosestPoint(&p, 0, eNavMesh::kEdge1));
}

TEST_F(NavQueryTest, MovementStopsOnWallsAndContinuesIntoLinkedMeshes)
{
    navtest::LinkedGrids grids(2, 2, 2);
    eNavMesh* a = grids.meshes[0].get();
    eNavMesh* b = grids.meshes[1].get();
    // Into a wall: stops on it, cut short.
    eNavMeshPos pos = At(a, P(0.7f, 0.2f, 0), 0);
    const mVec3 wall = P(0.7f, -3.0f, 0);
    EXPECT_TRUE(eNavMesh::ClampMovement(&pos, &wall, 0.0f, false));
    EXPECT_NEAR(pos.m_point.y, 0.0f, 1e-5f);
    EXPECT_NEAR(pos.m_point.x, 0.7f, 1e-5f);
    EXPECT_EQ(pos.m_mesh.Get(), a);
    // Across the grid and through the portal into the next mesh: arrives.
    pos = At(a, P(0.7f, 0.2f, 0), 0);
    const mVec3 there = P(3.5f, 1.5f, 0);
    EXPECT_FALSE(eNavMesh::ClampMovement(&pos, &there, 0.0f, false));
    EXPECT_EQ(pos.m_mesh.Get(), b);
    EXPECT_EQ(pos.m_point.x, 3.5f);
    EXPECT_TRUE(b->ContainsPointAtTri(pos.m_point, pos.m_nTri));
    // Through the portal and on into the far wall of the next mesh.
    pos = At(a, P(0.7f, 0.2f, 0), 0);
    const mVec3 beyond = P(9.0f, 0.5f, 0);
    EXPECT_TRUE(eNavMesh::ClampMovement(&pos, &beyond, 0.0f, false));
    EXPECT_EQ(pos.m_mesh.Get(), b);
    EXPECT_NEAR(pos.m_point.x, 4.0f, 1e-4f);
    // Without a mesh or a triangle nothing moves.
    pos.m_nTri = 255;
    EXPECT_FALSE(eNavMesh::ClampMovement(&pos, &there, 0.0f, false));
    EXPECT_NEAR(pos.m_point.x, 4.0f, 1e-4f);
    // Snapping lifts the end above the surface by the tolerance.
    pos = At(a, P(0.7f, 0.2f, 0), 0);
    const mVec3 low = P(0.7f, 0.2f, -2.0f);
    EXPECT_TRUE(eNavMesh::ClampMovement(&pos, &low, 0.0f, true));
    EXPECT_NEAR(pos.m_point.z, 0.01f, 1e-6f);
}

TEST_F(NavQueryTest, MutuallyLinkedMeshesCannotKeepAMovementGoingForEver)
{
    // Two copies of one triangle far from the world's origin, each linked through its right side to the
    // other. At this distance a 0.01 step past the side rounds back onto it, so without a cap the movement
    // would hop between the two for ever.
    eNavMesh a(nullptr);
    eNavMesh b(nullptr);
    cManager::Add(&a);
    cManager::Add(&b);
    for (eNavMesh* m : {&a, &b}) {
        navtest::Fill(m, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2}}, 1.0e6f, 0, 0, {0x20});
        m->m_portals.SetSize(1, navtest::LinkedGrids::Portal(m == &a ? &b : &a, 2, 0, 0));
    }
    eNavMeshPos pos = At(&a, P(1.0e6f + 1.0f, 0.5f, 0), 0);
    const mVec3 target = P(1.0e6f + 10.0f, 0.5f, 0);
    EXPECT_TRUE(eNavMesh::ClampMovement(&pos, &target, 0.0f, false));
    EXPECT_NE(pos.m_point.x, target.x);
}

TEST_F(NavQueryTest, ClampToClosestPrefersAMeshUnderThePoint)
{
    eNavMeshPos pos;
    pos.m_point = P(0.5f, 0.5f, 1.0f);
    EXPECT_FALSE(eNavMesh::ClampToClosest(&pos));

    eNavMesh near(nullptr);
    eNavMesh under(nullptr);
    cManager::Add(&near);
    cManager::Add(&under);
    Squares(&near, {{0, 0}});
    navtest::Fill(&under, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {{0, 1, 2}, {0, 2, 3}}, 1.5f, 0, -0.5f);
    near.Activate(true);
    under.Activate(true);
    // Over nothing: the nearest boundary of the two.
    pos = eNavMeshPos();
    pos.m_point = P(1.2f, 0.5f, 0.0f);
    ASSERT_TRUE(eNavMesh::ClampToClosest(&pos));
    EXPECT_EQ(pos.m_mesh.Get(), &near);
    EXPECT_NEAR(pos.m_point.x, 1.0f, 1e-5f);
    // Over the lower mesh, a little beside the first: the mesh under the point wins over a nearer edge.
    pos = eNavMeshPos();
    pos.m_point = P(1.6f, 0.5f, 0.0f);
    ASSERT_TRUE(eNavMesh::ClampToClosest(&pos));
    EXPECT_EQ(pos.m_mesh.Get(), &under);
    EXPECT_NEAR(pos.m_point.z, -0.5f, 1e-5f);
    // A position already on its mesh stays.
    eNavMeshPos on = At(&near, P(0.7f, 0.2f, 0), 0);
    ASSERT_TRUE(eNavMesh::ClampToClosest(&on));
    EXPECT_EQ(on.m_mesh.Get(), &near);
    EXPECT_EQ(on.m_point.x, 0.7f);
    // A position whose own mesh cannot take it (it lies below that mesh) goes to another; it is not
    // left on the mesh that refused it without a triangle.
    eNavMeshPos below = At(&near, P(0.5f, 0.5f, -0.2f), 255);
    ASSERT_TRUE(eNavMesh::ClampToClosest(&below));
    EXPECT_EQ(below.m_mesh.Get(), &under);
}

TEST_F(NavQueryTest, RandomPositionsKeepAwayFromTheCornersAndFollowPortals)
{
    cSetRandomSeed(1234, 0);
    navtest::LinkedGrids grids(2, 1, 1);
    eNavMesh* a = grids.meshes[0].get();
    eNavMesh* b = grids.meshes[1].get();
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        // Triangle 1 of the first mesh: (0,0) (1,1) (0,1), not linked.
        eNavMeshPos pos = At(a, P(0.2f, 0.7f, 0), 1);
        ASSERT_TRUE(eNavMesh::FindRandomPos(&pos, 0.0f, nullptr, false));
        ASSERT_EQ(pos.m_nTri, 1);
        // q = p0 + s (p1 - p0), then toward p2 by t, with s and t in [0.05, 0.95]: here x = s (1 - t) and
        // y - x = t.
        EXPECT_GE(pos.m_point.x, 0.05f * 0.05f - 1e-5f);
        EXPECT_LE(pos.m_point.x, 0.95f * 0.95f + 1e-5f);
        EXPECT_GE(pos.m_point.y - pos.m_point.x, 0.05f - 1e-5f);
        EXPECT_LE(pos.m_point.y - pos.m_point.x, 0.95f + 1e-5f);
        seen.insert(static_cast<int>(pos.m_point.x * 10.0f));
    }
    EXPECT_GT(seen.size(), 5u);
    // Along a direction, into the linked triangle and on through its portal.
    eNavMeshPos pos = At(a, P(0.2f, 0.7f, 0), 1);
    mVec3 right = P(1, 0, 0);
    ASSERT_TRUE(eNavMesh::FindRandomPos(&pos, 0.6f, &right, true));
    EXPECT_EQ(pos.m_mesh.Get(), b);
    EXPECT_EQ(pos.m_nTri, 1);
    EXPECT_GE(pos.m_point.x, 1.0f);
    // A mesh without triangles, or no triangle, produces nothing.
    eNavMesh empty(nullptr);
    cManager::Add(&empty);
    eNavMeshPos nowhere = At(&empty, P(0, 0, 0), 0);
    EXPECT_FALSE(eNavMesh::FindRandomPos(&nowhere, 1.0f, nullptr, false));
    nowhere = At(a, P(0, 0, 0), 255);
    EXPECT_FALSE(eNavMesh::FindRandomPos(&nowhere, 1.0f, nullptr, false));
}

TEST_F(NavQueryTest, LocalSteering)
{
    eNavMesh mesh(nullptr);
    cManager::Add(&mesh);
    // An L: three squares along x, then two up the far end, and one square apart from the rest.
    Squares(&mesh, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {5, 5}});
    mVec3 dir = P(0, 0, 0);
    // The same triangle: the plain direction in plan.
    eNavMeshPos from = At(&mesh, P(0.7f, 0.2f, 0), 0);
    eNavMeshPos to = At(&mesh, P(0.9f, 0.2f, 5.0f), 0);
    ASSERT_TRUE(mesh.FindLocalPath(&dir, &from, &to, 5, 0.25f));
    EXPECT_NEAR(dir.x, 1.0f, 1e-6f);
    EXPECT_EQ(dir.z, 0.0f);
    // No route to the square apart.
    to = At(&mesh, P(5.7f, 5.2f, 0), 10);
    EXPECT_FALSE(mesh.FindLocalPath(&dir, &from, &to, 5, 0.25f));
    // Positions on different meshes are not a local path.
    eNavMesh other(nullptr);
    cManager::Add(&other);
    to = At(&other, P(0.9f, 0.2f, 0), 0);
    EXPECT_FALSE(mesh.FindLocalPath(&dir, &from, &to, 5, 0.25f));

    // Around the corner: the straight line to the goal crosses the missing squares; steering turns
    // toward the corridor instead and an agent that follows it arrives.
    from = At(&mesh, P(0.5f, 0.3f, 0), 0);
    to = At(&mesh, P(2.5f, 2.6f, 0), 9);
    ASSERT_TRUE(mesh.FindLocalPath(&dir, &from, &to, 5, 0.25f));
    EXPECT_GT(dir.x, 0.8f);
    int steps = 0;
    EXPECT_TRUE(Walk(from, to, &steps));
    EXPECT_LT(steps, 80);
}

TEST_F(NavQueryTest, SteeringAcrossMeshes)
{
    navtest::LinkedGrids grids(3, 2, 2);
    eNavMesh* a = grids.meshes[0].get();
    eNavMesh* c = grids.meshes[2].get();
    // Facing the portal edge squarely from its own triangle: straight through, along the edge's normal.
    eNavMeshPos from = At(a, P(1.9f, 0.5f, 0), navtest::Grid(2, 2).Right(1, 0));
    eNavMeshPos to = At(c, P(5.5f, 1.3f, 0), 0);
    ASSERT_TRUE(c->ClampPoint(&to, false, nullptr));
    mVec3 dir = P(0, 0, 0);
    ASSERT_TRUE(eNavMesh::FindPath(&dir, &from, &to, 5, 0.25f));
    EXPECT_NEAR(dir.x, 1.0f, 1e-5f);
    EXPECT_NEAR(dir.y, 0.0f, 1e-5f);
    // From the far corner of the first mesh an agent reaches the third through two portals.
    from = At(a, P(0.3f, 1.8f, 0), 0);
    ASSERT_TRUE(a->ClampPoint(&from, false, nullptr));
    int steps = 0;
    EXPECT_TRUE(Walk(from, to, &steps));
    // No portal leads to a mesh outside the chain; invalid positions give nothing.
    eNavMesh alone(nullptr);
    cManager::Add(&alone);
    Squares(&alone, {{0, 0}});
    eNavMeshPos there = At(&alone, P(0.7f, 0.2f, 0), 0);
    EXPECT_FALSE(eNavMesh::FindPath(&dir, &from, &there, 5, 0.25f));
    EXPECT_EQ(a->FindBestPortal(P(0, 0, 0), &alone, 5, nullptr, 255), nullptr);
    there.m_nTri = 255;
    EXPECT_FALSE(eNavMesh::FindPath(&dir, &from, &there, 5, 0.25f));
    // The best portal toward the third mesh is one into the second, with the cost of the whole chain.
    float cost = -1.0f;
    const eNavPortal* portal = a->FindBestPortal(to.m_point, c, 5, &cost, 255);
    ASSERT_NE(portal, nullptr);
    EXPECT_EQ(portal->m_mesh.Get(), grids.meshes[1].get());
    EXPECT_GT(cost, 0.0f);
    EXPECT_EQ(a->FindBestPortal(to.m_point, c, 0, nullptr, 255), nullptr);
}

namespace {

// The portal search as a plain recursion over every chain of portals, to check the kept choices against.
const eNavPortal* ChainSearch(const eNavMesh* mesh, const mVec3& target, const eNavMesh* destination, int depth,
                              float* cost, unsigned char excludeTri)
{
    auto point = [mesh](const eNavPortal& portal) {
        mVec3 ends[2];
        int indices[2];
        mesh->GetEdgeVerts(portal.m_nTri, static_cast<eNavMesh::eNavEdge>(portal.m_nEdge), ends, indices);
        return P((ends[0].x + ends[1].x) * 0.5f + mesh->m_origin.x, (ends[0].y + ends[1].y) * 0.5f + mesh->m_origin.y,
                 (ends[0].z + ends[1].z) * 0.5f + mesh->m_origin.z);
    };
    auto distance = [&](const eNavPortal& portal) {
        const mVec3 p = point(portal);
        return (p.x - target.x) * (p.x - target.x) + (p.y - target.y) * (p.y - target.y) +
               (p.z - target.z) * (p.z - target.z);
    };
    const eNavPortal* best = nullptr;
    float bestCost = -1.0f;
    for (int i = 0; i < mesh->m_portals.GetSize(); ++i) {
        const eNavPortal& portal = mesh->m_portals[i];
        const float d = distance(portal);
        if (portal.m_mesh.Get() == destination && (bestCost < 0.0f || d < bestCost)) {
            best = &portal;
            bestCost = d;
        }
    }
    if (best == nullptr && depth > 0) {
        for (int i = 0; i < mesh->m_portals.GetSize(); ++i) {
            const eNavPortal& portal = mesh->m_portals[i];
            const eNavMesh* linked = portal.m_mesh.Get();
            float sub = 0.0f;
            if (linked == nullptr || portal.m_nLinkedTri == excludeTri ||
                ChainSearch(linked, target, destination, depth - 1, &sub, portal.m_nTri) == nullptr) {
                continue;
            }
            const float total = sub + distance(portal);
            if (bestCost < 0.0f || total < bestCost) {
                best = &portal;
                bestCost = total;
            }
        }
    }
    if (best != nullptr && cost != nullptr) {
        *cost = bestCost;
    }
    return best;
}

} // namespace

TEST_F(NavQueryTest, PortalSearchAgreesWithEveryChainOfPortals)
{
    // Meshes joined at random, several portals sharing a linked triangle, so that the triangle a search
    // arrives through often rules out the best way on.
    navtest::LinkedGrids grids(5, 2, 4);
    cSetRandomSeed(7, 0);
    for (int round = 0; round < 40; ++round) {
        for (auto& mesh : grids.meshes) {
            const int count = 1 + static_cast<int>(cRand() % 5);
            mesh->m_portals.SetSize(count, eNavPortal());
            for (int i = 0; i < count; ++i) {
                const eNavMesh* to = grids.meshes[cRand() % grids.meshes.size()].get();
                mesh->m_portals[i] =
                    navtest::LinkedGrids::Portal(to, 1 + static_cast<int>(cRand() % 3), static_cast<int>(cRand() % 4),
                                                 static_cast<int>(cRand() % 4));
            }
        }
        // The last mesh is only ever a destination.
        grids.meshes.back()->m_portals.SetSize(0, eNavPortal());
        const mVec3 target = P(static_cast<float>(cRand() % 100) * 0.1f, static_cast<float>(cRand() % 40) * 0.1f, 0);
        for (int from = 0; from + 1 < static_cast<int>(grids.meshes.size()); ++from) {
            for (int depth = 0; depth <= 5; ++depth) {
                for (unsigned char exclude : {0, 1, 2, 3, 255}) {
                    const eNavMesh* mesh = grids.meshes[from].get();
                    const eNavMesh* destination = grids.meshes.back().get();
                    float expectedCost = -1.0f;
                    float cost = -1.0f;
                    const eNavPortal* expected = ChainSearch(mesh, target, destination, depth, &expectedCost, exclude);
                    EXPECT_EQ(mesh->FindBestPortal(target, destination, depth, &cost, exclude), expected)
                        << round << " " << from << " " << depth << " " << int(exclude);
                    EXPECT_EQ(cost, expectedCost);
                }
            }
        }
    }
}

TEST_F(NavQueryTest, PortalSearchWorkGrowsWithTheMeshesNotWithEveryChain)
{
    // Five meshes joined by six portals on each side, and a destination none of them leads to: every chain
    // of five portals ends nowhere, and there are tens of thousands of them.
    navtest::LinkedGrids grids(5, 2, 6);
    eNavMesh alone(nullptr);
    cManager::Add(&alone);
    Squares(&alone, {{0, 0}});
    eNavMesh::s_nFindBestPortalCalls = 0;
    EXPECT_EQ(grids.meshes[2]->FindBestPortal(P(0, 0, 0), &alone, 5, nullptr, 255), nullptr);
    // One look at each mesh and depth.
    EXPECT_LE(eNavMesh::s_nFindBestPortalCalls, 5u * 6u);
}
