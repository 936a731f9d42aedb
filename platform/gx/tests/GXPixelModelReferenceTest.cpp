// Reference images of the pixel model: a fixed scene that goes through every drawing path (perspective-correct
// texturing, every sampled texel format and wrap mode, fog, alpha test and blending, depth test before and after
// texturing, depth textures, the scissor, lighting channels, logic operations, write masks, immediate mode) and
// texture copies of every copied format. Their digests were taken from the model as it was first written; a
// faster model must draw and copy exactly the same bytes.

#include "platform/gx/tests/GXPixelModelFixture.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

std::uint8_t Byte(int v)
{
    return static_cast<std::uint8_t>(v & 0xFF);
}

// Bytes a width x height image of a sampled format takes.
std::size_t ImageBytes(int format, int width, int height)
{
    const std::size_t texels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    switch (format) {
    case GX_TF_I4:
        return (texels + 1) / 2;
    case GX_TF_I8:
    case GX_TF_IA4:
    case GX_TF_Z8:
        return texels;
    case GX_TF_IA8:
    case GX_TF_RGB565:
    case GX_TF_RGB5A3:
    case GX_TF_Z16:
        return 2 * texels;
    case GX_TF_CMPR:
        return static_cast<std::size_t>((width + 7) / 8) * static_cast<std::size_t>((height + 7) / 8) * 32;
    default:
        return 4 * texels;
    }
}

// A texture over an image of fixed, seed-dependent bytes.
struct PatternTexture
{
    PatternTexture(int format, int width, int height, unsigned seed, _GXTexWrapMode wrapS, _GXTexWrapMode wrapT,
                   _GXTexFilter filter)
        : bytes(ImageBytes(format, width, height))
    {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = Byte(static_cast<int>(i * 73 + seed * 151 + (i >> 3) * 29 + ((i * i) >> 5)));
        }
        GXInitTexObj(&object, bytes.data(), static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height),
                     static_cast<_GXTexFmt>(format), wrapS, wrapT, GX_FALSE);
        GXInitTexObjLOD(&object, filter, filter, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    }
    // Draws read the image until drawing is done, as on the console: it may be freed only after that.
    ~PatternTexture() { GXDrawDone(); }
    PatternTexture(const PatternTexture&) = delete;
    PatternTexture& operator=(const PatternTexture&) = delete;
    std::vector<std::uint8_t> bytes;
    GXTexObj object;
};

} // namespace

class GXPixelModelReference : public GXPixelModel
{
protected:
    // The texture alone on a quad of 73 x 61 pixels at texture coordinates -0.3 to 1.7: magnified, with taps
    // past every edge. The pixels row by row.
    std::vector<GXColor> DrawMagnified(GXTexObj* tex)
    {
        gx::Reset();
        SetUp();
        GXLoadTexObj(tex, GX_TEXMAP0);
        GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
        return DrawMagnifiedQuad();
    }

    // The quad of DrawMagnified under the stages set up now; the pixels row by row.
    std::vector<GXColor> DrawMagnifiedQuad()
    {
        list.Begin(GX_QUADS, 4);
        list.Vertex(10, 10, -0.5f, GXColor{255, 255, 255, 255}, -0.3f, -0.3f);
        list.Vertex(83, 10, -0.5f, GXColor{255, 255, 255, 255}, 1.7f, -0.3f);
        list.Vertex(83, 71, -0.5f, GXColor{255, 255, 255, 255}, 1.7f, 1.7f);
        list.Vertex(10, 71, -0.5f, GXColor{255, 255, 255, 255}, -0.3f, 1.7f);
        list.Call();
        std::vector<GXColor> pixels;
        for (int y = 10; y < 71; ++y) {
            for (int x = 10; x < 83; ++x) {
                pixels.push_back(gx::ReadColor(x, y));
            }
        }
        return pixels;
    }

    // A background of blocks of colour and alpha over a depth that grows down the screen.
    static void Background()
    {
        for (int by = 0; by < 33; ++by) {
            for (int bx = 0; bx < 40; ++bx) {
                gx::FillColor(bx * 16, by * 16, 16, 16,
                              GXColor{Byte(bx * 6), Byte(by * 7), Byte((bx ^ by) * 5), Byte(120 + (bx + by) % 100)});
            }
        }
        for (int y = 0; y < gx::kEfbHeight; ++y) {
            gx::FillDepth(0, y, gx::kEfbWidth, 1, 0x800000u + static_cast<std::uint32_t>(y) * 0x3C00u);
        }
    }

    // A perspective view: a fogged, textured floor running into the distance and a translucent wall standing in
    // it, inside a scissor box.
    void PerspectivePart()
    {
        Mtx44 p;
        C_MTXFrustum(p, 1, -1, -1.25f, 1.25f, 1, 100);
        GXSetProjection(p, GX_PERSPECTIVE);

        PatternTexture floor(GX_TF_RGB5A3, 16, 16, 1, GX_REPEAT, GX_REPEAT, GX_LINEAR);
        ModulateTexture(&floor.object);
        GXSetFog(GX_FOG_PERSP_LIN, 5.0f, 50.0f, 1.0f, 100.0f, GXColor{40, 60, 200, 0});
        GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
        list.Begin(GX_QUADS, 4);
        list.Vertex(-6, -1, -1.5f, GXColor{255, 255, 255, 255}, 0, 0);
        list.Vertex(6, -1, -1.5f, GXColor{255, 200, 160, 230}, 6, 0);
        list.Vertex(6, -1, -60, GXColor{120, 255, 200, 180}, 6, 20);
        list.Vertex(-6, -1, -60, GXColor{200, 180, 255, 255}, 0, 20);
        list.Call();

        GXSetScissor(40, 30, 560, 400);
        PatternTexture wall(GX_TF_RGBA8, 8, 8, 2, GX_MIRROR, GX_CLAMP, GX_NEAR);
        ModulateTexture(&wall.object);
        GXSetFog(GX_FOG_NONE, 0, 0, 0, 0, GXColor{0, 0, 0, 0});
        GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
        GXSetAlphaCompare(GX_GREATER, 30, GX_AOP_AND, GX_ALWAYS, 0);
        GXSetZMode(GX_TRUE, GX_LESS, GX_FALSE);
        list.Begin(GX_QUADS, 4);
        list.Vertex(-3, -2, -3, GXColor{255, 255, 255, 200}, -1, -0.5f);
        list.Vertex(3, -0.5f, -12, GXColor{255, 128, 64, 90}, 2, -0.5f);
        list.Vertex(3, 3, -12, GXColor{64, 255, 128, 255}, 2, 1.5f);
        list.Vertex(-3, 2, -3, GXColor{200, 200, 255, 40}, -1, 1.5f);
        list.Call();

        // Triangles crossing the near plane, clipped.
        GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
        GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
        list.Begin(GX_TRIANGLESTRIP, 4);
        list.Vertex(0.5f, 0.2f, 2, GXColor{250, 10, 10, 255}, 0, 0);
        list.Vertex(2, 0.2f, -20, GXColor{10, 250, 10, 255}, 1, 0);
        list.Vertex(0.5f, 1.5f, 2, GXColor{10, 10, 250, 255}, 0, 1);
        list.Vertex(2, 1.5f, -20, GXColor{250, 250, 10, 255}, 1, 1);
        list.Call();
        GXSetScissor(0, 0, 640, 528);
    }

