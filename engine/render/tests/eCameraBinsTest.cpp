// The draw list as far as the materials use it: the adding rules, the order, and a draw that switches materials
// once per run and sets blending and alpha writes from the record flags.

#include "engine/render/tests/MaterialTestSupport.h"

#include "engine/world/scene/eCameraBins.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/geometry/eGeom.h"

#include <memory>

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
        RenderEvents().push_back(m_tag + ".draw" + std::to_string(info.m_nSubObject));
    }

    std::string m_tag;
    mutable bool m_bBlend = false;
    mutable bool m_bAlphaWrite = false;
    mutable bool m_bPreviousWasMine = false;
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
    EXPECT_EQ(RenderEvents(), (Events{"A.apply", "g.draw1", "A.unapply", "B.apply", "g.draw2", "B.unapply", "A.apply",
                                      "g.draw3", "g.draw4", "A.unapply"}));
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
