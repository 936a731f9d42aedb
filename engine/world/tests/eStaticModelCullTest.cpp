// Static models culled and drawn: level choice and fades, the near fade, override passes, the box-tree walk
// against brute force and through several portals in one pass, extra passes, and the per-draw set-up and arrays.

#include "engine/render/video/eVideoPlatform.h"
#include "engine/render/video/eNormalTable.h"
#include "engine/world/tests/StaticTestSupport.h"
#include "platform/gx/GXControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>

using snowtools::StaticMeshData;
using snowtools::StaticMeshLevelData;
using snowtools::StaticMeshListData;
using snowtools::StaticMeshNodeData;

namespace {

class StaticModelCullTest : public StaticModelFixture
{
protected:
    void SetUp() override
    {
        StaticModelFixture::SetUp();
        platform::gx::Reset();
        // The vertex-format cache must match the reset graphics state.
        eVideoPlatform::ResetState();
        eCameraBins::s_pLastDrawnGeom = nullptr;
    }

    // A mesh of n levels, level i one node drawing list i with material 0.
    eStaticMesh* LevelsMesh(int n)
    {
        StaticMeshData d = snowtools::QuadMesh(1.0f);
        d.levels.clear();
        d.lists.clear();
        for (int i = 0; i < n; ++i) {
            d.lists.push_back(snowtools::QuadMesh(1.0f).lists[0]);
            StaticMeshLevelData level;
            level.listCount = 1;
            level.firstList = static_cast<uint32_t>(i);
            StaticMeshNodeData node;
            node.firstList = static_cast<uint16_t>(i);
            level.nodes = {node};
            d.levels.push_back(level);
        }
        eStaticMesh* mesh = nullptr;
        EXPECT_TRUE(ReadMesh(d, &mesh));
        return mesh;
    }

    // Culls the model from a camera at (0, -d, 0) looking at it; the records added.
    std::vector<eDrawInfo> CullAt(const eStaticModel* model, float d, float opacity = 1.0f, unsigned int flags = 0)
    {
        eCamera camera = CameraAt(mVec3(0, -d, 0));
        camera.m_nFlags |= flags;
        auto bins = Bins();
        model->Cull(++m_id, camera, camera.m_worldFrustum, bins.get(), mFrustum::kMaskRoot, 0, nullptr, opacity);
        return Records(*bins);
    }
    static std::vector<eDrawInfo> Records(const eCameraBins& bins)
    {
        std::vector<eDrawInfo> out;
        for (int i = 0; i < bins.GetCount(); ++i) {
            out.push_back(bins.GetDrawInfo(i));
        }
        return out;
    }
    static std::set<int> Lists(const eCameraBins& bins)
    {
        std::set<int> out;
        for (int i = 0; i < bins.GetCount(); ++i) {
            out.insert(bins.GetDrawInfo(i).m_nSubObject);
        }
        return out;
    }

