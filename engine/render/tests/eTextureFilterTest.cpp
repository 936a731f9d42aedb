// The sprite and water filters over the pixel model and the recorder, and the blur's grey level: their blocks,
// what they draw into the target, what they leave of the frame and of the caller's camera, and what they refuse.

#include "engine/render/tests/MaterialTestSupport.h"
#include "engine/render/tests/RenderTestSupport.h"
#include "engine/render/tests/SpriteMtlDouble.h"

#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/texture/eReflectionTexture.h"
#include "engine/render/texture/eTextureFilter.h"
#include "engine/render/video/eDynamicVertChunk.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eCameraBins.h"
#include "math/mMatrix4.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using snowtools::ChunkFileWriter;
namespace gx = platform::gx;

namespace {

// The casts keep the low eight bits, so x = 37 gives 259 and a red of 3. Both 7 and 3 are odd, so
// red differs between columns and green between rows across the pattern, and a shifted copy of the
// pattern does not pass for the original.
GXColor Pattern(int x, int y)
{
    return GXColor{static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 3), static_cast<std::uint8_t>(x ^ y),
                   255};
}

// The largest target made here is 64 by 64, so the pattern has four times its area and also shows
// drawing that spills past a target's size.
constexpr int kPatternSize = 128;

// Call it before the filter runs; PatternMismatch then tells whether the frame came through
// unchanged.
void FillPattern()
{
    for (int y = 0; y < kPatternSize; ++y) {
        for (int x = 0; x < kPatternSize; ++x) {
            gx::FillColor(x, y, 1, 1, Pattern(x, y));
        }
    }
}

// Returns the position and colour of the first pixel that differs, scanning row by row, or an
// empty string when the whole square matches. Tests compare the result with "", so a failure
// prints the pixel.
std::string PatternMismatch()
{
    for (int y = 0; y < kPatternSize; ++y) {
        for (int x = 0; x < kPatternSize; ++x) {
            if (Text(gx::ReadColor(x, y)) != Text(Pattern(x, y))) {
                return std::to_string(x) + ", " + std::to_string(y) + ": " + Text(gx::ReadColor(x, y));
            }
        }
    }
    return "";
}

// An effect material (camera, frame and two factors per draw) that records its calls in order.
class tEffectMtl : public eParticleSystemMtl
{
public:
    explicit tEffectMtl(std::string tag) : eParticleSystemMtl(nullptr), m_tag(std::move(tag)) {}
    void AssignCopy(const cBase*) override {}
    void Apply(const eCamera*, const eWorld*) const override
    {
        // The event list is shared by the materials, so the calls of a surface and an overlay
        // appear in one sequence.
        RenderEvents().push_back(m_tag + ".apply");
        // The opposite of what the filter wants, so that its own setting shows.
        eVideoPlatform::SetAlphaBlendEnable(m_bBlendOnApply);
    }
    void Unapply() const override { RenderEvents().push_back(m_tag + ".unapply"); }
    // Writes the two factors and whether the frame is the identity into the event text. The
    // comparison is byte by byte, so a frame with a negative zero in it would be reported as
    // "frame".
    void ApplyDynamic(const eCamera&, const mOCS& frame, float a, float b) const override
    {
        char text[64];
        std::snprintf(text, sizeof text, ".dynamic(%g, %g, %s)", a, b,
                      std::memcmp(&frame, &mOCS::Identity(), sizeof frame) == 0 ? "identity" : "frame");
        RenderEvents().push_back(m_tag + text);
    }
    std::string m_tag;
    // False suits the overlay, which is to be drawn blended. A test sets it to true for the
    // surface, which is to be drawn with blending off.
    bool m_bBlendOnApply = false;
};

