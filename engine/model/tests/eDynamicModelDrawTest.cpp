// Culling, skinning and drawing of dynamic models.

#include "core/objects/eConfigBase.h"
#include "engine/model/eDynamicMeshVisData.h"
#include "engine/model/eDynamicModel.h"
#include "engine/model/tests/ModelTestSupport.h"
#include "engine/render/material/eMaterialSet.h"
#include "engine/render/material/eModelMtl.h"
#include "engine/render/material/eSilhouetteModelMtl.h"
#include "engine/render/material/eSkin.h"
#include "engine/render/tests/RenderTestSupport.h"
#include "engine/render/video/eDynamicVertCache.h"
#include "engine/render/video/eVideo.h"
#include "engine/render/video/eVideoPlatform.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eCameraBins.h"
#include "platform/gx/GXControl.h"
#include "platform/gx/MTX.h"
#include "tools/testsupport/TestNames.h"

#include <Eigen/Dense>

#include <cmath>
#include <memory>
#include <random>

namespace {

using snowtools::DynamicMeshData;
using snowtools::DynamicMeshVertexData;

// A model material that counts its per-draw set-ups.
class tModelMtl : public eModelMtl
{
public:
    tModelMtl() : eModelMtl(nullptr) {}
    void AssignCopy(const cBase*) override {}
    void Apply(const eCamera*, const eWorld*) const override {}
    void Unapply() const override {}
    // The method is const, so the records it writes are mutable. The count adds up over draws,
    // while scale and options hold the values of the latest call.
    void ApplyDynamic(const eDrawInfo&, const mOCS&, float scale, unsigned int options, eColor) const override
    {
        ++m_nDynamics;
        m_fScale = scale;
        m_nOptions = options;
    }
    mutable int m_nDynamics = 0;
    mutable float m_fScale = 0.0f;
    mutable unsigned int m_nOptions = 0;
};

// A geometry material that is not a model material, used to show that such an override is not
// accepted for a model.
class tOtherMtl : public eGeomMtl
{
public:
    tOtherMtl() : eGeomMtl(nullptr) {}
    void AssignCopy(const cBase*) override {}
    void Apply(const eCamera*, const eWorld*) const override {}
    void Unapply() const override {}
};

// Saves the global frame number and config instance, sets up the vertex cache for each test and
// puts everything back afterwards. Tests write eVideo::s_nCurFrame themselves, because whether
// skinned vertices may be reused depends on the frame they were made in.
class ModelDrawTest : public ModelFixture
{
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        eSilhouetteModelMtl::Type();
        m_savedFrame = eVideo::s_nCurFrame;
        m_savedConfig = eConfigBase::s_pInstance;
        // Tests run without a config instance, so their results do not depend on one left by other
        // code. TearDown restores the saved pointer.
        eConfigBase::s_pInstance = nullptr;
        ASSERT_TRUE(eDynamicVertCache::Initialize());
    }

    void TearDown() override
    {
        // Models are deleted before the vertex cache is shut down and before the base fixture
        // runs, the reverse of the order in which they were set up.
        for (auto it = m_models.rbegin(); it != m_models.rend(); ++it) {
            delete *it;
        }
        m_models.clear();
        eDynamicVertCache::Uninitialize();
        eVideo::s_nCurFrame = m_savedFrame;
        eConfigBase::s_pInstance = m_savedConfig;
        ModelFixture::TearDown();
    }

    eDynamicModel* MakeModel(const DynamicMeshData& d)
    {
        eDynamicMesh* mesh = NewMesh(1);
        // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in
        // a function that returns a pointer.
        EXPECT_TRUE(ReadMesh(d, mesh));
        auto* t = new (&m_pool) eDynamicModelTemplate(nullptr);
        m_owned.push_back(t);
        t->m_mesh = cHandleT<eDynamicMesh>(mesh);
        // The distances are far beyond the 5 units at which the cull tests place their camera, so
        // distance fading does not disturb the opacities they expect.
        t->m_fShadowFadeDistance = 100.0f;
        t->m_fFadeDistance = 1000.0f;
        t->Reset(&m_pool, false);
        auto* model = new (&m_pool) eDynamicModel(nullptr);
        m_models.push_back(model);
        model->m_pTemplate = t;
        model->Reset(&m_pool, true);
        return model;
    }

    // T needs a default constructor, as the two material classes above have. The caller picks low
    // and must keep it distinct within a test; materials here use 10 to 14 and sets 20 and 21.
    template <class T> T* NewMtl(uint32_t low)
    {
        auto* m = new (&m_pool) T();
        m_owned.push_back(m);
        Register(m, low);
        return m;
    }

    eModelMtlSet* NewSet(std::vector<eMaterial*> materials, uint32_t low)
    {
        auto* set = new (&m_pool) eModelMtlSet(nullptr);
        m_owned.push_back(set);
        Register(set, low);
        set->m_materials.SetSize(static_cast<int>(materials.size()), cHandleT<eMaterial>());
        for (int i = 0; i < set->m_materials.GetSize(); ++i) {
            // The position in the list is the mesh's material slot: materials[0] draws slot 0,
            // materials[1] slot 1.
            set->m_materials[i] = cHandleT<eMaterial>(materials[static_cast<std::size_t>(i)]);
        }
        return set;
    }

