// Render targets, the virtual textures and the filters: their blocks, the frame stamp, the once-per-stamp
// refresh with its owner, the filter chain, the mirror view and the bump-offset map's dependency name.

#include "engine/render/tests/MaterialTestSupport.h"
#include "engine/render/tests/RenderTestSupport.h"

#include "engine/render/texture/eBumpOffsetMap.h"
#include "engine/render/texture/eFilteredTexture.h"
#include "engine/render/texture/eReflectionTexture.h"
#include "engine/render/texture/eTextureMap.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/render/video/eVideo.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/geometry/eGeom.h"
#include "engine/world/scene/eWorld.h"
#include "math/mVec4.h"

#include <memory>

using snowtools::ChunkFileWriter;
using Events = std::vector<std::string>;
namespace gx = platform::gx;

namespace {

// Geometry that records how it was drawn.
class tGeom : public eGeom
{
public:
    explicit tGeom(cBase* owner) : eGeom(owner) {}
    void AssignCopy(const cBase*) override {}
    // Left empty because the world cull is replaced by CullDouble, which adds this geometry to the
    // bins itself. The tests reach Draw through those bin records.
    void Cull(unsigned int, const eCamera&, const mFrustum&, eCameraBins*, unsigned int, int,
              const cHandleT<eMaterial>*, float) const override
    {
    }
    // Draw is const, so what it records sits in mutable fields. It samples the flip flag and the
    // target's selection at the moment of drawing, because both are back to normal by the time the
    // bind returns and a test could no longer see them.
    void Draw(const eDrawInfo& info) const override
    {
        ++m_draws;
        m_bFlipped = eVideoPlatform::s_bFlipBFCMode;
        m_pCamera = info.m_pCamera;
        m_bTargetSelected = m_pTarget != nullptr && m_pTarget->IsSelected();
        RenderEvents().push_back("geom.draw");
    }

    // Set by a test that wants to know whether this target was selected during the draw. Left
    // null, m_bTargetSelected stays false.
    const eRenderTarget* m_pTarget = nullptr;
    mutable int m_draws = 0;
    mutable bool m_bFlipped = false;
    mutable bool m_bTargetSelected = false;
    mutable const eCamera* m_pCamera = nullptr;
};

// What the world's cull double saw, and what it adds.
struct CullRecord
{
    int calls = 0;
    const eWorld* world = nullptr;
    mVec3 position;
    mVec3 cameraPosition;
    mVec3 cameraForward;
    eViewport viewport{};
    unsigned short binsFlags = 0;
    // Starts at -1 so that the count of 0 a mirror view passes can be told from a cull that never
    // ran.
    int overrideCount = -1;
    const cHandleT<eMaterial>* overrides = nullptr;
    float opacity = 0.0f;
    const tGeom* geom = nullptr;
    const eGeomMtl* material = nullptr;
};
CullRecord g_cull;

// Stands in for the world's cull through eReflectionTexture::s_cullWorld. It has no context
// argument, so it talks to the tests through g_cull: geom and material must be set before the
// bind, and the rest is filled in here. The camera's values are copied rather than its address, so
// the tests don't depend on how long the mirror camera lives.
void CullDouble(const eWorld& world, const eCamera& camera, const mFrustum&, const mVec3& position, eCameraBins* bins,
                int overrideCount, const cHandleT<eMaterial>* overrides, float opacity)
{
    ++g_cull.calls;
    g_cull.world = &world;
    g_cull.position = position;
    g_cull.cameraPosition = camera.m_cameraToWorld.origin;
    g_cull.cameraForward = camera.m_cameraToWorld.forward;
    g_cull.viewport = camera.m_viewport;
    g_cull.binsFlags = bins->GetGeomCullFlags();
    g_cull.overrideCount = overrideCount;
    g_cull.overrides = overrides;
    g_cull.opacity = opacity;
    // A record of the mirror's layer and one the mirror does not take.
    bins->AddDrawInfo(g_cull.material, nullptr, 0x08, 0, &camera, g_cull.geom, 0, 1.0f, 1.0f, 1.0f);
    // Layer 0x01 shares no bit with the cull flags of 8 that the mirror's bins report, so this
    // record has to be left out. A draw count of 2 in a test would mean the layer filter had
    // failed.
    bins->AddDrawInfo(g_cull.material, nullptr, 0x01, 0, &camera, g_cull.geom, 0, 1.0f, 1.0f, 1.0f);
}

class RenderTextureTest : public RenderDataTest
{
protected:
    void SetUp() override
    {
        RenderDataTest::SetUp();
        // Selections save the frame buffer in the device's save stack and draw it back with display lists.
        ASSERT_TRUE(eVideoPlatform::Preinitialize());
        // The display lists are made after the video platform is initialised, and TearDown
        // releases them before it is shut down.
        m_lists = std::make_unique<ScopedDisplayLists>(4000);
        ASSERT_TRUE(m_lists->Ok());
        // The save stack's offset is static and some tests push it almost to the end, so it is
        // cleared both here and in TearDown. A leftover value would make selections in later tests
        // fail.
        eRenderTargetData::s_nOffset = 0;
        eVideoPlatform::s_nCurStencilState = 0;
        gx::ClearLog();
        g_cull = CullRecord{};
        // The real cull function is kept so that TearDown can put it back. Otherwise the static
        // pointer would still name CullDouble after this fixture's tests.
        m_worldCull = eReflectionTexture::s_cullWorld;
        eReflectionTexture::s_cullWorld = &CullDouble;
        // Zero is a known start value: the tests expect 0xFFFF after a pass into a target, which
        // then shows that the pass wrote it.
        eCameraBins::s_nLastSortFlags = 0;
    }
    void TearDown() override
    {
        eReflectionTexture::s_cullWorld = m_worldCull;
        RenderDataTest::TearDown();
        m_lists.reset();
        eVideoPlatform::Uninitialize();
        eVideoPlatform::s_pRenderMode = nullptr;
        eVideoPlatform::s_nCurStencilState = 0;
        eRenderTargetData::s_nOffset = 0;
    }

