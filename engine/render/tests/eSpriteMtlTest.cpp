// Sprite materials over the recorder: the run set-up (coordinates, blending, depth, alpha test, unlit colour,
// no culling), the per-draw tint and fade, copies owning their generator, and sprite material sets.

#include "engine/render/tests/eModelMtlDrawSupport.h"

#include "engine/render/material/eMaterialSet.h"
#include "engine/render/material/eStandardSpriteMtl.h"
#include "engine/render/video/eVideo.h"

namespace gx = platform::gx;

namespace {

using SpriteMtlTest = ModelMtlDrawTest;

} // namespace

TEST_F(SpriteMtlTest, ANewSpriteBlendsOverEverythingAndFlagsZeroTestsLessAndWrites)
{
    eStandardSpriteMtl* m = MakeTextured<eStandardSpriteMtl>();
    m->m_blendMode = eMaterial::kBlendModeAdditive;
    // Lighting and back-face culling are set to the opposite of what a sprite wants, so the checks
    // below show that Apply changes them itself.
    eVideoPlatform::EnableLighting(true);
    eVideoPlatform::SetCullMode(GX_CULL_BACK, false);
    m->Apply(&m_camera, nullptr);
    // This is a reference to the live state, so the checks after the second Apply see the new
    // values without fetching it again.
    const auto& r = eVideoPlatform::s_rstate;
    EXPECT_TRUE(r.blendEnable);
    EXPECT_EQ(r.blendMode, eMaterial::kBlendModeAdditive);
    EXPECT_FALSE(r.zTest);
    EXPECT_FALSE(r.zWrite);
    EXPECT_FALSE(r.alphaTest);
    // The reference value is set even while the alpha test is off, and it is the same once the
    // test is on.
    EXPECT_EQ(r.alphaRef, 63u);
    EXPECT_FALSE(r.lighting);
    EXPECT_EQ(r.lightColor.GetColor(), 0u);
    EXPECT_EQ(r.cullMode, GX_CULL_NONE);
    EXPECT_EQ(r.textures[0], m_texture0);
    EXPECT_EQ(r.textures[1], nullptr);
    ExpectTexGen(0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);

    // Assigning the flag alone also clears the bits a new sprite starts with. That is what brings
    // back depth testing and writing; the alpha test bit does not do it.
    m->m_nFlags = eSpriteMtl::kFlagAlphaTest;
    m->Apply(&m_camera, nullptr);
    EXPECT_TRUE(r.zTest);
    EXPECT_TRUE(r.zWrite);
    EXPECT_EQ(r.zCompare, GX_LESS);
    EXPECT_TRUE(r.alphaTest);
    EXPECT_EQ(r.alphaRef, 63u);
}

TEST_F(SpriteMtlTest, ModeOneAnimatesThroughTheGeneratorAtTheEngineTimeOnlyWithOne)
{
    eStandardSpriteMtl* m = MakeTextured<eStandardSpriteMtl>();
    m->m_nTexCoordMode = 1;
    // Mode 1 without a generator falls back to plain coordinates: the identity matrix is selected
    // and no texture matrix is loaded.
    m->Apply(&m_camera, nullptr);
    ExpectTexGen(0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    EXPECT_EQ(gx::CountCalls("GXLoadTexMtxImm"), 0u);

    // The loaded matrix follows the engine time.
    m->m_pTexCoordGen = NewFlipBook(m);
    ASSERT_NE(m->m_pTexCoordGen, nullptr);
    // The engine time is global, so it is saved here and put back at the end for the tests that
    // follow.
    const cTimeValue saved = eVideo::s_engineTime;
    for (const float seconds : {1.0f, 2.0f}) {
        eVideo::s_engineTime = cTimeValue::FromSeconds(seconds);
        mMatrix4 want = mMatrix4::Identity();
        // The expected matrix is taken from the generator at the same moment, so the test follows
        // the flip book's own timing instead of repeating it.
        m->m_pTexCoordGen->GetTextureMatrix(eVideo::s_engineTime, &want);
        m->Apply(&m_camera, nullptr);
        ExpectTexGen(0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX0);
        EXPECT_EQ(eVideoPlatform::s_rstate.textureMatrix[0].m[3][0], want.m[3][0]) << seconds;
        EXPECT_EQ(eVideoPlatform::s_rstate.textureMatrixType[0], GX_MTX2x4);
    }
    // Guards against an empty match: if the animation stood still at zero, the comparisons in the
    // loop would pass without proving anything.
    EXPECT_NE(eVideoPlatform::s_rstate.textureMatrix[0].m[3][0], 0.0f);
    eVideo::s_engineTime = saved;
}

TEST_F(SpriteMtlTest, TheTintMultipliesInIntegersAndTheOpacityFadesTheAlpha)
{
    eStandardSpriteMtl* m = Make<eStandardSpriteMtl>();
    // The tint and the material colour are multiplied channel by channel, then the alpha is scaled
    // by the opacity: 255 x 0.5 = 127.5 becomes 127, or 0x7F. The last row keeps its colour and
    // loses just its alpha, as the opacity leaves the other channels alone.
    const struct
    {
        unsigned int tint;
        unsigned int colour;
        float opacity;
        unsigned int want;
    } cases[] = {
        {0xFFFFFFFFu, 0xFFFFFFFFu, 1.0f, 0xFFFFFFFFu},
        {0xFF808080u, 0xFFFFFFFFu, 1.0f, 0xFF808080u},
        // 128 x 128 / 255 = 64.25, truncated.
        {0x80FFFFFFu, 0x80FFFFFFu, 1.0f, 0x40FFFFFFu},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0.5f, 0x7FFFFFFFu},
        // 16 x 128 / 255 = 8.03, 32 x 128 / 255 = 16.06, 48 x 128 / 255 = 24.09.
        {0xFF102030u, 0x80808080u, 1.0f, 0x80081018u},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0.0f, 0x00FFFFFFu},
    };
    m_frame.origin = mVec3(4.0f, 5.0f, 6.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.tint << " x " << c.colour << " at " << c.opacity);
        m->m_color = eColor(c.colour);
        // Cleared for each case, so the single matrix load expected below belongs to this draw.
        // The zero-opacity case loads it too: the material does not skip invisible draws.
        gx::ClearLog();
        m->ApplyDynamic(m_camera, m_frame, eColor(c.tint), c.opacity);
        EXPECT_EQ(eVideoPlatform::s_rstate.materialColor.GetColor(), c.want);
        // The frame is loaded unscaled on every draw.
        EXPECT_EQ(gx::CountCalls("GXLoadPosMtxImm"), 1u);
        const gx::Matrix& pos = gx::GetState().posMtx[0];
        EXPECT_EQ(pos.m[0][0], 1.0f);
        EXPECT_EQ(pos.m[0][3], 4.0f);
    }
}

