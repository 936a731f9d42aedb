// Entity values over a crowd: 1,000 equipped entities each evaluate a variable, a time-since counter and the
// heading of their velocity per frame, through the script values in a run whose initiator is the entity; the peer
// reads the same arrays and works out the same heading directly, with the set and entry it knows beforehand.
// "frame_share" is the mean time over a 16.7 ms frame.

#include "core/memory/cMemPool.h"
#include "game/core/gcMap.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/tests/support/EntityActionScene.h"
#include "game/script/tests/support/EntityValueScene.h"
#include "game/script/values/gcValEntityVariable.h"
#include "game/script/values/gcValEntityVelocity.h"
#include "math/mMath.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kFrameMs = 16.7;
constexpr int kEntities = 1000;

// sum is the last frame's total of the three numbers: the two benchmarks give the same.
void FrameShare(benchmark::State& state, float sum)
{
    state.counters["sum"] = sum;
    state.counters["frame_share"] = benchmark::Counter(
        kFrameMs / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["entities"] = kEntities;
}

struct Crowd
{
    EntityActionScene scene{0x4000000};
    cDynamicMemPool pool{"EntityValueBench", 0x10000, 0};
    EntityValueScene::Keys keys;
    std::unique_ptr<EntityValueScene> values;
    std::vector<gcEntity*> entities;
    gcValEntityVariable* variable = nullptr;
    gcValEntityTimeSince* counter = nullptr;
    gcValEntityVelocity* heading = nullptr;

    Crowd()
    {
        gcEnumeration** slots[] = {&keys.numbers, &keys.clocks, &keys.moves, &keys.arms, &keys.links, &keys.crowd};
        for (unsigned int i = 0; i < 6; ++i) {
            auto* e = static_cast<gcEnumeration*>(
                scene.GetMap()->CreateObject(gcEnumeration::Type(), cGUID(0xBE7C4, i + 1), false, 0, false));
            e->AddFlags(cObject::kFlagLoaded);
            e->nFlags = gcEnumeration::kFlagIndexed;
            e->nCount = 3;
            *slots[i] = e;
        }
        values = std::make_unique<EntityValueScene>(scene, keys);
        entities.reserve(kEntities);
        for (int i = 0; i < kEntities; ++i) {
            // Away from the water room, each moving its own way.
            gcEntity* e = values->Place(EntityActionScene::At(100.0f + static_cast<float>(i), 0.0f, 0.0f));
            const float angle = static_cast<float>(i) * 0.01f;
            e->GetCommonControllerState()->m_velocity = mVec3(std::cos(angle), std::sin(angle), 0.5f);
            e->GetTimers()[0][1] = cTimeValue(i);
            entities.push_back(e);
        }
        variable = static_cast<gcValEntityVariable*>(gcValEntityVariable::New(&pool, nullptr));
        variable->variable.m_record.fixedEntry = keys.numbers->Get(1);
        counter = static_cast<gcValEntityTimeSince*>(gcValEntityTimeSince::New(&pool, nullptr));
        counter->counter.m_record.fixedEntry = keys.clocks->Get(1);
        heading = static_cast<gcValEntityVelocity*>(gcValEntityVelocity::New(&pool, nullptr));
        heading->nForm = gcValEntityVelocity::kHeading;
    }
    ~Crowd()
    {
        delete variable;
        delete counter;
        delete heading;
    }
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;
};

void BM_EntityValues(benchmark::State& state)
{
    Crowd crowd;
    EntityActionScene::Run run;
    float sum = 0.0f;
    for (auto _ : state) {
        sum = 0.0f;
        for (gcEntity* e : crowd.entities) {
            run.params.pObject[0] = e;
            sum += crowd.variable->Evaluate() + crowd.counter->Evaluate() + crowd.heading->Evaluate();
        }
        benchmark::DoNotOptimize(sum);
    }
    FrameShare(state, sum);
}
BENCHMARK(BM_EntityValues)->Unit(benchmark::kMicrosecond);

void BM_DirectReads(benchmark::State& state)
{
    Crowd crowd;
    float sum = 0.0f;
    for (auto _ : state) {
        sum = 0.0f;
        for (gcEntity* e : crowd.entities) {
            mVec3 v;
            e->GetVelocity(&v);
            v.Normalize();
            sum += e->GetVariables()[0][1] + e->GetTimers()[0][1].GetSeconds() + v.GetH();
        }
        benchmark::DoNotOptimize(sum);
    }
    FrameShare(state, sum);
}
BENCHMARK(BM_DirectReads)->Unit(benchmark::kMicrosecond);

} // namespace
