// Model frame: eDynamicModel::Update plus Cull of a crowd of banners like the sample disc's animated model (a
// four-vertex skinned cloth on a swaying spine, a rigid cap, a morph that lifts a corner, an extruded shadow of
// a closed tetrahedron), each looping its two-second sway, for one camera pass. The crowd is as large as the
// frame takes: each banner adds two draw records (cloth and shadow volume) to camera bins of 3,000 records and
// skins four vertices into a vertex cache of 20,000, so the bins fill first, at 1,500 banners (6,000 cached
// vertices). The peer is the frame budget of a 60 Hz display: "frame_share" is the mean time over 16.7 ms.
// Each iteration is one video frame: the cache and the dynamic display list flip and fresh bins are made
// outside the timed part.

#include "bench/BenchDisplayListHook.h"
#include "core/files/cFile.h"
#include "core/files/cFileSystem.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/model/eAnimation.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModel.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/render/material/eMaterialSet.h"
#include "engine/render/material/eOnePassModelMtl.h"
#include "engine/render/material/eShadowVolumeModelMtl.h"
#include "engine/render/material/eSkin.h"
#include "engine/render/video/eDynamicVertCache.h"
#include "engine/render/video/eGraphicsData.h"
#include "engine/render/video/eIVideoRegisterInit.h"
#include "engine/render/video/eVideo.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eCameraBins.h"
#include "platform/disc/DVDControl.h"
#include "tools/testsupport/AnimationWriter.h"
#include "tools/testsupport/DynamicModelWriter.h"
#include "tools/testsupport/StaticModelWriter.h"
#include "tools/testsupport/TempFolder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double kFrameMs = 16.7;
constexpr int kBinRecords = 3000;
constexpr int kRecordsPerBanner = 2;
constexpr int kBanners = kBinRecords / kRecordsPerBanner;
constexpr int16_t kUnit = 1024;
// One frame at 60 Hz, in ticks.
constexpr int kFrameTicks = 10;

// A display list of one primitive in vertex format 0, each vertex's indices its own, padded to 32 bytes.
std::vector<uint8_t> FormatZeroList(uint8_t primitive, uint16_t count)
{
    std::vector<uint8_t> bytes = {primitive, static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)};
    for (uint16_t i = 0; i < count; ++i) {
        for (int attribute = 0; attribute < 3; ++attribute) {
            bytes.push_back(static_cast<uint8_t>(i >> 8));
            bytes.push_back(static_cast<uint8_t>(i));
        }
    }
    while (bytes.size() % 32 != 0) {
        bytes.push_back(0);
    }
    return bytes;
}

