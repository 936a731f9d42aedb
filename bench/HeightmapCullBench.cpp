// Heightmap culling on a default grid (65 samples, 16 tiles per row, one triangle list per tile): the batched
// path and the tile path against a flat loop that clips the same boxes with the same frustum test.

#include "engine/render/material/eStandardHeightmapMtl.h"
#include "core/objects/cManager.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/static/eHeightmap.h"
#include "engine/world/static/eHeightmapTemplate.h"
#include "math/mBox.h"
#include "math/mFrustum.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace {

// Compares two ways of culling a heightmap into camera bins with a bare loop over the same tile
// boxes. One static Terrain holds the grid, its triangle lists, the boxes and a ring of 16
// cameras, and all three benchmarks step through those cameras in turn. RunCull drives the two
// heightmap paths and renews the bins outside the timed region before they can fill up. The flat
// loop uses no bins and just counts visible boxes, so its figure is the cost of the frustum tests
// alone.
constexpr int kTiles = 16;
// Records per iteration stay well below the bins' 3000 between refills.
constexpr int kItersPerBins = 8;
// The ordinary pass: bit 0x10 would ask for world-bin materials only, which the tile path rightly skips.
constexpr unsigned short kBinsFlags = 0x01;

struct Terrain
{
    eStandardHeightmapMtl material{nullptr};
    eHeightmapTemplate geomTemplate{nullptr};
    // Declared after geomTemplate, so it is destroyed first and its template pointer stays valid
    // until then.
    eHeightmap heightmap{nullptr};
    eHeightmapData* data = nullptr;
    std::vector<eHeightmapTriList> lists;
    std::vector<mBox> boxes;
    std::vector<eCamera> cameras;

    Terrain()
    {
        material.SetGUID(cGUID(0xBE0Cu, 1));
        cManager::Add(&material);
        geomTemplate.m_tiles.SetSize(kTiles * kTiles, eHeightmapTile());
        const float size = geomTemplate.GetTileSize();
        // Half the grid's width, 8 tiles, which centres the terrain on the origin: x runs from -8
        // * size for tile 0 to 8 * size at the end of tile 15.
        const float half = kTiles / 2 * size;
        lists.resize(kTiles * kTiles);
        for (int y = 0; y < kTiles; ++y) {
            for (int x = 0; x < kTiles; ++x) {
                const int i = x + y * kTiles;
                eHeightmapTile& tile = geomTemplate.m_tiles[i];
                tile.m_material = cHandleT<eMaterial>(&material);
                // Varies the heights from 0 to 19 in a repeatable way: tile (3, 5) gets (21 + 15)
                // % 20 = 16, and tile (0, 0) is flat.
                tile.m_fMaxHeight = static_cast<float>((x * 7 + y * 3) % 20);
                mBox box;
                box.min = mVec3(-half + x * size, -half + y * size, 0.0f);
                box.max = mVec3(box.min.x + size, box.min.y + size, tile.m_fMaxHeight);
                // The same box goes to the triangle list and to the flat loop's vector, at the
                // same index, so both sides clip equal data.
                lists[static_cast<std::size_t>(i)].m_box = box;
                lists[static_cast<std::size_t>(i)].m_material = tile.m_material;
                boxes.push_back(box);
            }
        }
        data = new eHeightmapData;
        data->m_nListCount = static_cast<int>(lists.size());
        // Points straight into the vector's storage, so lists must not be resized while the
        // heightmap uses it.
        data->m_pLists = lists.data();
        heightmap.m_pData = data;
        heightmap.m_pTemplate = &geomTemplate;
        heightmap.Reset(nullptr, false);
        // Cameras at head height around the centre, each looking outward.
        for (int i = 0; i < 16; ++i) {
            // 0.3926991 is a sixteenth of a full turn, 22.5 degrees. At i = 4 the camera stands at
            // (0, 20, 6) with forward (0, 1, 0) and right (1, 0, 0).
            const float a = static_cast<float>(i) * 0.3926991f;
            mOCS frame = mOCS::Identity();
            frame.origin = mVec3(20.0f * std::cos(a), 20.0f * std::sin(a), 6.0f);
            frame.forward = mVec3(std::cos(a), std::sin(a), 0.0f);
            frame.right = mVec3(std::sin(a), -std::cos(a), 0.0f);
            frame.up = mVec3(0, 0, 1);
            eCamera camera;
            camera.SetCameraToWorld(frame, true);
            cameras.push_back(camera);
        }
    }
    ~Terrain()
    {
        // The lists are the bench's own, not the graphics pool's.
        data->m_nListCount = 0;
        data->m_pLists = nullptr;
        // Detached before the delete, so the heightmap's own destructor, which runs later, does
        // not see a dangling pointer.
        heightmap.m_pData = nullptr;
        delete data;
        cManager::Remove(&material);
    }
};

