/*
 * Drives the eVideoPlatform setters and checks two things after each: the register state a
 * recorded graphics processor ends up with, read through GX(), and the commands that were logged
 * on the way, read through Sent() and gx::CountCalls. Between the two sits the cache in
 * VP::s_rstate, which lets a setter drop a command whose value is already loaded. Many tests
 * therefore clear the log, repeat a call and expect silence, while matrices and lights are
 * expected to be sent again. Values are picked to differ from what ResetState leaves, because a
 * setter given the cached value proves nothing.
 */
#include "RenderTestSupport.h"

#include "math/mOCS.h"

#include <functional>

namespace gx = platform::gx;
using VP = eVideoPlatform;

// Each case runs its setter twice: the first call has to send something and the second nothing.
// The cases share one state with no reset in between, so a new row needs a value that differs both
// from the defaults and from what the rows above it left behind.
TEST_F(RenderStateTest, SettersSendNothingWhenTheValueIsUnchanged)
{
    // Declared before the table because the texture case captures it by reference and calls it
    // later from the loop.
    FakeTexture tex;
    const struct
    {
        const char* what;
        std::function<void()> set;
    } cases[] = {
        {"blend enable", [] { VP::SetAlphaBlendEnable(true); }},
        {"blend mode", [] { VP::SetBlendMode(eMaterial::kBlendModeAdditive); }},
        {"depth", [] { VP::SetZMode(true, true, GX_LEQUAL); }},
        {"alpha test", [] { VP::SetAlphaRef(true, 63); }},
        {"colour write", [] { VP::EnableColorWrite(false); }},
        {"alpha write", [] { VP::EnableAlphaWrite(false); }},
        {"cull", [] { VP::SetCullMode(GX_CULL_BACK, false); }},
        {"lighting", [] { VP::EnableLighting(true); }},
        {"ambient VC", [] { VP::SetAmbientColorVC(eColor(0xFF404040)); }},
        {"ambient DL", [] { VP::SetAmbientColorDL(eColor(0xFF202020)); }},
        {"material", [] { VP::SetMaterialColor(eColor(0x80FF0000)); }},
        {"material 2", [] { VP::SetMaterialColor2(eColor(0xFF00FF00)); }},
        {"vertex format", [] { VP::SetVertexFormat(VP::kVertexFormatDynamic); }},
        {"textures", [&tex] { VP::SetTextures(&tex, nullptr, nullptr, nullptr); }},
        {"viewport",
         [] {
             const eViewport v{10, 20, 300, 200};
             eVideo::SetViewport(&v);
         }},
    };
    for (const auto& c : cases) {
        // Clearing before each of the two calls keeps the counts apart. Without the check on the
        // first call, a setter that never sends would pass the second check too.
        gx::ClearLog();
        c.set();
        EXPECT_GT(Sent(), 0u) << c.what;
        gx::ClearLog();
        c.set();
        EXPECT_EQ(Sent(), 0u) << c.what << ": " << gx::LogText();
    }
}

// The blend mode and the enable flag are stored separately and combined when sent. A mode chosen
// while blending is off still issues a command, but one that carries no blending with factors one
// and zero.
TEST_F(RenderStateTest, BlendModeTakesEffectOnlyWhileBlendingIsEnabled)
{
    VP::SetBlendMode(eMaterial::kBlendModeAdditive);
    ASSERT_EQ(gx::CountCalls("GXSetBlendMode"), 1u);
    EXPECT_EQ(GX().blendMode, GX_BM_NONE);
    EXPECT_EQ(GX().blendSrc, GX_BL_ONE);
    EXPECT_EQ(GX().blendDst, GX_BL_ZERO);

    // The mode is not set again here, so enabling has to pick up the additive mode stored above:
    // source times its alpha, plus the destination unchanged.
    VP::SetAlphaBlendEnable(true);
    EXPECT_EQ(GX().blendMode, GX_BM_BLEND);
    EXPECT_EQ(GX().blendSrc, GX_BL_SRCALPHA);
    EXPECT_EQ(GX().blendDst, GX_BL_ONE);

    // Modes 0 and 1 give the same factors. The last two rows lie outside the range of known modes
    // on either side, and both must fall back to no blending even though blending is enabled.
    const struct
    {
        int mode;
        int gxMode, src, dst;
    } table[] = {
        {0, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA},
        {1, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA},
        {2, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE},
        {3, GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_SRCALPHA},
        {-1, GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO},
        {7, GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO},
    };
    for (const auto& t : table) {
        VP::SetBlendMode(static_cast<eMaterial::eBlendMode>(t.mode));
        EXPECT_EQ(GX().blendMode, t.gxMode) << t.mode;
        EXPECT_EQ(GX().blendSrc, t.src) << t.mode;
        EXPECT_EQ(GX().blendDst, t.dst) << t.mode;
        EXPECT_EQ(GX().logicOp, GX_LO_NOOP);
    }
    VP::SetAlphaBlendEnable(false);
    EXPECT_EQ(GX().blendMode, GX_BM_NONE);
}

