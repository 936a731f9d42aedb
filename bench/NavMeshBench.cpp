// Navigation queries on generated terrain: rows of linked navigation meshes of 250 triangles each (a grid of
// 25 x 5 squares), 4 meshes for 1,000 triangles and 40 for 10,000, joined by edge portals, with route tables
// from a breadth-first search. Measured beside their peers in the same run:
// - eNavMesh::FindNavMeshFromPoint against a brute-force scan of every triangle of every mesh;
// - eNavMesh::ClampMovement over moves of 3 units from points spread over the terrain;
// - eNavMesh::FindPath toward meshes 1, 2 and 3 portals away against an A* over the triangle adjacency (portals
//   included) with std::priority_queue, counting FindBestPortal calls per query.
// Counters: the share of a 16.7 ms frame one query takes; the sizes show how each grows from 1,000 to 10,000
// triangles.

#include "engine/world/navigation/eNavMeshPos.h"
#include "engine/world/tests/NavTestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <queue>
#include <random>
#include <vector>

namespace {

// The budget of one frame at 60 Hz, against which Report expresses the cost of a query.
constexpr double kFrameSeconds = 1.0 / 60.0;
// Two triangles to a square give 2 x 25 x 5 = 250 per mesh. Triangle indices within a mesh are
// bytes and 255 marks a missing neighbour, so a larger grid must still stay below 255 triangles.
constexpr int kGridW = 25;
constexpr int kGridH = 5;

// Builds a point with w set to zero, so that no benchmark point carries an undefined fourth
// component.
mVec3 V(float x, float y, float z)
{
    mVec3 v(x, y, z);
    v.w = 0.0f;
    return v;
}

// The terrain of a size, built once and kept active for the benchmarks that use it.
struct Terrain
{
    std::unique_ptr<navtest::LinkedGrids> grids;
    std::vector<mVec3> points;
    std::vector<eNavMeshPos> positions;
    int meshCount = 0;

    explicit Terrain(int triangles)
    {
        // 1,000 triangles give 4 meshes and 10,000 give 40. The division truncates, so a size that
        // is no multiple of 250 loses the remainder.
        meshCount = triangles / (2 * kGridW * kGridH);
        grids = std::make_unique<navtest::LinkedGrids>(meshCount, kGridW, kGridH);
        std::mt19937 random(7);
        // The meshes lie side by side along x, each kGridW wide, so 4 of them span 0 to 100. The
        // margin of 0.01 keeps points off the outer border.
        std::uniform_real_distribution<float> x(0.01f, static_cast<float>(meshCount * kGridW) - 0.01f);
        std::uniform_real_distribution<float> y(0.01f, static_cast<float>(kGridH) - 0.01f);
        for (int i = 0; i < 1024; ++i) {
            points.push_back(V(x(random), y(random), 0.5f));
        }
    }
    // Both terrains start at the same corner and so cover the same ground. Each benchmark that
    // queries through eNavMesh switches its own terrain on before the first lookup and off again
    // at the end, which keeps the two from being active together.
    void Activate(bool on)
    {
        for (auto& mesh : grids->meshes) {
            mesh->Activate(on);
        }
    }
    // Looks up the mesh position of every point once, in the order of points. The terrain has to
    // be active by then, since the lookup goes through eNavMesh. Later calls return at once, which
    // matters because the library may run a benchmark function several times.
    void Place()
    {
        if (!positions.empty()) {
            return;
        }
        for (const mVec3& p : points) {
            eNavMeshPos pos;
            pos.m_point = p;
            eNavMesh::FindNavMeshFromPoint(&pos);
            positions.push_back(pos);
        }
    }
};

// The first call builds both terrains, whichever size is asked for; callers do this before they
// start the clock. Any size below 10,000 gets the small one.
Terrain& TerrainOf(int triangles)
{
    static Terrain small(1000);
    static Terrain large(10000);
    return triangles >= 10000 ? large : small;
}

// Turns the total time into a mean per query and then into a percentage of a frame: 2 microseconds
// per query is 100 x 0.000002 / 0.01667 = 0.012. The number of queries must not be zero.
void Report(benchmark::State& state, std::chrono::steady_clock::duration elapsed, long long queries)
{
    const double seconds = std::chrono::duration<double>(elapsed).count() / static_cast<double>(queries);
    state.counters["frame%"] = benchmark::Counter(100.0 * seconds / kFrameSeconds);
}

void BM_FindNavMeshFromPoint(benchmark::State& state)
{
    Terrain& t = TerrainOf(static_cast<int>(state.range(0)));
    t.Activate(true);
    std::size_t i = 0;
    long long queries = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Set anew for each query, so that no result from the previous point is passed in as a
        // hint.
        unsigned char tri = 255;
        benchmark::DoNotOptimize(eNavMesh::FindNavMeshFromPoint(&t.points[i], tri));
        i = (i + 1) % t.points.size();
        ++queries;
    }
    Report(state, std::chrono::steady_clock::now() - start, queries);
    t.Activate(false);
}

