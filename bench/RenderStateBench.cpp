// Render-state setter throughput over the recording back-end: a material's worth of state set with the
// values already cached (the cache's cost alone), with values that change every time (cache plus the
// commands), and the same commands sent straight to the back-end without the cache.

#include "engine/render/texture/eTexture.h"
#include "engine/render/video/eVideoPlatform.h"
#include "platform/gx/GXControl.h"

#include <benchmark/benchmark.h>

namespace {

// A texture that brings only a 64 by 64 texture object without image data. Apply ignores camera
// and world and hands the object to SetTevStages, so SetTextures can be measured without loading
// an asset.
class BenchTexture : public eTexture
{
public:
    BenchTexture() { GXInitTexObj(&m_obj, nullptr, 64, 64, GX_TF_RGBA8, GX_REPEAT, GX_REPEAT, GX_FALSE); }
    void Apply(int stage, const eCamera*, const eWorld*) const override
    {
        eVideoPlatform::SetTevStages(stage, &m_obj, true);
    }
    void AssignCopy(const cBase*) override {}
    // Mutable because the const Apply passes its address as a pointer to non-const.
    mutable GXTexObj m_obj;
};

// The state one material applies.
void ApplyMaterial(int i, const eTexture* t0, const eTexture* t1)
{
    // Bit 0 of i flips on each step and bit 1 on every second one. Going from 1 to 2 changes both,
    // from 2 to 3 only bit 0, so the depth and lighting values below stay the same on half of the
    // steps.
    eVideoPlatform::SetAlphaBlendEnable((i & 1) != 0);
    eVideoPlatform::SetBlendMode(static_cast<eMaterial::eBlendMode>(i & 3));
    eVideoPlatform::SetZMode(true, (i & 2) != 0, GX_LEQUAL);
    eVideoPlatform::SetAlphaRef((i & 1) != 0, static_cast<unsigned char>(i));
    eVideoPlatform::SetCullMode((i & 1) != 0 ? GX_CULL_BACK : GX_CULL_NONE, false);
    eVideoPlatform::EnableLighting((i & 2) != 0);
    // Only the low 24 bits vary; the top byte is already full, so a large i can't alter it.
    eVideoPlatform::SetMaterialColor(eColor(0xFF000000u | static_cast<unsigned>(i)));
    eVideoPlatform::SetVertexFormat((i & 1) != 0 ? eVideoPlatform::kVertexFormatDynamic
                                                 : eVideoPlatform::kVertexFormatWorld);
    eVideoPlatform::SetTextures((i & 1) != 0 ? t0 : t1, nullptr, nullptr, nullptr);
}

// The back-end is reset before the cache, so whatever ResetState sends reaches a fresh back-end
// with logging already chosen.
void Prepare(bool logging)
{
    platform::gx::Reset();
    platform::gx::SetLogging(logging);
    eVideoPlatform::ResetState();
}

void BM_MaterialStateCached(benchmark::State& state)
{
    Prepare(state.range(0) != 0);
    BenchTexture t0;
    BenchTexture t1;
    // Fills the cache before timing starts, so the calls in the loop repeat values already set.
    ApplyMaterial(1, &t0, &t1);
    for (auto _ : state) {
        ApplyMaterial(1, &t0, &t1);
    }
    // ApplyMaterial calls nine setters, and one item is one setter. A change there needs the same
    // change in all three material benchmarks.
    state.SetItemsProcessed(state.iterations() * 9);
    platform::gx::Reset();
}
BENCHMARK(BM_MaterialStateCached)->Arg(0)->Arg(1)->ArgName("logging");

void BM_MaterialStateChanged(benchmark::State& state)
{
    Prepare(state.range(0) != 0);
    BenchTexture t0;
    BenchTexture t1;
    int i = 0;
    for (auto _ : state) {
        ApplyMaterial(++i, &t0, &t1);
        // Empties the log at 1024, 2048 and so on, which keeps it from growing with the iteration
        // count. The clearing is timed, but spread over 1024 passes.
        if (state.range(0) != 0 && (i & 1023) == 0) {
            platform::gx::ClearLog();
        }
    }
    state.SetItemsProcessed(state.iterations() * 9);
    platform::gx::Reset();
}
BENCHMARK(BM_MaterialStateChanged)->Arg(0)->Arg(1)->ArgName("logging");

// The commands a changed material sends, straight to the back-end.
void BM_MaterialStateDirect(benchmark::State& state)
{
    Prepare(false);
    GXTexObj tex;
    GXInitTexObj(&tex, nullptr, 64, 64, GX_TF_RGBA8, GX_REPEAT, GX_REPEAT, GX_FALSE);
    int i = 0;
    for (auto _ : state) {
        ++i;
        GXSetBlendMode((i & 1) != 0 ? GX_BM_BLEND : GX_BM_NONE, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
        GXSetZMode((i & 2) != 0, GX_LEQUAL, GX_TRUE);
        GXSetAlphaCompare(GX_GEQUAL, static_cast<std::uint8_t>(i), GX_AOP_AND, GX_ALWAYS, 255);
        // Depth is compared after texturing, so pixels rejected by the alpha test don't write
        // depth.
        GXSetZCompLoc(GX_FALSE);
        GXSetCullMode((i & 1) != 0 ? GX_CULL_BACK : GX_CULL_NONE);
        GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_VTX, GX_SRC_REG, GX_LIGHT0, GX_DF_NONE, GX_AF_NONE);
        GXSetChanMatColor(GX_COLOR0A0, GXColor{static_cast<std::uint8_t>(i), 0, 0, 255});
        // Drops earlier vertex attributes, leaving just the three enabled next.
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
        GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
        GXLoadTexObj(&tex, GX_TEXMAP0);
        GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
        GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
        GXSetNumTevStages(1);
        GXSetNumTexGens(1);
    }
    // Still nine items, though the loop makes seventeen calls, so the rate compares per material
    // with the cached versions.
    state.SetItemsProcessed(state.iterations() * 9);
    platform::gx::Reset();
}
BENCHMARK(BM_MaterialStateDirect);

// One setter alone: the comparison every cached call pays.
void BM_SetMaterialColor(benchmark::State& state)
{
    Prepare(false);
    const bool changing = state.range(0) != 0;
    unsigned int c = 0xFF000000;
    for (auto _ : state) {
        if (changing) {
            // Unsigned, so running past 0xFFFFFFFF wraps to 0 and still differs from the previous
            // colour.
            ++c;
        }
        eVideoPlatform::SetMaterialColor(eColor(c));
    }
    state.SetItemsProcessed(state.iterations());
    platform::gx::Reset();
}
BENCHMARK(BM_SetMaterialColor)->Arg(0)->Arg(1)->ArgName("changed");

} // namespace