TEST_F(RenderStateTest, CullingIsMirroredWhileFlipped)
{
    eVideo::SetFlippedBFCMode(true);
    // The requested mode is kept as asked and swapped only on the way to the processor: back is
    // requested, front is sent. That is what allows unflipping to bring back the right face.
    VP::SetCullMode(GX_CULL_BACK, false);
    EXPECT_EQ(GX().cullMode, GX_CULL_FRONT);
    // Unflipping re-sends the requested mode without a new SetCullMode.
    eVideo::SetFlippedBFCMode(false);
    EXPECT_EQ(GX().cullMode, GX_CULL_BACK);
    // With flipping off, modes pass through unchanged.
    VP::SetCullMode(GX_CULL_FRONT, false);
    EXPECT_EQ(GX().cullMode, GX_CULL_FRONT);
    VP::SetCullMode(GX_CULL_NONE, false);
    EXPECT_EQ(GX().cullMode, GX_CULL_NONE);

    // Culling every face is stored but never sent; forcing re-sends an unchanged mode.
    gx::ClearLog();
    VP::SetCullMode(GX_CULL_ALL, false);
    EXPECT_EQ(Sent(), 0u);
    EXPECT_EQ(VP::s_rstate.cullMode, GX_CULL_ALL);
    // The cache holds GX_CULL_ALL at this point, so GX_CULL_NONE counts as a change and is sent
    // although the processor already has it. The second call matches the cache and goes out only
    // because of the force flag, which makes two commands since the log was cleared.
    VP::SetCullMode(GX_CULL_NONE, false);
    VP::SetCullMode(GX_CULL_NONE, true);
    EXPECT_EQ(gx::CountCalls("GXSetCullMode"), 2u);
}

TEST_F(RenderStateTest, AlphaTestAndDepthMode)
{
    // A reference of 0 passes everything but still moves the depth compare after texturing.
    VP::SetAlphaRef(true, 0);
    // The two comparisons are joined with AND and the second one passes always, so the first alone
    // decides.
    EXPECT_EQ(GX().alphaComp0, GX_GEQUAL);
    EXPECT_EQ(GX().alphaRef0, 0);
    EXPECT_EQ(GX().alphaOp, GX_AOP_AND);
    EXPECT_EQ(GX().alphaComp1, GX_ALWAYS);
    EXPECT_EQ(GX().alphaRef1, 255);
    EXPECT_FALSE(GX().zCompBeforeTex);
    // Switching the test off makes the first comparison pass always as well. Depth can then be
    // compared before texturing again, since no pixel is discarded later on account of its alpha.
    VP::SetAlphaRef(false, 0);
    EXPECT_EQ(GX().alphaComp0, GX_ALWAYS);
    EXPECT_EQ(GX().alphaRef0, 255);
    EXPECT_TRUE(GX().zCompBeforeTex);

    // The first flag is the depth write, the second the depth test.
    VP::SetZMode(true, false, GX_LESS);
    // The two flags are given different values on purpose; equal ones would hide a swap between
    // them.
    EXPECT_TRUE(GX().zUpdate);
    EXPECT_FALSE(GX().zCompare);
    EXPECT_EQ(GX().zFunc, GX_LESS);
}

