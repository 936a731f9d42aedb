#include "platform/gx/tests/GXPixelModelFixture.h"
#include "platform/os/MEMPoison.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

TEST_F(GXPixelModel, QuadCoversExactlyItsPixelsAndItsDiagonalOnce)
{
    // Additive: a pixel reached twice would read 2.
    GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_NOOP);
    list.Rect(10, 20, 110, 70, 0, GXColor{1, 1, 1, 255});
    // A second quad whose diagonal passes through pixel centres, sharing an edge with the first.
    list.Rect(110, 20, 150, 53, 0, GXColor{1, 1, 1, 255});
    list.Call();
    int covered = 0;
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 160; ++x) {
            const GXColor c = gx::ReadColor(x, y);
            const bool inFirst = x >= 10 && x < 110 && y >= 20 && y < 70;
            const bool inSecond = x >= 110 && x < 150 && y >= 20 && y < 53;
            ASSERT_EQ(c.r, (inFirst || inSecond) ? 1 : 0) << x << ", " << y;
            covered += c.r;
        }
    }
    EXPECT_EQ(covered, 100 * 50 + 40 * 33);
    EXPECT_EQ(gx::Raster().triangles, 4u);
    EXPECT_EQ(gx::Raster().pixels, static_cast<std::uint64_t>(covered));
}

TEST_F(GXPixelModel, ScissorViewportAndRasterisingSwitchLimitWhatIsDrawn)
{
    const GXColor red{255, 0, 0, 255};
    GXSetScissor(50, 60, 10, 5);
    list.Rect(0, 0, 640, 528, 0, red);
    list.Call();
    EXPECT_TRUE(Same(gx::ReadColor(50, 60), red));
    EXPECT_TRUE(Same(gx::ReadColor(59, 64), red));
    EXPECT_FALSE(Same(gx::ReadColor(60, 64), red));
    EXPECT_FALSE(Same(gx::ReadColor(59, 65), red));
    EXPECT_EQ(gx::Raster().pixels, 50u);

    // The viewport maps the projected square into its own rectangle.
    GXSetScissor(0, 0, 640, 528);
    GXSetViewport(320, 264, 320, 264, 0, 1);
    const GXColor green{0, 255, 0, 255};
    list.Rect(0, 0, 640, 528, 0, green);
    list.Call();
    EXPECT_TRUE(Same(gx::ReadColor(320, 264), green));
    EXPECT_TRUE(Same(gx::ReadColor(639, 527), green));
    EXPECT_FALSE(Same(gx::ReadColor(319, 300), green));

    // Without shading the quad is still decoded and counted, but no pixel changes.
    gx::SetShading(false);
    const std::uint64_t triangles = gx::Raster().triangles;
    const std::uint64_t pixels = gx::Raster().pixels;
    list.Rect(0, 0, 640, 528, 0, GXColor{255, 0, 255, 255});
    list.Call();
    EXPECT_TRUE(Same(gx::ReadColor(639, 527), green));
    EXPECT_EQ(gx::Raster().triangles, triangles + 2);
    EXPECT_EQ(gx::Raster().pixels, pixels);
    gx::SetShading(true);

    gx::SetRasterizing(false);
    list.Rect(0, 0, 640, 528, 0, GXColor{0, 0, 255, 255});
    list.Call();
    EXPECT_TRUE(Same(gx::ReadColor(639, 527), green));
    EXPECT_EQ(gx::CountCalls("GXCallDisplayList"), 4u);
}

TEST_F(GXPixelModel, UnlitChannelIsMaterialTimesVertexPlusLightZero)
{
    GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_VTX, GX_SRC_REG, GX_LIGHT0, GX_DF_NONE, GX_AF_NONE);
    GXSetChanMatColor(GX_COLOR0A0, GXColor{255, 128, 255, 255});
    GXLightObj light;
    GXInitLightColor(&light, GXColor{20, 0, 255, 0});
    GXLoadLightObjImm(&light, GX_LIGHT0);
    list.Rect(0, 0, 4, 4, 0, GXColor{100, 200, 50, 128});
    list.Call();
    // Red 255 x 120, green 128 x 200, blue 255 x clamp(305), alpha 255 x 128, each / 255 rounded.
    EXPECT_EQ(Text(gx::ReadColor(1, 1)), Text(GXColor{120, 100, 255, 128}));
}

TEST_F(GXPixelModel, LinearFogBlendsTowardsTheFogColourByEyeDistance)
{
    // Perspective fog reads the screen depth back through its near and far: with near 1 and far 100, an eye
    // distance e lies at depth 100/99 - 100/(99 e).
    auto perspective = [](double e) { return static_cast<float>(100.0 / 99.0 - 100.0 / (99.0 * e)); };
    const struct
    {
        _GXFogType type;
        float nearZ, farZ;
        float depth;
        GXColor expected;
    } cases[] = {
        {GX_FOG_NONE, 0, 100, 0.5f, GXColor{200, 100, 0, 255}},
        {GX_FOG_ORTHO_LIN, 0, 100, 0.1f, GXColor{200, 100, 0, 255}},   // before the start
        {GX_FOG_ORTHO_LIN, 0, 100, 0.5f, GXColor{100, 100, 100, 255}}, // half way
        {GX_FOG_ORTHO_LIN, 0, 100, 0.9f, GXColor{0, 100, 200, 255}},   // past the end
        {GX_FOG_PERSP_LIN, 1, 100, perspective(50.0), GXColor{100, 100, 100, 255}},
        {GX_FOG_PERSP_LIN, 1, 100, perspective(10.0), GXColor{200, 100, 0, 255}},
        {GX_FOG_ORTHO_LIN, 5, 5, 0.5f, GXColor{200, 100, 0, 255}}, // no range: no fog
    };
    for (const auto& c : cases) {
        GXSetFog(c.type, 25.0f, 75.0f, c.nearZ, c.farZ, GXColor{0, 100, 200, 0});
        list.Rect(0, 0, 4, 4, c.depth, GXColor{200, 100, 0, 255});
        list.Call();
        EXPECT_EQ(Text(gx::ReadColor(1, 1)), Text(c.expected)) << c.type << " at " << c.depth;
    }
}

