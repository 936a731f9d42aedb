// Projectiles and rigid-body entities over the sample's terrain: a default-size heightmap (16 tiles a row, spacing
// 4, 256 x 256 units) laid flat at the rooms' floor. BM_ProjectileMoves flies 1,000 projectile entities (gravity,
// one ray cast per move, bounces off the snow, relaunched when they rest or leave the terrain); its peer in the same
// run, BM_BareRayCasts, casts 1,000 rays per frame along the same kind of flights without any controller.
// BM_RigidBodyEntities runs 200 crate entities through their rigid-body controllers' Move, the physics step and
// PostPhysicsMove; its peer, BM_BarePhysicsStep, runs the same bodies through the step alone, the models taking their
// bodies' frames. The crates land on a fixed box whose top is the snow (the world here has no rooms, and outside
// rooms the physics world pairs bodies only with the bodies of its tree) and are dropped again every 90 frames, so
// that they keep falling, landing and going to sleep. Counters: milliseconds per frame and the share of a 16.7 ms
// frame; the crates' counters, taken just before each drop, show them landed and asleep.

#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/objects/eConfigBase.h"
#include "engine/collision/queries/eRayCast.h"
#include "engine/collision/shapes/eBoxShape.h"
#include "engine/collision/shapes/eHeightmapShape.h"
#include "engine/collision/surface/eSurfacePropertyTable.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModel.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/physics/bodies/eRigidBodyState.h"
#include "engine/physics/constraints/eCollisionConstraint.h"
#include "engine/physics/controllers/eRigidBodyController.h"
#include "engine/physics/ePhysics.h"
#include "engine/world/scene/eRoomLinkMgr.h"
#include "engine/world/scene/eWorld.h"
#include "engine/world/static/eHeightmap.h"
#include "engine/world/static/eHeightmapTemplate.h"
#include "game/core/content/gcSurface.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/controllers/gcProjectileController.h"
#include "game/entity/controllers/gcRigidBodyController.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/definitions/gcEnumeration.h"
#include "tools/testsupport/HeightmapFill.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kTiles = 16;
constexpr float kSpacing = 4.0f;
constexpr float kFloor = -2.0f;
constexpr int kProjectiles = 1000;
constexpr int kCrates = 200;
constexpr int kDropEvery = 90;
constexpr int kFrameTicks = 10;

float Flat(float, float)
{
    return kFloor;
}

struct bLaunch
{
    mVec3 start;
    mVec3 velocity;
};

// Where the projectiles start and how they are thrown: over the middle of the terrain, a few units up, across and
// up or down.
std::vector<bLaunch> Launches()
{
    std::mt19937 random(87);
    std::uniform_real_distribution<float> place(-90.0f, 90.0f);
    std::uniform_real_distribution<float> height(0.0f, 8.0f);
    std::uniform_real_distribution<float> speed(-15.0f, 15.0f);
    std::vector<bLaunch> out;
    for (int i = 0; i < kProjectiles; ++i) {
        out.push_back({mVec3(place(random), place(random), height(random)),
                       mVec3(speed(random), speed(random), 0.5f * speed(random))});
    }
    return out;
}

bool OffTerrain(const mVec3& p)
{
    return std::fabs(p.x) > 120.0f || std::fabs(p.y) > 120.0f || p.z < kFloor - 1.0f;
}

struct bScene
{
    cDynamicMemPool pool{"ProjectileBench", 0x4000000, 0};
    eConfigBase config{nullptr};
    eSurfacePropertyTable table{nullptr};
    gcSurface* snow = nullptr;
    ePhysics* physics = nullptr;
    eWorld world;
    gcEnumeration* system = nullptr;
    gcGame* game = nullptr;
    gcMap* map = nullptr;
    eHeightmapTemplate* terrainTemplate = nullptr;
    eHeightmap* terrain = nullptr;
    eBoxShape* groundShape = nullptr;
    eRigidBodyState ground;
    std::vector<bLaunch> launches = Launches();
    std::vector<gcEntity*> projectiles;
    std::vector<gcEntity*> crates;
    std::vector<eRoomGeomLink> roomLinks;
    unsigned int nextGuid = 1;