    // Gives the model a skin of the sets, the first current.
    void Dress(eDynamicModel* model, std::vector<eModelMtlSet*> sets)
    {
        auto* skin = new (&m_pool) eSkin(nullptr);
        m_owned.push_back(skin);
        // The id is fixed, so a test should dress one model once.
        Register(skin, 60);
        skin->m_materialSets.SetSize(static_cast<int>(sets.size()), cHandleT<eMaterialSet>());
        for (int i = 0; i < skin->m_materialSets.GetSize(); ++i) {
            skin->m_materialSets[i] = cHandleT<eMaterialSet>(sets[static_cast<std::size_t>(i)]);
        }
        model->SetSkin(cHandleT<eSkin>(skin), 0, -1, cTimeValue(0));
    }

    std::vector<eDynamicModel*> m_models;
    int m_savedFrame = 0;
    eConfigBase* m_savedConfig = nullptr;
    eCamera m_camera;
};

// A mesh of one root and bones bones (each on its own node), slot 0 a skinned batch of the vertices.
DynamicMeshData SkinnedMesh(int bones, const std::vector<DynamicMeshVertexData>& vertices,
                            std::array<uint16_t, 4> influences)
{
    DynamicMeshData d;
    // Node 0 is the root and carries no bone, so bone b sits on node b + 1.
    d.firstBoneNode = 1;
    snowtools::DynamicMeshNodeData root;
    root.name = "Root";
    d.nodes.push_back(root);
    for (int b = 0; b < bones; ++b) {
        snowtools::DynamicMeshNodeData node;
        node.parent = 0;
        node.name = snowtools::Numbered("B", b);
        d.nodes.push_back(node);
        d.bones.push_back(snowtools::kIdentityFrame);
    }
    d.vertices = vertices;
    snowtools::DynamicMeshSkinnedBatchData batch;
    batch.vertexCount = static_cast<uint16_t>(vertices.size());
    batch.triangles = 2;
    // influences[n] counts the vertices moved by n + 1 bones, and the vertices must be listed in
    // that order. {5, 6, 6, 6} means five with one bone, then six each with two, three and four.
    batch.influences = influences;
    d.slots[0].skinned = {batch};
    d.texCoords.assign(vertices.size(), 0u);
    return d;
}

Eigen::Matrix4d ToEigen(const mOCS& m)
{
    // Row vectors: p' = [p 1] M.
    Eigen::Matrix4d e = Eigen::Matrix4d::Zero();
    // The rows are right, forward, up and origin, and the last column is 0, 0, 0, 1. A row vector
    // with w = 1 is therefore turned and moved, while one with w = 0, such as a normal, is only
    // turned.
    for (int c = 0; c < 3; ++c) {
        e(0, c) = m.right[c];
        e(1, c) = m.forward[c];
        e(2, c) = m.up[c];
        e(3, c) = m.origin[c];
    }
    e(3, 3) = 1.0;
    return e;
}

