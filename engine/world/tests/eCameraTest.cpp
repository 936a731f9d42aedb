// The camera's view set-up: field of view and viewport fitting, the orthographic 2D camera, the fixed-UI
// layout, motion measures and resets.

#include "engine/world/camera/eCamera.h"
#include "engine/render/video/eRect.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eWorld.h"
#include "engine/world/tests/CameraTestSupport.h"
#include "math/mMath.h"

#include <cmath>

namespace {

double Degrees(double radians)
{
    return radians * 180.0 / mPI_DOUBLE;
}

// 2 atan(tan(fov / 2) x ratio), the other angle of a view whose larger side spans fov.
double OtherAngle(double fov, double ratio)
{
    // Dividing by 360 both halves the angle and turns it into radians. For 75 degrees and 480 /
    // 854 this is 2 atan(0.767 x 0.562), about 46.66 degrees.
    return 2.0 * Degrees(std::atan(std::tan(fov * mPI_DOUBLE / 360.0) * ratio));
}

// The heading is in degrees about the vertical axis, with pitch zero. At heading 0 the frame looks
// along +y, at 90 along -x.
mOCS FrameAt(float x, float y, float z, float heading = 0.0f)
{
    mOCS f = mOCS::Identity();
    f.SetHP(heading, 0.0f);
    f.origin.Set(x, y, z);
    return f;
}

void ExpectRect(const eRect& r, float x, float y, float w, float h)
{
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.width, w);
    EXPECT_FLOAT_EQ(r.height, h);
}

} // namespace

TEST_F(CameraTest, FieldOfViewSpansTheLargerViewportSide)
{
    eCamera camera;
    const eViewport wide{0, 0, 854, 480};
    const eViewport tall{0, 0, 240, 480};

    // SetFOV works from the current viewport, so the rectangle has to be set first. With false the
    // call leaves the frustum alone.
    camera.SetViewport(&wide, false);
    camera.SetFOV(75.0f, 0.05f, 600.0f);
    EXPECT_NEAR(HorizontalFOV(camera.m_frustum), 75.0, 1e-4);
    EXPECT_NEAR(VerticalFOV(camera.m_frustum), OtherAngle(75.0, 480.0 / 854.0), 1e-4);
    EXPECT_NEAR(VerticalFOV(camera.m_frustum), 46.66, 0.01);
    EXPECT_FLOAT_EQ(camera.m_frustum.planes[mFrustum::kNear].GetD(), 0.05f);
    // The far plane faces back towards the camera, so its D is the negated distance, while the
    // near plane faces forward and has a positive one.
    EXPECT_FLOAT_EQ(camera.m_frustum.planes[mFrustum::kFar].GetD(), -600.0f);

    // Now the height is the larger side and gets the 75 degrees; the width follows with the ratio
    // 240 / 480.
    camera.SetViewport(&tall, false);
    camera.SetFOV(75.0f, 0.05f, 600.0f);
    EXPECT_NEAR(VerticalFOV(camera.m_frustum), 75.0, 1e-4);
    EXPECT_NEAR(HorizontalFOV(camera.m_frustum), OtherAngle(75.0, 0.5), 1e-4);
    EXPECT_NEAR(HorizontalFOV(camera.m_frustum), 41.98, 0.01);

    // Refitting keeps 75 degrees on the larger side of the new rectangle, and near and far.
    camera.SetViewport(&wide, false);
    camera.SetFOV(75.0f, 0.05f, 600.0f);
    // With true the frustum is refitted from what it already holds, without another SetFOV call.
    camera.SetViewport(&tall, true);
    EXPECT_NEAR(VerticalFOV(camera.m_frustum), 75.0, 1e-3);
    EXPECT_NEAR(HorizontalFOV(camera.m_frustum), OtherAngle(75.0, 0.5), 1e-3);
    EXPECT_FLOAT_EQ(camera.m_frustum.planes[mFrustum::kFar].GetD(), -600.0f);
    // Without adjusting, only the rectangle changes.
    camera.SetViewport(&wide, false);
    // The rectangle is wide again, yet the 75 degrees are still vertical, as fitted for the tall
    // one.
    EXPECT_NEAR(VerticalFOV(camera.m_frustum), 75.0, 1e-3);
    EXPECT_EQ(camera.m_viewport, wide);
}