// Brings up the video platform and the display lists for each test and puts the renderer's static
// state at known values, since statics outlive a single test.
class TextureFilterTest : public RenderDataTest
{
protected:
    void SetUp() override
    {
        RenderDataTest::SetUp();
        ASSERT_TRUE(eVideoPlatform::Preinitialize());
        // The device's start-up put the processor in its power-on state: the cache follows it there.
        eVideoPlatform::ResetState();
        m_lists = std::make_unique<ScopedDisplayLists>(60000);
        ASSERT_TRUE(m_lists->Ok());
        eVideoPlatform::s_nRenderTargetActive = 0;
        eVideoPlatform::s_nCurStencilState = 0;
        eRenderTargetData::s_nOffset = 0;
        eVideoPlatform::s_viewport = eViewport{};
        eVideoPlatform::s_scissor = eViewport{};
        eVideo::SetViewport(nullptr);
        eVideo::s_engineTime = cTimeValue(0);
        // These two values differ from what a restored camera leaves behind (0xFFFF and null), so
        // ExpectCameraBack can see that the filter reset them. The pointer is just something other
        // than null; there is no vertex shader at that address.
        eCameraBins::s_nLastSortFlags = 0;
        eCameraBins::s_pLastVertexShader = reinterpret_cast<const eVertexShader*>(&m_lists);
        mOCS frame = mOCS::Identity();
        // The camera is turned and moved, so its view matrix is not the identity and cannot be
        // mistaken for one that was never loaded.
        frame.SetHP(40.0f, -20.0f);
        frame.origin.Set(3.0f, -4.0f, 10.0f);
        m_camera.SetCameraToWorld(frame, true);
        gx::ClearLog();
    }
    void TearDown() override
    {
        // The base's teardown runs while the display lists and the platform still exist; those go
        // afterwards, in the reverse order of SetUp.
        RenderDataTest::TearDown();
        m_lists.reset();
        eVideoPlatform::Uninitialize();
        eVideoPlatform::s_pRenderMode = nullptr;
        eVideoPlatform::s_nCurStencilState = 0;
        eVideoPlatform::s_nRenderTargetActive = 0;
        eRenderTargetData::s_nOffset = 0;
        // SetUp pointed this at a member of the fixture, which is about to be destroyed.
        eCameraBins::s_pLastVertexShader = nullptr;
        eVideo::s_engineTime = cTimeValue(0);
    }

    // Builds the target by writing a block and reading it back, so it is set up by the same Read
    // that loads one from a file. The check is an EXPECT because gtest's ASSERT macros cannot be
    // used in a function that returns a value.
    eRenderTarget* MakeTarget(const char* name, int16_t w, int16_t h)
    {
        ChunkFileWriter writer;
        writer.Header();
        rdata::RenderTarget(writer, name, w, h, false, false, 1);
        cFile file;
        Open(writer, &file);
        eRenderTarget* target = Make<eRenderTarget>();
        EXPECT_TRUE(target->Read(file, &m_pool));
        return target;
    }
    // Registers the object with the manager, notes it in m_made and returns the same pointer, so
    // that a handle can be made from it in one expression.
    template <class T> T* Keep(T* object)
    {
        EXPECT_TRUE(cManager::Add(object));
        m_made.push_back(object);
        return object;
    }
    // Reads from the texture image the target owns, not from the frame, so it shows what was
    // copied out at the end of the pass.
    static GXColor Texel(const eRenderTarget* target, int x, int y)
    {
        const GXTexObj& o = target->m_pData->m_texObj;
        return gx::ReadTexel(o.image, o.width, o.height, o.format, x, y);
    }
    // The caller's camera is loaded again: its view matrix, and the bins' cached state forgotten.
    void ExpectCameraBack(bool vertexShaderCleared)
    {
        EXPECT_EQ(std::memcmp(&eVideoPlatform::s_rstate.viewMatrix, &m_camera.m_worldToCamera, sizeof(mMatrix4)), 0);
        EXPECT_EQ(eVideoPlatform::s_rstate.fogCamera, &m_camera);
        EXPECT_EQ(eCameraBins::s_nLastSortFlags, 0xFFFFu);
        if (vertexShaderCleared) {
            EXPECT_EQ(eCameraBins::s_pLastVertexShader, nullptr);
        }
    }
    // The logged display-list calls of a given size.
    static std::vector<std::string> ListCalls(unsigned int size)
    {
        std::vector<std::string> calls;
        const std::string tail = ", " + std::to_string(size);
        for (const gx::Call& call : gx::Log()) {
            if (std::strcmp(call.name, "GXCallDisplayList") == 0 && call.args.size() > tail.size() &&
                call.args.compare(call.args.size() - tail.size(), tail.size(), tail) == 0) {
                calls.push_back(call.args);
            }
        }
        return calls;
    }

    std::unique_ptr<ScopedDisplayLists> m_lists;
    eCamera m_camera;
};

} // namespace

