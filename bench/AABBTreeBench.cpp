// The physics world's dynamic AABB tree: box queries through the tree (the broadphase's own walk, which balances
// the nodes it passes) beside a brute-force scan of every box, at 1,000 and 10,000 bodies, and
// eRigidBodyState::Update under small random moves (most inside the 0.1 margin). Bullet's dynamic AABB tree
// (btDbvt, when installed) runs the same queries over the same boxes and the same moves with the same margin.
// Each iteration is one frame's work: a query for every body's box, or every body moved and updated; the
// "frame%" counter gives it in percent of a 16.7 ms frame. A body refiled in our tree also searches the tree for
// its new pairs (the broadphase's UpdatePairs), which Bullet's tree update leaves to its broadphase's own pass:
// BM_BulletUpdateWithPairs adds that search (a tree query with the refiled leaf's box) and is the like-for-like
// peer of BM_TreeUpdate; BM_BulletUpdate is the tree update alone.

#include "core/objects/eConfigBase.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/model/eDynamicModel.h"
#include "engine/physics/bodies/eRigidBodyState.h"
#include "engine/physics/ePhysics.h"
#include "engine/world/scene/eWorld.h"
#include "math/mBox.h"

#include <benchmark/benchmark.h>

#if SNOW_HAVE_BULLET
#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#endif

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

using Node = eDynamicAABBTreeNode<eRigidBodyState>;

constexpr double kFrameSeconds = 16.7e-3;
constexpr float kMargin = 0.1f;
constexpr int kMoves = 4096;

bool Disjoint(const mBox& a, const mBox& b)
{
    return a.min.x > b.max.x || b.min.x > a.max.x || a.min.y > b.max.y || b.min.y > a.max.y || a.min.z > b.max.z ||
           b.min.z > a.max.z;
}

// Reports one iteration's time in percent of a frame, from the wall time the benchmark loop took since start.
void ReportFrameShare(benchmark::State& state, std::chrono::steady_clock::time_point start)
{
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const double perIteration = elapsed.count() / static_cast<double>(state.iterations());
    state.counters["frame%"] = 100.0 * perIteration / kFrameSeconds;
}

// Bodies with spheres of radius 0.25 to 1 spread over a level-like slab whose area grows with their number, so
// that each body has about the same number of neighbours at either count; the moves are small random steps.
struct Scene
{
    explicit Scene(int count) : n(count)
    {
        std::mt19937 random(static_cast<unsigned int>(count));
        const float side = 4.0f * std::sqrt(static_cast<float>(count));
        std::uniform_real_distribution<float> where(0.0f, side);
        std::uniform_real_distribution<float> height(0.0f, 8.0f);
        std::uniform_real_distribution<float> radius(0.25f, 1.0f);
        std::uniform_real_distribution<float> step(-0.06f, 0.06f);
        for (int i = 0; i < count; ++i) {
            centres.emplace_back(where(random), where(random), height(random));
            radii.push_back(radius(random));
        }
        for (int i = 0; i < kMoves; ++i) {
            moves.emplace_back(step(random), step(random), step(random));
        }
    }

    mBox Box(int i) const
    {
        const mVec3& c = centres[i];
        const float r = radii[i];
        return mBox(mVec3(c.x - r, c.y - r, c.z - r), mVec3(c.x + r, c.y + r, c.z + r));
    }

    int n;
    std::vector<mVec3> centres;
    std::vector<float> radii;
    std::vector<mVec3> moves;
};

// The engine's side: a physics world whose tree has a node per two bodies, and a model in a world owning the
// bodies.
struct EngineScene
{
    explicit EngineScene(const Scene& scene) : bodies(new eRigidBodyState[scene.n])
    {
        config.m_physicsTreeNodes = scene.n / 2;
        eConfigBase::s_pInstance = &config;
        physics = std::make_unique<ePhysics>();
        ePhysics::s_pPhysics = physics.get();
        model.m_pWorld = &world;
        for (int i = 0; i < scene.n; ++i) {
            auto shape = std::make_unique<eSphereShape>(nullptr);
            shape->SetRadius(scene.radii[i]);
            eRigidBodyState& body = bodies[i];
            body.m_pShape = shape.get();
            body.m_pGeom = &model;
            body.m_nFlags = 0;
            body.m_localToWorld.origin = scene.centres[i];
            shapes.push_back(std::move(shape));
            physics->m_broadphase.m_tree.AddObject(&body, true);
        }
        // The first walk over everything splits the tree where the queries go.
        for (int i = 0; i < scene.n; ++i) {
            benchmark::DoNotOptimize(Query(bodies[i].m_bounds));
        }
    }

    ~EngineScene()
    {
        ePhysics::s_pPhysics = nullptr;
        physics.reset();
        eConfigBase::s_pInstance = nullptr;
        model.m_pWorld = nullptr;
    }

    // The bodies whose bounds meet q, found by the walk the broadphase looks for pairs with.
    int Query(const mBox& q)
    {
        Node* stack[256];
        int found = 0;
        physics->m_broadphase.m_tree.Query(q, stack, 256, [&found](eRigidBodyState*) { ++found; });
        return found;
    }

