// The broadphase under motion: every frame each of 1,000 or 10,000 random-walking simulated bodies moves a
// small step and is updated (eRigidBodyState::Update, which re-finds its pairs through eBroadphase::UpdatePairs
// once its sphere leaves its enlarged bounds). Beside it, a brute-force pair loop keeps the same enlarged boxes
// under the same rule and counts every overlapping pair; the two pair counts are asserted equal before timing.
// Bullet's dynamic-tree broadphase (btDbvtBroadphase, when installed) takes the same spheres and moves; it
// enlarges its boxes by its own fixed margin, so its pair count is reported, not compared. Each iteration is one
// frame; "pairs/s" counts the pairs held after each frame, "frame%" gives a frame's time in percent of 16.7 ms.

#include "core/objects/cManager.h"
#include "core/objects/eConfigBase.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/model/eDynamicModel.h"
#include "engine/physics/bodies/eRigidBodyState.h"
#include "engine/physics/ePhysics.h"
#include "engine/world/scene/eWorld.h"
#include "game/core/content/gcSurface.h"
#include "math/mBox.h"

#include <benchmark/benchmark.h>

#if SNOW_HAVE_BULLET
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#endif

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kFrameSeconds = 16.7e-3;
constexpr float kMargin = 0.1f;
constexpr int kSteps = 8191;
constexpr int kCheckedFrames = 40;

// Spheres of radius 0.25 to 1 over a slab whose area grows with their number, so that each body has about the
// same number of neighbours at either count; each frame every body takes the next step of a fixed random table.
struct Scene
{
    explicit Scene(int count) : n(count)
    {
        std::mt19937 random(static_cast<unsigned int>(count) + 67u);
        const float side = 4.0f * std::sqrt(static_cast<float>(count));
        std::uniform_real_distribution<float> where(0.0f, side);
        std::uniform_real_distribution<float> height(0.0f, 8.0f);
        std::uniform_real_distribution<float> radius(0.25f, 1.0f);
        std::uniform_real_distribution<float> step(-0.06f, 0.06f);
        for (int i = 0; i < count; ++i) {
            centres.emplace_back(where(random), where(random), height(random));
            radii.push_back(radius(random));
        }
        for (int i = 0; i < kSteps; ++i) {
            steps.emplace_back(step(random), step(random), step(random));
        }
    }

    const mVec3& Step(long long frame, int body) const { return steps[(frame * 7919 + body) % kSteps]; }

    int n;
    std::vector<mVec3> centres;
    std::vector<float> radii;
    std::vector<mVec3> steps;
};

mBox SphereBox(const mVec3& c, float r)
{
    return mBox(mVec3(c.x - r, c.y - r, c.z - r), mVec3(c.x + r, c.y + r, c.z + r));
}

// The engine's side: a world with a tree node per two bodies and room for sixteen pairs per body, simulated
// bodies on one surface in a model that sits in a world of no static geometry.
struct EngineScene
{
    explicit EngineScene(const Scene& s) : scene(s), bodies(new eRigidBodyState[s.n])
    {
        config.m_physicsTreeNodes = s.n / 2;
        config.m_physicsPairNodes = 16 * s.n;
        eConfigBase::s_pInstance = &config;
        physics = std::make_unique<ePhysics>();
        ePhysics::s_pPhysics = physics.get();
        cManager::Add(&surface);
        model.m_pWorld = &world;
        for (int i = 0; i < s.n; ++i) {
            auto shape = std::make_unique<eSphereShape>(nullptr);
            shape->SetRadius(s.radii[i]);
            eRigidBodyState& body = bodies[i];
            body.m_pShape = shape.get();
            body.m_pGeom = &model;
            body.m_nFlags = eRigidBodyState::kFlagSimulated;
            body.m_nSubObjectIndex = static_cast<unsigned char>(i % 32);
            body.m_nSiblingMask = ~0u;
            body.m_nCollisionMask = 1;
            body.m_surface = cHandleT<eSurface>(&surface);
            body.m_localToWorld.origin = s.centres[i];
            shapes.push_back(std::move(shape));
            physics->m_broadphase.m_tree.AddObject(&body, true);
        }
        physics->m_broadphase.InvalidateAllPairs();
    }

    ~EngineScene()
    {
        for (int i = 0; i < scene.n; ++i) {
            physics->m_broadphase.RemoveRigidBody(&bodies[i]);
        }
        ePhysics::s_pPhysics = nullptr;
        physics.reset();
        eConfigBase::s_pInstance = nullptr;
        model.m_pWorld = nullptr;
        cManager::Remove(&surface);
    }

    // One frame: every body steps and is updated; the pairs held afterwards.
    int Frame()
    {
        for (int i = 0; i < scene.n; ++i) {
            eRigidBodyState& body = bodies[i];
            const mVec3& p = body.m_localToWorld.origin;
            const mVec3& d = scene.Step(frame, i);
            body.m_localToWorld.origin.Set(p.x + d.x, p.y + d.y, p.z + d.z);
            body.Update();
        }
        ++frame;
        return physics->m_broadphase.GetPairCount();
    }

    const Scene& scene;
    eConfigBase config{nullptr};
    std::unique_ptr<ePhysics> physics;
    eWorld world;
    eDynamicModel model{nullptr};
    gcSurface surface{nullptr};
    std::unique_ptr<eRigidBodyState[]> bodies;
    std::vector<std::unique_ptr<eSphereShape>> shapes;
    long long frame = 0;
};

