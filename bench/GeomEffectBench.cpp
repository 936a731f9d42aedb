// The strip effects, each reported against the peer every frame has: the per cent of a 16.7 ms frame one update
// plus draw takes ("frame_pct" = 100 x time / 16.7 ms; the library prints it as an inverted rate, with a trailing
// "s"). The draws go through the recording back-end with logging and rasterising off.
// - A default trail (8 segments, 3 subdivisions) moving on a circle: 56 strip vertices a frame.
// - A default wake (10 segments of 20, 2 steps) moving on a circle, its probes hitting a floor plane through the
//   ray cast's stand-in.
// - Curves of 10 and 409 points a span to a moving target: 100 and 4090 strip vertices a frame.

#include "bench/BenchDisplayListHook.h"
#include "core/objects/eConfigBase.h"
#include "engine/collision/queries/eRayCast.h"
#include "engine/model/effects/eGeomCurve.h"
#include "engine/model/effects/eGeomTrail.h"
#include "engine/model/effects/eGeomWake.h"
#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/video/eDisplayList.h"
#include "engine/render/video/eIVideoRegisterInit.h"
#include "engine/render/video/eVideo.h"
#include "engine/render/video/eVideoPlatform.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/scene/eWorld.h"
#include "platform/gx/GXControl.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

void FramePercent(benchmark::State& state)
{
    state.counters["frame_pct"] = benchmark::Counter(
        kFrameSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

class bTrailMtl : public eGeomTrailMtl
{
public:
    bTrailMtl() : eGeomTrailMtl(nullptr) {}
    void AssignCopy(const cBase*) override {}
    void Apply(const eCamera*, const eWorld*) const override {}
    void Unapply() const override {}
    void ApplyDynamic(const eCamera&, const mOCS& frame, float, float) const override
    {
        eVideoPlatform::SetLocalToWorld(frame, mVec3(1.0f, 1.0f, 1.0f));
    }
};

bool FloorIntersect(eRayCast* cast, const eWorld*, const eRoom*)
{
    const mRay& ray = cast->m_ray;
    if (!(ray.dir.z < 0.0f)) {
        return false;
    }
    const float t = -ray.origin.z / ray.dir.z;
    if (!(t >= 0.0f && t <= ray.length)) {
        return false;
    }
    cast->m_result.t = t;
    cast->m_result.point.Set(ray.origin.x + ray.dir.x * t, ray.origin.y + ray.dir.y * t, 0.0f);
    cast->m_result.normal.Set(0.0f, 0.0f, 1.0f);
    return true;
}

// Display lists, a camera, a world and a draw record for one effect.
class Scene
{
public:
    Scene()
    {
        m_config.m_displayListCapacity = 400000;
        m_hook = DisplayListHook();
        m_ok = m_hook != nullptr && m_hook->Initialize();
        platform::gx::SetLogging(false);
        platform::gx::SetRasterizing(false);
        mOCS view = mOCS::Identity();
        view.origin.Set(0.0f, -10.0f, 3.0f);
        m_camera.SetCameraToWorld(view, true);
        eRayCast::s_pIntersectHook = &FloorIntersect;
    }
    ~Scene()
    {
        eRayCast::s_pIntersectHook = nullptr;
        if (m_ok) {
            m_hook->Uninitialize();
        }
        platform::gx::SetLogging(true);
        platform::gx::SetRasterizing(true);
    }
    bool Ok() const { return m_ok; }

    void Place(eDynamicGeom* geom, int frame) const
    {
        const float a = 0.02f * static_cast<float>(frame);
        mOCS placement = mOCS::Identity();
        placement.origin.Set(3.0f * std::cos(a), 3.0f * std::sin(a), 0.0f);
        geom->ApplyLocalToWorld(placement);
    }
    void Draw(const eGeom* geom)
    {
        eDisplayList::GetCurrent()->m_pCurrent = eDisplayList::GetCurrent()->m_pBase;
        eDrawInfo info{};
        info.m_pMaterial = &m_material;
        info.m_pGeom = geom;
        info.m_pCamera = &m_camera;
        info.m_fOpacity = 1.0f;
        geom->Draw(info);
    }

    eWorld m_world;

private:
    eConfigBase m_config{nullptr};
    eIVideoRegisterInit* m_hook = nullptr;
    bool m_ok = false;
    eCamera m_camera;
    bTrailMtl m_material;
};

template <class T, class G> G* Instance(T* geomTemplate, eWorld* world)
{
    G* geom = new G(nullptr);
    geom->m_pTemplate = geomTemplate;
    geom->Reset(nullptr, true);
    geom->m_pWorld = world;
    return geom;
}

void BM_Trail(benchmark::State& state)
{
    Scene scene;
    if (!scene.Ok()) {
        state.SkipWithError("no display lists");
        return;
    }
    eGeomTrailTemplate geomTemplate(nullptr);
    eGeomTrail* trail = Instance<eGeomTrailTemplate, eGeomTrail>(&geomTemplate, &scene.m_world);
    int frame = 0;
    for (auto _ : state) {
        scene.Place(trail, frame++);
        trail->Update(20);
        scene.Draw(trail);
    }
    benchmark::DoNotOptimize(trail->m_nSampleCount);
    trail->m_pWorld = nullptr;
    delete trail;
    eGeom::CleanNeedsUpdateList();
    FramePercent(state);
}
BENCHMARK(BM_Trail);

void BM_Wake(benchmark::State& state)
{
    Scene scene;
    if (!scene.Ok()) {
        state.SkipWithError("no display lists");
        return;
    }
    eGeomWakeTemplate geomTemplate(nullptr);
    eGeomWake* wake = Instance<eGeomWakeTemplate, eGeomWake>(&geomTemplate, &scene.m_world);
    int frame = 0;
    for (auto _ : state) {
        scene.Place(wake, frame++);
        wake->Update(20);
        scene.Draw(wake);
    }
    benchmark::DoNotOptimize(wake->m_nCurrentSegment);
    wake->m_pWorld = nullptr;
    delete wake;
    eGeom::CleanNeedsUpdateList();
    FramePercent(state);
}
BENCHMARK(BM_Wake);

void BM_Curve(benchmark::State& state)
{
    Scene scene;
    if (!scene.Ok()) {
        state.SkipWithError("no display lists");
        return;
    }
    eGeomCurveTemplate geomTemplate(nullptr);
    geomTemplate.m_nSegmentsPerSpan = static_cast<int>(state.range(0));
    geomTemplate.m_fJitter = 0.05f;
    eGeomCurve* curve = Instance<eGeomCurveTemplate, eGeomCurve>(&geomTemplate, &scene.m_world);
    curve->m_bHasTarget = true;
    int frame = 0;
    for (auto _ : state) {
        curve->m_target.origin.Set(std::sin(0.01f * static_cast<float>(frame)), 10.0f, 1.0f);
        scene.Place(curve, frame++);
        curve->Update(20);
        scene.Draw(curve);
    }
    benchmark::DoNotOptimize(curve->m_bReady);
    curve->m_pWorld = nullptr;
    delete curve;
    eGeom::CleanNeedsUpdateList();
    FramePercent(state);
}
BENCHMARK(BM_Curve)->Arg(10)->Arg(409);

} // namespace

BENCHMARK_MAIN();
