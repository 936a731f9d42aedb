#include "RenderTestSupport.h"

#include "core/system/cByteOrder.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/render/video/eDynamicVertChunk.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace gx = platform::gx;
using VP = eVideoPlatform;

namespace {

bool SameMatrix(const mMatrix4& a, const mMatrix4& b)
{
    return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

// Field by field: the record has padding that copies need not carry.
bool SameState(const VP::eRenderState& a, const VP::eRenderState& b)
{
    bool same = std::memcmp(a.projection, b.projection, sizeof a.projection) == 0 &&
                SameMatrix(a.viewMatrix, b.viewMatrix) && SameMatrix(a.textureMatrix[0], b.textureMatrix[0]) &&
                SameMatrix(a.textureMatrix[1], b.textureMatrix[1]) &&
                SameMatrix(a.textureProjectionMatrix, b.textureProjectionMatrix) &&
                SameMatrix(a.textureClipMatrix, b.textureClipMatrix);
    same = same && a.textureMatrixType[0] == b.textureMatrixType[0] &&
           a.textureMatrixType[1] == b.textureMatrixType[1] && a.fogCamera == b.fogCamera &&
           a.numTevStages == b.numTevStages && a.numTexGens == b.numTexGens && a.curTevStage == b.curTevStage &&
           a.curTexMap == b.curTexMap && a.curTexCoord == b.curTexCoord && a.blendMode == b.blendMode &&
           a.blendEnable == b.blendEnable && a.vertexFormat == b.vertexFormat && a.zWrite == b.zWrite &&
           a.zTest == b.zTest && a.zCompare == b.zCompare && a.materialColor == b.materialColor &&
           a.materialColor2 == b.materialColor2 && a.ambientColor == b.ambientColor && a.lightColor == b.lightColor;
    for (int i = 0; i < 2; ++i) {
        same = same && a.textures[i] == b.textures[i] && a.texGenType[i] == b.texGenType[i] &&
               a.texGenMatrix[i] == b.texGenMatrix[i] && a.texGenSrc[i] == b.texGenSrc[i];
    }
    return same && a.alphaTest == b.alphaTest && a.alphaRef == b.alphaRef && a.lighting == b.lighting &&
           a.colorWrite == b.colorWrite && a.alphaWrite == b.alphaWrite && a.cullMode == b.cullMode &&
           a.secondPassBlendMode == b.secondPassBlendMode;
}

GXColor Pattern(int x, int y)
{
    return GXColor{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x + y),
                   static_cast<std::uint8_t>(3 * x + y)};
}

std::uint32_t DepthPattern(int x, int y)
{
    return (static_cast<std::uint32_t>(x) * 977u + static_cast<std::uint32_t>(y) * 131071u) & gx::kMaxDepth;
}

void FillPattern()
{
    for (int y = 0; y < gx::kEfbHeight; ++y) {
        for (int x = 0; x < gx::kEfbWidth; ++x) {
            gx::FillColor(x, y, 1, 1, Pattern(x, y));
            gx::FillDepth(x, y, 1, 1, DepthPattern(x, y));
        }
    }
}

// The first pixel that differs from the pattern, as text; empty when none does.
std::string PatternMismatch(bool depthToo)
{
    for (int y = 0; y < gx::kEfbHeight; ++y) {
        for (int x = 0; x < gx::kEfbWidth; ++x) {
            const GXColor c = gx::ReadColor(x, y);
            if (Text(c) != Text(Pattern(x, y)) || (depthToo && gx::ReadDepth(x, y) != DepthPattern(x, y))) {
                return "pixel " + std::to_string(x) + ", " + std::to_string(y) + ": " + Text(c) + " depth " +
                       std::to_string(gx::ReadDepth(x, y));
            }
        }
    }
    return "";
}

// The index of the first logged call with that name at or after from; the log's size when none.
std::size_t Find(const char* name, std::size_t from = 0)
{
    const auto& log = gx::Log();
    for (std::size_t i = from; i < log.size(); ++i) {
        if (std::strcmp(log[i].name, name) == 0) {
            return i;
        }
    }
    return log.size();
}

// The last value of a call logged before index end; empty when none.
std::string LastArgsBefore(const char* name, std::size_t end)
{
    std::string args;
    for (std::size_t i = 0; i < end && i < gx::Log().size(); ++i) {
        if (std::strcmp(gx::Log()[i].name, name) == 0) {
            args = gx::Log()[i].args;
        }
    }
    return args;
}

} // namespace

