// Projected, dynamic-light and light-emitting model materials over the recorder.

#include "engine/render/tests/eModelMtlDrawSupport.h"

#include "engine/render/material/eDynamicLightModelMtl.h"
#include "engine/render/material/eOnePassModelMtl.h"
#include "engine/render/material/eProjectedModelMtl.h"

namespace gx = platform::gx;

namespace {

using ProjectedLightModelMtlTest = ModelMtlDrawTest;

// A matrix with every element distinct.
mMatrix4 Numbered(float base)
{
    mMatrix4 m;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Quarter steps are exact in a float and no two positions share a value, so swapped
            // rows and columns show up: with base 1, [2][1] is 1 + 9 x 0.25 = 3.25 while [1][2] is
            // 2.5.
            m.m[r][c] = base + static_cast<float>(4 * r + c) * 0.25f;
        }
    }
    return m;
}

} // namespace

TEST_F(ProjectedLightModelMtlTest, ProjectedTouchesOnlyTheModelsOwnDepthAndModulatesByTextureOne)
{
    eProjectedModelMtl* m = MakeTextured<eProjectedModelMtl>();
    // Each depth flag must turn off its own half and leave the other on. Cull mode 1 culls
    // nothing, while 0 and 2 both give GX_CULL_FRONT.
    const struct
    {
        unsigned char flags;
        unsigned char cull;
        bool write, test;
        _GXCullMode mode;
    } cases[] = {
        {0, 0, true, true, GX_CULL_FRONT},
        {eGeomMtl::kFlagNoDepthWrite, 1, false, true, GX_CULL_NONE},
        {eGeomMtl::kFlagNoDepthTest, 2, true, false, GX_CULL_FRONT},
    };
    m->m_blendMode = eMaterial::kBlendModeAdditive;
    for (const auto& c : cases) {
        m->m_nFlags = c.flags;
        m->m_nCullMode = c.cull;
        // Unbinding before the log is cleared gives each case the same start, so the two binds
        // expected below come from this Apply.
        eVideoPlatform::SetTextures(nullptr, nullptr, nullptr, nullptr);
        RenderEvents().clear();
        m->Apply(&m_camera, nullptr);
        const auto& r = eVideoPlatform::s_rstate;
        EXPECT_EQ(r.blendMode, eMaterial::kBlendModeAdditive);
        EXPECT_EQ(r.secondPassBlendMode, eVideoPlatform::kSecondPassModulate);
        EXPECT_EQ(r.zCompare, GX_EQUAL);
        EXPECT_EQ(r.zWrite, c.write);
        EXPECT_EQ(r.zTest, c.test);
        EXPECT_EQ(r.cullMode, c.mode);
        EXPECT_EQ(RenderEvents(), (std::vector<std::string>{"t0.bind", "t1.bind"}));
    }
    // Without texture 1 only the image is bound.
    m->m_textures[1] = cHandleT<eTexture>();
    eVideoPlatform::SetTextures(nullptr, nullptr, nullptr, nullptr);
    RenderEvents().clear();
    m->Apply(&m_camera, nullptr);
    EXPECT_EQ(RenderEvents(), std::vector<std::string>{"t0.bind"});
    EXPECT_EQ(eVideoPlatform::s_rstate.textures[1], nullptr);
}