    // The screen's pixel space: a row of quads, one per sampled texel format, through two TEV stages and a
    // different blend each.
    void FormatRow()
    {
        Mtx44 p;
        C_MTXOrtho(p, 0, 528, 0, 640, 0, 1);
        GXSetProjection(p, GX_ORTHOGRAPHIC);
        const int formats[] = {GX_TF_I4,    GX_TF_I8,   GX_TF_IA4, GX_TF_IA8, GX_TF_RGB565, GX_TF_RGB5A3,
                               GX_TF_RGBA8, GX_TF_CMPR, GX_TF_Z8,  GX_TF_Z16, GX_TF_Z24X8,  0x7};
        const _GXTexWrapMode wraps[] = {GX_REPEAT, GX_MIRROR, GX_CLAMP};
        struct Blend
        {
            _GXBlendMode mode;
            _GXBlendFactor src, dst;
            _GXLogicOp op;
        };
        const Blend blends[] = {
            {GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP},
            {GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_NOOP},
            {GX_BM_BLEND, GX_BL_DSTALPHA, GX_BL_INVSRCCLR, GX_LO_NOOP},
            {GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ONE, GX_LO_NOOP},
            {GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_XOR},
            {GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_NAND},
            {GX_BM_BLEND, GX_BL_SRCCLR, GX_BL_INVDSTALPHA, GX_LO_NOOP},
        };
        GXSetNumTevStages(2);
        GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
        GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
        GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_CPREV, GX_CC_C1, GX_CC_TEXA, GX_CC_HALF);
        GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_SUBHALF, GX_CS_SCALE_2, GX_TRUE, GX_TEVPREV);
        GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_APREV, GX_CA_TEXA, GX_CA_RASA);
        GXSetTevAlphaOp(GX_TEVSTAGE1, GX_TEV_SUB, GX_TB_ZERO, GX_CS_DIVIDE_2, GX_FALSE, GX_TEVREG0);
        GXSetTevSwapMode(GX_TEVSTAGE1, GX_TEV_SWAP0, GX_TEV_SWAP2);
        GXSetTevSwapModeTable(GX_TEV_SWAP2, GX_CH_BLUE, GX_CH_GREEN, GX_CH_RED, GX_CH_RED);
        GXSetTevColor(GX_TEVREG1, GXColor{30, 140, 250, 60});
        GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
        for (int i = 0; i < 12; ++i) {
            const int side = formats[i] == GX_TF_CMPR ? 16 : 8;
            PatternTexture tex(formats[i], side, side / 2 + 1, 10 + static_cast<unsigned>(i), wraps[i % 3],
                               wraps[(i + 1) % 3], i % 2 == 0 ? GX_LINEAR : GX_NEAR);
            GXLoadTexObj(&tex.object, GX_TEXMAP0);
            const Blend& b = blends[i % 7];
            GXSetBlendMode(b.mode, b.src, b.dst, b.op);
            const float x0 = 6.0f + 52.5f * static_cast<float>(i);
            const float d = 0.1f + 0.05f * static_cast<float>(i);
            list.Begin(GX_QUADS, 4);
            list.Vertex(x0, 440, -d, GXColor{255, 255, 255, 255}, -0.7f, -0.4f);
            list.Vertex(x0 + 47.3f, 440, -d, GXColor{255, 0, 128, 200}, 1.6f, -0.4f);
            list.Vertex(x0 + 47.3f, 505.5f, -d, GXColor{0, 255, 255, 100}, 1.6f, 2.3f);
            list.Vertex(x0, 505.5f, -d, GXColor{128, 128, 0, 20}, -0.7f, 2.3f);
            list.Call();
        }
        GXSetNumTevStages(1);
        GXSetTevSwapMode(GX_TEVSTAGE1, GX_TEV_SWAP0, GX_TEV_SWAP0);
    }

    // Depth compared before texturing, a depth texture adding to the depth, lit channels, a projective texture
    // matrix from positions, immediate mode, write masks and a pixel format without alpha.
    void DepthAndChannels()
    {
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
        GXSetZCompLoc(GX_TRUE);
        GXSetZMode(GX_TRUE, GX_LESS, GX_TRUE);
        GXSetNumChans(2);
        GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT1 | GX_LIGHT3, GX_DF_NONE, GX_AF_NONE);
        GXSetChanAmbColor(GX_COLOR0A0, GXColor{20, 40, 60, 80});
        GXSetChanCtrl(GX_COLOR1A1, GX_FALSE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
        GXSetChanMatColor(GX_COLOR1A1, GXColor{90, 10, 200, 150});
        GXLightObj light;
        GXInitLightColor(&light, GXColor{60, 30, 10, 40});
        GXLoadLightObjImm(&light, GX_LIGHT1);
        GXInitLightColor(&light, GXColor{5, 100, 7, 9});
        GXLoadLightObjImm(&light, GX_LIGHT3);
        PatternTexture tex(GX_TF_IA8, 8, 8, 5, GX_REPEAT, GX_MIRROR, GX_LINEAR);
        GXLoadTexObj(&tex.object, GX_TEXMAP1);
        // Texture coordinates from the position, with q varying across the screen.
        const Mtx m = {{0.01f, 0.002f, 0, 0.1f}, {0.001f, 0.015f, 0, -0.2f}, {0.002f, 0.001f, 0, 0.5f}};
        GXLoadTexMtxImm(m, GX_TEXMTX1, GX_MTX3x4);
        GXSetTexCoordGen2(GX_TEXCOORD1, GX_TG_MTX3x4, GX_TG_POS, GX_TEXMTX1, GX_FALSE, GX_PTIDENTITY);
        GXSetNumTexGens(2);
        GXSetNumTevStages(2);
        GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD1, GX_TEXMAP1, GX_COLOR0A0);
        GXSetTevOp(GX_TEVSTAGE1, GX_BLEND);
        GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD0, GX_TEXMAP_NULL, GX_COLOR1A1);
        GXBegin(GX_TRIANGLEFAN, GX_VTXFMT2, 5);
        const float fan[5][2] = {{320, 200}, {180, 60}, {470, 90}, {520, 330}, {150, 380}};
        for (int i = 0; i < 5; ++i) {
            GXPosition3f32(fan[i][0], fan[i][1], -0.2f - 0.1f * static_cast<float>(i));
            GXColor4u8(Byte(200 - 30 * i), Byte(60 * i), Byte(255 - 20 * i), Byte(255 - 40 * i));
            GXTexCoord2f32(0, 0);
        }
        GXEnd();

        // The depth texture adds to the drawn depth; compared after texturing.
        PatternTexture depth(GX_TF_Z16, 4, 4, 6, GX_REPEAT, GX_REPEAT, GX_NEAR);
        GXLoadTexObj(&depth.object, GX_TEXMAP2);
        GXSetNumChans(1);
        GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
        GXSetNumTexGens(1);
        GXSetNumTevStages(2);
        GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        GXSetTevOp(GX_TEVSTAGE1, GX_PASSCLR);
        GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD0, GX_TEXMAP2, GX_COLOR_NULL);
        GXSetZCompLoc(GX_FALSE);
        GXSetZTexture(GX_ZT_ADD, GX_TF_Z16, 0x1234);
        GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
        GXSetFog(GX_FOG_ORTHO_LIN, 0.2f, 0.9f, 0.0f, 1.0f, GXColor{250, 240, 10, 0});
        list.Begin(GX_TRIANGLES, 3);
        list.Vertex(400, 150, -0.1f, GXColor{0, 0, 0, 255}, 0, 0);
        list.Vertex(630, 420, -0.8f, GXColor{0, 200, 0, 255}, 3, 5);
        list.Vertex(380, 430, -0.5f, GXColor{200, 0, 200, 255}, -2, 4);
        list.Call();
        GXSetZTexture(GX_ZT_DISABLE, GX_TF_Z24X8, 0);
        GXSetFog(GX_FOG_NONE, 0, 0, 0, 0, GXColor{0, 0, 0, 0});
        GXSetNumTevStages(1);

        // Colour writes off, then alpha writes off with a constant destination alpha, then no alpha at all.
        GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
        GXSetColorUpdate(GX_FALSE);
        list.Rect(20, 20, 140, 100, 0, GXColor{9, 9, 9, 33});
        GXSetColorUpdate(GX_TRUE);
        GXSetAlphaUpdate(GX_FALSE);
        list.Rect(60, 60, 200, 140, 0, GXColor{19, 29, 39, 49});
        GXSetAlphaUpdate(GX_TRUE);
        GXSetDstAlpha(GX_TRUE, 77);
        list.Rect(100, 100, 240, 180, 0, GXColor{59, 69, 79, 89});
        list.Call();
        GXSetDstAlpha(GX_FALSE, 0);
        GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
        GXSetBlendMode(GX_BM_BLEND, GX_BL_DSTALPHA, GX_BL_INVDSTALPHA, GX_LO_NOOP);
        list.Rect(500, 10, 630, 200, 0, GXColor{210, 220, 230, 5});
        list.Call();
        GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    }

    void DrawScene()
    {
        Background();
        PerspectivePart();
        FormatRow();
        DepthAndChannels();
    }
};