TEST_F(TextureFilterTest, SpriteAndWaterBlocksAddAValuePerVersion)
{
    struct Row
    {
        uint32_t version;
        bool first;
        bool alphaWrite;
        uint32_t clear;
    };
    // Each version appends one value, and a value the block lacks must come out as its default:
    // false, false and 0xFF000000. The values written differ from those defaults, so a skipped
    // read cannot pass for a real one.
    const Row sprites[] = {{1, false, false, 0xFF000000u}, {2, true, false, 0xFF000000u},
                           {3, true, true, 0xFF000000u},  {4, true, true, 0x11223344u}};
    for (const Row& row : sprites) {
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(row.version);
        // The inner block is the part common to both filters, with a version of its own. The
        // material reference follows it: one for the sprite filter, two for the water filter.
        w.BeginBlock(1);
        rdata::Ref(w, -1);
        rdata::Ref(w, -1);
        w.EndBlock();
        rdata::Ref(w, -1);
        if (row.version >= 2) {
            w.Bool(true);
        }
        if (row.version >= 3) {
            w.Bool(true);
        }
        if (row.version >= 4) {
            w.U32(0x11223344u);
        }
        w.EndBlock();
        cFile file;
        OpenMarked(w, &file);
        eSpriteFilter filter(nullptr);
        ASSERT_TRUE(filter.Read(file, &m_pool)) << row.version;
        ExpectMarker(file);
        EXPECT_EQ(filter.m_bFirstFlag, row.first) << row.version;
        EXPECT_EQ(filter.m_bAlphaWrite, row.alphaWrite) << row.version;
        EXPECT_EQ(filter.m_clearColor, row.clear) << row.version;
    }
    for (uint32_t version = 1; version <= 4; ++version) {
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(version);
        w.BeginBlock(1);
        rdata::Ref(w, -1);
        rdata::Ref(w, -1);
        w.EndBlock();
        rdata::Ref(w, -1);
        rdata::Ref(w, -1);
        const float values[3] = {2.0f, 0.25f, 0.125f};
        // Version 1 writes no float and version 4 writes three, in the order exponent, bias,
        // offset.
        for (uint32_t i = 0; i + 1 < version; ++i) {
            w.F32(values[i]);
        }
        w.EndBlock();
        cFile file;
        OpenMarked(w, &file);
        eWaterFilter filter(nullptr);
        ASSERT_TRUE(filter.Read(file, &m_pool)) << version;
        ExpectMarker(file);
        EXPECT_EQ(filter.m_fExponent, version >= 2 ? 2.0f : 1.0f);
        EXPECT_EQ(filter.m_fBias, version >= 3 ? 0.25f : 0.0f);
        EXPECT_EQ(filter.m_fOffset, version >= 4 ? 0.125f : 0.0f);
    }
    // Another version, or a filter block of another version, is skipped and fails.
    for (int which = 0; which < 4; ++which) {
        const bool water = which >= 2;
        const bool badOuter = which % 2 == 0;
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(badOuter ? 5 : 1);
        w.BeginBlock(badOuter ? 1 : 2);
        rdata::Ref(w, -1);
        rdata::Ref(w, -1);
        w.EndBlock();
        rdata::Ref(w, -1);
        if (water) {
            rdata::Ref(w, -1);
        }
        w.EndBlock();
        cFile file;
        OpenMarked(w, &file);
        std::unique_ptr<eTextureFilter> filter;
        if (water) {
            filter = std::make_unique<eWaterFilter>(nullptr);
        } else {
            filter = std::make_unique<eSpriteFilter>(nullptr);
        }
        EXPECT_FALSE(filter->Read(file, &m_pool)) << which;
        // A refused block must still be passed over to its end, or whatever follows it in the file
        // would be read from the wrong place.
        ExpectMarker(file);
    }
    EXPECT_EQ(eSpriteFilter::Type()->GetTypeId(), 99u);
    EXPECT_EQ(eWaterFilter::Type()->GetTypeId(), 585u);
    EXPECT_EQ(eWaterFilter::Type()->GetParentType(), eTextureFilter::Type());
}

