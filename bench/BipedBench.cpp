// Walking characters and sphere casts on a 64 x 64-tile heightmap (256 x 256 units, 131,072 triangles of rolling
// hills). BM_BipedFrame runs the physics world's frame for 200 capsule characters that walk in turning circles
// over the terrain and meet each other (their models are on the world's list); counters: milliseconds per frame
// and the share of a 16.7 ms frame. BM_SphereCast casts spheres through the world; its peer in the same run,
// BM_BruteForceSphereSweep, sweeps the same spheres against every triangle of the terrain; counters: casts per
// second and the share of a frame that one cast takes.

#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/collision/queries/eSphereCast.h"
#include "engine/collision/shapes/eCapsuleShape.h"
#include "engine/collision/shapes/eHeightmapShape.h"
#include "engine/collision/surface/eSurface.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModel.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/physics/controllers/eBipedController.h"
#include "engine/physics/controllers/eBipedControllerTemplate.h"
#include "engine/physics/ePhysics.h"
#include "engine/world/scene/eWorld.h"
#include "engine/world/static/eHeightmap.h"
#include "engine/world/static/eHeightmapTemplate.h"
#include "math/mCollide.h"
#include "math/mSphere.h"
#include "math/mTriangle.h"
#include "tools/testsupport/HeightmapFill.h"
#include "math/mMath.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Times character frames and sphere casts on one shared scene. Scene() builds the physics world,
// terrain and characters on its first call, whichever benchmark makes it, and later calls get the
// same object, with the characters where the last frame left them. bScene::Frame hands each
// controller a velocity and heading, steps the physics and then copies the results to the models.
// The two cast benchmarks take one list from Casts() and report through ReportCasts, so their
// counters compare directly.
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kTiles = 64;
constexpr int kCharacters = 200;
constexpr int kCasts = 256;
// Ten ticks to a frame makes 600 ticks a second. This is the simulated step, while kFrameSeconds
// is what the measured time is divided by, so change both together.
const cTimeValue kFrame(10); // 1/60 s

class bSurface : public eSurface
{
public:
    explicit bSurface(cBase* owner) : eSurface(owner) {}
    void AssignCopy(const cBase*) override {}
};

// The two terms bound the result to -2.6..2.6. The terrain fill and the characters' starting
// heights both use this function, and the casts' start and end heights rely on that bound.
float Height(float x, float y)
{
    return 2.0f * std::sin(x * 0.07f) * std::cos(y * 0.05f) + 0.6f * std::sin(x * 0.31f + y * 0.23f);
}

mVec3 V(float x, float y, float z)
{
    mVec3 v(x, y, z);
    v.w = 0.0f;
    return v;
}

// The terrain, the physics world and the characters, made once for every benchmark of the run.
struct bScene
{
    // Declared first, so it is built before the other members and destroyed after them; the
    // objects made with new (&pool) live in it.
    cDynamicMemPool pool{"BipedBench", 0x1000000, 0};
    ePhysics* physics = nullptr;
    eWorld world;
    bSurface surface{nullptr};
    eHeightmapTemplate* terrainTemplate = nullptr;
    eHeightmap* terrain = nullptr;
    eDynamicMesh* mesh = nullptr;
    eDynamicModelTemplate* modelTemplate = nullptr;
    std::vector<eDynamicModel*> characters;
    // The terrain's triangles copied out for BM_BruteForceSphereSweep. They serve as world
    // coordinates because the terrain's transform is the identity.
    std::vector<mTriangle> triangles;

    bScene()
    {
        physics = new (&pool) ePhysics();
        ePhysics::s_pPhysics = physics;
        eDynamicModel::InstallColliderAccess();
        // Registered before MakeTerrain, which passes a handle to this surface into the heightmap
        // fill.
        cManager::Add(&surface);
        surface.m_nCollisionMask = 1;
        MakeTerrain();
        MakeCharacters();
    }