    unsigned int m_id = 0;
};

// A random box tree: nested boxes, up to three children per node, children consecutive, most nodes drawing a
// list of their own.
struct GeneratedTree
{
    std::vector<StaticMeshNodeData> nodes;
    std::vector<int> listOfNode;
    int lists = 0;
};

GeneratedTree MakeTree(std::mt19937& rng, int depth, float extent)
{
    GeneratedTree t;
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::function<void(int, int)> fill = [&](int index, int level) {
        StaticMeshNodeData& node = t.nodes[static_cast<std::size_t>(index)];
        if (unit(rng) < 0.8f) {
            node.firstList = static_cast<uint16_t>(t.lists);
            t.listOfNode[static_cast<std::size_t>(index)] = t.lists++;
        }
        const int children = level >= depth ? 0 : 1 + static_cast<int>(unit(rng) * 2.99f);
        if (children == 0) {
            return;
        }
        const int first = static_cast<int>(t.nodes.size());
        const float* parent = node.box;
        float box[6];
        std::copy(parent, parent + 6, box);
        static const uint16_t bits[3] = {0x8000, 0x4000, 0x2000};
        uint16_t word = static_cast<uint16_t>(first);
        for (int c = 0; c < children; ++c) {
            word = static_cast<uint16_t>(word | bits[c]);
        }
        t.nodes[static_cast<std::size_t>(index)].childWord = word;
        for (int c = 0; c < children; ++c) {
            StaticMeshNodeData child;
            for (int a = 0; a < 3; ++a) {
                const float lo = box[a];
                const float hi = box[3 + a];
                const float x = lo + unit(rng) * (hi - lo);
                const float y = lo + unit(rng) * (hi - lo);
                child.box[a] = std::min(x, y);
                child.box[3 + a] = std::max(x, y);
            }
            t.nodes.push_back(child);
            t.listOfNode.push_back(-1);
        }
        for (int c = 0; c < children; ++c) {
            fill(first + c, level + 1);
        }
    };
    StaticMeshNodeData root;
    for (int a = 0; a < 3; ++a) {
        root.box[a] = -extent;
        root.box[3 + a] = extent;
    }
    t.nodes.push_back(root);
    t.listOfNode.push_back(-1);
    fill(0, 0);
    return t;
}

} // namespace

// Level i while d < distance i; past the last distance the last level fades out over 10 units.
TEST_F(StaticModelCullTest, ViewDistanceChoosesTheLevelAndFadesOutPastTheLast)
{
    UseMesh(LevelsMesh(3), {10.0f, 20.0f, 30.0f});
    const eStaticModel* model = NewModel();
    struct Case
    {
        float d;
        int list;
        float opacity;
    };
    const Case cases[] = {{5.0f, 0, 1.0f},  {10.0f, 1, 1.0f}, {19.5f, 1, 1.0f},  {20.0f, 2, 1.0f}, {30.0f, 2, 1.0f},
                          {35.0f, 2, 0.5f}, {38.0f, 2, 0.2f}, {40.0f, -1, 0.0f}, {55.0f, -1, 0.0f}};
    for (const Case& c : cases) {
        const std::vector<eDrawInfo> records = CullAt(model, c.d, 0.7f);
        if (c.list < 0) {
            EXPECT_TRUE(records.empty()) << c.d;
            continue;
        }
        ASSERT_EQ(records.size(), 1u) << c.d;
        EXPECT_EQ(records[0].m_nSubObject, c.list) << c.d;
        // Inside the levels the incoming opacity stays; the fade replaces it.
        EXPECT_NEAR(records[0].m_fOpacity, c.d < 30.0f ? 0.7f : c.opacity, 1e-5f) << c.d;
        EXPECT_EQ(records[0].m_pGeom, model);
        EXPECT_EQ(records[0].m_pMaterial, &m_mtl0);
    }
}

TEST_F(StaticModelCullTest, NearFadeHidesCloseModelsAndFadesThemIn)
{
    UseMesh(LevelsMesh(1), {100.0f});
    m_template.m_fNearFade = 5.0f;
    const eStaticModel* model = NewModel();
    struct Case
    {
        float d;
        unsigned int cameraFlags;
        float opacity; // negative: nothing drawn
    };
    const Case cases[] = {
        {4.9f, 0, -1.0f}, {6.0f, 0, 0.5f}, {7.0f, 0, 0.8f}, {4.9f, eCamera::kFlagNoCullDistance, 0.8f}};
    for (const Case& c : cases) {
        const std::vector<eDrawInfo> records = CullAt(model, c.d, 0.8f, c.cameraFlags);
        if (c.opacity < 0.0f) {
            EXPECT_TRUE(records.empty()) << c.d;
            continue;
        }
        ASSERT_EQ(records.size(), 1u) << c.d;
        EXPECT_NEAR(records[0].m_fOpacity, c.opacity, 1e-5f) << c.d;
    }
}

