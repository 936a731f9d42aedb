// One- and two-texture model materials over the recorder: coordinate set-ups, combine tables, depth and culling,
// and the environment map loaded per draw.

#include "engine/render/tests/eModelMtlDrawSupport.h"

#include "engine/render/material/eOnePassModelMtl.h"
#include "engine/render/material/eTwoPassModelMtl.h"

namespace gx = platform::gx;

namespace {

using OneTwoPassModelMtlTest = ModelMtlDrawTest;

// A generator whose matrix moves u by a quarter.
void ShiftU(eTexCoordGen* gen)
{
    // The tests look for the offset as 0.25 in row 3, column 0 of the texture matrix. The identity
    // has 0 there, so a loaded matrix can be told from an untouched one.
    gen->m_nMode = eTexCoordGen::kModeWaves;
    gen->m_offsetU.base = 0.25f;
}

} // namespace

TEST_F(OneTwoPassModelMtlTest, OnePassChoosesStageZeroCoordinatesByMode)
{
    eOnePassModelMtl* m = MakeTextured<eOnePassModelMtl>();
    // Mode 7 has no set-up of its own and falls back to the stored coordinates with the identity,
    // even though a generator is present.
    const struct
    {
        unsigned int mode;
        bool generator;
        _GXTexGenSrc source;
        unsigned int matrix;
    } cases[] = {
        {0, true, GX_TG_TEX0, GX_IDENTITY},
        {1, true, GX_TG_TEX0, GX_TEXMTX0},
        // Without a generator mode 1 falls back to the stored coordinates.
        {1, false, GX_TG_TEX0, GX_IDENTITY},
        {2, false, GX_TG_NRM, GX_TEXMTX0},
        {7, true, GX_TG_TEX0, GX_IDENTITY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " generator " << c.generator);
        // The pointer is cleared right after the delete, because the cases without a generator
        // rely on null and the next round deletes through it again.
        delete m->m_pTexCoordGen;
        m->m_pTexCoordGen = nullptr;
        if (c.generator) {
            m->m_pTexCoordGen = static_cast<eTexCoordGen*>(eTexCoordGen::New(&m_pool, m));
            ASSERT_NE(m->m_pTexCoordGen, nullptr);
            ShiftU(m->m_pTexCoordGen);
        }
        m->m_nTexCoordMode = c.mode;
        // A matrix loaded by the case before would otherwise remain and be taken for this one's.
        eVideoPlatform::s_rstate.textureMatrix[0] = mMatrix4::Identity();
        gx::ClearLog();
        // In mode 2 this already points stage 0 at GX_TEXMTX0, but the matrix itself is filled in
        // only by the draw.
        m->Apply(&m_camera, nullptr);
        ExpectTexGen(0, GX_TG_MTX2x4, c.source, c.matrix);
        // Only the animated mode loads a matrix in Apply: the generator's.
        const bool animated = c.mode == 1 && c.generator;
        EXPECT_EQ(gx::CountCalls("GXLoadTexMtxImm"), animated ? 1u : 0u);
        EXPECT_EQ(eVideoPlatform::s_rstate.textureMatrix[0].m[3][0], animated ? 0.25f : 0.0f);
    }
}

TEST_F(OneTwoPassModelMtlTest, OnePassLoadsTheEnvironmentMatrixAtEveryDrawAndOtherwiseNone)
{
    eOnePassModelMtl* m = MakeTextured<eOnePassModelMtl>();
    // The generator is present in all three modes, so the modes that do not use it are shown to
    // ignore it.
    m->m_pTexCoordGen = static_cast<eTexCoordGen*>(eTexCoordGen::New(&m_pool, m));
    for (unsigned int mode : {0u, 1u, 2u}) {
        m->m_nTexCoordMode = mode;
        m->Apply(&m_camera, nullptr);
        // Cleared after Apply, so that the generator's load in mode 1 is left out and only loads
        // made by the draws are counted.
        gx::ClearLog();
        for (int draw = 0; draw < 3; ++draw) {
            Draw(*m);
        }
        // The environment matrix depends on the frame of the mesh drawn, so unlike the generator's
        // it cannot be shared by a run of draws.
        EXPECT_EQ(gx::CountCalls("GXLoadTexMtxImm"), mode == 2 ? 3u : 0u) << "mode " << mode;
        // The common set-up ran for every draw.
        EXPECT_EQ(gx::CountCalls("GXLoadPosMtxImm"), 3u) << "mode " << mode;
    }
}

