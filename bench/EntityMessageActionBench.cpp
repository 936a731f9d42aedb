// The message statement over 1,000 entities: each equipped entity is sent one message at once (delivery 0) with
// two arguments, the statement preparing the receiving frame itself; the peer calls gcEntity::Send on each
// entity with the same parameters and stack data prepared once, as code that sends messages directly does.
// Each entity's primary controller's first machine runs the message's handler. "frame_share" is the mean
// time over a 16.7 ms frame.

#include "core/memory/cMemPool.h"
#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/actions/gcDoEntitySendMessage.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/tests/support/EntityActionFighter.h"
#include "game/script/tests/support/EntityActionScene.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr double kFrameMs = 16.7;
constexpr int kEntities = 1000;

void FrameShare(benchmark::State& state)
{
    state.counters["frame_share"] = benchmark::Counter(
        kFrameMs / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["entities"] = kEntities;
}

// 1,000 fighters in the map, switched off (the active table holds 1,000), and a message statement to the
// running event's initiator with two arguments.
struct Crowd
{
    EntityActionScene scene{0x4000000};
    EntityActionFighter fighter{scene};
    cDynamicMemPool pool{"EntityMessageActionBench", 0x10000, 0};
    std::vector<gcEntity*> entities;
    gcDoEntitySendMessage* action = nullptr;

    Crowd()
    {
        fighter.recording = false;
        for (int i = 0; i < kEntities; ++i) {
            entities.push_back(
                fighter.Place(scene.GetMap(), EntityActionScene::At(static_cast<float>(i), 0, 0), false));
        }
        action = static_cast<gcDoEntitySendMessage*>(gcDoEntitySendMessage::New(&pool, nullptr));
        action->message.m_record.fixedEntry = fighter.Message(1);
        for (int i = 0; i < 2; ++i) {
            auto* value = static_cast<gcValNumber*>(gcValNumber::New(&pool, action));
            value->SetValue(static_cast<float>(i + 1));
            action->arguments[i] = value;
        }
    }
    ~Crowd() { delete action; }
};

void BM_SendMessageStatement(benchmark::State& state)
{
    Crowd crowd;
    float sum = 0.0f;
    for (auto _ : state) {
        EntityActionScene::Run run;
        for (gcEntity* e : crowd.entities) {
            run.params.pObject[0] = e;
            sum += crowd.action->Evaluate();
        }
    }
    benchmark::DoNotOptimize(sum);
    FrameShare(state);
}
BENCHMARK(BM_SendMessageStatement)->Unit(benchmark::kMicrosecond);

void BM_DirectSend(benchmark::State& state)
{
    Crowd crowd;
    const gcEntity::EntryRef message = crowd.fighter.Message(1);
    float sum = 0.0f;
    for (auto _ : state) {
        gcEventParams params;
        gcEventStackData data;
        data.fArg[0] = 1.0f;
        data.fArg[1] = 2.0f;
        for (gcEntity* e : crowd.entities) {
            params.pObject[1] = e;
            sum += e->Send(true, gcEntity::kStateMachineFirst, message, params, data);
        }
    }
    benchmark::DoNotOptimize(sum);
    FrameShare(state);
}
BENCHMARK(BM_DirectSend)->Unit(benchmark::kMicrosecond);

} // namespace