// A reset forgets the draws still waiting to be filled: their textures may have been released since they were
// drawn, so it reads none of them (a sanitizer build reports a read of released memory).
TEST_F(GXPixelModel, ResetForgetsWaitingDrawsWithoutReadingTheirTextures)
{
    std::vector<std::uint8_t> texels(16, 200);
    GXTexObj tex;
    GXInitTexObj(&tex, texels.data(), 2, 2, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&tex, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    ModulateTexture(&tex);
    list.Rect(0, 0, 64, 64, 0, GXColor{255, 255, 255, 255});
    list.Call();
    // Released as its owner would release it.
    SNOW_POISON(texels.data(), texels.size());
    gx::Reset();
    SNOW_UNPOISON(texels.data(), texels.size());
}

TEST_F(GXPixelModel, TevCombinesTextureRasterisedColourRegistersAndSwapTables)
{
    // A 2 x 2 RGBA8 texture in the back-end's layout: red, green / blue, white half transparent.
    std::uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    GXTexObj tex;
    GXInitTexObj(&tex, texels, 2, 2, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&tex, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    ModulateTexture(&tex);
    list.Rect(0, 0, 64, 64, 0, GXColor{255, 255, 255, 255});
    list.Call();
    EXPECT_EQ(Text(gx::ReadColor(10, 10)), Text(GXColor{255, 0, 0, 255}));
    EXPECT_EQ(Text(gx::ReadColor(40, 10)), Text(GXColor{0, 255, 0, 255}));
    EXPECT_EQ(Text(gx::ReadColor(10, 40)), Text(GXColor{0, 0, 255, 255}));
    EXPECT_EQ(Text(gx::ReadColor(40, 40)), Text(GXColor{255, 255, 255, 128}));

    // Second stage: previous minus register 2 x texture, konst alpha, swap table 1 (green read as alpha).
    GXSetNumTevStages(2);
    GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_C2, GX_CC_TEXC, GX_CC_CPREV);
    GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_TEXA, GX_CA_KONST, GX_CA_ZERO);
    GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_SUB, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevSwapMode(GX_TEVSTAGE1, GX_TEV_SWAP0, GX_TEV_SWAP1);
    GXSetTevSwapModeTable(GX_TEV_SWAP1, GX_CH_RED, GX_CH_GREEN, GX_CH_BLUE, GX_CH_GREEN);
    GXSetTevColor(GX_TEVREG2, GXColor{128, 128, 128, 0});
    list.Rect(0, 0, 64, 64, 0, GXColor{255, 255, 255, 255});
    list.Call();
    // Red texel: red 255 - 128 = 127; alpha = the texel's green 0.
    EXPECT_EQ(Text(gx::ReadColor(10, 10)), Text(GXColor{127, 0, 0, 0}));
    EXPECT_EQ(Text(gx::ReadColor(40, 10)), Text(GXColor{0, 127, 0, 255}));
    EXPECT_EQ(Text(gx::ReadColor(40, 40)), Text(GXColor{127, 127, 127, 255}));

    // Bias and scale: (0 + 255 x 0.5 - 128) x 2 with clamping, then half on the same stage.
    GXSetNumTevStages(1);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_HALF);
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ADDHALF, GX_CS_SCALE_2, GX_TRUE, GX_TEVPREV);
    list.Rect(0, 0, 4, 4, 0, GXColor{255, 255, 255, 255});
    list.Call();
    EXPECT_EQ(gx::ReadColor(1, 1).r, 255);
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_SUBHALF, GX_CS_DIVIDE_2, GX_TRUE, GX_TEVPREV);
    list.Rect(0, 0, 4, 4, 0, GXColor{255, 255, 255, 255});
    list.Call();
    EXPECT_EQ(gx::ReadColor(1, 1).r, 0);
}

// A stage whose weight c is the constant one or zero takes b or a whole: added to or taken from d, biased and
// scaled; a register past 255 (written unclamped by an earlier stage) is clamped where it is mixed and kept as it
// is in d.
TEST_F(GXPixelModel, TevStagesWithAConstantWeightTakeOneInputWhole)
{
    std::uint8_t texel[4] = {200, 60, 10, 90};
    GXTexObj tex;
    GXInitTexObj(&tex, texel, 1, 1, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&tex, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&tex, GX_TEXMAP0);
    GXSetNumTevStages(2);
    // Stage 0: register 1 = register 0 + texture, unclamped: (300, 310, 40).
    GXSetTevColor(GX_TEVREG0, GXColor{100, 250, 30, 40});
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_ONE, GX_CC_C0);
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_FALSE, GX_TEVREG1);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
    GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
    GXSetTevAlphaOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    const struct
    {
        _GXTevColorArg a, b, c, d;
        _GXTevOp op;
        _GXTevBias bias;
        _GXTevScale scale;
        GXColor expected;
    } table[] = {
        {GX_CC_ZERO, GX_CC_TEXC, GX_CC_ONE, GX_CC_C0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, {255, 255, 40, 90}},
        {GX_CC_ZERO, GX_CC_TEXC, GX_CC_KONST, GX_CC_C0, GX_TEV_SUB, GX_TB_ZERO, GX_CS_SCALE_1, {0, 190, 20, 90}},
        {GX_CC_ZERO, GX_CC_TEXC, GX_CC_ONE, GX_CC_ZERO, GX_TEV_ADD, GX_TB_SUBHALF, GX_CS_SCALE_2, {144, 0, 0, 90}},
        // c zero takes a, register 1 clamped to 255 as it is mixed: 255 / 2, 255 / 2, 40 / 2.
        {GX_CC_C1, GX_CC_TEXC, GX_CC_ZERO, GX_CC_ZERO, GX_TEV_ADD, GX_TB_ZERO, GX_CS_DIVIDE_2, {127, 127, 20, 90}},
        // Register 1 as d as it is: (300 + 200 + 128) / 2, (310 + 60 + 128) / 2, (40 + 10 + 128) / 2.
        {GX_CC_ZERO, GX_CC_TEXC, GX_CC_ONE, GX_CC_C1, GX_TEV_ADD, GX_TB_ADDHALF, GX_CS_DIVIDE_2, {255, 249, 89, 90}},
        {GX_CC_ZERO, GX_CC_TEXC, GX_CC_ONE, GX_CC_C1, GX_TEV_SUB, GX_TB_ZERO, GX_CS_SCALE_1, {100, 250, 30, 90}},
    };
    for (const auto& t : table) {
        GXSetTevColorIn(GX_TEVSTAGE1, t.a, t.b, t.c, t.d);
        GXSetTevColorOp(GX_TEVSTAGE1, t.op, t.bias, t.scale, GX_TRUE, GX_TEVPREV);
        list.Rect(0, 0, 4, 4, 0, GXColor{255, 255, 255, 255});
        list.Call();
        EXPECT_EQ(Text(gx::ReadColor(1, 1)), Text(t.expected)) << t.a << " " << t.c << " " << t.d << " " << t.op;
    }
}

// The pixel's colour is the previous-result register after the last stage: where no stage writes it, it is the
// register as set, and a register a stage writes only in part keeps the rest as set.
TEST_F(GXPixelModel, TheResultIsThePreviousRegisterAsTheStagesLeaveIt)
{
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    GXSetTevColor(GX_TEVPREV, GXColor{11, 22, 33, 44});
    GXSetTevColor(GX_TEVREG0, GXColor{55, 66, 77, 88});
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
    const struct
    {
        _GXTevRegID colourOut, alphaOut;
        GXColor expected;
    } table[] = {
        {GX_TEVREG0, GX_TEVREG0, {11, 22, 33, 44}}, // nothing writes the result
        {GX_TEVPREV, GX_TEVREG0, {5, 7, 9, 44}},    // its colour only
        {GX_TEVREG0, GX_TEVPREV, {11, 22, 33, 11}}, // its alpha only
        {GX_TEVPREV, GX_TEVPREV, {5, 7, 9, 11}},
    };
    for (const auto& t : table) {
        GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, t.colourOut);
        GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, t.alphaOut);
        list.Rect(0, 0, 5, 3, 0, GXColor{5, 7, 9, 11});
        list.Call();
        for (const int x : {0, 3, 4}) {
            EXPECT_EQ(Text(gx::ReadColor(x, 1)), Text(t.expected)) << t.colourOut << " " << t.alphaOut << " " << x;
        }
    }
}

