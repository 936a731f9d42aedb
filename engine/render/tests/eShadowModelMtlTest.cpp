// Shadow-fill, shadow-volume and silhouette materials over the recorder: depth, culling and stencil through the
// material switch, and the shadow volume's reduced per-draw set-up.

#include "engine/render/tests/eModelMtlDrawSupport.h"

#include "engine/render/material/eOnePassModelMtl.h"
#include "engine/render/material/eShadowFillModelMtl.h"
#include "engine/render/material/eShadowVolumeModelMtl.h"
#include "engine/render/material/eSilhouetteModelMtl.h"

namespace gx = platform::gx;

namespace {

// The shadow volume tests leave eVideoPlatform's static stencil state set, so the fixture clears
// it on the way out, and a later test does not start as if the frame had already been saved.
class ShadowModelMtlTest : public ModelMtlDrawTest
{
protected:
    void TearDown() override
    {
        eVideoPlatform::s_nCurStencilState = 0;
        ModelMtlDrawTest::TearDown();
    }
    // The recorder logs call arguments as text. Writing the enum as a decimal number lets an
    // expected cull mode be compared directly with the strings returned by Calls.
    static std::string CullArg(_GXCullMode mode) { return std::to_string(static_cast<int>(mode)); }
};

} // namespace

TEST_F(ShadowModelMtlTest, ShadowFillDrawsUntexturedWithoutDepth)
{
    // The material is given textures on purpose: the null texture slots and the empty event list
    // below then show that Apply binds none of them.
    eShadowFillModelMtl* m = MakeTextured<eShadowFillModelMtl>();
    m->m_blendMode = eMaterial::kBlendModeAdditive;
    m->m_nFlags = 0; // its flags do not turn depth back on
    m->Apply(&m_camera, nullptr);
    const auto& r = eVideoPlatform::s_rstate;
    EXPECT_FALSE(r.zWrite);
    EXPECT_FALSE(r.zTest);
    EXPECT_EQ(r.blendMode, eMaterial::kBlendModeAdditive);
    EXPECT_EQ(r.textures[0], nullptr);
    EXPECT_EQ(r.textures[1], nullptr);
    EXPECT_TRUE(RenderEvents().empty());
    EXPECT_EQ(r.cullMode, GX_CULL_FRONT);
}

TEST_F(ShadowModelMtlTest, ShadowVolumeRunHoldsTheStencilUntilTheNextMaterial)
{
    // Both volume types go through the same checks. The extruded one is cast to its base so that
    // the two pointers can share one initializer list.
    for (eShadowVolumeModelMtl* volume :
         {Make<eShadowVolumeModelMtl>(), static_cast<eShadowVolumeModelMtl*>(Make<eExtrudedShadowVolumeModelMtl>())}) {
        SCOPED_TRACE(volume->GetType()->GetTypeId());
        // Starting from zero for each volume type forces the first pass to save the frame again.
        // Without this the second type would inherit state 1 and its expected copy would not
        // happen.
        eVideoPlatform::s_nCurStencilState = 0;
        eMaterial::s_pLastMaterial = nullptr;
        eOnePassModelMtl* next = MakeTextured<eOnePassModelMtl>();
        // The order matters: the front-culling pass comes first and makes the one frame copy, then
        // the back-culling pass finds the stencil state already 1 and makes none.
        for (const bool cullFront : {true, false}) {
            volume->m_bCullFront = cullFront;
            // Lighting is turned on beforehand so that the unlit check below proves the volume
            // switched it off, rather than finding it off already.
            eVideoPlatform::EnableLighting(true);
            gx::ClearLog();
            eMaterial::MakeCurrent(volume, &m_camera, nullptr);
            EXPECT_EQ(eMaterial::s_pLastMaterial, volume);
            // The frame is saved once for the stencil pass.
            EXPECT_EQ(eVideoPlatform::s_nCurStencilState, 1);
            EXPECT_EQ(gx::CountCalls("GXCopyTex"), cullFront ? 1u : 0u);
            const auto& r = eVideoPlatform::s_rstate;
            EXPECT_FALSE(r.zWrite);
            EXPECT_TRUE(r.zTest);
            EXPECT_EQ(r.zCompare, GX_GREATER);
            EXPECT_EQ(r.cullMode, cullFront ? GX_CULL_FRONT : GX_CULL_BACK);
            EXPECT_EQ(r.textures[0], nullptr);
            EXPECT_FALSE(r.lighting);
            // Unlit: white added to the vertex colours.
            EXPECT_EQ(r.lightColor.GetColor(), 0xFFFFFFFFu);

            // The next material finds culling off before its own Apply sets it.
            gx::ClearLog();
            // Changing to an ordinary material must leave the stencil state at 1, since the next
            // round of the loop expects no second copy although this material was current in
            // between.
            eMaterial::MakeCurrent(next, &m_camera, nullptr);
            EXPECT_EQ(Calls("GXSetCullMode"), (std::vector<std::string>{CullArg(GX_CULL_NONE), CullArg(GX_CULL_FRONT)}));
            EXPECT_EQ(eVideoPlatform::s_rstate.cullMode, GX_CULL_FRONT);
            EXPECT_TRUE(eVideoPlatform::s_rstate.zWrite);
        }
    }
}

