// Light-grid lookups: eLightGrid::Locate from the root with the moving models' bound (1024, 32 units) beside a
// brute-force nearest search over the same samples, for grids of 1,000 and 16,000 samples spread over a room of
// 80 x 80 x 20 units (k-d trees with leaves of up to 8 samples). The query points lie in the same room, so most
// find a sample; both searches must agree on every answer.

#include "engine/world/scene/eLightGrid.h"
#include "math/mVec3.h"
#include "tools/testsupport/LightGridWriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

mVec3 V(float x, float y, float z)
{
    mVec3 v(x, y, z);
    // A query is a position only; w is cleared so that its fourth component has a known value.
    v.w = 0.0f;
    return v;
}

// One light grid with the 1,024 points looked up in it. Samples and queries come from one seeded
// generator, so each run searches the same data.
struct Grid
{
    std::unique_ptr<eLightGrid> grid;
    std::vector<mVec3> queries;

    explicit Grid(int samples)
    {
        std::mt19937 random(42);
        std::uniform_real_distribution<float> across(-40.0f, 40.0f);
        std::uniform_real_distribution<float> up(0.0f, 20.0f);
        std::vector<snowtools::LightGridSampleRecord> records;
        for (int i = 0; i < samples; ++i) {
            // Positions are stored as whole sevenths of a unit: 40 x 7 = 280 fits easily in an
            // int16_t. The cast drops the fraction, so 1.5 becomes 10.5, is stored as 10 and reads
            // back as about 1.43.
            records.push_back({static_cast<int16_t>(across(random) * 7.0f), static_cast<int16_t>(across(random) * 7.0f),
                               static_cast<int16_t>(up(random) * 7.0f), static_cast<uint16_t>(i & 31),
                               static_cast<uint16_t>(i & 63), 0});
        }
        const snowtools::LightGridRecords built = snowtools::BuildLightGrid(records, 8);
        grid = std::make_unique<eLightGrid>(nullptr);
        grid->m_nodes.SetSize(static_cast<int>(built.nodes.size()), eLightGridNode());
        for (size_t i = 0; i < built.nodes.size(); ++i) {
            const snowtools::LightGridNodeRecord& n = built.nodes[i];
            // Type 3 marks a leaf record; for the others the type itself is passed on to the
            // internal node's word.
            grid->m_nodes[static_cast<int>(i)].m_nWord =
                n.type == 3 ? eLightGridNode::MakeLeaf(n.a, n.b) : eLightGridNode::MakeInternal(n.type, n.a, n.b);
        }
        grid->m_samples.SetSize(static_cast<int>(built.samples.size()), eLightGridSample());
        for (size_t i = 0; i < built.samples.size(); ++i) {
            eLightGridSample& s = grid->m_samples[static_cast<int>(i)];
            // Only the position is carried over; the rest of each sample keeps its default value.
            s.m_pos[0] = built.samples[i].x;
            s.m_pos[1] = built.samples[i].y;
            s.m_pos[2] = built.samples[i].z;
        }
        // The count must stay a power of two, because the timed loops wrap their index with &
        // 1023.
        for (int i = 0; i < 1024; ++i) {
            queries.push_back(V(across(random), across(random), up(random)));
        }
    }
};

// Both grids are built on the first call, whichever size is asked for, so later calls only return
// a reference. The benchmarks call this before their timed loops to keep the building out of the
// measurement.
Grid& GridOf(int samples)
{
    static Grid small(1000);
    static Grid large(16000);
    return samples >= 16000 ? large : small;
}

// Returns the index of the nearest sample, or -1 when none lies within the bound. Distances stay
// squared, which is why a bound of 1024 means 32 units. The strict comparison keeps the lowest
// index on a tie and leaves out a sample exactly at the bound.
int BruteForce(const eLightGrid& grid, const mVec3& p)
{
    float best = eLightGrid::kSearchBound;
    int index = -1;
    const int n = grid.m_samples.GetSize();
    for (int i = 0; i < n; ++i) {
        const eLightGridSample& s = grid.m_samples[i];
        // Dividing by 7 turns the stored sevenths back into units.
        const float dx = p.x - static_cast<float>(s.m_pos[0]) / 7.0f;
        const float dy = p.y - static_cast<float>(s.m_pos[1]) / 7.0f;
        const float dz = p.z - static_cast<float>(s.m_pos[2]) / 7.0f;
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (d2 < best) {
            best = d2;
            index = i;
        }
    }
    return index;
}

int Locate(const eLightGrid& grid, const mVec3& p)
{
    // Starts from the same bound and the same -1 as the brute-force search, so that a miss gives
    // the same answer from both.
    float best = eLightGrid::kSearchBound;
    int index = -1;
    grid.Locate(0, p, &best, &index);
    return index;
}

void BM_LightGridLocate(benchmark::State& state)
{
    Grid& g = GridOf(static_cast<int>(state.range(0)));
    // The two searches must agree before either is timed.
    for (const mVec3& q : g.queries) {
        // Indices are compared, not distances, so the two searches must also settle ties alike.
        if (Locate(*g.grid, q) != BruteForce(*g.grid, q)) {
            state.SkipWithError("Locate and the brute-force search disagree");
            return;
        }
    }
    size_t i = 0;
    for (auto _ : state) {
        // The mask walks the queries in a ring: 1023 is followed by 1024 & 1023 = 0.
        benchmark::DoNotOptimize(Locate(*g.grid, g.queries[i++ & 1023]));
    }
    // One iteration is one look-up, so the item rate reads as look-ups per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LightGridLocate)->Arg(1000)->Arg(16000);

void BM_LightGridBruteForce(benchmark::State& state)
{
    Grid& g = GridOf(static_cast<int>(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BruteForce(*g.grid, g.queries[i++ & 1023]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LightGridBruteForce)->Arg(1000)->Arg(16000);

} // namespace
