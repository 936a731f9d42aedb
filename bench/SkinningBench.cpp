// Skinning: eDynamicModel::FillDynamicVertices of one 20,000-vertex slot (the vertex cache's default capacity) of
// mixed influences (8,000 single-bone vertices in runs of 16, then 6,000 two-bone, 4,000 three-bone and 2,000
// four-bone vertices) over a 255-bone palette, into the cache's big-endian s16 positions and s8 normals, beside a
// plain Eigen matrix-palette loop over the same vertices writing the same outputs. Each iteration starts the cache
// afresh with a flip.

#include "core/system/cSaturate.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicMeshVisData.h"
#include "engine/model/eDynamicModel.h"
#include "engine/render/video/eDynamicVertCache.h"
#include "math/mOCS.h"
#include "math/mQuat.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#ifdef SNOW_HAVE_EIGEN
#include <Eigen/Dense>
#endif

namespace {

// Builds one random but repeatable mesh and bone palette and runs two timed loops over it. Source
// generates the data on first use, and GetSource hands the same instance to both benchmarks, so
// they skin identical input. Skinned lends those vertices to an engine mesh and model without
// copying them, and detaches them again before its members are destroyed. The Eigen loop reads the
// vertices directly and works from its own matrix copy of the palette. Both sides depend on the
// vertices being grouped by influence count, in the order kInfluences gives.
constexpr int kBones = 255;
constexpr int kVertices = 20000;
// The four counts must add up to kVertices, since the source creates one vertex per count while
// the batch and output arrays are sized by kVertices.
constexpr unsigned short kInfluences[4] = {8000, 6000, 4000, 2000};
// Divides the 8,000 single-bone vertices exactly, giving 500 full runs. A remainder would leave a
// last run whose stated length reaches into the two-bone vertices.
constexpr int kRun = 16;
// Stored units per model unit: a stored position of 8000 is 7.8125.
constexpr float kScale = 1024.0f;

struct Source
{
    std::vector<eDynamicMeshVertex> vertices;
    std::vector<mOCS> palette;

    Source()
    {
        // The fixed seed repeats the same sequence on every run. Adding, removing or reordering a
        // draw changes all the data after it.
        std::mt19937 random(54);
        std::uniform_int_distribution<int> position(-8000, 8000);
        // 64 stands for 1.0. The components are drawn independently, so normals are not unit
        // length, but even the longest, about 111 when all three are 64, still fits a signed byte
        // after rotation.
        std::uniform_int_distribution<int> normal(-64, 64);
        std::uniform_int_distribution<int> bone(0, kBones - 1);
        std::uniform_int_distribution<int> weight(20, 80);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        // Counts across all groups while k restarts in each, so i is also the index the next
        // push_back will fill.
        int i = 0;
        for (int influences = 1; influences <= 4; ++influences) {
            for (int k = 0; k < kInfluences[influences - 1]; ++k, ++i) {
                eDynamicMeshVertex v{};
                v.x = static_cast<short>(position(random));
                v.y = static_cast<short>(position(random));
                v.z = static_cast<short>(position(random));
                v.nx = static_cast<signed char>(normal(random));
                v.ny = static_cast<signed char>(normal(random));
                v.nz = static_cast<signed char>(normal(random));
                v.bone0 = static_cast<unsigned char>(bone(random));
                if (influences == 1) {
                    // A run's first vertex names the bone and the run's length.
                    if (k % kRun == 0) {
                        v.weights[0] = 0;
                        v.weights[1] = 0;
                        v.weights[2] = 0;
                        v.bone3 = kRun;
                    } else {
                        // Copies the bone of the run's head: at k = 35, 35 % 16 is 3, so the head
                        // is vertex 32. The bone drawn above is discarded.
                        v.bone0 = vertices[static_cast<std::size_t>(i - k % kRun)].bone0;
                    }
                } else {
                    // All three bones are drawn whatever the influence count, so a two-bone vertex
                    // carries meaningless bone2 and bone3 values. Readers must go by the group's
                    // count, not by these fields.
                    v.bone1 = static_cast<unsigned char>(bone(random));
                    v.bone2 = static_cast<unsigned char>(bone(random));
                    v.bone3 = static_cast<unsigned char>(bone(random));
                    const int w0 = weight(random);
                    const int w1 = influences == 2 ? 255 - w0 : weight(random);
                    // Two and three weights are made to total 255: 50 and 60 leave 145 for the
                    // third. With four bones the last weight is not stored but is the remainder:
                    // 50, 60 and 70 imply 75. Three draws reach 240 at most, so it is never below
                    // 15.
                    const int w2 = influences == 3 ? 255 - w0 - w1 : (influences == 4 ? weight(random) : 0);
                    v.weights[0] = static_cast<unsigned char>(w0);
                    v.weights[1] = static_cast<unsigned char>(w1);
                    v.weights[2] = static_cast<unsigned char>(w2);
                }
                vertices.push_back(v);
            }
        }
        for (int b = 0; b < kBones; ++b) {
            mOCS m = mOCS::Identity();
            mQuat q;
            q.SetHPR(180.0f * unit(random), 90.0f * unit(random), 180.0f * unit(random));
            m.SetQuat(q);
            m.origin.Set(unit(random), unit(random), unit(random));
            palette.push_back(m);
        }
    }
};

const Source& GetSource()
{
    static const Source s_source;
    return s_source;
}

// A model whose mesh's slot 0 is one skinned batch of the source's vertices.
struct Skinned
{
    eDynamicMeshVisData data;
    eDynamicMeshSkinnedBatch batch{};
    eDynamicMesh mesh{nullptr};
    eDynamicModel model{nullptr};