TEST_F(CameraTest, OrthographicSizeIsTheLargerExtentAndSurvivesRefitting)
{
    eCamera camera;
    const eViewport vga{0, 0, 640, 480};
    const eViewport portrait{0, 0, 480, 640};
    camera.SetViewport(&vga, false);
    // Makes the view orthographic with near 0 and far 1, the two distances that the SetOrtho call
    // after it must keep.
    camera.MakeOrtho(nullptr);
    // The size goes to the larger side: 100 across 640 pixels, so the height is 100 x 480 / 640 =
    // 75, or 37.5 each way.
    camera.SetOrtho(100.0f);
    OrthoBounds o = Bounds(camera.m_frustum);
    EXPECT_FLOAT_EQ(o.l, -50.0f);
    EXPECT_FLOAT_EQ(o.r, 50.0f);
    EXPECT_FLOAT_EQ(o.t, 37.5f);
    EXPECT_FLOAT_EQ(o.b, -37.5f);
    // Near and far are kept.
    EXPECT_FLOAT_EQ(o.n, 0.0f);
    EXPECT_FLOAT_EQ(o.f, 1.0f);
    EXPECT_FLOAT_EQ(camera.GetOrthoZoom(), 100.0f);

    // Here the height is the larger side and takes the 100, which leaves 75 for the width.
    // Refitting therefore preserves the size and not the width.
    camera.SetViewport(&portrait, true);
    o = Bounds(camera.m_frustum);
    EXPECT_FLOAT_EQ(o.l, -37.5f);
    EXPECT_FLOAT_EQ(o.r, 37.5f);
    EXPECT_FLOAT_EQ(o.t, 50.0f);
    EXPECT_FLOAT_EQ(o.b, -50.0f);
    EXPECT_EQ(camera.m_fFOVScale, 1.0f);
}