    eReflectionTexture::CullFunc m_worldCull = nullptr;
    std::unique_ptr<ScopedDisplayLists> m_lists;

    // A render target read from its block, with back-end data unless the platform block has version 0.
    eRenderTarget* MakeTarget(const char* name, int16_t w, int16_t h, bool stencil = false,
                              uint32_t platformVersion = 1)
    {
        ChunkFileWriter writer;
        writer.Header();
        // Version 0 of the platform block leaves m_pData null while the read as a whole still
        // succeeds. That is how a test gets a target that exists but can't be selected.
        rdata::RenderTarget(writer, name, w, h, stencil, false, platformVersion);
        cFile file;
        Open(writer, &file);
        eRenderTarget* target = Make<eRenderTarget>();
        EXPECT_TRUE(target->Read(file, &m_pool));
        return target;
    }
    // Builds the texture by hand instead of from a block. A null target is allowed and gives the
    // case of a virtual texture with nothing to render into.
    template <class T> T* MakeVirtual(const char* name, eRenderTarget* target)
    {
        T* texture = Make<T>();
        texture->SetName(name);
        texture->m_target = cHandleT<eRenderTarget>(target);
        return texture;
    }
    // Grows the array by one and fills the new last slot, so the order of the calls is the order
    // in which the chain runs. The tag is the name the filter writes into RenderEvents.
    tFilter* AddFilter(eFilteredTexture* texture, const char* tag)
    {
        const int n = texture->m_filters.GetSize();
        EXPECT_TRUE(texture->m_filters.SetSize(n + 1));
        tFilter* filter = static_cast<tFilter*>(tFilter::New(&m_pool, texture));
        filter->m_tag = tag;
        texture->m_filters[n] = filter;
        return filter;
    }
    // Binds texture as a material's ApplyVirtual does, and unbinds it.
    static void Bind(const eTexture* texture, const eCamera* camera, const eWorld* world)
    {
        // Setting the texture is what triggers its refresh. Since it is unbound at once, Bind
        // suits tests that count refreshes; those that look at the bound texture map call
        // SetTextures themselves and check before unbinding.
        eVideoPlatform::SetTextures(texture, nullptr, camera, world);
        eVideoPlatform::SetTextures(nullptr, nullptr, camera, world);
    }
};

} // namespace

TEST_F(RenderTextureTest, RenderTargetBlocksAddAFlagPerVersionAndCutImagesTo256)
{
    const struct
    {
        uint32_t version;
        bool ok;
        bool stencil;
        bool alpha;
    } table[] = {{1, true, false, false},
                 {2, true, true, false},
                 {3, true, true, true},
                 {0, false, false, false},
                 {4, false, false, false}};
    for (const auto& t : table) {
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(t.version);
        rdata::Texture(w, "T", 512, 128, 2, 0);
        w.Bool(true);
        // The flags are appended one per version: version 1 has one, version 2 adds stencil and
        // version 3 adds alpha. Writing one too many or too few would shift the platform block
        // that follows them.
        if (t.version >= 2) {
            w.Bool(true);
        }
        if (t.version >= 3) {
            w.Bool(true);
        }
        w.BeginBlock(1);
        w.EndBlock();
        w.EndBlock();
        cFile file;
        OpenMarked(w, &file);
        eRenderTarget* target = Make<eRenderTarget>();
        ASSERT_EQ(target->Read(file, &m_pool), t.ok) << t.version;
        // The marker sits behind the block, so finding it shows that the reader ended at the
        // block's end. This must hold for a refused version too, or one bad object would spoil the
        // reading of those after it.
        ExpectMarker(file);
        if (!t.ok) {
            EXPECT_EQ(target->m_pData, nullptr);
            continue;
        }
        EXPECT_TRUE(target->m_bFlag1);
        EXPECT_EQ(target->m_bStencil, t.stencil);
        EXPECT_EQ(target->m_bAlpha, t.alpha);
        EXPECT_EQ(target->m_nOption, 7);
        EXPECT_EQ(target->m_nAddressMode, 2);
        EXPECT_EQ(target->m_nFilter, 0);
        ASSERT_NE(target->m_pData, nullptr);
        // A stencil target owns no image and keeps its stored size.
        EXPECT_EQ(target->m_nWidth, t.stencil ? 512 : 256);
        EXPECT_EQ(target->m_nHeight, 128);
        if (!t.stencil) {
            // The stored 512 by 128 becomes 256 by 128: each side is limited by itself, and the
            // height is already small enough. The image object has to agree with the cut m_nWidth.
            EXPECT_EQ(target->m_pData->m_texObj.width, 256);
            EXPECT_EQ(target->m_pData->m_texObj.format, GX_TF_RGBA8);
        }
    }
    // The base texture block of another version fails the target.
    ChunkFileWriter w;
    w.Header();
    w.BeginBlock(3);
    // The last argument gives the base block a version the target doesn't take. The outer version
    // 3 and its three flags are valid, so the inner block alone causes the failure.
    rdata::Texture(w, "T", 8, 8, 0, 1, 1);
    w.Bool(true);
    w.Bool(false);
    w.Bool(false);
    w.EndBlock();
    cFile file;
    OpenMarked(w, &file);
    eRenderTarget* target = Make<eRenderTarget>();
    EXPECT_FALSE(target->Read(file, &m_pool));
    ExpectMarker(file);
}