TEST_F(ProjectedLightModelMtlTest, ProjectedDrawLoadsBothProjectorMatricesThroughTheScaledFrame)
{
    eProjectedModelMtl* m = MakeTextured<eProjectedModelMtl>();
    const mMatrix4 p = Numbered(1.0f);
    const mMatrix4 c = Numbered(-2.0f);
    // Both matrices are shared state of eVideoPlatform, set by hand here so that their exact
    // values are known when the draw combines them with the model's frame.
    eVideoPlatform::SetTextureProjectionMatrix(p);
    eVideoPlatform::SetTextureClipMatrix(c);
    m_frame.SetH(30.0f);
    m_frame.origin = mVec3(2.0f, -1.0f, 4.0f);
    m_geom.m_fScale = 5.0f; // not part of the projection
    m_geom.m_nGeomFlags = eGeom::kGeomScaleX;
    gx::ClearLog();
    Draw(*m, 0, eColor(0xFFFFFFFFu), 0.5f);
    const auto loads = Calls("GXLoadTexMtxImm");
    ASSERT_EQ(loads.size(), 2u);
    // The loads must go to different ids, 30 and then 33, or the clip matrix would replace the
    // projection matrix. Only the start of each call's text is compared; the contents are checked
    // below through the cached matrices.
    EXPECT_EQ(loads[0].substr(0, 6), "30, 0,");
    EXPECT_EQ(loads[1].substr(0, 6), "33, 0,");
    for (int slot = 0; slot < 2; ++slot) {
        const mMatrix4& source = slot == 0 ? p : c;
        const mMatrix4& t = eVideoPlatform::s_rstate.textureMatrix[slot];
        for (int row = 0; row < 4; ++row) {
            // Rows 0 to 2 are the frame's axes, scaled by the 0.5 given to Draw. Row 3 is the
            // origin, which is not scaled and has w = 1, so the source's own last row is added.
            // For slot 0, row 3, column 0 that is 2 x 1 - 1 x 2 + 4 x 3 + 1 x 4 = 16.
            const float s = row < 3 ? 0.5f : 1.0f;
            const float x = row < 3 ? m_frame[row].x : m_frame.origin.x;
            const float y = row < 3 ? m_frame[row].y : m_frame.origin.y;
            const float z = row < 3 ? m_frame[row].z : m_frame.origin.z;
            const float w = row < 3 ? 0.0f : 1.0f;
            for (int col = 0; col < 4; ++col) {
                const float expected =
                    s * (x * source.m[0][col] + y * source.m[1][col] + z * source.m[2][col] + w * source.m[3][col]);
                EXPECT_NEAR(t.m[row][col], expected, 1e-4f) << slot << " " << row << " " << col;
            }
        }
    }
}

// A white ambient with a black light makes the lighting result equal to the material colour, so
// neither the light given to Draw nor the ambient colours of the material and the camera may show
// in the state.
TEST_F(ProjectedLightModelMtlTest, ProjectedModelDrawsInTheMaterialColourWhateverItsLight)
{
    eProjectedModelMtl* m = MakeTextured<eProjectedModelMtl>();
    m->m_color = eColor(0xFF336699u);
    m->m_ambientColor = eColor(0x00404040u);
    m_camera.m_ambientColor = mVec3(0.2f, 0.3f, 0.4f);
    m_info.m_fOpacity = 0.5f;
    // The flags cover the four combinations of bits 1 and 4, each under a black, a white and a
    // coloured light.
    for (const unsigned int flags : {0u, 1u, 4u, 5u}) {
        for (const unsigned int light : {0xFF000000u, 0xFFFFFFFFu, 0xFF20C040u}) {
            SCOPED_TRACE(testing::Message() << flags << " " << std::hex << light);
            Draw(*m, flags, eColor(light));
            const auto& r = eVideoPlatform::s_rstate;
            EXPECT_TRUE(r.lighting);
            EXPECT_EQ(r.ambientColor.GetColor(), 0xFFFFFFFFu);
            EXPECT_EQ(r.lightColor.GetColor(), 0x00000000u);
            // Opacity fades the alpha alone: 255 x 0.5 = 127.5, cut to 127 = 0x7F, with the 336699
            // part unchanged.
            EXPECT_EQ(r.materialColor.GetColor(), 0x7F336699u);
            const GXColor ambient = gx::GetState().ambColor[0];
            // Each channel is a byte, so the sum reaches 1020 only when all four are 255. This
            // reads the processor's register, not the cached colour checked above.
            EXPECT_EQ(ambient.r + ambient.g + ambient.b + ambient.a, 4 * 255);
        }
    }
}

TEST_F(ProjectedLightModelMtlTest, DynamicLightAddsTheSpotAttenuatedLightUntilUnapplied)
{
    eDynamicLightModelMtl* m = MakeTextured<eDynamicLightModelMtl>();
    m->Apply(&m_camera, nullptr);
    // This is a reference, as is s below, so the checks after Draw and Unapply read the state as
    // it is by then.
    const auto& r = eVideoPlatform::s_rstate;
    EXPECT_EQ(r.blendMode, eMaterial::kBlendModeAdditive);
    EXPECT_FALSE(r.zWrite);
    EXPECT_TRUE(r.zTest);
    EXPECT_EQ(r.zCompare, GX_LEQUAL);
    // The material has textures, yet Apply must neither render nor bind them.
    EXPECT_TRUE(RenderEvents().empty());
    EXPECT_EQ(r.textures[0], nullptr);
    EXPECT_TRUE(r.lighting);
    const gx::State& s = gx::GetState();
    EXPECT_TRUE(s.color0.enable);
    EXPECT_EQ(s.color0.ambSrc, GX_SRC_REG);
    EXPECT_EQ(s.color0.matSrc, GX_SRC_REG);
    EXPECT_EQ(s.color0.lightMask, static_cast<std::uint32_t>(GX_LIGHT0));
    EXPECT_EQ(s.color0.diffuse, GX_DF_CLAMP);
    EXPECT_EQ(s.color0.attenuation, GX_AF_SPOT);
    EXPECT_FALSE(s.alpha0.enable);
    EXPECT_EQ(s.alpha0.lightMask, 0u);
    EXPECT_EQ(s.numChans, 1);

    // A draw keeps the channels; the ambient is black.
    Draw(*m, 0, eColor(0xFFFFFFFFu));
    EXPECT_EQ(s.color0.attenuation, GX_AF_SPOT);
    // The pass is added to what the frame buffer already holds, so an ambient above black would
    // brighten even the parts the light does not reach.
    EXPECT_EQ(r.ambientColor.GetColor(), 0xFF000000u);

    // Unapply has to undo the channel set-up, or the spot attenuation would stay set for whatever
    // is drawn next.
    m->Unapply();
    EXPECT_FALSE(r.lighting);
    EXPECT_NE(s.color0.attenuation, GX_AF_SPOT);
}

