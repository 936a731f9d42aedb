/*
 * Tests eVideo, the layer that turns engine-level values into processor state: clear colours,
 * aspect ratios, viewports, cameras, fog and the frame cycle. Viewports are given in a virtual
 * screen of 640 or 854 by 480 and scaled to the active render mode, while the getters keep
 * returning virtual units. Camera data comes in through a hook function that the tests replace
 * with their own. Much of the state is static and outlives a test, so tests put back the settings,
 * hooks and pointers they change.
 */
#include "RenderTestSupport.h"

#include "engine/render/material/eMaterial.h"
#include "engine/render/tests/MaterialTestSupport.h"
#include "engine/render/video/eRect.h"
#include "platform/settings/SC.h"

#include <limits>

namespace gx = platform::gx;
using VP = eVideoPlatform;

TEST(eVideo, ClearColourPacksAlphaFirstWithClampingAndTruncation)
{
    // Components are clamped to 0..1, multiplied by 255 and truncated: 0.5 gives 127.5 and so
    // 0x7F, 0.999 gives 254.7 and so 0xFE, 0.004 gives 1.02 and so 0x01. In the third row -1
    // becomes 0 and 2 becomes 0xFF.
    const struct
    {
        float a, r, g, b;
        unsigned expected;
    } table[] = {
        {1, 0, 0, 0, 0xFF000000},         {0.5f, 0.5f, 0.5f, 0.5f, 0x7F7F7F7F}, {-1, 2, 0, 1, 0x00FF00FF},
        {0, 0.25f, 0.75f, 1, 0x003FBFFF}, {0.999f, 0.004f, 0, 0, 0xFE010000},
    };
    for (const auto& t : table) {
        eVideo::SetClearColor4f(t.a, t.r, t.g, t.b);
        EXPECT_EQ(eVideo::s_nClearColor.GetColor(), t.expected) << t.a << " " << t.r << " " << t.g << " " << t.b;
    }
    // The clear colour is static, so it is put back for the tests that follow.
    eVideo::s_nClearColor = eColor(0);
}

TEST(eVideo, AspectRectangleEnclosesTheBox)
{
    // The result has the requested aspect and covers the box, keeping one side and growing the
    // other. For 640x480 in 1280:720 the height stays and the width is 480 * 1280 / 720 = 853.3,
    // cut to 853. For 100x50 in 4:3 the width stays and the height becomes 75, since keeping the
    // height would give a width of only 66.
    const struct
    {
        int w, h, aw, ah;
        int expectW, expectH;
    } table[] = {
        {640, 480, 854, 480, 854, 480}, {640, 480, 1280, 720, 853, 480}, // truncated
        {854, 480, 640, 480, 854, 640}, {800, 600, 640, 480, 800, 600},  // same aspect: the second branch
        {100, 50, 4, 3, 100, 75},
    };
    for (const auto& t : table) {
        // The last two arguments carry the aspect in and the size out, so each row works on
        // copies.
        int w = t.aw;
        int h = t.ah;
        eVideo::GetAspectWidthHeight(t.w, t.h, &w, &h);
        EXPECT_EQ(w, t.expectW) << t.w << "x" << t.h << " in " << t.aw << ":" << t.ah;
        EXPECT_EQ(h, t.expectH) << t.w << "x" << t.h << " in " << t.aw << ":" << t.ah;
    }
}

TEST(eVideo, ScreenSizeFollowsTheAspectSetting)
{
    platform::settings::Reset();
    int w = 0;
    int h = 0;
    eVideo::GetMaxWidthHeight(&w, &h);
    EXPECT_FALSE(eVideo::IsWidescreen());
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    platform::settings::SetAspectRatio(SC_ASPECT_RATIO_16x9);
    eVideo::GetMaxWidthHeight(&w, &h);
    EXPECT_TRUE(eVideo::IsWidescreen());
    EXPECT_EQ(w, 854);
    // A setting that is neither of the two known ratios counts as not widescreen.
    platform::settings::SetAspectRatio(7);
    EXPECT_FALSE(eVideo::IsWidescreen());
    platform::settings::Reset();

    const eViewport v{1, 2, 3, 4};
    // The viewport is copied into the static member, and the getter returns that member's address
    // rather than the caller's.
    eVideo::SetFullscreenViewport(v);
    EXPECT_EQ(*eVideo::GetFullscreenViewport(), v);
    EXPECT_EQ(eVideo::GetFullscreenViewport(), &eVideo::s_fullscreenViewport);
    EXPECT_TRUE(eVideo::CanDisplayVideoMode(eVideo::kVideoModeDefault));
}