    void MakeTerrain()
    {
        terrainTemplate = new (&pool) eHeightmapTemplate(nullptr);
        cManager::Add(terrainTemplate);
        terrainTemplate->m_nTilesPerRow = kTiles;
        // A tile spans four spacings, so 64 tiles x 4 x 1.0 gives the 256-unit side.
        terrainTemplate->m_fSpacing = 1.0f;
        terrainTemplate->m_tiles.SetSize(kTiles * kTiles, eHeightmapTile());
        terrainTemplate->m_pCollision = new (&pool) eHeightmapShape(terrainTemplate);
        eHeightmapShape* shape = terrainTemplate->m_pCollision;
        shape->m_template = terrainTemplate->GetHandle();
        tHeightRange range;
        FillHeightmapHeights(terrainTemplate, shape, Height, &range, cHandle(&surface));
        const float lo = range.lo;
        const float hi = range.hi;
        terrain = new (&pool) eHeightmap(nullptr);
        terrain->m_pTemplate = terrainTemplate;
        terrain->m_localToWorld = mOCS::Identity();
        // Half the side is 2 x 64 = 128 and half the diagonal about 181. The factor 1.5 gives 192,
        // which covers the corners, and the height range is added on top.
        terrain->m_fRadius = 2.0f * static_cast<float>(kTiles) * 1.5f + (hi - lo);
        terrain->m_nGeomFlags |= eGeom::kGeomCollidable;
        terrain->m_pWorld = &world;
        eGeom::AppendToList(world.m_pUnplacedGeom, terrain);

        mVec3 verts[eHeightmapShape::kTileVerts];
        const unsigned short* indices = nullptr;
        // No tile count is used: the walk starts at tile 0 and ends at the first index for which
        // GetTriangles returns 0.
        for (int tile = 0; shape->GetTriangles(tile, verts, &indices) != 0; ++tile) {
            for (int k = 0; k < eHeightmapShape::kTileTris; ++k) {
                triangles.emplace_back(verts[indices[3 * k]], verts[indices[3 * k + 1]], verts[indices[3 * k + 2]],
                                       mTriangle::kFlagsAll);
            }
        }
    }

    // All characters share one mesh, capsule, controller config and model template; each gets its
    // own model, controller and body. The shared parts are filled in before the template's Reset,
    // and each model has its template before its own Reset.
    void MakeCharacters()
    {
        mesh = new (&pool) eDynamicMesh(nullptr);
        mesh->SetGUID(cGUID(0xBE70u, 1));
        cManager::Add(mesh);
        mesh->m_fRadius = 1.0f;
        mesh->m_nodes.SetSize(1, eDynamicMeshNode{});
        mesh->m_nodes[0].m_localFrame = mOCS::Identity();
        mesh->m_nodes[0].m_nParent = -1;
        mesh->m_collisionShapes.SetSize(1);
        auto* capsule = new (&pool) eCapsuleShape(mesh);
        capsule->SetSize(0.4f, 0.5f);
        capsule->m_name.SetText("Stand");
        capsule->m_localFrame = mOCS::Identity();
        mesh->m_collisionShapes[0] = capsule;

        auto* biped = new (&pool) eBipedControllerTemplate(nullptr);
        biped->m_configs.SetSize(1);
        auto* config = new (&pool) eBipedControllerConfig(biped);
        config->m_name.SetText("Stand");
        biped->m_configs[0] = config;
        modelTemplate = new (&pool) eDynamicModelTemplate(nullptr);
        modelTemplate->m_mesh = cHandleT<eDynamicMesh>(mesh);
        modelTemplate->m_physicsControllerTemplates.SetSize(1);
        modelTemplate->m_physicsControllerTemplates[0] = biped;
        modelTemplate->Reset(&pool, false);

        // A 20 x 10 grid 10 units apart, each standing on the terrain.
        for (int i = 0; i < kCharacters; ++i) {
            auto* model = new (&pool) eDynamicModel(nullptr);
            model->m_pTemplate = modelTemplate;
            model->Reset(&pool, true);
            model->m_pWorld = &world;
            model->SetPhysicsController(eBipedController::Type());
            auto* controller = static_cast<eBipedController*>(model->GetCurrentPhysicsController());
            // The remainder picks the column and the quotient the row: character 27 has column 7
            // and row 1, so it starts at (-25, -35). The grid spans x -95..95 and y -45..45.
            const float x = -95.0f + 10.0f * static_cast<float>(i % 20);
            const float y = -45.0f + 10.0f * static_cast<float>(i / 20);
            eRigidBodyState* body = controller->GetCurrentState()->m_pBody;
            body->m_localToWorld = mOCS::Identity();
            body->m_localToWorld.origin.Set(x, y, Height(x, y) + 0.95f);
            // The position is written straight into the body, so the body is marked placed and its
            // pending placement is cancelled. The cast is needed because the bit operations
            // promote to int.
            body->m_nFlags = static_cast<unsigned short>((body->m_nFlags | eRigidBodyState::kFlagPlaced) &
                                                         ~eRigidBodyState::kFlagPlacementPending);
            // Comes after the new position and flags, since Update refreshes the body's broadphase
            // pairs from its current state.
            body->Update();
            model->m_localToWorld = body->m_localToWorld;
            model->m_fRadius = 1.0f;
            model->m_nGeomFlags |= eGeom::kGeomCollidable;
            eGeom::AppendToList(world.m_pUnplacedGeom, model);
            characters.push_back(model);
        }
    }