TEST_F(ModelDrawTest, SkinningMatchesADoublePrecisionReference)
{
    std::mt19937 rng(54);
    std::uniform_int_distribution<int> coord(-3000, 3000);
    // A normal's component of 64 stands for 1.0. Even with all three at 64 the length is about
    // 111, so a turned normal still fits a signed char.
    std::uniform_int_distribution<int> normal(-64, 64);
    constexpr int kBones = 12;
    std::uniform_int_distribution<int> boneOf(0, kBones - 1);
    std::vector<DynamicMeshVertexData> vertices;
    // Only the position and normal are replaced. The run data that SingleBoneRun puts into a
    // vertex, or the bones and weights set by the caller, stay as they are.
    const auto random = [&](DynamicMeshVertexData v) {
        v.position = {static_cast<int16_t>(coord(rng)), static_cast<int16_t>(coord(rng)),
                      static_cast<int16_t>(coord(rng))};
        v.normal = {static_cast<int8_t>(normal(rng)), static_cast<int8_t>(normal(rng)),
                    static_cast<int8_t>(normal(rng))};
        return v;
    };
    // Two single-bone runs (3 on bone 2, 2 on bone 7).
    vertices.push_back(random(snowtools::SingleBoneRun(3, 2)));
    // The first vertex of a run names its bone and length for the vertices after it, so these two
    // need no bone data of their own.
    vertices.push_back(random({}));
    vertices.push_back(random({}));
    vertices.push_back(random(snowtools::SingleBoneRun(2, 7)));
    vertices.push_back(random({}));
    std::array<uint16_t, 4> influences = {5, 0, 0, 0};
    for (int n = 2; n <= 4; ++n) {
        for (int k = 0; k < 6; ++k) {
            DynamicMeshVertexData v = random({});
            for (int b = 0; b < 4; ++b) {
                // The same bone may be drawn twice for one vertex. The reference adds its parts in
                // the same way, so this needs no special case.
                v.bones[static_cast<std::size_t>(b)] = static_cast<uint8_t>(boneOf(rng));
            }
            if (n == 2) {
                v.weights = {static_cast<uint8_t>(rng() % 256), 0, 0};
                // Weights are in 1/255 steps, and the pair adds up to exactly 255, or 1.0. The
                // first may be 0, which leaves the second bone alone.
                v.weights[1] = static_cast<uint8_t>(255 - v.weights[0]);
            } else if (n == 3) {
                v.weights = {100, 100, 55};
            } else {
                // The last four-bone vertex's stored weights already sum to 1: its fourth weight is 0.
                v.weights = k == 5 ? std::array<uint8_t, 3>{85, 85, 85} : std::array<uint8_t, 3>{60, 50, 40};
            }
            vertices.push_back(v);
        }
        influences[static_cast<std::size_t>(n - 1)] = 6;
    }
    eDynamicModel* model = MakeModel(SkinnedMesh(kBones, vertices, influences));
    const eDynamicMesh* mesh = model->GetMesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_TRUE(mesh->HasSkin());

    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    mOCS palette[kBones];
    for (mOCS& m : palette) {
        const float len = 1.0f;
        mQuat q(unit(rng), unit(rng), unit(rng), unit(rng));
        // The random quaternion is scaled to length 1 by hand, since the reference expects the
        // palette to hold pure rotations with a translation.
        const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w) / len;
        m.SetQuat(mQuat(q.x / n, q.y / n, q.z / n, q.w / n));
        m.origin.Set(unit(rng), unit(rng), unit(rng));
    }
    // The frame number is wider than 16 bits on purpose: the handle keeps the low 16 bits in its
    // upper half, so 0x30007 must appear there as 7.
    eVideo::s_nCurFrame = 0x30007;
    model->FillDynamicVertices(mesh, palette, 0);
    ASSERT_TRUE(model->IsSlotSkinnedThisFrame(0));
    const unsigned int handle = model->m_vertexCacheHandles[0];
    EXPECT_EQ(handle >> 16, 7u);
    const eDynamicMeshVisPos* positions = eDynamicVertCache::GetPositions(handle);
    const eDynamicMeshVisNorm* normals = eDynamicVertCache::GetNormals(handle);

    const double S = 1024.0;
    int index = 0;
    // Checks the next output vertex and steps index, so calls must follow the order of the input.
    // Each bone transforms the original point, and the weighted results are added up in double
    // precision.
    const auto expect = [&](const DynamicMeshVertexData& v, const std::vector<std::pair<int, double>>& weights) {
        Eigen::RowVector4d p(v.position[0] / S, v.position[1] / S, v.position[2] / S, 1.0);
        Eigen::RowVector4d n(v.normal[0] / 64.0, v.normal[1] / 64.0, v.normal[2] / 64.0, 0.0);
        Eigen::RowVector4d ps = Eigen::RowVector4d::Zero();
        Eigen::RowVector4d ns = Eigen::RowVector4d::Zero();
        for (const auto& [bone, w] : weights) {
            ps += w * (p * ToEigen(palette[bone]));
            ns += w * (n * ToEigen(palette[bone]));
        }
        for (int c = 0; c < 3; ++c) {
            // The stored values are whole numbers cut toward zero, so the reference is truncated
            // too. The tolerance of 1 covers a float result that falls just on the other side of a
            // whole number.
            EXPECT_NEAR(positions[index].Get(c), std::trunc(S * ps[c]), 1.0) << "vertex " << index << " axis " << c;
            const signed char got = c == 0 ? normals[index].x : (c == 1 ? normals[index].y : normals[index].z);
            EXPECT_NEAR(got, std::trunc(64.0 * ns[c]), 1.0) << "vertex " << index << " axis " << c;
        }
        ++index;
    };
    for (int i = 0; i < 3; ++i) {
        expect(vertices[static_cast<std::size_t>(i)], {{2, 1.0}});
    }
    for (int i = 3; i < 5; ++i) {
        expect(vertices[static_cast<std::size_t>(i)], {{7, 1.0}});
    }
    for (int n = 2; n <= 4; ++n) {
        for (int k = 0; k < 6; ++k) {
            // index still names the vertex to be checked here; expect moves it on at the end of
            // the pass.
            const DynamicMeshVertexData& v = vertices[static_cast<std::size_t>(index)];
            std::vector<std::pair<int, double>> w;
            double sum = 0.0;
            // At most three weights are stored. A vertex with two or three bones uses them as they
            // are, and with four bones the last one takes what is missing to 1.
            for (int b = 0; b < 3 && b < n; ++b) {
                w.emplace_back(v.bones[static_cast<std::size_t>(b)], v.weights[static_cast<std::size_t>(b)] / 255.0);
                sum += v.weights[static_cast<std::size_t>(b)] / 255.0;
            }
            if (n == 4) {
                w.emplace_back(v.bones[3], 1.0 - sum);
            }
            expect(v, w);
        }
    }
}

TEST_F(ModelDrawTest, HandlesCountOnlyWhenSkinnedInThisVeryFrame)
{
    DynamicMeshVertexData v = snowtools::SingleBoneRun(1, 0);
    eDynamicModel* model = MakeModel(SkinnedMesh(1, {v}, {1, 0, 0, 0}));
    const eDynamicMesh* mesh = model->GetMesh();
    const int slots[1] = {0};
    // Frame 0 is the awkward case: an unused handle is 0, and its frame bits would equal the
    // current frame if they were compared alone.
    eVideo::s_nCurFrame = 0;
    EXPECT_FALSE(model->IsSlotSkinnedThisFrame(0)) << "a fresh handle of 0 is not frame 0's";
    EXPECT_TRUE(model->NeedsSkinning(mesh, 1, slots));
    mOCS palette[1] = {mOCS::Identity()};
    model->FillDynamicVertices(mesh, palette, 0);
    EXPECT_TRUE(model->IsSlotSkinnedThisFrame(0));
    EXPECT_FALSE(model->NeedsSkinning(mesh, 1, slots));
    eVideo::s_nCurFrame = 1;
    EXPECT_FALSE(model->IsSlotSkinnedThisFrame(0));
    // The low 16 bits of 0x10000 are 0, the same as in the frame that did the skinning. The slot
    // must still count as stale, so the handle's bits cannot be the whole check.
    eVideo::s_nCurFrame = 0x10000;
    EXPECT_FALSE(model->IsSlotSkinnedThisFrame(0)) << "65,536 frames later the frame bits match again";
    EXPECT_TRUE(model->NeedsSkinning(mesh, 1, slots));

    // A full cache leaves the slot unskinned.
    eVideo::s_nCurFrame = 5;
    unsigned int other = 0;
    eDynamicMeshSkinData out{};
    // Takes every vertex that is still free, so the fill that follows finds no room.
    ASSERT_TRUE(eDynamicVertCache::LockVertices(eDynamicVertCache::s_nAllocatedVerts - eDynamicVertCache::s_nNext,
                                                &other, &out));
    model->FillDynamicVertices(mesh, palette, 0);
    EXPECT_FALSE(model->IsSlotSkinnedThisFrame(0));
}

