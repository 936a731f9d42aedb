// Culling a static model's level of detail: eStaticModel::CullLOD walks the level's box tree against a
// model-space frustum, skipping subtrees outside it and testing nothing below a subtree wholly inside. The peer
// is the flat loop that tests every display list's node box with the same mFrustum::Clip. Generated trees of
// about 1,100 nodes (three children a node, six deep, nested boxes), seen from cameras that have the whole mesh
// inside the frustum, part of it, and none of it. The model has no drawing data, so both sides measure the
// visibility test alone; the counter gives the lists found visible.

#include "core/objects/cManager.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/static/eStaticMesh.h"
#include "engine/world/static/eStaticModel.h"
#include "engine/world/static/eStaticModelTemplate.h"
#include "math/mBox.h"
#include "math/mFrustum.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

struct Scene
{
    Scene()
    {
        std::mt19937 rng(42);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        struct Node
        {
            eStaticMeshVisNode node;
            mBox box;
        };
        std::vector<Node> nodes;
        Node root;
        root.box = mBox(mVec3(-50, -50, -50), mVec3(50, 50, 50));
        nodes.push_back(root);
        std::function<void(int, int)> fill = [&](int index, int depth) {
            nodes[static_cast<std::size_t>(index)].node.m_nFirstList = static_cast<unsigned short>(lists++);
            if (depth == 6) {
                return;
            }
            const int first = static_cast<int>(nodes.size());
            nodes[static_cast<std::size_t>(index)].node.m_nChildWord = static_cast<unsigned short>(0xE000 | first);
            const mBox parent = nodes[static_cast<std::size_t>(index)].box;
            for (int c = 0; c < 3; ++c) {
                Node child;
                for (int a = 0; a < 3; ++a) {
                    const float lo = parent.min[a];
                    const float hi = parent.max[a];
                    const float x = lo + unit(rng) * (hi - lo);
                    const float y = lo + unit(rng) * (hi - lo);
                    child.box.min[a] = std::min(x, y);
                    child.box.max[a] = std::max(x, y);
                }
                nodes.push_back(child);
            }
            for (int c = 0; c < 3; ++c) {
                fill(first + c, depth + 1);
            }
        };
        fill(0, 0);
        mesh = std::make_unique<eStaticMesh>(nullptr);
        cManager::Add(mesh.get());
        mesh->m_nDrawCount = 1;
        mesh->m_fRadius = 90.0f;
        mesh->m_lods.SetSize(1, eStaticMeshVisLOD());
        eStaticMeshVisLOD& lod = mesh->m_lods[0];
        lod.m_nListCount = lists;
        lod.m_nodes.SetSize(static_cast<int>(nodes.size()), eStaticMeshVisNode());
        lod.m_boxes.SetSize(static_cast<int>(nodes.size()), root.box);
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            lod.m_nodes[static_cast<int>(i)] = nodes[i].node;
            lod.m_boxes[static_cast<int>(i)] = nodes[i].box;
        }
        geomTemplate = std::make_unique<eStaticModelTemplate>(nullptr);
        geomTemplate->m_mesh = cHandleT<eStaticMesh>(mesh.get());
        geomTemplate->m_distances.SetSize(1, 10000.0f);
        model = std::make_unique<eStaticModel>(nullptr);
        model->m_pTemplate = geomTemplate.get();
        model->Reset(nullptr, true);
    }
    ~Scene()
    {
        model.reset();
        geomTemplate.reset();
        cManager::Remove(mesh.get());
    }

    int lists = 0;
    std::unique_ptr<eStaticMesh> mesh;
    std::unique_ptr<eStaticModelTemplate> geomTemplate;
    std::unique_ptr<eStaticModel> model;
};

Scene& GetScene()
{
    static Scene s_scene;
    return s_scene;
}

// 0: the whole mesh in view, 1: part of it, 2: none of it.
eCamera ViewOf(int view)
{
    eCamera camera;
    mOCS frame = mOCS::Identity();
    frame.origin = mVec3(0, view == 0 ? -300.0f : -60.0f, 0);
    if (view == 1) {
        frame.SetHP(40.0f, 0.0f);
    } else if (view == 2) {
        frame.SetHP(180.0f, 0.0f);
    }
    camera.SetCameraToWorld(frame, true);
    camera.SetFOV(60.0f, 0.05f, 2000.0f);
    return camera;
}

void BM_CullLOD(benchmark::State& state)
{
    Scene& scene = GetScene();
    const eCamera camera = ViewOf(static_cast<int>(state.range(0)));
    auto bins = std::make_unique<eCameraBins>(0x01, nullptr);
    unsigned int id = 1;
    for (auto _ : state) {
        scene.model->CullLOD(++id, camera, bins.get(), camera.m_worldFrustum, mFrustum::kMaskRoot, 0, 0.0f, 1.0f, true,
                             nullptr, false);
        benchmark::ClobberMemory();
    }
    // Nodes stamped in the last pass: every node the walk reached.
    int reached = 0;
    for (int i = 0; i < scene.model->m_nodeStamps[0].m_stamps.GetSize(); ++i) {
        reached += scene.model->m_nodeStamps[0].m_stamps[i].IsPass(id) ? 1 : 0;
    }
    state.counters["nodes_reached"] = reached;
}

void BM_FlatClipEveryList(benchmark::State& state)
{
    Scene& scene = GetScene();
    const eCamera camera = ViewOf(static_cast<int>(state.range(0)));
    const eStaticMeshVisLOD& lod = scene.mesh->m_lods[0];
    int visible = 0;
    for (auto _ : state) {
        visible = 0;
        for (int i = 0; i < lod.m_nodes.GetSize(); ++i) {
            if (lod.m_nodes[i].m_nFirstList != eStaticMeshVisNode::kNoList &&
                camera.m_worldFrustum.Clip(lod.m_boxes[i], mFrustum::kMaskRoot) != 0) {
                ++visible;
            }
        }
        benchmark::DoNotOptimize(visible);
    }
    state.counters["lists_visible"] = visible;
}

} // namespace

BENCHMARK(BM_CullLOD)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_FlatClipEveryList)->Arg(0)->Arg(1)->Arg(2);