// Lit drawing takes ambient and material from registers and adds light 0 to the colour channel
// only, leaving alpha unlit. Unlit drawing keeps both channels enabled: the vertex colour comes in
// as ambient and is scaled by the material register, with diffuse and attenuation turned off.
TEST_F(RenderStateTest, LightingSetsColourChannelZero)
{
    VP::EnableLighting(true);
    EXPECT_TRUE(GX().color0.enable);
    EXPECT_EQ(GX().color0.ambSrc, GX_SRC_REG);
    EXPECT_EQ(GX().color0.matSrc, GX_SRC_REG);
    EXPECT_EQ(GX().color0.diffuse, GX_DF_CLAMP);
    EXPECT_EQ(GX().color0.lightMask, static_cast<unsigned>(GX_LIGHT0));
    EXPECT_FALSE(GX().alpha0.enable);
    EXPECT_EQ(GX().alpha0.lightMask, 0u);

    VP::EnableLighting(false);
    for (const gx::ChanCtrl* c : {&GX().color0, &GX().alpha0}) {
        EXPECT_TRUE(c->enable);
        EXPECT_EQ(c->ambSrc, GX_SRC_VTX);
        EXPECT_EQ(c->matSrc, GX_SRC_REG);
        EXPECT_EQ(c->diffuse, GX_DF_NONE);
        EXPECT_EQ(c->attenuation, GX_AF_NONE);
    }

    // Colours reach the processor as red, green, blue, alpha.
    VP::SetMaterialColor(eColor(0x11223344));
    // The packed value holds alpha in its top byte, so 0x11223344 splits into alpha 0x11, red
    // 0x22, green 0x33 and blue 0x44.
    EXPECT_EQ(GX().matColor[0].r, 0x22);
    EXPECT_EQ(GX().matColor[0].a, 0x11);
    // The second material colour does not go to a lighting channel but to TEV register 2, where
    // the stage for a second texture can read it as GX_CC_C2.
    VP::SetMaterialColor2(eColor(0xAABBCCDD));
    EXPECT_EQ(GX().tevColor[GX_TEVREG2].b, 0xDD);
    EXPECT_EQ(GX().tevColor[GX_TEVREG2].a, 0xAA);
}

TEST_F(RenderStateTest, LightsAreAlwaysSentAndShareTheCachedLightColour)
{
    // A view matrix that swaps x and y and moves by (0, 0, 5).
    mMatrix4& view = VP::s_rstate.viewMatrix;
    // The reference writes straight into the cached view matrix, which the light setters use to
    // bring world-space input into view space. Vectors are rows, so the translation sits in row 3.
    view = mMatrix4::Identity();
    view.m[0][0] = 0, view.m[0][1] = 1, view.m[1][0] = 1, view.m[1][1] = 0;
    view.m[3][2] = 5;

    const eColor white(0xFFFFFFFF);
    // The direction (1, 0, 0) becomes (0, 1, 0) in view space, and the light is placed 100000
    // units against it, at (0, -100000, 0). The z of 0 shows that the view's translation of 5 is
    // not applied to a direction. Both calls are identical and both are sent.
    VP::SetDirectionalLight(mVec3(1, 0, 0), white);
    VP::SetDirectionalLight(mVec3(1, 0, 0), white);
    EXPECT_EQ(gx::CountCalls("GXLoadLightObjImm"), 2u);
    const GXLightObj& l = GX().lights[0];
    EXPECT_EQ(l.pos[0], 0.0f);
    EXPECT_EQ(l.pos[1], -100000.0f);
    EXPECT_EQ(l.pos[2], 0.0f);
    EXPECT_EQ(l.dir[0], 0.0f);
    EXPECT_EQ(l.k[1], 0.0f);
    // The ambient of unlit drawing rides on the same light: the colour already loaded sends nothing.
    gx::ClearLog();
    VP::SetAmbientColorVC(white);
    EXPECT_EQ(Sent(), 0u);

    // The position (2, 3, 4) has x and y swapped and z moved by 5, which gives (3, 2, 9). The
    // distance factors for radius 2 are 4 / 2 = 2 and 20 / 4 = 5, so at a distance equal to the
    // radius the divisor is 0 + 4 + 20 = 24.
    VP::SetPointLight(mVec3(2, 3, 4), 2.0f, eColor(0xFF102030));
    const GXLightObj& p = GX().lights[0];
    EXPECT_EQ(p.pos[0], 3.0f);
    EXPECT_EQ(p.pos[1], 2.0f);
    EXPECT_EQ(p.pos[2], 9.0f);
    EXPECT_EQ(p.dir[2], 1.0f);
    EXPECT_EQ(p.a[0], 1.0f);
    EXPECT_EQ(p.k[0], 0.0f);
    EXPECT_EQ(p.k[1], 2.0f); // 4 / radius
    EXPECT_EQ(p.k[2], 5.0f); // 20 / radius^2
    EXPECT_EQ(p.color.r, 0x10);

    gx::ClearLog();
    // A new ambient colour reloads light 0 as a whole, so the point light's position and falloff
    // must be gone, not just its colour.
    VP::SetAmbientColorVC(eColor(0xFF000000));
    EXPECT_EQ(GX().lights[0].color.a, 0xFF);
    EXPECT_EQ(GX().lights[0].pos[0], 0.0f);
    EXPECT_EQ(GX().lights[0].k[2], 0.0f);
}