// A started 50 Hz device with dynamic display lists, the whole screen as viewport.
class ScreenPass : public RenderStateTest
{
protected:
    void SetUp() override
    {
        RenderStateTest::SetUp();
        ASSERT_TRUE(VP::Preinitialize());
        m_lists = std::make_unique<ScopedDisplayLists>(4000);
        ASSERT_TRUE(m_lists->Ok());
        eVideo::SetViewport(nullptr);
        VP::s_nCurStencilState = 0;
        eCameraBins::s_nLastSortFlags = 0;
        gx::ClearLog();
    }
    void TearDown() override
    {
        m_lists.reset();
        VP::Uninitialize();
        VP::s_pRenderMode = nullptr;
        VP::s_bPal60 = false;
        VP::s_nCurStencilState = 0;
        eCameraBins::s_nLastSortFlags = 0xFFFF;
        eVideo::s_nClearColor = eColor(0);
        RenderStateTest::TearDown();
    }

    // Binds a texture pair, so that the passes' unbinding rebuilds the pass-through stage.
    void BindSomething() { VP::SetTextures(&m_texture, nullptr, nullptr, nullptr); }

    // The last block written to the current display list, seen as count vertices.
    const unsigned char* LastVertices(int count) const
    {
        const eDisplayList* list = eDisplayList::GetCurrent();
        return list->m_pCurrent - eDynamicVertChunk::GetBlockSize(count) + 4;
    }

    std::unique_ptr<ScopedDisplayLists> m_lists;
    FakeTexture m_texture;
};

TEST_F(ScreenPass, ClearViewportWritesOnlyWhatItIsAskedToAndRestoresTheState)
{
    BindSomething();
    VP::SetZMode(false, true, GX_LEQUAL);
    VP::SetCullMode(GX_CULL_BACK, false);
    const VP::eRenderState before = VP::s_rstate;
    gx::ClearLog();

    VP::ClearViewport(false, true, eColor(0x80FF4020u));
    const std::size_t draw = Find("GXCallDisplayList");
    ASSERT_LT(draw, gx::Log().size());
    // Colour writes off, depth writes on with every pixel passing, at the draw.
    EXPECT_EQ(LastArgsBefore("GXSetColorUpdate", draw), "0");
    EXPECT_EQ(LastArgsBefore("GXSetAlphaUpdate", draw), "0");
    EXPECT_EQ(LastArgsBefore("GXSetZMode", draw), "1, 7, 1");
    EXPECT_EQ(LastArgsBefore("GXSetCullMode", draw), "0");
    // Afterwards everything is as it was.
    EXPECT_TRUE(SameState(VP::s_rstate, before));
    EXPECT_TRUE(GX().colorUpdate);
    EXPECT_FALSE(GX().zUpdate);
    EXPECT_EQ(GX().zFunc, GX_LEQUAL);
    EXPECT_EQ(eCameraBins::s_nLastSortFlags, 0xFFFFu);
    // The quad's colour in the stream's order: red first.
    const unsigned char* v = LastVertices(4);
    EXPECT_EQ(v[12], 0xFF);
    EXPECT_EQ(v[15], 0x80);
    EXPECT_EQ(cLoadBEFloat(v), -1.0f);
    EXPECT_EQ(cLoadBEFloat(v + 8), -1.0f);
}