    Skinned()
    {
        // Finishing the source inside this constructor also means the static Skinned is destroyed
        // before the vertices it points to.
        const Source& s = GetSource();
        batch.m_nVertexCount = kVertices;
        for (int k = 0; k < 4; ++k) {
            batch.m_influenceCounts[k] = kInfluences[k];
        }
        data.m_nVertexCount = kVertices;
        // Borrowed from the shared source, which the Eigen loop reads too, so nothing may write
        // through this pointer.
        data.m_pVertices = const_cast<eDynamicMeshVertex*>(s.vertices.data());
        data.m_slots[0].m_nSkinnedBatchCount = 1;
        data.m_slots[0].m_pSkinnedBatches = &batch;
        mesh.m_fPositionScale = kScale;
        mesh.m_fInvPositionScale = 1.0f / kScale;
        mesh.m_bones.SetSize(kBones, eDynamicMeshBone{mOCS::Identity()});
        mesh.m_pVisData = &data;
        model.m_vertexCacheHandles.SetSize(1, 0u);
    }
    // Runs before the members' own destructors, so the mesh and its data no longer refer to the
    // batch or the borrowed vertices when they are torn down.
    ~Skinned()
    {
        // The arrays are the source's, not the graphics pool's.
        mesh.m_pVisData = nullptr;
        data.m_slots[0] = eDynamicMeshVisSlot{};
        data.m_pVertices = nullptr;
    }
};

void BM_FillDynamicVertices(benchmark::State& state)
{
    if (!eDynamicVertCache::Initialize()) {
        state.SkipWithError("no vertex cache");
        return;
    }
    // Static because the library may call this function several times while settling on an
    // iteration count. The model is built once, outside the timed loop, whereas the cache is set
    // up and released on each call.
    static Skinned s_skinned;
    const Source& s = GetSource();
    for (auto _ : state) {
        eDynamicVertCache::Flip();
        s_skinned.model.FillDynamicVertices(&s_skinned.mesh, s.palette.data(), 0);
        benchmark::DoNotOptimize(eDynamicVertCache::s_pPosCache[eDynamicVertCache::s_nCurBuffer]);
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
    eDynamicVertCache::Uninitialize();
}
BENCHMARK(BM_FillDynamicVertices);

#ifdef SNOW_HAVE_EIGEN
// The same sums with an Eigen 3 x 4 matrix per bone (column vectors), positions and normals written the same way.
void BM_EigenMatrixPalette(benchmark::State& state)
{
    const Source& s = GetSource();
    using Matrix = Eigen::Matrix<float, 3, 4>;
    // Converted before timing starts, so the loop below is not charged for it.
    std::vector<Matrix> palette(kBones);
    for (int b = 0; b < kBones; ++b) {
        const mOCS& m = s.palette[static_cast<std::size_t>(b)];
        Matrix& e = palette[static_cast<std::size_t>(b)];
        for (int r = 0; r < 3; ++r) {
            // Axes become columns 0 to 2 and the origin column 3, so multiplying by (x, y, z, 1)
            // gives right * x + forward * y + up * z + origin.
            e(r, 0) = m.right[r];
            e(r, 1) = m.forward[r];
            e(r, 2) = m.up[r];
            e(r, 3) = m.origin[r];
        }
    }
    std::vector<eDynamicMeshVisPos> positions(kVertices);
    std::vector<eDynamicMeshVisNorm> normals(kVertices);
    const float inverse = 1.0f / kScale;
    for (auto _ : state) {
        int i = 0;
        for (int influences = 1; influences <= 4; ++influences) {
            // i carries on from group to group, so the ends are 8000, 14000, 18000 and 20000.
            const int end = i + kInfluences[influences - 1];
            for (; i < end; ++i) {
                const eDynamicMeshVertex& v = s.vertices[static_cast<std::size_t>(i)];
                const unsigned char bones[4] = {v.bone0, v.bone1, v.bone2, v.bone3};
                // Single-bone vertices store zero weights, so their full weight is supplied here.
                // In a run's head bones[3] is the run length, which the loop over influences never
                // reaches.
                float w[4] = {1.0f, 0.0f, 0.0f, 0.0f};
                if (influences > 1) {
                    w[0] = v.weights[0] / 255.0f;
                    w[1] = v.weights[1] / 255.0f;
                    w[2] = v.weights[2] / 255.0f;
                    // Only four-bone vertices need the remainder: stored weights of 50, 60 and 70
                    // leave 75 / 255, about 0.294.
                    w[3] = influences == 4 ? 1.0f - (w[0] + w[1] + w[2]) : 0.0f;
                }
                const Eigen::Vector4f p(v.x * inverse, v.y * inverse, v.z * inverse, 1.0f);
                const Eigen::Vector3f n(v.nx / 64.0f, v.ny / 64.0f, v.nz / 64.0f);
                Eigen::Vector3f sp = Eigen::Vector3f::Zero();
                Eigen::Vector3f sn = Eigen::Vector3f::Zero();
                for (int k = 0; k < influences; ++k) {
                    const Matrix& m = palette[bones[k]];
                    sp += w[k] * (m * p);
                    // Leaving out the origin column keeps translation away from normals. The
                    // blended normal is not renormalised.
                    sn += w[k] * (m.leftCols<3>() * n);
                }
                // The input keeps results in range: a longest position of about 13,856 plus an
                // origin offset of at most about 1,774 stays below 32,767.
                positions[static_cast<std::size_t>(i)].Set(cSaturateCast<short>(kScale * sp.x()),
                                                           cSaturateCast<short>(kScale * sp.y()),
                                                           cSaturateCast<short>(kScale * sp.z()));
                normals[static_cast<std::size_t>(i)] = {cSaturateCast<signed char>(64.0f * sn.x()),
                                                        cSaturateCast<signed char>(64.0f * sn.y()),
                                                        cSaturateCast<signed char>(64.0f * sn.z())};
            }
        }
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(normals.data());
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_EigenMatrixPalette);
#endif

} // namespace