// Halving rounds towards zero, negative values included, and a register keeps a negative value unclamped for a
// later stage; colour and alpha may go to different registers.
TEST_F(GXPixelModel, TevHalvesTowardsZeroAndKeepsNegativeRegisters)
{
    GXSetNumTevStages(2);
    // Stage 0: register 0 = -(rasterised) / 2, unclamped: (-2, -3, -4), alpha -5 into register 1.
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_RASC, GX_CC_ONE, GX_CC_ZERO);
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_SUB, GX_TB_ZERO, GX_CS_DIVIDE_2, GX_FALSE, GX_TEVREG0);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_RASA, GX_CA_KONST, GX_CA_ZERO);
    GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_SUB, GX_TB_ZERO, GX_CS_DIVIDE_2, GX_FALSE, GX_TEVREG1);
    // Stage 1: rasterised + register 0, alpha + register 1's alpha.
    GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_RASC, GX_CC_ONE, GX_CC_C0);
    GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_RASA, GX_CA_KONST, GX_CA_A1);
    GXSetTevAlphaOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    list.Rect(0, 0, 4, 4, 0, GXColor{5, 7, 9, 11});
    list.Call();
    EXPECT_EQ(Text(gx::ReadColor(1, 1)), Text(GXColor{3, 4, 5, 6}));

    // A negative register is clamped to 0 where it is mixed: (1 - c) a + c b with a = register 0 (-2), b =
    // register 2 (200) and c = rasterised (5).
    GXSetTevColor(GX_TEVREG2, GXColor{200, 200, 200, 200});
    GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_C0, GX_CC_C2, GX_CC_RASC, GX_CC_ZERO);
    list.Rect(0, 0, 4, 4, 0, GXColor{5, 7, 9, 11});
    list.Call();
    EXPECT_EQ(gx::ReadColor(1, 1).r, (200 * 5 + 127) / 255);
}

