#pragma once
// What the interface benchmarks share for drawing without a pixel model: a sprite material that sets no state,
// the display lists brought up for a benchmark (the hook whose flips empty the list a frame filled), a font of one
// page whose space and lower-case letters advance 8, and the frame loop that measures a frame's share of 16.7 ms.

#include "core/memory/cMemPool.h"
#include "core/objects/eConfigBase.h"
#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/text/eFont.h"
#include "engine/render/video/eIVideoRegisterInit.h"
#include "engine/render/video/eVideo.h"
#include "platform/gx/GXControl.h"

#include <benchmark/benchmark.h>

#include <chrono>

#include <cstring>
#include <vector>

class BenchMtl : public eSpriteMtl
{
public:
    BenchMtl() : eSpriteMtl(nullptr) {}
    void AssignCopy(const cBase*) override {}
    void Apply(const eCamera*, const eWorld*) const override {}
    void Unapply() const override {}
    void ApplyDynamic(const eCamera&, const mOCS&, eColor, float) const override {}
};

inline eIVideoRegisterInit* DisplayListHook()
{
    eIVideoRegisterInit* head = eVideo::s_pRegisterInit;
    eIVideoRegisterInit* hook = head;
    do {
        if (std::strcmp(hook->GetName(), "eDisplayListInit") == 0) {
            return hook;
        }
        hook = hook->next;
    } while (hook != head);
    return nullptr;
}

// The display lists of one benchmark, with room for capacity vertices, drawn to the graphics stand-in without its
// pixel model or call log; taken down (and the stand-in reset) at the end. Skips the benchmark when they cannot
// come up.
class BenchDisplayLists
{
public:
    BenchDisplayLists(benchmark::State& state, int capacity = 400000) : m_config(nullptr)
    {
        m_config.m_displayListCapacity = capacity;
        m_pHook = DisplayListHook();
        if (m_pHook == nullptr || !m_pHook->Initialize()) {
            m_pHook = nullptr;
            state.SkipWithError("no display lists");
            return;
        }
        // The console draws on its graphics processor: the host's pixel model and call log stay out.
        platform::gx::SetRasterizing(false);
        platform::gx::SetLogging(false);
    }
    ~BenchDisplayLists()
    {
        if (m_pHook != nullptr) {
            m_pHook->Uninitialize();
            platform::gx::Reset();
        }
    }
    BenchDisplayLists(const BenchDisplayLists&) = delete;
    BenchDisplayLists& operator=(const BenchDisplayLists&) = delete;

    bool Ready() const { return m_pHook != nullptr; }
    // Two flips empty the display list the frame filled; the next frame applies its material again.
    void EndFrame()
    {
        m_pHook->Flip();
        m_pHook->Flip();
        eMaterial::s_pLastMaterial = nullptr;
    }

private:
    eConfigBase m_config;
    eIVideoRegisterInit* m_pHook = nullptr;
};

constexpr double kBenchFrameSeconds = 0.0167;

// Runs frame once to warm up, then in the benchmark library's loop, each ended by lists.EndFrame(). Sets
// "frame_share_pct" (one frame over 16.7 ms, in percent) and "allocations" per frame (what allocations() counts,
// plus one when pool grew).
template <class Allocations, class Frame>
void BenchUIFrames(benchmark::State& state, BenchDisplayLists& lists, cMemPool& pool, Allocations allocations,
                   Frame frame)
{
    frame();
    lists.EndFrame();
    const unsigned int used = pool.GetAllocator()->GetUsedSize();
    const unsigned long long before = allocations();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        frame();
        lists.EndFrame();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const unsigned long long counted = allocations() - before + (pool.GetAllocator()->GetUsedSize() != used ? 1 : 0);
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(counted), benchmark::Counter::kAvgIterations);
    state.counters["frame_share_pct"] =
        100.0 * elapsed.count() / static_cast<double>(state.iterations()) / kBenchFrameSeconds;
}

// What allocations() counts, plus one when pool grew, over two hundred frames run apart from the benchmark
// library's loop.
template <class Allocations, class Frame>
unsigned long long BenchUIFrameAllocations(BenchDisplayLists& lists, cMemPool& pool, Allocations allocations,
                                           Frame frame)
{
    const unsigned int used = pool.GetAllocator()->GetUsedSize();
    const unsigned long long before = allocations();
    for (int i = 0; i < 200; ++i) {
        frame();
        lists.EndFrame();
    }
    return allocations() - before + (pool.GetAllocator()->GetUsedSize() != used ? 1 : 0);
}

// Fills font with one page drawn with material.
inline void MakeBenchFont(eFont& font, eMaterial& material)
{
    font.m_pageMaterials.SetSize(1, cHandleT<eMaterial>(cHandle(&material)));
    std::vector<char16_t> codes = {u' '};
    for (char16_t c = u'a'; c <= u'z'; ++c) {
        codes.push_back(c);
    }
    font.m_chars.SetSize(static_cast<int>(codes.size()), eFontCharKern{});
    for (int i = 0; i < font.m_chars.GetSize(); ++i) {
        font.m_chars[i] = eFontCharKern{codes[static_cast<std::size_t>(i)], 0, 0, 8, 12, 0, 1, 8, 0, 0};
    }
    font.Reset(nullptr, false);
}
