// gcTimer::UpdateAll over a full list of 200 running timers, with empty events and with one
// statement in every event, against a plain C++ peer: 200 counters advanced in a loop that calls
// a function through a pointer where the timer raises "OnUpdated". The time of one pass over
// 16.7 ms is its share of a frame.

#include "core/memory/cMemPool.h"
#include "game/core/content/gcTimer.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

// A statement that counts its runs (id 744 is free in the program).
class bCount : public gcAction
{
    SNOW_TYPE(bCount)
public:
    explicit bCount(cBase* owner) : gcAction(owner) {}
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override
    {
        ++s_count;
        return 1.0f;
    }
    static int s_count;
};
SNOW_DEFINE_TYPE(bCount, gcAction, 744)
int bCount::s_count = 0;

namespace {

constexpr int kTimers = gcTimer::kMaxActiveTimers;

void UpdateAll(benchmark::State& state, bool statements)
{
    gcEvent::s_nEnableEvents = 1;
    cDynamicMemPool pool("TimerBench", 0x100000, 0);
    std::vector<std::unique_ptr<gcTimer>> timers;
    for (int i = 0; i < kTimers; ++i) {
        auto* timer = static_cast<gcTimer*>(gcTimer::New(&pool, nullptr));
        timer->duration = 600;
        timer->nFlags = gcTimer::kRepeat;
        if (statements) {
            for (gcEvent* e : {&timer->OnStarted, &timer->OnUpdated, &timer->OnStopped, &timer->OnCompleted}) {
                e->GetStatements().Append(new bCount(e));
            }
        }
        timer->Activate(true, true);
        timers.emplace_back(timer);
    }
    for (auto _ : state) {
        gcTimer::UpdateAll(10);
    }
    benchmark::DoNotOptimize(bCount::s_count);
    state.SetItemsProcessed(state.iterations() * kTimers);
    timers.clear();
}

void BM_TimerUpdateAll_EmptyEvents(benchmark::State& state)
{
    UpdateAll(state, false);
}
BENCHMARK(BM_TimerUpdateAll_EmptyEvents);

void BM_TimerUpdateAll_OneStatement(benchmark::State& state)
{
    UpdateAll(state, true);
}
BENCHMARK(BM_TimerUpdateAll_OneStatement);

// The peer: the same counting in plain C++.
struct PlainTimer
{
    int elapsed = 0;
    int duration = 600;
    bool running = true;
};

void Noted(PlainTimer*, float, float)
{
    ++bCount::s_count;
}

void BM_PlainCounters(benchmark::State& state)
{
    std::vector<PlainTimer> timers(kTimers);
    void (*volatile hook)(PlainTimer*, float, float) = &Noted;
    for (auto _ : state) {
        for (PlainTimer& t : timers) {
            if (!t.running) {
                continue;
            }
            t.elapsed += 10;
            if (t.elapsed <= t.duration) {
                hook(&t, static_cast<float>(t.elapsed) * (1.0f / 600.0f),
                     static_cast<float>(t.duration) * (1.0f / 600.0f));
            } else {
                t.elapsed = 0;
                hook(&t, 0.0f, static_cast<float>(t.duration) * (1.0f / 600.0f));
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTimers);
}
BENCHMARK(BM_PlainCounters);

} // namespace
