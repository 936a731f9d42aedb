// The physics world's frame: piles of 125 and 64 unit cubes dropped onto fixed ground and a stack of 20, each run
// for 600 frames of 1/60 s in 2 sub-steps (one iteration is the whole run, set up afresh outside the timing),
// and a frame in which everything sleeps. Bullet's discrete dynamics world (when installed) runs the same scenes:
// cubes of the same size, mass and friction, the same restitution, 2 fixed sub-steps of 1/120 s and 10 solver
// iterations. Sleeping is compared three ways: ours as built (a body rests below 0.05 m/s and 0.02 rad/s, an
// island sleeps once every member rested 4 sub-steps); Bullet with its defaults (0.8 m/s, 1.0 rad/s, 2 s) and
// Bullet with ours (0.05, 0.02, 4 sub-steps); and both with sleeping off. Counters: "ms/frame", "frame%" in
// percent of a 16.7 ms frame, "awake at end", "frames to rest" (the first frame after which every cube slept;
// -1 when that never happened), "ground depth" (the deepest cube corner below the ground at the end), "end hash"
// (the bits of every cube's final frame: a speed change that keeps the results keeps it) and "contacts/pair" (the
// contact points of a touching pair at the end: a solver row each; ours keep every point the clipping gives, up to
// eight for two turned faces, where Bullet keeps four).
// Pile sizes: a sub-step keeps at most 1,500 solver rows and a resting cube takes about ten (four contact
// points, an error row and three friction rows, more where cubes lean on each other): a pile of 125 cubes all awake
// fits (about 1,290 rows) and one of 216 does not. Past that the rows of the last pairs walked are refused and those
// cubes sink through whatever they rest on (a 1,000-cube pile lost nearly every cube through the ground within two
// seconds).

#include "core/objects/cManager.h"
#include "core/objects/eConfigBase.h"
#include "engine/collision/narrow/eCollision.h"
#include "engine/collision/shapes/eBoxShape.h"
#include "engine/collision/surface/eSurfacePropertyTable.h"
#include "engine/model/eDynamicModel.h"
#include "engine/physics/bodies/eCollisionPair.h"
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
#include <cstdint>
#include <cstring>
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

