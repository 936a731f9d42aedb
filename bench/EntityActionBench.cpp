// Entity actions in a frame. The activation statement by category mask over 1,000 placed entities in the map
// and its two regions, half of them matching, switching them on with no fade; the peer is a bare loop over the
// same groups that tests the same bits and calls the same two entity operations. Then 100 spawns at a map point
// and their deletion; the peer creates, places, switches on and releases the same entities through the
// template directly. "frame_share" is the mean time over a 16.7 ms frame.

#include "core/objects/cGroup.h"
#include "engine/world/navigation/ePoint.h"
#include "game/core/gcMap.h"
#include "game/core/gcRegion.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/actions/gcDoEntityActivate.h"
#include "game/script/actions/gcDoEntitySpawn.h"
#include "game/script/tests/support/EntityActionScene.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr double kFrameMs = 16.7;
constexpr int kPlaced = 1000;
constexpr int kSpawns = 100;
constexpr unsigned int kMatching = 0x1;

void FrameShare(benchmark::State& state)
{
    state.counters["frame_share"] = benchmark::Counter(
        kFrameMs / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// 400 entities in the map and 300 in each region, every other one matching; all off at first.
struct Crowd
{
    EntityActionScene scene{0x4000000};
    cDynamicMemPool pool{"EntityActionBench", 0x10000, 0};
    gcDoEntityActivate* action = nullptr;

    Crowd()
    {
        cFactory* factories[] = {scene.GetMap(), scene.GetRegion(0), scene.GetRegion(1)};
        const int counts[] = {400, 300, 300};
        int n = 0;
        for (int f = 0; f < 3; ++f) {
            for (int i = 0; i < counts[f]; ++i, ++n) {
                scene.Place(factories[f], scene.GetPropTemplate(), EntityActionScene::At(static_cast<float>(n), 0, 0),
                            (n & 1) == 0 ? kMatching : 0x2, false);
            }
        }
        action = static_cast<gcDoEntityActivate*>(gcDoEntityActivate::New(&pool, nullptr));
        action->nCategoryMask = kMatching;
        action->nOperation = gcDoEntityActivate::kActivate;
    }
    ~Crowd() { delete action; }
};

void BM_ActivateByCategories(benchmark::State& state)
{
    Crowd crowd;
    for (auto _ : state) {
        benchmark::DoNotOptimize(crowd.action->Evaluate());
    }
    FrameShare(state);
    state.counters["entities"] = kPlaced;
}
BENCHMARK(BM_ActivateByCategories)->Unit(benchmark::kMicrosecond);

void BM_BareLoopByCategories(benchmark::State& state)
{
    Crowd crowd;
    gcMap* map = gcMap::Get();
    for (auto _ : state) {
        int count = 0;
        cFactory** regions = map->GetContainedFactories(&count);
        cFactory* factories[] = {map, regions[0], regions[1]};
        for (cFactory* factory : factories) {
            cGroup* group = factory->FindGroup(gcEntity::Type());
            cObject* first = group->GetFirstObject();
            for (cObject* object = first; object != nullptr;) {
                auto* e = static_cast<gcEntity*>(object);
                if ((e->GetDataWord() & kMatching) != 0 && e->IsLocallyControlled()) {
                    e->Activate(true);
                    e->FadeIn(0, true);
                }
                object = object->GetNextInGroup() != first ? object->GetNextInGroup() : nullptr;
            }
        }
        benchmark::ClobberMemory();
    }
    FrameShare(state);
    state.counters["entities"] = kPlaced;
}
BENCHMARK(BM_BareLoopByCategories)->Unit(benchmark::kMicrosecond);

struct Spawner
{
    EntityActionScene scene;
    cDynamicMemPool pool{"EntityActionBench", 0x10000, 0};
    ePoint* point = nullptr;
    gcDoEntitySpawn* action = nullptr;

    Spawner()
    {
        point = scene.AddPoint(EntityActionScene::At(3, 4, 0, 30.0f));
        action = static_cast<gcDoEntitySpawn*>(gcDoEntitySpawn::New(&pool, nullptr));
        action->entityTemplate.hObject = cHandle(scene.GetPropTemplate());
        action->nPlacement = gcDoEntitySpawn::kPlaceAtPoint;
        action->spawnPoint.m_record.hObject = cHandle(point);
    }
    ~Spawner() { delete action; }
};

void BM_SpawnAndDelete(benchmark::State& state)
{
    Spawner spawner;
    int spawned = 0;
    for (auto _ : state) {
        EntityActionScene::Run run;
        spawned = 0;
        for (int i = 0; i < kSpawns; ++i) {
            spawned += spawner.action->Evaluate() != 0.0f ? 1 : 0;
        }
        spawner.scene.FreeDynamic();
    }
    FrameShare(state);
    state.counters["spawned"] = spawned;
}
BENCHMARK(BM_SpawnAndDelete)->Unit(benchmark::kMicrosecond);

void BM_TemplateCreateAndRelease(benchmark::State& state)
{
    Spawner spawner;
    gcEntityTemplate* tmpl = spawner.scene.GetPropTemplate();
    std::vector<gcEntity*> made;
    made.reserve(kSpawns);
    for (auto _ : state) {
        for (int i = 0; i < kSpawns; ++i) {
            gcEntity* e = tmpl->CreateDynamicInstance(cGUID(), -1, -1, cHandleT<eGeomTemplate>());
            if (e != nullptr) {
                e->FadeIn(0, true);
                e->SnapTo(spawner.point->GetFrame(), false);
                e->Activate(true);
                made.push_back(e);
            }
        }
        for (gcEntity* e : made) {
            gcEntityTemplate::FreeDynamicInstance(e);
        }
        made.clear();
    }
    FrameShare(state);
    state.counters["spawned"] = kSpawns;
}
BENCHMARK(BM_TemplateCreateAndRelease)->Unit(benchmark::kMicrosecond);

} // namespace