TEST_F(GXPixelModel, TextureCoordinatesGoThroughTheTextureMatrix)
{
    std::uint8_t texels[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    GXTexObj tex;
    GXInitTexObj(&tex, texels, 2, 1, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&tex, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    ModulateTexture(&tex);
    // s' = s x 0.25: the whole quad samples the left texel.
    const Mtx m = {{0.25f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadTexMtxImm(m, GX_TEXMTX0, GX_MTX2x4);
    GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX0, GX_FALSE, GX_PTIDENTITY);
    list.Rect(0, 0, 64, 4, 0, GXColor{255, 255, 255, 255});
    list.Call();
    EXPECT_EQ(Text(gx::ReadColor(60, 1)), Text(GXColor{10, 20, 30, 40}));
}

TEST_F(GXPixelModel, BlendModesAndWriteMasks)
{
    const struct
    {
        _GXBlendMode mode;
        _GXBlendFactor src, dst;
        GXColor expected;
    } table[] = {
        {GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GXColor{200, 100, 0, 128}},
        // 200 x 128/255 + 100 x 127/255, ...
        {GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GXColor{150, 100, 50, 128}},
        {GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE, GXColor{200, 150, 100, 128}},
        // Destination minus source, factors ignored.
        {GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_SRCALPHA, GXColor{0, 0, 100, 128}},
    };
    for (const auto& t : table) {
        gx::FillColor(0, 0, 8, 8, GXColor{100, 100, 100, 7});
        GXSetBlendMode(t.mode, t.src, t.dst, GX_LO_NOOP);
        list.Rect(0, 0, 8, 8, 0, GXColor{200, 100, 0, 128});
        list.Call();
        EXPECT_EQ(Text(gx::ReadColor(3, 3)), Text(t.expected)) << t.mode << " " << t.dst;
    }

    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
    gx::FillColor(0, 0, 8, 8, GXColor{1, 2, 3, 4});
    GXSetColorUpdate(GX_FALSE);
    list.Rect(0, 0, 8, 8, 0, GXColor{200, 100, 0, 128});
    list.Call();
    EXPECT_EQ(Text(gx::ReadColor(3, 3)), Text(GXColor{1, 2, 3, 128}));
    GXSetColorUpdate(GX_TRUE);
    GXSetAlphaUpdate(GX_FALSE);
    list.Rect(0, 0, 8, 8, 0, GXColor{9, 9, 9, 9});
    list.Call();
    EXPECT_EQ(Text(gx::ReadColor(3, 3)), Text(GXColor{9, 9, 9, 128}));
    // A constant destination alpha replaces the drawn one.
    GXSetAlphaUpdate(GX_TRUE);
    GXSetDstAlpha(GX_TRUE, 77);
    list.Rect(0, 0, 8, 8, 0, GXColor{9, 9, 9, 9});
    list.Call();
    EXPECT_EQ(gx::ReadColor(3, 3).a, 77);

    // Without an alpha channel the stored alpha stays and reads as 255.
    GXSetDstAlpha(GX_FALSE, 0);
    GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
    list.Rect(0, 0, 8, 8, 0, GXColor{5, 5, 5, 5});
    list.Call();
    EXPECT_EQ(gx::ReadColor(3, 3).a, 255);
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    EXPECT_EQ(gx::ReadColor(3, 3).a, 77);
}

// Blends that give the destination back and writes masked off leave every colour and alpha bit as it was, while
// the depth test, the depth writes and the count of passing pixels stay those of a draw that writes.
TEST_F(GXPixelModel, DrawsThatChangeNoColourStillTestWriteDepthAndCount)
{
    const struct
    {
        _GXBlendMode mode;
        _GXBlendFactor src, dst;
        _GXLogicOp op;
        bool colour, alpha, alphaTest;
    } table[] = {
        {GX_BM_BLEND, GX_BL_ZERO, GX_BL_ONE, GX_LO_NOOP, true, false, false},
        {GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP, true, false, false},
        {GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP, false, false, false},
        {GX_BM_BLEND, GX_BL_ZERO, GX_BL_ONE, GX_LO_NOOP, true, false, true},
        {GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP, false, false, true},
    };
    // Digests of the corner's colours or depths.
    const auto corner = [](auto read) {
        Digest d;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                d.Add(read(x, y));
            }
        }
        return d.Value();
    };
    const auto colours = [&] { return corner(gx::ReadColor); };
    const auto depths = [&] { return corner(gx::ReadDepth); };
    // A background at mid depth, then a slanted quad partly in front of it with alphas from 0 to 255; returns the
    // pixels the second draw passed.
    const auto draw = [&](const auto& t, bool writes) {
        gx::Reset();
        snowtools::SetUpPixelSpace();
        GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
        list.Rect(0, 0, 40, 40, 0.5f, GXColor{10, 20, 30, 40});
        list.Call();
        if (writes) {
            GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
        } else {
            GXSetBlendMode(t.mode, t.src, t.dst, t.op);
            GXSetColorUpdate(t.colour ? GX_TRUE : GX_FALSE);
            GXSetAlphaUpdate(t.alpha ? GX_TRUE : GX_FALSE);
        }
        if (t.alphaTest) {
            GXSetAlphaCompare(GX_GREATER, 100, GX_AOP_AND, GX_ALWAYS, 0);
        }
        GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
        const std::uint64_t before = gx::Raster().pixels;
        list.Begin(GX_QUADS, 4);
        list.Vertex(5, 5, -0.2f, GXColor{200, 100, 50, 0});
        list.Vertex(35, 5, -0.8f, GXColor{200, 100, 50, 255});
        list.Vertex(35, 35, -0.8f, GXColor{200, 100, 50, 255});
        list.Vertex(5, 35, -0.2f, GXColor{200, 100, 50, 0});
        list.Call();
        return gx::Raster().pixels - before;
    };
    for (const auto& t : table) {
        SCOPED_TRACE(testing::Message() << t.mode << " " << t.op << " " << t.colour << " " << t.alphaTest);
        const std::uint64_t passed = draw(t, true);
        const std::uint64_t writtenDepths = depths();
        gx::Reset();
        snowtools::SetUpPixelSpace();
        GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
        list.Rect(0, 0, 40, 40, 0.5f, GXColor{10, 20, 30, 40});
        list.Call();
        const std::uint64_t background = colours();
        EXPECT_EQ(draw(t, false), passed);
        EXPECT_GT(passed, 0u);
        EXPECT_EQ(colours(), background);
        EXPECT_EQ(depths(), writtenDepths);
    }
}

TEST_F(GXPixelModel, DepthCompareBeforeOrAfterTexturingAndAlphaCompare)
{
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    gx::FillDepth(0, 0, 16, 16, gx::kMaxDepth);
    // Nearer wins, farther is hidden.
    list.Rect(0, 0, 16, 16, 0.5f, GXColor{10, 0, 0, 255});
    list.Rect(0, 0, 16, 16, 0.75f, GXColor{20, 0, 0, 255});
    list.Call();
    EXPECT_EQ(gx::ReadColor(5, 5).r, 10);
    EXPECT_EQ(gx::ReadDepth(5, 5), 0x800000u);

    // Alpha 100 fails "alpha >= 128": compared before texturing its depth is written anyway, after not.
    GXSetAlphaCompare(GX_GEQUAL, 128, GX_AOP_AND, GX_ALWAYS, 255);
    GXSetZCompLoc(GX_FALSE);
    list.Rect(0, 0, 8, 16, 0.25f, GXColor{30, 0, 0, 100});
    list.Call();
    EXPECT_EQ(gx::ReadColor(5, 5).r, 10);
    EXPECT_EQ(gx::ReadDepth(5, 5), 0x800000u);
    GXSetZCompLoc(GX_TRUE);
    list.Rect(8, 0, 16, 16, 0.25f, GXColor{30, 0, 0, 100});
    list.Call();
    EXPECT_EQ(gx::ReadColor(12, 5).r, 10);
    EXPECT_EQ(gx::ReadDepth(12, 5), 0x400000u);

    // Or: either comparison passes.
    GXSetAlphaCompare(GX_GEQUAL, 128, GX_AOP_OR, GX_LESS, 101);
    list.Rect(0, 0, 8, 16, 0.0f, GXColor{40, 0, 0, 100});
    list.Call();
    EXPECT_EQ(gx::ReadColor(5, 5).r, 40);
}

TEST_F(GXPixelModel, DepthTextureReplacesTheDepth)
{
    // Z24X8 texels, big-endian words with the depth in the low 24 bits.
    std::uint8_t texels[8] = {0, 0x12, 0x34, 0x56, 0, 0xAB, 0xCD, 0xEF};
    GXTexObj tex;
    GXInitTexObj(&tex, texels, 2, 1, GX_TF_Z24X8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&tex, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&tex, GX_TEXMAP0);
    GXSetNumTevStages(2);
    GXSetTevOp(GX_TEVSTAGE1, GX_PASSCLR);
    GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    GXSetZTexture(GX_ZT_REPLACE, GX_TF_Z24X8, 0);
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
    list.Rect(0, 0, 8, 4, 0.5f, GXColor{1, 2, 3, 255});
    // Compared before texturing the texture cannot change the depth.
    GXSetZCompLoc(GX_TRUE);
    list.Call();
    EXPECT_EQ(gx::ReadDepth(1, 1), 0x800000u);
    GXSetZCompLoc(GX_FALSE);
    list.Rect(0, 0, 8, 4, 0.5f, GXColor{1, 2, 3, 255});
    list.Call();
    EXPECT_EQ(gx::ReadDepth(1, 1), 0x123456u);
    EXPECT_EQ(gx::ReadDepth(6, 1), 0xABCDEFu);
    EXPECT_EQ(Text(gx::ReadColor(6, 1)), Text(GXColor{1, 2, 3, 255}));
    GXSetZTexture(GX_ZT_ADD, GX_TF_Z24X8, 1);
    list.Rect(0, 0, 8, 4, 0.5f, GXColor{1, 2, 3, 255});
    list.Call();
    EXPECT_EQ(gx::ReadDepth(1, 1), 0x923457u);
}

TEST_F(GXPixelModel, FacesAreCulledByWindingAndNearPlaneClipped)
{
    // Front faces run clockwise on the screen. The engine's geometry turns what it shows counter-clockwise
    // towards the viewer, and the culling of ordinary geometry (front) keeps exactly that, as it keeps the
    // engine's screen quads.
    const struct
    {
        _GXCullMode mode;
        bool clockwiseDrawn;
        bool counterClockwiseDrawn;
    } cases[] = {
        {GX_CULL_NONE, true, true},
        {GX_CULL_FRONT, false, true},
        {GX_CULL_BACK, true, false},
        {GX_CULL_ALL, false, false},
    };
    for (const auto& c : cases) {
        GXSetCullMode(c.mode);
        for (const bool clockwise : {true, false}) {
            gx::FillColor(0, 0, 16, 16, GXColor{0, 0, 0, 0});
            const float corner = clockwise ? 1.0f : 0.0f;
            list.Begin(GX_TRIANGLES, 3);
            list.Vertex(0, 0, 0, GXColor{9, 0, 0, 255});
            list.Vertex(10 * corner, 10 * (1 - corner), 0, GXColor{9, 0, 0, 255});
            list.Vertex(10 * (1 - corner), 10 * corner, 0, GXColor{9, 0, 0, 255});
            list.Call();
            const bool drawn = clockwise ? c.clockwiseDrawn : c.counterClockwiseDrawn;
            EXPECT_EQ(gx::ReadColor(2, 2).r, drawn ? 9 : 0) << c.mode << (clockwise ? " clockwise" : " counter");
        }
    }
    EXPECT_EQ(gx::Raster().triangles, 8u);
    EXPECT_EQ(gx::Raster().culled, 4u);

    // A perspective view of a quad reaching behind the eye: only what lies past the near plane is drawn.
    GXSetCullMode(GX_CULL_NONE);
    Mtx44 p;
    C_MTXFrustum(p, 1, -1, -1, 1, 1, 100);
    GXSetProjection(p, GX_PERSPECTIVE);
    list.Begin(GX_QUADS, 4);
    list.Vertex(-1, -1, 5, GXColor{0, 50, 0, 255});
    list.Vertex(1, -1, 5, GXColor{0, 50, 0, 255});
    list.Vertex(1, -1, -50, GXColor{0, 50, 0, 255});
    list.Vertex(-1, -1, -50, GXColor{0, 50, 0, 255});
    list.Call();
    // The floor strip below the horizon is drawn, the top half of the screen is not.
    EXPECT_EQ(gx::ReadColor(320, 520).g, 50);
    EXPECT_EQ(gx::ReadColor(320, 200).g, 0);
}

TEST_F(GXPixelModel, TextureCopiesWriteTheSharedLayoutAndClear)
{
    gx::FillColor(0, 0, 4, 2, GXColor{255, 128, 0, 64});
    gx::FillColor(1, 0, 1, 1, GXColor{8, 4, 252, 200});
    gx::FillDepth(0, 0, 4, 2, 0x123456);
    GXSetCopyClear(GXColor{1, 2, 3, 4}, 0xFFFFFF);
    GXSetTexCopySrc(0, 0, 4, 2);

    std::vector<std::uint8_t> rgba(4 * 2 * 4);
    GXSetTexCopyDst(4, 2, GX_TF_RGBA8, GX_FALSE);
    GXCopyTex(rgba.data(), GX_FALSE);
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[3], 64);
    EXPECT_EQ(rgba[4], 8);
    EXPECT_EQ(rgba[6], 252);

    std::vector<std::uint8_t> rgb565(4 * 2 * 2);
    GXSetTexCopyDst(4, 2, GX_TF_RGB565, GX_FALSE);
    GXCopyTex(rgb565.data(), GX_FALSE);
    EXPECT_EQ((rgb565[0] << 8) | rgb565[1], (31 << 11) | (32 << 5) | 0);

    std::vector<std::uint8_t> depth(4 * 2 * 4);
    GXSetTexCopyDst(4, 2, GX_TF_Z24X8, GX_FALSE);
    // Depth clears only with depth updates on.
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_TRUE);
    GXCopyTex(depth.data(), GX_TRUE);
    EXPECT_EQ(depth[1], 0x12);
    EXPECT_EQ(depth[3], 0x56);
    EXPECT_EQ(gx::GetState().textureCopies, 3u);
    // The clearing copy left the copy clear values in its rectangle only.
    EXPECT_EQ(Text(gx::ReadColor(3, 1)), Text(GXColor{1, 2, 3, 4}));
    EXPECT_EQ(gx::ReadDepth(3, 1), 0xFFFFFFu);
    EXPECT_EQ(gx::ReadDepth(4, 1), 0u);

    // Sampling reads what the copies wrote (the RGB565 copy loses the low bits).
    GXTexObj tex;
    GXInitTexObj(&tex, rgb565.data(), 4, 2, GX_TF_RGB565, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&tex, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    ModulateTexture(&tex);
    list.Rect(100, 100, 104, 102, 0, GXColor{255, 255, 255, 255});
    list.Call();
    EXPECT_EQ(Text(gx::ReadColor(101, 100)), Text(GXColor{8, 4, 255, 255}));

    // The halving copy averages two by two pixels.
    gx::FillColor(0, 0, 2, 2, GXColor{0, 0, 0, 0});
    gx::FillColor(0, 0, 1, 1, GXColor{200, 100, 40, 4});
    std::vector<std::uint8_t> half(4);
    GXSetTexCopySrc(0, 0, 2, 2);
    GXSetTexCopyDst(1, 1, GX_TF_RGBA8, GX_TRUE);
    GXCopyTex(half.data(), GX_FALSE);
    EXPECT_EQ(half[0], 50);
    EXPECT_EQ(half[1], 25);
    EXPECT_EQ(half[2], 10);
    EXPECT_EQ(half[3], 1);

    // Without shading a copy writes zeroes over its whole destination and no more.
    gx::SetShading(false);
    std::vector<std::uint8_t> unshaded(4 * 2 * 2 + 1, 0xAB);
    GXSetTexCopySrc(0, 0, 4, 2);
    GXSetTexCopyDst(4, 2, GX_TF_RGB565, GX_FALSE);
    GXCopyTex(unshaded.data(), GX_FALSE);
    EXPECT_EQ(std::count(unshaded.begin(), unshaded.end() - 1, 0), 16);
    EXPECT_EQ(unshaded.back(), 0xAB);
    gx::SetShading(true);
}