TEST_F(RenderTextureTest, SelectionKeepsOwnerAndStampOnlyWithBackEndData)
{
    eRenderTarget* target = MakeTarget("T", 64, 64);
    eRenderTarget* bare = MakeTarget("Bare", 64, 64, false, 0);
    tImageTexture* owner = Make<tImageTexture>();
    EXPECT_EQ(bare->m_pData, nullptr);
    // 41 differs from the stamp of 0 that an unselected target holds, so the checks can tell a
    // stamp that was written from one that was never touched.
    eRenderTarget::s_nMagicNum = 41;
    // Both targets get the same Select call. The one with back-end data records the owner and
    // stamp 41; the bare one ignores the call and keeps stamp 0, so its content never counts as
    // refreshed.
    for (eRenderTarget* t : {target, bare}) {
        t->Select(cHandleT<eTexture>(owner), true, true, 0x80FF0000u, nullptr);
    }
    EXPECT_TRUE(target->IsSelected());
    EXPECT_EQ(target->m_owner.Get(), owner);
    EXPECT_EQ(target->m_nStamp, 41u);
    EXPECT_FALSE(target->NeedsRefresh(cHandleT<eTexture>(owner)));
    EXPECT_FALSE(bare->IsSelected());
    EXPECT_EQ(bare->m_nStamp, 0u);
    target->Unselect();
    EXPECT_FALSE(target->IsSelected());
    // The target still holds stamp 41 while the global stamp moves on to 42. The owner is
    // unchanged, so the stamp alone makes the content stale.
    eRenderTarget::Flip();
    EXPECT_TRUE(target->NeedsRefresh(cHandleT<eTexture>(owner)));

    // A target without data binds nothing; a stencil target binds the stencil texture only inside a pass.
    eRenderTarget* stencil = MakeTarget("S", 64, 64, true);
    eVideoPlatform::s_nCurStencilState = 0;
    for (const eRenderTarget* t : {bare, stencil}) {
        eVideoPlatform::SetTextures(t, nullptr, nullptr, nullptr);
        EXPECT_EQ(eVideoPlatform::s_rstate.numTevStages, 0);
        eVideoPlatform::SetTextures(nullptr, nullptr, nullptr, nullptr);
    }
    // Any state other than 0 would do for the idea of being inside a pass; this test uses 2. The
    // target then binds the platform's shared stencil texture, as it has no image of its own.
    eVideoPlatform::s_nCurStencilState = 2;
    eVideoPlatform::SetTextures(stencil, nullptr, nullptr, nullptr);
    EXPECT_EQ(gx::GetState().texMaps[0].object, &eVideoPlatform::s_stencilTexObj);
    eVideoPlatform::s_nCurStencilState = 0;
    eVideoPlatform::SetTextures(target, nullptr, nullptr, nullptr);
    EXPECT_EQ(gx::GetState().texMaps[0].object, &target->m_pData->m_texObj);
    EXPECT_EQ(eVideoPlatform::s_rstate.numTevStages, 1);
}

TEST_F(RenderTextureTest, TheFrameStampWrapsAndEveryFlipAdvancesIt)
{
    // The stamp is unsigned, so adding one to 0xFFFFFFFF gives 0 without undefined behaviour. The
    // registered flip then takes it from 0 to 1, which shows that the video flip advances the same
    // counter by one.
    eRenderTarget::s_nMagicNum = 0xFFFFFFFFu;
    eRenderTarget::Flip();
    EXPECT_EQ(eRenderTarget::s_nMagicNum, 0u);
    eVideo::FlipRegistered(cTimeValue(10));
    EXPECT_EQ(eRenderTarget::s_nMagicNum, 1u);
}

