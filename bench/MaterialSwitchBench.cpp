// The material switch over a full draw list: 3,000 draw records (the bins' capacity) spread over a number of
// materials, added and drawn through the recording back-end, sorted by state and in the order of adding. Each
// material's Apply sets a material's worth of render state; each record's ApplyDynamic sets its per-draw state.
// Reported against the peer every frame has: the per cent of a 16.7 ms frame one list takes ("frame_pct" =
// 100 x time / 16.7 ms; the library prints it as an inverted rate, with a trailing "s"), with the Apply count
// per draw of the list ("applies").

#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/texture/eTexture.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/render/video/eVideoPlatform.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/geometry/eGeom.h"
#include "math/mOCS.h"
#include "platform/gx/GXControl.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr double kFrameSeconds = 0.0167;

class BenchTexture : public eTexture
{
public:
    BenchTexture() { GXInitTexObj(&m_obj, nullptr, 64, 64, GX_TF_RGBA8, GX_REPEAT, GX_REPEAT, GX_FALSE); }
    void Apply(int stage, const eCamera*, const eWorld*) const override
    {
        eVideoPlatform::SetTevStages(stage, &m_obj, true);
    }
    void AssignCopy(const cBase*) override {}
    mutable GXTexObj m_obj;
};

int g_applies = 0;

// A model material whose Apply sets blend, depth, culling, alpha test, lighting, colour and textures.
class BenchMaterial : public eModelMtl
{
public:
    BenchMaterial(int index, const eTexture* texture) : eModelMtl(nullptr), m_index(index), m_pTexture(texture) {}
    void AssignCopy(const cBase*) override {}
    void Apply(const eCamera*, const eWorld*) const override
    {
        ++g_applies;
        const int i = m_index;
        eVideoPlatform::SetBlendMode(static_cast<eMaterial::eBlendMode>(i & 3));
        eVideoPlatform::SetZMode((i & 4) == 0, true, GX_LEQUAL);
        eVideoPlatform::SetCullMode((i & 1) != 0 ? GX_CULL_BACK : GX_CULL_NONE, false);
        eVideoPlatform::SetAlphaRef((i & 2) != 0, 63);
        eVideoPlatform::EnableLighting((i & 8) != 0);
        eVideoPlatform::SetTextures(m_pTexture, nullptr, nullptr, nullptr);
    }
    void Unapply() const override {}
    void ApplyDynamic(const eDrawInfo& info, const mOCS&, float, unsigned int, eColor colour) const override
    {
        eColor c = colour;
        c.SetAlpha(static_cast<std::uint8_t>(255.0f * info.m_fOpacity));
        eVideoPlatform::SetMaterialColor(c);
    }

    int m_index;
    const eTexture* m_pTexture;
};

// Geometry that draws a record by its material's per-draw set-up alone.
class BenchGeom : public eGeom
{
public:
    BenchGeom() : eGeom(nullptr) {}
    void AssignCopy(const cBase*) override {}
    void Cull(unsigned int, const eCamera&, const mFrustum&, eCameraBins*, unsigned int, int,
              const cHandleT<eMaterial>*, float) const override
    {
    }
    void Draw(const eDrawInfo& info) const override
    {
        static_cast<const BenchMaterial*>(info.m_pMaterial)
            ->ApplyDynamic(info, mOCS::Identity(), 1.0f, 0, eColor(0xFFFFFFFFu));
    }
};

void BM_MaterialSwitch(benchmark::State& state)
{
    const int materialCount = static_cast<int>(state.range(0));
    const bool sort = state.range(1) != 0;
    platform::gx::Reset();
    platform::gx::SetLogging(false);
    eVideoPlatform::ResetState();

    std::vector<std::unique_ptr<BenchTexture>> textures;
    std::vector<std::unique_ptr<BenchMaterial>> materials;
    for (int i = 0; i < materialCount; ++i) {
        textures.push_back(std::make_unique<BenchTexture>());
        materials.push_back(std::make_unique<BenchMaterial>(i, textures.back().get()));
    }
    BenchGeom geom;
    eCamera camera;
    // The list's storage is made once; each frame constructs a fresh list in it.
    auto holder = std::make_unique<std::optional<eCameraBins>>();
    // A fixed scatter of materials over the records.
    std::vector<int> order(eCameraBins::kMaxDrawInfos);
    std::uint32_t seed = 12345;
    for (int& m : order) {
        seed = seed * 1664525u + 1013904223u;
        m = static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(materialCount));
    }

    int applies = 0;
    for (auto _ : state) {
        eCameraBins& bins = holder->emplace(0x81, nullptr);
        for (int i = 0; i < eCameraBins::kMaxDrawInfos; ++i) {
            bins.AddDrawInfo(materials[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])].get(), nullptr,
                             0x01, 0, &camera, &geom, static_cast<unsigned short>(i), 1.0f, 1.0f, 1.0f);
        }
        g_applies = 0;
        eMaterial::s_pLastMaterial = nullptr;
        bins.Draw(sort);
        applies = g_applies;
    }
    state.counters["applies"] = applies;
    state.counters["frame_pct"] = benchmark::Counter(
        kFrameSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * eCameraBins::kMaxDrawInfos);
    platform::gx::Reset();
}
BENCHMARK(BM_MaterialSwitch)
    ->ArgsProduct({{1, 16, 200}, {0, 1}})
    ->ArgNames({"materials", "sorted"})
    ->Unit(benchmark::kMicrosecond);

} // namespace
