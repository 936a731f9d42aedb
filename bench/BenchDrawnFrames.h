#pragma once
// What the drawing benchmarks share: display lists opened for the graphics stand-in without its pixel model or
// call log, a timed loop of frames that empties the lists after each, and the count of the engine's own
// allocations over frames run apart from that loop. Includes BenchAllocations.h: include it in exactly one file of
// a benchmark program.

#include "core/memory/cMemPool.h"
#include "core/objects/eConfigBase.h"
#include "engine/render/material/eMaterial.h"
#include "engine/render/video/eIVideoRegisterInit.h"
#include "platform/gx/GXControl.h"

#include "bench/BenchAllocations.h"
#include "bench/BenchUIDraw.h"

#include <benchmark/benchmark.h>

#include <chrono>

// The display lists for one benchmark run; closed and the stand-in reset when it goes.
class BenchDisplayLists
{
public:
    // capacity: the most vertices the display-list pool holds.
    explicit BenchDisplayLists(unsigned int capacity) : m_config(nullptr)
    {
        m_config.m_displayListCapacity = capacity;
        m_pHook = DisplayListHook();
        m_bOpen = m_pHook != nullptr && m_pHook->Initialize();
        // The console draws the list on its graphics processor: the host's pixel model and call log stay out.
        platform::gx::SetRasterizing(false);
        platform::gx::SetLogging(false);
    }
    ~BenchDisplayLists()
    {
        if (m_bOpen) {
            m_pHook->Uninitialize();
        }
        platform::gx::Reset();
    }
    BenchDisplayLists(const BenchDisplayLists&) = delete;
    BenchDisplayLists& operator=(const BenchDisplayLists&) = delete;

    bool Ok() const { return m_bOpen; }
    // Two flips empty the list a frame filled; the next frame applies its material afresh.
    void EndFrame()
    {
        m_pHook->Flip();
        m_pHook->Flip();
        eMaterial::s_pLastMaterial = nullptr;
    }

private:
    eConfigBase m_config;
    eIVideoRegisterInit* m_pHook = nullptr;
    bool m_bOpen = false;
};

// Runs frame once per iteration, the lists emptied after each, and reports "frame_share_pct" (one frame over a
// 16.7 ms frame, in percent) and "allocations" (host and platform-heap allocations and growth of pool, per frame).
template <class Frame>
void TimeDrawnFrames(benchmark::State& state, cDynamicMemPool& pool, BenchDisplayLists& lists, Frame frame)
{
    const unsigned int used = pool.GetAllocator()->GetUsedSize();
    const unsigned long long before = BenchAllocations();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        frame();
        lists.EndFrame();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const unsigned long long allocations =
        BenchAllocations() - before + (pool.GetAllocator()->GetUsedSize() != used ? 1 : 0);
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["frame_share_pct"] = 100.0 * elapsed.count() / static_cast<double>(state.iterations()) / 0.0167;
}

// The engine's own allocations (platform heaps and growth of pool) over two hundred frames run apart from the
// benchmark library's loop. Host allocations are left out: the graphics stand-in keeps host-side records of what
// it is sent and grows them now and then.
template <class Frame>
unsigned long long EngineDrawAllocations(cDynamicMemPool& pool, BenchDisplayLists& lists, Frame frame)
{
    const unsigned int used = pool.GetAllocator()->GetUsedSize();
    const unsigned long long before = BenchAllocations() - g_benchHostAllocations.load();
    for (int i = 0; i < 200; ++i) {
        frame();
        lists.EndFrame();
    }
    return BenchAllocations() - g_benchHostAllocations.load() - before +
           (pool.GetAllocator()->GetUsedSize() != used ? 1 : 0);
}