TEST_F(RenderStateTest, LocalToWorldScalesPositionsButNotNormals)
{
    // With an identity view the loaded position matrix holds nothing but the frame and the scale,
    // so the expected numbers can be read off directly.
    VP::s_rstate.viewMatrix = mMatrix4::Identity();
    mOCS frame = mOCS::Identity();
    frame.origin = mVec3(7, 8, 9);
    // The scale applies to the axes and not to the origin: the diagonal becomes 2 while the
    // translation stays 7, 8, 9. The normal matrix keeps its unit diagonal.
    VP::SetLocalToWorld(frame, mVec3(2, 2, 2));
    const gx::Matrix& pos = GX().posMtx[0];
    const gx::Matrix& nrm = GX().nrmMtx[0];
    EXPECT_EQ(pos.m[0][0], 2.0f);
    EXPECT_EQ(pos.m[2][2], 2.0f);
    // Transposed for column vectors: the translation is the last column.
    EXPECT_EQ(pos.m[0][3], 7.0f);
    EXPECT_EQ(pos.m[2][3], 9.0f);
    EXPECT_EQ(nrm.m[0][0], 1.0f);
    EXPECT_EQ(nrm.m[1][1], 1.0f);

    // Matrices are not compared with the cache. The two identical calls both load, which together
    // with the scaled one above makes three.
    VP::SetLocalToWorld(frame, mVec3(1, 1, 1));
    VP::SetLocalToWorld(frame, mVec3(1, 1, 1));
    EXPECT_EQ(gx::CountCalls("GXLoadPosMtxImm"), 3u);
    EXPECT_EQ(GX().posMtx[0].m[0][0], 1.0f);
}

TEST_F(RenderStateTest, TextureMatricesAreLoadedTransposedAndKept)
{
    mMatrix4 m = mMatrix4::Identity();
    m.m[3][0] = 0.5f; // a row-vector translation in s
    // The matrix is loaded on every call, even when it is unchanged. The processor receives it
    // transposed, so element [3][0] arrives at [0][3], while the cached copy keeps the row-vector
    // layout along with its type.
    VP::SetTextureMatrix(1, m, GX_TEXMTX1, GX_MTX2x4);
    VP::SetTextureMatrix(1, m, GX_TEXMTX1, GX_MTX2x4);
    EXPECT_EQ(gx::CountCalls("GXLoadTexMtxImm"), 2u);
    EXPECT_EQ(GX().texMtx[1].m[0][3], 0.5f);
    EXPECT_EQ(GX().texMtx[1].type, GX_MTX2x4);
    EXPECT_EQ(VP::s_rstate.textureMatrix[1].m[3][0], 0.5f);
    EXPECT_EQ(VP::s_rstate.textureMatrixType[1], GX_MTX2x4);

    // These two are only stored and read back. The nonzero elements differ between the matrices,
    // and the projection is read after the clip matrix was set, so a shared slot would show.
    mMatrix4 p = mMatrix4::Identity();
    p.m[1][2] = 3.0f;
    VP::SetTextureProjectionMatrix(p);
    VP::SetTextureClipMatrix(m);
    EXPECT_EQ(VP::GetTextureProjectionMatrix().m[1][2], 3.0f);
    EXPECT_EQ(VP::GetTextureClipMatrix().m[3][0], 0.5f);
}