TEST_F(ScreenPass, ClearViewportChangesOnlyTheViewportsPixels)
{
    // Virtual (100, 100, 200, 100) is frame-buffer (100, 110) to (300, 220) at 50 Hz.
    const eViewport viewport{100, 100, 200, 100};
    eVideo::SetViewport(&viewport);
    BindSomething();
    gx::FillColor(0, 0, gx::kEfbWidth, gx::kEfbHeight, GXColor{1, 2, 3, 4});
    gx::FillDepth(0, 0, gx::kEfbWidth, gx::kEfbHeight, 0x777777);

    VP::ClearViewport(false, true, eColor(0x80FF4020u));
    const struct
    {
        int x, y;
        bool inside;
    } probes[] = {{100, 110, true},  {299, 219, true},  {200, 150, true},  {99, 150, false},
                  {300, 150, false}, {200, 109, false}, {200, 220, false}, {0, 0, false}};
    for (const auto& p : probes) {
        EXPECT_EQ(Text(gx::ReadColor(p.x, p.y)), Text(GXColor{1, 2, 3, 4})) << p.x << ", " << p.y;
        EXPECT_EQ(gx::ReadDepth(p.x, p.y), p.inside ? 0u : 0x777777u) << p.x << ", " << p.y;
    }

    gx::FillDepth(0, 0, gx::kEfbWidth, gx::kEfbHeight, 0x777777);
    VP::ClearViewport(true, false, eColor(0x80FF4020u));
    for (const auto& p : probes) {
        EXPECT_EQ(Text(gx::ReadColor(p.x, p.y)), Text(p.inside ? GXColor{0xFF, 0x40, 0x20, 0x80} : GXColor{1, 2, 3, 4}))
            << p.x << ", " << p.y;
        EXPECT_EQ(gx::ReadDepth(p.x, p.y), 0x777777u) << p.x << ", " << p.y;
    }
}

TEST_F(ScreenPass, DrawQuadChangesOnlyTheVertexFormat)
{
    VP::SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f);
    VP::SetVertexFormat(VP::kVertexFormatWorld);
    VP::eRenderState before = VP::s_rstate;
    gx::ClearLog();
    const mVec4 st{{0.0f, 0.0f, 1.0f, 1.0f}};
    eVideo::DrawQuad(0.0f, 0.0f, 1.0f, 1.0f, st, 0x11223344u);
    EXPECT_EQ(VP::s_rstate.vertexFormat, VP::kVertexFormatDynamic);
    before.vertexFormat = VP::kVertexFormatDynamic;
    EXPECT_TRUE(SameState(VP::s_rstate, before));
    EXPECT_EQ(gx::CountCalls("GXCallDisplayList"), 1u);
    const unsigned char* v = LastVertices(4);
    const float expected[4][5] = {{0, 0, 0, 0, 1}, {1, 0, 0, 1, 1}, {1, 0, 1, 1, 0}, {0, 0, 1, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        const unsigned char* p = v + 24 * i;
        EXPECT_EQ(cLoadBEFloat(p), expected[i][0]) << i;
        EXPECT_EQ(cLoadBEFloat(p + 4), expected[i][1]) << i;
        EXPECT_EQ(cLoadBEFloat(p + 8), expected[i][2]) << i;
        EXPECT_EQ(p[12], 0x11) << i; // the colour is taken as it comes
        EXPECT_EQ(cLoadBEFloat(p + 16), expected[i][3]) << i;
        EXPECT_EQ(cLoadBEFloat(p + 20), expected[i][4]) << i;
    }
}

