// The loop over entity populations in a frame: gcDoEntityForEach over 1,000 active entities with an empty body, over
// the whole active list and with screen selection (each entity projected through viewport 0's camera and tested
// against a drag rectangle that holds them all); the peer is a bare loop over the active list that touches each
// entity. "frame_share" is the mean time over a 16.7 ms frame.

#include "engine/platform/input/eInputMouse.h"
#include "engine/render/material/eMaterial.h"
#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/actions/gcDoEntityForEach.h"
#include "game/script/tests/support/EntityActionScene.h"

#include <benchmark/benchmark.h>

namespace {

constexpr double kFrameMs = 16.7;
constexpr int kEntities = 1000;
constexpr int kOther = 7;

void FrameShare(benchmark::State& state)
{
    state.counters["frame_share"] = benchmark::Counter(
        kFrameMs / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// 1,000 active props in rows ahead of viewport 0's camera, narrow enough that the nearest row's ends stay in view.
struct Crowd
{
    EntityActionScene scene{0x4000000};
    cDynamicMemPool pool{"EntityLoopBench", 0x10000, 0};
    gcDoEntityForEach* loop = nullptr;

    explicit Crowd(int screen)
    {
        for (int i = 0; i < kEntities; ++i) {
            scene.Place(scene.GetMap(), scene.GetPropTemplate(),
                        EntityActionScene::At(0.5f * static_cast<float>(i % 40) - 10.0f,
                                              20.0f + static_cast<float>(i / 40), 0.0f),
                        0);
        }
        loop = static_cast<gcDoEntityForEach*>(gcDoEntityForEach::New(&pool, nullptr));
        loop->nSelection = kOther;
        loop->nScreenSelection = screen;
        if (screen != 0) {
            eInputMouse::BeginDrag(mVec2(-1.0e6f, -1.0e6f), eColor(0xFFFFFFFFu), cHandleT<eMaterial>());
            eInputMouse::UpdateDrag(mVec2(1.0e6f, 1.0e6f));
        }
    }
    ~Crowd()
    {
        eInputMouse::EndDrag();
        delete loop;
    }
};

void BM_ForEachActive(benchmark::State& state)
{
    Crowd crowd(0);
    EntityActionScene::Run run;
    for (auto _ : state) {
        benchmark::DoNotOptimize(crowd.loop->Evaluate());
    }
    FrameShare(state);
}
BENCHMARK(BM_ForEachActive);

void BM_ForEachOnScreen(benchmark::State& state)
{
    Crowd crowd(1);
    EntityActionScene::Run run;
    const int before = gcDoEntityForEach::s_nVisited;
    crowd.loop->Evaluate();
    if (gcDoEntityForEach::s_nVisited - before != kEntities) {
        state.SkipWithError("not every entity projects inside the drag");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(crowd.loop->Evaluate());
    }
    FrameShare(state);
}
BENCHMARK(BM_ForEachOnScreen);

void BM_BareLoopOverActiveList(benchmark::State& state)
{
    Crowd crowd(0);
    for (auto _ : state) {
        for (int i = 0; i < gcEntity::s_nActiveEntities; ++i) {
            gcEntity* entity = gcEntity::s_pActiveEntities[i];
            benchmark::DoNotOptimize(entity);
        }
        benchmark::ClobberMemory();
    }
    FrameShare(state);
}
BENCHMARK(BM_BareLoopOverActiveList);

} // namespace