TEST_F(GXPixelModelReference, TheSceneDrawsTheSameBytes)
{
    DrawScene();
    EXPECT_EQ(gx::Raster().triangles, 42u);
    EXPECT_EQ(gx::Raster().pixels, 285714u);
    EXPECT_EQ(FrameDigest(), 11928948825119183831u);

    // The display copy of a part of it, clearing colour and depth but not alpha.
    GXSetCopyClear(GXColor{11, 22, 33, 44}, 0x00ABCD);
    GXSetAlphaUpdate(GX_FALSE);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXSetDispCopySrc(100, 80, 300, 200);
    GXCopyDisp(nullptr, GX_TRUE);
    GXSetAlphaUpdate(GX_TRUE);
    const gx::Image& copy = gx::LastDisplayCopy();
    ASSERT_EQ(copy.pixels.size(), 300u * 200u);
    Digest d;
    d.Add(copy.pixels.data(), copy.pixels.size() * sizeof(GXColor));
    EXPECT_EQ(d.Value(), 15535537625970089373u);
    EXPECT_EQ(FrameDigest(), 16004071417566815293u);
}

// Rows filled in bands on worker threads draw what one thread draws, for any number of bands, the count of
// bands not dividing the rows' blocks among them.
TEST_F(GXPixelModelReference, BandedFillingDrawsTheSameBytes)
{
    for (const int bands : {1, 2, 3, 8}) {
        SCOPED_TRACE(bands);
        gx::Reset();
        SetUp();
        gx::SetRasterBands(bands);
        DrawScene();
        EXPECT_EQ(gx::Raster().triangles, 42u);
        EXPECT_EQ(gx::Raster().pixels, 285714u);
        EXPECT_EQ(FrameDigest(), 11928948825119183831u);
    }
}

