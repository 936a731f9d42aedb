// Render targets over the frame-buffer model: the save stack, the area saved, cleared and put back, the
// texture memory each selection leaves, refused selections, stencil targets; and the run-time textures that
// draw through them (the half-size frame-buffer copy, filter chains on a selected target, bump-offset maps).

#include "engine/render/tests/MaterialTestSupport.h"
#include "engine/render/tests/RenderTestSupport.h"

#include "engine/render/texture/eBumpOffsetMap.h"
#include "engine/render/texture/eFilteredTexture.h"
#include "platform/vi/VI.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

using snowtools::ChunkFileWriter;
namespace gx = platform::gx;

namespace {

GXColor Pattern(int x, int y)
{
    return GXColor{static_cast<std::uint8_t>(x * 3), static_cast<std::uint8_t>(y * 5), static_cast<std::uint8_t>(x ^ y),
                   static_cast<std::uint8_t>(x + 2 * y)};
}

std::uint32_t DepthPattern(int x, int y)
{
    return (static_cast<std::uint32_t>(x) * 4099u + static_cast<std::uint32_t>(y) * 65537u) & gx::kMaxDepth;
}

// The top-left 300 x 300 pixels carry a pattern; a selection never reaches further.
constexpr int kPatternSize = 300;

void FillPattern()
{
    for (int y = 0; y < kPatternSize; ++y) {
        for (int x = 0; x < kPatternSize; ++x) {
            gx::FillColor(x, y, 1, 1, Pattern(x, y));
            gx::FillDepth(x, y, 1, 1, DepthPattern(x, y));
        }
    }
}

// The first pixel that differs from the pattern, as text; empty when none does.
std::string PatternMismatch()
{
    for (int y = 0; y < kPatternSize; ++y) {
        for (int x = 0; x < kPatternSize; ++x) {
            if (Text(gx::ReadColor(x, y)) != Text(Pattern(x, y)) || gx::ReadDepth(x, y) != DepthPattern(x, y)) {
                return "pixel " + std::to_string(x) + ", " + std::to_string(y) + ": " + Text(gx::ReadColor(x, y)) +
                       " depth " + std::to_string(gx::ReadDepth(x, y));
            }
        }
    }
    return "";
}

// What the viewport and scissor are, in the cache and in the processor.
struct Framing
{
    eViewport viewport;
    eViewport scissor;
    float gxViewport[6];
    std::uint32_t gxScissor[4];

    static Framing Now()
    {
        Framing f{eVideoPlatform::s_viewport, eVideoPlatform::s_scissor, {}, {}};
        std::memcpy(f.gxViewport, gx::GetState().viewport, sizeof f.gxViewport);
        std::memcpy(f.gxScissor, gx::GetState().scissor, sizeof f.gxScissor);
        return f;
    }
    bool operator==(const Framing& o) const
    {
        return viewport == o.viewport && scissor == o.scissor &&
               std::memcmp(gxViewport, o.gxViewport, sizeof gxViewport) == 0 &&
               std::memcmp(gxScissor, o.gxScissor, sizeof gxScissor) == 0;
    }
};

// A started device (50 Hz unless the test picks the 480-line mode) with display lists, the whole screen as
// viewport, and the data fixtures of the material tests.
class RenderTargetTest : public RenderDataTest
{
protected:
    void SetUp() override
    {
        RenderDataTest::SetUp();
        platform::vi::Reset();
        platform::settings::Reset();
        StartDevice();
    }
    void TearDown() override
    {
        RenderDataTest::TearDown();
        StopDevice();
        platform::settings::Reset();
        platform::vi::Reset();
    }

    void StartDevice()
    {
        ASSERT_TRUE(eVideoPlatform::Preinitialize());
        m_lists = std::make_unique<ScopedDisplayLists>(4000);
        ASSERT_TRUE(m_lists->Ok());
        eVideoPlatform::s_nRenderTargetActive = 0;
        eVideoPlatform::s_nCurStencilState = 0;
        eRenderTargetData::s_nOffset = 0;
        // The processor's state was reset: the cache must not skip sending the whole screen.
        eVideoPlatform::s_viewport = eViewport{};
        eVideoPlatform::s_scissor = eViewport{};
        eVideo::SetViewport(nullptr);
        gx::ClearLog();
    }
    void StopDevice()
    {
        m_lists.reset();
        eVideoPlatform::Uninitialize();
        eVideoPlatform::s_pRenderMode = nullptr;
        eVideoPlatform::s_bPal60 = false;
        eVideoPlatform::s_nCurStencilState = 0;
        eVideoPlatform::s_nRenderTargetActive = 0;
        eRenderTargetData::s_nOffset = 0;
    }