// Every triangle of every mesh: inside in plan by edge signs, then the height over its plane.
void BM_BruteForceTriangleScan(benchmark::State& state)
{
    // The terrain is not activated here: the scan reads the meshes straight from the grids and
    // never goes through eNavMesh's own lookup.
    Terrain& t = TerrainOf(static_cast<int>(state.range(0)));
    std::size_t i = 0;
    long long queries = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const mVec3& p = t.points[i];
        const eNavMesh* best = nullptr;
        // Also the limit of the search: a surface 10,000 units or more below the point is not
        // taken.
        float bestHeight = 10000.0f;
        for (const auto& mesh : t.grids->meshes) {
            // Corners are stored relative to the mesh's origin, so the point is moved into mesh
            // space once per mesh rather than moving three corners per triangle.
            const mVec3 local = V(p.x - mesh->m_origin.x, p.y - mesh->m_origin.y, p.z - mesh->m_origin.z);
            for (int k = 0; k < mesh->GetTriCount(); ++k) {
                const mVec3 a = mesh->GetCorner(k, 0);
                const mVec3 b = mesh->GetCorner(k, 1);
                const mVec3 c = mesh->GetCorner(k, 2);
                // The plan-view cross product of the edge with the vector to the point, positive
                // when the point lies to the left. For the edge (0,0) to (1,0) and the point (0.5,
                // 0.2) it gives 0.2. The test below thus expects corners in counter-clockwise
                // order, and a point exactly on an edge counts as inside.
                auto side = [&local](const mVec3& u, const mVec3& v) {
                    return (v.x - u.x) * (local.y - u.y) - (v.y - u.y) * (local.x - u.x);
                };
                if (side(a, b) < 0.0f || side(b, c) < 0.0f || side(c, a) < 0.0f) {
                    continue;
                }
                const float height = local.z - (a.z + b.z + c.z) / 3.0f;
                // Surfaces above the point are passed over and the nearest one below wins; on
                // equal heights the first one found stays.
                if (height >= 0.0f && height < bestHeight) {
                    bestHeight = height;
                    best = mesh.get();
                }
            }
        }
        benchmark::DoNotOptimize(best);
        i = (i + 1) % t.points.size();
        ++queries;
    }
    Report(state, std::chrono::steady_clock::now() - start, queries);
}

void BM_ClampMovement(benchmark::State& state)
{
    Terrain& t = TerrainOf(static_cast<int>(state.range(0)));
    t.Activate(true);
    t.Place();
    std::size_t i = 0;
    long long queries = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // A copy, because ClampMovement takes the position by pointer; the stored starting points
        // stay the same for every round.
        eNavMeshPos pos = t.positions[i];
        // Turns the move by 0.7 radians from one point to the next, so that the moves head in all
        // directions yet repeat exactly from run to run.
        const float heading = static_cast<float>(i) * 0.7f;
        const mVec3 target =
            V(pos.m_point.x + 3.0f * std::cos(heading), pos.m_point.y + 3.0f * std::sin(heading), pos.m_point.z);
        benchmark::DoNotOptimize(eNavMesh::ClampMovement(&pos, &target, 0.0f, false));
        i = (i + 1) % t.positions.size();
        ++queries;
    }
    Report(state, std::chrono::steady_clock::now() - start, queries);
    t.Activate(false);
}