// Pixels are shaded in runs along a row, two at a time: a wide quad whose pixels the depth test thins out
// irregularly (runs of pixels apart, of odd lengths, longer than a run), through stages reading registers,
// writing colour and alpha to different registers, scaling and swapping, then blended by alpha, draws exactly
// what the same quad cut into one-pixel columns draws (runs of one pixel each, their coordinates worked out per
// pixel rather than stepped).
TEST_F(GXPixelModelReference, RunsShadeEveryPixelAsItsOwnDraw)
{
    static constexpr int kLeft = 9;
    static constexpr int kTop = 20;
    static constexpr int kWidth = 301;
    static constexpr int kHeight = 7;
    const auto draw = [this](int columns, int bands) {
        gx::Reset();
        SetUp();
        gx::SetRasterBands(bands);
        GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
        PatternTexture tex(GX_TF_RGBA8, kWidth, kHeight, 3, GX_CLAMP, GX_CLAMP, GX_NEAR);
        Background();
        for (int y = kTop; y < kTop + kHeight; ++y) {
            for (int x = kLeft; x < kLeft + kWidth; ++x) {
                // The quad's depth lies half way: nearer pixels turn it away.
                if ((x * 7 + y * 13) % 5 == 0 || (x / 3 + y) % 11 == 0) {
                    gx::FillDepth(x, y, 1, 1, 0);
                }
            }
        }
        GXLoadTexObj(&tex.object, GX_TEXMAP0);
        GXSetNumTevStages(2);
        GXSetTevColor(GX_TEVREG0, GXColor{90, 20, 200, 70});
        GXSetTevColor(GX_TEVREG1, GXColor{30, 160, 5, 240});
        // Stage 0: register 1 = (register 0 - mix(register 1, texture, rasterised) + half) x 2, unclamped; alpha
        // to the previous-result register.
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
        GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_C1, GX_CC_TEXC, GX_CC_RASC, GX_CC_C0);
        GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_SUB, GX_TB_ADDHALF, GX_CS_SCALE_2, GX_FALSE, GX_TEVREG1);
        GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_TEXA, GX_CA_RASA, GX_CA_A0, GX_CA_ZERO);
        GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
        // Stage 1: mix(register 1, swapped texture, previous alpha) halved, over the previous alpha.
        GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
        GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_C1, GX_CC_TEXC, GX_CC_APREV, GX_CC_ZERO);
        GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_DIVIDE_2, GX_TRUE, GX_TEVPREV);
        GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
        GXSetTevAlphaOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
        GXSetTevSwapMode(GX_TEVSTAGE1, GX_TEV_SWAP1, GX_TEV_SWAP0);
        GXSetTevSwapModeTable(GX_TEV_SWAP1, GX_CH_BLUE, GX_CH_RED, GX_CH_GREEN, GX_CH_ALPHA);
        GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
        GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
        const GXColor colour{200, 150, 100, 220};
        const float depth = 0.5f;
        const int step = kWidth / columns;
        for (int x = 0; x < kWidth; x += step) {
            const int x1 = std::min(x + step, kWidth);
            const float s0 = static_cast<float>(x) / kWidth;
            const float s1 = static_cast<float>(x1) / kWidth;
            list.Begin(GX_QUADS, 4);
            list.Vertex(static_cast<float>(kLeft + x), kTop, -depth, colour, s0, 0);
            list.Vertex(static_cast<float>(kLeft + x1), kTop, -depth, colour, s1, 0);
            list.Vertex(static_cast<float>(kLeft + x1), kTop + kHeight, -depth, colour, s1, 1);
            list.Vertex(static_cast<float>(kLeft + x), kTop + kHeight, -depth, colour, s0, 1);
        }
        list.Call();
        GXDrawDone();
        std::vector<GXColor> pixels;
        for (int y = kTop - 1; y <= kTop + kHeight; ++y) {
            for (int x = kLeft - 1; x <= kLeft + kWidth; ++x) {
                pixels.push_back(gx::ReadColor(x, y));
            }
        }
        return std::make_pair(FrameDigest(), pixels);
    };
    // Depths may differ in the last bit between the two cuts: the colours may not.
    const auto whole = draw(1, 0);
    const auto columns = draw(kWidth, 0);
    ASSERT_EQ(whole.second.size(), columns.second.size());
    int differing = 0;
    for (std::size_t i = 0; i < whole.second.size(); ++i) {
        differing += Same(whole.second[i], columns.second[i]) ? 0 : 1;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(draw(1, 1).first, whole.first);
    EXPECT_EQ(draw(1, 3).first, whole.first);

    // The quad drew over most of its pixels and left the nearer ones.
    gx::Reset();
    SetUp();
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    Background();
    int kept = 0;
    for (int y = kTop; y < kTop + kHeight; ++y) {
        for (int x = kLeft; x < kLeft + kWidth; ++x) {
            const std::size_t i = static_cast<std::size_t>(y - kTop + 1) * (kWidth + 2) + (x - kLeft + 1);
            kept += Same(whole.second[i], gx::ReadColor(x, y)) ? 1 : 0;
        }
    }
    EXPECT_GT(kept, kWidth * kHeight / 6);
    EXPECT_LT(kept, kWidth * kHeight / 2);
}

