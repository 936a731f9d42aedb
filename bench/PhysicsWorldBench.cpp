// The physics world's frame: a pile of 1,000 unit cubes dropped onto fixed ground and a stack of 20, each run
// for 600 frames of 1/60 s in 2 sub-steps (one iteration is the whole run, set up afresh outside the timing),
// and a frame in which everything sleeps. Bullet's discrete dynamics world (when installed) runs the same pile:
// cubes of the same size, mass and friction, the same restitution, 2 fixed sub-steps of 1/120 s and 10 solver
// iterations. Counters: "ms/frame", and "frame%" in percent of a 16.7 ms frame.

#include "core/objects/cManager.h"
#include "core/objects/eConfigBase.h"
#include "engine/collision/shapes/eBoxShape.h"
#include "engine/collision/surface/eSurfacePropertyTable.h"
#include "engine/model/eDynamicModel.h"
#include "engine/physics/bodies/eRigidBodyState.h"
#include "engine/physics/constraints/eCollisionConstraint.h"
#include "engine/physics/controllers/eRigidBodyController.h"
#include "engine/physics/ePhysics.h"
#include "engine/world/scene/eRoomLinkMgr.h"
#include "engine/world/scene/eWorld.h"
#include "game/core/content/gcSurface.h"

#include <benchmark/benchmark.h>

#if SNOW_HAVE_BULLET
#include <btBulletDynamicsCommon.h>
#endif

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr double kFrameMs = 16.7;
constexpr int kFrames = 600;
constexpr int kFrameTicks = 10;
constexpr float kHalf = 0.5f;
constexpr float kMass = 1.0f;
// The surface pair's defaults: what both worlds use.
constexpr float kFriction = 0.5f;
constexpr float kRestitution = 0.3f;

struct Placement
{
    float x;
    float y;
    float z;
    float yaw;
};

// A 10 x 10 x 10 block of cubes, 1.25 apart with some jitter and turn, dropped from just above the ground.
std::vector<Placement> Pile()
{
    std::vector<Placement> out;
    std::mt19937 random(1000);
    std::uniform_real_distribution<float> jitter(-0.1f, 0.1f);
    std::uniform_real_distribution<float> turn(0.0f, 1.5f);
    for (int layer = 0; layer < 10; ++layer) {
        for (int i = 0; i < 100; ++i) {
            out.push_back({1.25f * static_cast<float>(i % 10 - 5) + jitter(random),
                           1.25f * static_cast<float>(i / 10 - 5) + jitter(random),
                           0.6f + 1.25f * static_cast<float>(layer), turn(random)});
        }
    }
    return out;
}

// Twenty cubes, each 0.01 above the one below.
std::vector<Placement> Stack()
{
    std::vector<Placement> out;
    for (int i = 0; i < 20; ++i) {
        out.push_back({0.0f, 0.0f, 0.5f + 1.01f * static_cast<float>(i), 0.0f});
    }
    return out;
}

void ReportFrames(benchmark::State& state, double seconds, long long frames)
{
    const double ms = 1000.0 * seconds / static_cast<double>(frames);
    state.counters["ms/frame"] = ms;
    state.counters["frame%"] = 100.0 * ms / kFrameMs;
}