    // One frame: each character walks at 3 units per second along a heading that turns with time, then the
    // world updates every character and the models follow their bodies.
    void Frame(int frame)
    {
        for (std::size_t i = 0; i < characters.size(); ++i) {
            auto* controller = static_cast<eBipedController*>(characters[i]->GetCurrentPhysicsController());
            // 0.02 radians a frame is 1.2 radians a second; at 3 units a second an unhindered
            // character walks a circle of radius 3 / 1.2 = 2.5. The 0.7 per index gives neighbours
            // different headings, so they do not move in step.
            const float heading = 0.02f * static_cast<float>(frame) + 0.7f * static_cast<float>(i);
            // Heading 0 walks along +y and a quarter turn along -x. The orientation below takes
            // the same angle, converted to degrees.
            controller->m_desiredVelocity = V(-3.0f * std::sin(heading), 3.0f * std::cos(heading), 0.0f);
            controller->m_desiredOrientation.SetH(heading * mRAD_TO_DEG);
        }
        physics->Update(kFrame);
        for (eDynamicModel* model : characters) {
            mOCS placed;
            // Runs after the physics step so that the model takes this frame's body position, not
            // the previous one.
            model->GetCurrentPhysicsController()->PostUpdate(&placed, model);
            model->m_localToWorld = placed;
        }
    }

    // Read once after timing, as a check that the measured characters were walking on the terrain
    // and not falling; the full count is 200.
    int Grounded() const
    {
        int count = 0;
        for (eDynamicModel* model : characters) {
            count += static_cast<const eBipedController*>(model->GetCurrentPhysicsController())->IsOnGround() ? 1 : 0;
        }
        return count;
    }
};

bScene& Scene()
{
    static bScene scene;
    return scene;
}

// The same casts for both peers: spheres of radius 0.3 to 1 from above the hills, down and across, over the
// terrain's far side where no character walks (they stay within |y| < 50).
struct bCast
{
    mVec3 start;
    mVec3 end;
    float radius;
};

const std::vector<bCast>& Casts()
{
    static const std::vector<bCast> casts = [] {
        // The fixed seed gives the same casts in every run of the same build, so timings stay
        // comparable.
        std::mt19937 random(70);
        std::uniform_real_distribution<float> x(-110.0f, 110.0f);
        std::uniform_real_distribution<float> y(62.0f, 118.0f);
        std::uniform_real_distribution<float> across(-8.0f, 8.0f);
        std::uniform_real_distribution<float> radius(0.3f, 1.0f);
        std::vector<bCast> out;
        for (int i = 0; i < kCasts; ++i) {
            const float sx = x(random);
            const float sy = y(random);
            // The start is above the highest possible hill even with the largest radius (6 - 1 =
            // 5, against 2.6), and the end is below the lowest dip (-4, against -2.6). With x
            // within 118 and y between 54 and 126, the path stays over the terrain, whose edge is
            // at 128.
            out.push_back({V(sx, sy, 6.0f), V(sx + across(random), sy + across(random), -4.0f), radius(random)});
        }
        return out;
    }();
    return casts;
}