    eRenderTarget* MakeTarget(const char* name, int16_t w, int16_t h, bool stencil = false)
    {
        ChunkFileWriter writer;
        writer.Header();
        rdata::RenderTarget(writer, name, w, h, stencil, false, 1);
        cFile file;
        Open(writer, &file);
        eRenderTarget* target = Make<eRenderTarget>();
        EXPECT_TRUE(target->Read(file, &m_pool));
        return target;
    }
    static void Select(eRenderTarget* target, unsigned int clearColour, eViewport* viewport = nullptr)
    {
        target->Select(cHandleT<eTexture>(target), true, true, clearColour, viewport);
    }
    static GXColor Texel(const eRenderTarget* target, int x, int y)
    {
        const GXTexObj& o = target->m_pData->m_texObj;
        return gx::ReadTexel(o.image, o.width, o.height, o.format, x, y);
    }

    std::unique_ptr<ScopedDisplayLists> m_lists;
};

} // namespace

TEST_F(RenderTargetTest, NestedSelectionsStackTheirSavesAndLeaveTheFrameAsItWas)
{
    eRenderTarget* a = MakeTarget("A", 64, 64);
    eRenderTarget* b = MakeTarget("B", 32, 32);
    FillPattern();
    const Framing before = Framing::Now();

    Select(a, 0x80FF0000u);
    EXPECT_EQ(eRenderTargetData::s_nOffset, 32768u);
    EXPECT_EQ(eVideoPlatform::s_nRenderTargetActive, 1);
    // The area is cleared to the clear colour (alpha 0x80 kept) and the farthest depth; nothing else changes.
    EXPECT_EQ(Text(gx::ReadColor(0, 0)), Text(GXColor{255, 0, 0, 0x80}));
    EXPECT_EQ(Text(gx::ReadColor(63, 63)), Text(GXColor{255, 0, 0, 0x80}));
    EXPECT_EQ(gx::ReadDepth(63, 63), gx::kMaxDepth);
    EXPECT_EQ(Text(gx::ReadColor(64, 10)), Text(Pattern(64, 10)));
    EXPECT_EQ(Text(gx::ReadColor(10, 64)), Text(Pattern(10, 64)));
    // The target's own viewport, one frame-buffer pixel per texel.
    EXPECT_EQ(eVideoPlatform::s_viewport, (eViewport{0, 0, 64, 64}));
    EXPECT_EQ(gx::GetState().viewport[2], 64.0f);
    EXPECT_EQ(gx::GetState().viewport[3], 64.0f);
    // Saved depth, then colour with the clear, into the save stack at the device's stencil area.
    EXPECT_EQ(a->m_pData->m_pColorSave, eVideoPlatform::s_pStencil);
    EXPECT_EQ(static_cast<unsigned char*>(a->m_pData->m_pDepthSave),
              static_cast<unsigned char*>(eVideoPlatform::s_pStencil) + 16384);
    EXPECT_EQ(Text(gx::ReadTexel(a->m_pData->m_pColorSave, 64, 64, GX_TF_RGBA8, 5, 7)), Text(Pattern(5, 7)));

    // Drawn while A is selected.
    gx::FillColor(40, 0, 24, 64, GXColor{0, 0, 255, 255});
    Select(b, 0xFF00FF00u);
    EXPECT_EQ(eRenderTargetData::s_nOffset, 40960u);
    EXPECT_EQ(eVideoPlatform::s_nRenderTargetActive, 2);
    gx::FillColor(0, 0, 8, 8, GXColor{1, 2, 3, 4});
    b->Unselect();
    EXPECT_EQ(eRenderTargetData::s_nOffset, 32768u);
    EXPECT_EQ(eVideoPlatform::s_nRenderTargetActive, 1);
    EXPECT_FALSE(b->IsSelected());
    // B holds what was drawn into it; A's area is as B found it, with A's viewport back.
    EXPECT_EQ(Text(Texel(b, 7, 7)), Text(GXColor{1, 2, 3, 4}));
    EXPECT_EQ(Text(Texel(b, 8, 8)), Text(GXColor{0, 255, 0, 255}));
    EXPECT_EQ(Text(gx::ReadColor(7, 7)), Text(GXColor{255, 0, 0, 0x80}));
    EXPECT_EQ(gx::ReadDepth(7, 7), gx::kMaxDepth);
    EXPECT_EQ(eVideoPlatform::s_viewport, (eViewport{0, 0, 64, 64}));

    a->Unselect();
    EXPECT_EQ(eRenderTargetData::s_nOffset, 0u);
    EXPECT_EQ(eVideoPlatform::s_nRenderTargetActive, 0);
    EXPECT_EQ(Text(Texel(a, 0, 0)), Text(GXColor{255, 0, 0, 0x80}));
    EXPECT_EQ(Text(Texel(a, 40, 0)), Text(GXColor{0, 0, 255, 255}));
    EXPECT_EQ(PatternMismatch(), "");
    EXPECT_TRUE(Framing::Now() == before);
}