TEST_F(ModelDrawTest, MorphTargetsMoveTheirVerticesBeforeSkinning)
{
    DynamicMeshVertexData v = snowtools::SingleBoneRun(2, 0);
    // One unit along x, in steps of 1/1024. The identity palette below leaves it in place, so any
    // change in the output comes from the morph.
    v.position = {1024, 0, 0};
    DynamicMeshVertexData w;
    w.position = {0, 2048, 0};
    DynamicMeshData d = SkinnedMesh(1, {v, w}, {2, 0, 0, 0});
    snowtools::DynamicMeshMorphTargetData target;
    target.scale = 0.5f;
    target.deltas = {{{10, 0, 0}, 0}};
    snowtools::DynamicMeshMorphTargetData unused;
    // With its weight of 1.0 this target would push vertex 1 along y. Its bit is left out of the
    // mask, so the weight alone must have no effect.
    unused.deltas = {{{0, 100, 0}, 1}};
    d.slots[0].morphs = {target, unused};
    eDynamicModel* model = MakeModel(d);
    ASSERT_EQ(model->m_morphState.m_weights.GetSize(), 2);
    model->m_morphState.m_nMask = 0x1;
    model->m_morphState.m_weights[0] = 0.5f;
    model->m_morphState.m_weights[1] = 1.0f;
    mOCS palette[1] = {mOCS::Identity()};
    model->FillDynamicVertices(model->GetMesh(), palette, 0);
    const eDynamicMeshVisPos* out = eDynamicVertCache::GetPositions(model->m_vertexCacheHandles[0]);
    EXPECT_EQ(out[0].Get(0), 3584) << "1024 x (1 + 0.5 x 0.5 x 10)";
    EXPECT_EQ(out[1].Get(1), 2048) << "target 1's bit is clear";
}

// Adds a camera and a model with two material sets to the drawing fixture, set 0 current and set 1
// the target of a blend. Each set has its own material, so a record in the bins shows which set it
// came from.
class ModelCullTest : public ModelDrawTest
{
protected:
    void SetUp() override
    {
        ModelDrawTest::SetUp();
        DynamicMeshVertexData v = snowtools::SingleBoneRun(1, 0);
        m_model = MakeModel(SkinnedMesh(1, {v}, {1, 0, 0, 0}));
        m_current = NewMtl<tModelMtl>(10);
        m_target = NewMtl<tModelMtl>(11);
        m_current->m_nPassMask = 0x01;
        m_target->m_nPassMask = 0x01;
        Dress(m_model, {NewSet({m_current}, 20), NewSet({m_target}, 21)});
        mOCS view = mOCS::Identity();
        // With the identity frame the camera looks along +y, so 5 units back on y puts the model
        // at the origin in front of it.
        view.origin.Set(0.0f, -5.0f, 0.0f);
        m_camera.SetCameraToWorld(view, true);
        m_bins = std::make_unique<eCameraBins>(0x01, nullptr);
    }

    // id is the stamp of one pass. Repeating it adds no second record, so a test that wants the
    // model culled again must pass a new one.
    void Cull(unsigned int id, int overrideCount = 0, const cHandleT<eMaterial>* overrides = nullptr)
    {
        m_model->Cull(id, m_camera, m_camera.m_worldFrustum, m_bins.get(), 0, overrideCount, overrides, 1.0f);
    }

    // Opacity of the record of material, -1 without one.
    float OpacityOf(const eMaterial* material) const
    {
        for (int i = 0; i < m_bins->GetCount(); ++i) {
            if (m_bins->GetDrawInfo(i).m_pMaterial == material) {
                return m_bins->GetDrawInfo(i).m_fOpacity;
            }
        }
        // -1 lies outside the opacity range, so a missing record fails every comparison with an
        // expected weight.
        return -1.0f;
    }

    eDynamicModel* m_model = nullptr;
    tModelMtl* m_current = nullptr;
    tModelMtl* m_target = nullptr;
    std::unique_ptr<eCameraBins> m_bins;
};

TEST_F(ModelCullTest, OnePassStampAddsOnceAndSkinsOnce)
{
    eVideo::s_nCurFrame = 40;
    Cull(7);
    Cull(7);
    EXPECT_EQ(m_bins->GetCount(), 1);
    EXPECT_TRUE(m_model->IsSlotSkinnedThisFrame(0));
    const int used = eDynamicVertCache::s_nNext;
    // A new stamp in the same bins adds a second record, but the frame is unchanged and the slot's
    // skinned vertices are still good.
    Cull(8);
    EXPECT_EQ(m_bins->GetCount(), 2);
    EXPECT_EQ(eDynamicVertCache::s_nNext, used) << "a second camera reuses the frame's skinning";
}