TEST_F(ScreenPass, BlurSpritesShiftFourCopiesByHalfTheScaledOffset)
{
    const VP::eRenderState before = VP::s_rstate;
    gx::ClearLog();
    VP::DrawBlurSprites(eColor(0xFF808080u), 0.01f, 0.0f, 1.0f);
    const std::size_t draw = Find("GXCallDisplayList");
    ASSERT_LT(draw, gx::Log().size());
    EXPECT_EQ(gx::Log()[draw].args.substr(gx::Log()[draw].args.find(", ")), ", 416");
    // Additive with a constant destination alpha during the draw only.
    EXPECT_EQ(LastArgsBefore("GXSetBlendMode", draw), "1, 4, 1, 5");
    EXPECT_EQ(LastArgsBefore("GXSetDstAlpha", draw), "1, 255");
    EXPECT_FALSE(GX().dstAlphaEnable);
    EXPECT_TRUE(SameState(VP::s_rstate, before));
    const unsigned char* v = LastVertices(16);
    const float shifts[4] = {0.005f, -0.005f, 0.005f, -0.005f};
    const float base[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int q = 0; q < 4; ++q) {
        for (int i = 0; i < 4; ++i) {
            const unsigned char* p = v + 24 * (4 * q + i);
            EXPECT_FLOAT_EQ(cLoadBEFloat(p + 16), base[i][0] + shifts[q]) << q << " " << i;
            EXPECT_EQ(cLoadBEFloat(p + 20), base[i][1]) << q << " " << i;
        }
    }
    // Red first in the stream.
    EXPECT_EQ(v[12], 0x80);
    EXPECT_EQ(v[15], 0xFF);
}

TEST_F(ScreenPass, StencilStatesAdvanceOnlyAsTheTechniqueAllows)
{
    // State 0: applying binds nothing.
    VP::ApplyStencilTexture(1);
    EXPECT_EQ(gx::Log().size(), 0u);
    // Off in state 0 does nothing either.
    VP::EnableStencil(false);
    EXPECT_EQ(VP::s_nCurStencilState, 0);
    EXPECT_EQ(gx::Log().size(), 0u);

    VP::EnableStencil(true);
    EXPECT_EQ(VP::s_nCurStencilState, 1);
    EXPECT_EQ(gx::CountCalls("GXCopyTex"), 1u);
    EXPECT_EQ(GX().pixelFormat, GX_PF_RGB8_Z24);
    EXPECT_EQ(GX().texCopyDst[1], 528);
    EXPECT_EQ(GX().texCopyFormat, GX_TF_RGBA8);
    EXPECT_EQ(GX().lastTexCopyDest, VP::s_pBufferCopy);
    EXPECT_EQ(gx::CountCalls("GXPixModeSync"), 1u);
    // Saved once: neither a second on nor an off copies again in state 1.
    VP::EnableStencil(true);
    VP::EnableStencil(false);
    EXPECT_EQ(gx::CountCalls("GXCopyTex"), 1u);
    EXPECT_EQ(VP::s_nCurStencilState, 1);

    // The first apply copies the mask and restores the frame; later ones only bind.
    gx::ClearLog();
    VP::s_rstate.curTexMap = 0;
    VP::ApplyStencilTexture(0);
    EXPECT_EQ(VP::s_nCurStencilState, 2);
    EXPECT_EQ(gx::CountCalls("GXCopyTex"), 1u);
    EXPECT_EQ(GX().texCopyFormat, GX_TF_RGB565);
    EXPECT_EQ(GX().lastTexCopyDest, VP::s_pStencil);
    EXPECT_EQ(GX().pixelFormat, GX_PF_RGBA6_Z24);
    EXPECT_EQ(gx::CountCalls("GXCallDisplayList"), 1u);
    EXPECT_EQ(GX().texMaps[0].object, &VP::s_stencilTexObj);
    gx::ClearLog();
    VP::ApplyStencilTexture(0);
    EXPECT_EQ(gx::CountCalls("GXCopyTex"), 0u);
    EXPECT_EQ(gx::CountCalls("GXLoadTexObj"), 1u);

    // Off in state 2 starts a new mask: the frame is saved and cleared again.
    VP::EnableStencil(false);
    EXPECT_EQ(VP::s_nCurStencilState, 1);
    EXPECT_EQ(gx::CountCalls("GXCopyTex"), 1u);
    // A new frame starts over.
    eVideo::BeginFrame();
    EXPECT_EQ(VP::s_nCurStencilState, 0);
}