TEST_F(ShadowModelMtlTest, ShadowVolumeDrawSetsOnlyTransformAndFadedColour)
{
    eShadowVolumeModelMtl* m = Make<eShadowVolumeModelMtl>();
    m->m_color = eColor(0xFF204060u);
    m->Apply(&m_camera, nullptr);
    // The geometry asks for camera centring and the camera stands at (10, 20, 30), well away from
    // the frame's (1, 2, 3), so a volume that followed the camera would fail the origin check.
    m_geom.m_fScale = 2.0f;
    m_geom.m_nGeomFlags = eGeom::kGeomScaleY | eGeom::kGeomCameraCentred;
    m_camera.m_cameraToWorld.origin = mVec3(10.0f, 20.0f, 30.0f);
    m_frame.origin = mVec3(1.0f, 2.0f, 3.0f);
    m_info.m_fOpacity = 0.5f;
    // Apply has made its own calls by now. Clearing the log here makes the counts below belong to
    // the draw alone.
    gx::ClearLog();
    Draw(*m, eModelMtl::kDynamicTransform | eModelMtl::kDynamicLighting, eColor(0xFF00FF00u), 0.5f);
    const gx::Matrix& pos = gx::GetState().posMtx[0];
    const float scale[3] = {0.5f, 1.0f, 0.5f};
    const float origin[3] = {1.0f, 2.0f, 3.0f}; // not moved to the camera
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(pos.m[axis][axis], scale[axis]) << axis;
        EXPECT_EQ(pos.m[axis][3], origin[axis]) << axis;
    }
    // The colour is the material's own with its alpha halved once: 255 x 0.5 = 127.5, truncated to
    // 127, which is 0x7F. The green handed to Draw leaves no trace in the result.
    EXPECT_EQ(eVideoPlatform::s_rstate.materialColor.GetColor(), 0x7F204060u);
    // No lighting, ambient, light or alpha-test state.
    EXPECT_FALSE(eVideoPlatform::s_rstate.lighting);
    // These counts are zero even though the draw asked for kDynamicLighting; the volume ignores
    // that bit.
    EXPECT_EQ(gx::CountCalls("GXSetChanCtrl"), 0u);
    EXPECT_EQ(gx::CountCalls("GXSetChanAmbColor"), 0u);
    EXPECT_EQ(gx::CountCalls("GXLoadLightObjImm"), 0u);
    EXPECT_EQ(gx::CountCalls("GXSetAlphaCompare"), 0u);

    // Without the transform bit nothing is loaded.
    gx::ClearLog();
    Draw(*m, 0);
    EXPECT_EQ(gx::CountCalls("GXLoadPosMtxImm"), 0u);
}

TEST_F(ShadowModelMtlTest, SilhouetteCullsTheOtherFacesAndTurnsCullingOffAfterwards)
{
    eSilhouetteModelMtl* silhouette = MakeTextured<eSilhouetteModelMtl>();
    silhouette->m_nCullMode = 1; // not used
    // This flag turns off depth writing alone, so the depth test is still expected to be on below.
    silhouette->m_nFlags = eGeomMtl::kFlagNoDepthWrite;
    eShadowFillModelMtl* fill = Make<eShadowFillModelMtl>();
    eMaterial::MakeCurrent(silhouette, &m_camera, nullptr);
    ExpectTexGen(0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    EXPECT_FALSE(eVideoPlatform::s_rstate.zWrite);
    EXPECT_TRUE(eVideoPlatform::s_rstate.zTest);
    EXPECT_EQ(RenderEvents(), std::vector<std::string>{"t0.bind"});
    eMaterial::MakeCurrent(fill, &m_camera, nullptr);
    // The log is not cleared between the two switches, so it holds the whole sequence: back faces
    // culled by the silhouette, culling off as it is left, then front faces culled by the fill.
    EXPECT_EQ(Calls("GXSetCullMode"),
              (std::vector<std::string>{CullArg(GX_CULL_BACK), CullArg(GX_CULL_NONE), CullArg(GX_CULL_FRONT)}));
}

TEST_F(ShadowModelMtlTest, FillAndSilhouetteDrawWithTheCommonSetUp)
{
    eShadowFillModelMtl* fill = Make<eShadowFillModelMtl>();
    eSilhouetteModelMtl* silhouette = Make<eSilhouetteModelMtl>();
    // In contrast to the shadow volume, these two materials do react to the lighting bit: the draw
    // turns lighting on, sets a light colour and loads one position matrix.
    for (const eModelMtl* m : {static_cast<const eModelMtl*>(fill), static_cast<const eModelMtl*>(silhouette)}) {
        gx::ClearLog();
        Draw(*m, eModelMtl::kDynamicTransform | eModelMtl::kDynamicLighting, eColor(0xFFFFFFFFu));
        EXPECT_TRUE(eVideoPlatform::s_rstate.lighting);
        EXPECT_EQ(eVideoPlatform::s_rstate.lightColor.GetColor(), 0xFF666666u);
        EXPECT_EQ(gx::CountCalls("GXLoadPosMtxImm"), 1u);
        // Lighting is switched off again so that the second material has to turn it on itself and
        // cannot pass on what the first one left behind.
        eVideoPlatform::EnableLighting(false);
    }
}

TEST_F(ShadowModelMtlTest, CopiedSilhouetteCarriesItsOutline)
{
    eSilhouetteModelMtl* a = Make<eSilhouetteModelMtl>();
    // The four outline values all differ, so a copy that swapped near with far, or distance with
    // width, would fail. The values are copied and not computed, which is why exact comparison
    // works.
    a->m_fNearDistance = 1.0f;
    a->m_fNearWidth = 0.1f;
    a->m_fFarDistance = 9.0f;
    a->m_fFarWidth = 0.3f;
    a->m_color = eColor(0x11223344u);
    eSilhouetteModelMtl* b = Make<eSilhouetteModelMtl>();
    b->AssignCopy(a);
    EXPECT_EQ(b->m_fNearDistance, 1.0f);
    EXPECT_EQ(b->m_fNearWidth, 0.1f);
    EXPECT_EQ(b->m_fFarDistance, 9.0f);
    EXPECT_EQ(b->m_fFarWidth, 0.3f);
    EXPECT_EQ(b->m_color, a->m_color);
}
