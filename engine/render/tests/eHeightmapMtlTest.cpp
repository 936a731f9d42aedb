// Heightmap materials over the recorder: the shared per-tile set-up (alpha test and colour faded by the
// opacity, transform on request, ambient lit or unlit), the projected kind's texture matrices, and the dynamic
// light's lit additive pass.

#include "engine/render/tests/eModelMtlDrawSupport.h"

#include "engine/render/material/eStandardHeightmapMtl.h"

namespace gx = platform::gx;

namespace {

class HeightmapMtlTest : public ModelMtlDrawTest
{
protected:
    // Runs the set-up for one tile. The defaults are full opacity, unit scale and a black light,
    // so a test names just what it varies; m_frame always serves as the tile's transform.
    void Tile(const eHeightmapMtl& m, unsigned int flags, float opacity = 1.0f, float positionScale = 1.0f,
              const mVec3& light = mVec3(0.0f, 0.0f, 0.0f))
    {
        m.ApplyDynamic(m_camera, nullptr, m_frame, positionScale, opacity, light, 0.0f, 0, nullptr, flags);
    }
};

} // namespace

TEST_F(HeightmapMtlTest, TheOpacityFadesColourAlphaAndTheAlphaTestReference)
{
    eStandardHeightmapMtl* standard = Make<eStandardHeightmapMtl>();
    eProjectedHeightmapMtl* projected = Make<eProjectedHeightmapMtl>();
    // The alpha is the colour's times the opacity, cut to a whole number: 255 at 0.5 is 127.5 and
    // becomes 127, 128 becomes 64. The reference follows the opacity alone, 63 then 31 then 0, so
    // alpha 128 at full opacity still tests against 63.
    const struct
    {
        unsigned char alpha;
        float opacity;
        unsigned int wantAlpha;
        unsigned int wantRef;
    } cases[] = {
        {255, 1.0f, 255, 63}, {128, 1.0f, 128, 63}, {255, 0.5f, 127, 31}, {128, 0.5f, 64, 31}, {255, 0.0f, 0, 0},
    };
    const auto& r = eVideoPlatform::s_rstate;
    for (eHeightmapMtl* m : {static_cast<eHeightmapMtl*>(standard), static_cast<eHeightmapMtl*>(projected)}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << m->GetType()->GetTypeId() << ": alpha " << int(c.alpha) << " at "
                                            << c.opacity);
            m->m_color = eColor((static_cast<unsigned int>(c.alpha) << 24) | 0x123456u);
            m->m_nFlags = eGeomMtl::kFlagAlphaTest;
            Tile(*m, 0, c.opacity);
            EXPECT_EQ(r.materialColor.GetColor(), (c.wantAlpha << 24) | 0x123456u);
            EXPECT_TRUE(r.alphaTest);
            EXPECT_EQ(r.alphaRef, c.wantRef);
            // Without bit 0x01 the test is off whatever the opacity.
            m->m_nFlags = 0;
            Tile(*m, 0, c.opacity);
            EXPECT_FALSE(r.alphaTest);
            EXPECT_EQ(r.alphaRef, 0u);
        }
    }
}

TEST_F(HeightmapMtlTest, AmbientIsTheCamerasPlusSixTenthsOfTheLightWhenLitLimitedToOne)
{
    eStandardHeightmapMtl* m = Make<eStandardHeightmapMtl>();
    const auto& r = eVideoPlatform::s_rstate;
    // Blue is above 1 to reach the limit. Red and green are cut to whole bytes: 0.5 gives 127
    // (0x7F), 0.25 gives 63 (0x3F).
    m_camera.m_ambientColor = mVec3(0.5f, 0.25f, 1.5f);

    Tile(*m, 0, 1.0f, 1.0f, mVec3(1.0f, 1.0f, 1.0f));
    EXPECT_FALSE(r.lighting);
    // Unlit: the light is not added; 1.5 is limited to 1.0. The colour goes to light 0, alpha 0.
    EXPECT_EQ(r.lightColor.GetColor(), 0x007F3FFFu);

    Tile(*m, eHeightmapMtl::kDynamicLit, 1.0f, 1.0f, mVec3(1.0f, 0.25f, 0.25f));
    EXPECT_TRUE(r.lighting);
    // 0.5 + 0.6 and 1.5 + 0.15 are limited to 1.0; 0.25 + 0.15 = 0.4 gives 102. Alpha 0, to the lit register.
    EXPECT_EQ(r.ambientColor.GetColor(), 0x00FF66FFu);
    // The lit tile leaves the light register alone: this is still the value from the unlit call
    // above, so the order of the two calls matters.
    EXPECT_EQ(r.lightColor.GetColor(), 0x007F3FFFu);
}