TEST_F(RenderStateTest, VertexFormatsSelectTheirDescriptors)
{
    VP::ConfigureVertexFormats();
    const auto& fmt = GX().vtxAttrFmt;
    // Fraction bits set the fixed-point scale: 6 bits make 64 stand for 1.0 in a normal, 10 bits
    // make 1024 stand for 1.0 in a texture coordinate, and 4 bits give positions in steps of 1/16.
    EXPECT_EQ(fmt[0][GX_VA_NRM].type, GX_S8);
    EXPECT_EQ(fmt[0][GX_VA_NRM].fracBits, 6);
    EXPECT_EQ(fmt[0][GX_VA_TEX0].fracBits, 10);
    EXPECT_EQ(fmt[1][GX_VA_CLR0].type, GX_RGB565);
    EXPECT_EQ(fmt[2][GX_VA_POS].type, GX_F32);
    EXPECT_EQ(fmt[3][GX_VA_CLR0].type, GX_RGBA8);
    EXPECT_EQ(fmt[4][GX_VA_POS].fracBits, 4);
    EXPECT_EQ(fmt[5][GX_VA_POS].type, GX_S16);
    EXPECT_EQ(fmt[5][GX_VA_POS].fracBits, 0);

    // Each row lists every descriptor, including the absent ones, so an attribute left over from
    // the previous format is caught. Format 0 comes after the others because its indexed normals
    // are also what a reset leaves; here it really has to be switched back to. The unknown format
    // 9 turns all four attributes off.
    const struct
    {
        int format;
        int pos, nrm, clr, tex;
    } table[] = {
        {1, GX_INDEX16, GX_INDEX8, GX_INDEX16, GX_INDEX16},
        {2, GX_DIRECT, GX_NONE, GX_DIRECT, GX_DIRECT},
        {3, GX_INDEX16, GX_NONE, GX_INDEX16, GX_INDEX16},
        {4, GX_DIRECT, GX_NONE, GX_NONE, GX_DIRECT},
        {5, GX_DIRECT, GX_NONE, GX_NONE, GX_DIRECT},
        {0, GX_INDEX16, GX_INDEX16, GX_NONE, GX_INDEX16},
        {9, GX_NONE, GX_NONE, GX_NONE, GX_NONE},
    };
    for (const auto& t : table) {
        VP::SetVertexFormat(static_cast<VP::eVertexFormat>(t.format));
        EXPECT_EQ(GX().vtxDesc[GX_VA_POS], t.pos) << t.format;
        EXPECT_EQ(GX().vtxDesc[GX_VA_NRM], t.nrm) << t.format;
        EXPECT_EQ(GX().vtxDesc[GX_VA_CLR0], t.clr) << t.format;
        EXPECT_EQ(GX().vtxDesc[GX_VA_TEX0], t.tex) << t.format;
    }
}

TEST_F(RenderStateTest, OneTextureInSlotZeroModulatesTheRasterisedColour)
{
    FakeTexture withAlpha(true);
    FakeTexture noAlpha(false);
    // The generator type, source and matrix given here have to turn up in texture generator 0 once
    // a texture is bound to slot 0.
    VP::SetTextureMatrixType(0, GX_TG_MTX3x4, GX_TG_POS, GX_TEXMTX2);
    VP::SetTextures(&withAlpha, nullptr, nullptr, nullptr);
    const gx::TevStage& s = GX().tev[0];
    EXPECT_EQ(GX().numTevStages, 1);
    EXPECT_EQ(GX().numTexGens, 1);
    EXPECT_EQ(GX().texMaps[0].object, &withAlpha.m_obj);
    // A TEV stage computes d + (1 - c) * a + c * b. With a at zero, b the rasterised colour and c
    // the texture colour, the blend term is their product.
    EXPECT_EQ(s.colorIn[0], GX_CC_ZERO);
    EXPECT_EQ(s.colorIn[1], GX_CC_RASC);
    EXPECT_EQ(s.colorIn[2], GX_CC_TEXC);
    EXPECT_EQ(s.alphaIn[2], GX_CA_TEXA);
    EXPECT_EQ(s.texCoord, GX_TEXCOORD0);
    EXPECT_EQ(s.texMap, GX_TEXMAP0);
    EXPECT_EQ(s.channel, GX_COLOR0A0);
    EXPECT_EQ(s.preset, GX_MODULATE);
    EXPECT_TRUE(s.colorClamp);
    EXPECT_EQ(GX().texGens[0].type, GX_TG_MTX3x4);
    EXPECT_EQ(GX().texGens[0].source, GX_TG_POS);
    EXPECT_EQ(GX().texGens[0].matrix, static_cast<unsigned>(GX_TEXMTX2));
    EXPECT_EQ(GX().texGens[0].postMatrix, static_cast<unsigned>(GX_PTIDENTITY));

    // Without the texture's alpha the stage's alpha is the rasterised alpha times the constant 1.
    VP::SetTextures(&noAlpha, nullptr, nullptr, nullptr);
    EXPECT_EQ(GX().tev[0].alphaIn[2], GX_CA_KONST);
}