// From a point in the first mesh to points in the mesh `portals` portals away.
struct PathCase
{
    eNavMeshPos from;
    std::vector<eNavMeshPos> to;
};

// The goals step through the target mesh along x and y. For one portal they run from (26.3, 0.4)
// to (41.3, 4.15), inside the second mesh's range of 25 to 50 by 0 to 5. The large terrain must be
// active, as both ends are looked up through eNavMesh.
PathCase MakeCase(int portals)
{
    PathCase c;
    c.from.m_point = V(3.3f, 1.6f, 0.5f);
    eNavMesh::FindNavMeshFromPoint(&c.from);
    for (int i = 0; i < 16; ++i) {
        eNavMeshPos to;
        to.m_point =
            V(static_cast<float>(portals * kGridW) + 1.3f + static_cast<float>(i), 0.4f + 0.25f * (i % 16), 0.5f);
        eNavMesh::FindNavMeshFromPoint(&to);
        c.to.push_back(to);
    }
    return c;
}

void BM_FindPath(benchmark::State& state)
{
    Terrain& t = TerrainOf(10000);
    t.Activate(true);
    const PathCase c = MakeCase(static_cast<int>(state.range(0)));
    // The counter is static and keeps its value between runs, so it is cleared after the set-up
    // and before the first timed query.
    eNavMesh::s_nFindBestPortalCalls = 0;
    std::size_t i = 0;
    long long queries = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        mVec3 dir;
        // The goals are taken in turn, so the reported time is a mean over the 16 of them.
        benchmark::DoNotOptimize(eNavMesh::FindPath(&dir, &c.from, &c.to[i], 5, 0.25f));
        i = (i + 1) % c.to.size();
        ++queries;
    }
    Report(state, std::chrono::steady_clock::now() - start, queries);
    state.counters["portalCalls"] =
        benchmark::Counter(static_cast<double>(eNavMesh::s_nFindBestPortalCalls) / static_cast<double>(queries));
    t.Activate(false);
}