    bScene()
    {
        eCollisionConstraint::CreatePool(16 * kCrates + 64, nullptr);
        table.m_properties.SetSize(1);
        table.m_properties[0] = new eSurfaceProperty(&table);
        table.Reset(nullptr, true);
        cManager::Add(&table);
        snow = new (&pool) gcSurface(nullptr);
        snow->SetGUID(cGUID(0xBE87u, nextGuid++));
        snow->m_hPropertyTable = cHandle(&table);
        snow->m_nCollisionMask = 1;
        cManager::Add(snow);
        config.m_physicsTreeNodes = kCrates + 64;
        config.m_physicsPairNodes = 16 * kCrates + 64;
        eConfigBase::s_pInstance = &config;
        physics = new (&pool) ePhysics();
        ePhysics::s_pPhysics = physics;
        ePhysics::SetGravity(9.8f);
        eDynamicModel::InstallColliderAccess();

        system = new (&pool) gcEnumeration(nullptr);
        system->SetGUID(cGUID(gcStateMessages::kGuidHigh, gcStateMessages::kGuidLow));
        cManager::Add(system);
        system->AddFlags(cObject::kFlagLoaded);
        system->nFlags = gcEnumeration::kFlagIndexed;
        system->nCount = 64;
        game = new gcGame(nullptr);
        gcGame::s_pGame = game;
        game->SetReference(gcGame::kRefSystemMessages, system);
        map = new gcMap(nullptr);
        map->SetWorld(&world);

        MakeTerrain();
        MakeProjectiles();
        MakeCrates();
    }

    void MakeTerrain()
    {
        terrainTemplate = new (&pool) eHeightmapTemplate(nullptr);
        cManager::Add(terrainTemplate);
        terrainTemplate->m_nTilesPerRow = kTiles;
        terrainTemplate->m_fSpacing = kSpacing;
        terrainTemplate->m_tiles.SetSize(kTiles * kTiles, eHeightmapTile());
        terrainTemplate->m_pCollision = new (&pool) eHeightmapShape(terrainTemplate);
        eHeightmapShape* shape = terrainTemplate->m_pCollision;
        shape->m_template = terrainTemplate->GetHandle();
        tHeightRange range;
        FillHeightmapHeights(terrainTemplate, shape, Flat, &range, cHandle(snow));
        terrain = new (&pool) eHeightmap(nullptr);
        terrain->m_pTemplate = terrainTemplate;
        terrain->m_localToWorld = mOCS::Identity();
        terrain->m_fRadius = 200.0f;
        terrain->m_nGeomFlags |= eGeom::kGeomCollidable;
        terrain->m_pWorld = &world;
        eGeom::AppendToList(world.m_pUnplacedGeom, terrain);

        // The bodies meet the snow as a fixed box in the physics world (a sleeping body), the top at the floor:
        // outside rooms the world's static shapes are not paired with bodies.
        groundShape = new (&pool) eBoxShape(nullptr);
        groundShape->SetHalfExtents(mVec3(128.0f, 128.0f, 1.0f));
        ground.m_pShape = groundShape;
        ground.m_pGeom = terrain;
        ground.m_localToWorld = mOCS::Identity();
        ground.m_localToWorld.origin.Set(0.0f, 0.0f, kFloor - 1.0f);
        ground.m_nFlags = eRigidBodyState::kFlagAsleep;
        ground.m_nSiblingMask = ~0u;
        ground.m_nCollisionMask = 1;
        ground.m_surface = cHandleT<eSurface>(snow);
        physics->m_broadphase.m_tree.AddObject(&ground, true);
        ground.Update();
    }