// Draws that wait and are filled together, with textures switched, rewritten after a draw-done sync and copied
// from the frame between them, draw, copy and count exactly what filling each draw as it is made does. Small
// draws gather into few batches; large ones (size 5) are started on the workers while the next ones gather.
TEST_F(GXPixelModelReference, WaitingDrawsFillAsEachDrawOnItsOwn)
{
    struct Result
    {
        std::uint64_t frame, copied, display, triangles, pixels;
    };
    const auto run = [this](bool deferred, int bands, float size, bool overlapped = false) {
        gx::Reset();
        SetUp();
        gx::SetDeferredFill(deferred);
        gx::SetOverlappedCopies(overlapped);
        gx::SetRasterBands(bands);
        PatternTexture rgba(GX_TF_RGBA8, 8, 8, 3, GX_REPEAT, GX_REPEAT, GX_LINEAR);
        PatternTexture ia(GX_TF_IA8, 4, 4, 5, GX_CLAMP, GX_MIRROR, GX_NEAR);
        // Compressed textures are decoded per draw: two waiting draws must not share the decoded image.
        PatternTexture cmpr1(GX_TF_CMPR, 8, 8, 7, GX_REPEAT, GX_REPEAT, GX_NEAR);
        PatternTexture cmpr2(GX_TF_CMPR, 8, 8, 11, GX_REPEAT, GX_REPEAT, GX_NEAR);
        PatternTexture* textures[] = {&rgba, &ia, &cmpr1, &cmpr2};
        std::vector<std::uint8_t> copied(32u * 32u * 4u);
        GXTexObj copiedTex;
        GXInitTexObj(&copiedTex, copied.data(), 32, 32, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE);
        GXInitTexObjLOD(&copiedTex, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
        // Copied colours read as a compressed texture, which a draw decodes as it is queued.
        std::vector<std::uint8_t> copiedBlocks(32u * 8u * 4u);
        GXTexObj copiedCmpr;
        GXInitTexObj(&copiedCmpr, copiedBlocks.data(), 32, 32, GX_TF_CMPR, GX_REPEAT, GX_REPEAT, GX_FALSE);
        GXInitTexObjLOD(&copiedCmpr, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);

        Background();
        GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
        GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
        for (int i = 0; i < 24; ++i) {
            // Overlapping quads, each with its own texture, scissor and TEV register.
            ModulateTexture(i == 16 || i == 20   ? &copiedTex
                            : i == 19 || i == 22 ? &copiedCmpr
                                                 : &textures[i % 4]->object);
            GXSetScissor(static_cast<std::uint32_t>(i * 7 % 50), static_cast<std::uint32_t>(i * 5 % 40),
                         static_cast<std::uint32_t>(600 - i * 9), static_cast<std::uint32_t>(500 - i * 11));
            GXSetTevColor(GX_TEVREG0, GXColor{Byte(i * 10), 0, 0, 0});
            const float x = 20.0f + 23.0f * static_cast<float>(i % 12);
            const float y = 30.0f + 160.0f * static_cast<float>(i / 12);
            list.Rect(x, y, x + 60 * size, y + (140 - static_cast<float>(i)) * size,
                      0.2f + 0.01f * static_cast<float>(i),
                      GXColor{Byte(40 + i * 9), Byte(200 - i * 5), Byte(i * 11), Byte(90 + i * 6)});
            list.Call();
            if (i == 9) {
                // The texture is rewritten once the draws that read it are done.
                GXDrawDone();
                std::fill(rgba.bytes.begin(), rgba.bytes.begin() + 64, std::uint8_t{0xE0});
                GXInvalidateTexAll();
            }
            if (i == 15) {
                // A copy of what the waiting draws made, cleared behind it, then drawn from: overlapped, the
                // draws after it find it done without the CPU waiting.
                GXSetCopyClear(GXColor{9, 8, 7, 6}, 0x123456);
                GXSetTexCopySrc(60, 40, 32, 32);
                GXSetTexCopyDst(32, 32, GX_TF_RGBA8, GX_FALSE);
                GXCopyTex(copied.data(), GX_TRUE);
                GXPixModeSync();
            }
            if (i == 18) {
                // Overlapped, a draw that decodes the copied memory as it is queued waits for the copy.
                GXSetTexCopySrc(100, 60, 32, 8);
                GXSetTexCopyDst(32, 8, GX_TF_RGBA8, GX_FALSE);
                GXCopyTex(copiedBlocks.data(), GX_FALSE);
                GXPixModeSync();
            }
        }
        GXSetDispCopySrc(0, 0, 640, 528);
        GXCopyDisp(nullptr, GX_FALSE);
        GXDrawDone();
        Result r{};
        Digest copy;
        copy.Add(copied.data(), copied.size());
        copy.Add(copiedBlocks.data(), copiedBlocks.size());
        r.copied = copy.Value();
        Digest display;
        const gx::Image& shown = gx::LastDisplayCopy();
        display.Add(shown.pixels.data(), shown.pixels.size() * sizeof(GXColor));
        r.display = display.Value();
        r.frame = FrameDigest();
        r.triangles = gx::Raster().triangles;
        r.pixels = gx::Raster().pixels;
        return r;
    };
    for (const float size : {1.0f, 5.0f}) {
        SCOPED_TRACE(size);
        const Result alone = run(false, 1, size);
        EXPECT_EQ(alone.triangles, 48u);
        EXPECT_GT(alone.pixels, size > 1.0f ? 200000u : 50000u);
        for (const int bands : {0, 1, 3, 8}) {
            for (const bool overlapped : {false, true}) {
                SCOPED_TRACE(testing::Message() << bands << (overlapped ? " overlapped" : ""));
                const Result waiting = run(true, bands, size, overlapped);
                EXPECT_EQ(waiting.frame, alone.frame);
                EXPECT_EQ(waiting.copied, alone.copied);
                EXPECT_EQ(waiting.display, alone.display);
                EXPECT_EQ(waiting.triangles, alone.triangles);
                EXPECT_EQ(waiting.pixels, alone.pixels);
            }
        }
    }
}

// Linearly filtered RGBA8 textures mix their four components together; each component must come out as an I8
// texture of that component's bytes alone mixes it, wrapping at the edges included.
TEST_F(GXPixelModelReference, LinearRGBA8MixesEachComponentAsAnIntensityTextureDoes)
{
    PatternTexture rgba(GX_TF_RGBA8, 8, 8, 9, GX_REPEAT, GX_MIRROR, GX_LINEAR);
    const auto draw = [this](GXTexObj* tex) { return DrawMagnified(tex); };
    const std::vector<GXColor> mixed = draw(&rgba.object);
    ASSERT_EQ(mixed.size(), 73u * 61u);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        std::vector<std::uint8_t> component(64);
        for (std::size_t i = 0; i < component.size(); ++i) {
            component[i] = rgba.bytes[4 * i + static_cast<std::size_t>(k)];
        }
        GXTexObj intensity;
        GXInitTexObj(&intensity, component.data(), 8, 8, GX_TF_I8, GX_REPEAT, GX_MIRROR, GX_FALSE);
        GXInitTexObjLOD(&intensity, GX_LINEAR, GX_LINEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
        const std::vector<GXColor> alone = draw(&intensity);
        int differing = 0;
        for (std::size_t i = 0; i < mixed.size(); ++i) {
            const std::uint8_t m[4] = {mixed[i].r, mixed[i].g, mixed[i].b, mixed[i].a};
            differing += m[k] != alone[i].r ? 1 : 0;
        }
        EXPECT_EQ(differing, 0);
    }
}

// Linearly filtered intensity-alpha textures mix their intensity and alpha as an RGBA8 texture of the same
// values mixes its components.
TEST_F(GXPixelModelReference, LinearIntensityAlphaMixesAsRGBA8Does)
{
    for (const int format : {GX_TF_IA8, GX_TF_IA4}) {
        SCOPED_TRACE(format);
        PatternTexture ia(format, 8, 8, 5, GX_MIRROR, GX_REPEAT, GX_LINEAR);
        std::vector<std::uint8_t> rgba;
        for (int i = 0; i < 64; ++i) {
            const GXColor c = gx::ReadTexel(ia.bytes.data(), 8, 8, format, i % 8, i / 8);
            rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
        }
        GXTexObj same;
        GXInitTexObj(&same, rgba.data(), 8, 8, GX_TF_RGBA8, GX_MIRROR, GX_REPEAT, GX_FALSE);
        GXInitTexObjLOD(&same, GX_LINEAR, GX_LINEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
        const std::vector<GXColor> expected = DrawMagnified(&same);
        const std::vector<GXColor> mixed = DrawMagnified(&ia.object);
        ASSERT_EQ(mixed.size(), expected.size());
        int differing = 0;
        for (std::size_t i = 0; i < mixed.size(); ++i) {
            differing += std::memcmp(&mixed[i], &expected[i], sizeof(GXColor)) != 0 ? 1 : 0;
        }
        EXPECT_EQ(differing, 0);
    }
}

// Stages sampling textures of one size and wrap at one coordinate share their linear taps; each stage must
// still sample its own texture as if it were drawn alone, and stages of another size or wrap keep their own.
TEST_F(GXPixelModelReference, StagesSamplingAtOnePlaceEachSampleTheirOwnTexture)
{
    struct Case
    {
        const char* name;
        int firstFormat;
        int format;
        int width, height;
        _GXTexWrapMode wrapS, wrapT;
        _GXTexFilter filter;
    };
    // The first stage's texture: an 8 x 8 plane, clamped, as a video frame's planes are; colour textures of one
    // size, as a material's layers are, mix their shared taps together.
    const Case cases[] = {
        {"same size and wrap", GX_TF_I8, GX_TF_I8, 8, 8, GX_CLAMP, GX_CLAMP, GX_LINEAR},
        {"another format", GX_TF_I8, GX_TF_RGBA8, 8, 8, GX_CLAMP, GX_CLAMP, GX_LINEAR},
        {"another wrap", GX_TF_I8, GX_TF_I8, 8, 8, GX_REPEAT, GX_CLAMP, GX_LINEAR},
        {"another size", GX_TF_I8, GX_TF_I8, 16, 8, GX_CLAMP, GX_CLAMP, GX_LINEAR},
        {"nearest", GX_TF_I8, GX_TF_I8, 8, 8, GX_CLAMP, GX_CLAMP, GX_NEAR},
        {"both colour", GX_TF_RGBA8, GX_TF_RGBA8, 8, 8, GX_CLAMP, GX_CLAMP, GX_LINEAR},
        {"both compressed", GX_TF_CMPR, GX_TF_CMPR, 8, 8, GX_CLAMP, GX_CLAMP, GX_LINEAR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PatternTexture first(c.firstFormat, 8, 8, 3, GX_CLAMP, GX_CLAMP, GX_LINEAR);
        const std::vector<GXColor> firstAlone = DrawMagnified(&first.object);
        PatternTexture second(c.format, c.width, c.height, 4, c.wrapS, c.wrapT, c.filter);
        const std::vector<GXColor> secondAlone = DrawMagnified(&second.object);
        // Both stages on coordinate 0: the second's colour over the first's alpha.
        gx::Reset();
        SetUp();
        GXLoadTexObj(&first.object, GX_TEXMAP0);
        GXLoadTexObj(&second.object, GX_TEXMAP1);
        GXSetNumTevStages(2);
        GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
        GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD0, GX_TEXMAP1, GX_COLOR_NULL);
        GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
        GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
        GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
        GXSetTevAlphaOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
        const std::vector<GXColor> both = DrawMagnifiedQuad();
        int differing = 0;
        for (std::size_t i = 0; i < both.size(); ++i) {
            const GXColor& p = both[i];
            const GXColor& s = secondAlone[i];
            differing += p.r != s.r || p.g != s.g || p.b != s.b || p.a != firstAlone[i].a ? 1 : 0;
        }
        EXPECT_EQ(differing, 0);
    }
}

// Nearest textures drawn texel for pixel step their texels along each span; wherever that is taken the picture
// must be the one the pixel-by-pixel coordinates give. A varying vertex colour, which the texture replaces,
// makes the same draw work every pixel's coordinates out.
TEST_F(GXPixelModelReference, NearestTexelsSteppedAlongSpansMatchEachPixelsOwn)
{
    struct Case
    {
        const char* name;
        float x0, y0, x1, y1; // the quad on the screen
        float s0, t0, s1, t1; // its texture coordinates
        _GXTexWrapMode wrap;
    };
    // A 64 x 32 texture; the quads' pixel centres fall on texel centres, on texel edges, a quarter in, or run
    // past the image or backwards.
    const Case cases[] = {
        {"texel for pixel", 10, 20, 74, 52, 0, 0, 1, 1, GX_CLAMP},
        {"half a pixel off", 10.5f, 20.5f, 74.5f, 52.5f, 0, 0, 1, 1, GX_CLAMP},
        {"a quarter off", 10.25f, 20, 74.25f, 52, 0, 0, 1, 1, GX_REPEAT},
        {"past the edges", 10, 20, 138, 84, -1, -1, 1, 1, GX_REPEAT},
        {"past the edges clamped", 10, 20, 138, 84, -0.5f, 0, 1.5f, 2, GX_CLAMP},
        {"backwards", 10, 20, 74, 52, 1, 1, 0, 0, GX_MIRROR},
        {"two texels a pixel", 10, 20, 42, 36, 0, 0, 1, 1, GX_CLAMP},
        {"whole screen", 0, 0, 640, 528, 0, 0, 10, 16.5f, GX_REPEAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PatternTexture tex(GX_TF_RGBA8, 64, 32, 7, c.wrap, c.wrap, GX_NEAR);
        std::vector<GXColor> pictures[2];
        for (int varying = 0; varying < 2; ++varying) {
            gx::Reset();
            SetUp();
            GXLoadTexObj(&tex.object, GX_TEXMAP0);
            GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
            GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
            const GXColor white{255, 255, 255, 255};
            const GXColor other = varying != 0 ? GXColor{0, 90, 255, 40} : white;
            list.Begin(GX_QUADS, 4);
            list.Vertex(c.x0, c.y0, -0.5f, white, c.s0, c.t0);
            list.Vertex(c.x1, c.y0, -0.5f, other, c.s1, c.t0);
            list.Vertex(c.x1, c.y1, -0.5f, white, c.s1, c.t1);
            list.Vertex(c.x0, c.y1, -0.5f, other, c.s0, c.t1);
            list.Call();
            for (int y = 0; y < gx::kEfbHeight; ++y) {
                for (int x = 0; x < gx::kEfbWidth; ++x) {
                    pictures[varying].push_back(gx::ReadColor(x, y));
                }
            }
        }
        int differing = 0;
        for (std::size_t i = 0; i < pictures[0].size(); ++i) {
            differing += std::memcmp(&pictures[0][i], &pictures[1][i], sizeof(GXColor)) != 0 ? 1 : 0;
        }
        EXPECT_EQ(differing, 0);
    }
    // Texel for pixel: pixel (10 + x, 20 + y) shows texel (x, y).
    PatternTexture tex(GX_TF_RGBA8, 64, 32, 7, GX_CLAMP, GX_CLAMP, GX_NEAR);
    gx::Reset();
    SetUp();
    GXLoadTexObj(&tex.object, GX_TEXMAP0);
    GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    list.Rect(10, 20, 74, 52, 0.5f, GXColor{255, 255, 255, 255});
    list.Call();
    int misplaced = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            misplaced +=
                Same(gx::ReadColor(10 + x, 20 + y), gx::ReadTexel(tex.bytes.data(), 64, 32, GX_TF_RGBA8, x, y)) ? 0 : 1;
        }
    }
    EXPECT_EQ(misplaced, 0);
}

// A texture modulated by a white vertex colour and replacing the buffer comes out as its texels: those spans
// are written straight from the texture. They must write what the same draw gives when a second stage passes
// the result on, whatever the draw writes of colour and alpha, wherever the texels lie.
TEST_F(GXPixelModelReference, TexelsUnderAWhiteColourWriteWhatTheStagesGive)
{
    struct Placement
    {
        const char* name;
        float x0, y0, x1, y1, s0, t0, s1, t1;
    };
    const Placement placements[] = {
        {"texel for pixel", 10, 20, 74, 52, 0, 0, 1, 1},        {"backwards", 13, 21, 77, 53, 1, 1, 0, 0},
        {"past the edges", 10, 20, 138, 84, -0.5f, 0, 1.5f, 2}, {"two texels a pixel", 10, 20, 42, 36, 0, 0, 1, 1},
        {"whole screen", 0, 0, 640, 528, 0, 0, 10, 16.5f},
    };
    struct Writes
    {
        const char* name;
        bool colour, alpha, constantAlpha;
    };
    const Writes writes[] = {
        {"colour and alpha", true, true, false},
        {"colour", true, false, false},
        {"alpha", false, true, false},
        {"colour and a constant alpha", true, true, true},
    };
    PatternTexture tex(GX_TF_RGBA8, 64, 32, 13, GX_CLAMP, GX_CLAMP, GX_NEAR);
    const auto draw = [&](const Placement& p, const Writes& w, bool passedOn) {
        gx::Reset();
        SetUp();
        Background();
        GXSetColorUpdate(w.colour ? GX_TRUE : GX_FALSE);
        GXSetAlphaUpdate(w.alpha ? GX_TRUE : GX_FALSE);
        GXSetDstAlpha(w.constantAlpha ? GX_TRUE : GX_FALSE, 77);
        ModulateTexture(&tex.object);
        if (passedOn) {
            GXSetNumTevStages(2);
            GXSetTevOp(GX_TEVSTAGE1, GX_PASSCLR);
            GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
        }
        const GXColor white{255, 255, 255, 255};
        list.Begin(GX_QUADS, 4);
        list.Vertex(p.x0, p.y0, -0.5f, white, p.s0, p.t0);
        list.Vertex(p.x1, p.y0, -0.5f, white, p.s1, p.t0);
        list.Vertex(p.x1, p.y1, -0.5f, white, p.s1, p.t1);
        list.Vertex(p.x0, p.y1, -0.5f, white, p.s0, p.t1);
        list.Call();
        return FrameDigest();
    };
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.name);
        for (const Writes& w : writes) {
            SCOPED_TRACE(w.name);
            EXPECT_EQ(draw(p, w, false), draw(p, w, true));
        }
    }
}

