// Camera effects and the water filter, each reported against the peer every frame has: the per cent of a 16.7 ms
// frame one run takes ("frame_pct" = 100 x time / 16.7 ms; the library prints it as an inverted rate, with a
// trailing "s").
// - The water filter: its 697-vertex grid alone, and the whole filter (grid, one 640-quad chunk, two draws)
//   through the recording back-end with logging and rasterising off.
// - The cull of all twelve effect sources of a camera (four permanent effects and eight slots, two layers each,
//   motion-weighted) into a fresh draw list with the camera's bin camera.

#include "bench/BenchDisplayListHook.h"
#include "core/objects/cManager.h"
#include "core/objects/eConfigBase.h"
#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/texture/eRenderTarget.h"
#include "engine/render/texture/eTextureFilter.h"
#include "engine/render/video/eIVideoRegisterInit.h"
#include "engine/render/video/eVideo.h"
#include "engine/render/video/eVideoPlatform.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/camera/eCameraEffect.h"
#include "engine/world/scene/eCameraBins.h"
#include "platform/gx/GXControl.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

void FramePercent(benchmark::State& state)
{
    state.counters["frame_pct"] = benchmark::Counter(
        kFrameSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

class bEffectMtl : public eParticleSystemMtl
{
public:
    bEffectMtl() : eParticleSystemMtl(nullptr) {}
    void AssignCopy(const cBase*) override {}
    void Apply(const eCamera*, const eWorld*) const override { eVideoPlatform::SetBlendMode(m_blendMode); }
    void Unapply() const override {}
    void ApplyDynamic(const eCamera&, const mOCS& frame, float, float) const override
    {
        eVideoPlatform::SetLocalToWorld(frame, mVec3(1.0f, 1.0f, 1.0f));
    }
};

class bSpriteMtl : public eSpriteMtl
{
public:
    bSpriteMtl() : eSpriteMtl(nullptr) {}
    void AssignCopy(const cBase*) override {}
    void Apply(const eCamera*, const eWorld*) const override {}
    void Unapply() const override {}
    void ApplyDynamic(const eCamera&, const mOCS&, eColor colour, float) const override
    {
        eVideoPlatform::SetMaterialColor(colour);
    }
};

eCamera MovedCamera()
{
    eCamera camera;
    mOCS frame = mOCS::Identity();
    frame.SetHP(30.0f, -15.0f);
    frame.origin.Set(12.0f, -7.0f, 9.0f);
    camera.SetCameraToWorld(frame, true);
    camera.m_velocity.Set(3.0f, 1.0f, 0.0f);
    camera.m_fAngularSpeed = 10.0f;
    return camera;
}

void BM_WaterGrid(benchmark::State& state)
{
    const eCamera camera = MovedCamera();
    eWaterFilter water(nullptr);
    eVideo::s_engineTime = cTimeValue(1234);
    static eWaterFilter::Grid grid;
    for (auto _ : state) {
        water.BuildGrid(camera, grid);
        benchmark::DoNotOptimize(grid[8][20].u);
    }
    FramePercent(state);
    state.SetItemsProcessed(state.iterations() * (eWaterFilter::kSpokes + 1) * eWaterFilter::kRings);
}
BENCHMARK(BM_WaterGrid);

void BM_WaterFilter(benchmark::State& state)
{
    eConfigBase config(nullptr);
    config.m_displayListCapacity = 400000;
    eIVideoRegisterInit* hook = DisplayListHook();
    if (hook == nullptr || !hook->Initialize()) {
        state.SkipWithError("no display lists");
        return;
    }
    platform::gx::SetLogging(false);
    platform::gx::SetRasterizing(false);
    const eCamera camera = MovedCamera();
    // A target without back-end data: the draws go to the frame, selection costs nothing.
    auto target = std::make_unique<eRenderTarget>(nullptr);
    target->m_nWidth = 128;
    target->m_nHeight = 128;
    auto surface = std::make_unique<bEffectMtl>();
    auto overlay = std::make_unique<bEffectMtl>();
    overlay->m_blendMode = eMaterial::kBlendModeAdditive;
    cManager::Add(target.get());
    cManager::Add(surface.get());
    cManager::Add(overlay.get());
    eWaterFilter water(nullptr);
    water.m_surface = cHandleT<eMaterial>(surface.get());
    water.m_overlay = cHandleT<eMaterial>(overlay.get());
    int drawn = 0;
    for (auto _ : state) {
        water.Apply(cHandleT<eTexture>(target.get()), &camera, nullptr);
        // Two frames on, the display-list buffer is free again.
        if (++drawn % 8 == 0) {
            hook->Flip();
            hook->Flip();
        }
    }
    FramePercent(state);
    eMaterial::Flip();
    platform::gx::SetRasterizing(true);
    platform::gx::SetLogging(true);
    hook->Uninitialize();
}
BENCHMARK(BM_WaterFilter);

void BM_EffectCull(benchmark::State& state)
{
    std::vector<std::unique_ptr<cBase>> keep;
    auto plain = std::make_unique<bSpriteMtl>();
    auto additive = std::make_unique<bSpriteMtl>();
    additive->m_blendMode = eMaterial::kBlendModeAdditive;
    cManager::Add(plain.get());
    cManager::Add(additive.get());
    eCamera camera = MovedCamera();
    std::vector<std::unique_ptr<eCameraEffect>> effects;
    for (int i = 0; i < eCameraEffectMgr::kPermanentCount + eCameraEffectMgr::kSlotCount; ++i) {
        auto effect = std::make_unique<eCameraEffect>(nullptr);
        effect->m_bMotionWeighted = true;
        effect->m_fMinWeight = 0.25f;
        effect->m_layers.SetSize(2);
        for (int l = 0; l < 2; ++l) {
            auto* layer = static_cast<eCameraEffectLayer*>(eCameraEffectLayer::New(nullptr, effect.get()));
            layer->m_nLayer = 3 + l;
            layer->m_material = cHandleT<eMaterial>(l == 0 ? static_cast<eMaterial*>(plain.get()) : additive.get());
            effect->m_layers[l] = layer;
        }
        cManager::Add(effect.get());
        const cHandleT<eCameraEffect> handle(effect.get());
        if (i < eCameraEffectMgr::kPermanentCount) {
            camera.m_effects.m_permanent[i] = handle;
        } else {
            camera.m_effects.EnableEffect(i - eCameraEffectMgr::kPermanentCount, true, 0, handle);
            camera.m_effects.m_slots[i - eCameraEffectMgr::kPermanentCount].m_fWeight = 0.75f;
        }
        effects.push_back(std::move(effect));
    }
    auto storage = std::make_unique<std::optional<eCameraBins>>();
    int records = 0;
    for (auto _ : state) {
        eCameraBins& bins = storage->emplace(0x81, nullptr);
        bins.AddBinCamera(camera);
        camera.m_effects.Cull(0, camera, &bins);
        records = bins.GetCount();
        benchmark::DoNotOptimize(bins.GetDrawInfo(0).m_nIntensity);
    }
    state.counters["records"] = records;
    FramePercent(state);
}
BENCHMARK(BM_EffectCull);

} // namespace