TEST_F(RenderTextureTest, AReflectionRendersItsMirrorViewOncePerStamp)
{
    eRenderTarget* target = MakeTarget("Mirror", 64, 32);
    eReflectionTexture* reflection = MakeVirtual<eReflectionTexture>("Water", target);
    // The mirror plane is z = 1: the unit normal points along z and the distance is 1. A point's z
    // is reflected as 2 * 1 - z, which takes the camera's 5 to -3 and leaves x and y as they are.
    reflection->m_normal.Set(0.0f, 0.0f, 1.0f);
    reflection->m_fDistance = 1.0f;
    tModelMtl* material = Make<tModelMtl>();
    material->m_tag = "R";
    material->m_nPassMask = 0x08;
    tGeom geom(nullptr);
    geom.m_pTarget = target;
    g_cull.geom = &geom;
    g_cull.material = material;

    eWorld world;
    eCamera camera;
    mOCS frame = mOCS::Identity();
    frame.origin.Set(1.0f, 2.0f, 5.0f);
    // Forward and up are unit vectors at right angles: 0.36 + 0.64 is 1, and 0.6 * 0.8 - 0.8 * 0.6
    // is 0. Directions are reflected without the plane's distance, so forward.z only changes sign,
    // from -0.8 to 0.8.
    frame.forward.Set(0.0f, 0.6f, -0.8f);
    frame.up.Set(0.0f, 0.8f, 0.6f);
    camera.SetCameraToWorld(frame, true);

    Bind(reflection, &camera, &world);
    ASSERT_EQ(g_cull.calls, 1);
    EXPECT_EQ(g_cull.world, &world);
    EXPECT_EQ(g_cull.binsFlags, 8);
    EXPECT_EQ(g_cull.overrideCount, 0);
    EXPECT_EQ(g_cull.overrides, nullptr);
    EXPECT_EQ(g_cull.opacity, 1.0f);
    // The camera mirrored in z = 1: the position and every basis row reflected.
    EXPECT_FLOAT_EQ(g_cull.cameraPosition.z, -3.0f);
    EXPECT_FLOAT_EQ(g_cull.cameraPosition.x, 1.0f);
    EXPECT_FLOAT_EQ(g_cull.position.z, -3.0f);
    EXPECT_FLOAT_EQ(g_cull.cameraForward.z, 0.8f);
    // The viewport covers the whole 64 by 32 target rather than the size of the main camera's
    // view.
    EXPECT_EQ(g_cull.viewport, (eViewport{0, 0, 64, 32}));
    // Only the record of the mirror's layer is drawn, into the selected target with culling mirrored.
    EXPECT_EQ(geom.m_draws, 1);
    // A reflection reverses the winding of triangles, so the culling mode has to be flipped while
    // the mirror view is drawn, or front faces would be culled. It must be back to normal
    // afterwards for the main view, which the next checks confirm.
    EXPECT_TRUE(geom.m_bFlipped);
    EXPECT_TRUE(geom.m_bTargetSelected);
    EXPECT_FALSE(eVideoPlatform::s_bFlipBFCMode);
    EXPECT_FALSE(target->IsSelected());
    EXPECT_EQ(eCameraBins::s_nLastSortFlags, 0xFFFFu);
    EXPECT_EQ(target->m_owner.Get(), reflection);
    EXPECT_EQ(target->m_nStamp, eRenderTarget::s_nMagicNum);
    EXPECT_EQ(RenderEvents(), (Events{"R.apply", "geom.draw", "R.unapply"}));

    // Applied again within the stamp: bound, not rendered.
    gx::ClearLog();
    // The owner and the stamp both still match, so the cull count stays at 1. The texture is left
    // bound here so that its texture map can be compared with the target's image.
    eVideoPlatform::SetTextures(reflection, nullptr, &camera, &world);
    EXPECT_EQ(g_cull.calls, 1);
    EXPECT_EQ(gx::GetState().texMaps[0].object, &target->m_pData->m_texObj);
    eVideoPlatform::SetTextures(nullptr, nullptr, &camera, &world);

    // A new stamp renders again; another texture's content on the target does too.
    eRenderTarget::Flip();
    Bind(reflection, &camera, &world);
    EXPECT_EQ(g_cull.calls, 2);
    // SetRefreshed gives the target another owner under the current stamp. Only the owner differs
    // now, so the third cull proves that NeedsRefresh looks at more than the stamp.
    target->SetRefreshed(cHandleT<eTexture>(Make<tImageTexture>()));
    Bind(reflection, &camera, &world);
    EXPECT_EQ(g_cull.calls, 3);

    // Without a world nothing is culled, but the target is still drawn and stamped.
    eRenderTarget::Flip();
    // The pass goes on with empty bins when there is no world. Stamping it anyway keeps further
    // binds in the same frame from repeating it.
    Bind(reflection, &camera, nullptr);
    EXPECT_EQ(g_cull.calls, 3);
    EXPECT_EQ(target->m_nStamp, eRenderTarget::s_nMagicNum);
}

TEST_F(RenderTextureTest, AReflectionWhoseTargetCannotBeSelectedDrawsNothingIntoTheFrame)
{
    eRenderTarget* target = MakeTarget("Mirror", 64, 32);
    eReflectionTexture* reflection = MakeVirtual<eReflectionTexture>("Water", target);
    reflection->m_normal.Set(0.0f, 0.0f, 1.0f);
    tModelMtl* material = Make<tModelMtl>();
    material->m_tag = "R";
    material->m_nPassMask = 0x08;
    tGeom geom(nullptr);
    geom.m_pTarget = target;
    g_cull.geom = &geom;
    g_cull.material = material;
    eWorld world;
    eCamera camera;

    // The save stack cannot take the target's saves: the mirror view would land in the frame itself.
    eRenderTargetData::s_nOffset = eRenderTargetData::kSaveStackSize - 64;
    Bind(reflection, &camera, &world);
    EXPECT_EQ(geom.m_draws, 0);
    EXPECT_FALSE(target->IsSelected());
    // Not stamped: the next use with room tries again.
    eRenderTargetData::s_nOffset = 0;
    // There is no Flip between the two binds, so the draw here can happen only because the failed
    // attempt left the target unstamped. Stamping it would have kept the stale content until the
    // next frame.
    Bind(reflection, &camera, &world);
    EXPECT_EQ(geom.m_draws, 1);
    EXPECT_TRUE(geom.m_bTargetSelected);
}

TEST_F(RenderTextureTest, AReflectionBindsNothingWithoutAUsableTarget)
{
    eRenderTarget* target = MakeTarget("Mirror", 64, 32);
    eReflectionTexture* noTarget = MakeVirtual<eReflectionTexture>("None", nullptr);
    eReflectionTexture* reflection = MakeVirtual<eReflectionTexture>("Water", target);
    eWorld world;
    eCamera camera;
    Bind(noTarget, &camera, &world);
    EXPECT_EQ(g_cull.calls, 0);
    EXPECT_EQ(eVideoPlatform::s_rstate.numTevStages, 0);

    // The target being drawn into is neither rendered nor sampled.
    target->Select(cHandleT<eTexture>(), false, false, 0, nullptr);
    eVideoPlatform::SetTextures(reflection, nullptr, &camera, &world);
    EXPECT_EQ(g_cull.calls, 0);
    EXPECT_EQ(eVideoPlatform::s_rstate.numTevStages, 0);
    eVideoPlatform::SetTextures(nullptr, nullptr, &camera, &world);
    target->Unselect();

    // Without a camera there is nothing to mirror: the target is bound as it is.
    eVideoPlatform::SetTextures(reflection, nullptr, nullptr, &world);
    EXPECT_EQ(g_cull.calls, 0);
    EXPECT_EQ(eVideoPlatform::s_rstate.numTevStages, 1);
}