TEST_F(GXPixelModelReference, TextureCopiesOfEveryFormatWriteTheSameBytes)
{
    for (int y = 0; y < gx::kEfbHeight; ++y) {
        for (int x = 0; x < gx::kEfbWidth; ++x) {
            gx::FillColor(x, y, 1, 1, GXColor{Byte(x * 7 + y), Byte(x ^ y), Byte(y * 3), Byte(x + y * 5)});
            gx::FillDepth(x, y, 1, 1, static_cast<std::uint32_t>(x * 977 + y * 31337) & 0xFFFFFFu);
        }
    }
    struct Rect
    {
        std::uint16_t left, top, width, height;
    };
    // Inside the buffer, reaching past its corner, and odd sizes.
    const Rect sources[] = {{0, 0, 64, 48}, {600, 500, 64, 48}, {3, 5, 37, 21}};
    const int formats[] = {GX_TF_RGBA8, GX_TF_RGB565, GX_TF_Z24X8, GX_TF_I8};
    Digest all;
    for (const _GXPixelFmt pixelFormat : {GX_PF_RGBA6_Z24, GX_PF_RGB8_Z24}) {
        GXSetPixelFmt(pixelFormat, GX_ZC_LINEAR);
        for (const int format : formats) {
            for (const GXBool mipmap : {GX_FALSE, GX_TRUE}) {
                for (const Rect& r : sources) {
                    // A destination a little larger than the copy: what lies past it stays as it was.
                    const int step = mipmap ? 2 : 1;
                    const int w = r.width / step + 1;
                    const int h = r.height / step + 1;
                    std::vector<std::uint8_t> dest(4u * static_cast<std::size_t>(w) * static_cast<std::size_t>(h) + 16u,
                                                   0xCD);
                    GXSetTexCopySrc(r.left, r.top, r.width, r.height);
                    GXSetTexCopyDst(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h),
                                    static_cast<_GXTexFmt>(format), mipmap);
                    GXCopyTex(dest.data(), GX_FALSE);
                    all.Add(dest.data(), dest.size());
                    if (format == GX_TF_RGBA8 && !mipmap && pixelFormat == GX_PF_RGBA6_Z24) {
                        // The copy reads back texel for pixel.
                        EXPECT_EQ(Text(gx::ReadTexel(dest.data(), w, h, format, 2, 3)),
                                  Text(gx::ReadColor(r.left + 2, r.top + 3)));
                    }
                }
            }
        }
    }
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    EXPECT_EQ(all.Value(), 2247043568134560637u);

    // A clearing copy clears its source rectangle, within the buffer, through the write masks.
    std::vector<std::uint8_t> dest(4u * 64u * 48u);
    GXSetCopyClear(GXColor{1, 2, 3, 4}, 0x00ABCD);
    GXSetColorUpdate(GX_FALSE);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXSetTexCopySrc(600, 500, 64, 48);
    GXSetTexCopyDst(64, 48, GX_TF_RGBA8, GX_FALSE);
    GXCopyTex(dest.data(), GX_TRUE);
    GXSetColorUpdate(GX_TRUE);
    EXPECT_EQ(FrameDigest(), 2587796417446976370u);
}