TEST_F(StaticModelCullTest, MissingMeshEmptyMeshOrEmptyDistancesDrawNothing)
{
    eStaticMesh* mesh = LevelsMesh(1);
    UseMesh(mesh, {100.0f});
    eStaticModel* model = NewModel();
    EXPECT_EQ(CullAt(model, 5.0f).size(), 1u);
    mesh->m_nDrawCount = 0;
    EXPECT_TRUE(CullAt(model, 5.0f).empty());
    mesh->m_nDrawCount = 1;
    m_template.m_distances.RemoveAll();
    EXPECT_TRUE(CullAt(model, 5.0f).empty());
    m_template.m_mesh = cHandleT<eStaticMesh>();
    EXPECT_TRUE(CullAt(model, 5.0f).empty());
}

// Override passes draw the model only with a model material from the list, which replaces its own.
TEST_F(StaticModelCullTest, OverridesWithoutAModelMaterialHideTheModel)
{
    UseMesh(LevelsMesh(1), {100.0f});
    const eStaticModel* model = NewModel();
    tPlainMtl plain(nullptr);
    Register(&plain, 140);
    const eCamera camera = CameraAt(mVec3(0, -5, 0));
    const cHandleT<eMaterial> onlyPlain[] = {cHandleT<eMaterial>(&plain)};
    const cHandleT<eMaterial> plainThenModel[] = {cHandleT<eMaterial>(&plain), cHandleT<eMaterial>(&m_extra),
                                                  cHandleT<eMaterial>(&m_mtl1)};
    auto bins = Bins();
    model->Cull(1, camera, camera.m_worldFrustum, bins.get(), mFrustum::kMaskRoot, 1, onlyPlain, 1.0f);
    EXPECT_EQ(bins->GetCount(), 0);
    model->Cull(2, camera, camera.m_worldFrustum, bins.get(), mFrustum::kMaskRoot, 3, plainThenModel, 1.0f);
    ASSERT_EQ(bins->GetCount(), 1);
    EXPECT_EQ(bins->GetDrawInfo(0).m_pMaterial, &m_extra);
}

TEST_F(StaticModelCullTest, ListsTakeTheirMaterialTheCamerasOverrideAndExtraPasses)
{
    StaticMeshData d = snowtools::QuadMesh(1.0f);
    d.lists.push_back(d.lists[0]);
    d.lists.push_back(d.lists[0]);
    d.lists[1].materialWord = 0x0001;
    d.lists[2].materialWord = 0x8005; // no such material
    d.levels[0].listCount = 3;
    eStaticMesh* mesh = nullptr;
    ASSERT_TRUE(ReadMesh(d, &mesh));
    UseMesh(mesh, {100.0f});
    tModelMtl stale(nullptr);
    const cHandleT<eMaterial> staleHandle(&stale);
    cManager::Remove(&stale);
    ASSERT_TRUE(m_mtl0.m_passMaterials.SetSize(3, cHandleT<eMaterial>()));
    m_mtl0.m_passMaterials[0] = cHandleT<eMaterial>(&m_extra);
    m_mtl0.m_passMaterials[1] = staleHandle;
    m_mtl0.m_passMaterials[2] = cHandleT<eMaterial>(&m_mtl1);
    const eStaticModel* model = NewModel();

    std::vector<eDrawInfo> records = CullAt(model, 5.0f);
    ASSERT_EQ(records.size(), 4u);
    struct Expect
    {
        const eGeomMtl* material;
        int list;
        int pass;
    };
    const Expect expected[] = {{&m_mtl0, 0, 0}, {&m_extra, 0, 1}, {&m_mtl1, 0, 2}, {&m_mtl1, 1, 0}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(records[i].m_pMaterial, expected[i].material) << i;
        EXPECT_EQ(records[i].m_nSubObject, expected[i].list) << i;
        EXPECT_EQ(records[i].m_nFlags & eDrawInfo::kFlagPassMask, expected[i].pass) << i;
    }

    // The camera's override index picks from the list material's overrides.
    ASSERT_TRUE(m_mtl1.m_overrideMaterials.SetSize(1, cHandleT<eMaterial>(&m_extra)));
    eCamera camera = CameraAt(mVec3(0, -5, 0));
    camera.m_nMaterialOverride = 0;
    auto bins = Bins();
    model->Cull(++m_id, camera, camera.m_worldFrustum, bins.get(), mFrustum::kMaskRoot, 0, nullptr, 1.0f);
    ASSERT_EQ(bins->GetCount(), 4);
    EXPECT_EQ(bins->GetDrawInfo(3).m_pMaterial, &m_extra);

    // Bins of pass 0x10 take only lists whose own material has it.
    m_mtl1.m_nPassMask = 0x11;
    auto shadowBins = Bins(0x11);
    model->Cull(++m_id, camera, camera.m_worldFrustum, shadowBins.get(), mFrustum::kMaskRoot, 0, nullptr, 1.0f);
    EXPECT_EQ(Lists(*shadowBins), (std::set<int>{1}));
}