TEST_F(HeightmapMtlTest, TheTransformLoadsOnRequestButProjectedMatricesEveryTile)
{
    eStandardHeightmapMtl* standard = Make<eStandardHeightmapMtl>();
    eProjectedHeightmapMtl* projected = Make<eProjectedHeightmapMtl>();
    m_frame.origin = mVec3(10.0f, 20.0f, 30.0f);
    // A float holds this power of two exactly, so the products below can be compared with
    // EXPECT_EQ.
    const float scale = 1.0f / 128.0f;
    // P the identity, C doubling: T0 = S, T1 = 2 S.
    mMatrix4 clip = mMatrix4::Identity();
    clip.m[0][0] = clip.m[1][1] = clip.m[2][2] = 2.0f;
    // The projected kind builds its matrices from these two, so they have to be set before its
    // tile.
    eVideoPlatform::SetTextureProjectionMatrix(mMatrix4::Identity());
    eVideoPlatform::SetTextureClipMatrix(clip);

    // Cleared before each tile so that the counts belong to that call alone.
    gx::ClearLog();
    Tile(*standard, 0, 1.0f, scale);
    EXPECT_EQ(gx::CountCalls("GXLoadPosMtxImm"), 0u);
    EXPECT_EQ(gx::CountCalls("GXLoadTexMtxImm"), 0u);

    gx::ClearLog();
    Tile(*standard, eHeightmapMtl::kDynamicTransform, 1.0f, scale);
    EXPECT_EQ(gx::CountCalls("GXLoadPosMtxImm"), 1u);
    EXPECT_EQ(gx::GetState().posMtx[0].m[0][0], scale);
    // The position matrix keeps its translation in the last column, so [1][3] is y; the texture
    // matrices below keep theirs in the last row, [3][2] being z.
    EXPECT_EQ(gx::GetState().posMtx[0].m[1][3], 20.0f);

    gx::ClearLog();
    Tile(*projected, 0, 1.0f, scale);
    EXPECT_EQ(gx::CountCalls("GXLoadPosMtxImm"), 0u);
    EXPECT_EQ(gx::CountCalls("GXLoadTexMtxImm"), 2u);
    const auto& r = eVideoPlatform::s_rstate;
    EXPECT_EQ(r.textureMatrix[0].m[0][0], scale);
    EXPECT_EQ(r.textureMatrix[0].m[3][2], 30.0f);
    EXPECT_EQ(r.textureMatrix[1].m[1][1], 2.0f * scale);
    // The doubling also acts on the translation: x of 10 becomes 20.
    EXPECT_EQ(r.textureMatrix[1].m[3][0], 20.0f);
    EXPECT_EQ(r.textureMatrixType[0], GX_MTX3x4);
    EXPECT_EQ(r.textureMatrixType[1], GX_MTX3x4);
}