// The banner: root, spine (the cloth's bone) and cap nodes; slot 0 the cloth and cap, slot 1 the shadow.
snowtools::DynamicMeshData BannerMesh()
{
    snowtools::DynamicMeshData d;
    d.name = "Banner";
    d.drawCount = 2;
    d.radius = 3.0f;
    d.firstBoneNode = 1;
    snowtools::DynamicMeshNodeData root;
    root.name = "Root";
    snowtools::DynamicMeshNodeData spine;
    spine.parent = 0;
    spine.name = "Spine";
    spine.frame = {0, 0, -1, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    snowtools::DynamicMeshNodeData cap;
    cap.parent = 1;
    cap.name = "Cap";
    cap.frame = {0, 0, 2, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    d.nodes = {root, spine, cap};
    d.bones = {snowtools::kIdentityFrame};

    const int16_t corners[4][3] = {{-1, 0, 0}, {1, 0, 0}, {1, 0, 2}, {-1, 0, 2}};
    for (int i = 0; i < 4; ++i) {
        snowtools::DynamicMeshVertexData v =
            i == 0 ? snowtools::SingleBoneRun(4, 0) : snowtools::DynamicMeshVertexData{};
        v.position = {static_cast<int16_t>(corners[i][0] * kUnit), static_cast<int16_t>(corners[i][1] * kUnit),
                      static_cast<int16_t>(corners[i][2] * kUnit)};
        v.normal = {0, -64, 0};
        d.vertices.push_back(v);
        d.texCoords.push_back(0u);
    }
    snowtools::DynamicMeshSkinnedBatchData cloth;
    cloth.vertexCount = 4;
    cloth.triangles = 2;
    cloth.list = FormatZeroList(0x80, 4);
    cloth.influences = {4, 0, 0, 0};

    d.rigidPositions = {{{static_cast<int16_t>(-kUnit / 2), 0, 0}},
                        {{static_cast<int16_t>(kUnit / 2), 0, 0}},
                        {{0, 0, static_cast<int16_t>(kUnit * 4 / 5)}}};
    d.rigidTexCoords = {0u, 0u, 0u};
    snowtools::DynamicMeshRigidBatchData capBatch;
    capBatch.triangles = 1;
    capBatch.node = 2;
    capBatch.list = snowtools::FormatOneList(0x90, {{0, 0, 0, 0}, {1, 0, 1, 1}, {2, 0, 2, 2}});

    snowtools::DynamicMeshMorphTargetData lift;
    lift.scale = 1.0f / 256.0f;
    lift.deltas = {{{0, 0, 128}, 2}};

    d.slots[0].skinned = {cloth};
    d.slots[0].rigid = {capBatch};
    d.slots[0].morphs = {lift};

    const float shadow[4][3] = {{-1.0f, -0.3f, 0.0f}, {1.0f, -0.3f, 0.0f}, {0.0f, 0.6f, 0.0f}, {0.0f, 0.0f, 2.0f}};
    d.shadowFlag = 1;
    d.shadow.rigid = {snowtools::ShadowRun(1, 4), {}, {}, {}};
    for (int i = 0; i < 4; ++i) {
        d.shadow.rigid[static_cast<std::size_t>(i)].position = {shadow[i][0], shadow[i][1], shadow[i][2]};
    }
    d.shadow.triangles = {{0, 1, 3}, {1, 2, 3}, {2, 0, 3}, {0, 2, 1}};
    d.shadow.edges = {{0, 1, 0, 3}, {1, 3, 0, 1}, {3, 0, 0, 2}, {1, 2, 1, 3}, {2, 3, 1, 2}, {2, 0, 2, 3}};
    d.shadow.materialSlot = 1;
    return d;
}

// Two seconds, looping: the spine sways 15 degrees about the up axis and back while the morph lifts the corner.
snowtools::AnimationData Sway()
{
    snowtools::AnimationData d;
    d.name = "Sway";
    d.frameCount = 3;
    d.ticksPerFrame = 600;
    d.length = 1200;
    d.looping = true;
    d.translationUnit = 1.0f / 256.0f;
    std::vector<snowtools::AnimationNodeKeys> keys(3);
    keys[0].flags = 0x01 | 0x02 | 0x08;
    keys[0].rotations = {{0, 0, 0, 16384}};
    keys[0].translations = {{0, 0, 0}};
    keys[1].flags = 0x02 | 0x08;
    keys[1].rotations = {{0, 0, 0, 16384}, {0, 0, 2139, 16244}, {0, 0, 0, 16384}};
    keys[1].translations = {{0, 0, -256}};
    keys[2].flags = 0x01 | 0x02 | 0x08;
    keys[2].rotations = {{0, 0, 0, 16384}};
    keys[2].translations = {{0, 0, 2 * 256}};
    snowtools::SetAnimationNodes(d, keys, false);
    d.hasMorphs = true;
    d.morphFrames = {{0, 1}, {1, 1}, {2, 1}};
    d.morphTargets = {0, 0, 0};
    d.morphWeights = {0, 4096, 0};
    return d;
}

// The banners, their shared mesh, clip, template, skin and materials, and the video services a frame uses.
struct Crowd
{
    Crowd()
    {
        platform::disc::SetRoot(disc.Path().c_str());
        platform::disc::Reset();
        cFileSystem::Initialize(nullptr);
        pool.SetValue(eGraphicsData::kPoolKey, &graphics);
        cache = FindVideoHook("eDynamicVertCacheInit");
        lists = FindVideoHook("eDisplayListInit");
        if (cache == nullptr || lists == nullptr || !cache->Initialize() || !lists->Initialize()) {
            return;
        }

        mesh = New<eDynamicMesh>(1);
        clip = New<eAnimation>(2);
        snowtools::ChunkFileWriter meshFile;
        meshFile.Header();
        snowtools::WriteDynamicMesh(meshFile, BannerMesh());
        snowtools::ChunkFileWriter clipFile;
        clipFile.Header();
        snowtools::WriteAnimation(clipFile, Sway());
        if (!Read(meshFile, "mesh.bin", mesh) || !Read(clipFile, "clip.bin", clip)) {
            return;
        }

        auto* cloth = New<eOnePassModelMtl>(3);
        auto* shadow = New<eExtrudedShadowVolumeModelMtl>(4);
        cloth->m_nPassMask = 0x01;
        shadow->m_nPassMask = 0x01;
        auto* set = New<eModelMtlSet>(5);
        set->m_materials.SetSize(2, cHandleT<eMaterial>());
        set->m_materials[0] = cHandleT<eMaterial>(cloth);
        set->m_materials[1] = cHandleT<eMaterial>(shadow);
        auto* skin = New<eSkin>(6);
        skin->m_materialSets.SetSize(1, cHandleT<eMaterialSet>());
        skin->m_materialSets[0] = cHandleT<eMaterialSet>(set);

        auto* t = New<eDynamicModelTemplate>(7);
        t->m_mesh = cHandleT<eDynamicMesh>(mesh);
        t->m_fShadowFadeDistance = 100.0f;
        t->m_fShadowExtrudeLength = 3.0f;
        t->m_fFadeDistance = 1000.0f;
        t->Reset(&pool, false);

        // Rows of 50 facing the camera, a few units apart, each banner at its own point of the sway.
        for (int i = 0; i < kBanners; ++i) {
            auto* model = new (&pool) eDynamicModel(nullptr);
            owned.push_back(model);
            model->m_pTemplate = t;
            model->Reset(&pool, true);
            model->SetSkin(cHandleT<eSkin>(skin), 0, -1, cTimeValue(0));
            model->m_local = mOCS::Identity();
            model->m_local.origin.Set(static_cast<float>(i % 50) * 3.0f - 75.0f,
                                      10.0f + static_cast<float>(i / 50) * 3.0f, 0.0f);
            model->UpdateLocalToWorld();
            if (model->PlayAnimation(cHandleT<eAnimation>(clip), cTimeValue((i * 37) % 1200), 1, cTimeValue(-1)) < 0) {
                return;
            }
            models.push_back(model);
        }
        mOCS view = mOCS::Identity();
        view.origin.Set(0.0f, -5.0f, 1.0f);
        camera.SetCameraToWorld(view, true);
        ok = true;
    }

    ~Crowd()
    {
        for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
            delete *it;
        }
        for (cObject* object : registered) {
            cManager::Remove(object);
        }
        if (lists != nullptr) {
            lists->Uninitialize();
        }
        if (cache != nullptr) {
            cache->Uninitialize();
        }
    }

    template <class T> T* New(uint32_t low)
    {
        auto* object = new (&pool) T(nullptr);
        owned.push_back(object);
        object->SetGUID(cGUID(0xBE7Cu, low));
        cManager::Add(object);
        registered.push_back(object);
        return object;
    }

    bool Read(const snowtools::ChunkFileWriter& writer, const char* name, cBase* object)
    {
        cFile file;
        return disc.Write(name, writer) && file.Open((std::string("/") + name).c_str()) && object->Read(file, &pool);
    }

    // The video flip: the cache's and the display list's buffers swap and empty.
    void Flip()
    {
        ++eVideo::s_nCurFrame;
        cache->Flip();
        lists->Flip();
    }

    snowtools::TempFolder disc{"snow_modelframe"};
    cDynamicMemPool pool{"ModelFrameBench", 0x2000000, 0};
    cDynamicMemPool graphics{"ModelFrameBenchGraphics", 0x200000, 0};
    eIVideoRegisterInit* cache = nullptr;
    eIVideoRegisterInit* lists = nullptr;
    eDynamicMesh* mesh = nullptr;
    eAnimation* clip = nullptr;
    std::vector<cBase*> owned;
    std::vector<cObject*> registered;
    std::vector<eDynamicModel*> models;
    eCamera camera;
    bool ok = false;
};

void BM_BannerUpdateAndCull(benchmark::State& state)
{
    Crowd crowd;
    if (!crowd.ok) {
        state.SkipWithError("the banners could not be made");
        return;
    }
    std::optional<eCameraBins> bins;
    unsigned int pass = 1;
    double seconds = 0.0;
    int records = 0;
    int skinned = 0;
    int shadows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        crowd.Flip();
        bins.emplace(0x01, nullptr);
        eDynamicModel::s_nSkinnedVertexCount = 0;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (eDynamicModel* model : crowd.models) {
            model->Update(cTimeValue(kFrameTicks));
        }
        ++pass;
        for (eDynamicModel* model : crowd.models) {
            model->Cull(pass, crowd.camera, crowd.camera.m_worldFrustum, &*bins, 0, 0, nullptr, 1.0f);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        records = bins->GetCount();
        skinned = eDynamicModel::s_nSkinnedVertexCount;
    }
    for (const eDynamicModel* model : crowd.models) {
        shadows += model->IsShadowExtrudedThisFrame() ? 1 : 0;
    }
    if (records != kBinRecords || shadows != kBanners) {
        state.SkipWithError("the bins did not fill or a shadow was not built");
        return;
    }
    state.counters["banners"] = kBanners;
    state.counters["records"] = records;
    state.counters["skinned_vertices"] = skinned;
    state.counters["shadows"] = shadows;
    state.counters["frame_share"] = seconds * 1000.0 / static_cast<double>(state.iterations()) / kFrameMs;
    state.SetItemsProcessed(state.iterations() * kBanners);
}
BENCHMARK(BM_BannerUpdateAndCull)->Unit(benchmark::kMillisecond);

} // namespace