TEST(eRect, ContainsIncludesEdgesAndRejectsNaN)
{
    // The arguments are position and size, so the far corner is (10 + 30, 20 + 40) = (40, 60), and
    // it belongs to the rectangle.
    const eRect r(10, 20, 30, 40);
    EXPECT_TRUE(r.Contains(mVec2(10, 20)));
    EXPECT_TRUE(r.Contains(mVec2(40, 60)));
    EXPECT_FALSE(r.Contains(mVec2(40.01f, 30)));
    EXPECT_FALSE(r.Contains(mVec2(9.99f, 30)));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Comparisons with NaN are false, so Contains has to accept on passing range checks; rejecting
    // on failed ones would let NaN through.
    EXPECT_FALSE(r.Contains(mVec2(nan, 30)));
    EXPECT_FALSE(r.Contains(mVec2(20, nan)));
}

// Adds a render mode to the render-state fixture. The mode is a copy, so a test can switch field
// rendering on without touching the shared GXPal528IntDf.
class eVideoViewport : public RenderStateTest
{
protected:
    void SetUp() override
    {
        RenderStateTest::SetUp();
        m_mode = GXPal528IntDf;
        m_mode.field_rendering = 0;
        VP::s_pRenderMode = &m_mode;
    }
    void TearDown() override
    {
        // The pointer leads into this fixture object and must be cleared before the object goes
        // away.
        VP::s_pRenderMode = nullptr;
        VP::s_bPal60 = false;
        RenderStateTest::TearDown();
    }
    GXRenderModeObj m_mode;
};

TEST_F(eVideoViewport, NullViewportMapsTheVirtualScreenInSinglePrecision)
{
    // The virtual screen always fills the mode's picture: 854 * 640 / 854 = 640 across, and 480
    // lines stretched to 528 or squeezed to 456. The float comparisons are exact, so a scale that
    // lands just beside 640 fails.
    const struct
    {
        bool widescreen, pal60;
        float w, h;
        unsigned sw, sh;
    } table[] = {
        {true, false, 640.0f, 528.0f, 640, 528},
        {false, true, 640.0f, 456.0f, 640, 456},
        {true, true, 640.0f, 456.0f, 640, 456},
        {false, false, 640.0f, 528.0f, 640, 528},
    };
    for (const auto& t : table) {
        platform::settings::SetAspectRatio(t.widescreen ? SC_ASPECT_RATIO_16x9 : SC_ASPECT_RATIO_4x3);
        VP::s_bPal60 = t.pal60;
        // A viewport equal to the cached one sends nothing. The impossible values make sure that
        // each row is sent.
        VP::s_viewport = eViewport{-1, -1, -1, -1};
        eVideo::SetViewport(nullptr);
        EXPECT_EQ(GX().viewport[0], 0.0f);
        EXPECT_EQ(GX().viewport[2], t.w) << t.widescreen << t.pal60;
        EXPECT_EQ(GX().viewport[3], t.h) << t.widescreen << t.pal60;
        EXPECT_EQ(GX().viewport[5], 1.0f);
        EXPECT_EQ(GX().scissor[2], t.sw) << t.widescreen << t.pal60;
        EXPECT_EQ(GX().scissor[3], t.sh) << t.widescreen << t.pal60;
        eViewport got;
        eVideo::GetViewport(&got);
        EXPECT_EQ(got, (eViewport{0, 0, t.widescreen ? 854 : 640, 480}));
    }
}

TEST_F(eVideoViewport, EqualViewportSendsNothingAndResetsTheScissor)
{
    const eViewport v{10, 20, 300, 200};
    eVideo::SetViewport(&v);
    // The scissor is narrowed after the viewport was set. Setting the equal viewport again returns
    // early and leaves this scissor in force, on the processor and in the cache.
    const eViewport s{0, 0, 50, 50};
    eVideo::SetScissor(&s);
    EXPECT_EQ(GX().scissor[2], 50u);
    gx::ClearLog();
    eVideo::SetViewport(&v);
    EXPECT_EQ(Sent(), 0u);
    eViewport got;
    eVideo::GetScissor(&got);
    EXPECT_EQ(got, s);

    // A different viewport caches both.
    const eViewport w{0, 0, 100, 100};
    eVideo::SetViewport(&w);
    eVideo::GetScissor(&got);
    EXPECT_EQ(got, w);
    gx::ClearLog();
    eVideo::SetScissor(&w);
    EXPECT_EQ(Sent(), 0u);
}