TEST_F(CameraTest, WithoutConfigurationTheBuiltInDefaultsHold)
{
    eCamera camera;
    // A new camera starts with its motion measures on hold; tests that measure motion call Update
    // first.
    EXPECT_EQ(camera.m_nFlags, eCamera::kFlagMatricesDirty | eCamera::kFlagMotionReset);
    EXPECT_EQ(camera.m_fProjectionFar, 2048.0f);
    EXPECT_EQ(camera.m_fFOVScale, 1.0f);
    EXPECT_EQ(camera.m_fogColor.GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(camera.m_fFogStart, 0.0f);
    EXPECT_EQ(camera.m_fFogEnd, 1000.0f);
    EXPECT_EQ(camera.m_fWeatherOpacity, 1.0f);
    EXPECT_EQ(camera.GetMaterialOverride(), -1);
    EXPECT_EQ(camera.m_pWorld, nullptr);
    EXPECT_EQ(camera.m_renderTarget.GetWord(), 0u);
    EXPECT_EQ(camera.m_viewport, (eViewport{0, 0, 854, 480}));
    EXPECT_NEAR(HorizontalFOV(camera.m_frustum), 75.0, 1e-4);
    EXPECT_FLOAT_EQ(camera.m_frustum.planes[mFrustum::kNear].GetD(), 0.05f);
    EXPECT_FLOAT_EQ(camera.m_frustum.planes[mFrustum::kFar].GetD(), -600.0f);
    EXPECT_EQ(eCamera::s_nRenderFlags, 0xFFFF1FFFu);

    // A 4:3 console gives a 640 x 480 screen.
    platform::settings::SetAspectRatio(SC_ASPECT_RATIO_4x3);
    // The screen size is taken while the camera is built, so the aspect ratio has to be set before
    // this line.
    eCamera vga;
    EXPECT_EQ(vga.m_viewport, (eViewport{0, 0, 640, 480}));
}

TEST_F(CameraTest, MakeOrthoGivesTheWholeVirtualScreenWithoutFog)
{
    // The source is given fog, a moved and turned frame, a fog distance and a slot weight, to
    // separate what MakeOrtho replaces (projection, frame and fog flag) from what it copies.
    eCamera source;
    source.m_nFlags |= eCamera::kFlagFog;
    source.SetCameraToWorld(FrameAt(5.0f, 6.0f, 7.0f, 30.0f), true);
    source.m_fFogEnd = 77.0f;
    source.m_effects.m_slots[3].m_fWeight = 0.25f;

    eCamera ortho;
    ortho.MakeOrtho(&source);
    EXPECT_TRUE(ortho.IsOrtho());
    const OrthoBounds o = Bounds(ortho.m_frustum);
    EXPECT_EQ(o.n, 0.0f);
    EXPECT_EQ(o.f, 1.0f);
    EXPECT_EQ(o.l, -427.0f);
    EXPECT_EQ(o.r, 427.0f);
    EXPECT_EQ(o.t, 240.0f);
    EXPECT_EQ(o.b, -240.0f);
    EXPECT_EQ(ortho.m_nFlags & eCamera::kFlagFog, 0u);
    EXPECT_EQ(ortho.m_cameraToWorld.origin.x, 0.0f);
    // The source's frame is not taken over: the 2D camera stands at the origin and looks along +y.
    EXPECT_EQ(ortho.m_cameraToWorld.forward.y, 1.0f);
    // Everything else comes from the source.
    EXPECT_EQ(ortho.m_fFogEnd, 77.0f);
    EXPECT_EQ(ortho.m_effects.m_slots[3].m_fWeight, 0.25f);

    eRect rect;
    ortho.GetOrthoRect(&rect);
    // The rectangle is given by its lowest x and y and its size, so a view centred on the origin
    // starts at minus half of each.
    ExpectRect(rect, -427.0f, -240.0f, 854.0f, 480.0f);

    // Without a source the camera's own viewport is used.
    eCamera fresh;
    fresh.MakeOrtho(nullptr);
    fresh.GetOrthoRect(&rect);
    ExpectRect(rect, -427.0f, -240.0f, 854.0f, 480.0f);
}

TEST_F(CameraTest, ConfigurationSetsTheViewAndTheFixedLayout)
{
    ConfigScope scope;
    eConfigBase& config = scope.config;
    // The settings are filled in before the camera is built, because its constructor reads the
    // angle, the planes and the depth extent.
    config.m_fieldOfView = 60.0f;
    config.m_nearPlane = 0.5f;
    config.m_farPlane = 300.0f;
    config.m_cameraDepthExtent = 1500.0f;
    config.m_useVirtualResolution = true;
    config.m_keepAspect = true;
    config.m_virtualOrthographicScreen = true;
    config.m_virtualResolution = 0;

    eCamera camera;
    EXPECT_EQ(camera.m_fProjectionFar, 1500.0f);
    EXPECT_NEAR(HorizontalFOV(camera.m_frustum), 60.0, 1e-4);
    EXPECT_FLOAT_EQ(camera.m_frustum.planes[mFrustum::kNear].GetD(), 0.5f);
    EXPECT_FLOAT_EQ(camera.m_frustum.planes[mFrustum::kFar].GetD(), -300.0f);
    // The scale is measured against the configured angle, so 60 degrees counts as 1.0 here.
    EXPECT_NEAR(camera.m_fFOVScale, 1.0f, 1e-5);

    // Fixed UI resolution 640 x 480 fitted to the 854 x 480 viewport's aspect: the view stays 854 x 480
    // while the layout is the fixed 640 x 480 centred in it.
    eCamera ortho;
    ortho.MakeOrtho(&camera);
    OrthoBounds o = Bounds(ortho.m_frustum);
    EXPECT_EQ(o.r - o.l, 854.0f);
    EXPECT_EQ(o.t - o.b, 480.0f);
    eRect rect;
    ortho.GetOrthoRect(&rect);
    // The 640 x 480 layout is centred in the wider view, leaving (854 - 640) / 2 = 107 units free
    // on either side.
    ExpectRect(rect, -320.0f, -240.0f, 640.0f, 480.0f);

    // Without aspect fitting the fixed size is the view.
    config.m_keepAspect = false;
    // The configuration is read again on each call, so the same camera can be made orthographic
    // anew after a setting changes.
    ortho.MakeOrtho(&camera);
    o = Bounds(ortho.m_frustum);
    EXPECT_EQ(o.r - o.l, 640.0f);
    EXPECT_EQ(o.t - o.b, 480.0f);
    ortho.GetOrthoRect(&rect);
    ExpectRect(rect, -320.0f, -240.0f, 640.0f, 480.0f);

    // Without the fixed layout the rectangle is the view's.
    config.m_keepAspect = true;
    config.m_virtualOrthographicScreen = false;
    ortho.MakeOrtho(&camera);
    ortho.GetOrthoRect(&rect);
    ExpectRect(rect, -427.0f, -240.0f, 854.0f, 480.0f);
}

TEST_F(CameraTest, ResolutionIndexOutsideTheTableActsAsNoFixedResolution)
{
    ConfigScope scope;
    eConfigBase& config = scope.config;
    config.m_useVirtualResolution = true;
    // Without aspect fitting a fixed resolution would become the size of the view, so a bad index
    // that was taken for a real entry would show in the bounds.
    config.m_keepAspect = false;
    config.m_virtualOrthographicScreen = true;
    // One below the table, the first index past its end, and one far outside.
    for (int index : {-1, 9, 1000000}) {
        config.m_virtualResolution = index;
        eCamera ortho;
        ortho.MakeOrtho(nullptr);
        const OrthoBounds o = Bounds(ortho.m_frustum);
        EXPECT_EQ(o.r - o.l, 854.0f) << index;
        EXPECT_EQ(o.t - o.b, 480.0f) << index;
        eRect rect;
        ortho.GetOrthoRect(&rect);
        ExpectRect(rect, -427.0f, -240.0f, 854.0f, 480.0f);
    }
    // The last entry is still used.
    config.m_virtualResolution = 8;
    eCamera ortho;
    ortho.MakeOrtho(nullptr);
    const OrthoBounds o = Bounds(ortho.m_frustum);
    // Entry 8 is 480 x 272, and the view takes that size.
    EXPECT_EQ(o.r - o.l, 480.0f);
    EXPECT_EQ(o.t - o.b, 272.0f);
}

TEST_F(CameraTest, FieldOfViewScaleIsARatioOfAngles)
{
    ConfigScope scope;
    scope.config.m_fieldOfView = 75.0f;
    eCamera camera;
    camera.SetFOV(75.0f, 0.05f, 600.0f);
    EXPECT_NEAR(camera.m_fFOVScale, 1.0f, 1e-5);
    // 37.5 / 75 = 0.5. A ratio of the tangents of the half angles would give about 0.44 instead.
    camera.SetFOV(37.5f, 0.05f, 600.0f);
    EXPECT_NEAR(camera.m_fFOVScale, 0.5f, 1e-5);
    // Orthographic views do not scale.
    camera.SetOrtho(100.0f);
    EXPECT_EQ(camera.m_fFOVScale, 1.0f);
}

TEST_F(CameraTest, OrthographicTestToleratesOnlyTinyDeviations)
{
    mFrustum f;
    f.SetOrtho(0.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f);
    // In an orthographic frustum the left and right planes are parallel and face each other, so
    // their normals are exact opposites.
    EXPECT_TRUE(eCamera::IsOrtho(f));
    // A 179.5-degree view is still perspective.
    f.SetFOV(179.5f, 90.0f, 1.0f, 10.0f);
    // At 179.5 degrees the two side normals point almost the same way: their dot product is about
    // +0.99996, where parallel sides give -1.
    EXPECT_FALSE(eCamera::IsOrtho(f));
    f.planes[mFrustum::kLeft].Set(1.0f, 0.0f, 0.0f, 0.0f);
    // The right normal misses the exact opposite of the left by 0.000005, which is accepted; the
    // 0.00002 tried next is not. The limit lies between the two.
    f.planes[mFrustum::kRight].Set(-0.999995f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(eCamera::IsOrtho(f));
    f.planes[mFrustum::kRight].Set(-0.99998f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(eCamera::IsOrtho(f));
}

TEST_F(CameraTest, MotionMeasuresSmoothEachMove)
{
    eCamera camera;
    // A new camera carries kFlagMotionReset, which would hold the measures at zero; Update clears
    // it.
    camera.Update(1);
    // Each move of 10 is blended in as 0.8 x old + 0.2 x move: 2.0, then 1.6 + 2.0 = 3.6, then
    // 2.88 + 2.0 = 4.88.
    const float expected[] = {2.0f, 3.6f, 4.88f};
    for (int i = 0; i < 3; ++i) {
        camera.SetCameraToWorld(FrameAt(10.0f * static_cast<float>(i + 1), 0.0f, 0.0f), false);
        EXPECT_NEAR(camera.m_velocity.x, expected[i], 1e-5) << i;
        EXPECT_EQ(camera.m_velocity.y, 0.0f);
        EXPECT_EQ(camera.m_fAngularSpeed, 0.0f);
    }
    // The previous position is the one before the last move, so it reads 20 while the camera
    // stands at 30.
    EXPECT_EQ(camera.m_prevPosition.x, 20.0f);

    // A quarter turn in one call from rest.
    eCamera turning;
    turning.Update(1);
    turning.SetCameraToWorld(FrameAt(0.0f, 0.0f, 0.0f, 90.0f), false);
    // Turning is smoothed less than speed: 0.25 x old + 0.75 x turn, so 90 degrees from rest gives
    // 67.5.
    EXPECT_NEAR(turning.m_fAngularSpeed, 67.5f, 1e-3);
    EXPECT_NEAR(turning.m_prevHPR.x, 0.0f, 1e-5);
    turning.SetCameraToWorld(FrameAt(0.0f, 0.0f, 0.0f, 90.0f), false);
    // The second call brings no further turn, so a quarter of the old value remains, and the
    // previous heading catches up to 90.
    EXPECT_NEAR(turning.m_fAngularSpeed, 0.25f * 67.5f, 1e-3);
    EXPECT_NEAR(turning.m_prevHPR.x, 90.0f, 1e-4);
    EXPECT_NE(turning.m_nFlags & eCamera::kFlagMatricesDirty, 0u);
}

TEST_F(CameraTest, AResetHoldsTheMeasuresAtZeroUntilUpdate)
{
    eCamera camera;
    camera.Update(1);
    camera.SetCameraToWorld(FrameAt(10.0f, 0.0f, 0.0f), false);
    ASSERT_NE(camera.m_velocity.x, 0.0f);

    // The true argument marks a jump: the measure drops to zero and the flag is raised again.
    camera.SetCameraToWorld(FrameAt(20.0f, 0.0f, 0.0f), true);
    EXPECT_EQ(camera.m_velocity.x, 0.0f);
    EXPECT_NE(camera.m_nFlags & eCamera::kFlagMotionReset, 0u);
    // While the flag is up, an ordinary move with a turn is not measured either, although the
    // frame itself is taken over.
    camera.SetCameraToWorld(FrameAt(30.0f, 0.0f, 0.0f, 45.0f), false);
    EXPECT_EQ(camera.m_velocity.x, 0.0f);
    EXPECT_EQ(camera.m_fAngularSpeed, 0.0f);

    camera.Update(1);
    EXPECT_EQ(camera.m_nFlags & eCamera::kFlagMotionReset, 0u);
    // 0.2 x (40 - 30) = 2.0, so the position was followed during the hold and the earlier jumps do
    // not leak into the measure.
    camera.SetCameraToWorld(FrameAt(40.0f, 0.0f, 0.0f, 45.0f), false);
    EXPECT_NEAR(camera.m_velocity.x, 2.0f, 1e-5);
}

TEST_F(CameraTest, SetCameraToWorldKeepsTheWorldFrustumInStep)
{
    eCamera camera;
    const mOCS frame = FrameAt(100.0f, -50.0f, 3.0f, 90.0f);
    camera.SetCameraToWorld(frame, true);
    // The near plane now faces the camera's forward (-x after a quarter turn) and passes 0.05 in front.
    const mPlane& nearPlane = camera.m_worldFrustum.planes[mFrustum::kNear];
    EXPECT_NEAR(nearPlane.normal.x, -1.0f, 1e-6);
    // The camera looks along -x, so the point 0.05 in front of it has the smaller x and must lie
    // on the plane.
    EXPECT_NEAR(nearPlane.Distance(mVec3(100.0f - 0.05f, -50.0f, 3.0f)), 0.0f, 1e-4);
    // And follows a new frustum with the frame kept.
    camera.SetOrtho(10.0f);
    // Size 10 gives a half width of 5, and for a camera looking along -x with z up, left is -y:
    // the plane runs through y = -55.
    EXPECT_NEAR(camera.m_worldFrustum.planes[mFrustum::kLeft].Distance(mVec3(100.0f, -50.0f - 5.0f, 3.0f)), 0.0f, 1e-4);
}

TEST_F(CameraTest, ResetRestoresDefaultsButKeepsTheRenderTarget)
{
    eCamera camera;
    // No target is registered under this word; what matters is that Reset leaves the raw handle
    // alone while the settings changed below go back to their defaults.
    camera.m_renderTarget = cHandle(0x00030005u);
    camera.m_nMaterialOverride = 4;
    camera.m_fFogEnd = 10.0f;
    camera.m_nFlags |= eCamera::kFlagFog | eCamera::kFlagNoCullDistance;
    camera.m_effects.EnableEffect(1, true, 0, cHandleT<eCameraEffect>());
    camera.SetOrtho(5.0f);
    camera.Reset();
    EXPECT_EQ(camera.m_renderTarget.GetWord(), 0x00030005u);
    EXPECT_EQ(camera.m_nMaterialOverride, -1);
    EXPECT_EQ(camera.m_fFogEnd, 1000.0f);
    // The same two flags as on a newly built camera: fog and the cull-distance override are gone,
    // and motion is on hold until the next Update.
    EXPECT_EQ(camera.m_nFlags, eCamera::kFlagMatricesDirty | eCamera::kFlagMotionReset);
    EXPECT_FALSE(camera.IsOrtho());
    EXPECT_FALSE(camera.m_effects.m_slots[1].m_bEnabled);
}

TEST_F(CameraTest, TheRoomIsLookedUpOnlyInAWorld)
{
    eCamera camera;
    eRoom someRoom(nullptr);
    camera.m_pRoom = &someRoom;
    // With m_pWorld null there is nothing to search, so the room set by hand stays.
    camera.SetCameraToWorld(FrameAt(1.0f, 2.0f, 3.0f), false);
    EXPECT_EQ(camera.m_pRoom, &someRoom);

    // A world with no room sets holds no point, and an empty room is no hint.
    eWorld world;
    camera.m_pWorld = &world;
    camera.SetCameraToWorld(FrameAt(1.0f, 2.0f, 3.0f), false);
    // Once there is a world the lookup decides: it finds no room for the point, and the old
    // pointer is replaced by null instead of being kept.
    EXPECT_EQ(camera.m_pRoom, nullptr);
}
