// Frame-local vertex chunks: a one-quad chunk begun, written and closed in the frame's display list (a bump of
// the buffer's pointer and a cache store), against the same 128-byte block taken from and returned to glibc
// malloc, the peer that a chunk's pre-sized buffer replaces.

#include "bench/BenchDisplayListHook.h"
#include "core/objects/eConfigBase.h"
#include "engine/render/video/eDisplayList.h"
#include "engine/render/video/eDynamicVertChunk.h"
#include "engine/render/video/eIVideoRegisterInit.h"
#include "engine/render/video/eVideo.h"
#include "math/mVec3.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

namespace {

void WriteQuad(eDynamicVertChunk& chunk, float k)
{
    chunk.AddVertex(-k, 0.0f, -k, 0xFFFFFFFFu, 0.0f, 1.0f);
    chunk.AddVertex(k, 0.0f, -k, 0xFFFFFFFFu, 1.0f, 1.0f);
    chunk.AddVertex(k, 0.0f, k, 0xFFFFFFFFu, 1.0f, 0.0f);
    chunk.AddVertex(-k, 0.0f, k, 0xFFFFFFFFu, 0.0f, 0.0f);
}

void BM_ChunkQuad(benchmark::State& state)
{
    eConfigBase config(nullptr);
    config.m_displayListCapacity = 20000;
    eIVideoRegisterInit* hook = DisplayListHook();
    if (hook == nullptr || !hook->Initialize()) {
        state.SkipWithError("no display lists");
        return;
    }
    float k = 1.0f;
    for (auto _ : state) {
        eDynamicVertChunk chunk;
        if (!chunk.BeginQuads(1, 0.0f, mVec3(0.0f, 0.0f, 0.0f))) {
            // A full buffer: the flips of two frames empty it again.
            hook->Flip();
            hook->Flip();
            continue;
        }
        WriteQuad(chunk, k);
        chunk.End(nullptr);
        benchmark::DoNotOptimize(chunk.m_pBlock);
        k += 1.0f;
    }
    state.SetItemsProcessed(state.iterations());
    hook->Uninitialize();
}
BENCHMARK(BM_ChunkQuad);

void BM_MallocQuad(benchmark::State& state)
{
    float k = 1.0f;
    for (auto _ : state) {
        auto* block = static_cast<unsigned char*>(std::malloc(128));
        eDynamicVertChunk chunk;
        chunk.m_pCursor = block + 4;
        WriteQuad(chunk, k);
        benchmark::DoNotOptimize(block);
        std::free(block);
        k += 1.0f;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MallocQuad);

} // namespace