TEST_F(GXPixelModel, TextureCopiesOfEveryRowWidthWriteEachTexelFromItsPixel)
{
    // Rows are written in steps of several texels: every width up to a few steps, from an odd column, has each
    // texel from its own pixel and leaves the bytes past the copy alone.
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 64; ++x) {
            const int i = y * 64 + x;
            gx::FillColor(x, y, 1, 1,
                          GXColor{static_cast<std::uint8_t>(i * 37 + 5), static_cast<std::uint8_t>(i * 91 + 200),
                                  static_cast<std::uint8_t>(i * 53 + 17), static_cast<std::uint8_t>(i)});
            gx::FillDepth(x, y, 1, 1, static_cast<std::uint32_t>(i) * 0x2A5B3Du + 0x0F0E0Du);
        }
    }
    constexpr int kLeft = 3;
    for (const int format : {GX_TF_RGB565, GX_TF_Z24X8}) {
        const std::size_t texel = format == GX_TF_RGB565 ? 2 : 4;
        for (int w = 1; w <= 40; ++w) {
            std::vector<std::uint8_t> dest(texel * static_cast<std::size_t>(w) * 2 + 8, 0xCD);
            GXSetTexCopySrc(kLeft, 0, static_cast<std::uint16_t>(w), 2);
            GXSetTexCopyDst(static_cast<std::uint16_t>(w), 2, static_cast<_GXTexFmt>(format), GX_FALSE);
            GXCopyTex(dest.data(), GX_FALSE);
            for (int y = 0; y < 2; ++y) {
                for (int x = 0; x < w; ++x) {
                    const GXColor c = gx::ReadColor(kLeft + x, y);
                    const std::uint32_t z = gx::ReadDepth(kLeft + x, y);
                    const std::uint8_t* t = dest.data() + texel * static_cast<std::size_t>(y * w + x);
                    if (format == GX_TF_RGB565) {
                        ASSERT_EQ(t[0], (c.r & 0xF8) | (c.g >> 5)) << w << ": " << x << ", " << y;
                        ASSERT_EQ(t[1], ((c.g << 3) & 0xE0) | (c.b >> 3)) << w << ": " << x << ", " << y;
                    } else {
                        ASSERT_EQ(t[0], 0) << w << ": " << x << ", " << y;
                        ASSERT_EQ(t[1], z >> 16) << w << ": " << x << ", " << y;
                        ASSERT_EQ(t[2], (z >> 8) & 0xFF) << w << ": " << x << ", " << y;
                        ASSERT_EQ(t[3], z & 0xFF) << w << ": " << x << ", " << y;
                    }
                }
            }
            ASSERT_TRUE(std::all_of(dest.end() - 8, dest.end(), [](std::uint8_t b) { return b == 0xCD; })) << w;
        }
    }
}

TEST_F(GXPixelModel, CopyClearsOnlyWhatTheWriteMasksLetThrough)
{
    struct Case
    {
        bool colour;
        bool alpha;
        bool depth;
    };
    const Case cases[] = {
        {true, true, true}, {true, true, false}, {false, true, true}, {true, false, false}, {false, false, false}};
    const GXColor scene{40, 80, 120, 160};
    const GXColor clear{255, 255, 255, 0};
    for (const Case& c : cases) {
        gx::FillColor(0, 0, 4, 2, scene);
        gx::FillDepth(0, 0, 4, 2, 0x123456);
        GXSetColorUpdate(c.colour ? GX_TRUE : GX_FALSE);
        GXSetAlphaUpdate(c.alpha ? GX_TRUE : GX_FALSE);
        GXSetZMode(GX_FALSE, GX_LESS, c.depth ? GX_TRUE : GX_FALSE);
        GXSetCopyClear(clear, 0xFFFFFF);
        GXSetTexCopySrc(0, 0, 4, 2);
        GXSetTexCopyDst(4, 2, GX_TF_RGBA8, GX_FALSE);
        std::vector<std::uint8_t> saved(4 * 2 * 4);
        GXCopyTex(saved.data(), GX_TRUE);
        EXPECT_EQ(saved[0], 40);
        const GXColor after = gx::ReadColor(2, 1);
        EXPECT_EQ(after.r, c.colour ? 255 : 40) << c.colour << c.alpha << c.depth;
        EXPECT_EQ(after.b, c.colour ? 255 : 120) << c.colour << c.alpha << c.depth;
        EXPECT_EQ(after.a, c.alpha ? 0 : 160) << c.colour << c.alpha << c.depth;
        EXPECT_EQ(gx::ReadDepth(2, 1), c.depth ? 0xFFFFFFu : 0x123456u) << c.colour << c.alpha << c.depth;
    }

    // The display copy's clear follows the same masks.
    gx::FillColor(0, 0, 640, 528, scene);
    gx::FillDepth(0, 0, 640, 528, 0x00FF00);
    GXSetColorUpdate(GX_TRUE);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_FALSE);
    GXSetDispCopySrc(0, 0, 640, 528);
    GXCopyDisp(nullptr, GX_TRUE);
    EXPECT_EQ(gx::ReadColor(9, 9).g, 255);
    EXPECT_EQ(gx::ReadDepth(9, 9), 0x00FF00u);
}