    eConfigBase config{nullptr};
    std::unique_ptr<ePhysics> physics;
    eWorld world;
    eDynamicModel model{nullptr};
    std::unique_ptr<eRigidBodyState[]> bodies;
    std::vector<std::unique_ptr<eSphereShape>> shapes;
};

void BM_TreeQuery(benchmark::State& state)
{
    const Scene scene(static_cast<int>(state.range(0)));
    EngineScene engine(scene);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        int found = 0;
        for (int i = 0; i < scene.n; ++i) {
            found += engine.Query(engine.bodies[i].m_bounds);
        }
        benchmark::DoNotOptimize(found);
    }
    ReportFrameShare(state, start);
}

void BM_BruteForceQuery(benchmark::State& state)
{
    const Scene scene(static_cast<int>(state.range(0)));
    // The bodies' bounds: their shapes' boxes with the margin.
    std::vector<mBox> boxes;
    for (int i = 0; i < scene.n; ++i) {
        mBox box = scene.Box(i);
        for (int axis = 0; axis < 3; ++axis) {
            box.min[axis] -= kMargin;
            box.max[axis] += kMargin;
        }
        boxes.push_back(box);
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        int found = 0;
        for (const mBox& q : boxes) {
            for (const mBox& b : boxes) {
                found += Disjoint(q, b) ? 0 : 1;
            }
        }
        benchmark::DoNotOptimize(found);
    }
    ReportFrameShare(state, start);
}

void BM_TreeUpdate(benchmark::State& state)
{
    const Scene scene(static_cast<int>(state.range(0)));
    EngineScene engine(scene);
    int move = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < scene.n; ++i) {
            eRigidBodyState& body = engine.bodies[i];
            const mVec3& d = scene.moves[move++ & (kMoves - 1)];
            body.m_localToWorld.origin.x += d.x;
            body.m_localToWorld.origin.y += d.y;
            body.m_localToWorld.origin.z += d.z;
            body.Update();
        }
    }
    ReportFrameShare(state, start);
}

#if SNOW_HAVE_BULLET

btDbvtVolume Volume(const mBox& box)
{
    return btDbvtVolume::FromMM(btVector3(box.min.x, box.min.y, box.min.z), btVector3(box.max.x, box.max.y, box.max.z));
}

// Bullet's tree over the same boxes, each leaf enlarged by the same margin.
struct BulletScene
{
    explicit BulletScene(const Scene& scene)
    {
        for (int i = 0; i < scene.n; ++i) {
            mBox box = scene.Box(i);
            btDbvtVolume volume = Volume(box);
            volume.Expand(btVector3(kMargin, kMargin, kMargin));
            leaves.push_back(tree.insert(volume, nullptr));
        }
        tree.optimizeTopDown();
    }

    struct Counter : btDbvt::ICollide
    {
        void Process(const btDbvtNode*) override { ++found; }
        int found = 0;
    };

    btDbvt tree;
    std::vector<btDbvtNode*> leaves;
};

void BM_BulletQuery(benchmark::State& state)
{
    const Scene scene(static_cast<int>(state.range(0)));
    BulletScene bullet(scene);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        BulletScene::Counter counter;
        for (int i = 0; i < scene.n; ++i) {
            // The same boxes as the engine's bounds: the shape's box with the margin.
            mBox q = scene.Box(i);
            btDbvtVolume volume = Volume(q);
            volume.Expand(btVector3(kMargin, kMargin, kMargin));
            bullet.tree.collideTV(bullet.tree.m_root, volume, counter);
        }
        benchmark::DoNotOptimize(counter.found);
    }
    ReportFrameShare(state, start);
}

// Bullet's tree update alone, and with the pair search that the engine's update does for each body it refiles:
// a query of the tree with the leaf's new enlarged box, as the engine's broadphase queries with the body's bounds.
void BulletUpdate(benchmark::State& state, bool findPairs)
{
    Scene scene(static_cast<int>(state.range(0)));
    BulletScene bullet(scene);
    BulletScene::Counter counter;
    int move = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < scene.n; ++i) {
            mVec3& c = scene.centres[i];
            const mVec3& d = scene.moves[move++ & (kMoves - 1)];
            c.x += d.x;
            c.y += d.y;
            c.z += d.z;
            btDbvtVolume volume = Volume(scene.Box(i));
            // Refiled only when the shape leaves its enlarged box, as the engine's bodies are.
            btDbvtNode* leaf = bullet.leaves[i];
            if (bullet.tree.update(leaf, volume, kMargin) && findPairs) {
                bullet.tree.collideTV(bullet.tree.m_root, leaf->volume, counter);
            }
        }
    }
    benchmark::DoNotOptimize(counter.found);
    ReportFrameShare(state, start);
}

void BM_BulletUpdate(benchmark::State& state)
{
    BulletUpdate(state, false);
}

void BM_BulletUpdateWithPairs(benchmark::State& state)
{
    BulletUpdate(state, true);
}

BENCHMARK(BM_BulletQuery)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletUpdate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletUpdateWithPairs)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

#endif

BENCHMARK(BM_TreeQuery)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BruteForceQuery)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TreeUpdate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