TEST_F(ScreenPass, StencilMaskLeavesTheFrameAsItWasAndTheMaskInTheStencilTexture)
{
    eVideo::s_nClearColor = eColor(0xFF102030u);
    FillPattern();
    VP::EnableStencil(true);
    // The frame was saved and cleared to the clear colour for the mask; the scene's depth stays, so that only
    // the parts of the volumes behind it mark the mask.
    EXPECT_EQ(Text(gx::ReadColor(5, 5)), Text(GXColor{0x10, 0x20, 0x30, 255}));
    EXPECT_EQ(gx::ReadDepth(5, 5), DepthPattern(5, 5));
    // The shadow volumes draw the mask.
    gx::FillColor(200, 100, 50, 40, GXColor{255, 255, 255, 255});

    VP::ApplyStencilTexture(0);
    EXPECT_EQ(PatternMismatch(false), "");
    const auto* stencil = static_cast<const unsigned char*>(VP::s_pStencil);
    auto texel = [&](int x, int y) {
        const std::size_t i = static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x);
        return (stencil[2 * i] << 8) | stencil[2 * i + 1];
    };
    EXPECT_EQ(texel(200, 100), 0xFFFF);
    EXPECT_EQ(texel(249, 139), 0xFFFF);
    EXPECT_EQ(texel(250, 139), (0x10 >> 3) << 11 | (0x20 >> 2) << 5 | (0x30 >> 3));
    EXPECT_EQ(texel(0, 527), (0x10 >> 3) << 11 | (0x20 >> 2) << 5 | (0x30 >> 3));
}

TEST_F(ScreenPass, AMaskNothingAppliedIsClosedWithTheFrameBackAndTheMaskKept)
{
    eVideo::s_nClearColor = eColor(0xFF102030u);
    FillPattern();
    // Closing without a mask changes nothing.
    eVideo::EndStencil();
    EXPECT_EQ(VP::s_nCurStencilState, 0);
    EXPECT_EQ(gx::CountCalls("GXCopyTex"), 0u);

    VP::EnableStencil(true);
    gx::FillColor(200, 100, 50, 40, GXColor{255, 255, 255, 255});
    // The stencil layers end with no stencil texture applied, the volumes' material still culling front faces.
    VP::SetCullMode(GX_CULL_FRONT, false);
    eVideo::EndStencil();
    EXPECT_EQ(VP::s_nCurStencilState, 3);
    EXPECT_EQ(PatternMismatch(false), "");
    EXPECT_EQ(GX().pixelFormat, GX_PF_RGBA6_Z24);
    const auto* stencil = static_cast<const unsigned char*>(VP::s_pStencil);
    EXPECT_EQ((stencil[2 * (100 * 640 + 200)] << 8) | stencil[2 * (100 * 640 + 200) + 1], 0xFFFF);

    // The volumes' material lets go after the layers ended: the frame stays. A later apply binds the kept mask.
    gx::ClearLog();
    VP::EnableStencil(false);
    EXPECT_EQ(VP::s_nCurStencilState, 3);
    eVideo::EndStencil();
    VP::s_rstate.curTexMap = 0;
    VP::ApplyStencilTexture(0);
    EXPECT_EQ(gx::CountCalls("GXCopyTex"), 0u);
    EXPECT_EQ(GX().texMaps[0].object, &VP::s_stencilTexObj);
    EXPECT_EQ(PatternMismatch(false), "");
    // A new mask starts over.
    VP::EnableStencil(true);
    EXPECT_EQ(VP::s_nCurStencilState, 1);
    EXPECT_EQ(gx::CountCalls("GXCopyTex"), 1u);
}

