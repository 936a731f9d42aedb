// The draw list: the adding rules and the per-layer and per-bin counts, the bin cameras, the order and its sort,
// and the draw that switches camera, render target, fog, stencil layers, materials, blending and alpha writes
// only where the next record needs another.

#include "engine/render/tests/MaterialTestSupport.h"

#include "engine/world/scene/eCameraBins.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/geometry/eGeom.h"

#include "engine/render/texture/eRenderTarget.h"

#include <algorithm>
#include <memory>
#include <random>

using Events = std::vector<std::string>;
namespace gx = platform::gx;

namespace {

class tBinGeom : public eGeom
{
public:
    explicit tBinGeom(const char* tag) : eGeom(nullptr), m_tag(tag) {}
    void AssignCopy(const cBase*) override {}
    void Cull(unsigned int, const eCamera&, const mFrustum&, eCameraBins*, unsigned int, int,
              const cHandleT<eMaterial>*, float) const override
    {
    }
    void Draw(const eDrawInfo& info) const override
    {
        m_bBlend = gx::GetState().blendMode != GX_BM_NONE;
        m_bAlphaWrite = gx::GetState().alphaUpdate;
        m_bPreviousWasMine = eCameraBins::s_pLastDrawnGeom == this;
        m_pFogCamera = eVideoPlatform::s_rstate.fogCamera;
        if (m_pBins != nullptr) {
            m_nOpenStencilPasses = m_pBins->GetOpenStencilPasses();
            m_pTarget = m_pBins->GetCurrentRenderTarget();
        }
        // As models do: the material's per-draw set-up, then the geometry.
        if (const eModelMtl* material = dcast<const eModelMtl*>(info.m_pMaterial)) {
            material->ApplyDynamic(info, mOCS::Identity(), 1.0f, 1, eColor(0xFFFFFFFFu));
        }
        RenderEvents().push_back(m_tag + ".draw" + std::to_string(info.m_nSubObject));
    }

    std::string m_tag;
    const eCameraBins* m_pBins = nullptr;
    mutable bool m_bBlend = false;
    mutable bool m_bAlphaWrite = false;
    mutable bool m_bPreviousWasMine = false;
    mutable const eCamera* m_pFogCamera = nullptr;
    mutable int m_nOpenStencilPasses = -1;
    mutable const eRenderTarget* m_pTarget = nullptr;
};

class CameraBinsTest : public RenderDataTest
{
protected:
    void SetUp() override
    {
        RenderDataTest::SetUp();
        m_bins = std::make_unique<eCameraBins>(0x81, nullptr);
    }
    tModelMtl* Material(const char* tag)
    {
        tModelMtl* m = Make<tModelMtl>();
        m->m_tag = tag;
        return m;
    }
    eDrawInfo* Add(const eGeomMtl* material, unsigned short flags = 0, float depth = 0.0f, float opacity = 1.0f,
                   const eGeom* geom = nullptr, unsigned short sub = 0)
    {
        return m_bins->AddDrawInfo(material, nullptr, 0x01, flags, &m_camera, geom, sub, depth, opacity, 0.5f);
    }

    std::unique_ptr<eCameraBins> m_bins;
    eCamera m_camera;
};

} // namespace