TEST_F(StaticModelCullTest, CameraCentredModelsDrawTheirWholeFirstLevelWhateverTheFrustum)
{
    StaticMeshData d = snowtools::QuadMesh(1.0f);
    d.lists.push_back(d.lists[0]);
    d.levels[0].listCount = 2;
    d.levels[0].nodes.resize(3);
    d.levels[0].nodes[0].childWord = 0xC001;
    d.levels[0].nodes[0].firstList = 0xFFFF;
    d.levels[0].nodes[1].firstList = 0;
    d.levels[0].nodes[2].firstList = 1;
    eStaticMesh* mesh = nullptr;
    ASSERT_TRUE(ReadMesh(d, &mesh));
    UseMesh(mesh, {1.0f});
    eStaticModel* model = NewModel();
    model->SetGeomFlagsOnOff(eGeom::kGeomCameraCentred, 0);
    // Far beyond the level distance and looking away.
    eCamera camera = CameraAt(mVec3(0, 500, 0));
    auto bins = Bins();
    model->Cull(1, camera, camera.m_worldFrustum, bins.get(), mFrustum::kMaskRoot, 0, nullptr, 1.0f);
    EXPECT_EQ(Lists(*bins), (std::set<int>{0, 1}));
}

// A node's run is its lists up to the one marked last; a run whose mark is missing stops at the level's end.
TEST_F(StaticModelCullTest, RunsEndAtTheirMarkOrAtTheirLevelsLastList)
{
    StaticMeshData d = snowtools::QuadMesh(1.0f);
    for (int i = 0; i < 3; ++i) {
        d.lists.push_back(d.lists[0]);
    }
    d.lists[0].materialWord = 0x0000; // run 0-1
    d.lists[1].materialWord = 0x8000;
    d.lists[2].materialWord = 0x0000; // no mark: level 0 ends here
    d.lists[3].materialWord = 0x8000; // level 1
    StaticMeshLevelData& l0 = d.levels[0];
    l0.listCount = 3;
    l0.nodes.resize(3);
    l0.nodes[0].firstList = 0xFFFF;
    l0.nodes[0].childWord = 0xC001;
    l0.nodes[1].firstList = 0;
    l0.nodes[2].firstList = 2;
    StaticMeshLevelData l1 = l0;
    l1.listCount = 1;
    l1.firstList = 3;
    l1.nodes.resize(1);
    l1.nodes[0] = StaticMeshNodeData{};
    l1.nodes[0].firstList = 3;
    d.levels.push_back(l1);
    eStaticMesh* mesh = nullptr;
    ASSERT_TRUE(ReadMesh(d, &mesh));
    UseMesh(mesh, {100.0f, 200.0f});
    const eStaticModel* model = NewModel();
    auto bins = Bins();
    const eCamera camera = CameraAt(mVec3(0, -5, 0));
    model->Cull(1, camera, camera.m_worldFrustum, bins.get(), mFrustum::kMaskRoot, 0, nullptr, 1.0f);
    EXPECT_EQ(bins->GetCount(), 3);
    EXPECT_EQ(Lists(*bins), (std::set<int>{0, 1, 2}));
}