TEST_F(RenderTextureTest, FilteredTexturesSharingATargetRerunTheirChainsWhenAlternated)
{
    eRenderTarget* target = MakeTarget("Shared", 32, 32);
    eFilteredTexture* first = MakeVirtual<eFilteredTexture>("First", target);
    AddFilter(first, "a");
    AddFilter(first, "b");
    eFilteredTexture* second = MakeVirtual<eFilteredTexture>("Second", target);
    AddFilter(second, "c");

    // The first bind runs both filters and the second finds owner and stamp in order and runs
    // none, so two events are expected and not four. Filter a is handed no target; b, the last,
    // gets the shared one.
    Bind(first, nullptr, nullptr);
    Bind(first, nullptr, nullptr);
    EXPECT_EQ(RenderEvents(), (Events{"a.filter:none", "b.filter:Shared"}));
    // No Flip happens here, so the change of owner alone causes the reruns. Second adds c, First
    // adds a and b again, and Second adds c once more: four new events after the first two.
    Bind(second, nullptr, nullptr);
    Bind(first, nullptr, nullptr);
    Bind(second, nullptr, nullptr);
    EXPECT_EQ(RenderEvents(), (Events{"a.filter:none", "b.filter:Shared", "c.filter:Shared", "a.filter:none",
                                      "b.filter:Shared", "c.filter:Shared"}));
    EXPECT_EQ(target->m_owner.Get(), second);

    // Three slots, the middle one empty: only the last slot gets the target.
    RenderEvents().clear();
    eFilteredTexture* third = MakeVirtual<eFilteredTexture>("Third", target);
    AddFilter(third, "x");
    // Growing from one slot to three leaves slot 1 null. The chain has to step over it, and the
    // target goes to index 2, not to the second filter slot.
    ASSERT_TRUE(third->m_filters.SetSize(3));
    third->m_filters[2] = static_cast<tFilter*>(tFilter::New(&m_pool, third));
    static_cast<tFilter*>(third->m_filters[2])->m_tag = "z";
    Bind(third, nullptr, nullptr);
    EXPECT_EQ(RenderEvents(), (Events{"x.filter:none", "z.filter:Shared"}));
}

TEST_F(RenderTextureTest, AnEmptyFilterChainStillStampsAndBindsItsTarget)
{
    eRenderTarget* target = MakeTarget("T", 32, 32);
    eFilteredTexture* filtered = MakeVirtual<eFilteredTexture>("Empty", target);
    // A known stamp, so that the 7 read back from the target can only come from this bind. No
    // filter runs, yet the target becomes the texture's own, and its image is bound with whatever
    // it holds.
    eRenderTarget::s_nMagicNum = 7;
    eVideoPlatform::SetTextures(filtered, nullptr, nullptr, nullptr);
    EXPECT_EQ(target->m_owner.Get(), filtered);
    EXPECT_EQ(target->m_nStamp, 7u);
    EXPECT_EQ(gx::GetState().texMaps[0].object, &target->m_pData->m_texObj);

    mVec4 rect;
    filtered->GetFullTexCoords(&rect);
    EXPECT_EQ(rect[2], 1.0f);
    // Without a target there is no size to work from, so the full rectangle from (0, 0) to (1, 1)
    // is the answer.
    eFilteredTexture* loose = MakeVirtual<eFilteredTexture>("Loose", nullptr);
    loose->GetFullTexCoords(&rect);
    EXPECT_EQ(rect[0], 0.0f);
    EXPECT_EQ(rect[1], 0.0f);
    EXPECT_EQ(rect[2], 1.0f);
    EXPECT_EQ(rect[3], 1.0f);
}

TEST_F(RenderTextureTest, TheFrameBufferIsCopiedAtHalfSizeOncePerStamp)
{
    // This target only carries the owner and stamp of the copy. Its size of 8 by 8 has no
    // influence on the copy, whose destination is half the frame buffer in each direction.
    eRenderTarget* marker = MakeTarget("Marker", 8, 8);
    eFrameBufferTexture* copy = MakeVirtual<eFrameBufferTexture>("Copy", marker);
    int w = 0;
    int h = 0;
    eVideoPlatform::GetFrameBufferWidthHeight(&w, &h);
    // Two binds within one stamp must lead to a single copy. After the Flip further down the next
    // bind makes the second.
    for (int i = 0; i < 2; ++i) {
        Bind(copy, nullptr, nullptr);
    }
    EXPECT_EQ(gx::GetState().textureCopies, 1u);
    EXPECT_EQ(gx::GetState().texCopyDst[0], w / 2);
    EXPECT_EQ(gx::GetState().texCopyDst[1], h / 2);
    EXPECT_TRUE(gx::GetState().texCopyMipmap);
    // The texture reports the full size of the frame buffer although the copied image is half as
    // wide and half as high. Code that uses m_nWidth as the size of the copy would be off by a
    // factor of two.
    EXPECT_EQ(copy->m_nWidth, w);
    EXPECT_EQ(copy->m_nHeight, h);
    EXPECT_EQ(marker->m_owner.Get(), copy);
    eRenderTarget::Flip();
    Bind(copy, nullptr, nullptr);
    EXPECT_EQ(gx::GetState().textureCopies, 2u);

    // A shadow-volume texture binds the stencil texture and takes the frame buffer's size.
    eShadowVolumeTexture* shadow = MakeVirtual<eShadowVolumeTexture>("Shadow", nullptr);
    eVideoPlatform::s_nCurStencilState = 2;
    eVideoPlatform::SetTextures(shadow, nullptr, nullptr, nullptr);
    // The state is put back right after the bind. The checks read what the bind left in the
    // texture map, so they don't need the pass to be still open.
    eVideoPlatform::s_nCurStencilState = 0;
    EXPECT_EQ(gx::GetState().texMaps[0].object, &eVideoPlatform::s_stencilTexObj);
    EXPECT_EQ(shadow->m_nHeight, h);
}