TEST_F(CameraBinsTest, RecordsTakeTheirFlagsAndLayerFromTheMaterial)
{
    tModelMtl* plain = Material("plain");
    plain->m_nFlags = eGeomMtl::kFlagAlphaTest;
    tModelMtl* written = Material("written");
    written->m_nFlags = eGeomMtl::kFlagAlphaWrite;
    written->m_nLayer = 5;
    written->m_blendMode = eMaterial::kBlendModeAdditive;
    written->m_textures[0] = cHandleT<eTexture>(Make<tImageTexture>());
    tModelMtl* never = Material("never");
    never->m_nFlags = eGeomMtl::kFlagNeverDrawn | eGeomMtl::kFlagAlphaTest;

    const eDrawInfo* a = Add(plain, 1, 1.99f);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_nFlags, (2 << 9) | 1);
    EXPECT_EQ(a->m_nDepthKey, 9);
    EXPECT_EQ(a->m_nIntensity, 127);
    EXPECT_EQ(a->m_nSequence, 1);
    EXPECT_EQ(a->m_nTextureKey, 0);
    EXPECT_EQ(a->m_pCamera, &m_camera);

    const eDrawInfo* b = Add(written, 0, -1.99f, 0.5f);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_nFlags, (5 << 9) | 0x20 | 0x10 | 0x08 | 0x04);
    EXPECT_EQ(b->m_nDepthKey, -9);
    EXPECT_EQ(b->m_nTextureKey, written->m_textures[0].GetWord() & 0xFFFF);
    EXPECT_NE(b->m_nTextureKey, 0);
    EXPECT_EQ(b->m_nSequence, 2);

    const eDrawInfo* none = Add(nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetLayer(), 2);
    EXPECT_EQ(none->m_nFlags & 0x0C, 0);

    // Refused: a material never drawn, cull flags the list does not take.
    EXPECT_EQ(Add(never), nullptr);
    EXPECT_EQ(m_bins->AddDrawInfo(plain, nullptr, 0x08, 0, &m_camera, nullptr, 0, 0, 1, 1), nullptr);
    EXPECT_EQ(m_bins->GetCount(), 3);

    // A forced layer wins over the material's.
    m_bins->m_bForceLayer = true;
    m_bins->m_nForcedLayer = 6;
    EXPECT_EQ(Add(written)->GetLayer(), 6);
}

TEST_F(CameraBinsTest, TheListHoldsThreeThousandRecords)
{
    for (int i = 0; i < eCameraBins::kMaxDrawInfos; ++i) {
        ASSERT_NE(Add(nullptr), nullptr) << i;
    }
    EXPECT_EQ(Add(nullptr), nullptr);
    EXPECT_EQ(m_bins->GetCount(), 3000);
}

TEST_F(CameraBinsTest, SortingGroupsByStateButKeepsLayerZeroAndDepthOrder)
{
    tModelMtl* a = Material("A");
    tModelMtl* b = Material("B");
    for (tModelMtl* m : {a, b}) {
        m->m_nLayer = 0;
    }
    // Layer 0: the order of adding, whatever the materials.
    Add(b, 0, 0, 1, nullptr, 1);
    Add(a, 0, 0, 1, nullptr, 2);
    m_bins->Sort();
    EXPECT_EQ(m_bins->GetDrawInfo(0).m_nSubObject, 1);

    // Depth-sorted records by their signed depth key.
    eCameraBins depth(0x81, nullptr);
    depth.AddDrawInfo(nullptr, nullptr, 1, 0x80, nullptr, nullptr, 1, 0.4f, 1, 1);
    depth.AddDrawInfo(nullptr, nullptr, 1, 0x80, nullptr, nullptr, 2, -0.6f, 1, 1);
    depth.Sort();
    EXPECT_EQ(depth.GetDrawInfo(0).m_nDepthKey, -3);
    EXPECT_EQ(depth.GetDrawInfo(1).m_nDepthKey, 2);

    // Bins first, then the flags word: a lower layer first.
    eCameraBins mixed(0x81, nullptr);
    mixed.m_nCurrentBin = 1;
    mixed.AddDrawInfo(nullptr, nullptr, 1, 0, nullptr, nullptr, 1, 0, 1, 1);
    mixed.m_nCurrentBin = 0;
    b->m_nLayer = 3;
    mixed.AddDrawInfo(b, nullptr, 1, 0, nullptr, nullptr, 2, 0, 1, 1);
    a->m_nLayer = 1;
    mixed.AddDrawInfo(a, nullptr, 1, 0, nullptr, nullptr, 3, 0, 1, 1);
    mixed.Sort();
    EXPECT_EQ(mixed.GetDrawInfo(0).m_nSubObject, 3);
    EXPECT_EQ(mixed.GetDrawInfo(1).m_nSubObject, 2);
    EXPECT_EQ(mixed.GetDrawInfo(2).m_nSubObject, 1);
    EXPECT_EQ(eCameraBins::Compare(mixed.GetDrawInfo(1), mixed.GetDrawInfo(1)), 0);
}