// A cull adds exactly the lists of nodes whose boxes a brute-force test finds in view. Culled again in the same
// pass through other portal frustums, the model adds no list twice and loses nothing the first view added.
TEST_F(StaticModelCullTest, TreeWalksMatchBruteForceAndAddEachListOncePerPass)
{
    std::mt19937 rng(1234);
    for (int round = 0; round < 12; ++round) {
        const GeneratedTree tree = MakeTree(rng, 4, 40.0f);
        StaticMeshData d = snowtools::QuadMesh(1.0f);
        const StaticMeshListData list = d.lists[0];
        d.lists.assign(static_cast<std::size_t>(tree.lists), list);
        d.levels[0].listCount = static_cast<uint32_t>(tree.lists);
        d.levels[0].nodes = tree.nodes;
        d.radius = 80.0f;
        eStaticMesh* mesh = nullptr;
        ASSERT_TRUE(ReadMesh(d, &mesh)) << round;
        UseMesh(mesh, {1000.0f});
        const eStaticModel* model = NewModel();

        // Three views from in front, turned left, ahead and right: the "portals" of one pass.
        std::vector<eCamera> cameras;
        for (const float heading : {35.0f, 0.0f, -35.0f}) {
            eCamera camera = CameraAt(mVec3(0, -60, 0));
            mOCS frame = camera.m_cameraToWorld;
            frame.SetHP(heading, 0.0f);
            camera.SetCameraToWorld(frame, true);
            camera.SetFOV(40.0f, 0.05f, 600.0f);
            cameras.push_back(camera);
        }
        std::set<int> first;
        std::set<int> all;
        for (std::size_t k = 0; k < cameras.size(); ++k) {
            const eCamera& camera = cameras[k];
            std::set<int> seen;
            for (std::size_t n = 0; n < tree.nodes.size(); ++n) {
                const float* b = tree.nodes[n].box;
                const mBox box(mVec3(b[0], b[1], b[2]), mVec3(b[3], b[4], b[5]));
                if (tree.listOfNode[n] >= 0 && camera.m_worldFrustum.Clip(box, mFrustum::kMaskRoot) != 0) {
                    seen.insert(tree.listOfNode[n]);
                }
            }
            // One view in a pass of its own adds exactly what it sees.
            auto single = Bins();
            model->Cull(1000 + 10 * static_cast<unsigned int>(round) + static_cast<unsigned int>(k), camera,
                        camera.m_worldFrustum, single.get(), mFrustum::kMaskRoot, 0, nullptr, 1.0f);
            EXPECT_EQ(Lists(*single), seen) << round;
            EXPECT_EQ(single->GetCount(), static_cast<int>(seen.size())) << round;
            if (k == 0) {
                first = seen;
            }
            all.insert(seen.begin(), seen.end());
        }
        auto bins = Bins();
        for (const eCamera& camera : cameras) {
            model->Cull(50 + static_cast<unsigned int>(round), camera, camera.m_worldFrustum, bins.get(),
                        mFrustum::kMaskRoot, 0, nullptr, 1.0f);
        }
        const std::set<int> added = Lists(*bins);
        EXPECT_EQ(bins->GetCount(), static_cast<int>(added.size())) << "each list once, round " << round;
        EXPECT_TRUE(std::includes(added.begin(), added.end(), first.begin(), first.end())) << round;
        EXPECT_TRUE(std::includes(all.begin(), all.end(), added.begin(), added.end())) << round;
    }
}