TEST_F(ModelDrawTest, ALaterCameraSkinsTheSlotsAnEarlierOneDidNotSee)
{
    // Two skinned slots; only slot 0's material is on layer 0x10.
    DynamicMeshVertexData v = snowtools::SingleBoneRun(1, 0);
    DynamicMeshData d = SkinnedMesh(1, {v, v}, {1, 0, 0, 0});
    // SkinnedMesh put both vertices in one batch. It is cut to one before being copied, so that
    // each slot owns a single vertex: slot 0 the first and slot 1 the second.
    d.slots[0].skinned[0].vertexCount = 1;
    snowtools::DynamicMeshSkinnedBatchData second = d.slots[0].skinned[0];
    second.firstVertex = 1;
    d.slots[1].skinned = {second};
    d.drawCount = 2;
    eDynamicModel* model = MakeModel(d);
    auto* layered = NewMtl<tModelMtl>(10);
    auto* plain = NewMtl<tModelMtl>(11);
    // 0x11 puts this material on both layer 0x10 and layer 0x01, while the other is on 0x01 alone.
    // The first camera below therefore sees only slot 0.
    layered->m_nPassMask = 0x11;
    plain->m_nPassMask = 0x01;
    Dress(model, {NewSet({layered, plain}, 20)});
    mOCS view = mOCS::Identity();
    view.origin.Set(0.0f, -5.0f, 0.0f);
    m_camera.SetCameraToWorld(view, true);

    eVideo::s_nCurFrame = 30;
    eCameraBins layer(0x10, nullptr);
    model->Cull(1, m_camera, m_camera.m_worldFrustum, &layer, 0, 0, nullptr, 1.0f);
    EXPECT_TRUE(model->IsSlotSkinnedThisFrame(0));
    EXPECT_FALSE(model->IsSlotSkinnedThisFrame(1));
    const unsigned int first = model->m_vertexCacheHandles[0];

    eCameraBins main(0x01, nullptr);
    model->Cull(2, m_camera, m_camera.m_worldFrustum, &main, 0, 0, nullptr, 1.0f);
    ASSERT_EQ(main.GetCount(), 2);
    EXPECT_TRUE(model->IsSlotSkinnedThisFrame(1)) << "the main camera's slot 1 has skinned vertices to draw";
    EXPECT_EQ(model->m_vertexCacheHandles[0], first) << "slot 0 keeps the run of the first camera";
    // One vertex for each slot. Skinning slot 0 again for the second camera would have made it 3.
    EXPECT_EQ(eDynamicVertCache::s_nNext, 2);
}

TEST_F(ModelCullTest, OverridesWithoutAModelMaterialHideTheModel)
{
    tOtherMtl* other = NewMtl<tOtherMtl>(12);
    const cHandleT<eMaterial> handles[3] = {cHandleT<eMaterial>(), cHandleT<eMaterial>(other),
                                            cHandleT<eMaterial>(m_target)};
    // A count of 2 hides the third handle: what remains is an empty handle and a material of the
    // wrong kind, so nothing is drawn, not even the model's own material.
    Cull(1, 2, handles);
    EXPECT_EQ(m_bins->GetCount(), 0);
    Cull(2, 3, handles);
    ASSERT_EQ(m_bins->GetCount(), 1) << "empty handles are passed over";
    EXPECT_EQ(m_bins->GetDrawInfo(0).m_pMaterial, m_target);
}

TEST_F(ModelCullTest, TheShadowCasterPassDrawsEverySlotWithTheCasterAtFullWeight)
{
    // A shadow's caster pass: one override, a flat model material, while a material-set blend runs.
    tModelMtl* caster = NewMtl<tModelMtl>(13);
    caster->m_nPassMask = 0x01;
    m_model->SetMaterialSet(1, cTimeValue(600));
    // At 150 of 600 ticks left the current set would be drawn at an opacity of 0.5. The full
    // weight expected below shows that an override ignores the blend.
    m_model->m_nBlendTimeLeft = 150;
    eVideo::s_nCurFrame = 60;
    const cHandleT<eMaterial> overrides[1] = {cHandleT<eMaterial>(caster)};
    Cull(3, 1, overrides);
    ASSERT_EQ(m_bins->GetCount(), 1) << "the blend target is not drawn under an override";
    const eDrawInfo& record = m_bins->GetDrawInfo(0);
    EXPECT_EQ(record.m_pMaterial, caster);
    EXPECT_FLOAT_EQ(record.m_fOpacity, 1.0f);
    EXPECT_EQ(record.m_nFlags & (eDrawInfo::kFlagTranslucent | eDrawInfo::kFlagBlended), 0);
    EXPECT_TRUE(m_model->IsSlotSkinnedThisFrame(0)) << "the caster draws the skinned vertices";

    // The main pass of the same frame reuses them.
    const int used = eDynamicVertCache::s_nNext;
    m_bins = std::make_unique<eCameraBins>(0x01, nullptr);
    // Without overrides the blend counts again, so both the current set and the target get a
    // record, and both draw the vertices skinned for the caster.
    Cull(4);
    EXPECT_EQ(m_bins->GetCount(), 2);
    EXPECT_EQ(eDynamicVertCache::s_nNext, used);
}