TEST_F(RenderTargetTest, TheAreaComesBackUnderTheCullingOfOrdinaryGeometry)
{
    // Render targets are selected in the middle of the draw bins, with the last model material's culling still
    // set; the quad that puts the area back faces the viewer as all geometry shown does.
    eRenderTarget* a = MakeTarget("A", 64, 64);
    FillPattern();
    eVideoPlatform::SetCullMode(GX_CULL_FRONT, false);
    Select(a, 0xFF000000u);
    EXPECT_EQ(Text(gx::ReadColor(5, 5)), Text(GXColor{0, 0, 0, 255}));
    a->Unselect();
    EXPECT_EQ(PatternMismatch(), "");
}

TEST_F(RenderTargetTest, AViewportGivenToSelectFollowsTheTargetsOwn)
{
    eRenderTarget* target = MakeTarget("T", 64, 32);
    eViewport inner{1, 1, 62, 30};
    const Framing before = Framing::Now();
    Select(target, 0xFF000000u, &inner);
    EXPECT_EQ(eVideoPlatform::s_viewport, inner);
    EXPECT_EQ(gx::GetState().viewport[0], 1.0f);
    EXPECT_EQ(gx::GetState().viewport[3], 30.0f);
    target->Unselect();
    EXPECT_TRUE(Framing::Now() == before);
}

TEST_F(RenderTargetTest, SelectionsThatWouldOverflowTheSaveStackAreRefused)
{
    eRenderTarget* first = MakeTarget("First", 256, 256);
    eRenderTarget* second = MakeTarget("Second", 512, 512);
    eRenderTarget* third = MakeTarget("Third", 256, 256);
    eRenderTarget* tiny = MakeTarget("Tiny", 1, 1);
    tImageTexture* owner = Make<tImageTexture>();
    eRenderTarget::s_nMagicNum = 5;
    Select(first, 0xFF000000u);
    Select(second, 0xFF000000u);
    // Two nested 256 x 256 selections fill the stack exactly.
    EXPECT_EQ(eRenderTargetData::s_nOffset, 1048576u);
    gx::ClearLog();
    for (eRenderTarget* t : {third, tiny}) {
        t->Select(cHandleT<eTexture>(owner), true, true, 0xFFFFFFFFu, nullptr);
        EXPECT_FALSE(t->IsSelected());
        EXPECT_EQ(t->m_owner.Get(), nullptr);
        EXPECT_EQ(t->m_nStamp, 0u);
        // Its Unselect has nothing to end.
        t->Unselect();
    }
    // A target already selected is not selected again.
    first->Select(cHandleT<eTexture>(owner), true, true, 0xFFFFFFFFu, nullptr);
    EXPECT_EQ(first->m_owner.Get(), first);
    EXPECT_EQ(gx::Log().size(), 0u);
    EXPECT_EQ(eRenderTargetData::s_nOffset, 1048576u);
    EXPECT_EQ(eVideoPlatform::s_nRenderTargetActive, 2);

    second->Unselect();
    first->Unselect();
    EXPECT_EQ(eRenderTargetData::s_nOffset, 0u);
    EXPECT_EQ(eVideoPlatform::s_nRenderTargetActive, 0);
    // A second Unselect does nothing.
    gx::ClearLog();
    first->Unselect();
    EXPECT_EQ(gx::Log().size(), 0u);
    EXPECT_EQ(eRenderTargetData::s_nOffset, 0u);
}