TEST_F(ScreenPass, RestoreCopyBufferPutsColourAndDepthBackExactly)
{
    FillPattern();
    std::vector<unsigned char> depth(640u * 528u * 4u);
    GXSetTexCopySrc(0, 0, 640, 528);
    GXSetTexCopyDst(640, 528, GX_TF_Z24X8, GX_FALSE);
    GXCopyTex(depth.data(), GX_FALSE);
    GXSetTexCopyDst(640, 528, GX_TF_RGBA8, GX_FALSE);
    GXSetCopyClear(GXColor{0, 0, 0, 0}, 0xFFFFFF);
    GXCopyTex(VP::s_pBufferCopy, GX_TRUE);
    ASSERT_NE(PatternMismatch(true), "");
    GXTexObj depthObj;
    GXInitTexObj(&depthObj, depth.data(), 640, 528, GX_TF_Z24X8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&depthObj, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);

    VP::SetZMode(true, true, GX_LEQUAL);
    VP::SetAlphaRef(true, 200);
    const VP::eRenderState before = VP::s_rstate;
    eCameraBins::s_nLastSortFlags = 3;
    VP::RestoreCopyBuffer(&VP::s_bufferCopyTexObj, &depthObj);
    EXPECT_EQ(PatternMismatch(true), "");
    EXPECT_TRUE(SameState(VP::s_rstate, before));
    EXPECT_EQ(GX().zTexOp, GX_ZT_DISABLE);
    EXPECT_EQ(eCameraBins::s_nLastSortFlags, 0xFFFFu);
}

// The frame copy's stage is built behind the bound-texture cache. Put back outside a texture's Apply while nothing
// is bound, it must not outlive the pass: the next untextured draw (here a clear, in the engine a letterbox bar or
// a backdrop) reads no texture, where it would draw the saved frame squeezed into its own quad.
TEST_F(ScreenPass, AfterTheSavedFrameComesBackAnUntexturedDrawReadsNoTexture)
{
    const struct
    {
        const char* how;
        void (*putBack)();
    } cases[] = {
        {"a mask nothing applied, closed",
         [] {
             VP::EnableStencil(true);
             eVideo::EndStencil();
         }},
        {"the copy drawn back directly", [] { VP::RestoreCopyBuffer(&VP::s_bufferCopyTexObj, nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        VP::s_nCurStencilState = 0;
        // Something textured drew, then something untextured: the cache holds no texture.
        BindSomething();
        VP::SetTextures(nullptr, nullptr, nullptr, nullptr);
        FillPattern();
        GXSetTexCopySrc(0, 0, 640, 528);
        GXSetTexCopyDst(640, 528, GX_TF_RGBA8, GX_FALSE);
        GXCopyTex(VP::s_pBufferCopy, GX_FALSE);
        c.putBack();
        ASSERT_EQ(PatternMismatch(false), "");
        EXPECT_EQ(VP::s_rstate.textures[0], nullptr);

        VP::ClearViewport(true, false, eColor(0xFF40C020u));
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{320, 26}, std::pair{639, 527}, std::pair{77, 300}}) {
            EXPECT_EQ(Text(gx::ReadColor(x, y)), Text(GXColor{0x40, 0xC0, 0x20, 0xFF})) << x << ", " << y;
        }
    }
}

TEST_F(ScreenPass, WithAFullDisplayListEveryPassDrawsNothingAndKeepsTheState)
{
    BindSomething();
    FillPattern();
    eDisplayList* list = eDisplayList::GetCurrent();
    list->m_pCurrent = list->m_pBase + list->m_nSize - 32;
    VP::SetZMode(true, true, GX_LEQUAL);
    VP::SetBlendMode(eMaterial::kBlendModeAdditive);
    const VP::eRenderState before = VP::s_rstate;
    gx::ClearLog();

    const mVec4 st{{0.0f, 0.0f, 1.0f, 1.0f}};
    eVideo::DrawQuad(-1, -1, 1, 1, st, 0xFFFFFFFFu);
    VP::ClearViewport(true, true, eColor(0xFFFFFFFFu));
    VP::RestoreCopyBuffer(&VP::s_bufferCopyTexObj, nullptr);
    VP::DrawBlurSprites(eColor(0xFFFFFFFFu), 0.1f, 0.1f, 1.0f);
    EXPECT_EQ(gx::CountCalls("GXCallDisplayList"), 0u);
    EXPECT_TRUE(SameState(VP::s_rstate, before));
    EXPECT_EQ(PatternMismatch(true), "");
    EXPECT_EQ(list->m_pCurrent, list->m_pBase + list->m_nSize - 32);
}