// A side x side x side block of cubes with some jitter and turn, dropped from just above the ground. A cube turned
// by up to 45 degrees reaches 0.71 from its centre, so neighbours stand 1.65 apart: closer, they would start
// overlapping and the first sub-steps would spend their rows pushing them apart.
constexpr float kSpacing = 1.65f;
std::vector<Placement> Pile(int side)
{
    std::vector<Placement> out;
    std::mt19937 random(1000);
    std::uniform_real_distribution<float> jitter(-0.1f, 0.1f);
    std::uniform_real_distribution<float> turn(0.0f, 1.5f);
    for (int layer = 0; layer < side; ++layer) {
        for (int i = 0; i < side * side; ++i) {
            out.push_back({kSpacing * static_cast<float>(i % side - side / 2) + jitter(random),
                           kSpacing * static_cast<float>(i / side - side / 2) + jitter(random),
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

// FNV-1a over the bits of some floats, folded to 32 bits so that a double counter holds it exactly.
struct BitsHash
{
    void Add(float f)
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        for (int i = 0; i < 4; ++i) {
            value = (value ^ ((bits >> (8 * i)) & 0xFFu)) * 16777619u;
        }
    }
    std::uint32_t value = 2166136261u;
};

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
    explicit EngineScene(const std::vector<Placement>& placements, bool sleeping = true)
    {
        const int n = static_cast<int>(placements.size());
        // The feature routines the narrow phase picks from, as engine start-up fills them.
        eCollision::InitContactFunctions();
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

        // The ground takes the block's last place, after the cubes: body B of every pair it is in whatever the
        // heap did before (a pair's body A is the one at the lower address, and the order changes the rounding).
        bodies = std::make_unique<eRigidBodyState[]>(n + 1);
        ground = &bodies[n];
        groundShape.SetHalfExtents(mVec3(100.0f, 100.0f, 1.0f));
        Body(ground, &groundShape, mVec3(0.0f, 0.0f, -1.0f), 0.0f);
        ground->m_nFlags = eRigidBodyState::kFlagAsleep;
        physics->m_broadphase.m_tree.AddObject(ground, true);
        ground->Update();

        boxShape.SetHalfExtents(mVec3(kHalf, kHalf, kHalf));
        mVec3 inertia;
        boxShape.GetInertialTensor(kMass, &inertia);
        tmpl.m_configs.SetSize(1);
        tmpl.m_configs[0] = new eRigidBodyControllerConfig(&tmpl);
        auto* cfg = static_cast<eRigidBodyControllerConfig*>(tmpl.m_configs[0]);
        cfg->m_fMass = kMass;
        cfg->m_fInvMass = 1.0f / kMass;
        cfg->m_invInertia.Set(1.0f / inertia.x, 1.0f / inertia.y, 1.0f / inertia.z);

        for (int i = 0; i < n; ++i) {
            const Placement& p = placements[i];
            eRigidBodyState* body = &bodies[i];
            Body(body, &boxShape, mVec3(p.x, p.y, p.z), p.yaw);
            if (!sleeping) {
                body->m_nFlags |= eRigidBodyState::kFlagNeverRests;
            }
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
        physics->m_broadphase.RemoveRigidBody(ground);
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

    // The deepest corner below z = 0 of any cube.
    float GroundDepth() const
    {
        float depth = 0.0f;
        for (size_t i = 0; i < controllers.size(); ++i) {
            const mOCS& f = bodies[i].m_localToWorld;
            const float lowest =
                f.origin.z - kHalf * (std::fabs(f.right.z) + std::fabs(f.forward.z) + std::fabs(f.up.z));
            depth = std::max(depth, -lowest);
        }
        return depth;
    }

    std::uint32_t EndHash() const
    {
        BitsHash hash;
        for (size_t i = 0; i < controllers.size(); ++i) {
            const mOCS& f = bodies[i].m_localToWorld;
            for (const mVec3* v : {&f.right, &f.forward, &f.up, &f.origin}) {
                hash.Add(v->x);
                hash.Add(v->y);
                hash.Add(v->z);
            }
        }
        return hash.value;
    }

    void Frame() { physics->Update(cTimeValue(kFrameTicks)); }

    // Contact points per touching pair of the awake pairs: each is a solver row, and so is each point of Bullet's.
    double ContactsPerPair() const
    {
        int pairs = 0;
        int contacts = 0;
        const eCollisionPair* head = physics->m_broadphase.m_pFirstAwakePair;
        const eCollisionPair* pair = head;
        while (pair != nullptr) {
            pairs += pair->m_nContactCount > 0 ? 1 : 0;
            contacts += pair->m_nContactCount;
            pair = pair->m_pRingNext != head ? pair->m_pRingNext : nullptr;
        }
        return pairs > 0 ? static_cast<double>(contacts) / pairs : 0.0;
    }

    eConfigBase config{nullptr};
    eSurfacePropertyTable table{nullptr};
    gcSurface surface{nullptr};
    std::unique_ptr<ePhysics> physics;
    eWorld world;
    eDynamicModel model{nullptr};
    eRoomGeomLink link{};
    eBoxShape groundShape{nullptr};
    eRigidBodyState* ground = nullptr;
    eBoxShape boxShape{nullptr};
    eRigidBodyControllerTemplate tmpl{nullptr};
    std::unique_ptr<eRigidBodyState[]> bodies;
    std::vector<std::unique_ptr<eRigidBodyController>> controllers;
};

// One iteration: a fresh scene (untimed), then 600 frames.
template <class TScene, class... Args>
void RunScene(benchmark::State& state, const std::vector<Placement>& placements, Args... args)
{
    double seconds = 0.0;
    long long frames = 0;
    int awake = 0;
    int toRest = -1;
    float depth = 0.0f;
    std::uint32_t hash = 0;
    double contacts = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<TScene>(placements, args...);
        state.ResumeTiming();
        toRest = -1;
        double run = 0.0;
        for (int f = 0; f < kFrames; ++f) {
            const auto start = std::chrono::steady_clock::now();
            scene->Frame();
            run += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (toRest < 0 && scene->Awake() == 0) {
                toRest = f + 1;
            }
        }
        seconds += run;
        frames += kFrames;
        state.PauseTiming();
        awake = scene->Awake();
        depth = scene->GroundDepth();
        hash = scene->EndHash();
        contacts = scene->ContactsPerPair();
        scene.reset();
        state.ResumeTiming();
    }
    ReportFrames(state, seconds, frames);
    state.counters["awake at end"] = awake;
    state.counters["frames to rest"] = toRest;
    state.counters["ground depth"] = depth;
    state.counters["end hash"] = static_cast<double>(hash);
    state.counters["contacts/pair"] = contacts;
}

void BM_EnginePile125(benchmark::State& state)
{
    RunScene<EngineScene>(state, Pile(5), true);
}
BENCHMARK(BM_EnginePile125)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_EnginePile125NoSleep(benchmark::State& state)
{
    RunScene<EngineScene>(state, Pile(5), false);
}
BENCHMARK(BM_EnginePile125NoSleep)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_EnginePile64(benchmark::State& state)
{
    RunScene<EngineScene>(state, Pile(4), true);
}
BENCHMARK(BM_EnginePile64)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_EnginePile64NoSleep(benchmark::State& state)
{
    RunScene<EngineScene>(state, Pile(4), false);
}
BENCHMARK(BM_EnginePile64NoSleep)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_EngineStack20(benchmark::State& state)
{
    RunScene<EngineScene>(state, Stack(), true);
}
BENCHMARK(BM_EngineStack20)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_EngineStack20NoSleep(benchmark::State& state)
{
    RunScene<EngineScene>(state, Stack(), false);
}
BENCHMARK(BM_EngineStack20NoSleep)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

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
enum class BulletSleep
{
    kDefaults,
    kOurs,
    kOff
};

struct BulletScene
{
    BulletScene(const std::vector<Placement>& placements, BulletSleep sleep)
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
            if (sleep == BulletSleep::kOurs) {
                body->setSleepingThresholds(0.05f, 0.02f);
            } else if (sleep == BulletSleep::kOff) {
                body->setActivationState(DISABLE_DEACTIVATION);
            }
            world.addRigidBody(body.get());
            bodies.push_back(std::move(body));
        }
        // Bullet's rest time is one global: ours is 4 sub-steps of 1/120 s.
        savedDeactivationTime = gDeactivationTime;
        gDeactivationTime = sleep == BulletSleep::kOurs ? 4.0f / 120.0f : 2.0f;
    }

    ~BulletScene()
    {
        for (auto& body : bodies) {
            world.removeRigidBody(body.get());
        }
        world.removeRigidBody(ground.get());
        gDeactivationTime = savedDeactivationTime;
    }

    void Frame() { world.stepSimulation(1.0f / 60.0f, 2, 1.0f / 120.0f); }

    double ContactsPerPair() const
    {
        int pairs = 0;
        int contacts = 0;
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            const int n = dispatcher.getManifoldByIndexInternal(i)->getNumContacts();
            pairs += n > 0 ? 1 : 0;
            contacts += n;
        }
        return pairs > 0 ? static_cast<double>(contacts) / pairs : 0.0;
    }

    float GroundDepth() const
    {
        float depth = 0.0f;
        for (const auto& body : bodies) {
            const btTransform& t = body->getWorldTransform();
            const btVector3 zRow = t.getBasis().getRow(2);
            const float lowest =
                t.getOrigin().z() - kHalf * (std::fabs(zRow.x()) + std::fabs(zRow.y()) + std::fabs(zRow.z()));
            depth = std::max(depth, -lowest);
        }
        return depth;
    }

    std::uint32_t EndHash() const
    {
        BitsHash hash;
        for (const auto& body : bodies) {
            const btTransform& t = body->getWorldTransform();
            for (int row = 0; row < 3; ++row) {
                const btVector3 r = t.getBasis().getRow(row);
                hash.Add(r.x());
                hash.Add(r.y());
                hash.Add(r.z());
            }
            hash.Add(t.getOrigin().x());
            hash.Add(t.getOrigin().y());
            hash.Add(t.getOrigin().z());
        }
        return hash.value;
    }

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
    btScalar savedDeactivationTime = 2.0f;
};

void BM_BulletPile125(benchmark::State& state)
{
    RunScene<BulletScene>(state, Pile(5), BulletSleep::kDefaults);
}
BENCHMARK(BM_BulletPile125)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_BulletPile125OurSleep(benchmark::State& state)
{
    RunScene<BulletScene>(state, Pile(5), BulletSleep::kOurs);
}
BENCHMARK(BM_BulletPile125OurSleep)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_BulletPile125NoSleep(benchmark::State& state)
{
    RunScene<BulletScene>(state, Pile(5), BulletSleep::kOff);
}
BENCHMARK(BM_BulletPile125NoSleep)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_BulletPile64(benchmark::State& state)
{
    RunScene<BulletScene>(state, Pile(4), BulletSleep::kDefaults);
}
BENCHMARK(BM_BulletPile64)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_BulletPile64OurSleep(benchmark::State& state)
{
    RunScene<BulletScene>(state, Pile(4), BulletSleep::kOurs);
}
BENCHMARK(BM_BulletPile64OurSleep)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_BulletPile64NoSleep(benchmark::State& state)
{
    RunScene<BulletScene>(state, Pile(4), BulletSleep::kOff);
}
BENCHMARK(BM_BulletPile64NoSleep)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_BulletStack20(benchmark::State& state)
{
    RunScene<BulletScene>(state, Stack(), BulletSleep::kDefaults);
}
BENCHMARK(BM_BulletStack20)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_BulletStack20OurSleep(benchmark::State& state)
{
    RunScene<BulletScene>(state, Stack(), BulletSleep::kOurs);
}
BENCHMARK(BM_BulletStack20OurSleep)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_BulletStack20NoSleep(benchmark::State& state)
{
    RunScene<BulletScene>(state, Stack(), BulletSleep::kOff);
}
BENCHMARK(BM_BulletStack20NoSleep)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
#endif

} // namespace