// The engine's side: fixed ground (a wide sleeping box, top at z = 0) and one rigid-body controller per cube, all
// in one model lying in a room.
struct EngineScene
{
    explicit EngineScene(const std::vector<Placement>& placements)
    {
        const int n = static_cast<int>(placements.size());
        eCollisionConstraint::CreatePool(16 * n + 64, nullptr);
        table.m_properties.SetSize(1);
        table.m_properties[0] = new eSurfaceProperty(&table);
        table.Reset(nullptr, true);
        cManager::Add(&table);
        surface.m_hPropertyTable = cHandle(&table);
        cManager::Add(&surface);
        config.m_physicsTreeNodes = n + 16;
        config.m_physicsPairNodes = 16 * n + 64;
        eConfigBase::s_pInstance = &config;
        physics = std::make_unique<ePhysics>();
        ePhysics::s_pPhysics = physics.get();
        ePhysics::SetGravity(9.8f);
        model.m_pWorld = &world;
        link.m_pObject = &model;
        link.m_pPrevInObject = &link;
        link.m_pNextInObject = &link;
        model.m_pRoomLinks = &link;

        groundShape.SetHalfExtents(mVec3(100.0f, 100.0f, 1.0f));
        Body(&ground, &groundShape, mVec3(0.0f, 0.0f, -1.0f), 0.0f);
        ground.m_nFlags = eRigidBodyState::kFlagAsleep;
        physics->m_broadphase.m_tree.AddObject(&ground, true);
        ground.Update();

        boxShape.SetHalfExtents(mVec3(kHalf, kHalf, kHalf));
        mVec3 inertia;
        boxShape.GetInertialTensor(kMass, &inertia);
        tmpl.m_configs.SetSize(1);
        tmpl.m_configs[0] = new eRigidBodyControllerConfig(&tmpl);
        auto* cfg = static_cast<eRigidBodyControllerConfig*>(tmpl.m_configs[0]);
        cfg->m_fMass = kMass;
        cfg->m_fInvMass = 1.0f / kMass;
        cfg->m_invInertia.Set(1.0f / inertia.x, 1.0f / inertia.y, 1.0f / inertia.z);

        bodies = std::make_unique<eRigidBodyState[]>(n);
        for (int i = 0; i < n; ++i) {
            const Placement& p = placements[i];
            eRigidBodyState* body = &bodies[i];
            Body(body, &boxShape, mVec3(p.x, p.y, p.z), p.yaw);
            physics->m_broadphase.m_tree.AddObject(body, true);
            auto controller = std::make_unique<eRigidBodyController>(nullptr);
            controller->m_pTemplate = &tmpl;
            controller->m_nCollisionMask = 1;
            controller->m_states.SetSize(1, eSimulatedState{});
            controller->m_states[0].m_pBody = body;
            controller->m_states[0].m_pConfig = cfg;
            controller->Activate(nullptr);
            controllers.push_back(std::move(controller));
        }
    }

    ~EngineScene()
    {
        for (auto& controller : controllers) {
            controller->RemoveFromWorld();
        }
        for (size_t i = 0; i < controllers.size(); ++i) {
            physics->m_broadphase.RemoveRigidBody(&bodies[i]);
        }
        physics->m_broadphase.RemoveRigidBody(&ground);
        controllers.clear();
        ePhysics::s_pPhysics = nullptr;
        physics.reset();
        eConfigBase::s_pInstance = nullptr;
        model.m_pRoomLinks = nullptr;
        model.m_pWorld = nullptr;
        cManager::Remove(&surface);
        cManager::Remove(&table);
        eCollisionConstraint::DestroyPool();
    }

    void Body(eRigidBodyState* body, const eShape* shape, const mVec3& position, float yaw)
    {
        body->m_pShape = shape;
        body->m_pGeom = &model;
        body->m_localToWorld = mOCS::Identity();
        body->m_localToWorld.right.Set(std::cos(yaw), std::sin(yaw), 0.0f);
        body->m_localToWorld.forward.Set(-std::sin(yaw), std::cos(yaw), 0.0f);
        body->m_localToWorld.origin = position;
        body->m_nFlags = 0;
        body->m_nSiblingMask = ~0u;
        body->m_nCollisionMask = 1;
        body->m_surface = cHandleT<eSurface>(&surface);
    }

    int Awake() const
    {
        int awake = 0;
        for (size_t i = 0; i < controllers.size(); ++i) {
            awake += bodies[i].HasFlags(eRigidBodyState::kFlagAsleep) ? 0 : 1;
        }
        return awake;
    }

    void Frame() { physics->Update(cTimeValue(kFrameTicks)); }

    eConfigBase config{nullptr};
    eSurfacePropertyTable table{nullptr};
    gcSurface surface{nullptr};
    std::unique_ptr<ePhysics> physics;
    eWorld world;
    eDynamicModel model{nullptr};
    eRoomGeomLink link{};
    eBoxShape groundShape{nullptr};
    eRigidBodyState ground;
    eBoxShape boxShape{nullptr};
    eRigidBodyControllerTemplate tmpl{nullptr};
    std::unique_ptr<eRigidBodyState[]> bodies;
    std::vector<std::unique_ptr<eRigidBodyController>> controllers;
};