TEST_F(RenderTargetTest, AStencilTargetOnlyMarksItsSelection)
{
    eRenderTarget* stencil = MakeTarget("Stencil", 64, 64, true);
    ASSERT_NE(stencil->m_pData, nullptr);
    EXPECT_EQ(stencil->m_pData->m_pImage, nullptr);
    tImageTexture* owner = Make<tImageTexture>();
    eRenderTarget::s_nMagicNum = 9;
    FillPattern();
    stencil->Select(cHandleT<eTexture>(owner), false, false, 0xFFFFFFFFu, nullptr);
    EXPECT_TRUE(stencil->IsSelected());
    EXPECT_EQ(stencil->m_owner.Get(), owner);
    EXPECT_EQ(stencil->m_nStamp, 9u);
    EXPECT_EQ(gx::Log().size(), 0u);
    EXPECT_EQ(eVideoPlatform::s_nRenderTargetActive, 0);
    EXPECT_EQ(eRenderTargetData::s_nOffset, 0u);
    stencil->Unselect();
    EXPECT_FALSE(stencil->IsSelected());
    EXPECT_EQ(gx::Log().size(), 0u);
    EXPECT_EQ(PatternMismatch(), "");
}

TEST_F(RenderTargetTest, PlatformDataComesFromTheGraphicsPoolAndTheDevicesPool)
{
    const unsigned int deviceBefore = eVideoPlatform::GetPool()->GetAllocator()->GetUsedSize();
    eRenderTarget* wide = MakeTarget("Wide", 512, 128);
    const unsigned int deviceUsed = eVideoPlatform::GetPool()->GetAllocator()->GetUsedSize() - deviceBefore;
    EXPECT_EQ(wide->m_nWidth, 256);
    EXPECT_EQ(wide->m_nHeight, 128);
    // 256 x 128 texels of four bytes, with at most an allocation's bookkeeping on top.
    EXPECT_GE(deviceUsed, 131072u);
    EXPECT_LT(deviceUsed, 131072u + 256u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide->m_pData->m_pImage) % 32, 0u);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(wide->m_pData), &m_graphicsPool);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(wide->m_pData->m_pImage), eVideoPlatform::GetPool());
    // Unselect copies the whole area into the texture memory.
    Select(wide, 0xFF204060u);
    wide->Unselect();
    EXPECT_EQ(Text(Texel(wide, 255, 127)), Text(GXColor{0x20, 0x40, 0x60, 0xFF}));

    // A target without area gets no data; a loading pool without a graphics-data pool fails the read.
    for (const auto& size : {std::pair<int16_t, int16_t>{0, 16}, {16, -4}}) {
        eRenderTarget* empty = MakeTarget("Empty", size.first, size.second);
        EXPECT_EQ(empty->m_pData, nullptr);
        Select(empty, 0xFF000000u);
        EXPECT_FALSE(empty->IsSelected());
    }
    ChunkFileWriter w;
    w.Header();
    rdata::RenderTarget(w, "T", 16, 16);
    cFile file;
    OpenMarked(w, &file);
    cDynamicMemPool bare("NoGraphics", 0x10000, 0);
    eRenderTarget* target = Make<eRenderTarget>();
    EXPECT_FALSE(target->Read(file, &bare));
    ExpectMarker(file);
    EXPECT_EQ(target->m_pData, nullptr);

    // Destroying a target gives its memory back.
    delete wide;
    m_made.erase(std::find(m_made.begin(), m_made.end(), wide));
    EXPECT_EQ(eVideoPlatform::GetPool()->GetAllocator()->GetUsedSize(), deviceBefore);
}