TEST_F(TextureFilterTest, BlurGreyIsAQuarterOfTheStrengthTruncatedAndLimited)
{
    tWhiteTexture* source = Keep(new tWhiteTexture);
    // Four additive copies of white in the blur's grey: 4 x 63 at strength 1 (63.75 truncated), full at 4.
    const struct
    {
        float strength;
        int level;
    } rows[] = {{1.0f, 4 * 63}, {4.0f, 255}, {8.0f, 255}, {0.5f, 4 * 31}};
    // At strength 0.5 one copy is 255 x 0.5 / 4 = 31.875, cut to 31, and four of them add up to
    // 124, not 127. At strength 8 the grey would be 510 and is limited to 255.
    for (const auto& row : rows) {
        eRenderTarget* target = MakeTarget("Blurred", 32, 32);
        eBlurFilter blur(nullptr);
        blur.m_source = cHandleT<eTexture>(source);
        blur.m_fStrength = row.strength;
        // Without spread the four copies fall on top of each other, so the middle texel holds
        // their full sum.
        blur.m_fSpread = 0.0f;
        blur.Apply(cHandleT<eTexture>(target), &m_camera, nullptr);
        const GXColor c = Texel(target, 16, 16);
        EXPECT_EQ(c.r, row.level) << row.strength;
        EXPECT_EQ(c.g, row.level) << row.strength;
        EXPECT_EQ(c.b, row.level) << row.strength;
        // The frame must be in its six-bit format with dithering on after the blur. Six bits a
        // channel could not hold steps of 63 exactly, so the sums above also show that the blur
        // did not draw in that format.
        EXPECT_EQ(gx::GetState().pixelFormat, GX_PF_RGBA6_Z24);
        EXPECT_TRUE(gx::GetState().dither);
    }
}

TEST_F(TextureFilterTest, ASpriteFilterFillsItsTargetWithItsMaterialAndLeavesTheFrame)
{
    eRenderTarget* target = MakeTarget("Composed", 64, 32);
    tSpriteMtl* material = Keep(new tSpriteMtl);
    material->m_color = eColor(0xFF3366CCu);
    // White leaves the material's colour unchanged, so the texels can be compared with it
    // directly.
    material->m_textures[0] = cHandleT<eTexture>(Keep(new tWhiteTexture));
    eSpriteFilter filter(nullptr);
    filter.m_material = cHandleT<eMaterial>(material);
    FillPattern();
    eVideo::SetCamera(m_camera);
    gx::ClearLog();

    filter.Apply(cHandleT<eTexture>(target), &m_camera, nullptr);
    // Three corners and the middle show that the sprite covers the target from edge to edge.
    for (const auto& p : {std::pair{0, 0}, std::pair{63, 31}, std::pair{32, 16}, std::pair{0, 31}}) {
        const GXColor c = Texel(target, p.first, p.second);
        // Only the colour is compared; the alpha is replaced by 255 on the side read back.
        EXPECT_EQ(Text(GXColor{c.r, c.g, c.b, 255}), Text(GXColor{0x33, 0x66, 0xCC, 255}))
            << p.first << ", " << p.second;
    }
    // The filter draws in the frame before the result is copied to the target, so the pixels it
    // covered must have been put back.
    EXPECT_EQ(PatternMismatch(), "");
    // Made current once, drawn white at full opacity through the filter's own camera.
    EXPECT_EQ(eMaterial::s_pLastMaterial, material);
    EXPECT_EQ(material->m_nApplies, 1);
    EXPECT_EQ(material->m_lastTint, eColor(0xFFFFFFFFu));
    EXPECT_EQ(material->m_fLastOpacity, 1.0f);
    EXPECT_EQ(gx::CountCalls("GXCallDisplayList") > 0, true);
    ExpectCameraBack(true);
    EXPECT_EQ(target->m_owner.Get(), target);

    // Without a camera, target or material nothing at all is sent.
    eSpriteFilter loose(nullptr);
    loose.m_material = cHandleT<eMaterial>(material);
    gx::ClearLog();
    // Three ways to have nothing to do: no camera, an empty target handle with no default target,
    // and no material. The log must stay empty, so the filter has to find this out before it
    // changes even a piece of state.
    filter.Apply(cHandleT<eTexture>(target), nullptr, nullptr);
    loose.Apply(cHandleT<eTexture>(), &m_camera, nullptr);
    loose.m_material = cHandleT<eMaterial>();
    loose.Apply(cHandleT<eTexture>(target), &m_camera, nullptr);
    EXPECT_EQ(gx::Log().size(), 0u);
}