// The brute-force side: the same enlarged boxes, refreshed when a sphere leaves its box, and every pair tested.
struct BruteScene
{
    explicit BruteScene(const Scene& s) : scene(s), centres(s.centres)
    {
        for (int i = 0; i < s.n; ++i) {
            boxes.push_back(Fat(i));
        }
    }

    mBox Fat(int i) const
    {
        mBox box = SphereBox(centres[i], scene.radii[i]);
        for (int axis = 0; axis < 3; ++axis) {
            box.min[axis] -= kMargin;
            box.max[axis] += kMargin;
        }
        return box;
    }

    int Frame()
    {
        for (int i = 0; i < scene.n; ++i) {
            const mVec3& d = scene.Step(frame, i);
            centres[i].Set(centres[i].x + d.x, centres[i].y + d.y, centres[i].z + d.z);
            const mBox exact = SphereBox(centres[i], scene.radii[i]);
            const mBox& fat = boxes[i];
            if (!(fat.min.x <= exact.min.x && fat.min.y <= exact.min.y && fat.min.z <= exact.min.z &&
                  fat.max.x >= exact.max.x && fat.max.y >= exact.max.y && fat.max.z >= exact.max.z)) {
                boxes[i] = Fat(i);
            }
        }
        ++frame;
        int pairs = 0;
        for (int i = 0; i < scene.n; ++i) {
            const mBox& a = boxes[i];
            for (int j = i + 1; j < scene.n; ++j) {
                const mBox& b = boxes[j];
                pairs += a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
                         a.min.z <= b.max.z && b.min.z <= a.max.z;
            }
        }
        return pairs;
    }

    const Scene& scene;
    std::vector<mVec3> centres;
    std::vector<mBox> boxes;
    long long frame = 0;
};

const Scene& SceneOf(int n)
{
    static const Scene small(1000);
    static const Scene large(10000);
    return n == 1000 ? small : large;
}

void ReportFrame(benchmark::State& state, std::chrono::steady_clock::time_point start, long long pairs)
{
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["frame%"] = 100.0 * elapsed.count() / static_cast<double>(state.iterations()) / kFrameSeconds;
    state.counters["pairs/s"] = benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kIsRate);
    state.counters["pairs"] = static_cast<double>(pairs) / static_cast<double>(state.iterations());
}

// The engine and the brute force, run side by side over the first frames, must hold the same number of pairs.
bool CountsAgree(const Scene& scene, std::string* why)
{
    EngineScene engine(scene);
    BruteScene brute(scene);
    for (int f = 0; f < kCheckedFrames; ++f) {
        const int a = engine.Frame();
        const int b = brute.Frame();
        if (a != b) {
            *why = "frame " + std::to_string(f) + ": broadphase " + std::to_string(a) + " pairs, brute force " +
                   std::to_string(b);
            return false;
        }
    }
    return true;
}

void BM_Broadphase(benchmark::State& state)
{
    const Scene& scene = SceneOf(static_cast<int>(state.range(0)));
    std::string why;
    if (!CountsAgree(scene, &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    EngineScene engine(scene);
    long long pairs = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        pairs += engine.Frame();
    }
    ReportFrame(state, start, pairs);
}

void BM_BruteForcePairs(benchmark::State& state)
{
    const Scene& scene = SceneOf(static_cast<int>(state.range(0)));
    BruteScene brute(scene);
    long long pairs = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        pairs += brute.Frame();
    }
    ReportFrame(state, start, pairs);
}

BENCHMARK(BM_Broadphase)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BruteForcePairs)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

#if SNOW_HAVE_BULLET
// Bullet's broadphase over the exact sphere boxes (it adds its own margin), updated every frame.
void BM_BulletDbvtBroadphase(benchmark::State& state)
{
    const Scene& scene = SceneOf(static_cast<int>(state.range(0)));
    btDbvtBroadphase broadphase;
    std::vector<btBroadphaseProxy*> proxies;
    std::vector<mVec3> centres = scene.centres;
    const auto corner = [](const mVec3& c, float r) { return btVector3(c.x + r, c.y + r, c.z + r); };
    for (int i = 0; i < scene.n; ++i) {
        const float r = scene.radii[i];
        proxies.push_back(broadphase.createProxy(corner(centres[i], -r), corner(centres[i], r), 0, nullptr,
                                                 btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter,
                                                 nullptr));
    }
    broadphase.calculateOverlappingPairs(nullptr);
    long long frame = 0;
    long long pairs = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < scene.n; ++i) {
            const mVec3& d = scene.Step(frame, i);
            centres[i].Set(centres[i].x + d.x, centres[i].y + d.y, centres[i].z + d.z);
            const float r = scene.radii[i];
            broadphase.setAabb(proxies[i], corner(centres[i], -r), corner(centres[i], r), nullptr);
        }
        broadphase.calculateOverlappingPairs(nullptr);
        ++frame;
        pairs += broadphase.getOverlappingPairCache()->getNumOverlappingPairs();
    }
    ReportFrame(state, start, pairs);
    for (btBroadphaseProxy* proxy : proxies) {
        broadphase.destroyProxy(proxy, nullptr);
    }
}
BENCHMARK(BM_BulletDbvtBroadphase)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
#endif

} // namespace