TEST_F(RenderTextureTest, VirtualTextureBlocksNestTheirBase)
{
    const cGUID none;
    {
        // Reflection of version 1 keeps the default clear colour.
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(1);
        rdata::VirtualTexture(w, "Lake", -1, none, "");
        w.Vec3(0.0f, 1.0f, 0.0f);
        w.F32(-2.5f);
        w.EndBlock();
        cFile file;
        OpenMarked(w, &file);
        eReflectionTexture* r = Make<eReflectionTexture>();
        ASSERT_TRUE(r->Read(file, &m_pool));
        EXPECT_TRUE(r->IsVirtual());
        // A version 1 block ends after the distance, so this value comes from the constructor. The
        // version 2 block below carries a colour word, which replaces it.
        EXPECT_EQ(r->m_clearColor.GetColor(), 0x00000001u);
        EXPECT_EQ(r->m_normal.y, 1.0f);
        EXPECT_EQ(r->m_fDistance, -2.5f);
        EXPECT_STREQ(r->GetName().Get(), "Lake");
        ExpectMarker(file);
    }
    {
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(2);
        rdata::VirtualTexture(w, "Pond", -1, none, "");
        w.Vec3(0.0f, 0.0f, 1.0f);
        w.F32(0.0f);
        w.U32(0xFF102030u);
        w.EndBlock();
        cFile file;
        OpenMarked(w, &file);
        eReflectionTexture* r = Make<eReflectionTexture>();
        ASSERT_TRUE(r->Read(file, &m_pool));
        EXPECT_EQ(r->m_clearColor.GetColor(), 0xFF102030u);
        ExpectMarker(file);
    }
    {
        // Frame buffer: the opaque flag; shadow volume: the bare virtual block.
        ChunkFileWriter w;
        w.Header();
        // Two objects are written one behind the other, so the second read works only if the first
        // one stops exactly at the end of its block.
        w.BeginBlock(2);
        rdata::VirtualTexture(w, "Copy", -1, none, "");
        w.Bool(false);
        w.EndBlock();
        w.BeginBlock(1);
        rdata::VirtualTexture(w, "Shadow", -1, none, "");
        w.EndBlock();
        cFile file;
        OpenMarked(w, &file);
        eFrameBufferTexture* copy = Make<eFrameBufferTexture>();
        // Checked before the read because the block stores false. Without a default of true, the
        // false found afterwards would prove nothing.
        EXPECT_TRUE(copy->m_bOpaque);
        ASSERT_TRUE(copy->Read(file, &m_pool));
        EXPECT_FALSE(copy->m_bOpaque);
        eShadowVolumeTexture* shadow = Make<eShadowVolumeTexture>();
        ASSERT_TRUE(shadow->Read(file, &m_pool));
        EXPECT_STREQ(shadow->GetName().Get(), "Shadow");
        ExpectMarker(file);
    }
    // Refused: each class at a version it does not take, and a virtual block of version 2 inside.
    const struct
    {
        cNewFunc make;
        // Each row has one wrong version: either the outer one with a valid inner 1, or a valid
        // outer one with inner 2. A class that ignored either number would accept one of its rows.
        uint32_t version;
        uint32_t inner;
    } refused[] = {{&eReflectionTexture::New, 3, 1},  {&eReflectionTexture::New, 1, 2},
                   {&eFrameBufferTexture::New, 1, 1}, {&eShadowVolumeTexture::New, 2, 1},
                   {&eFilteredTexture::New, 2, 1},    {&eFilteredTexture::New, 1, 2}};
    for (const auto& r : refused) {
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(r.version);
        w.BeginBlock(r.inner);
        rdata::Texture(w, "X", 0, 0);
        rdata::Ref(w, -1);
        w.EndBlock();
        // The same trailing fields are written for every class, whether it has them or not. They
        // make sure that a read is refused for its version and not because the data ran out.
        w.Vec3(0.0f, 0.0f, 1.0f);
        w.F32(0.0f);
        w.U32(0);
        w.EndBlock();
        cFile file;
        OpenMarked(w, &file);
        // Made through the class's New function, which lets one loop cover all the classes. The
        // object doesn't come from Make, so the loop deletes it itself.
        cBase* texture = r.make(&m_pool, nullptr);
        EXPECT_FALSE(texture->Read(file, &m_pool)) << r.version << " " << r.inner;
        ExpectMarker(file);
        delete texture;
    }
}