TEST_F(RenderStateTest, SecondTextureCombinesBySecondPassMode)
{
    FakeTexture t0;
    FakeTexture t1;
    // Read through the stage formula d + (1 - c) * a + c * b, mode 0 adds the texture scaled by
    // TEV register 2 to the previous colour, and mode 2 subtracts it. Mode 1 mixes by the
    // texture's alpha: at an alpha of 0.25 the result is three quarters previous colour and one
    // quarter texture.
    const struct
    {
        int mode;
        int a, b, c, d;
        int op;
    } table[] = {
        {0, GX_CC_ZERO, GX_CC_C2, GX_CC_TEXC, GX_CC_CPREV, GX_TEV_ADD},
        {1, GX_CC_CPREV, GX_CC_TEXC, GX_CC_TEXA, GX_CC_ZERO, GX_TEV_ADD},
        {2, GX_CC_ZERO, GX_CC_C2, GX_CC_TEXC, GX_CC_CPREV, GX_TEV_SUB},
        // A single-object texture subtracts for every mode but 0 and 1, modulate included.
        {3, GX_CC_ZERO, GX_CC_C2, GX_CC_TEXC, GX_CC_CPREV, GX_TEV_SUB},
    };
    for (const auto& t : table) {
        // Binding a pair that is already bound sends nothing, so it is released first and each row
        // builds stage 1 anew. The mode has to be set before the binding, because the stage is set
        // up while the pair is being bound.
        VP::SetTextures(nullptr, nullptr, nullptr, nullptr);
        VP::SetSecondPassBlendMode(static_cast<VP::eSecondPassBlendMode>(t.mode));
        VP::SetTextures(&t0, &t1, nullptr, nullptr);
        const gx::TevStage& s = GX().tev[1];
        EXPECT_EQ(GX().numTevStages, 2) << t.mode;
        EXPECT_EQ(GX().numTexGens, 2) << t.mode;
        EXPECT_EQ(s.colorIn[0], t.a) << t.mode;
        EXPECT_EQ(s.colorIn[1], t.b) << t.mode;
        EXPECT_EQ(s.colorIn[2], t.c) << t.mode;
        EXPECT_EQ(s.colorIn[3], t.d) << t.mode;
        EXPECT_EQ(s.colorOp, t.op) << t.mode;
        EXPECT_EQ(s.alphaIn[3], GX_CA_APREV) << t.mode;
        EXPECT_EQ(s.texMap, GX_TEXMAP1) << t.mode;
        EXPECT_EQ(s.texCoord, GX_TEXCOORD1) << t.mode;
    }
}

TEST_F(RenderStateTest, SplitTexturesUseTwoStagesOnOneCoordinate)
{
    // The first flag gives the split texture a colour part and the second an alpha part. Each part
    // takes its own stage and texture map, but both sample at coordinate 0, hence two stages and
    // one generator.
    FakeSplitTexture base(true, true);
    VP::SetTextures(&base, nullptr, nullptr, nullptr);
    EXPECT_EQ(GX().numTevStages, 2);
    EXPECT_EQ(GX().numTexGens, 1);
    const gx::TevStage& colour = GX().tev[0];
    const gx::TevStage& alpha = GX().tev[1];
    EXPECT_EQ(colour.colorIn[1], GX_CC_RASC);
    // The colour stage passes the rasterised alpha on untouched, and the next stage multiplies it
    // by the alpha texture. That second stage needs no colour channel, because the rasterised
    // colour was already applied in the first.
    EXPECT_EQ(colour.alphaIn[3], GX_CA_RASA);
    EXPECT_EQ(colour.channel, GX_COLOR0A0);
    // The second stage reads the first's result and the alpha texture's green through swap table 1.
    EXPECT_EQ(alpha.colorIn[3], GX_CC_CPREV);
    EXPECT_EQ(alpha.alphaIn[1], GX_CA_APREV);
    EXPECT_EQ(alpha.alphaIn[2], GX_CA_TEXA);
    EXPECT_EQ(alpha.texSwap, GX_TEV_SWAP1);
    EXPECT_EQ(alpha.rasSwap, GX_TEV_SWAP0);
    EXPECT_EQ(alpha.channel, GX_COLOR_NULL);
    EXPECT_EQ(alpha.texMap, GX_TEXMAP1);
    EXPECT_EQ(alpha.texCoord, GX_TEXCOORD0);
    EXPECT_EQ(GX().swapTable[1][3], GX_CH_GREEN);

    // A split colour texture in slot 1 with mode 3 modulates the previous result.
    FakeTexture first;
    FakeSplitTexture second(true, false);
    // The same mode gives a different result here than with a single-object texture: a split
    // texture multiplies by the previous colour instead of subtracting.
    VP::SetSecondPassBlendMode(VP::kSecondPassModulate);
    VP::SetTextures(&first, &second, nullptr, nullptr);
    const gx::TevStage& s = GX().tev[1];
    EXPECT_EQ(s.colorIn[1], GX_CC_CPREV);
    EXPECT_EQ(s.colorIn[2], GX_CC_TEXC);
    EXPECT_EQ(s.colorOp, GX_TEV_ADD);
    EXPECT_EQ(s.channel, GX_COLOR_NULL);

    // An alpha-only texture in slot 1, mode 3: alpha modulated, colour passed on.
    FakeSplitTexture alphaOnly(false, true);
    // The mode is still modulate from above. The second texture differs from the one bound before,
    // so the pair is rebuilt.
    VP::SetTextures(&first, &alphaOnly, nullptr, nullptr);
    EXPECT_EQ(GX().tev[1].colorIn[3], GX_CC_CPREV);
    EXPECT_EQ(GX().tev[1].alphaIn[1], GX_CA_APREV);
    EXPECT_EQ(GX().tev[1].alphaIn[2], GX_CA_TEXA);
}