TEST_F(CameraBinsTest, DrawingSwitchesMaterialsOncePerRunAndUnappliesTheLast)
{
    tModelMtl* a = Material("A");
    tModelMtl* b = Material("B");
    tBinGeom geom("g");
    Add(a, 0, 0, 1, &geom, 1);
    Add(b, 0, 0, 1, &geom, 2);
    Add(a, 0, 0, 1, &geom, 3);
    Add(nullptr, 0, 0, 1, &geom, 4);

    m_bins->Draw(false);
    EXPECT_EQ(RenderEvents(), (Events{"A.apply", "A.dynamic", "g.draw1", "A.unapply", "B.apply", "B.dynamic", "g.draw2",
                                      "B.unapply", "A.apply", "A.dynamic", "g.draw3", "g.draw4", "A.unapply"}));
    EXPECT_EQ(eMaterial::s_pLastMaterial, nullptr);
    EXPECT_EQ(eCameraBins::s_pLastDrawnGeom, &geom);
    EXPECT_TRUE(geom.m_bPreviousWasMine);

    // Sorted, each material's records follow one another.
    RenderEvents().clear();
    m_bins->Draw(true);
    int applies = 0;
    for (const std::string& e : RenderEvents()) {
        applies += e.find(".apply") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(applies, 2);
}

TEST_F(CameraBinsTest, BlendingAndAlphaWritesFollowTheRecordFlags)
{
    tModelMtl* m = Material("M");
    tBinGeom opaque("opaque");
    tBinGeom faded("faded");
    Add(m, 0, 0, 1.0f, &opaque);
    Add(m, 0, 0, 0.5f, &faded);
    m_bins->Draw(false);
    EXPECT_FALSE(opaque.m_bBlend);
    EXPECT_TRUE(faded.m_bBlend);
    // The main view's list turns alpha writes off for records that do not ask for them.
    EXPECT_FALSE(opaque.m_bAlphaWrite);

    // A mirror's list leaves them as they are.
    eVideoPlatform::EnableAlphaWrite(true);
    eCameraBins mirror(0x08, nullptr);
    mirror.AddDrawInfo(m, nullptr, 0x08, 0, &m_camera, &opaque, 0, 0, 1, 1);
    mirror.Draw(true);
    EXPECT_TRUE(opaque.m_bAlphaWrite);
    EXPECT_EQ(eCameraBins::s_nLastSortFlags, mirror.GetDrawInfo(0).m_nFlags);

    // An empty list draws nothing and leaves the state.
    eCameraBins empty(0x81, nullptr);
    RenderEvents().clear();
    empty.Draw(true);
    EXPECT_TRUE(RenderEvents().empty());
}

TEST_F(CameraBinsTest, OneMaterialTwiceAppliesOnceAndSetsUpEachDraw)
{
    tModelMtl* a = Material("A");
    tBinGeom geom("g");
    Add(a, 0, 0, 1, &geom, 1);
    Add(a, 0, 0, 1, &geom, 2);
    m_bins->Draw(true);
    EXPECT_EQ(RenderEvents(), (Events{"A.apply", "A.dynamic", "g.draw1", "A.dynamic", "g.draw2", "A.unapply"}));
}

TEST_F(CameraBinsTest, CountsPerLayerAndBinLeaveOutRecordsOutsideTheTable)
{
    // Layers come from signed data bytes and bins from the filler: records outside the 7 x 5 table are kept
    // and drawn, but not counted.
    const struct
    {
        int layer;
        unsigned char bin;
        unsigned short flags; // the layer's bits as stored
        bool counted;
    } cases[] = {
        {0, 0, 0x0000, true},  {6, 4, 0x0C00, true},   {3, 2, 0x0600, true},
        {7, 0, 0x0E00, false}, {-1, 1, 0xFE00, false}, {-128, 0, 0x0000, false},
        {9, 0, 0x1200, false}, {2, 5, 0x0400, false},  {2, 255, 0x0400, false},
    };
    for (const auto& c : cases) {
        eCameraBins bins(0x81, nullptr);
        tModelMtl* m = Material("m");
        m->m_nFlags = eGeomMtl::kFlagAlphaTest;
        m->m_nLayer = static_cast<signed char>(c.layer < -128 || c.layer > 127 ? 0 : c.layer);
        bins.m_bForceLayer = c.layer > 6; // layers past a byte's range come only as forced layers
        bins.m_nForcedLayer = c.layer;
        bins.m_nCurrentBin = c.bin;
        const eDrawInfo* info = bins.AddDrawInfo(m, nullptr, 0x01, 0, &m_camera, nullptr, 0, 0, 1, 1);
        ASSERT_NE(info, nullptr) << c.layer << " " << int(c.bin);
        EXPECT_EQ(info->m_nFlags, c.flags) << c.layer;
        EXPECT_EQ(info->m_nBin, c.bin);
        EXPECT_EQ(bins.GetCount(), 1);
        int total = 0;
        for (int layer = 0; layer < eCameraBins::kNumLayers; ++layer) {
            for (int bin = 0; bin < eCameraBins::kNumBins; ++bin) {
                total += bins.GetBinCount(layer, bin);
            }
        }
        EXPECT_EQ(total, c.counted ? 1 : 0) << c.layer << " " << int(c.bin);
        if (c.counted) {
            EXPECT_EQ(bins.GetBinCount(c.layer, c.bin), 1);
        }
    }
}

TEST_F(CameraBinsTest, FourBinCamerasAreOrthographicCopiesFoundByTheirSource)
{
    eCamera views[5];
    for (int i = 0; i < 5; ++i) {
        views[i].m_viewport = eViewport{10 * i, 0, 100 + i, 80};
    }
    for (int i = 0; i < 4; ++i) {
        eCamera* copy = m_bins->AddBinCamera(views[i]);
        ASSERT_NE(copy, nullptr) << i;
        EXPECT_TRUE(copy->IsOrtho());
        EXPECT_EQ(copy->m_viewport, views[i].m_viewport);
        EXPECT_EQ(m_bins->GetBinCamera(&views[i]), copy);
    }
    // The map's draw visits five viewports, but at most four may be active: a fifth camera is refused.
    EXPECT_EQ(m_bins->AddBinCamera(views[4]), nullptr);
    EXPECT_EQ(m_bins->GetBinCameraCount(), 4);
    EXPECT_EQ(m_bins->GetBinCamera(&views[4]), nullptr);
    EXPECT_FALSE(views[0].IsOrtho());
}

TEST_F(CameraBinsTest, SortingAgreesWithTheStandardSortAndKeepsEveryRecord)
{
    std::mt19937 rng(25);
    tModelMtl* materials[6];
    for (int i = 0; i < 6; ++i) {
        materials[i] = Material("m");
        materials[i]->m_nFlags = static_cast<unsigned char>(i & 1 ? eGeomMtl::kFlagAlphaTest : 0);
        materials[i]->m_blendMode = i == 5 ? eMaterial::kBlendModeAdditive : eMaterial::kBlendModeAlpha;
    }
    tBinGeom geoms[3] = {tBinGeom("g0"), tBinGeom("g1"), tBinGeom("g2")};
    // unique: every record differs in a key the order reads, so any correct sort gives one result.
    for (const bool unique : {true, false}) {
        for (const int shape : {0, 1, 2}) { // random, sorted, reversed
            eCameraBins bins(0x81, nullptr);
            std::vector<int> depths(eCameraBins::kMaxDrawInfos);
            for (int i = 0; i < eCameraBins::kMaxDrawInfos; ++i) {
                depths[i] = unique ? i - 1500 : i % 7;
            }
            std::shuffle(depths.begin(), depths.end(), rng);
            for (int i = 0; i < eCameraBins::kMaxDrawInfos; ++i) {
                bins.m_nCurrentBin = static_cast<unsigned char>(rng() % 5);
                bins.m_bForceLayer = true;
                bins.m_nForcedLayer = static_cast<int>(rng() % 7);
                const unsigned short flags = static_cast<unsigned short>(rng() % 4 == 0 ? 0x80 : rng() % 2);
                const unsigned short sub = static_cast<unsigned short>(unique ? i : rng() % 3);
                bins.AddDrawInfo(materials[rng() % 6], nullptr, 0x01, flags, &m_camera, &geoms[rng() % 3], sub,
                                 0.2f * static_cast<float>(depths[i]) + 0.1f, rng() % 3 == 0 ? 0.5f : 1.0f, 1.0f);
            }
            ASSERT_EQ(bins.GetCount(), eCameraBins::kMaxDrawInfos);
            if (shape != 0) {
                bins.Sort();
                if (shape == 2) {
                    // Reversed: sort again by the opposite order through the same entry point.
                    std::vector<eDrawInfo> records;
                    for (int i = 0; i < bins.GetCount(); ++i) {
                        records.push_back(bins.GetDrawInfo(i));
                    }
                    std::reverse(records.begin(), records.end());
                    for (int i = 0; i < bins.GetCount(); ++i) {
                        const_cast<eDrawInfo&>(bins.GetDrawInfo(i)) = records[i];
                    }
                }
            }
            std::vector<eDrawInfo> expected;
            for (int i = 0; i < bins.GetCount(); ++i) {
                expected.push_back(bins.GetDrawInfo(i));
            }
            std::sort(expected.begin(), expected.end(),
                      [](const eDrawInfo& a, const eDrawInfo& b) { return eCameraBins::Compare(a, b) < 0; });

            bins.Sort();
            std::vector<int> sequences;
            for (int i = 0; i < bins.GetCount(); ++i) {
                sequences.push_back(bins.GetDrawInfo(i).m_nSequence);
                if (i > 0) {
                    ASSERT_LE(eCameraBins::Compare(bins.GetDrawInfo(i - 1), bins.GetDrawInfo(i)), 0)
                        << "unique " << unique << ", shape " << shape << ", at " << i;
                }
                if (unique) {
                    ASSERT_EQ(bins.GetDrawInfo(i).m_nSequence, expected[i].m_nSequence) << shape << " at " << i;
                }
            }
            // A permutation: every record once.
            std::sort(sequences.begin(), sequences.end());
            for (int i = 0; i < bins.GetCount(); ++i) {
                ASSERT_EQ(sequences[i], i + 1);
            }
        }
    }
}

TEST_F(CameraBinsTest, OneCameraIsSetOnceAndFogAndStencilFollowTheLayers)
{
    m_camera.m_nFlags |= eCamera::kFlagFog;
    m_camera.m_viewport = eViewport{8, 16, 320, 240};
    std::vector<std::unique_ptr<tBinGeom>> geoms;
    // Layers 0 to 6 in order, with layer 5 twice and a last layer-4 record that stays open to the end.
    const int layers[] = {0, 1, 2, 3, 4, 5, 5, 6, 4};
    for (const int layer : layers) {
        geoms.push_back(std::make_unique<tBinGeom>("g"));
        geoms.back()->m_pBins = m_bins.get();
        m_bins->m_bForceLayer = true;
        m_bins->m_nForcedLayer = layer;
        Add(nullptr, 0, 0, 1, geoms.back().get());
    }
    gx::ClearLog();
    m_bins->Draw(false);
    EXPECT_EQ(gx::CountCalls("GXSetProjection"), 1u);
    EXPECT_EQ(gx::CountCalls("GXSetViewport"), 1u);
    EXPECT_EQ(eVideoPlatform::s_viewport, m_camera.m_viewport);

    const int openPasses[] = {0, 0, 0, 0, 1, 2, 2, 0, 1};
    for (size_t i = 0; i < geoms.size(); ++i) {
        const bool fogged = layers[i] >= 1 && layers[i] <= 3;
        EXPECT_EQ(geoms[i]->m_pFogCamera, fogged ? &m_camera : nullptr) << "layer " << layers[i];
        // Records of one layer share its pass: the second layer-5 record opens none.
        EXPECT_EQ(geoms[i]->m_nOpenStencilPasses, openPasses[i]) << "record " << i;
    }
    // The pass still open at the end is closed.
    EXPECT_EQ(m_bins->GetOpenStencilPasses(), 0);
}

TEST_F(CameraBinsTest, LayerZeroAndAlphaWritingRecordsKeepTheirBlendAndAlpha)
{
    tModelMtl* under = Material("under");
    under->m_nLayer = 0;
    tModelMtl* writes = Material("writes");
    writes->m_nFlags = eGeomMtl::kFlagAlphaWrite;
    tBinGeom background("background");
    tBinGeom written("written");
    Add(under, 0, 0, 1.0f, &background);
    Add(writes, 0, 0, 1.0f, &written);
    m_bins->Draw(true);
    // Layer 0 always blends; a record of a material that writes alpha keeps alpha writes under 0x81.
    EXPECT_TRUE(background.m_bBlend);
    EXPECT_FALSE(background.m_bAlphaWrite);
    EXPECT_FALSE(written.m_bBlend);
    EXPECT_TRUE(written.m_bAlphaWrite);
}

TEST_F(CameraBinsTest, ACameraWithARenderTargetDrawsIntoItUntilAnotherCameraTakesOver)
{
    eRenderTarget* target = Make<eRenderTarget>();
    target->m_bAlpha = true;
    eCamera intoTarget;
    intoTarget.m_renderTarget = cHandle(target);
    tBinGeom first("first");
    tBinGeom second("second");
    tBinGeom screen("screen");
    for (tBinGeom* g : {&first, &second, &screen}) {
        g->m_pBins = m_bins.get();
    }
    m_bins->AddDrawInfo(nullptr, nullptr, 1, 0, &intoTarget, &first, 1, 0, 1, 1);
    m_bins->AddDrawInfo(nullptr, nullptr, 1, 0, &intoTarget, &second, 2, 0, 1, 1);
    // Its own flags, so that the screen's record sets its alpha writes again.
    m_bins->AddDrawInfo(nullptr, nullptr, 1, 0, &m_camera, &screen, 3, 0, 0.5f, 1);
    m_bins->Draw(false);

    EXPECT_EQ(first.m_pTarget, target);
    EXPECT_EQ(second.m_pTarget, target);
    EXPECT_EQ(screen.m_pTarget, nullptr);
    // A target that keeps alpha is drawn with alpha writes on, though the main view's list turns them off.
    EXPECT_TRUE(first.m_bAlphaWrite);
    EXPECT_TRUE(second.m_bAlphaWrite);
    EXPECT_FALSE(screen.m_bAlphaWrite);
    EXPECT_EQ(m_bins->GetCurrentRenderTarget(), nullptr);
    EXPECT_EQ(eCameraBins::s_pLastRenderTarget, nullptr);

    // A list that ends on the target lets it go at the end.
    eCameraBins alone(0x81, nullptr);
    alone.AddDrawInfo(nullptr, nullptr, 1, 0, &intoTarget, &first, 1, 0, 1, 1);
    first.m_pBins = &alone;
    alone.Draw(false);
    EXPECT_EQ(first.m_pTarget, target);
    EXPECT_EQ(alone.GetCurrentRenderTarget(), nullptr);
    EXPECT_EQ(eCameraBins::s_pLastRenderTarget, nullptr);
}