TEST_F(TextureFilterTest, FiltersWhoseTargetCannotBeSelectedLeaveTheFrameAlone)
{
    // The save stack cannot take the target's saves: what the filter draws would land in the frame itself.
    eRenderTarget* target = MakeTarget("Full", 64, 64);
    tSpriteMtl* material = Keep(new tSpriteMtl);
    material->m_color = eColor(0xFF3366CCu);
    eSpriteFilter sprite(nullptr);
    sprite.m_material = cHandleT<eMaterial>(material);
    eWaterFilter water(nullptr);
    water.m_surface = cHandleT<eMaterial>(Keep(new tEffectMtl("A")));
    water.m_overlay = cHandleT<eMaterial>(Keep(new tEffectMtl("B")));
    const eTextureFilter* filters[] = {&sprite, &water};
    for (const eTextureFilter* filter : filters) {
        // The pattern is drawn afresh for each filter, so damage done by the first cannot be
        // blamed on the second.
        FillPattern();
        eVideo::SetCamera(m_camera);
        // Leaves 64 units of the save stack free, far too few for the pixels of a 64 by 64 area,
        // so selecting the target has to fail.
        eRenderTargetData::s_nOffset = eRenderTargetData::kSaveStackSize - 64;
        gx::ClearLog();
        filter->Apply(cHandleT<eTexture>(target), &m_camera, nullptr);
        EXPECT_FALSE(target->IsSelected());
        EXPECT_EQ(PatternMismatch(), "");
        EXPECT_EQ(gx::CountCalls("GXCallDisplayList"), 0u);
    }
    // The offset is static and was set by hand, so no Unselect would bring it back.
    eRenderTargetData::s_nOffset = 0;
}

TEST_F(TextureFilterTest, AFilterWhoseTargetIsSelectedAlreadyLeavesThatSelectionOpen)
{
    // An outer pass draws into the target (a material's virtual texture can run a filter whose default target it
    // is): the filter must neither draw into the outer pass's area nor end its selection.
    eRenderTarget* target = MakeTarget("Outer", 32, 32);
    tWhiteTexture* source = Keep(new tWhiteTexture);
    eBlurFilter blur(nullptr);
    blur.m_source = cHandleT<eTexture>(source);
    blur.m_defaultTarget = cHandleT<eRenderTarget>(target);
    tSpriteMtl* material = Keep(new tSpriteMtl);
    eSpriteFilter sprite(nullptr);
    sprite.m_material = cHandleT<eMaterial>(material);
    sprite.m_defaultTarget = cHandleT<eRenderTarget>(target);
    eWaterFilter water(nullptr);
    water.m_surface = cHandleT<eMaterial>(Keep(new tEffectMtl("A")));
    water.m_overlay = cHandleT<eMaterial>(Keep(new tEffectMtl("B")));
    water.m_defaultTarget = cHandleT<eRenderTarget>(target);
    const eTextureFilter* filters[] = {&blur, &sprite, &water};
    for (const eTextureFilter* filter : filters) {
        eVideo::SetCamera(m_camera);
        // This plays the outer pass. The saves it makes raise the stack offset, which is noted
        // below as the value the filters must leave alone.
        target->Select(cHandleT<eTexture>(), false, false, 0xFF000000u, nullptr);
        ASSERT_TRUE(target->IsSelected());
        const unsigned int offset = eRenderTargetData::s_nOffset;
        gx::ClearLog();
        // Given the target itself, and given nothing (the default target is the selected one).
        filter->Apply(cHandleT<eTexture>(target), &m_camera, nullptr);
        // With an empty handle the filter falls back to its default target, which is the same
        // selected one, so this reaches the refusal by the second route.
        filter->Apply(cHandleT<eTexture>(), &m_camera, nullptr);
        EXPECT_TRUE(target->IsSelected());
        EXPECT_EQ(eRenderTargetData::s_nOffset, offset);
        EXPECT_EQ(gx::CountCalls("GXCallDisplayList"), 0u);
        // A copy here would end the outer pass early, with its drawing half done.
        EXPECT_EQ(gx::CountCalls("GXCopyTex"), 0u);
        target->Unselect();
        // The outer pass can still undo its own saves, and the stack is empty again for the next
        // filter.
        EXPECT_EQ(eRenderTargetData::s_nOffset, 0u);
    }
}