TEST_F(RenderTargetTest, APoolThatRunsOutFailsTheReadAndKeepsNothingItMade)
{
    cMemPool* device = eVideoPlatform::GetPool();
    const unsigned int graphicsBefore = m_graphicsPool.GetAllocator()->GetUsedSize();
    const unsigned int deviceBefore = device->GetAllocator()->GetUsedSize();
    ChunkFileWriter w;
    w.Header();
    rdata::RenderTarget(w, "Small", 16, 16);
    for (int i = 0; i < 3; ++i) {
        rdata::RenderTarget(w, "Large", 64, 64);
    }
    cFile file;
    OpenMarked(w, &file);
    eRenderTarget* target = Make<eRenderTarget>();
    ASSERT_TRUE(target->Read(file, &m_pool));
    ASSERT_NE(target->m_pData, nullptr);

    // Reading again fails where the image in the device's pool, or the record, finds no room. The old data
    // went first (its freed image is too small for the new one), and what the failed read made goes too.
    const struct
    {
        const char* what;
        cMemPool* squeezed;
    } cases[] = {
        {"no room for the image", device},
        {"no room for the record", &m_graphicsPool},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            tPoolSqueeze squeeze(c.squeezed, 0);
            EXPECT_FALSE(target->Read(file, &m_pool));
        }
        EXPECT_EQ(target->m_pData, nullptr);
        EXPECT_EQ(m_graphicsPool.GetAllocator()->GetUsedSize(), graphicsBefore);
        EXPECT_EQ(device->GetAllocator()->GetUsedSize(), deviceBefore);
        // It is not selected or bound as if it had an image.
        Select(target, 0xFF000000u);
        EXPECT_FALSE(target->IsSelected());
        eVideoPlatform::SetTextures(target, nullptr, nullptr, nullptr);
        EXPECT_EQ(eVideoPlatform::s_rstate.numTevStages, 0);
        eVideoPlatform::SetTextures(nullptr, nullptr, nullptr, nullptr);
    }

    // With room again the same data reads.
    ASSERT_TRUE(target->Read(file, &m_pool));
    ExpectMarker(file);
    ASSERT_NE(target->m_pData, nullptr);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(target->m_pData->m_pImage), device);
}

TEST_F(RenderTargetTest, ACopiedTargetKeepsItsFlagsStampAndOwnerButHasNoData)
{
    eRenderTarget* target = MakeTarget("T", 32, 32);
    target->m_bAlpha = true;
    eRenderTarget::s_nMagicNum = 12;
    Select(target, 0xFF000000u);
    target->Unselect();
    eRenderTarget* copy = Make<eRenderTarget>();
    copy->AssignCopy(target);
    EXPECT_TRUE(copy->m_bFlag1);
    EXPECT_TRUE(copy->m_bAlpha);
    EXPECT_EQ(copy->m_nStamp, 12u);
    EXPECT_EQ(copy->m_owner.Get(), target);
    EXPECT_EQ(copy->m_nWidth, 32);
    EXPECT_EQ(copy->m_pData, nullptr);
    eVideoPlatform::SetTextures(copy, nullptr, nullptr, nullptr);
    EXPECT_EQ(eVideoPlatform::s_rstate.numTevStages, 0);
}