TEST_F(eVideoViewport, RenderTargetsAreDrawnUnscaledAndFieldRenderingJitters)
{
    // Widescreen is chosen so that unwanted scaling would be visible: 256 would shrink to about
    // 192 across and grow to about 282 down.
    platform::settings::SetAspectRatio(SC_ASPECT_RATIO_16x9);
    VP::s_nRenderTargetActive = 1;
    const eViewport v{0, 0, 256, 256};
    eVideo::SetViewport(&v);
    EXPECT_EQ(GX().viewport[2], 256.0f);
    EXPECT_EQ(GX().viewport[3], 256.0f);
    EXPECT_EQ(GX().scissor[3], 256u);
    EXPECT_EQ(GX().viewportField, -1);
    VP::s_nRenderTargetActive = 0;

    // Field rendering is read from the mode through s_pRenderMode. The full-screen viewport
    // differs from the cached 256x256 one, so it is sent, this time through the jitter call with a
    // field number. Which field comes up is left open.
    m_mode.field_rendering = 1;
    eVideo::SetViewport(nullptr);
    EXPECT_EQ(gx::CountCalls("GXSetViewportJitter"), 1u);
    EXPECT_GE(GX().viewportField, 0);
}

// A camera for the camera hook: a frustum either orthographic or perspective, with or without fog.
struct TestCamera
{
    bool ortho;
    bool fog;
};

// The tests pass a TestCamera disguised as an eCamera, which works as long as this hook is the
// only code that reads through the reference.
bool TestCameraInfo(const eCamera& camera, eVideoCameraInfo* info)
{
    const TestCamera& c = reinterpret_cast<const TestCamera&>(camera);
    info->leftNormal = mVec3(1, 0, 0);
    // The flag changes nothing but this normal, so the kind of projection has to be derived from
    // the side planes: opposite normals mean parallel planes and an orthographic camera.
    info->rightNormal = c.ortho ? mVec3(-1, 0, 0) : mVec3(-0.7f, 0.7f, 0);
    // Both sets are filled in for either camera, as near, far, left, right, top and bottom, so
    // picking the wrong set gives wrong numbers.
    const float ortho[6] = {0, 500, -320, 320, 240, -240};
    const float persp[6] = {1, 100, -1, 1, 0.75f, -0.75f};
    for (int i = 0; i < 6; ++i) {
        info->ortho[i] = ortho[i];
        info->perspective[i] = persp[i];
    }
    info->projectionFar = 1024.0f;
    info->worldToView = mMatrix4::Identity();
    info->worldToView.m[3][0] = 42.0f;
    info->fog = c.fog;
    info->fogStart = 10;
    info->fogEnd = 1000;
    info->nearDist = 1;
    info->farDist = 600;
    info->fogColor = eColor(0xFF804020);
    return true;
}

TEST_F(RenderStateTest, CameraLoadsItsProjectionAndFogThroughTheCameraHook)
{
    TestCamera perspective{false, true};
    TestCamera ortho{true, false};
    const eCamera& p = reinterpret_cast<const eCamera&>(perspective);
    const eCamera& o = reinterpret_cast<const eCamera&>(ortho);

    // Without the hook nothing is loaded and fog stays off.
    eVideo::SetCameraInfoFunc(nullptr);
    eVideo::SetCamera(p);
    EXPECT_EQ(gx::CountCalls("GXSetProjection"), 0u);

    eVideo::SetCameraInfoFunc(TestCameraInfo);
    eVideo::SetCamera(p);
    EXPECT_EQ(GX().projectionType, GX_PERSPECTIVE);
    // The far distance is the camera's projection far, not the frustum's.
    const float n = 1.0f;
    const float f = 1024.0f;
    // With the far distance at 1024 this is about -1.001; the frustum's own far of 100 would give
    // about -1.010.
    EXPECT_FLOAT_EQ(GX().projection[5], -f * n / (f - n));
    EXPECT_EQ(VP::s_rstate.viewMatrix.m[3][0], 42.0f);
    // The cached projection starts with its type, so the coefficients sit one place later than in
    // the processor's own array.
    EXPECT_EQ(VP::s_rstate.projection[0], static_cast<float>(GX_PERSPECTIVE));
    EXPECT_EQ(VP::s_rstate.projection[1], GX().projection[0]);

    eVideo::SetCamera(o);
    EXPECT_EQ(GX().projectionType, GX_ORTHOGRAPHIC);
    // The orthographic width is 320 - (-320) = 640, and the first coefficient is 2 divided by
    // that.
    EXPECT_FLOAT_EQ(GX().projection[0], 2.0f / 640.0f);

    eVideo::SetFogInfo(&p);
    EXPECT_EQ(GX().fogType, GX_FOG_PERSP_LIN);
    EXPECT_EQ(GX().fogStart, 10.0f);
    EXPECT_EQ(GX().fogEnd, 1000.0f);
    // Fog takes its far distance from the camera's farDist of 600, not from the projection far of
    // 1024.
    EXPECT_EQ(GX().fogFar, 600.0f);
    EXPECT_EQ(GX().fogColor.r, 0x80);
    gx::ClearLog();
    eVideo::SetFogInfo(&p);
    EXPECT_EQ(Sent(), 0u);
    eVideo::SetFogInfo(&o);
    EXPECT_EQ(GX().fogType, GX_FOG_NONE);
    // Fog is switched on again first, so that the null camera has something to turn off.
    eVideo::SetFogInfo(&p);
    eVideo::SetFogInfo(nullptr);
    EXPECT_EQ(GX().fogType, GX_FOG_NONE);
    EXPECT_EQ(GX().fogEnd, 0.0f);
    eVideo::SetCameraInfoFunc(nullptr);
}

