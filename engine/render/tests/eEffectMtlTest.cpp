// Particle, trail, weather and projected-dynamic materials over the recorder: the run set-up of each, the
// per-draw frame and fade, the weather's reset of the bins' sort flags, and the trail's own generator.

#include "engine/render/tests/eModelMtlDrawSupport.h"

#include "engine/render/material/eProjectedDynamicMtl.h"
#include "engine/render/material/eStandardGeomTrailMtl.h"
#include "engine/render/material/eStandardParticleSystemMtl.h"
#include "engine/render/material/eStandardWeatherEffectMtl.h"
#include "engine/render/video/eVideo.h"

#include <cstdint>
#include <functional>

namespace gx = platform::gx;

namespace {

using EffectMtlTest = ModelMtlDrawTest;

} // namespace

// Each kind is checked as made and then with flags set. Both go through their shared base class
// and the same checks, so a difference between the two would show.
TEST_F(EffectMtlTest, ParticlesAndWeatherDrawUnlitWithoutDepthWritesAndCullByTheirData)
{
    eStandardParticleSystemMtl* particle = MakeTextured<eStandardParticleSystemMtl>();
    eStandardWeatherEffectMtl* weather = MakeTextured<eStandardWeatherEffectMtl>();
    const auto& r = eVideoPlatform::s_rstate;
    for (eColoredGeomMtl* m : {static_cast<eColoredGeomMtl*>(particle), static_cast<eColoredGeomMtl*>(weather)}) {
        SCOPED_TRACE(m->GetType()->GetTypeId());
        m->m_blendMode = eMaterial::kBlendModeSubtractive;
        // These three settings are the opposite of what Apply has to leave, so one that it skipped
        // would fail the checks below.
        eVideoPlatform::EnableLighting(true);
        eVideoPlatform::SetAmbientColorVC(eColor(0xFF808080u));
        eVideoPlatform::SetTextureMatrixType(0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX0);
        m->Apply(&m_camera, nullptr);
        ExpectTexGen(0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
        EXPECT_EQ(r.blendMode, eMaterial::kBlendModeSubtractive);
        EXPECT_FALSE(r.lighting);
        EXPECT_EQ(r.lightColor.GetColor(), 0u);
        EXPECT_FALSE(r.alphaTest);
        EXPECT_EQ(r.alphaRef, 63u);
        EXPECT_FALSE(r.zWrite);
        EXPECT_TRUE(r.zTest);
        EXPECT_EQ(r.zCompare, GX_LEQUAL);
        EXPECT_EQ(r.textures[0], m_texture0);
        EXPECT_EQ(r.textures[1], nullptr);
        EXPECT_EQ(r.cullMode, GX_CULL_FRONT);

        // With these flags the alpha test and depth writes are on and the depth test is off, while
        // cull mode 1 shows both faces. The alpha reference stays 63 either way.
        m->m_nFlags = eGeomMtl::kFlagAlphaTest | eGeomMtl::kFlagNoDepthTest;
        m->m_nCullMode = 1;
        m->Apply(&m_camera, nullptr);
        EXPECT_TRUE(r.alphaTest);
        EXPECT_EQ(r.alphaRef, 63u);
        EXPECT_TRUE(r.zWrite);
        EXPECT_FALSE(r.zTest);
        EXPECT_EQ(r.cullMode, GX_CULL_NONE);
    }
}

TEST_F(EffectMtlTest, TrailsShowBothFacesAndAnimateOnlyWithAGenerator)
{
    eStandardGeomTrailMtl* m = MakeTextured<eStandardGeomTrailMtl>();
    const auto& r = eVideoPlatform::s_rstate;
    m->m_nTexCoordMode = 1;
    // Cull mode 0 is set on purpose: a trail shows both faces with it too.
    m->m_nCullMode = 0;
    m->Apply(&m_camera, nullptr);
    EXPECT_EQ(r.cullMode, GX_CULL_NONE);
    EXPECT_TRUE(r.zWrite);
    EXPECT_FALSE(r.lighting);
    // Mode 1 without a generator: stored coordinates.
    ExpectTexGen(0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    EXPECT_EQ(gx::CountCalls("GXLoadTexMtxImm"), 0u);

    m->m_pTexCoordGen = NewFlipBook(m);
    ASSERT_NE(m->m_pTexCoordGen, nullptr);
    const cTimeValue saved = eVideo::s_engineTime;
    // The flip-book follows the engine time. The expected matrix is asked of the same generator at
    // the same time, so the test needs no frame arithmetic of its own.
    eVideo::s_engineTime = cTimeValue::FromSeconds(2.0f);
    mMatrix4 want = mMatrix4::Identity();
    m->m_pTexCoordGen->GetTextureMatrix(eVideo::s_engineTime, &want);
    m->Apply(&m_camera, nullptr);
    eVideo::s_engineTime = saved;
    ExpectTexGen(0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX0);
    // An offset of 0 would equal the identity's, and the next comparison could then pass without
    // the generator.
    EXPECT_NE(want.m[3][0], 0.0f);
    EXPECT_EQ(r.textureMatrix[0].m[3][0], want.m[3][0]);

    // Mode 0 ignores the generator.
    m->m_nTexCoordMode = 0;
    m->Apply(&m_camera, nullptr);
    ExpectTexGen(0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
}

TEST_F(EffectMtlTest, EachDrawLoadsTheFrameAndFadesTheColourButNotTheAlphaTest)
{
    eStandardParticleSystemMtl* particle = Make<eStandardParticleSystemMtl>();
    eStandardGeomTrailMtl* trail = Make<eStandardGeomTrailMtl>();
    eProjectedDynamicMtl* projected = Make<eProjectedDynamicMtl>();
    eStandardWeatherEffectMtl* weather = Make<eStandardWeatherEffectMtl>();
    particle->m_color = trail->m_color = projected->m_color = weather->m_color = eColor(0xFF123456u);
    m_frame.origin = mVec3(1.0f, 2.0f, 3.0f);
    const struct
    {
        const char* name;
        std::function<void(float opacity)> draw;
        float wantScale;
    } kinds[] = {
        {"particle", [&](float o) { particle->ApplyDynamic(m_camera, m_frame, 2.0f, o); }, 2.0f},
        {"trail", [&](float o) { trail->ApplyDynamic(m_camera, m_frame, 2.0f, o); }, 2.0f},
        {"projected", [&](float o) { projected->ApplyDynamic(m_camera, m_frame, 2.0f, o); }, 2.0f},
        // The weather's first float is its opacity: the frame stays unscaled.
        {"weather", [&](float o) { weather->ApplyDynamic(m_camera, m_frame, o, 0.0f, 0.01f, 9999.99f, 10000.0f); },
         1.0f},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        // Set once for both opacities: the draws must leave the reference alone and send no
        // compare of their own while the colour fades.
        eVideoPlatform::SetAlphaRef(true, 63);
        for (const float opacity : {1.0f, 0.5f}) {
            gx::ClearLog();
            k.draw(opacity);
            EXPECT_EQ(gx::CountCalls("GXLoadPosMtxImm"), 1u);
            const gx::Matrix& pos = gx::GetState().posMtx[0];
            // The scale sits on the diagonal and the origin in the last column; the origin's 3 is
            // not multiplied by the scale of 2.
            EXPECT_EQ(pos.m[1][1], k.wantScale);
            EXPECT_EQ(pos.m[2][3], 3.0f);
            // Only the alpha byte is scaled: 255 x 0.5 = 127.5, cut to 0x7F.
            EXPECT_EQ(eVideoPlatform::s_rstate.materialColor.GetColor(), opacity == 1.0f ? 0xFF123456u : 0x7F123456u);
            EXPECT_EQ(eVideoPlatform::s_rstate.alphaRef, 63u);
            EXPECT_EQ(gx::CountCalls("GXSetAlphaCompare"), 0u);
        }
    }
}

TEST_F(EffectMtlTest, UnapplyingWeatherMakesTheBinsSendTheNextRecordsSwitches)
{
    eStandardWeatherEffectMtl* weather = Make<eStandardWeatherEffectMtl>();
    eStandardParticleSystemMtl* particle = Make<eStandardParticleSystemMtl>();
    eStandardParticleSystemMtl* other = Make<eStandardParticleSystemMtl>();
    const unsigned int saved = eCameraBins::s_nLastSortFlags;
    // A marker that differs from 0xFFFF, so that the reset can be seen.
    eCameraBins::s_nLastSortFlags = 0x0012;
    eMaterial::MakeCurrent(particle, &m_camera, nullptr);
    // Making a material current unapplies the one before it. The flags stay as they are when
    // weather becomes current; the reset comes when another material takes its place.
    eMaterial::MakeCurrent(weather, &m_camera, nullptr);
    EXPECT_EQ(eCameraBins::s_nLastSortFlags, 0x0012u);
    // 0xFFFF replaces the remembered flags so that the next record's do not pass as unchanged and
    // its switches are sent again.
    eMaterial::MakeCurrent(other, &m_camera, nullptr);
    EXPECT_EQ(eCameraBins::s_nLastSortFlags, 0xFFFFu);
    // The checks above do not end the test when they fail, so the shared value is put back even
    // then.
    eCameraBins::s_nLastSortFlags = saved;
}

TEST_F(EffectMtlTest, ProjectedDynamicDrawsAtEqualDepthAndBindsBeforeItsGeneration)
{
    eProjectedDynamicMtl* m = MakeTextured<eProjectedDynamicMtl>();
    m->m_blendMode = eMaterial::kBlendModeAdditive;
    const auto& r = eVideoPlatform::s_rstate;
    // What the previous material left: its generation through texture matrix 0, lighting and the alpha test.
    eVideoPlatform::SetTextureMatrixType(0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX0);
    eVideoPlatform::EnableLighting(true);
    eVideoPlatform::SetAlphaRef(true, 10);
    gx::ClearLog();
    m->Apply(&m_camera, nullptr);
    EXPECT_EQ(r.blendMode, eMaterial::kBlendModeAdditive);
    EXPECT_TRUE(r.zWrite);
    EXPECT_TRUE(r.zTest);
    // GX_EQUAL passes only pixels at exactly the depth already stored, so the material draws over
    // geometry that is there before it.
    EXPECT_EQ(r.zCompare, GX_EQUAL);
    EXPECT_EQ(r.textures[0], m_texture0);
    EXPECT_EQ(r.textures[1], nullptr);
    EXPECT_EQ(r.cullMode, GX_CULL_FRONT);
    // Texture 0 was generated as recorded before; the identity is recorded for what follows.
    EXPECT_EQ(gx::GetState().texGens[0].matrix, static_cast<std::uint32_t>(GX_TEXMTX0));
    // The order of the two steps shows here: had the identity been recorded before the texture was
    // bound, the check above would have found it in place of matrix 0.
    ExpectTexGen(0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    // Apply leaves lighting and the alpha test as the previous material set them, down to the
    // reference of 10.
    EXPECT_TRUE(r.lighting);
    EXPECT_TRUE(r.alphaTest);
    EXPECT_EQ(r.alphaRef, 10u);

    m->m_nFlags = eGeomMtl::kFlagNoDepthWrite;
    m->m_nCullMode = 1;
    m->Apply(&m_camera, nullptr);
    EXPECT_FALSE(r.zWrite);
    EXPECT_EQ(r.cullMode, GX_CULL_NONE);
}

TEST_F(EffectMtlTest, ATrailCopyOwnsAGeneratorOfItsOwn)
{
    eStandardGeomTrailMtl* original = Make<eStandardGeomTrailMtl>();
    // The generator is allocated from the test's pool and belongs to the material. Its 6 rows
    // serve as a mark to recognise in the copy.
    original->m_pTexCoordGen = new (&m_pool) eTexCoordGen(original);
    original->m_pTexCoordGen->m_nRows = 6;
    original->m_nTexCoordMode = 1;
    original->m_color = eColor(0x20304050u);
    // As the copy operation does: a new object of the kind, then AssignCopy.
    eStandardGeomTrailMtl* copy = static_cast<eStandardGeomTrailMtl*>(eStandardGeomTrailMtl::New(&m_pool, nullptr));
    ASSERT_NE(copy, nullptr);
    copy->AssignCopy(original);
    ASSERT_NE(copy->m_pTexCoordGen, nullptr);
    // Equal contents at another address: with a shared pointer, two materials would own one
    // generator.
    EXPECT_NE(copy->m_pTexCoordGen, original->m_pTexCoordGen);
    EXPECT_EQ(copy->m_pTexCoordGen->m_nRows, 6);
    EXPECT_EQ(copy->m_nTexCoordMode, 1u);
    EXPECT_EQ(copy->m_color.GetColor(), 0x20304050u);
    // Deleting the copy may free only its own generator; the original's is read afterwards to show
    // that it is still intact.
    delete copy;
    EXPECT_EQ(original->m_pTexCoordGen->m_nRows, 6);
}