TEST_F(RenderTextureTest, FilterArraysKeepOnlyFilters)
{
    ChunkFileWriter w;
    w.Header();
    w.BeginBlock(1);
    rdata::VirtualTexture(w, "Chain", -1, cGUID(), "");
    w.U32(4);
    // A blur filter, an empty slot, a skin (no filter) and a recording filter.
    w.BeginObject(317, 3);
    w.BeginBlock(1);
    rdata::Ref(w, -1);
    rdata::Ref(w, -1);
    w.EndBlock();
    w.F32(2.0f);
    w.F32(4.0f);
    w.U32(9);
    w.EndBlock();
    w.NoObject();
    // The reader has to pass over this whole object even though it won't keep it, otherwise the
    // filter in the last slot would be read from the wrong place.
    w.BeginObject(69, 1);
    rdata::ObjectPart(w, "NotAFilter");
    w.U32(0);
    w.U32(0);
    w.EndBlock();
    w.BeginObject(734, 1);
    rdata::Ref(w, -1);
    rdata::Ref(w, -1);
    w.EndBlock();
    w.EndBlock();
    cFile file;
    OpenMarked(w, &file);
    eFilteredTexture* texture = Make<eFilteredTexture>();
    ASSERT_TRUE(texture->Read(file, &m_pool));
    ExpectMarker(file);
    // Four slots stay four: a rejected object leaves a null slot instead of closing the gap. The
    // index matters, since the chain gives its target to the last slot.
    ASSERT_EQ(texture->m_filters.GetSize(), 4);
    const eBlurFilter* blur = dcast<const eBlurFilter*>(static_cast<const cBase*>(texture->m_filters[0]));
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->m_fSpread, 2.0f);
    EXPECT_EQ(blur->m_fStrength, 4.0f);
    EXPECT_EQ(blur->m_nValue, 9u);
    EXPECT_EQ(blur->GetOwner(), texture);
    EXPECT_EQ(texture->m_filters[1], nullptr);
    EXPECT_EQ(texture->m_filters[2], nullptr);
    EXPECT_NE(texture->m_filters[3], nullptr);

    // Copies are deep, into the copy's pool.
    eFilteredTexture* copy = Make<eFilteredTexture>();
    copy->AssignCopy(texture);
    ASSERT_EQ(copy->m_filters.GetSize(), 4);
    EXPECT_NE(copy->m_filters[0], texture->m_filters[0]);
    // The copied filter has to name the copy as its owner. Sharing the pointer would leave a
    // filter tied to the original texture, and both textures would hold the same object.
    EXPECT_EQ(copy->m_filters[0]->GetOwner(), copy);
    EXPECT_EQ(static_cast<const eBlurFilter*>(copy->m_filters[0])->m_fStrength, 4.0f);
}

TEST_F(RenderTextureTest, BlurFiltersDrawTheirSourceIntoTheChosenTarget)
{
    eRenderTarget* given = MakeTarget("Given", 64, 32);
    eRenderTarget* fallback = MakeTarget("Fallback", 16, 16);
    tImageTexture* source = Make<tImageTexture>();
    source->m_tag = "src";
    eBlurFilter blur(nullptr);
    blur.m_defaultTarget = cHandleT<eRenderTarget>(fallback);

    // No source: nothing at all.
    blur.Apply(cHandleT<eTexture>(given), nullptr, nullptr);
    EXPECT_TRUE(RenderEvents().empty());
    EXPECT_EQ(given->m_nStamp, 0u);

    blur.m_source = cHandleT<eTexture>(source);
    eRenderTarget::s_nMagicNum = 3;
    gx::ClearLog();
    blur.Apply(cHandleT<eTexture>(given), nullptr, nullptr);
    // Bound before the selection, again after it, and once more when the restore of the saved frame puts the
    // render state back.
    EXPECT_EQ(RenderEvents(), (Events{"src.bind", "src.bind", "src.bind"}));
    // The filter stamps the target with the target itself as owner. A filtered texture therefore
    // has to enter itself as owner once its chain is done, or its next bind would run the chain
    // again.
    EXPECT_EQ(given->m_owner.Get(), given);
    EXPECT_EQ(given->m_nStamp, 3u);
    EXPECT_FALSE(given->IsSelected());
    // One blur sets dithering twice, off for the draw and on again after it. Other checks use this
    // count as a measure: 0 means no blur was drawn, and two calls stand for one blur.
    EXPECT_EQ(gx::CountCalls("GXSetDither"), 2u);
    EXPECT_TRUE(gx::GetState().dither);
    EXPECT_EQ(eVideoPlatform::s_rstate.texGenMatrix[0], static_cast<unsigned int>(GX_IDENTITY));
    EXPECT_EQ(eCameraBins::s_nLastSortFlags, 0xFFFFu);

    // A target the save stack cannot take draws nothing, into the frame or anywhere.
    eRenderTargetData::s_nOffset = eRenderTargetData::kSaveStackSize - 64;
    gx::ClearLog();
    blur.Apply(cHandleT<eTexture>(given), nullptr, nullptr);
    EXPECT_FALSE(given->IsSelected());
    EXPECT_EQ(gx::CountCalls("GXSetDither"), 0u);
    eRenderTargetData::s_nOffset = 0;

    // A null or non-target handle falls back to the default target.
    blur.Apply(cHandleT<eTexture>(), nullptr, nullptr);
    EXPECT_EQ(fallback->m_owner.Get(), fallback);
    blur.m_defaultTarget = cHandleT<eRenderTarget>();
    RenderEvents().clear();
    // The source is a plain image, not a render target, and the default target has just been
    // cleared. With neither to draw into, the filter ends without even binding its source.
    blur.Apply(cHandleT<eTexture>(source), nullptr, nullptr);
    EXPECT_TRUE(RenderEvents().empty());
}