    template <class T> T* Loaded(T* object)
    {
        object->SetGUID(cGUID(0xBE87u, nextGuid++));
        cManager::Add(object);
        object->AddFlags(cObject::kFlagLoaded);
        return object;
    }

    // A model template of one node with shape on it (none: no collider) and, with rigid, a rigid-body controller
    // for the shape.
    eDynamicModelTemplate* ModelTemplate(eShape* shape, bool rigid)
    {
        auto* mesh = Loaded(new (&pool) eDynamicMesh(nullptr));
        mesh->m_fRadius = 1.0f;
        mesh->m_nodes.SetSize(1, eDynamicMeshNode{});
        mesh->m_nodes[0].m_localFrame = mOCS::Identity();
        mesh->m_nodes[0].m_nParent = -1;
        if (shape != nullptr) {
            mesh->m_collisionShapes.SetSize(1);
            shape->SetOwner(mesh);
            shape->m_name.SetText("Box");
            shape->m_localFrame = mOCS::Identity();
            mesh->m_collisionShapes[0] = shape;
        }
        auto* t = Loaded(new (&pool) eDynamicModelTemplate(nullptr));
        t->m_mesh = cHandleT<eDynamicMesh>(mesh);
        if (rigid) {
            auto* controller = new (&pool) eRigidBodyControllerTemplate(t);
            controller->m_configs.SetSize(1);
            auto* config = new (&pool) eRigidBodyControllerConfig(controller);
            config->m_name.SetText("Box");
            mVec3 inertia;
            static_cast<eBoxShape*>(shape)->GetInertialTensor(20.0f, &inertia);
            config->m_fMass = 20.0f;
            config->m_fInvMass = 1.0f / 20.0f;
            config->m_invInertia.Set(1.0f / inertia.x, 1.0f / inertia.y, 1.0f / inertia.z);
            controller->m_configs[0] = config;
            controller->m_nCollisionMask = 1;
            t->m_physicsControllerTemplates.SetSize(1);
            t->m_physicsControllerTemplates[0] = controller;
        }
        t->Reset(&pool, false);
        return t;
    }

    gcEntity* Entity(gcEntityTemplate* t, const mOCS& at)
    {
        auto* e = new (&pool) gcEntity(nullptr);
        e->SetGUID(cGUID(0xBE88u, nextGuid++));
        cManager::Add(e);
        e->AddFlags(cObject::kFlagLoaded);
        e->SetTemplate(t);
        e->Reset(&pool, false);
        e->GetModel().ApplyLocalToWorld(at);
        e->AddToWorld(&world);
        e->Activate(true);
        return e;
    }

    void MakeProjectiles()
    {
        auto* t = Loaded(new (&pool) gcEntityTemplate(nullptr));
        t->m_geomTemplate = cHandleT<eGeomTemplate>(ModelTemplate(nullptr, false));
        t->m_controllerTemplates.SetSize(1);
        auto* c = new (&pool) gcProjectileControllerTemplate(t);
        c->m_fGravityScale = 1.0f;
        c->m_fBounceFactor = 0.5f;
        c->m_nProjectileFlags = gcProjectileControllerTemplate::kFaceVelocity;
        t->m_controllerTemplates[0] = c;
        for (const bLaunch& launch : launches) {
            mOCS at = mOCS::Identity();
            at.origin = launch.start;
            gcEntity* e = Entity(t, at);
            e->GetCommonControllerState()->m_velocity = launch.velocity;
            projectiles.push_back(e);
        }
    }