TEST_F(TextureFilterTest, TheWaterGridIsADiscOfSpokesFadingWithTheViewingAngle)
{
    // A camera ten units above the water, looking level; the reflection puts the water at height 2.
    mOCS frame = mOCS::Identity();
    frame.origin.Set(5.0f, 7.0f, 12.0f);
    m_camera.SetCameraToWorld(frame, true);
    eRenderTarget* mirrorTarget = MakeTarget("Mirror", 16, 16);
    eReflectionTexture* mirror = Make<eReflectionTexture>();
    mirror->m_target = cHandleT<eRenderTarget>(mirrorTarget);
    mirror->m_fDistance = 2.0f;
    tEffectMtl* surface = Keep(new tEffectMtl("A"));
    // The grid takes the water's height from the reflection texture in the surface's first slot;
    // its distance of 2 is ten units below the eye at 12.
    surface->m_textures[0] = cHandleT<eTexture>(mirror);
    eWaterFilter water(nullptr);
    water.m_surface = cHandleT<eMaterial>(surface);

    // Static storage keeps this large array off the stack. BuildGrid fills it anew on each call.
    static eWaterFilter::Grid grid;
    water.BuildGrid(m_camera, grid);
    // The far plane's D is negative for this camera, so its negation is the distance to the rim.
    const float farDist = -m_camera.m_frustum.planes[mFrustum::kFar].GetD();
    ASSERT_GT(farDist, 1.0f);
    // The bound is inclusive because the grid has one more spoke than kSpokes, the one that closes
    // the disc.
    for (int s = 0; s <= eWaterFilter::kSpokes; ++s) {
        // Every spoke starts straight below the eye, opaque.
        EXPECT_EQ(grid[s][0].x, 5.0f);
        EXPECT_EQ(grid[s][0].y, 7.0f);
        EXPECT_EQ(grid[s][0].z, 2.0f);
        EXPECT_EQ(grid[s][0].rgba, 0xFFFFFFFFu) << s;
        // The rim lies at the far distance, and the alpha falls toward it.
        const float dx = grid[s][40].x - 5.0f;
        const float dy = grid[s][40].y - 7.0f;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), farDist, farDist * 1e-5f);
        for (int i = 1; i < eWaterFilter::kRings; ++i) {
            // Alpha is the low byte of the colour. It may stay level between two rings but must
            // not rise on the way out.
            EXPECT_LE(grid[s][i].rgba & 0xFFu, grid[s][i - 1].rgba & 0xFFu);
            // Setting the low byte gives all ones only if the other three bytes are 0xFF already,
            // so the colour is white and the alpha alone varies.
            EXPECT_EQ(grid[s][i].rgba | 0xFFu, 0xFFFFFFFFu);
        }
        EXPECT_LT(grid[s][40].rgba & 0xFFu, 8u);
    }
    // Spoke 4 points along +x (22.5 x 4 degrees), spoke 16 closes the disc on spoke 0.
    EXPECT_NEAR(grid[4][20].y, 7.0f, 1e-3f);
    EXPECT_GT(grid[4][20].x, 5.0f);
    // The closing spoke must equal the first bit for bit. Positions worked out from a full turn
    // could be off by a rounding error and leave a crack at the seam.
    EXPECT_EQ(std::memcmp(grid[16], grid[0], sizeof grid[0]), 0);
    // Ring radii grow with the cube of the ring number.
    EXPECT_NEAR(grid[0][20].y - 7.0f, farDist / 8.0f, farDist * 1e-5f);

    // The defaults changed: the bias lifts grazing vertices, the offset lowers all of them.
    water.m_fBias = 1.0f;
    water.BuildGrid(m_camera, grid);
    EXPECT_EQ(grid[3][40].rgba & 0xFFu, 255u);
    water.m_fBias = 0.0f;
    water.m_fOffset = 0.5f;
    water.BuildGrid(m_camera, grid);
    // Straight below the eye the alpha was 1; lowered by 0.5 it is 127.5 of 255, cut to 127.
    EXPECT_EQ(grid[3][0].rgba & 0xFFu, 127u);
}

