// Particle systems, each reported as the per cent of a 16.7 ms frame one run takes ("frame_pct" = 100 x time /
// 16.7 ms; the library prints it as an inverted rate, with a trailing "s"): no library does the same work, so the
// frame every effect shares is the peer.
// - One system's static update and its quads (FillVertChunk) for sets of 1,000 and 16,000 particles: sparks
//   that fall, spin, fade and are refilled as they die, drawn facing the camera.
// - 100 instances of one shared template (200 particles): the set advanced once, drawn by every instance.

#include "bench/BenchDisplayListHook.h"
#include "core/memory/cMemPool.h"
#include "core/objects/eConfigBase.h"
#include "engine/model/eParticleSystem.h"
#include "engine/model/eParticleSystemTemplate.h"
#include "engine/render/video/eDynamicVertChunk.h"
#include "engine/render/video/eIVideoRegisterInit.h"
#include "engine/render/video/eVideo.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eCameraBins.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
// One frame's step: 10 ticks.
constexpr int kStep = 10;

void FramePercent(benchmark::State& state)
{
    state.counters["frame_pct"] = benchmark::Counter(
        kFrameSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The engine's dynamic display lists, started once for the program.
eIVideoRegisterInit* DisplayLists()
{
    static eConfigBase s_config(nullptr);
    s_config.m_displayListCapacity = 0x80000;
    eIVideoRegisterInit* hook = DisplayListHook();
    return hook != nullptr && hook->Initialize() ? hook : nullptr;
}

// Sparks: launched in all directions, falling, spinning, shrinking, fading out, two-second lives with a spread,
// every death refilled at the next update.
void Sparks(eParticleSystemTemplate* t, int count, bool shared)
{
    t->m_nMaxParticles = count;
    t->m_bSharedSimulation = shared;
    t->m_nEmissionRate = 0;
    t->m_lifetime = 1200;
    t->m_fLifetimeTolerance = 50.0f;
    t->m_emissionBox.Set(1.0f, 1.0f, 1.0f);
    t->m_fGravityScale = 0.5f;
    t->m_fStartSpeed = 3.0f;
    t->m_fEndSpeed = 0.5f;
    t->m_fSpeedTolerance = 20.0f;
    t->m_fMaxSpeed = 6.0f;
    t->m_bRandomStartAngle = true;
    t->m_fSpinRate = 180.0f;
    t->m_startColor = eColor(0xFFFFE0A0u);
    t->m_endColor = eColor(0x40FF4000u);
    t->m_fStartSize = 0.3f;
    t->m_fEndSize = 0.05f;
    t->m_fadeOutTime = 300;
    t->Reset(nullptr, false);
}

struct Scene
{
    cDynamicMemPool pool{"ParticleBench", 0x1000000, 0};
    eIVideoRegisterInit* lists = DisplayLists();
    eCamera camera;
    eDrawInfo info{};

    Scene()
    {
        eParticleSystemTemplate::Type();
        eParticleSystem::Type();
        info.m_pCamera = &camera;
        info.m_fOpacity = 1.0f;
    }
    eParticleSystem* Make(const eParticleSystemTemplate* t)
    {
        eGeom* geom = nullptr;
        eGeomTemplate::CreateAndResetInstance(&pool, nullptr, t, &geom);
        return dcast<eParticleSystem*>(geom);
    }
};

void BM_UpdateAndFill(benchmark::State& state)
{
    Scene scene;
    if (scene.lists == nullptr) {
        state.SkipWithError("no display lists");
        return;
    }
    auto* t = new (&scene.pool) eParticleSystemTemplate(nullptr);
    Sparks(t, static_cast<int>(state.range(0)), false);
    eParticleSystem* system = scene.Make(t);
    // Past the first lives: the set is full and dying and refilling at its steady rate.
    for (int i = 0; i < 200; ++i) {
        system->Update(kStep);
    }
    for (auto _ : state) {
        system->Update(kStep);
        eDynamicVertChunk chunk;
        const bool drawn =
            system->FillVertChunk(&chunk, scene.info, t, &system->m_particles, &system->m_info, eColor(0xFFFFFFFFu));
        benchmark::DoNotOptimize(drawn);
        scene.lists->Flip();
    }
    state.counters["particles"] = system->m_info.m_nCount;
    FramePercent(state);
    delete system;
    delete t;
}
BENCHMARK(BM_UpdateAndFill)->Arg(1000)->Arg(16000)->Unit(benchmark::kMicrosecond);

void BM_SharedTemplate100(benchmark::State& state)
{
    Scene scene;
    if (scene.lists == nullptr) {
        state.SkipWithError("no display lists");
        return;
    }
    auto* t = new (&scene.pool) eParticleSystemTemplate(nullptr);
    Sparks(t, 200, true);
    std::vector<eParticleSystem*> systems;
    for (int i = 0; i < 100; ++i) {
        eParticleSystem* system = scene.Make(t);
        mOCS frame = mOCS::Identity();
        frame.origin.Set(static_cast<float>(i % 10) * 4.0f, static_cast<float>(i / 10) * 4.0f, 0.0f);
        system->ApplyLocalToWorld(frame);
        systems.push_back(system);
    }
    for (int i = 0; i < 200; ++i) {
        ++eVideo::s_nCurFrame;
        systems[0]->Update(kStep);
    }
    for (auto _ : state) {
        ++eVideo::s_nCurFrame;
        for (eParticleSystem* system : systems) {
            system->Update(kStep);
        }
        for (eParticleSystem* system : systems) {
            eDynamicVertChunk chunk;
            const bool drawn = system->FillVertChunk(&chunk, scene.info, t, system->GetParticles(),
                                                     system->GetUpdateInfo(), eColor(0xFFFFFFFFu));
            benchmark::DoNotOptimize(drawn);
        }
        scene.lists->Flip();
    }
    state.counters["quads"] = 100.0 * t->m_sharedInfo.m_nCount;
    FramePercent(state);
    for (eParticleSystem* system : systems) {
        delete system;
    }
    delete t;
}
BENCHMARK(BM_SharedTemplate100)->Unit(benchmark::kMicrosecond);

} // namespace