namespace {
int g_iconState = 3;
int g_iconUpdates = 0;
int g_iconDraws = 0;
// Holds the number of display copies made by the time the icon is drawn, taken inside the draw
// callback.
std::size_t g_callsBeforeDraw = 0;
} // namespace

TEST_F(RenderStateTest, FrameBeginAndEnd)
{
    eVideo::SetHomeButtonIcon(
        &g_iconState, [] { ++g_iconUpdates; },
        [] {
            ++g_iconDraws;
            g_callsBeforeDraw = gx::GetState().displayCopies;
        });
    static const tModelMtl s_material(nullptr);
    // A stale material and stencil state are planted so that BeginFrame has something to clear.
    eMaterial::s_pLastMaterial = &s_material;
    VP::s_nCurStencilState = 5;
    eVideo::BeginFrame();
    EXPECT_EQ(eMaterial::s_pLastMaterial, nullptr);
    EXPECT_EQ(VP::s_nCurStencilState, 0);
    EXPECT_EQ(g_iconUpdates, 0);

    // Clear only picks the colour that the display copy clears to.
    eVideo::Clear(true, true, 0x80102030, 0.5f, nullptr);
    EXPECT_EQ(GX().copyClearColor.r, 0x10);
    EXPECT_EQ(GX().copyClearColor.a, 0x80);
    EXPECT_EQ(GX().copyClearZ, 0xFFFFFFu);
    EXPECT_EQ(GX().displayCopies, 0u);

    FakeTexture t;
    VP::SetTextures(&t, nullptr, nullptr, nullptr);
    // With the state at 3 BeginFrame ran no update; at 1 a full frame runs the update and the draw
    // once each.
    g_iconState = 1;
    eVideo::s_nClearColor = eColor(0xFF000000);
    gx::ClearLog();
    eVideo::BeginFrame();
    eVideo::EndFrame();
    EXPECT_EQ(g_iconUpdates, 1);
    EXPECT_EQ(g_iconDraws, 1);
    EXPECT_EQ(g_callsBeforeDraw, 0u); // the icon is drawn before the copy
    EXPECT_TRUE(GX().zCompare);
    EXPECT_TRUE(GX().zUpdate);
    EXPECT_EQ(GX().zFunc, GX_LEQUAL);
    // The alpha of 0xFF comes from s_nClearColor, so EndFrame replaces the 0x80 that the earlier
    // Clear had chosen.
    EXPECT_EQ(GX().copyClearColor.a, 0xFF);
    EXPECT_EQ(GX().displayCopies, 1u);
    EXPECT_EQ(GX().drawDoneTokens, 1u);
    EXPECT_TRUE(VP::s_bFrameDrawn);
    // The bound pair is forgotten without a command.
    EXPECT_EQ(VP::s_rstate.textures[0], nullptr);
    EXPECT_EQ(gx::CountCalls("GXSetNumTevStages"), 0u);
    gx::ClearLog();
    // The cache already records no textures, so unbinding finds nothing to change.
    VP::SetTextures(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(Sent(), 0u);

    // These statics and the icon callbacks outlive the test and are put back for the ones that
    // follow.
    VP::s_bFrameDrawn = false;
    eVideo::s_nClearColor = eColor(0);
    g_iconState = 3;
    eVideo::SetHomeButtonIcon(nullptr, nullptr, nullptr);
}
