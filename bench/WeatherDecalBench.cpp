// Weather and decals, each reported against the peer every frame has: the per cent of a 16.7 ms frame one run
// takes ("frame_pct" = 100 x time / 16.7 ms; the library prints it as an inverted rate, with a trailing "s").
// - A weather system's frame with one snow effect of 1,999 particles, all in view: the wind and the particles'
//   update, the cull into a draw list and the draw of 1,999 quads through the recording back-end with logging
//   and rasterising off. The particles are still (no fall, no wind) so that all stay in view frame after frame.
// - A decal system's frame with 500 decals over 16 materials: the ageing, the cull (16 records) and the 16
//   batches drawn.

#include "bench/BenchDisplayListHook.h"
#include "core/objects/cManager.h"
#include "core/objects/eConfigBase.h"
#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/video/eIVideoRegisterInit.h"
#include "engine/render/video/eVideo.h"
#include "engine/render/video/eVideoPlatform.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/effects/eDecalSystem.h"
#include "engine/world/effects/eWeatherEffect.h"
#include "engine/world/effects/eWeatherEffectTemplate.h"
#include "engine/world/effects/eWeatherSystem.h"
#include "engine/world/scene/eCameraBins.h"
#include "math/mFrustum.h"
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

class bWeatherMtl : public eWeatherEffectMtl
{
public:
    bWeatherMtl() : eWeatherEffectMtl(nullptr) {}
    void AssignCopy(const cBase*) override {}
    void Apply(const eCamera*, const eWorld*) const override {}
    void Unapply() const override {}
    void ApplyDynamic(const eCamera&, const mOCS& frame, float, float, float, float, float) const override
    {
        eVideoPlatform::SetLocalToWorld(frame, mVec3(1.0f, 1.0f, 1.0f));
    }
};

class bDecalMtl : public eParticleSystemMtl
{
public:
    bDecalMtl() : eParticleSystemMtl(nullptr) {}
    void AssignCopy(const cBase*) override {}
    void Apply(const eCamera*, const eWorld*) const override {}
    void Unapply() const override {}
    void ApplyDynamic(const eCamera&, const mOCS& frame, float, float) const override
    {
        eVideoPlatform::SetLocalToWorld(frame, mVec3(1.0f, 1.0f, 1.0f));
    }
};

// Display lists for the draws, with the recording back-end doing as little as it can.
class Drawing
{
public:
    Drawing() : m_config(nullptr)
    {
        m_config.m_displayListCapacity = 400000;
        m_hook = DisplayListHook();
        m_ok = m_hook != nullptr && m_hook->Initialize();
        platform::gx::SetLogging(false);
        platform::gx::SetRasterizing(false);
    }
    ~Drawing()
    {
        platform::gx::SetRasterizing(true);
        platform::gx::SetLogging(true);
        if (m_ok) {
            m_hook->Uninitialize();
        }
    }
    bool Ok() const { return m_ok; }
    // Two frames on, the display-list buffer is free again.
    void Frame()
    {
        m_hook->Flip();
        m_hook->Flip();
    }

private:
    eConfigBase m_config;
    eIVideoRegisterInit* m_hook = nullptr;
    bool m_ok = false;
};

void BM_WeatherFrame(benchmark::State& state)
{
    Drawing drawing;
    if (!drawing.Ok()) {
        state.SkipWithError("no display lists");
        return;
    }
    auto material = std::make_unique<bWeatherMtl>();
    auto snow = std::make_unique<eWeatherEffectTemplate>(nullptr);
    cManager::Add(material.get());
    cManager::Add(snow.get());
    snow->m_material = cHandleT<eMaterial>(material.get());
    snow->m_nParticleCount = eWeatherEffectTemplate::kMaxParticles;
    snow->m_fRange = 30.0f;
    snow->m_fFallSpeed = 0.0f;
    auto weather = std::make_unique<eWeatherSystem>(nullptr);
    weather->m_effectTemplates.SetSize(1, cHandleT<eGeomTemplate>(snow.get()));
    weather->m_nGustPeriod = 600;
    weather->m_fStrength = 0.0f;
    weather->Reset(nullptr, false);
    auto* effect = static_cast<eWeatherEffect*>(weather->m_effectGeoms[0]);
    eCamera camera;
    camera.Reset();
    mOCS frame = mOCS::Identity();
    frame.SetHP(30.0f, -15.0f);
    camera.SetCameraToWorld(frame, true);
    // Every particle between 5 and 25 units ahead, a little off the view's axis.
    for (int i = 0; i < effect->m_particles.GetSize(); ++i) {
        mVec3 p;
        p.AddScaled(frame.forward, 5.0f + 20.0f * static_cast<float>(i) / 1999.0f, frame.right,
                    0.5f * static_cast<float>(i % 7 - 3));
        p.AddScaled(frame.up, 0.5f * static_cast<float>(i % 5 - 2));
        effect->m_particles[i].m_position = p;
    }
    mFrustum frustum;
    auto storage = std::make_unique<std::optional<eCameraBins>>();
    unsigned int cullId = 0;
    int visible = 0;
    for (auto _ : state) {
        weather->Update(cTimeValue(10));
        eCameraBins& bins = storage->emplace(0xFF, nullptr);
        effect->Cull(++cullId, camera, frustum, &bins, 0, 0, nullptr, 1.0f);
        effect->Draw(bins.GetDrawInfo(0));
        state.PauseTiming();
        drawing.Frame();
        state.ResumeTiming();
    }
    static eWeatherEffect::Visible list[eWeatherEffectTemplate::kMaxParticles];
    visible = effect->GatherVisible(camera.m_cameraToWorld, list, eWeatherEffectTemplate::kMaxParticles, nullptr);
    state.counters["visible"] = visible;
    FramePercent(state);
    eMaterial::Flip();
}
BENCHMARK(BM_WeatherFrame);

void BM_DecalFrame(benchmark::State& state)
{
    Drawing drawing;
    if (!drawing.Ok()) {
        state.SkipWithError("no display lists");
        return;
    }
    std::vector<std::unique_ptr<bDecalMtl>> materials;
    for (int i = 0; i < eDecalSystem::kMaxLists; ++i) {
        materials.push_back(std::make_unique<bDecalMtl>());
        cManager::Add(materials.back().get());
    }
    auto decals = std::make_unique<eDecalSystem>(nullptr);
    eCamera camera;
    camera.Reset();
    mFrustum frustum;
    auto storage = std::make_unique<std::optional<eCameraBins>>();
    unsigned int cullId = 0;
    int records = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A full ring at every frame: what expires is replaced outside the timing.
        while (decals->m_nLiveCount < eDecalSystem::kMaxDecals) {
            mOCS frame = mOCS::Identity();
            frame.origin.Set(static_cast<float>(decals->m_nLiveCount), 0.0f, 0.0f);
            decals->SpawnDecal(frame, 1.0f, true, 0.0f,
                               cHandleT<eMaterial>(materials[decals->m_nLiveCount % materials.size()].get()));
        }
        drawing.Frame();
        state.ResumeTiming();
        decals->Update(cTimeValue(10));
        eCameraBins& bins = storage->emplace(0xFF, nullptr);
        decals->Cull(++cullId, camera, frustum, &bins, 0, 0, nullptr, 1.0f);
        for (int i = 0; i < bins.GetCount(); ++i) {
            decals->Draw(bins.GetDrawInfo(i));
        }
        records = bins.GetCount();
    }
    state.counters["records"] = records;
    FramePercent(state);
    eMaterial::Flip();
}
BENCHMARK(BM_DecalFrame);

} // namespace