TEST_F(OneTwoPassModelMtlTest, EnvironmentCoordinatesComeFromCameraSpaceNormals)
{
    eOnePassModelMtl* m = MakeTextured<eOnePassModelMtl>();
    m->m_nTexCoordMode = 2;
    // The expected values follow u = 0.5 + 0.5 * right and v = 0.5 - 0.5 * up in camera space. A
    // normal pointing up has up = 1 and gives (0.5, 0), one to the right gives (1, 0.5), and one
    // facing the camera has neither and lands in the middle.
    const struct
    {
        float heading; // of the camera and of the mesh, degrees
        float meshHeading;
        mVec3 normal; // in the mesh's space
        float u, v;
    } cases[] = {
        // Camera along +y: a normal facing it, one pointing up, one to the right.
        {0.0f, 0.0f, mVec3(0.0f, -1.0f, 0.0f), 0.5f, 0.5f},
        {0.0f, 0.0f, mVec3(0.0f, 0.0f, 1.0f), 0.5f, 0.0f},
        {0.0f, 0.0f, mVec3(1.0f, 0.0f, 0.0f), 1.0f, 0.5f},
        // Camera and mesh turned alike: the same camera-space normal, the same coordinates.
        {90.0f, 90.0f, mVec3(1.0f, 0.0f, 0.0f), 1.0f, 0.5f},
        // A turn about the up axis leaves a downward normal at the bottom of the map.
        {90.0f, 0.0f, mVec3(0.0f, 0.0f, -1.0f), 0.5f, 1.0f},
    };
    m_camera.m_cameraToWorld.origin = mVec3(5.0f, -7.0f, 2.0f); // the camera's place does not matter
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.heading << "/" << c.meshHeading);
        m_camera.m_cameraToWorld.SetH(c.heading);
        m_frame.SetH(c.meshHeading);
        // The mesh stands away from the origin, so a translation leaking from its frame into the
        // texture matrix would move u and v.
        m_frame.origin = mVec3(1.0f, 2.0f, 3.0f);
        // No Apply comes before this, as the per-draw call alone loads the environment matrix.
        Draw(*m);
        float u = 0.0f;
        float v = 0.0f;
        // The w of 1 adds the matrix's last row, which holds the offset of 0.5 that centres the
        // map.
        Through(eVideoPlatform::s_rstate.textureMatrix[0], c.normal.x, c.normal.y, c.normal.z, 1.0f, &u, &v);
        EXPECT_NEAR(u, c.u, 1e-5f);
        EXPECT_NEAR(v, c.v, 1e-5f);
        EXPECT_EQ(eVideoPlatform::s_rstate.textureMatrixType[0], GX_MTX2x4);
    }
}

TEST_F(OneTwoPassModelMtlTest, ApplySetsBlendDepthTextureZeroAndCulling)
{
    eOnePassModelMtl* m = MakeTextured<eOnePassModelMtl>();
    // The depth flags are negative: a clear flag leaves writing or testing on, and each switches
    // off only its own half. Of the three culling values tried just 1 turns culling off, and 2
    // gives the same result as 0.
    const struct
    {
        eMaterial::eBlendMode blend;
        unsigned char flags;
        unsigned char cull;
        bool write, test;
        _GXCullMode mode;
    } cases[] = {
        {eMaterial::kBlendModeAlpha, 0, 0, true, true, GX_CULL_FRONT},
        {eMaterial::kBlendModeAdditive, eGeomMtl::kFlagNoDepthWrite, 1, false, true, GX_CULL_NONE},
        {eMaterial::kBlendModeSubtractive, eGeomMtl::kFlagNoDepthTest, 2, true, false, GX_CULL_FRONT},
    };
    for (const auto& c : cases) {
        m->m_blendMode = c.blend;
        m->m_nFlags = c.flags;
        m->m_nCullMode = c.cull;
        // Each round starts with no texture bound, so the expected t0.bind does not depend on what
        // the last round left.
        eVideoPlatform::SetTextures(nullptr, nullptr, nullptr, nullptr);
        // Cleared after the unbinding, so that only events from Apply are compared.
        RenderEvents().clear();
        m->Apply(&m_camera, nullptr);
        const auto& r = eVideoPlatform::s_rstate;
        EXPECT_EQ(r.blendMode, c.blend);
        EXPECT_EQ(r.zWrite, c.write);
        EXPECT_EQ(r.zTest, c.test);
        EXPECT_EQ(r.zCompare, GX_LEQUAL);
        EXPECT_EQ(r.cullMode, c.mode);
        // Slot 1 holds t1 as well, but this kind of material uses one texture and must not bind
        // the second.
        EXPECT_EQ(RenderEvents(), std::vector<std::string>{"t0.bind"});
    }
}