    void MakeCrates()
    {
        auto* box = new (&pool) eBoxShape(nullptr);
        box->SetHalfExtents(mVec3(0.5f, 0.5f, 0.5f));
        auto* t = Loaded(new (&pool) gcEntityTemplate(nullptr));
        t->m_geomTemplate = cHandleT<eGeomTemplate>(ModelTemplate(box, true));
        t->m_controllerTemplates.SetSize(1);
        t->m_controllerTemplates[0] = new (&pool) gcRigidBodyControllerTemplate(t);
        roomLinks.resize(kCrates);
        for (int i = 0; i < kCrates; ++i) {
            gcEntity* e = Entity(t, Drop(i));
            // The world here has no rooms; bodies are simulated only inside one, so each model gets a link of its
            // own as if it lay in a room.
            eRoomGeomLink& link = roomLinks[i];
            link.m_pObject = &e->GetModel();
            link.m_pPrevInObject = &link;
            link.m_pNextInObject = &link;
            e->GetModel().m_pRoomLinks = &link;
            // A world with rooms files its models' bodies in the physics world's tree; here that is done by hand.
            auto* controller = static_cast<gcRigidBodyController*>(e->GetPrimaryController());
            if (eSimulatedController* simulated = controller->GetSimulatedPhysics()) {
                physics->m_broadphase.m_tree.AddObject(simulated->GetLiveState(0)->m_pBody, true);
            }
            crates.push_back(e);
        }
        DropCrates();
    }

    // A 20 x 10 grid 5 units apart, one to three units above the snow.
    static mOCS Drop(int i)
    {
        mOCS at = mOCS::Identity();
        at.origin.Set(-47.5f + 5.0f * static_cast<float>(i % 20), -22.5f + 5.0f * static_cast<float>(i / 20),
                      kFloor + 1.5f + static_cast<float>(i % 3));
        return at;
    }

    void DropCrates()
    {
        for (int i = 0; i < kCrates; ++i) {
            gcEntity* e = crates[i];
            auto* controller = static_cast<gcRigidBodyController*>(e->GetPrimaryController());
            eSimulatedController* simulated = controller->GetSimulatedPhysics();
            if (simulated == nullptr) {
                continue;
            }
            eRigidBodyState* body = simulated->GetLiveState(0)->m_pBody;
            body->m_localToWorld = Drop(i);
            body->m_linearVelocity.Set(0.0f, 0.0f, 0.0f);
            body->m_angularVelocity.Set(0.0f, 0.0f, 0.0f);
            body->m_surface = cHandleT<eSurface>(snow);
            body->m_nFlags = static_cast<unsigned short>((body->m_nFlags | eRigidBodyState::kFlagPlaced) &
                                                         ~eRigidBodyState::kFlagPlacementPending);
            body->Update();
            simulated->ForceSleepState(false);
        }
    }

    void Relaunch(int i)
    {
        gcEntity* e = projectiles[i];
        mOCS at = mOCS::Identity();
        at.origin = launches[i].start;
        e->GetModel().ApplyLocalToWorld(at);
        e->GetCommonControllerState()->m_velocity = launches[i].velocity;
    }

    // Crates whose centre lies on the snow (within a tenth of its half extent), as a check that they land.
    int Landed()
    {
        int landed = 0;
        for (gcEntity* e : crates) {
            const float z = e->GetLocalToWorld().origin.z;
            landed += std::fabs(z - (kFloor + 0.5f)) < 0.05f ? 1 : 0;
        }
        return landed;
    }

    int Awake() const
    {
        int awake = 0;
        for (gcEntity* e : crates) {
            auto* controller = static_cast<gcRigidBodyController*>(e->GetPrimaryController());
            const eSimulatedController* simulated = controller->GetSimulatedPhysics();
            awake += simulated != nullptr && !simulated->IsSleeping() ? 1 : 0;
        }
        return awake;
    }
};

bScene& Scene()
{
    static bScene scene;
    return scene;
}

void Report(benchmark::State& state, std::chrono::steady_clock::duration elapsed)
{
    const double perFrame = std::chrono::duration<double>(elapsed).count() / static_cast<double>(state.iterations());
    state.counters["ms/frame"] = benchmark::Counter(1000.0 * perFrame);
    state.counters["frame%"] = benchmark::Counter(100.0 * perFrame / kFrameSeconds);
}