TEST_F(GXPixelModel, DisplayCopyKeepsTheImageClearsAndWritesFiles)
{
    gx::FillColor(0, 0, 640, 528, GXColor{10, 20, 30, 40});
    gx::FillColor(639, 527, 1, 1, GXColor{250, 0, 0, 40});
    gx::FillDepth(0, 0, 640, 528, 0x00FF00);
    GXSetDispCopySrc(0, 0, 640, 528);
    GXSetCopyClear(GXColor{0, 0, 0, 0}, 0xFFFFFF);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXCopyDisp(nullptr, GX_TRUE);
    const gx::Image& image = gx::LastDisplayCopy();
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 528);
    EXPECT_EQ(Text(image.pixels[0]), Text(GXColor{10, 20, 30, 40}));
    EXPECT_EQ(image.pixels.back().r, 250);
    EXPECT_EQ(Text(gx::ReadColor(0, 0)), Text(GXColor{0, 0, 0, 0}));
    EXPECT_EQ(gx::ReadDepth(0, 0), 0xFFFFFFu);

    char dir[] = "/tmp/gxpixelXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string ppm = std::string(dir) + "/frame.ppm";
    const std::string pgm = std::string(dir) + "/depth.pgm";
    const std::string alpha = std::string(dir) + "/alpha.pgm";
    ASSERT_TRUE(gx::WriteDisplayCopyPPM(ppm.c_str()));
    ASSERT_TRUE(gx::WriteDepthPGM(pgm.c_str()));
    gx::FillColor(0, 0, 1, 1, GXColor{0, 0, 0, 99});
    ASSERT_TRUE(gx::WriteAlphaPGM(alpha.c_str()));
    std::ifstream alphaIn(alpha, std::ios::binary);
    std::string alphaFile((std::istreambuf_iterator<char>(alphaIn)), std::istreambuf_iterator<char>());
    ASSERT_EQ(alphaFile.size(), 15u + 640u * 528u);
    EXPECT_EQ(alphaFile.substr(0, 15), "P5\n640 528\n255\n");
    EXPECT_EQ(static_cast<unsigned char>(alphaFile[15]), 99);
    std::remove(alpha.c_str());
    std::ifstream in(ppm, std::ios::binary);
    std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string header = "P6\n640 528\n255\n";
    ASSERT_EQ(contents.size(), header.size() + 640u * 528u * 3u);
    EXPECT_EQ(contents.substr(0, header.size()), header);
    EXPECT_EQ(static_cast<unsigned char>(contents[header.size()]), 10);
    EXPECT_EQ(static_cast<unsigned char>(contents[contents.size() - 3]), 250);
    std::ifstream depthIn(pgm, std::ios::binary);
    std::string depthFile((std::istreambuf_iterator<char>(depthIn)), std::istreambuf_iterator<char>());
    EXPECT_EQ(depthFile.substr(0, 17), "P5\n640 528\n65535\n");
    EXPECT_EQ(static_cast<unsigned char>(depthFile[17]), 0xFF);
    EXPECT_FALSE(gx::WriteColorPPM((std::string(dir) + "/missing/x.ppm").c_str()));
    std::remove(ppm.c_str());
    std::remove(pgm.c_str());
    rmdir(dir);
}

TEST_F(GXPixelModel, DecodingStopsAtUnknownCommandsAndShortLists)
{
    // A primitive whose vertices run past the list's end draws nothing and reads nothing beyond it.
    list.Begin(GX_QUADS, 4);
    list.Vertex(0, 0, 0, GXColor{7, 7, 7, 255});
    std::vector<std::uint8_t> bytes = list.Bytes();
    GXCallDisplayList(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    EXPECT_EQ(gx::Raster().stoppedLists, 1u);
    const std::uint8_t unknown[4] = {0x00, 0x61, 0x12, 0x34};
    GXCallDisplayList(unknown, sizeof unknown);
    EXPECT_EQ(gx::Raster().stoppedLists, 2u);
    // Lines and indexed data are stepped over.
    list.Bytes().clear();
    list.Begin(GX_LINES, 2);
    list.Vertex(0, 0, 0, GXColor{7, 7, 7, 255});
    list.Vertex(9, 9, 0, GXColor{7, 7, 7, 255});
    list.Rect(0, 0, 2, 2, 0, GXColor{7, 7, 7, 255});
    list.Call();
    EXPECT_EQ(gx::Raster().skippedVertices, 2u);
    EXPECT_EQ(gx::ReadColor(1, 1).r, 7);
    GXCallDisplayList(nullptr, 32);
}

TEST_F(GXPixelModel, ImmediateModePrimitivesAreDrawnToo)
{
    GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT2, 4);
    const float corners[4][2] = {{0, 0}, {0, 8}, {8, 0}, {8, 8}};
    for (const auto& c : corners) {
        GXPosition3f32(c[0], c[1], 0);
        GXColor4u8(3, 4, 5, 255);
        GXTexCoord2f32(0, 0);
    }
    GXEnd();
    EXPECT_EQ(Text(gx::ReadColor(7, 7)), Text(GXColor{3, 4, 5, 255}));
    EXPECT_EQ(gx::Raster().pixels, 64u);

    // A fan from a list: two triangles sharing their first vertex cover the square once.
    list.Begin(GX_TRIANGLEFAN, 4);
    list.Vertex(20, 20, 0, GXColor{6, 0, 0, 255});
    list.Vertex(20, 28, 0, GXColor{6, 0, 0, 255});
    list.Vertex(28, 28, 0, GXColor{6, 0, 0, 255});
    list.Vertex(28, 20, 0, GXColor{6, 0, 0, 255});
    list.Call();
    EXPECT_EQ(gx::Raster().pixels, 128u);
    EXPECT_EQ(gx::ReadColor(27, 20).r, 6);
}