TEST_F(RenderStateTest, TexturePairIsComparedAsAWhole)
{
    FakeTexture t;
    FakeTexture u;
    gx::ClearLog();
    // Right after a reset the unbound pair is cached: unbinding sends nothing.
    VP::SetTextures(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(Sent(), 0u);

    VP::SetTextures(&t, &u, nullptr, nullptr);
    gx::ClearLog();
    VP::SetTextures(&t, &u, nullptr, nullptr);
    EXPECT_EQ(Sent(), 0u);
    EXPECT_EQ(t.m_applies, 1);
    // Dropping only the second texture still changes the pair, so the first one is applied again
    // although it stayed in its slot: its count goes from 1 to 2.
    VP::SetTextures(&t, nullptr, nullptr, nullptr);
    EXPECT_EQ(t.m_applies, 2);
    EXPECT_EQ(GX().numTevStages, 1);
    // The nesting counter has to be back at zero once the binding calls have returned.
    EXPECT_EQ(VP::s_nInsideApplyTex, 0);

    // No texture at all: stage 0 passes the rasterised colour.
    VP::SetTextures(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(GX().numTevStages, 1);
    EXPECT_EQ(GX().numTexGens, 0);
    EXPECT_EQ(GX().tev[0].colorIn[3], GX_CC_RASC);
    EXPECT_EQ(GX().tev[0].alphaIn[3], GX_CA_RASA);
    EXPECT_EQ(GX().tev[0].texMap, GX_TEXMAP_NULL);
    EXPECT_EQ(GX().texGens[0].matrix, static_cast<unsigned>(GX_TEXMTX0));
}

TEST_F(RenderStateTest, ResetStateGivesTheEngineDefaults)
{
    // These calls move the state away from the defaults first, so that the checks below show what
    // ResetState does rather than what was there already.
    VP::SetAlphaBlendEnable(true);
    VP::SetCullMode(GX_CULL_BACK, false);
    VP::EnableColorWrite(false);
    VP::SetZMode(true, true, GX_LESS);
    VP::ResetState();
    EXPECT_EQ(GX().blendMode, GX_BM_NONE);
    EXPECT_FALSE(GX().zCompare);
    EXPECT_FALSE(GX().zUpdate);
    EXPECT_EQ(GX().zFunc, GX_NEVER);
    EXPECT_EQ(GX().cullMode, GX_CULL_NONE);
    EXPECT_TRUE(GX().colorUpdate);
    EXPECT_TRUE(GX().alphaUpdate);
    EXPECT_EQ(GX().alphaComp0, GX_ALWAYS);
    EXPECT_EQ(GX().numChans, 1);
    EXPECT_EQ(GX().numTexGens, 0);
    EXPECT_EQ(GX().swapTable[0][3], GX_CH_ALPHA);
    EXPECT_EQ(GX().swapTable[1][3], GX_CH_GREEN);
    // After a reset, stage 0 multiplies TEV register 0 by the rasterised colour. Unbinding
    // textures instead passes the rasterised colour through the d input. The two setups differ
    // although the cache records no texture in both cases.
    EXPECT_EQ(GX().tev[0].colorIn[1], GX_CC_C0);
    EXPECT_EQ(GX().tev[0].colorIn[2], GX_CC_RASC);
    EXPECT_EQ(GX().tev[0].alphaIn[2], GX_CA_KONST);
    EXPECT_EQ(GX().tev[0].channel, GX_COLOR0A0);
    EXPECT_FALSE(GX().tev[3].colorClamp);
    EXPECT_EQ(GX().vtxDesc[GX_VA_NRM], GX_INDEX16);
    EXPECT_EQ(GX().color0.ambSrc, GX_SRC_VTX);

    // The cache agrees with the hardware: the defaults again send nothing.
    gx::ClearLog();
    VP::SetAlphaBlendEnable(false);
    VP::SetCullMode(GX_CULL_NONE, false);
    VP::EnableColorWrite(true);
    VP::EnableAlphaWrite(true);
    VP::SetZMode(false, false, GX_NEVER);
    VP::SetVertexFormat(VP::kVertexFormatIndexed);
    VP::EnableLighting(false);
    VP::SetMaterialColor(eColor(0));
    EXPECT_EQ(Sent(), 0u) << gx::LogText();
}

TEST_F(RenderStateTest, SaveAndRestoreRoundTrip)
{
    // Everything saved here differs from the defaults and from the values the pass below sets, so
    // a field missed by save or restore shows up in the comparison.
    FakeTexture t;
    VP::SetAlphaBlendEnable(true);
    VP::SetBlendMode(eMaterial::kBlendModeAdditive);
    VP::SetZMode(true, true, GX_LEQUAL);
    VP::SetAlphaRef(true, 100);
    VP::SetCullMode(GX_CULL_BACK, false);
    VP::SetMaterialColor(eColor(0xFF112233));
    VP::SetMaterialColor2(eColor(0xFF445566));
    VP::SetAmbientColorDL(eColor(0xFF010203));
    VP::SetAmbientColorVC(eColor(0xFF0A0B0C));
    VP::EnableLighting(true);
    VP::EnableAlphaWrite(false);
    VP::SetVertexFormat(VP::kVertexFormatDynamic);
    VP::SetTextures(&t, nullptr, nullptr, nullptr);
    VP::SaveState();
    // A copy is needed, since GX() reflects the live state and would follow every later change.
    const gx::State before = GX();

    // Restoring an unchanged state re-sends only the projection.
    gx::ClearLog();
    VP::RestoreState();
    // An assertion rather than an expectation, because the next line reads the first log entry and
    // must not run on an empty log.
    ASSERT_EQ(Sent(), 1u) << gx::LogText();
    EXPECT_STREQ(gx::Log()[0].name, "GXSetProjectionv");

    // A pass changes everything, then restores.
    VP::SetAlphaBlendEnable(false);
    VP::SetBlendMode(eMaterial::kBlendModeAlpha);
    VP::SetZMode(false, false, GX_ALWAYS);
    VP::SetAlphaRef(false, 0);
    VP::SetCullMode(GX_CULL_NONE, false);
    VP::SetMaterialColor(eColor(0));
    VP::SetMaterialColor2(eColor(0));
    VP::SetAmbientColorDL(eColor(0));
    VP::SetAmbientColorVC(eColor(0));
    VP::EnableLighting(false);
    VP::EnableAlphaWrite(true);
    VP::SetVertexFormat(VP::kVertexFormatScreen);
    VP::SetTextures(nullptr, nullptr, nullptr, nullptr);
    // This is the second restore from a single SaveState, so restoring must leave the saved record
    // intact.
    VP::RestoreState();

    const gx::State& after = GX();
    EXPECT_EQ(after.blendMode, before.blendMode);
    EXPECT_EQ(after.blendDst, before.blendDst);
    EXPECT_EQ(after.zCompare, before.zCompare);
    EXPECT_EQ(after.zUpdate, before.zUpdate);
    EXPECT_EQ(after.zFunc, before.zFunc);
    EXPECT_EQ(after.alphaComp0, before.alphaComp0);
    EXPECT_EQ(after.alphaRef0, before.alphaRef0);
    EXPECT_EQ(after.cullMode, before.cullMode);
    // The blue bytes 0x33, 0x66, 0x03 and 0x0C are all different, so one component is enough to
    // tell whether a colour came back to the wrong register.
    EXPECT_EQ(after.matColor[0].b, before.matColor[0].b);
    EXPECT_EQ(after.tevColor[2].b, before.tevColor[2].b);
    EXPECT_EQ(after.ambColor[0].b, before.ambColor[0].b);
    EXPECT_EQ(after.lights[0].color.b, before.lights[0].color.b);
    EXPECT_EQ(after.color0.diffuse, before.color0.diffuse);
    EXPECT_EQ(after.alphaUpdate, before.alphaUpdate);
    EXPECT_EQ(after.vtxDesc[GX_VA_CLR0], before.vtxDesc[GX_VA_CLR0]);
    EXPECT_EQ(after.texMaps[0].object, &t.m_obj);
    EXPECT_EQ(after.tev[0].colorIn[2], GX_CC_TEXC);
    // The cache equals the saved record again.
    EXPECT_EQ(VP::s_rstate.textures[0], &t);
    EXPECT_EQ(VP::s_rstate.blendMode, eMaterial::kBlendModeAdditive);
    EXPECT_EQ(VP::s_rstate.alphaRef, 100u);
    EXPECT_FALSE(VP::s_rstate.alphaWrite);
}