void BM_ProjectileMoves(benchmark::State& state)
{
    bScene& scene = Scene();
    int relaunched = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kProjectiles; ++i) {
            gcEntity* e = scene.projectiles[i];
            e->GetPrimaryController()->Move(cTimeValue(kFrameTicks));
            const mVec3& v = e->GetCommonControllerState()->m_velocity;
            if (v.Dot(v) <= 0.005f * 0.005f || OffTerrain(e->GetLocalToWorld().origin)) {
                scene.Relaunch(i);
                ++relaunched;
            }
        }
    }
    Report(state, std::chrono::steady_clock::now() - start);
    state.counters["relaunched"] = benchmark::Counter(relaunched);
}

// The same number of rays per frame along flights of the same kind: each ray from where its flight is, along its
// velocity for one frame's travel; a hit stops the flight and the next frame relaunches it.
void BM_BareRayCasts(benchmark::State& state)
{
    bScene& scene = Scene();
    std::vector<bLaunch> flights = scene.launches;
    const float s = static_cast<float>(kFrameTicks) * cTimeValue::SECONDS_PER_TICK;
    int hits = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kProjectiles; ++i) {
            bLaunch& f = flights[i];
            f.velocity.z += s * -9.8f;
            mVec3 d = f.velocity;
            const float length = s * d.Normalize();
            eRayCast cast(~0u, f.start, d, length);
            if (cast.Intersect(&scene.world, nullptr)) {
                ++hits;
                f = scene.launches[i];
                continue;
            }
            f.start.Set(f.start.x + s * f.velocity.x, f.start.y + s * f.velocity.y, f.start.z + s * f.velocity.z);
            if (OffTerrain(f.start)) {
                f = scene.launches[i];
            }
        }
    }
    Report(state, std::chrono::steady_clock::now() - start);
    state.counters["hits"] = benchmark::Counter(hits);
}

void BM_RigidBodyEntities(benchmark::State& state)
{
    bScene& scene = Scene();
    scene.DropCrates();
    int frame = 0;
    int awake = 0;
    int landed = 0;
    int samples = 0;
    const cTimeValue dt(kFrameTicks);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (++frame % kDropEvery == 0) {
            scene.DropCrates();
        }
        for (gcEntity* e : scene.crates) {
            e->GetPrimaryController()->Move(dt);
        }
        scene.physics->Update(dt);
        for (gcEntity* e : scene.crates) {
            e->GetPrimaryController()->PostPhysicsMove(dt);
        }
        // Just before the next drop every crate should lie on the snow.
        if (frame % kDropEvery == kDropEvery - 1) {
            awake += scene.Awake();
            landed += scene.Landed();
            ++samples;
        }
    }
    Report(state, std::chrono::steady_clock::now() - start);
    state.counters["awake"] = benchmark::Counter(samples > 0 ? awake / samples : 0);
    state.counters["landed"] = benchmark::Counter(samples > 0 ? landed / samples : 0);
}

void BM_BarePhysicsStep(benchmark::State& state)
{
    bScene& scene = Scene();
    scene.DropCrates();
    int frame = 0;
    const cTimeValue dt(kFrameTicks);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (++frame % kDropEvery == 0) {
            scene.DropCrates();
        }
        scene.physics->Update(dt);
        for (gcEntity* e : scene.crates) {
            eDynamicModel& model = e->GetModel();
            mOCS placed = model.GetLocalToWorld();
            model.GetCurrentPhysicsController()->PostUpdate(&placed, &model);
            model.ApplyLocalToWorld(placed);
        }
    }
    Report(state, std::chrono::steady_clock::now() - start);
}

BENCHMARK(BM_ProjectileMoves)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareRayCasts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RigidBodyEntities)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BarePhysicsStep)->Unit(benchmark::kMicrosecond);

} // namespace
