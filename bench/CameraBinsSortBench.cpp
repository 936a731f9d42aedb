// The draw list's sort over a full list: 3,000 records spread over the 7 layers and 5 bins, several materials
// and geometries, a quarter of them ordered by depth; the input random, already sorted, or reversed. Each
// input is copied into the list and sorted by eCameraBins::Sort, and beside it, in the same run, copied into a
// vector and sorted by std::sort and std::stable_sort with the same order. The copy is part of every timing.

#include "engine/render/material/eMaterialFamily.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/geometry/eGeom.h"
#include "engine/world/scene/eCameraBins.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace {

// Builds one scene of draw records on first use and times three sorts over it. The stub material
// and geometry do no drawing; they give the records distinct pointers and layers to be ordered by.
// Scene reads the filled list back into one vector and derives the sorted and reversed inputs from
// it, and the benchmarks only read those vectors. Each iteration first overwrites its working
// records with the chosen input, because the iteration before left them in order.
class BenchMaterial : public eModelMtl
{
public:
    explicit BenchMaterial(int layer) : eModelMtl(nullptr) { m_nLayer = static_cast<signed char>(layer); }
    void AssignCopy(const cBase*) override {}
    void Apply(const eCamera*, const eWorld*) const override {}
    void Unapply() const override {}
    void ApplyDynamic(const eDrawInfo&, const mOCS&, float, unsigned int, eColor) const override {}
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

// These values are also the benchmark argument and the index into kNames in SetLabel, and
// DenseRange walks from the first to the last, so they must stay contiguous and in this order.
enum eShape
{
    kRandom,
    kSorted,
    kReversed,
};

// Gives a three-way result: negative when a goes before b. The standard sorts want a yes or no, so
// their lambdas test for less than zero.
int Compare(const eDrawInfo& a, const eDrawInfo& b)
{
    return eCameraBinsCompareDrawInfos()(a, b);
}

// The scene every benchmark sorts: materials per layer, geometries, a camera and the filled list's records.
struct Scene
{
    static constexpr int kMaterialsPerLayer = 3;
    static constexpr unsigned int kGeoms = 40;

    Scene()
    {
        for (int layer = 0; layer < eCameraBins::kNumLayers; ++layer) {
            for (int i = 0; i < kMaterialsPerLayer; ++i) {
                materials.push_back(std::make_unique<BenchMaterial>(layer));
            }
        }
        // The fixed seed gives a build the same records on every run, so timings can be compared.
        std::mt19937 rng(2024);
        auto bins = std::make_unique<eCameraBins>(0x81, nullptr);
        for (int i = 0; i < eCameraBins::kMaxDrawInfos; ++i) {
            // AddDrawInfo takes no bin argument, so the bin is set on the list before each record
            // is added.
            bins->m_nCurrentBin = static_cast<unsigned char>(rng() % eCameraBins::kNumBins);
            const BenchMaterial* material = materials[rng() % materials.size()].get();
            const bool depthSorted = rng() % 4 == 0;
            // Depths run from 0 to 19999 x 0.05 = 999.95 in steps of 0.05.
            const float depth = static_cast<float>(rng() % 20000) * 0.05f;
            const float opacity = rng() % 8 == 0 ? 0.5f : 1.0f;
            bins->AddDrawInfo(material, nullptr, 0x01, depthSorted ? 0x80 : 0, &camera, &geoms[rng() % kGeoms],
                              static_cast<unsigned short>(rng() % 8), depth, opacity, 1.0f);
        }
        // The records are read back before any sort, so this vector keeps the order they were
        // added in.
        for (int i = 0; i < bins->GetCount(); ++i) {
            random.push_back(bins->GetDrawInfo(i));
        }
        sorted = random;
        std::sort(sorted.begin(), sorted.end(),
                  [](const eDrawInfo& a, const eDrawInfo& b) { return Compare(a, b) < 0; });
        reversed.assign(sorted.rbegin(), sorted.rend());
    }

    const std::vector<eDrawInfo>& Input(int shape) const
    {
        return shape == kRandom ? random : (shape == kSorted ? sorted : reversed);
    }

    std::vector<std::unique_ptr<BenchMaterial>> materials;
    BenchGeom geoms[kGeoms];
    eCamera camera;
    std::vector<eDrawInfo> random;
    std::vector<eDrawInfo> sorted;
    std::vector<eDrawInfo> reversed;
};

// Built on the first call, which each benchmark makes before its timed loop, and kept for the
// whole process: the records point at the scene's materials, geometries and camera.
const Scene& GetScene()
{
    static const Scene* s_scene = new Scene();
    return *s_scene;
}

// Call it after the loop, when the iteration count is final. Counting 3,000 items per iteration
// makes the reported rate one of records, not of sorts.
void SetLabel(benchmark::State& state)
{
    static const char* const kNames[] = {"random", "sorted", "reversed"};
    state.SetLabel(kNames[state.range(0)]);
    state.SetItemsProcessed(state.iterations() * eCameraBins::kMaxDrawInfos);
}

void BM_CameraBinsSort(benchmark::State& state)
{
    const Scene& scene = GetScene();
    const std::vector<eDrawInfo>& input = scene.Input(static_cast<int>(state.range(0)));
    auto bins = std::make_unique<eCameraBins>(0x81, nullptr);
    // The list's records form one array: the first record added is its start.
    eDrawInfo* records = nullptr;
    // These placeholders only bring the list's count up to its capacity. Their contents are
    // replaced by the copy at the start of each iteration.
    for (int i = 0; i < eCameraBins::kMaxDrawInfos; ++i) {
        eDrawInfo* info = bins->AddDrawInfo(nullptr, nullptr, 0x01, 0, nullptr, nullptr, 0, 0.0f, 1.0f, 1.0f);
        records = records == nullptr ? info : records;
    }
    for (auto _ : state) {
        std::copy(input.begin(), input.end(), records);
        bins->Sort();
        benchmark::DoNotOptimize(records);
        benchmark::ClobberMemory();
    }
    SetLabel(state);
}

void BM_StdSort(benchmark::State& state)
{
    const std::vector<eDrawInfo>& input = GetScene().Input(static_cast<int>(state.range(0)));
    // Sized once outside the loop, so an iteration copies without allocating.
    std::vector<eDrawInfo> records(input.size());
    for (auto _ : state) {
        std::copy(input.begin(), input.end(), records.begin());
        std::sort(records.begin(), records.end(),
                  [](const eDrawInfo& a, const eDrawInfo& b) { return Compare(a, b) < 0; });
        benchmark::DoNotOptimize(records.data());
        benchmark::ClobberMemory();
    }
    SetLabel(state);
}

void BM_StdStableSort(benchmark::State& state)
{
    const std::vector<eDrawInfo>& input = GetScene().Input(static_cast<int>(state.range(0)));
    std::vector<eDrawInfo> records(input.size());
    for (auto _ : state) {
        std::copy(input.begin(), input.end(), records.begin());
        std::stable_sort(records.begin(), records.end(),
                         [](const eDrawInfo& a, const eDrawInfo& b) { return Compare(a, b) < 0; });
        benchmark::DoNotOptimize(records.data());
        benchmark::ClobberMemory();
    }
    SetLabel(state);
}

// DenseRange includes both ends, so this registers three runs: 0, 1 and 2.
BENCHMARK(BM_CameraBinsSort)->DenseRange(kRandom, kReversed)->ArgName("input")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StdSort)->DenseRange(kRandom, kReversed)->ArgName("input")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StdStableSort)->DenseRange(kRandom, kReversed)->ArgName("input")->Unit(benchmark::kMicrosecond);

} // namespace