TEST_F(GXPixelModel, TexelsOfAnyTextureMemoryReadBackInEveryCopyFormat)
{
    // Alternating black and white columns, halved: every texel is the box average, mid-grey.
    for (int x = 0; x < 640; ++x) {
        const std::uint8_t v = (x % 2) == 0 ? 0 : 255;
        gx::FillColor(x, 0, 1, 456, GXColor{v, v, v, 255});
    }
    gx::FillDepth(0, 0, 640, 456, 0x00ABCDEF);
    std::vector<std::uint8_t> half(320u * 228u * 4u);
    GXSetTexCopySrc(0, 0, 640, 456);
    GXSetTexCopyDst(320, 228, GX_TF_RGBA8, GX_TRUE);
    GXCopyTex(half.data(), GX_FALSE);
    for (const auto& p : {std::pair{0, 0}, std::pair{319, 227}, std::pair{160, 100}}) {
        EXPECT_EQ(Text(gx::ReadTexel(half.data(), 320, 228, GX_TF_RGBA8, p.first, p.second)),
                  Text(GXColor{128, 128, 128, 255}))
            << p.first << ", " << p.second;
    }
    std::vector<std::uint8_t> depth(8u * 4u * 4u);
    GXSetTexCopySrc(2, 3, 8, 4);
    GXSetTexCopyDst(8, 4, GX_TF_Z24X8, GX_FALSE);
    GXCopyTex(depth.data(), GX_FALSE);
    EXPECT_EQ(Text(gx::ReadTexel(depth.data(), 8, 4, GX_TF_Z24X8, 7, 3)), Text(GXColor{0xAB, 0xCD, 0xEF, 255}));

    // Outside the image and without one: transparent black, and nothing is read.
    const GXColor none{0, 0, 0, 0};
    EXPECT_EQ(Text(gx::ReadTexel(half.data(), 320, 228, GX_TF_RGBA8, 320, 0)), Text(none));
    EXPECT_EQ(Text(gx::ReadTexel(half.data(), 320, 228, GX_TF_RGBA8, 0, -1)), Text(none));
    EXPECT_EQ(Text(gx::ReadTexel(nullptr, 4, 4, GX_TF_RGBA8, 0, 0)), Text(none));
}

TEST_F(GXPixelModel, CompressedTexelsDecodeFromTheirBlocks)
{
    // Two 8 x 8 blocks side by side, each four 4 x 4 sub-blocks of two RGB565 end colours and sixteen 2-bit
    // indices, the first texel's in the top bits.
    std::vector<std::uint8_t> image(64, 0);
    const auto sub = [&image](int block, int index, std::uint16_t c0, std::uint16_t c1, std::uint32_t indices) {
        std::uint8_t* p = image.data() + block * 32 + index * 8;
        const std::uint8_t bytes[8] = {std::uint8_t(c0 >> 8),       std::uint8_t(c0),
                                       std::uint8_t(c1 >> 8),       std::uint8_t(c1),
                                       std::uint8_t(indices >> 24), std::uint8_t(indices >> 16),
                                       std::uint8_t(indices >> 8),  std::uint8_t(indices)};
        std::copy(bytes, bytes + 8, p);
    };
    sub(0, 0, 0xF800, 0x001F, 0x1B000000u); // red above blue: four colours, the middle ones by thirds
    sub(0, 1, 0x0000, 0xFFFF, 0x1B000000u); // black not above white: half way, then transparent black
    sub(1, 3, 0x07E0, 0x0000, 1u << 18);    // the texel in row 1, column 2 takes the second colour
    const struct
    {
        int x;
        int y;
        GXColor expected;
    } kCases[] = {
        {0, 0, {255, 0, 0, 255}}, {1, 0, {0, 0, 255, 255}},  {2, 0, {170, 0, 85, 255}},    {3, 0, {85, 0, 170, 255}},
        {0, 3, {255, 0, 0, 255}}, {4, 0, {0, 0, 0, 255}},    {5, 0, {255, 255, 255, 255}}, {6, 0, {127, 127, 127, 255}},
        {7, 0, {0, 0, 0, 0}},     {12, 4, {0, 255, 0, 255}}, {14, 5, {0, 0, 0, 255}},      {13, 5, {0, 255, 0, 255}},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(Text(gx::ReadTexel(image.data(), 16, 8, GX_TF_CMPR, c.x, c.y)), Text(c.expected))
            << c.x << ", " << c.y;
    }
}

TEST_F(GXPixelModel, CompressedTextureObjectsAreKeptAsGivenAndSampled)
{
    std::vector<std::uint8_t> blocks(32, 0xFF);
    GXTexObj tex;
    GXInitTexObj(&tex, blocks.data(), 8, 8, GX_TF_CMPR, GX_CLAMP, GX_REPEAT, GX_TRUE);
    GXInitTexObjLOD(&tex, GX_NEAR_MIP_LIN, GX_NEAR, 0.0f, 3.0f, 0.0f, GX_FALSE, GX_FALSE, GX_ANISO_1);
    EXPECT_EQ(tex.image, blocks.data());
    EXPECT_EQ(tex.format, GX_TF_CMPR);
    EXPECT_EQ(tex.wrapS, GX_CLAMP);
    EXPECT_EQ(tex.wrapT, GX_REPEAT);
    EXPECT_EQ(tex.mipmap, GX_TRUE);
    EXPECT_EQ(tex.minFilter, GX_NEAR_MIP_LIN);
    EXPECT_EQ(tex.maxLod, 3.0f);
    ModulateTexture(&tex);
    list.Rect(10, 10, 18, 18, 0, GXColor{255, 255, 255, 255});
    list.Call();
    // Blocks of all ones are the three-colour form with every index 3: transparent black.
    EXPECT_EQ(Text(gx::ReadColor(12, 12)), Text(GXColor{0, 0, 0, 0}));
    EXPECT_EQ(gx::GetState().texMaps[0].contents.format, GX_TF_CMPR);
}