TEST_F(TextureFilterTest, WaterValuesThatAreNotNumbersGiveTransparentVertices)
{
    // A map's water filter may carry any bits in its floats: a quiet NaN in the bias, exponent or offset makes the
    // vertex alpha a NaN, which must come out as a byte, not as an undefined conversion.
    mOCS frame = mOCS::Identity();
    frame.origin.Set(5.0f, 7.0f, 12.0f);
    m_camera.SetCameraToWorld(frame, true);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float exponent;
        float bias;
        float offset;
    } rows[] = {{1.0f, nan, 0.0f}, {nan, 0.25f, 0.0f}, {1.0f, 0.0f, nan}};
    static eWaterFilter::Grid grid;
    for (const auto& row : rows) {
        eWaterFilter water(nullptr);
        water.m_fExponent = row.exponent;
        water.m_fBias = row.bias;
        water.m_fOffset = row.offset;
        water.BuildGrid(m_camera, grid);
        for (int s = 0; s <= eWaterFilter::kSpokes; ++s) {
            for (int i = 0; i < eWaterFilter::kRings; ++i) {
                // White with zero alpha, also at the middle of the disc, where ordinary values
                // give 255.
                EXPECT_EQ(grid[s][i].rgba, 0xFFFFFF00u) << s << " " << i;
            }
        }
    }
}

TEST_F(TextureFilterTest, WaterCoordinatesArePlainProjectionAtTimeZeroAndRippleLater)
{
    tEffectMtl* surface = Keep(new tEffectMtl("A"));
    eWaterFilter water(nullptr);
    water.m_surface = cHandleT<eMaterial>(surface);
    static eWaterFilter::Grid grid;

    // The matrix is the camera's world-to-camera matrix times its texture projection, as the filter builds it.
    mMatrix4 projection;
    mMatrix4 unused;
    eCamera::MakeTextureProjectionMatrix(&projection, &unused, m_camera.m_cameraToWorld, m_camera.m_cameraToWorld,
                                         m_camera.m_frustum, false);
    m_camera.UpdateWorldToProj();
    mMatrix4 m;
    m.Xform(m_camera.m_worldToCamera, projection);
    // Takes the point as a row vector and divides by the third component, as a projected texture
    // lookup does.
    auto project = [](const mMatrix4& x, const eWaterFilter::eGridVertex& p, float* u, float* v) {
        const float o[3] = {p.x * x.m[0][0] + p.y * x.m[1][0] + p.z * x.m[2][0] + x.m[3][0],
                            p.x * x.m[0][1] + p.y * x.m[1][1] + p.z * x.m[2][1] + x.m[3][1],
                            p.x * x.m[0][2] + p.y * x.m[1][2] + p.z * x.m[2][2] + x.m[3][2]};
        *u = o[0] / o[2];
        *v = o[1] / o[2];
    };
    // SetUp left the engine time at zero, where the ripple adds nothing, so the coordinates are
    // the bare projection.
    water.BuildGrid(m_camera, grid);
    float largestGap = 0.0f;
    for (int s = 0; s < eWaterFilter::kSpokes; ++s) {
        // Ring 0 is left out because the spokes share that one point. Steps of three from ring 1
        // still end on the rim, ring 40.
        for (int i = 1; i < eWaterFilter::kRings; i += 3) {
            float u = 0.0f;
            float v = 0.0f;
            project(m, grid[s][i], &u, &v);
            // The tolerance grows with the coordinate, because the division makes the values, and
            // their rounding errors, large where the third component is small.
            EXPECT_NEAR(grid[s][i].u, u, 1e-4f * (1.0f + std::fabs(u))) << s << " " << i;
            EXPECT_NEAR(grid[s][i].v, v, 1e-4f * (1.0f + std::fabs(v))) << s << " " << i;
            // The reflection material samples the same camera's texture projection without the extra
            // world-to-camera step: for a moved camera the two do not agree.
            float ru = 0.0f;
            float rv = 0.0f;
            project(projection, grid[s][i], &ru, &rv);
            largestGap = std::max(largestGap, std::fabs(ru - u) + std::fabs(rv - v));
        }
    }
    EXPECT_GT(largestGap, 0.1f);

    // Later the ripple moves the coordinates of vertices off the centre line, by at most its amplitudes.
    eVideo::s_engineTime = cTimeValue(900);
    static eWaterFilter::Grid later;
    water.BuildGrid(m_camera, later);
    int moved = 0;
    for (int s = 0; s < eWaterFilter::kSpokes; ++s) {
        for (int i = 0; i < eWaterFilter::kRings; ++i) {
            // The ripple moves u by at most 0.005 and v by at most 0.01; the second term allows
            // for rounding, as above.
            EXPECT_LE(std::fabs(later[s][i].u - grid[s][i].u), 0.005f + 1e-4f * (1.0f + std::fabs(grid[s][i].u)));
            EXPECT_LE(std::fabs(later[s][i].v - grid[s][i].v), 0.01f + 1e-4f * (1.0f + std::fabs(grid[s][i].v)));
            moved += later[s][i].v != grid[s][i].v ? 1 : 0;
        }
    }
    // Some vertices may stand still at this moment, so it is enough that more than 100 of the 656
    // have moved in v.
    EXPECT_GT(moved, 100);
}

