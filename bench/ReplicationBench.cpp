// Update-mode replication passes over regions of growing size (as many triggers as timers), with
// the state unchanged from pass to pass (every block is written, found equal and taken back to one
// bit) and changed in every pass (the timer block goes out), against the peer: a plain CRC-32 of
// the bytes one pass writes. Each pass advances the update count past the blocks' interval.

#include "core/files/cCRC.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cGroup.h"
#include "game/core/content/gcTimer.h"
#include "game/core/content/gcTrigger.h"
#include "game/core/gcRegion.h"
#include "game/core/gcReplicationVisitor.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct BenchRegion
{
    explicit BenchRegion(int n)
    {
        region = static_cast<gcRegion*>(gcRegion::New(&pool, nullptr));
        int count = 0;
        cGroup** groups = region->GetGroups(&count);
        for (int i = 0; i < n; ++i) {
            groups[4]->CreateObject(gcTrigger::Type(), cGUID(4, i + 1), &pool, false, true);
            auto* timer =
                static_cast<gcTimer*>(groups[5]->CreateObject(gcTimer::Type(), cGUID(5, i + 1), &pool, false, true));
            timer->duration = 600 + i;
            timer->elapsed = 3 * i;
            timers.push_back(timer);
        }
    }
    ~BenchRegion() { delete region; }

    // One update pass; the bits written.
    int Pass(std::vector<unsigned char>& buffer, bool force = false)
    {
        cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
        gcReplicationVisitor visitor(gcReplicationVisitor::kModeUpdateWrite);
        visitor.SetMemCardStream(&out);
        visitor.m_nConnectionSlot = 0;
        visitor.m_bForce = force;
        region->Replicate(&visitor);
        gcReplicationGroup::s_nUpdateCount = static_cast<unsigned short>(gcReplicationGroup::s_nUpdateCount + 30);
        return out.GetPosition();
    }

    cDynamicMemPool pool{"ReplicationBench", 0x400000, 0};
    gcRegion* region = nullptr;
    std::vector<gcTimer*> timers;
};

void Update(benchmark::State& state, bool changed)
{
    BenchRegion bench(static_cast<int>(state.range(0)));
    std::vector<unsigned char> buffer(64 * 1024);
    const int fullBits = bench.Pass(buffer, true);
    // Spend the repeats, so that an unchanged pass is the steady state.
    for (int i = 0; i < 4; ++i) {
        bench.Pass(buffer);
    }
    int flip = 0;
    int bits = 0;
    for (auto _ : state) {
        if (changed) {
            bench.timers[0]->duration = 600 + (flip ^= 1);
        }
        bits = bench.Pass(buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["bits"] = bits;
    state.SetBytesProcessed(state.iterations() * ((fullBits + 7) / 8));
}

void Unchanged(benchmark::State& state)
{
    Update(state, false);
}
void Changed(benchmark::State& state)
{
    Update(state, true);
}

void PlainCRC(benchmark::State& state)
{
    BenchRegion bench(static_cast<int>(state.range(0)));
    std::vector<unsigned char> buffer(64 * 1024);
    const int bytes = (bench.Pass(buffer, true) + 7) / 8;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cCRC::CalcBytes(buffer.data(), static_cast<std::size_t>(bytes)));
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

} // namespace

BENCHMARK(Unchanged)->RangeMultiplier(4)->Range(16, 1024);
BENCHMARK(Changed)->RangeMultiplier(4)->Range(16, 1024);
BENCHMARK(PlainCRC)->RangeMultiplier(4)->Range(16, 1024);