TEST_F(ProjectedLightModelMtlTest, DynamicLightDrawScalesPerAxisWithoutCentringAndFadesByOpacity)
{
    eDynamicLightModelMtl* m = Make<eDynamicLightModelMtl>();
    m->m_color = eColor(0xFF80FF00u);
    m_geom.m_fScale = 2.0f;
    // Only X is to be scaled. Centring is asked for but must have no effect: the translation stays
    // at the frame's (1, 2, 3) instead of moving with the camera at (10, 20, 30).
    m_geom.m_nGeomFlags = eGeom::kGeomScaleX | eGeom::kGeomCameraCentred;
    m_camera.m_cameraToWorld.origin = mVec3(10.0f, 20.0f, 30.0f);
    m_frame.origin = mVec3(1.0f, 2.0f, 3.0f);
    m_info.m_fOpacity = 0.5f;
    gx::ClearLog();
    Draw(*m, eModelMtl::kDynamicTransform, eColor(0xFF000000u));
    const gx::Matrix& pos = gx::GetState().posMtx[0];
    const float scale[3] = {2.0f, 1.0f, 1.0f};
    const float origin[3] = {1.0f, 2.0f, 3.0f};
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(pos.m[axis][axis], scale[axis]) << axis;
        EXPECT_EQ(pos.m[axis][3], origin[axis]) << axis;
    }
    EXPECT_EQ(eVideoPlatform::s_rstate.materialColor.GetColor(), 0x7F80FF00u);
    EXPECT_EQ(gx::CountCalls("GXSetAlphaCompare"), 0u);

    gx::ClearLog();
    // Without kDynamicTransform the draw loads no position matrix and the earlier one stays in
    // force. The log is cleared first because the draw above did load one.
    Draw(*m, 0, eColor(0xFF000000u));
    EXPECT_EQ(gx::CountCalls("GXLoadPosMtxImm"), 0u);
}

TEST_F(ProjectedLightModelMtlTest, LightEmittingDrawsAsOnePass)
{
    auto record = [&](eOnePassModelMtl* m) {
        m->m_nTexCoordMode = 2;
        m->m_blendMode = eMaterial::kBlendModeAdditive;
        m->m_nFlags = eGeomMtl::kFlagAlphaTest;
        m->m_color = eColor(0xC0102030u);
        // The processor model and the state cache are reset together, so neither run can skip or
        // add a call because of what the other left behind. The view matrix is set after the reset
        // so that it holds during the draw.
        platform::gx::Reset();
        eVideoPlatform::ResetState();
        eVideoPlatform::s_rstate.viewMatrix = mMatrix4::Identity();
        RenderEvents().clear();
        gx::ClearLog();
        m->Apply(&m_camera, nullptr);
        Draw(*m, eModelMtl::kDynamicTransform | eModelMtl::kDynamicLighting, eColor(0xFF808080u));
        m->Unapply();
        return gx::LogText() + "|" + std::to_string(RenderEvents().size());
    };
    const std::string onePass = record(MakeTextured<eOnePassModelMtl>());
    eLightEmitModelMtl* emit = MakeTextured<eLightEmitModelMtl>();
    // These are set on this material alone. As record gives both materials the same settings, any
    // effect of the emission on the logged calls would make the two texts differ.
    emit->m_fEmission = 7.0f;
    emit->m_emissionColor = 0xFF00FF00u;
    EXPECT_EQ(record(emit), onePass);
}