TEST_F(RenderTextureTest, BumpOffsetMapsKeepTheirDataAndNameTheirDependency)
{
    ChunkFileWriter w;
    w.Header();
    w.BeginBlock(2);
    rdata::Texture(w, "ripple", 16, 16);
    w.Bool(false);
    w.F32(0.25f);
    w.BeginBlock(1);
    w.EndBlock();
    w.EndBlock();
    // A second, empty block of version 1 for the refused read further down. The same map reads
    // both blocks, and the marker must be found after the refusal.
    w.BeginBlock(1);
    w.EndBlock();
    cFile file;
    OpenMarked(w, &file);
    eBumpOffsetMap* map = Make<eBumpOffsetMap>();
    EXPECT_TRUE(map->m_bFlag);
    ASSERT_TRUE(map->Read(file, &m_pool));
    EXPECT_FALSE(map->m_bFlag);
    EXPECT_EQ(map->m_fValue, 0.25f);
    EXPECT_FALSE(map->Read(file, &m_pool));
    ExpectMarker(file);

    // A bump-offset map takes no texture stage when it is set as a texture. It holds values and
    // names a file it depends on instead of supplying an image.
    eVideoPlatform::SetTextures(map, nullptr, nullptr, nullptr);
    EXPECT_EQ(eVideoPlatform::s_rstate.numTevStages, 0);

    EXPECT_EQ(map->GetNumExternalDependencies(), 1);
    // Platform 9 and kNumLanguages add no folder to the name. Platform 1 with French adds both,
    // with the language folder in front of the platform folder.
    EXPECT_STREQ(map->GetRelativeFilename(9, cLanguage::kNumLanguages).Get(), "???s/ripple.???");
    EXPECT_STREQ(map->GetRelativeFilename(1, cLanguage::kFrench).Get(), "???s/fre/gc/ripple.???");
    cFilename name;
    map->GetExternalDependency(0, &name);
    EXPECT_STREQ(name.Get(), "???s/ripple.???");
    // The flag puts the platform folder into the dependency's name but no language folder. The
    // same cFilename is passed again, so the call has to replace the old name and not append to
    // it.
    map->AddFlags(cObject::kFlagPlatform);
    map->GetExternalDependency(0, &name);
    EXPECT_STREQ(name.Get(), "???s/gc/ripple.???");

    // The file name is built from the texture's own name, so a map without one has no dependency
    // to report and returns an empty path.
    eBumpOffsetMap* unnamed = Make<eBumpOffsetMap>();
    EXPECT_EQ(unnamed->GetNumExternalDependencies(), 0);
    EXPECT_STREQ(unnamed->GetRelativeFilename(1, cLanguage::kEnglish).Get(), "");
}

TEST_F(RenderTextureTest, TextureTypeRecordsInheritTheTextureFiles)
{
    const struct
    {
        const cType* type;
        unsigned int id;
        const cType* parent;
        bool creatable;
    } table[] = {
        {eTexture::Type(), 10, cObject::Type(), false},
        {eTextureMap::Type(), 12, eTexture::Type(), true},
        {eRenderTarget::Type(), 13, eTexture::Type(), true},
        {eVirtualTexture::Type(), 309, eTexture::Type(), false},
        {eFrameBufferTexture::Type(), 313, eVirtualTexture::Type(), true},
        {eReflectionTexture::Type(), 288, eVirtualTexture::Type(), true},
        {eFilteredTexture::Type(), 316, eVirtualTexture::Type(), true},
        {eShadowVolumeTexture::Type(), 532, eVirtualTexture::Type(), true},
        {eBumpOffsetMap::Type(), 483, eTexture::Type(), true},
    };
    for (const auto& t : table) {
        // Object files store these numbers to say which class to create, as the filter array test
        // does with 317. Changing one would make existing data load as another class or not at
        // all.
        EXPECT_EQ(t.type->GetTypeId(), t.id);
        EXPECT_EQ(t.type->GetParentType(), t.parent) << t.id;
        // The two base classes have no New function, so a file can't create a bare eTexture or
        // eVirtualTexture.
        EXPECT_EQ(t.type->GetNewFunc() != nullptr, t.creatable) << t.id;
        EXPECT_STREQ(t.type->GetDataDirectory(), "Textures");
        EXPECT_STREQ(t.type->GetFileExtension(), "txr");
        EXPECT_TRUE(t.type->IsExternal());
    }
    EXPECT_EQ(eTextureFilter::Type()->GetTypeId(), 315u);
    EXPECT_EQ(eTextureFilter::Type()->GetNewFunc(), nullptr);
    EXPECT_EQ(eBlurFilter::Type()->GetParentType(), eTextureFilter::Type());
    EXPECT_EQ(eBlurFilter::Type()->GetTypeId(), 317u);
}

TEST_F(RenderTextureTest, FilterChainsThatReadTheirOwnTexturesEnd)
{
    eRenderTarget* target = MakeTarget("Shared", 32, 32);
    eFilteredTexture* self = MakeVirtual<eFilteredTexture>("Self", target);
    eFilteredTexture* first = MakeVirtual<eFilteredTexture>("First", target);
    eFilteredTexture* second = MakeVirtual<eFilteredTexture>("Second", target);
    auto blurOf = [this](eFilteredTexture* texture, const eTexture* source) {
        // A failed ASSERT returns from the lambda only, not from the test, so the test would go on
        // with a texture that has no filter.
        ASSERT_TRUE(texture->m_filters.SetSize(1));
        eBlurFilter* blur = static_cast<eBlurFilter*>(eBlurFilter::New(&m_pool, texture));
        blur->m_source = cHandleT<eTexture>(source);
        texture->m_filters[0] = blur;
    };
    // One reads itself; two sharing a target read each other.
    blurOf(self, self);
    blurOf(first, second);
    blurOf(second, first);

    // Binding the blur's source starts that texture's own refresh while the outer one is still
    // under way. With a chain that leads back to itself this would recurse without end unless a
    // refresh already running is recognised.
    Bind(self, nullptr, nullptr);
    EXPECT_EQ(target->m_owner.Get(), self);
    Bind(first, nullptr, nullptr);
    // The inner chain of Second finishes first and the outer one last, so First owns the target in
    // the end.
    EXPECT_EQ(target->m_owner.Get(), first);
    EXPECT_FALSE(target->IsSelected());
    // Each chain ran its blur into the target once per texture on the way.
    EXPECT_EQ(gx::CountCalls("GXSetDither"), 6u);
}
