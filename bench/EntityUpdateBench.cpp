// One frame of entity updates: UpdateAll over 1,000 active entities, each with a dynamic model, a movement
// controller that ticks and a set of running timers. The peer is a bare loop updating the same models directly
// in the same run: what the entity passes add is the difference. "frame_share" is the mean time over a 16.7 ms
// frame.

#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/model/eDynamicModel.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/templates/gcEntityTemplate.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr double kFrameMs = 16.7;
constexpr int kEntities = 1000;
constexpr cTimeValue kDt = 10;

class bController : public gcEntityController
{
    SNOW_TYPE(bController)
public:
    explicit bController(cBase* owner) : gcEntityController(owner) {}
    void AssignCopy(const cBase*) override {}
    void Move(cTimeValue dt) override { HandleNextAnimation(dt); }
};

class bControllerTemplate : public gcEntityControllerTemplate
{
    SNOW_TYPE(bControllerTemplate)
public:
    explicit bControllerTemplate(cBase* owner) : gcEntityControllerTemplate(owner) {}
    void AssignCopy(const cBase* source) override { CopyBase(*static_cast<const bControllerTemplate*>(source)); }
    const cType* GetInstanceType() const override { return bController::Type(); }
};

SNOW_DEFINE_TYPE(bController, gcEntityController, 668)
SNOW_DEFINE_TYPE(bControllerTemplate, gcEntityControllerTemplate, 667)

// The template, its model's template and the entities, built once per benchmark.
struct World
{
    cDynamicMemPool pool{"EntityBench", 0x4000000, 0};
    eDynamicModelTemplate* model = nullptr;
    gcEntityTemplate* tmpl = nullptr;
    std::vector<gcEntity*> entities;

    World()
    {
        model = new (&pool) eDynamicModelTemplate(nullptr);
        cManager::Add(model);
        tmpl = new (&pool) gcEntityTemplate(nullptr);
        cManager::Add(tmpl);
        tmpl->m_geomTemplate = cHandleT<eGeomTemplate>(model);
        tmpl->m_controllerTemplates.SetSize(1);
        tmpl->m_controllerTemplates[0] = new (&pool) bControllerTemplate(tmpl);
    }
    ~World()
    {
        for (gcEntity* e : entities) {
            e->Activate(false);
        }
        gcEntity::RemoveAllInactive();
        for (gcEntity* e : entities) {
            delete e;
        }
        cManager::Remove(tmpl);
        delete tmpl;
        cManager::Remove(model);
        delete model;
    }

    void MakeEntities()
    {
        for (int i = 0; i < kEntities; ++i) {
            auto* e = new (&pool) gcEntity(nullptr);
            e->SetTemplate(tmpl);
            e->Reset(&pool, false);
            // Timers that run for the whole benchmark.
            e->GetTimers().SetSize(1, cArray<cTimeValue>());
            e->GetTimers()[0].SetSize(4, cTimeValue(0x7FFFFFF));
            e->AddToWorld(nullptr);
            e->Activate(true);
            entities.push_back(e);
        }
    }
};

void BM_EntityUpdateAll(benchmark::State& state)
{
    World world;
    world.MakeEntities();
    for (auto _ : state) {
        gcEntity::UpdateAll(kDt);
    }
    // Seconds per frame over seconds per iteration, inverted: the mean iteration's share of a frame.
    state.counters["frame_share"] = benchmark::Counter(
        kFrameMs / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["entities"] = static_cast<double>(gcEntity::s_nActiveEntities);
}
BENCHMARK(BM_EntityUpdateAll)->Unit(benchmark::kMicrosecond);

// The peer: the same 1,000 models updated in a plain loop, without the entity passes.
void BM_BareModelUpdate(benchmark::State& state)
{
    World world;
    std::vector<eDynamicModel*> models;
    for (int i = 0; i < kEntities; ++i) {
        auto* m = new (&world.pool) eDynamicModel(nullptr);
        m->SetTemplate(cHandleT<eGeomTemplate>(world.model), true);
        models.push_back(m);
    }
    for (auto _ : state) {
        for (eDynamicModel* m : models) {
            m->Update(kDt);
        }
    }
    // Seconds per frame over seconds per iteration, inverted: the mean iteration's share of a frame.
    state.counters["frame_share"] = benchmark::Counter(
        kFrameMs / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    for (eDynamicModel* m : models) {
        delete m;
    }
}
BENCHMARK(BM_BareModelUpdate)->Unit(benchmark::kMicrosecond);

} // namespace
