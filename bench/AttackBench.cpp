// One frame of attack hit queries: QueryCollisions for 100 attackers, each running an attack of 8 hit
// spheres inside its window, in a world of the attackers and one victim beside each (every attacker lands
// one hit a frame; the hit slots are cleared between frames). The peer is the same 800 sphere casts made
// bare in the same run: what the query adds (node frames, ignore lists, hit slots, events) is the
// difference. "frame_share" is the mean time over a 16.7 ms frame.

#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/collision/queries/eSphereCast.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/collision/surface/eSurface.h"
#include "engine/collision/surface/eSurfaceSet.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModel.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/world/scene/eWorld.h"
#include "game/core/content/gcSurface.h"
#include "game/entity/attacks/gcEntityAttack.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "math/mMath.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kFrameMs = 16.7;
constexpr int kAttackers = 100;
constexpr int kSpheres = 8;
constexpr float kSweep = 1.5f;

// The attackers, their victims and the attack, built once per benchmark.
struct Arena
{
    cDynamicMemPool pool{"AttackBench", 0x4000000, 0};
    eWorld world;
    eSurface* surface = nullptr;
    eSurfaceSet* surfaces = nullptr;
    eDynamicMesh* mesh = nullptr;
    eDynamicModelTemplate* model = nullptr;
    gcEntityTemplate* tmpl = nullptr;
    std::unique_ptr<gcEntityAttack> attack;
    std::vector<gcEntity*> attackers;
    std::vector<gcEntity*> entities;
    std::vector<std::unique_ptr<gcEntityAttackState>> states;
    unsigned int guid = 1;

    template <class T> T* Add(T* object)
    {
        object->SetGUID(cGUID(0xBA7, guid++));
        cManager::Add(object);
        object->AddFlags(cObject::kFlagLoaded);
        return object;
    }

    Arena()
    {
        eDynamicModel::InstallColliderAccess();
        surface = Add(static_cast<eSurface*>(gcSurface::New(&pool, nullptr)));
        surfaces = Add(new (&pool) eSurfaceSet(nullptr));
        surfaces->m_surfaces.SetSize(1, cHandleT<eSurface>());
        surfaces->m_surfaces[0] = cHandleT<eSurface>(surface);
        mesh = Add(new (&pool) eDynamicMesh(nullptr));
        mesh->m_fRadius = 1.0f;
        mesh->m_nodes.SetSize(1, eDynamicMeshNode{});
        mesh->m_nodes[0].m_localFrame = mOCS::Identity();
        mesh->m_nodes[0].m_nParent = -1;
        mesh->m_collisionShapes.SetSize(1);
        auto* ball = new (&pool) eSphereShape(mesh);
        ball->SetRadius(0.5f);
        ball->m_localFrame = mOCS::Identity();
        mesh->m_collisionShapes[0] = ball;
        model = Add(new (&pool) eDynamicModelTemplate(nullptr));
        model->m_mesh = cHandleT<eDynamicMesh>(mesh);
        model->Reset(&pool, false);
        tmpl = Add(new (&pool) gcEntityTemplate(nullptr));
        tmpl->m_geomTemplate = cHandleT<eGeomTemplate>(model);

        attack = std::make_unique<gcEntityAttack>(nullptr);
        attack->m_windowStart = 0;
        attack->m_windowEnd = 600;
        attack->m_hitSpheres.SetSize(kSpheres);
        for (int i = 0; i < kSpheres; ++i) {
            auto* sphere = new (&pool) gcEntityAttackHelper(attack.get());
            sphere->m_fRadius = 0.1f;
            attack->m_hitSpheres[i] = sphere;
        }

        // A 10 x 10 grid 6 units apart; the victim stands 1 unit along +x, in the way of sphere 0.
        for (int i = 0; i < kAttackers; ++i) {
            const mVec3 at(6.0f * static_cast<float>(i % 10), 6.0f * static_cast<float>(i / 10), 0.0f);
            gcEntity* attacker = Entity(at);
            Entity(mVec3(at.x + 1.0f, at.y, 0.0f));
            attackers.push_back(attacker);
            auto state = std::make_unique<gcEntityAttackState>();
            state->m_pCurrentAttack = attack.get();
            for (int s = 0; s < kSpheres; ++s) {
                const float a = 2.0f * mPI * static_cast<float>(s) / static_cast<float>(kSpheres);
                state->m_nodePositions[s].Set(at.x + kSweep * std::cos(a), at.y + kSweep * std::sin(a), 0.0f);
            }
            states.push_back(std::move(state));
        }
    }

    ~Arena()
    {
        for (auto it = entities.rbegin(); it != entities.rend(); ++it) {
            cManager::Remove(*it);
            delete *it;
        }
        attack.reset();
        for (cObject* object : std::initializer_list<cObject*>{tmpl, model, mesh, surfaces, surface}) {
            cManager::Remove(object);
            delete object;
        }
    }

    gcEntity* Entity(const mVec3& at)
    {
        auto* e = Add(new (&pool) gcEntity(nullptr));
        e->SetTemplate(tmpl);
        e->Reset(&pool, false);
        mOCS frame = mOCS::Identity();
        frame.origin = at;
        e->GetModel().ApplyLocalToWorld(frame);
        e->AddToWorld(&world);
        e->GetModel().SetGeomFlagsOnOff(eGeom::kGeomActive | eGeom::kGeomCollidable, 0);
        e->GetModel().m_surfaceSet = cHandleT<eSurfaceSet>(surfaces);
        e->GetModel().Update(1);
        entities.push_back(e);
        return e;
    }
};

void BM_AttackQueryCollisions(benchmark::State& state)
{
    Arena arena;
    long hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < kAttackers; ++i) {
            gcEntityAttackState& attack = *arena.states[i];
            for (cBase*& hit : attack.m_pHitEntities) {
                hit = nullptr;
            }
            attack.QueryCollisions(arena.attackers[i], 60);
            hits += attack.m_pHitEntities[0] != nullptr ? 1 : 0;
        }
    }
    // Seconds per frame over seconds per iteration, inverted: the mean iteration's share of a frame.
    state.counters["frame_share"] = benchmark::Counter(
        kFrameMs / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["hits_per_frame"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AttackQueryCollisions)->Unit(benchmark::kMicrosecond);

// The peer: the same 800 sweeps as bare sphere casts, each ignoring its attacker.
void BM_BareSphereCasts(benchmark::State& state)
{
    Arena arena;
    long hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < kAttackers; ++i) {
            eDynamicModel& model = arena.attackers[i]->GetModel();
            const mVec3 end = model.GetLocalToWorld().origin;
            for (int s = 0; s < kSpheres; ++s) {
                eSphereCast cast(0xFFFFFFFFu, arena.states[i]->m_nodePositions[s], end, 0.1f);
                cast.AddIgnoreGeom(&model);
                hits += cast.Intersect(model.m_pWorld, model.m_pRoom) ? 1 : 0;
            }
        }
    }
    // Seconds per frame over seconds per iteration, inverted: the mean iteration's share of a frame.
    state.counters["frame_share"] = benchmark::Counter(
        kFrameMs / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["hits_per_frame"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BareSphereCasts)->Unit(benchmark::kMicrosecond);

} // namespace