TEST_F(ModelCullTest, ABlendFadesTheTargetInThenTheCurrentSetOut)
{
    m_model->SetMaterialSet(1, cTimeValue(600));
    struct Case
    {
        int left;
        float current;
        float target;
    };
    // Each half of the 600 ticks moves one opacity. With 450 left the target stands at (600 - 450)
    // / 300 = 0.5, and with 150 left the current set at 150 / 300 = 0.5. At 300 both are full, so
    // the model never turns see-through in between.
    const Case cases[] = {{450, 1.0f, 0.5f}, {300, 1.0f, 1.0f}, {150, 0.5f, 1.0f}};
    unsigned int id = 1;
    for (const Case& c : cases) {
        // The remaining time is written directly, so each case is exact and no update has to run.
        m_model->m_nBlendTimeLeft = static_cast<short>(c.left);
        m_bins = std::make_unique<eCameraBins>(0x01, nullptr);
        Cull(id++);
        ASSERT_EQ(m_bins->GetCount(), 2) << c.left;
        EXPECT_NEAR(OpacityOf(m_current), c.current, 1e-5f) << c.left;
        EXPECT_NEAR(OpacityOf(m_target), c.target, 1e-5f) << c.left;
        EXPECT_NE(m_bins->GetDrawInfo(0).m_nFlags & eDrawInfo::kFlagTranslucent, 0);
        EXPECT_NE(m_bins->GetDrawInfo(1).m_nFlags & eDrawInfo::kFlagBlended, 0);
    }

    // Both carry 0x40: only the current set draws, at full weight.
    m_current->m_nPassMask = 0x41;
    m_target->m_nPassMask = 0x41;
    m_model->m_nBlendTimeLeft = 150;
    m_bins = std::make_unique<eCameraBins>(0x01, nullptr);
    Cull(id++);
    ASSERT_EQ(m_bins->GetCount(), 1);
    EXPECT_FLOAT_EQ(OpacityOf(m_current), 1.0f);
}

TEST_F(ModelCullTest, DrawBindsTheSkinnedArraysOfThisFrameOnly)
{
    eVideo::s_nCurFrame = 90;
    Cull(1);
    ASSERT_EQ(m_bins->GetCount(), 1);
    const eDrawInfo info = m_bins->GetDrawInfo(0);
    // Starts from a clean graphics state, so the array strides and bases read below were set by
    // this Draw.
    platform::gx::Reset();
    const int before = eVideo::s_nRenderedDynamicTris;
    m_model->Draw(info);
    const platform::gx::State& state = platform::gx::GetState();
    EXPECT_EQ(state.arrays[GX_VA_POS].stride, 6);
    EXPECT_EQ(state.arrays[GX_VA_NRM].stride, 3);
    EXPECT_EQ(state.arrays[GX_VA_TEX0].stride, 4);
    // The position array must be the run in the vertex cache that the slot's handle names, not the
    // mesh's own unskinned vertices.
    EXPECT_EQ(state.arrays[GX_VA_POS].base, eDynamicVertCache::GetPositions(m_model->m_vertexCacheHandles[0]));
    EXPECT_EQ(eVideo::s_nRenderedDynamicTris - before, 2);
    EXPECT_EQ(m_current->m_nDynamics, 1);
    // Skinned positions are whole numbers of 1/1024 unit, and this scale turns them back into
    // model units.
    EXPECT_FLOAT_EQ(m_current->m_fScale, 1.0f / 1024.0f);
    EXPECT_EQ(m_current->m_nOptions, 5u);

    // The record is still there but its slot was skinned in frame 90, and the cache may be reused
    // by now. The draw must leave the batch out and not read old vertices.
    eVideo::s_nCurFrame = 91;
    m_model->Draw(info);
    EXPECT_EQ(m_current->m_nDynamics, 1) << "an earlier frame's handle draws no skinned batch";
}

TEST_F(ModelDrawTest, SilhouettesTakeTheNearThicknessBeforeNearAndTheFarPastFar)
{
    DynamicMeshVertexData v = snowtools::SingleBoneRun(1, 0);
    eDynamicModel* model = MakeModel(SkinnedMesh(1, {v}, {1, 0, 0, 0}));
    auto* material = new (&m_pool) eSilhouetteModelMtl(nullptr);
    m_owned.push_back(material);
    material->m_fNearDistance = 2.0f;
    material->m_fNearWidth = 0.5f;
    material->m_fFarDistance = 10.0f;
    material->m_fFarWidth = 0.1f;
    eDynamicMeshVisPos position{};
    position.Set(1024, 0, 0);
    eDynamicMeshVisNorm normal{64, 0, 0};
    struct Case
    {
        float distance;
        float width;
    };
    // Between the two distances the width changes linearly: 6 is halfway from 2 to 10, so it is
    // halfway from 0.5 to 0.1, which is 0.3. The other two distances lie outside the range and
    // take the nearest end.
    for (const Case c : {Case{1.0f, 0.5f}, Case{6.0f, 0.3f}, Case{20.0f, 0.1f}}) {
        eDrawInfo info{};
        // The depth key holds the distance in fifths of a unit, so 6.0 is stored as 30.
        info.m_nDepthKey = static_cast<short>(c.distance * 5.0f);
        eDynamicMeshVisPos* out = GenerateSilhouette(info, model->GetMesh(), material, &position, &normal, 1);
        ASSERT_NE(out, &position);
        // Position and normal both point along x with length 1, so the vertex moves out by exactly
        // the width: 1024 * 1.3 = 1331.2, stored as 1331.
        EXPECT_NEAR(out->Get(0), std::trunc(1024.0f * (1.0f + c.width)), 1.0) << c.distance;
    }
    tModelMtl plain;
    eDrawInfo info{};
    // Any other material gets the input array back, so no copy is made and the caller must not
    // take the result for a new buffer.
    EXPECT_EQ(GenerateSilhouette(info, model->GetMesh(), &plain, &position, &normal, 1), &position);
}