TEST_F(SpriteMtlTest, ACopyOwnsAGeneratorOfItsOwn)
{
    eStandardSpriteMtl* original = Make<eStandardSpriteMtl>();
    // The generator is created in the pool with the original as its owner, and gets a column count
    // that can be recognised after the copy is gone.
    original->m_pTexCoordGen = new (&m_pool) eTexCoordGen(original);
    original->m_pTexCoordGen->m_nColumns = 3;
    original->m_nTexCoordMode = 1;
    original->m_nFlags = 0x01;
    original->m_color = eColor(0x80402010u);
    eStandardSpriteMtl* copy = static_cast<eStandardSpriteMtl*>(eStandardSpriteMtl::New(&m_pool, nullptr));
    ASSERT_NE(copy, nullptr);
    copy->AssignCopy(original);
    ASSERT_NE(copy->m_pTexCoordGen, nullptr);
    EXPECT_NE(copy->m_pTexCoordGen, original->m_pTexCoordGen);
    EXPECT_EQ(copy->m_nTexCoordMode, 1u);
    EXPECT_EQ(copy->m_nFlags, 0x01u);
    EXPECT_EQ(copy->m_color.GetColor(), 0x80402010u);
    // Deleting the copy also frees its generator. Had the two materials shared one, the original
    // would now be left with a freed pointer.
    delete copy;
    // The original's generator survives the copy (ASan reports a use after free otherwise).
    EXPECT_EQ(original->m_pTexCoordGen->m_nColumns, 3);
}

TEST_F(SpriteMtlTest, ASpriteSetCopiesItsListToTheSourcesCount)
{
    eSpriteMtlSet* empty = Make<eSpriteMtlSet>();
    eSpriteMtlSet* three = Make<eSpriteMtlSet>();
    eSpriteMtlSet* five = Make<eSpriteMtlSet>();
    eStandardSpriteMtl* sprite = Make<eStandardSpriteMtl>();
    // The source has one filled entry, at index 2, while the destination starts with five filled
    // ones. The null expected at index 0 thus shows that old entries are overwritten, and not
    // merely that the list was cut to three.
    ASSERT_TRUE(three->m_materials.SetSize(3, cHandleT<eMaterial>()));
    three->m_materials[2] = cHandleT<eMaterial>(sprite);
    ASSERT_TRUE(five->m_materials.SetSize(5, cHandleT<eMaterial>(sprite)));
    five->AssignCopy(three);
    ASSERT_EQ(five->m_materials.GetSize(), 3);
    EXPECT_EQ(five->m_materials[0].Get(), nullptr);
    EXPECT_EQ(five->m_materials[2].Get(), sprite);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(five->m_materials.GetData()), &m_pool);
    // Copying an empty set must shrink the list to nothing and not leave the three earlier entries
    // in place.
    five->AssignCopy(empty);
    EXPECT_EQ(five->m_materials.GetSize(), 0);
}
