// One frame of controller movement: 1,000 active entities, each moved by a controller through
// UpdateLocalToWorld and ApplyMovement (turning, timed-move check, trigger query, velocity) among 64
// box triggers. The peer in the same run tests the same segments against every volume by brute force
// (two point-in-box tests and a slab test each): what the movement step adds around the trigger test
// is the difference. "frame_share" is the mean time over a 16.7 ms frame.

#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/world/scene/eWorld.h"
#include "game/core/content/gcTrigger.h"
#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "tools/testsupport/BoxSegmentOracle.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr double kFrameMs = 16.7;
constexpr int kEntities = 1000;
constexpr int kTriggers = 64;
constexpr cTimeValue kDt = 10;
// Entities wander inside this square, the triggers lie in it.
constexpr float kArea = 200.0f;

// Per entity: its walking step per move.
std::vector<mVec3> s_steps;

} // namespace

// Outside the anonymous namespace: the type macros define members the type table reaches by id.
// Walks its entity along a fixed step, turning back at the area's edge.
class bMoveController : public gcEntityController
{
    SNOW_TYPE(bMoveController)
public:
    explicit bMoveController(cBase* owner) : gcEntityController(owner) {}
    void AssignCopy(const cBase*) override {}
    void Move(cTimeValue dt) override
    {
        mOCS frame;
        UpdateLocalToWorld(dt, &frame, nullptr);
        mVec3& step = s_steps[static_cast<std::size_t>(m_nIndex)];
        mVec3 next(frame.origin.x + step.x, frame.origin.y + step.y, frame.origin.z);
        if (std::fabs(next.x) > kArea * 0.5f || std::fabs(next.y) > kArea * 0.5f) {
            step.Set(-step.x, -step.y, 0.0f);
            next.Set(frame.origin.x + step.x, frame.origin.y + step.y, frame.origin.z);
        }
        frame.origin = next;
        ApplyMovement(dt, &frame);
    }
    int m_nIndex = 0;
};

class bMoveTemplate : public gcEntityControllerTemplate
{
    SNOW_TYPE(bMoveTemplate)
public:
    explicit bMoveTemplate(cBase* owner) : gcEntityControllerTemplate(owner)
    {
        m_nTemplateFlags = kFlagQueriesTriggers;
    }
    void AssignCopy(const cBase* source) override { CopyBase(*static_cast<const bMoveTemplate*>(source)); }
    const cType* GetInstanceType() const override { return bMoveController::Type(); }
};

SNOW_DEFINE_TYPE(bMoveController, gcEntityController, 698)
SNOW_DEFINE_TYPE(bMoveTemplate, gcEntityControllerTemplate, 699)

namespace {

using Box = tOracleBox;

// The triggers, the template and the entities, built once per benchmark with the same seed.
struct Scene
{
    cDynamicMemPool pool{"EntityMoveBench", 0x4000000, 0};
    eWorld world;
    gcMap map{nullptr};
    gcEntityTemplate* tmpl = nullptr;
    std::vector<gcTrigger*> triggers;
    std::vector<Box> boxes;
    std::vector<gcEntity*> entities;
    std::vector<mVec3> starts;

    Scene()
    {
        map.SetWorld(&world);
        std::mt19937 rng(80);
        std::uniform_real_distribution<float> coord(-kArea * 0.5f, kArea * 0.5f);
        std::uniform_real_distribution<float> extent(2.0f, 12.0f);
        std::uniform_real_distribution<float> speed(-0.5f, 0.5f);
        for (int i = 0; i < kTriggers; ++i) {
            auto* t = static_cast<gcTrigger*>(gcTrigger::New(&pool, nullptr));
            const Box b{mVec3(coord(rng), coord(rng), 0.0f), mVec3(extent(rng), extent(rng), 4.0f)};
            t->nActivator = gcTrigger::kActivatorObject;
            t->volume.m_nShape = eVolume::kBox;
            t->volume.m_size.Set(2 * b.half.x, 2 * b.half.y, 2 * b.half.z);
            t->volume.m_fRadius = std::sqrt(b.half.Dot(b.half));
            mOCS frame = mOCS::Identity();
            frame.origin = b.centre;
            t->volume.m_localToWorld = frame;
            t->Activate(true);
            triggers.push_back(t);
            boxes.push_back(b);
        }
        tmpl = new (&pool) gcEntityTemplate(nullptr);
        cManager::Add(tmpl);
        tmpl->m_controllerTemplates.SetSize(1);
        tmpl->m_controllerTemplates[0] = new (&pool) bMoveTemplate(tmpl);
        s_steps.clear();
        for (int i = 0; i < kEntities; ++i) {
            auto* e = new (&pool) gcEntity(nullptr);
            e->SetTemplate(tmpl);
            e->Reset(&pool, false);
            mOCS at = mOCS::Identity();
            at.origin.Set(coord(rng), coord(rng), 0.0f);
            e->GetModel().ApplyLocalToWorld(at);
            e->AddToWorld(&world);
            e->Activate(true);
            static_cast<bMoveController*>(e->GetPrimaryController())->m_nIndex = i;
            entities.push_back(e);
            starts.push_back(at.origin);
            s_steps.emplace_back(speed(rng), speed(rng), 0.0f);
        }
    }
    ~Scene()
    {
        for (gcEntity* e : entities) {
            e->Activate(false);
        }
        gcEntity::RemoveAllInactive();
        for (gcEntity* e : entities) {
            delete e;
        }
        for (gcTrigger* t : triggers) {
            delete t;
        }
        cManager::Remove(tmpl);
        delete tmpl;
    }
};

void BM_EntityMoveAmongTriggers(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        for (gcEntity* e : scene.entities) {
            e->Move(kDt);
        }
    }
    // Seconds per frame over seconds per iteration, inverted: the mean iteration's share of a frame.
    state.counters["frame_share"] = benchmark::Counter(
        kFrameMs / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EntityMoveAmongTriggers)->Unit(benchmark::kMicrosecond);

// The peer: the same walk of the same segments, each tested against all 64 boxes.
void BM_BruteForceSegmentsVsEveryVolume(benchmark::State& state)
{
    Scene scene;
    std::vector<mVec3> positions = scene.starts;
    std::vector<mVec3> steps = s_steps;
    int touched = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < positions.size(); ++i) {
            mVec3& step = steps[i];
            const mVec3 from = positions[i];
            mVec3 to(from.x + step.x, from.y + step.y, from.z);
            if (std::fabs(to.x) > kArea * 0.5f || std::fabs(to.y) > kArea * 0.5f) {
                step.Set(-step.x, -step.y, 0.0f);
                to.Set(from.x + step.x, from.y + step.y, from.z);
            }
            for (const Box& b : scene.boxes) {
                const bool f = OracleInside(b, from);
                const bool t = OracleInside(b, to);
                touched += (f || t || OracleCrosses(b, from, to)) ? 1 : 0;
            }
            positions[i] = to;
        }
        benchmark::DoNotOptimize(touched);
    }
    state.counters["frame_share"] = benchmark::Counter(
        kFrameMs / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BruteForceSegmentsVsEveryVolume)->Unit(benchmark::kMicrosecond);

} // namespace