TEST_F(TextureFilterTest, TheWaterIsOneChunkDrawnWithTheSurfaceThenBlendedWithTheOverlay)
{
    eRenderTarget* target = MakeTarget("Water", 64, 64);
    tEffectMtl* surface = Keep(new tEffectMtl("A"));
    tEffectMtl* overlay = Keep(new tEffectMtl("B"));
    // The surface now turns blending on as it is applied and the overlay turns it off. The filter
    // therefore has to set blending after Apply, or both draws would come out the wrong way round.
    surface->m_bBlendOnApply = true;
    eWaterFilter water(nullptr);
    water.m_surface = cHandleT<eMaterial>(surface);
    water.m_overlay = cHandleT<eMaterial>(overlay);
    FillPattern();
    eVideo::SetCamera(m_camera);
    gx::ClearLog();

    water.Apply(cHandleT<eTexture>(target), &m_camera, nullptr);
    // The surface is unapplied before the overlay is applied, while the overlay stays applied at
    // the end. The frame is the identity because the grid's vertices are already in world space.
    EXPECT_EQ(RenderEvents(), (std::vector<std::string>{"A.apply", "A.dynamic(1, 1, identity)", "A.unapply", "B.apply",
                                                        "B.dynamic(1, 1, identity)"}));
    // 640 quads, 2560 vertices, in one block drawn twice: blending off for the surface, on for the overlay.
    const unsigned int size = eDynamicVertChunk::GetBlockSize(4 * eWaterFilter::kQuads);
    const std::vector<std::string> calls = ListCalls(size);
    ASSERT_EQ(calls.size(), 2u);
    // Equal arguments mean that the same memory is drawn again, not a second copy of the grid.
    EXPECT_EQ(calls[0], calls[1]);
    // Keeps the blend settings and the water's draws in the order they were sent. The first
    // argument of GXSetBlendMode is 0 for no blending and 1 for blending.
    std::vector<std::string> blends;
    for (const gx::Call& call : gx::Log()) {
        if (std::strcmp(call.name, "GXSetBlendMode") == 0) {
            blends.push_back(call.args.substr(0, 1));
        } else if (std::strcmp(call.name, "GXCallDisplayList") == 0 && call.args.find(", " + std::to_string(size)) !=
                                                                            std::string::npos) {
            blends.push_back("draw");
        }
    }
    ASSERT_GE(blends.size(), 2u);
    const auto first = std::find(blends.begin(), blends.end(), "draw");
    // A draw at the very start would have no entry before it to look at.
    ASSERT_NE(first, blends.begin());
    EXPECT_EQ(*(first - 1), "0");
    const auto second = std::find(first + 1, blends.end(), "draw");
    ASSERT_NE(second, blends.end());
    // If no blend setting came between the two draws, the entry here would be "draw" and the check
    // would fail.
    EXPECT_EQ(*(second - 1), "1");
    EXPECT_EQ(PatternMismatch(), "");
    EXPECT_EQ(target->m_owner.Get(), target);
    ExpectCameraBack(true);

    // A missing target, material or camera draws nothing.
    eWaterFilter half(nullptr);
    half.m_surface = cHandleT<eMaterial>(surface);
    // The default target is set so that the overlay is the one thing missing.
    half.m_defaultTarget = cHandleT<eRenderTarget>(target);
    gx::ClearLog();
    // The events of the full run above would otherwise still be in the list.
    RenderEvents().clear();
    half.Apply(cHandleT<eTexture>(), &m_camera, nullptr);
    // This filter has both materials but no default target, so an empty handle leaves it nowhere
    // to draw.
    water.Apply(cHandleT<eTexture>(), &m_camera, nullptr);
    water.Apply(cHandleT<eTexture>(target), nullptr, nullptr);
    EXPECT_EQ(gx::Log().size(), 0u);
    EXPECT_TRUE(RenderEvents().empty());
}