TEST_F(ModelDrawTest, TheShadowExtrudesCapsAndSilhouetteEdgesAlongTheFixedLight)
{
    DynamicMeshVertexData v = snowtools::SingleBoneRun(1, 0);
    DynamicMeshData d = SkinnedMesh(1, {v}, {1, 0, 0, 0});
    d.shadowFlag = 1;
    // Two triangles on the edge 0-1: one facing up (toward the light), one facing down (a cap).
    d.shadow.rigid = {snowtools::ShadowRun(0, 4, 0.0f), {}, {}, {}};
    d.shadow.rigid[1].position = {1.0f, 0.0f, 0.0f};
    d.shadow.rigid[2].position = {0.0f, 1.0f, 0.0f};
    d.shadow.rigid[3].position = {0.0f, -1.0f, 0.0f};
    d.shadow.triangles = {{0, 1, 2}, {0, 1, 3}};
    // Each edge lists two vertices and the triangles on its two sides. The first two lie between
    // triangles 0 and 1, which face opposite ways, so they are part of the outline.
    d.shadow.edges = {{0, 1, 0, 1}, {1, 2, 0, 1}, {0, 2, 0, 0}};
    d.shadow.materialSlot = 5;
    eDynamicModel* model = MakeModel(d);
    model->GetModelTemplate()->m_fShadowExtrudeLength = 10.0f;
    ASSERT_NE(model->GetMesh()->m_pExtrudedShadow, nullptr);
    // The volume is written into the current display list, so one must exist before the extrusion,
    // and it must live until the vertices have been read back.
    ScopedDisplayLists lists(0x20000);
    ASSERT_TRUE(lists.Ok());
    mOCS palette[1] = {mOCS::Identity()};
    eVideo::s_nCurFrame = 7;
    EXPECT_FALSE(model->IsShadowExtrudedThisFrame());
    model->ExtrudeShadowVolume(palette, model->GetMesh());
    ASSERT_TRUE(eDynamicVertChunk::IsHandleValid(model->m_shadowChunk));
    EXPECT_TRUE(model->IsShadowExtrudedThisFrame());
    // One cap and two silhouette edges (the third edge has the lit triangle on both sides): 2 x 3 each.
    EXPECT_EQ(model->m_shadowChunk.m_nCount, 3 * 2 * (1 + 2));

    // The chunk's far cap is moved along (-1, 1, -4) / sqrt(18).
    const eDisplayList* list = eDisplayList::GetCurrent();
    // The chunk was the last thing written, so its start lies one block size for 18 vertices
    // behind the current write position.
    const unsigned char* block = list->m_pCurrent - eDynamicVertChunk::GetBlockSize(18);
    const auto readFloat = [](const unsigned char* p) {
        // The floats are stored high byte first. They are put together byte by byte, so the result
        // does not depend on the byte order of the machine running the test.
        const std::uint32_t bits = (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
                                   (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    };
    // Vertex 3 is the first moved cap vertex: Q0 = (0, 0, 0) + 10 Lm.
    const unsigned char* moved = block + 4 + 3 * eDynamicVertChunk::kVertexSize;
    // The light's length is sqrt(18), about 4.243, so 10 units along it move x by -10 / 4.243 =
    // -2.357 and z by four times as much.
    EXPECT_NEAR(readFloat(moved), -2.3570199f, 1e-4f);
    EXPECT_NEAR(readFloat(moved + 4), 2.3570199f, 1e-4f);
    EXPECT_NEAR(readFloat(moved + 8), -9.4280899f, 1e-4f);

    // The shadow's slot draws the volume and nothing else.
    tModelMtl material;
    eDrawInfo info{};
    // This matches the shadow's materialSlot set above, which is how Draw knows to draw the
    // volume.
    info.m_nSubObject = 5;
    info.m_pMaterial = &material;
    model->Draw(info);
    EXPECT_EQ(material.m_nDynamics, 1);
    // The volume is stored in model units as floats, so it needs no scaling, unlike the 1/1024 of
    // skinned batches.
    EXPECT_FLOAT_EQ(material.m_fScale, 1.0f);

    // 65,536 frames on the chunk's frame bits match again, but its block now holds another frame's data.
    eVideo::s_nCurFrame = 7 + 0x10000;
    EXPECT_TRUE(eDynamicVertChunk::IsHandleValid(model->m_shadowChunk));
    EXPECT_FALSE(model->IsShadowExtrudedThisFrame());
    model->Draw(info);
    EXPECT_EQ(material.m_nDynamics, 1) << "a volume from 65,536 frames back is not drawn";
}

TEST_F(ModelDrawTest, RigidBatchesDrawFromTheRigidArraysPlacedByTheirNodes)
{
    DynamicMeshData d = SkinnedMesh(1, {snowtools::SingleBoneRun(1, 0)}, {1, 0, 0, 0});
    // With the skinned batch and its vertices gone, Draw can be called without culling or skinning
    // first. Rigid batches do not depend on the current frame.
    d.slots[0].skinned.clear();
    d.vertices.clear();
    d.texCoords.clear();
    d.rigidPositions = {{{1, 2, 3}}, {{4, 5, 6}}, {{7, 8, 9}}};
    d.rigidTexCoords = {0u, 0u, 0u};
    snowtools::DynamicMeshRigidBatchData rigid;
    rigid.triangles = 1;
    rigid.node = 1;
    d.slots[0].rigid = {rigid, rigid};
    eDynamicModel* model = MakeModel(d);
    tModelMtl material;
    eDrawInfo info{};
    info.m_pMaterial = &material;
    platform::gx::Reset();
    const int before = eVideo::s_nRenderedDynamicTris;
    model->Draw(info);
    const platform::gx::State& state = platform::gx::GetState();
    EXPECT_EQ(state.arrays[GX_VA_POS].stride, 6);
    EXPECT_EQ(state.arrays[GX_VA_NRM].stride, 16);
    EXPECT_EQ(state.arrays[GX_VA_TEX0].stride, 4);
    EXPECT_EQ(state.arrays[GX_VA_CLR0].stride, 2);
    // One set-up for each batch, although both use the same material, because each batch is placed
    // by the frame of its own node.
    EXPECT_EQ(material.m_nDynamics, 2);
    EXPECT_EQ(material.m_nOptions, 5u);
    EXPECT_EQ(eVideo::s_nRenderedDynamicTris - before, 2);
}

// A display list of one triangle in vertex format 0: position, normal and texture-coordinate indices.
std::vector<uint8_t> FormatZeroTriangle()
{
    // 0x90 is the GX command for triangles in vertex format 0, followed by the vertex count as a
    // 16-bit number with the high byte first.
    std::vector<uint8_t> bytes = {0x90, 0x00, 0x03};
    for (uint16_t i = 0; i < 3; ++i) {
        for (int attr = 0; attr < 3; ++attr) {
            bytes.push_back(static_cast<uint8_t>(i >> 8));
            bytes.push_back(static_cast<uint8_t>(i));
        }
    }
    // The content takes 21 bytes: 3 for the header and 18 for nine 16-bit indices. GX display
    // lists come in blocks of 32 bytes, and the zeros that fill the rest are no-operation
    // commands.
    bytes.resize(32, 0);
    return bytes;
}

TEST_F(ModelDrawTest, SkinnedAndRigidBatchesShowInTheFrameBuffer)
{
    // A skinned triangle over x 2 to 12 and a rigid one over x 20 to 30, in model units of ten pixels.
    std::vector<DynamicMeshVertexData> vertices(3);
    vertices[0] = snowtools::SingleBoneRun(3, 0);
    vertices[0].position = {2048, 2048, 0};
    vertices[1].position = {12288, 2048, 0};
    vertices[2].position = {2048, 12288, 0};
    DynamicMeshData d = SkinnedMesh(1, vertices, {3, 0, 0, 0});
    d.slots[0].skinned[0].triangles = 1;
    d.slots[0].skinned[0].list = FormatZeroTriangle();
    d.rigidPositions = {{{20480, 2048, 0}}, {{30720, 2048, 0}}, {{20480, 12288, 0}}};
    d.rigidTexCoords = {0u, 0u, 0u};
    snowtools::DynamicMeshRigidBatchData rigid;
    rigid.triangles = 1;
    rigid.node = 0;
    rigid.list = snowtools::FormatOneList(0x90, {{0, 0, 0, 0}, {1, 0, 1, 1}, {2, 0, 2, 2}});
    d.slots[0].rigid = {rigid};
    eDynamicModel* model = MakeModel(d);
    tModelMtl* material = NewMtl<tModelMtl>(14);
    material->m_nPassMask = 0x01;
    Dress(model, {NewSet({material}, 20)});

    // Pixel space, y down; the material would load the model's frame scaled to mesh units.
    platform::gx::Reset();
    // tModelMtl applies no state of its own, so the projection, matrices and colour stages that a
    // real material would set are set up here by hand.
    eVideoPlatform::ConfigureVertexFormats();
    eVideoPlatform::SetVertexFormat(eVideoPlatform::kVertexFormatScreen);
    Mtx44 projection;
    C_MTXOrtho(projection, 0, 528, 0, 640, 0, 1);
    GXSetProjection(projection, GX_ORTHOGRAPHIC);
    // Ten pixels for each unit and 1024 steps to a unit: a stored 2048 lands on pixel 20 and 12288
    // on pixel 120.
    const float k = 10.0f / 1024.0f;
    // The last row gives every vertex a z of -0.5, in the middle of the near and far planes at 0
    // and 1, so nothing is clipped by depth.
    const Mtx toPixels = {{k, 0, 0, 0}, {0, k, 0, 0}, {0, 0, 0, -0.5f}};
    GXLoadPosMtxImm(toPixels, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    GXSetViewport(0, 0, 640, 528, 0, 1);
    GXSetScissor(0, 0, 640, 528);
    // Neither winding nor depth may hide a triangle here, as only the covered pixels matter.
    GXSetCullMode(GX_CULL_NONE);
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
    GXSetNumTevStages(1);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);

    eVideo::s_nCurFrame = 12;
    eCameraBins bins(0x01, nullptr);
    model->Cull(1, m_camera, m_camera.m_worldFrustum, &bins, 0, 0, nullptr, 1.0f);
    ASSERT_EQ(bins.GetCount(), 1);
    ASSERT_TRUE(model->IsSlotSkinnedThisFrame(0));
    // Taken before the draw because only the change counts. An index past the end of its array
    // would make the rasteriser skip a vertex and raise the counter.
    const std::uint64_t skipped = platform::gx::Raster().skippedVertices;
    model->Draw(bins.GetDrawInfo(0));
    EXPECT_EQ(platform::gx::Raster().skippedVertices, skipped) << "every index reaches its array";

    const auto drawn = [](int x, int y) {
        const GXColor c = platform::gx::ReadColor(x, y);
        return c.r != 0 || c.g != 0 || c.b != 0;
    };
    // In pixels the skinned triangle has corners (20, 20), (120, 20) and (20, 120), and the rigid
    // one has the same shape moved 180 to the right. Points inside the skinned one have x + y
    // below 140, so 40 + 40 is in.
    EXPECT_TRUE(drawn(40, 40)) << "the skinned triangle";
    EXPECT_TRUE(drawn(220, 40)) << "the rigid triangle";
    // This point lies in the gap between the two triangles. The next one is inside the skinned
    // triangle's bounding box but past its slanted side, so a filled rectangle would fail.
    EXPECT_FALSE(drawn(150, 40));
    EXPECT_FALSE(drawn(110, 110));
    // The graphics state is global, so it is reset to keep the screen set-up from reaching the
    // next test.
    platform::gx::Reset();
}

} // namespace