void BM_BipedFrame(benchmark::State& state)
{
    bScene& scene = Scene();
    int frame = 0;
    // Settle onto the ground first.
    for (int i = 0; i < 30; ++i) {
        // Half a second of simulation, left out of the timing. The frame number runs on into the
        // timed loop, so the headings do not jump when timing starts.
        scene.Frame(frame++);
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        scene.Frame(frame++);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double perFrame = seconds / static_cast<double>(state.iterations());
    state.counters["ms/frame"] = benchmark::Counter(1000.0 * perFrame);
    // A frame that takes 1 ms gives 6 percent.
    state.counters["frame%"] = benchmark::Counter(100.0 * perFrame / kFrameSeconds);
    state.counters["grounded"] = benchmark::Counter(scene.Grounded());
}

// Hits and time are totals over all iterations, so both are divided by iterations x 256 casts. At
// 10 microseconds a cast, the frame share is 0.06 percent.
void ReportCasts(benchmark::State& state, int hits, std::chrono::steady_clock::duration elapsed)
{
    const double casts = static_cast<double>(state.iterations()) * kCasts;
    const double seconds = std::chrono::duration<double>(elapsed).count();
    state.counters["casts/s"] = benchmark::Counter(casts / seconds);
    state.counters["frame%/cast"] = benchmark::Counter(100.0 * seconds / casts / kFrameSeconds);
    state.counters["hit%"] = benchmark::Counter(100.0 * hits / casts);
}

void BM_SphereCast(benchmark::State& state)
{
    bScene& scene = Scene();
    int hits = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const bCast& c : Casts()) {
            // A new cast object for each sweep keeps one result from reaching the next; its
            // construction is part of the measured cost.
            eSphereCast cast(1, c.start, c.end, c.radius, eSphereCast::kCast);
            const bool hit = cast.Intersect(&scene.world, nullptr);
            hits += hit ? 1 : 0;
            benchmark::DoNotOptimize(cast.m_result.t);
        }
    }
    ReportCasts(state, hits, std::chrono::steady_clock::now() - start);
}

void BM_BruteForceSphereSweep(benchmark::State& state)
{
    bScene& scene = Scene();
    int hits = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const bCast& c : Casts()) {
            mCollideInfo move;
            move.start = c.start;
            move.end = c.end;
            mVec3 d;
            d.Sub(c.end, c.start);
            move.length = std::sqrt(d.Dot(d));
            move.dir = d;
            // The length cannot be zero, because every cast drops 10 units from start to end.
            move.dir.Scale(1.0f / move.length);
            const mSphere moving(c.start, c.radius);
            bool hit = false;
            // Zeroed because its distance is read below even when nothing was hit; the hit flag,
            // not the distance, tells whether it holds a result.
            mCollideHit best{};
            for (const mTriangle& tri : scene.triangles) {
                mCollideHit one;
                mTriangle::mTriColPos pos;
                // The order of the tests matters: the distance is compared only after Collide
                // reports a hit, and the first hit is accepted without comparison. On equal
                // distances the earlier triangle stays.
                if (moving.Collide(move, tri, &one, &pos) && (!hit || one.distance < best.distance)) {
                    best = one;
                    hit = true;
                }
            }
            hits += hit ? 1 : 0;
            benchmark::DoNotOptimize(best.distance);
        }
    }
    ReportCasts(state, hits, std::chrono::steady_clock::now() - start);
}

} // namespace

BENCHMARK(BM_BipedFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SphereCast)->Unit(benchmark::kMicrosecond);
// One iteration tests 256 x 131,072 = 33,554,432 sphere and triangle pairs, hence the coarser unit
// than for BM_SphereCast.
BENCHMARK(BM_BruteForceSphereSweep)->Unit(benchmark::kMillisecond);