TEST_F(GXPixelModel, FarOffHugeAndNonFiniteCoordinatesDrawOnlyWhatTheyCover)
{
    constexpr float kBillion = 1073741824.0f; // 2^30: sums with small whole numbers stay exact
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    // Additive, so that a pixel reached twice reads 2. Each draw of a triangle or a quad (pixel space) must cover
    // exactly the rectangle [x0, x1) x [y0, y1), once.
    GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_NOOP);
    const auto expectCovers = [this](int count, const float(&vertices)[4][2], const int(&rect)[4]) {
        gx::FillColor(0, 0, 640, 528, GXColor{0, 0, 0, 0});
        const gx::RasterCounts before = gx::Raster();
        list.Begin(count == 4 ? GX_QUADS : GX_TRIANGLES, count);
        for (int i = 0; i < count; ++i) {
            list.Vertex(vertices[i][0], vertices[i][1], 0, GXColor{1, 1, 1, 255});
        }
        list.Call();
        std::uint64_t covered = 0;
        for (int y = 0; y < 528; ++y) {
            for (int x = 0; x < 640; ++x) {
                const bool inside = x >= rect[0] && y >= rect[1] && x < rect[2] && y < rect[3];
                const int r = gx::ReadColor(x, y).r;
                ASSERT_EQ(r, inside ? 1 : 0) << x << ", " << y;
                covered += static_cast<std::uint64_t>(r);
            }
        }
        EXPECT_EQ(covered, static_cast<std::uint64_t>((rect[2] - rect[0]) * (rect[3] - rect[1])));
        EXPECT_EQ(gx::Raster().pixels - before.pixels, covered);
        EXPECT_EQ(gx::Raster().triangles - before.triangles, count == 4 ? 2u : 1u);
    };
    const int kScreen[4] = {0, 0, 640, 528};
    const int kNothing[4] = {0, 0, 0, 0};
    const float kAroundTheScreen[4][2] = {{-1e6f, -1e6f}, {4e6f, -1e6f}, {-1e6f, 4e6f}};
    const float kScreenQuad[4][2] = {{0, 0}, {640, 0}, {640, 528}, {0, 528}};

    // Corners far off, through the screen's viewport.
    const struct
    {
        const char* what;
        float vertices[4][2];
        int covered[4];
    } triangles[] = {
        {"around the screen, a million pixels out", {{-1e6f, -1e6f}, {4e6f, -1e6f}, {-1e6f, 4e6f}}, {0, 0, 640, 528}},
        {"around the screen, past a float's pixels",
         {{-1e30f, -1e30f}, {4e30f, -1e30f}, {-1e30f, 4e30f}},
         {0, 0, 640, 528}},
        {"one corner a billion pixels down", {{10, 10}, {20, 10}, {10, kBillion}}, {10, 10, 20, 528}},
        {"wholly off to the right", {{1e6f, 0}, {1e6f + 64, 0}, {1e6f, 64}}, {0, 0, 0, 0}},
        {"wholly off to the left and above",
         {{-kBillion, -kBillion}, {-kBillion + 256, -kBillion}, {-kBillion, -kBillion + 256}},
         {0, 0, 0, 0}},
        // Nothing can be said to be covered.
        {"a corner at infinity", {{0, 0}, {kInf, 0}, {0, 100}}, {0, 0, 0, 0}},
        {"a corner not a number", {{0, 0}, {kNaN, 0}, {0, 100}}, {0, 0, 0, 0}},
    };
    for (const auto& t : triangles) {
        SCOPED_TRACE(t.what);
        expectCovers(3, t.vertices, t.covered);
    }

    // The screen's quad through viewports that throw its corners far off.
    const struct
    {
        const char* what;
        float viewport[4];
        int covered[4];
    } viewports[] = {
        // The corner at the viewport's origin stays; the others land a world away.
        {"1e30 pixels wide and high", {0, 0, 1e30f, 1e30f}, {0, 0, 640, 528}},
        {"a billion pixels off", {kBillion, kBillion, 640, 528}, {0, 0, 0, 0}},
        {"a billion pixels wide, ending on the screen", {-kBillion + 128, 0, kBillion, 528}, {0, 0, 128, 528}},
        {"infinite", {0, 0, kInf, kInf}, {0, 0, 0, 0}},
        {"at no number", {kNaN, kNaN, 640, 528}, {0, 0, 0, 0}},
    };
    for (const auto& v : viewports) {
        SCOPED_TRACE(v.what);
        GXSetViewport(v.viewport[0], v.viewport[1], v.viewport[2], v.viewport[3], 0, 1);
        expectCovers(4, kScreenQuad, v.covered);
    }
    GXSetViewport(0, 0, 640, 528, 0, 1);

    // Scissor boxes far outside the frame buffer, as a negative origin made unsigned gives, clip the
    // triangle around the screen.
    const struct
    {
        const char* what;
        std::uint32_t scissor[4];
        bool drawn;
    } scissors[] = {
        {"at the largest origin", {0xFFFFFFFFu, 0xFFFFFFFFu, 10, 10}, false},
        {"past half the unsigned range", {0x80000000u, 0x80000000u, 0x7FFFFFFFu, 0x7FFFFFFFu}, false},
        {"as wide as the unsigned range", {0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu}, true},
    };
    for (const auto& b : scissors) {
        SCOPED_TRACE(b.what);
        GXSetScissor(b.scissor[0], b.scissor[1], b.scissor[2], b.scissor[3]);
        expectCovers(3, kAroundTheScreen, b.drawn ? kScreen : kNothing);
    }
}

TEST_F(GXPixelModel, EveryWrapModeMovesBothFiltersTapsOutsideTheImage)
{
    // One screen pixel a texel, and coordinates -2 to 2 on both axes: a nearest sample at pixel x (and y) reads
    // texel x - 2n. Half a texel back, a linear sample there mixes texels x - 2n - 1 and x - 2n half and half
    // on each axis; the texels' components are multiples of four, so the mix is whole. Sides of a power of two
    // and others, as their wraps are worked out differently.
    const auto wrap = [](int v, int n, _GXTexWrapMode mode) {
        if (mode == GX_CLAMP) {
            return std::clamp(v, 0, n - 1);
        }
        const int period = mode == GX_MIRROR ? 2 * n : n;
        const int m = ((v % period) + period) % period;
        return m < n ? m : 2 * n - 1 - m;
    };
    for (const int n : {4, 3}) {
        std::vector<std::uint8_t> texels(static_cast<std::size_t>(n) * n * 4);
        for (int i = 0; i < n * n; ++i) {
            const std::uint8_t texel[4] = {static_cast<std::uint8_t>(12 * i), static_cast<std::uint8_t>(4 * (i % 5)),
                                           static_cast<std::uint8_t>(200 - 8 * i), 255};
            std::memcpy(texels.data() + 4 * i, texel, sizeof texel);
        }
        const auto texel = [&](int x, int y) { return gx::ReadTexel(texels.data(), n, n, GX_TF_RGBA8, x, y); };
        for (const _GXTexWrapMode mode : {GX_REPEAT, GX_MIRROR, GX_CLAMP}) {
            for (const _GXTexFilter filter : {GX_NEAR, GX_LINEAR}) {
                SCOPED_TRACE(testing::Message() << "side " << n << ", wrap " << mode << ", filter " << filter);
                GXTexObj tex;
                GXInitTexObj(&tex, texels.data(), static_cast<std::uint16_t>(n), static_cast<std::uint16_t>(n),
                             GX_TF_RGBA8, mode, mode, GX_FALSE);
                GXInitTexObjLOD(&tex, filter, filter, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
                ModulateTexture(&tex);
                const auto side = static_cast<float>(4 * n);
                const float lo = filter == GX_LINEAR ? -2.0f - 0.5f / static_cast<float>(n) : -2.0f;
                const float hi = lo + 4.0f;
                list.Begin(GX_QUADS, 4);
                list.Vertex(0, 0, 0, GXColor{255, 255, 255, 255}, lo, lo);
                list.Vertex(side, 0, 0, GXColor{255, 255, 255, 255}, hi, lo);
                list.Vertex(side, side, 0, GXColor{255, 255, 255, 255}, hi, hi);
                list.Vertex(0, side, 0, GXColor{255, 255, 255, 255}, lo, hi);
                list.Call();
                for (int y = 0; y < 4 * n; ++y) {
                    for (int x = 0; x < 4 * n; ++x) {
                        const int xb = wrap(x - 2 * n, n, mode);
                        const int yb = wrap(y - 2 * n, n, mode);
                        GXColor want = texel(xb, yb);
                        if (filter == GX_LINEAR) {
                            const int xa = wrap(x - 2 * n - 1, n, mode);
                            const int ya = wrap(y - 2 * n - 1, n, mode);
                            const GXColor c[4] = {texel(xa, ya), texel(xb, ya), texel(xa, yb), texel(xb, yb)};
                            want = GXColor{static_cast<std::uint8_t>((c[0].r + c[1].r + c[2].r + c[3].r) / 4),
                                           static_cast<std::uint8_t>((c[0].g + c[1].g + c[2].g + c[3].g) / 4),
                                           static_cast<std::uint8_t>((c[0].b + c[1].b + c[2].b + c[3].b) / 4), 255};
                        }
                        ASSERT_EQ(Text(gx::ReadColor(x, y)), Text(want)) << x << ", " << y;
                    }
                }
            }
        }
    }
}