// Two portals in one pass, each seeing one side of a tree: the list both see is added once. The far side hangs
// under a grouping node, which the first portal's walk stops at without visiting below it, so the second
// portal's walk still reaches it.
TEST_F(StaticModelCullTest, AModelCulledThroughTwoPortalsInOnePassAddsEachListOnce)
{
    StaticMeshData d = snowtools::QuadMesh(1.0f);
    d.lists.assign(3, d.lists[0]);
    StaticMeshLevelData& level = d.levels[0];
    level.listCount = 3;
    level.nodes.assign(5, StaticMeshNodeData{});
    level.nodes[0].childWord = 0xE001;
    level.nodes[0].box[0] = -20;
    level.nodes[0].box[3] = 20;
    const float xs[4] = {-15, 0, 15, 15};
    for (int i = 0; i < 4; ++i) {
        StaticMeshNodeData& n = level.nodes[static_cast<std::size_t>(i + 1)];
        n.firstList = static_cast<uint16_t>(i < 2 ? i : 2);
        n.box[0] = xs[i] - 1;
        n.box[3] = xs[i] + 1;
    }
    level.nodes[3].firstList = 0xFFFF;
    level.nodes[3].childWord = 0x8000 | 4;
    eStaticMesh* mesh = nullptr;
    ASSERT_TRUE(ReadMesh(d, &mesh));
    UseMesh(mesh, {1000.0f});
    const eStaticModel* model = NewModel();
    // A portal frustum sees x < 5, the other x > -5 (planes facing in).
    mFrustum left = CameraAt(mVec3(0, -30, 0)).m_worldFrustum;
    mFrustum right = left;
    left.planes[0].Set(-1, 0, 0, -5);
    right.planes[0].Set(1, 0, 0, -5);
    const eCamera camera = CameraAt(mVec3(0, -30, 0));
    auto bins = Bins();
    model->Cull(7, camera, left, bins.get(), mFrustum::kMaskRoot, 0, nullptr, 1.0f);
    EXPECT_EQ(Lists(*bins), (std::set<int>{0, 1}));
    // The grouping node was visited (stamped before its clip) but nothing below it.
    EXPECT_TRUE(model->m_nodeStamps[0].m_stamps[3].IsPass(7));
    EXPECT_FALSE(model->m_nodeStamps[0].m_stamps[4].IsPass(7));
    model->Cull(7, camera, right, bins.get(), mFrustum::kMaskRoot, 0, nullptr, 1.0f);
    EXPECT_EQ(bins->GetCount(), 3);
    EXPECT_EQ(Lists(*bins), (std::set<int>{0, 1, 2}));
    // Counters count the children that added lists: the root's two leaves, the grouping node's one.
    EXPECT_EQ(model->m_nodeStamps[0].m_stamps[0].GetCounter(), 2);
    EXPECT_EQ(model->m_nodeStamps[0].m_stamps[3].GetCounter(), 1);
    model->Cull(7, camera, camera.m_worldFrustum, bins.get(), mFrustum::kMaskRoot, 0, nullptr, 1.0f);
    EXPECT_EQ(bins->GetCount(), 3);
    // The next pass adds them again.
    model->Cull(8, camera, camera.m_worldFrustum, bins.get(), mFrustum::kMaskRoot, 0, nullptr, 1.0f);
    EXPECT_EQ(bins->GetCount(), 6);
    // Inside every plane the level is added whole and every node stamped complete.
    model->Cull(9, camera, camera.m_worldFrustum, bins.get(), mFrustum::kMaskAllInside, 0, nullptr, 1.0f);
    EXPECT_EQ(bins->GetCount(), 9);
    EXPECT_TRUE(model->m_nodeStamps[0].m_stamps[4].IsPass(9));
    EXPECT_EQ(model->m_nodeStamps[0].m_stamps[0].GetCounter(), 3);
    model->Cull(9, camera, camera.m_worldFrustum, bins.get(), mFrustum::kMaskRoot, 0, nullptr, 1.0f);
    EXPECT_EQ(bins->GetCount(), 9);
}