TEST_F(OneTwoPassModelMtlTest, TwoPassCoordinateModesAnimateTheirStages)
{
    eTwoPassModelMtl* m = MakeTextured<eTwoPassModelMtl>();
    // Generator 0 shifts u by 0.25 and generator 1 shifts v by 0.5, so a mix-up of the two shows
    // in both place and value.
    ShiftU(&m->m_texCoordGen[0]);
    m->m_texCoordGen[1].m_nMode = eTexCoordGen::kModeWaves;
    m->m_texCoordGen[1].m_offsetV.base = 0.5f;
    // Mode 0 animates texture 1, mode 1 texture 0 and mode 2 both. Mode 3 takes texture 1's
    // coordinates from the normal through GX_TEXMTX0, which is free because stage 0 uses the
    // identity there. Mode 9 has no set-up of its own and leaves both stages with their stored
    // coordinates.
    const struct
    {
        unsigned int mode;
        _GXTexGenSrc source0, source1;
        unsigned int matrix0, matrix1;
        unsigned int loads;
    } cases[] = {
        {0, GX_TG_TEX0, GX_TG_TEX0, GX_IDENTITY, GX_TEXMTX1, 1},
        {1, GX_TG_TEX0, GX_TG_TEX0, GX_TEXMTX0, GX_IDENTITY, 1},
        {2, GX_TG_TEX0, GX_TG_TEX0, GX_TEXMTX0, GX_TEXMTX1, 2},
        {3, GX_TG_TEX0, GX_TG_NRM, GX_IDENTITY, GX_TEXMTX0, 0},
        {9, GX_TG_TEX0, GX_TG_TEX0, GX_IDENTITY, GX_IDENTITY, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        m->m_nTexCoordMode = c.mode;
        // Both matrices go back to the identity, so a shift loaded in one mode cannot pass for the
        // next one's.
        eVideoPlatform::s_rstate.textureMatrix[0] = mMatrix4::Identity();
        eVideoPlatform::s_rstate.textureMatrix[1] = mMatrix4::Identity();
        gx::ClearLog();
        m->Apply(&m_camera, nullptr);
        ExpectTexGen(0, GX_TG_MTX2x4, c.source0, c.matrix0);
        ExpectTexGen(1, GX_TG_MTX2x4, c.source1, c.matrix1);
        EXPECT_EQ(gx::CountCalls("GXLoadTexMtxImm"), c.loads);
        // Each generator drives its own texture's matrix.
        if (c.matrix0 == GX_TEXMTX0) {
            EXPECT_EQ(eVideoPlatform::s_rstate.textureMatrix[0].m[3][0], 0.25f);
        }
        if (c.matrix1 == GX_TEXMTX1) {
            EXPECT_EQ(eVideoPlatform::s_rstate.textureMatrix[1].m[3][1], 0.5f);
            // The u shift belongs to generator 0 and must not appear in the second matrix.
            EXPECT_EQ(eVideoPlatform::s_rstate.textureMatrix[1].m[3][0], 0.0f);
        }
        gx::ClearLog();
        Draw(*m);
        // The generators' matrices were loaded in Apply and hold for later draws. Only mode 3 has
        // an environment matrix left to load with the draw.
        EXPECT_EQ(gx::CountCalls("GXLoadTexMtxImm"), c.mode == 3 ? 1u : 0u);
    }
}

TEST_F(OneTwoPassModelMtlTest, TwoPassCombineModesChooseBlendAndSecondTexture)
{
    eTwoPassModelMtl* m = MakeTextured<eTwoPassModelMtl>();
    m->m_blendMode = eMaterial::kBlendModeSubtractive; // not used by this kind
    m->m_color2 = eColor(0x80102030u);
    // Modes 0 to 4 set neither of these two values, so finding them after mode 5 shows that an
    // unlisted mode leaves both states as they were.
    const auto kKept = eMaterial::kBlendModeAlpha2;
    const auto kKeptPass = eVideoPlatform::kSecondPassModulate;
    // For these two states mode 3 equals mode 0, and mode 4 differs from it only in blending
    // additively with the picture behind.
    const struct
    {
        unsigned int combine;
        eMaterial::eBlendMode blend;
        eVideoPlatform::eSecondPassBlendMode pass;
    } cases[] = {
        {0, eMaterial::kBlendModeAlpha, eVideoPlatform::kSecondPassAdd},
        {1, eMaterial::kBlendModeAlpha, eVideoPlatform::kSecondPassBlend},
        {2, eMaterial::kBlendModeAlpha, eVideoPlatform::kSecondPassSubtract},
        {3, eMaterial::kBlendModeAlpha, eVideoPlatform::kSecondPassAdd},
        {4, eMaterial::kBlendModeAdditive, eVideoPlatform::kSecondPassAdd},
        {5, kKept, kKeptPass},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "combine " << c.combine);
        // Set again for each mode; otherwise mode 5, which changes neither state, would show what
        // mode 4 left.
        eVideoPlatform::SetBlendMode(kKept);
        eVideoPlatform::SetSecondPassBlendMode(kKeptPass);
        eVideoPlatform::SetTextures(nullptr, nullptr, nullptr, nullptr);
        RenderEvents().clear();
        m->m_nCombineMode = c.combine;
        m->Apply(&m_camera, nullptr);
        EXPECT_EQ(eVideoPlatform::s_rstate.blendMode, c.blend);
        EXPECT_EQ(eVideoPlatform::s_rstate.secondPassBlendMode, c.pass);
        // The second colour and both textures are set in every mode listed, including mode 5,
        // which chooses no blending.
        EXPECT_EQ(eVideoPlatform::s_rstate.materialColor2, m->m_color2);
        EXPECT_EQ(RenderEvents(), (std::vector<std::string>{"t0.bind", "t1.bind"}));
    }
}