// One iteration: a fresh scene (untimed), then 600 frames.
template <class TScene> void RunScene(benchmark::State& state, const std::vector<Placement>& placements)
{
    double seconds = 0.0;
    long long frames = 0;
    int awake = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<TScene>(placements);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int f = 0; f < kFrames; ++f) {
            scene->Frame();
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames += kFrames;
        state.PauseTiming();
        awake = scene->Awake();
        scene.reset();
        state.ResumeTiming();
    }
    ReportFrames(state, seconds, frames);
    state.counters["awake at end"] = awake;
}

void BM_EnginePile1000(benchmark::State& state)
{
    RunScene<EngineScene>(state, Pile());
}
BENCHMARK(BM_EnginePile1000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_EngineStack20(benchmark::State& state)
{
    RunScene<EngineScene>(state, Stack());
}
BENCHMARK(BM_EngineStack20)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The stack once it has gone to sleep: a frame with nothing awake.
void BM_EngineAllAsleep(benchmark::State& state)
{
    EngineScene scene(Stack());
    for (int f = 0; f < kFrames && scene.Awake() > 0; ++f) {
        scene.Frame();
    }
    for (auto& controller : scene.controllers) {
        controller->ForceSleepState(true);
    }
    const auto start = std::chrono::steady_clock::now();
    long long frames = 0;
    for (auto _ : state) {
        scene.Frame();
        ++frames;
    }
    ReportFrames(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), frames);
    state.counters["awake"] = scene.Awake();
}
BENCHMARK(BM_EngineAllAsleep)->Unit(benchmark::kNanosecond);

#if SNOW_HAVE_BULLET
// Bullet's side of the pile. Bullet multiplies the two bodies' friction and restitution, so each body carries
// the square root of the pair's value.
struct BulletScene
{
    explicit BulletScene(const std::vector<Placement>& placements)
        : dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration),
          groundShape(btVector3(100.0f, 100.0f, 1.0f)), boxShape(btVector3(kHalf, kHalf, kHalf))
    {
        world.setGravity(btVector3(0.0f, 0.0f, -9.8f));
        world.getSolverInfo().m_numIterations = 10;
        const float friction = std::sqrt(kFriction);
        const float restitution = std::sqrt(kRestitution);
        btTransform at;
        at.setIdentity();
        at.setOrigin(btVector3(0.0f, 0.0f, -1.0f));
        ground = std::make_unique<btRigidBody>(0.0f, nullptr, &groundShape);
        ground->setWorldTransform(at);
        ground->setFriction(friction);
        ground->setRestitution(restitution);
        world.addRigidBody(ground.get());
        btVector3 inertia;
        boxShape.calculateLocalInertia(kMass, inertia);
        for (const Placement& p : placements) {
            btTransform t;
            t.setIdentity();
            t.setRotation(btQuaternion(btVector3(0.0f, 0.0f, 1.0f), p.yaw));
            t.setOrigin(btVector3(p.x, p.y, p.z));
            auto body = std::make_unique<btRigidBody>(kMass, nullptr, &boxShape, inertia);
            body->setWorldTransform(t);
            body->setFriction(friction);
            body->setRestitution(restitution);
            world.addRigidBody(body.get());
            bodies.push_back(std::move(body));
        }
    }

    ~BulletScene()
    {
        for (auto& body : bodies) {
            world.removeRigidBody(body.get());
        }
        world.removeRigidBody(ground.get());
    }

    void Frame() { world.stepSimulation(1.0f / 60.0f, 2, 1.0f / 120.0f); }

    int Awake() const
    {
        int awake = 0;
        for (const auto& body : bodies) {
            awake += body->isActive() ? 1 : 0;
        }
        return awake;
    }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    btBoxShape groundShape;
    btBoxShape boxShape;
    std::unique_ptr<btRigidBody> ground;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
};

void BM_BulletPile1000(benchmark::State& state)
{
    RunScene<BulletScene>(state, Pile());
}
BENCHMARK(BM_BulletPile1000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
#endif

} // namespace