TEST_F(StaticModelCullTest, DrawSetsUpTheMaterialBindsTheArraysAndCallsTheList)
{
    eStaticMesh* mesh = nullptr;
    ASSERT_TRUE(ReadMesh(snowtools::QuadMesh(1.0f), &mesh));
    UseMesh(mesh, {100.0f});
    eStaticModel* model = NewModel();
    const eStaticMeshVisData* data = mesh->m_pVisData;
    const std::vector<eDrawInfo> records = CullAt(model, 5.0f);
    ASSERT_EQ(records.size(), 1u);

    struct Case
    {
        bool lit;
        bool drawnLast;
        unsigned int flags;
        unsigned int colour;
    };
    eStaticModelColors colours;
    uint16_t entries[4] = {};
    colours.m_nCount = 4;
    colours.m_pEntries = entries;
    for (const Case c : {Case{false, false, 0x05, 0xFFFFFFFF}, Case{false, true, 0x04, 0xFFFFFFFF},
                         Case{true, false, 0x01, 0xFF000000}, Case{true, true, 0x00, 0xFF000000}}) {
        mesh->m_bVertexLit = c.lit;
        model->m_pColors = c.lit ? &colours : nullptr;
        eCameraBins::s_pLastDrawnGeom = c.drawnLast ? model : nullptr;
        tModelMtl::s_calls.clear();
        platform::gx::ClearLog();
        model->Draw(records[0]);
        ASSERT_EQ(tModelMtl::s_calls.size(), 1u);
        EXPECT_EQ(tModelMtl::s_calls[0].scale, 0.0078125f);
        EXPECT_EQ(tModelMtl::s_calls[0].flags, c.flags) << c.lit << c.drawnLast;
        EXPECT_EQ(tModelMtl::s_calls[0].colour, c.colour);
        const platform::gx::State& s = platform::gx::GetState();
        EXPECT_EQ(s.arrays[GX_VA_POS].base, data->m_pPositions);
        EXPECT_EQ(s.arrays[GX_VA_POS].stride, 6);
        EXPECT_EQ(s.arrays[GX_VA_NRM].base, static_cast<const void*>(eNormalTable::s_normalTable));
        EXPECT_EQ(s.arrays[GX_VA_NRM].stride, 16);
        EXPECT_EQ(s.arrays[GX_VA_TEX0].base, data->m_pTexCoords);
        EXPECT_EQ(s.arrays[GX_VA_TEX0].stride, 4);
        // Always bound: the instance's colours when lit, else any buffer.
        EXPECT_EQ(s.arrays[GX_VA_CLR0].base, c.lit ? static_cast<const void*>(entries) : data->m_pPositions);
        EXPECT_EQ(s.arrays[GX_VA_CLR0].stride, 2);
        EXPECT_EQ(s.vtxDesc[GX_VA_POS], GX_INDEX16);
        EXPECT_EQ(s.vtxDesc[GX_VA_NRM], GX_INDEX8);
        EXPECT_EQ(platform::gx::CountCalls("GXCallDisplayList"), 1u);
        // The list's two triangles by their indices.
        const std::vector<platform::gx::ListVertex>& v = platform::gx::ListVertices();
        ASSERT_EQ(v.size(), 6u);
        EXPECT_EQ(v[4].position, 2);
        EXPECT_EQ(v[5].texCoord, 3);
        EXPECT_EQ(v[5].format, 1);
        EXPECT_EQ(v[5].primitive, 0x90);
    }
    model->m_pColors = nullptr;
    // A record for a list the mesh does not have draws nothing.
    eDrawInfo bad = records[0];
    bad.m_nSubObject = 9;
    platform::gx::ClearLog();
    model->Draw(bad);
    EXPECT_EQ(platform::gx::CountCalls("GXCallDisplayList"), 0u);
}