TEST_F(HeightmapMtlTest, StandardAndProjectedRunSetUps)
{
    eStandardHeightmapMtl* standard = MakeTextured<eStandardHeightmapMtl>();
    eProjectedHeightmapMtl* projected = MakeTextured<eProjectedHeightmapMtl>();
    const auto& r = eVideoPlatform::s_rstate;
    standard->m_nFlags = eGeomMtl::kFlagNoDepthWrite | eGeomMtl::kFlagNoDepthTest;
    standard->m_blendMode = eMaterial::kBlendModeAlpha2;
    // Leaves the projector's generation in place on purpose: the standard kind has to put plain
    // texture coordinates back itself.
    eVideoPlatform::SetTextureMatrixType(0, GX_TG_MTX3x4, GX_TG_POS, GX_TEXMTX0);
    standard->Apply(&m_camera, nullptr);
    ExpectTexGen(0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    EXPECT_EQ(r.blendMode, eMaterial::kBlendModeAlpha2);
    EXPECT_FALSE(r.zWrite);
    EXPECT_FALSE(r.zTest);
    EXPECT_EQ(r.textures[0], m_texture0);
    EXPECT_EQ(r.textures[1], nullptr);
    EXPECT_EQ(r.cullMode, GX_CULL_FRONT);

    // The projected kind keeps the projector's generation and modulates with texture 1.
    projected->m_nCullMode = 1;
    eVideoPlatform::SetTextureMatrixType(0, GX_TG_MTX3x4, GX_TG_POS, GX_TEXMTX0);
    projected->Apply(&m_camera, nullptr);
    ExpectTexGen(0, GX_TG_MTX3x4, GX_TG_POS, GX_TEXMTX0);
    EXPECT_EQ(r.secondPassBlendMode, eVideoPlatform::kSecondPassModulate);
    EXPECT_TRUE(r.zWrite);
    EXPECT_EQ(r.zCompare, GX_LEQUAL);
    EXPECT_EQ(r.textures[0], m_texture0);
    EXPECT_EQ(r.textures[1], m_texture1);
    // Cull mode 1 turns culling off; the standard material above, left at its default, culls front
    // faces.
    EXPECT_EQ(r.cullMode, GX_CULL_NONE);

    // A missing texture 1 binds texture 0 alone.
    projected->m_textures[1] = cHandleT<eTexture>();
    projected->Apply(&m_camera, nullptr);
    EXPECT_EQ(r.textures[0], m_texture0);
    EXPECT_EQ(r.textures[1], nullptr);
}

TEST_F(HeightmapMtlTest, DynamicLightAddsTheSpotAttenuatedLightUntilUnapplied)
{
    eDynamicLightHeightmapMtl* m = MakeTextured<eDynamicLightHeightmapMtl>();
    EXPECT_EQ(m->m_blendMode, eMaterial::kBlendModeAdditive);
    EXPECT_EQ(m->m_nFlags, eGeomMtl::kFlagNoDepthWrite);
    const auto& r = eVideoPlatform::s_rstate;
    // Making the material current does the set-up that holds for a whole run of tiles; the Tile
    // calls below build on that state, and Flip at the end undoes it.
    eMaterial::MakeCurrent(m, &m_camera, nullptr);
    EXPECT_EQ(r.blendMode, eMaterial::kBlendModeAdditive);
    EXPECT_FALSE(r.zWrite);
    EXPECT_TRUE(r.zTest);
    // The material has textures assigned, yet stage 0 stays empty: this kind draws with the light
    // and its colour alone.
    EXPECT_EQ(r.textures[0], nullptr);
    EXPECT_TRUE(r.lighting);
    EXPECT_EQ(gx::GetState().color0.lightMask, static_cast<std::uint32_t>(GX_LIGHT0));
    EXPECT_EQ(gx::GetState().color0.attenuation, GX_AF_SPOT);
    EXPECT_FALSE(gx::GetState().alpha0.enable);

    // Alpha 255 at half opacity becomes 127, the 0x7F expected below, and the low three bytes pass
    // unchanged. The camera's white ambient is there to be ignored.
    m->m_color = eColor(0xFF204060u);
    m_camera.m_ambientColor = mVec3(1.0f, 1.0f, 1.0f);
    gx::ClearLog();
    Tile(*m, 0, 0.5f, 1.0f, mVec3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(gx::CountCalls("GXLoadPosMtxImm"), 0u);
    EXPECT_EQ(r.materialColor.GetColor(), 0x7F204060u);
    // Black ambient whatever the camera's: only the light adds.
    EXPECT_EQ(r.ambientColor.GetColor(), 0xFF000000u);
    // The alpha test is not part of this kind's tile set-up, although the opacity still fades its
    // colour.
    EXPECT_EQ(gx::CountCalls("GXSetAlphaCompare"), 0u);
    Tile(*m, eHeightmapMtl::kDynamicTransform, 1.0f, 0.5f);
    EXPECT_EQ(gx::CountCalls("GXLoadPosMtxImm"), 1u);
    EXPECT_EQ(gx::GetState().posMtx[0].m[2][2], 0.5f);

    // Lighting and spot attenuation are static state, so the material has to take them back when
    // it stops being current or the next one would draw with them.
    eMaterial::Flip();
    EXPECT_FALSE(r.lighting);
    EXPECT_NE(gx::GetState().color0.attenuation, GX_AF_SPOT);
}