// A* over every triangle of the terrain: neighbours across edges and portals, centroid distances as costs
// and heuristic; the whole route, where FindPath gives only the next direction.
class TriangleGraph
{
public:
    // Gives every triangle of the terrain one node number: the base of its mesh plus its index
    // there, so triangle 7 of the third mesh is 500 + 7 = 507. Links are made in a second pass
    // because a portal may lead to a later mesh, whose base must already be known.
    explicit TriangleGraph(const Terrain& t)
    {
        for (const auto& mesh : t.grids->meshes) {
            m_base.push_back(static_cast<int>(m_centroids.size()));
            for (int k = 0; k < mesh->GetTriCount(); ++k) {
                mVec3 c = mesh->GetCentroid(k, 1.0f / 3.0f);
                // Centroids are moved into world space; in mesh space, distances between triangles
                // of different meshes would mean nothing.
                c.Set(c.x + mesh->m_origin.x, c.y + mesh->m_origin.y, c.z + mesh->m_origin.z);
                m_centroids.push_back(c);
            }
        }
        m_links.resize(m_centroids.size());
        for (std::size_t m = 0; m < t.grids->meshes.size(); ++m) {
            const eNavMesh& mesh = *t.grids->meshes[m];
            for (int k = 0; k < mesh.GetTriCount(); ++k) {
                for (unsigned char n : mesh.m_tris[k].neighbours) {
                    if (n != 255) {
                        m_links[m_base[m] + k].push_back(m_base[m] + n);
                    }
                }
            }
            // A portal names its far mesh by handle, so that mesh's position in the list is found
            // by comparing pointers. Each portal adds a link in one direction only; the way back
            // needs a portal in the other mesh.
            for (int p = 0; p < mesh.m_portals.GetSize(); ++p) {
                const eNavPortal& portal = mesh.m_portals[p];
                for (std::size_t o = 0; o < t.grids->meshes.size(); ++o) {
                    if (t.grids->meshes[o].get() == portal.m_mesh.Get()) {
                        m_links[m_base[m] + portal.m_nTri].push_back(m_base[o] + portal.m_nLinkedTri);
                    }
                }
            }
        }
        m_cost.resize(m_centroids.size());
    }
    // Translates a looked-up position into a node number. Search uses its arguments as indices
    // without a check, so the -1 for an unknown mesh must not reach it.
    int Node(const eNavMeshPos& pos, const Terrain& t) const
    {
        for (std::size_t o = 0; o < t.grids->meshes.size(); ++o) {
            if (t.grids->meshes[o].get() == pos.m_mesh.Get()) {
                return m_base[o] + pos.m_nTri;
            }
        }
        return -1;
    }
    // The number of triangles on the route found; -1 when none.
    int Search(int from, int to)
    {
        using Entry = std::pair<float, int>;
        // Ordered by the smallest estimate of the whole route, cost so far plus straight-line
        // distance to the goal; equal estimates go by the lower node number.
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        // A cost of -1 marks a node not reached yet. The array is shared by all searches on this
        // graph, so it must be reset each time and two searches must not run at once.
        std::fill(m_cost.begin(), m_cost.end(), -1.0f);
        m_cost[from] = 0.0f;
        open.push({Distance(from, to), from});
        // Counts every entry taken off the queue, the goal's included, so a search with from equal
        // to to returns 1.
        int expanded = 0;
        while (!open.empty()) {
            const int k = open.top().second;
            open.pop();
            ++expanded;
            // The straight line is never longer than a route through centroids, so, rounding
            // aside, the goal's cost is already the least when it first comes off the queue.
            if (k == to) {
                return expanded;
            }
            for (int n : m_links[k]) {
                const float cost = m_cost[k] + Distance(k, n);
                // A cheaper route pushes a new entry and leaves the old one in the queue. When the
                // old one comes up it finds nothing to improve, since only a strictly lower cost
                // is accepted.
                if (m_cost[n] < 0.0f || cost < m_cost[n]) {
                    m_cost[n] = cost;
                    open.push({cost + Distance(n, to), n});
                }
            }
        }
        return -1;
    }

private:
    float Distance(int a, int b) const
    {
        const mVec3& p = m_centroids[a];
        const mVec3& q = m_centroids[b];
        return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
    }

    // The node number of each mesh's first triangle, in the order of the terrain's meshes.
    std::vector<int> m_base;
    std::vector<mVec3> m_centroids;
    std::vector<std::vector<int>> m_links;
    std::vector<float> m_cost;
};

void BM_AStarTriangles(benchmark::State& state)
{
    Terrain& t = TerrainOf(10000);
    t.Activate(true);
    const PathCase c = MakeCase(static_cast<int>(state.range(0)));
    // The graph and the goals' node numbers are prepared before the clock starts, so only the
    // searches are timed.
    TriangleGraph graph(t);
    const int from = graph.Node(c.from, t);
    std::vector<int> goals;
    for (const eNavMeshPos& to : c.to) {
        goals.push_back(graph.Node(to, t));
    }
    std::size_t i = 0;
    long long queries = 0;
    long long expanded = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        expanded += graph.Search(from, goals[i]);
        i = (i + 1) % goals.size();
        ++queries;
    }
    Report(state, std::chrono::steady_clock::now() - start, queries);
    state.counters["expanded"] = benchmark::Counter(static_cast<double>(expanded) / static_cast<double>(queries));
    t.Activate(false);
}

} // namespace

// The argument is the number of triangles, which TerrainOf maps to one of its two terrains.
BENCHMARK(BM_FindNavMeshFromPoint)->Arg(1000)->Arg(10000);
BENCHMARK(BM_BruteForceTriangleScan)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ClampMovement)->Arg(1000)->Arg(10000);
// Here the argument is the number of portals to the target mesh; the terrain is the large one
// throughout.
BENCHMARK(BM_FindPath)->Arg(1)->Arg(2)->Arg(3);
BENCHMARK(BM_AStarTriangles)->Arg(1)->Arg(2)->Arg(3);
