// The per-draw set-up of model materials over the recording back-end: a draw list's 3,000 records drawn with
// one material, its Apply once and its ApplyDynamic per record. The environment-mapped one-pass, reflection,
// projected and dynamic-light kinds beside the peer, the shared set-up (ApplyCommonDynamic) alone. Reported as
// the per cent of a 16.7 ms frame the list takes ("frame_pct"; the library prints it inverted, with an "s").

#include "engine/render/material/eDynamicLightModelMtl.h"
#include "engine/render/material/eOnePassModelMtl.h"
#include "engine/render/material/eProjectedModelMtl.h"
#include "engine/render/material/eReflectionModelMtl.h"
#include "engine/render/video/eVideoPlatform.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/geometry/eGeom.h"
#include "engine/world/scene/eCameraBins.h"
#include "math/mOCS.h"
#include "platform/gx/GXControl.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr double kFrameSeconds = 0.0167;

// The peer: a material whose per-draw set-up is the shared one alone.
class CommonOnlyMtl : public eModelMtl
{
public:
    CommonOnlyMtl() : eModelMtl(nullptr) {}
    void AssignCopy(const cBase*) override {}
    void Apply(const eCamera*, const eWorld*) const override {}
    void Unapply() const override {}
    void ApplyDynamic(const eDrawInfo& info, const mOCS& frame, float scale, unsigned int flags,
                      eColor colour) const override
    {
        ApplyCommonDynamic(info, frame, scale, flags, colour);
    }
};

class BenchGeom : public eGeom
{
public:
    BenchGeom() : eGeom(nullptr) {}
    void AssignCopy(const cBase*) override {}
    void Cull(unsigned int, const eCamera&, const mFrustum&, eCameraBins*, unsigned int, int,
              const cHandleT<eMaterial>*, float) const override
    {
    }
    void Draw(const eDrawInfo&) const override {}
};

std::unique_ptr<eModelMtl> MakeKind(int kind)
{
    switch (kind) {
    case 1: {
        auto m = std::make_unique<eOnePassModelMtl>(nullptr);
        m->m_nTexCoordMode = 2;
        return m;
    }
    case 2:
        return std::make_unique<eReflectionModelMtl>(nullptr);
    case 3:
        return std::make_unique<eProjectedModelMtl>(nullptr);
    case 4:
        return std::make_unique<eDynamicLightModelMtl>(nullptr);
    default:
        return std::make_unique<CommonOnlyMtl>();
    }
}

void BM_ModelMtlApplyDynamic(benchmark::State& state)
{
    platform::gx::Reset();
    platform::gx::SetLogging(false);
    eVideoPlatform::ResetState();
    const std::unique_ptr<eModelMtl> material = MakeKind(static_cast<int>(state.range(0)));
    eCamera camera;
    camera.SetFOV(60.0f, 1.0f, 100.0f);
    BenchGeom geom;
    geom.m_nGeomFlags = eGeom::kGeomScaleX | eGeom::kGeomScaleY | eGeom::kGeomScaleZ;
    geom.m_fScale = 1.5f;
    eDrawInfo info{};
    info.m_pCamera = &camera;
    info.m_pGeom = &geom;
    info.m_fOpacity = 0.75f;
    // Each record at its own place.
    std::vector<mOCS> frames(eCameraBins::kMaxDrawInfos, mOCS::Identity());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        frames[i].SetH(static_cast<float>(i % 360));
        frames[i].origin = mVec3(static_cast<float>(i % 50), static_cast<float>(i / 50), 1.0f);
    }
    const unsigned int flags = eModelMtl::kDynamicTransform | eModelMtl::kDynamicLighting;
    for (auto _ : state) {
        material->Apply(&camera, nullptr);
        for (const mOCS& frame : frames) {
            material->ApplyDynamic(info, frame, 1.0f, flags, eColor(0xFFC0C0C0u));
        }
        material->Unapply();
    }
    state.counters["frame_pct"] = benchmark::Counter(
        kFrameSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * eCameraBins::kMaxDrawInfos);
    platform::gx::Reset();
}
// 0 the shared set-up alone, 1 one-pass environment map, 2 reflection, 3 projected, 4 dynamic light.
BENCHMARK(BM_ModelMtlApplyDynamic)->DenseRange(0, 4)->ArgName("kind")->Unit(benchmark::kMicrosecond);

} // namespace