TEST_F(RenderTargetTest, TwoMaterialsUsingOneFrameBufferTextureCopyItOnceAtHalfSize)
{
    // The 480-line mode.
    StopDevice();
    platform::settings::SetEuRgb60Mode(1);
    platform::vi::SetTvFormat(VI_EURGB60);
    StartDevice();
    ASSERT_TRUE(eVideoPlatform::s_bPal60);

    eRenderTarget* marker = MakeTarget("Marker", 8, 8);
    eFrameBufferTexture* copy = Make<eFrameBufferTexture>();
    copy->m_target = cHandleT<eRenderTarget>(marker);
    tModelMtl* first = Make<tModelMtl>();
    tModelMtl* second = Make<tModelMtl>();
    first->m_textures[0] = cHandleT<eTexture>(copy);
    second->m_textures[0] = cHandleT<eTexture>(copy);
    // Alternating black and white columns.
    for (int x = 0; x < 640; ++x) {
        const std::uint8_t v = (x % 2) == 0 ? 0 : 255;
        gx::FillColor(x, 0, 1, 456, GXColor{v, v, v, 255});
    }
    eMaterial::MakeCurrent(first, nullptr, nullptr);
    eMaterial::MakeCurrent(second, nullptr, nullptr);
    EXPECT_EQ(gx::GetState().textureCopies, 1u);
    EXPECT_EQ(copy->m_nWidth, 640);
    EXPECT_EQ(copy->m_nHeight, 456);
    EXPECT_EQ(gx::GetState().texCopyDst[0], 320);
    EXPECT_EQ(gx::GetState().texCopyDst[1], 228);
    EXPECT_EQ(gx::GetState().lastTexCopyDest, eVideoPlatform::s_pBufferCopy);
    for (const auto& p : {std::pair{0, 0}, std::pair{319, 227}, std::pair{100, 50}}) {
        EXPECT_EQ(Text(gx::ReadTexel(eVideoPlatform::s_pBufferCopy, 320, 228, GX_TF_RGBA8, p.first, p.second)),
                  Text(GXColor{128, 128, 128, 255}));
    }
    // The copy as a texture: half size, clamped, linear; its alpha only when not opaque.
    eVideoPlatform::SetTextures(copy, nullptr, nullptr, nullptr);
    const GXTexObj& bound = gx::GetState().texMaps[0].contents;
    EXPECT_EQ(bound.image, eVideoPlatform::s_pBufferCopy);
    EXPECT_EQ(bound.width, 320);
    EXPECT_EQ(bound.height, 228);
    EXPECT_EQ(bound.format, GX_TF_RGBA8);
    EXPECT_EQ(bound.wrapS, GX_CLAMP);
    EXPECT_EQ(bound.magFilter, GX_LINEAR);
    EXPECT_EQ(gx::GetState().tev[0].alphaIn[2], GX_CA_KONST);
    eMaterial::Flip();

    // The next stamp copies again; a selected marker neither copies nor binds.
    eRenderTarget::Flip();
    Select(marker, 0xFF000000u);
    eVideoPlatform::SetTextures(nullptr, nullptr, nullptr, nullptr);
    eVideoPlatform::SetTextures(copy, nullptr, nullptr, nullptr);
    EXPECT_EQ(eVideoPlatform::s_rstate.numTevStages, 0);
    marker->Unselect();
    // The marker's own two saves and its copy-out.
    EXPECT_EQ(gx::GetState().textureCopies, 4u);
    eVideoPlatform::SetTextures(nullptr, nullptr, nullptr, nullptr);
    eVideoPlatform::SetTextures(copy, nullptr, nullptr, nullptr);
    EXPECT_EQ(gx::GetState().textureCopies, 5u);
    EXPECT_EQ(marker->m_owner.Get(), copy);
}

TEST_F(RenderTargetTest, ASelectedTargetIsNeverRenderedNorBoundByAFilterChain)
{
    eRenderTarget* target = MakeTarget("T", 32, 32);
    eFilteredTexture* filtered = Make<eFilteredTexture>();
    filtered->m_target = cHandleT<eRenderTarget>(target);
    ASSERT_TRUE(filtered->m_filters.SetSize(1));
    tFilter* filter = static_cast<tFilter*>(tFilter::New(&m_pool, filtered));
    filtered->m_filters[0] = filter;
    Select(target, 0xFF000000u);
    eVideoPlatform::SetTextures(filtered, nullptr, nullptr, nullptr);
    EXPECT_TRUE(RenderEvents().empty());
    EXPECT_EQ(eVideoPlatform::s_rstate.numTevStages, 0);
    target->Unselect();
    eVideoPlatform::SetTextures(nullptr, nullptr, nullptr, nullptr);
    eVideoPlatform::SetTextures(filtered, nullptr, nullptr, nullptr);
    EXPECT_EQ(RenderEvents(), (std::vector<std::string>{"f.filter:T"}));
    EXPECT_EQ(gx::GetState().texMaps[0].object, &target->m_pData->m_texObj);
}

TEST_F(RenderTargetTest, ABumpOffsetMapAddsNoStageAndCopiesItsData)
{
    eBumpOffsetMap* bump = Make<eBumpOffsetMap>();
    bump->m_bFlag = false;
    bump->m_fValue = 0.25f;
    eVideoPlatform::SetTextures(bump, nullptr, nullptr, nullptr);
    EXPECT_EQ(eVideoPlatform::s_rstate.numTevStages, 0);
    EXPECT_EQ(gx::CountCalls("GXLoadTexObj"), 0u);
    eBumpOffsetMap* copy = Make<eBumpOffsetMap>();
    copy->AssignCopy(bump);
    EXPECT_FALSE(copy->m_bFlag);
    EXPECT_EQ(copy->m_fValue, 0.25f);
    EXPECT_EQ(copy->m_pPlatformData, nullptr);
}