TEST_F(GXPixelModelReference, ARunWithoutRasterisingCountsAsOneWithIt)
{
    struct Counts
    {
        std::uint64_t commands, frames, displayCopies, textureCopies;
        gx::FrameCounts last;
        std::string log;
    };
    const auto run = [this](bool rasterizing) {
        gx::Reset();
        SetUp();
        gx::SetRasterizing(rasterizing);
        DrawScene();
        std::vector<std::uint8_t> texture(64u * 64u * 4u, 0xCD);
        GXSetTexCopySrc(0, 0, 64, 64);
        GXSetTexCopyDst(64, 64, GX_TF_RGBA8, GX_FALSE);
        GXCopyTex(texture.data(), GX_TRUE);
        // Without rasterising nothing is drawn, and the copies move no pixels.
        EXPECT_EQ(std::count(texture.begin(), texture.end(), 0xCD) == static_cast<long>(texture.size()), !rasterizing);
        GXSetDispCopySrc(0, 0, 640, 528);
        GXCopyDisp(nullptr, GX_TRUE);
        DrawScene();
        GXCopyDisp(nullptr, GX_TRUE);
        EXPECT_EQ(gx::LastDisplayCopy().pixels.empty(), !rasterizing);
        const gx::State& s = gx::GetState();
        // The calls by name: the log's arguments hold addresses that differ from run to run.
        std::string names;
        for (const gx::Call& call : gx::Log()) {
            names += call.name;
            names += '\n';
        }
        return Counts{gx::TotalCommands(), gx::FrameCount(), s.displayCopies, s.textureCopies, gx::LastFrame(), names};
    };
    const Counts drawn = run(true);
    const Counts counted = run(false);
    EXPECT_EQ(counted.commands, drawn.commands);
    EXPECT_EQ(counted.frames, 2u);
    EXPECT_EQ(counted.frames, drawn.frames);
    EXPECT_EQ(counted.displayCopies, drawn.displayCopies);
    EXPECT_EQ(counted.textureCopies, drawn.textureCopies);
    EXPECT_EQ(counted.last.commands, drawn.last.commands);
    EXPECT_EQ(counted.last.vertices, drawn.last.vertices);
    EXPECT_EQ(counted.last.primitives, drawn.last.primitives);
    EXPECT_EQ(counted.last.displayLists, drawn.last.displayLists);
    EXPECT_EQ(counted.last.listPrimitives, drawn.last.listPrimitives);
    EXPECT_EQ(counted.last.listVertices, drawn.last.listVertices);
    EXPECT_EQ(counted.log, drawn.log);
}