Terrain& GetTerrain()
{
    static Terrain terrain;
    return terrain;
}

template <typename Cull> void RunCull(benchmark::State& state, Cull cull)
{
    Terrain& t = GetTerrain();
    // Raw storage that is reused for each new set of bins. The unique_ptr frees the memory but
    // does not run ~eCameraBins, which is why the destructor is called by hand.
    auto storage = std::make_unique<std::aligned_storage_t<sizeof(eCameraBins), alignof(eCameraBins)>>();
    eCameraBins* bins = new (storage.get()) eCameraBins(kBinsFlags, nullptr);
    std::size_t next = 0;
    int iterations = 0;
    long long records = 0;
    for (auto _ : state) {
        // The check comes before the cull, so the first bins take 7 culls and later full ones 8.
        // At one record for each of the 256 tiles, 8 culls add at most 2048 records.
        if (++iterations == kItersPerBins) {
            state.PauseTiming();
            // The count has to be read before the bins are destroyed, or their records would be
            // missing from the average.
            records += bins->GetCount();
            bins->~eCameraBins();
            bins = new (storage.get()) eCameraBins(kBinsFlags, nullptr);
            iterations = 0;
            state.ResumeTiming();
        }
        const eCamera& camera = t.cameras[next];
        next = (next + 1) % t.cameras.size();
        cull(t, camera, bins);
    }
    // Adds the records of the last, usually part-filled bins, which no refill has counted.
    records += bins->GetCount();
    bins->~eCameraBins();
    state.counters["records/iter"] = benchmark::Counter(static_cast<double>(records) / state.iterations());
    // A path that adds nothing measures nothing worth comparing.
    if (records == 0) {
        state.SkipWithError("no records were added");
    }
}

void BM_PlatformCullBatched(benchmark::State& state)
{
    RunCull(state, [](Terrain& t, const eCamera& camera, eCameraBins* bins) {
        t.heightmap.PlatformCullBatched(camera, camera.m_worldFrustum, bins, mFrustum::kMaskRoot, 0, nullptr, 1.0f,
                                        0.0f);
    });
}

void BM_CullTile(benchmark::State& state)
{
    RunCull(state, [](Terrain& t, const eCamera& camera, eCameraBins* bins) {
        // The one override is the material the tiles already hold. The handle is built on every
        // call, so its construction is part of the timing.
        const cHandleT<eMaterial> overrides[] = {cHandleT<eMaterial>(&t.material)};
        t.heightmap.CullTile(camera, camera.m_worldFrustum, bins, mFrustum::kMaskRoot, 1, overrides, 1.0f, 0.0f);
    });
}

// The peer: every box clipped by the same frustum, no records.
void BM_FlatClipLoop(benchmark::State& state)
{
    Terrain& t = GetTerrain();
    std::size_t next = 0;
    long long visible = 0;
    for (auto _ : state) {
        const eCamera& camera = t.cameras[next];
        next = (next + 1) % t.cameras.size();
        for (const mBox& box : t.boxes) {
            // Any non-zero mask counts as visible, whether the box is partly or wholly inside.
            visible += camera.m_worldFrustum.Clip(box, mFrustum::kMaskRoot) != 0 ? 1 : 0;
        }
        benchmark::DoNotOptimize(visible);
    }
    state.counters["visible/iter"] = benchmark::Counter(static_cast<double>(visible) / state.iterations());
}

} // namespace

BENCHMARK(BM_PlatformCullBatched);
BENCHMARK(BM_CullTile);
BENCHMARK(BM_FlatClipLoop);
