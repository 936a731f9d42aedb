// Real cameras loaded by the video device: the projection it sends is the camera's own, transposed, the
// view matrix is the camera's, the matrices are refreshed only when stale, and fog follows the fog flag.

#include "engine/render/video/eVideo.h"
#include "engine/render/video/eVideoPlatform.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/tests/CameraTestSupport.h"
#include "platform/gx/GXControl.h"

#include <cstring>

namespace {

class CameraVideoTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        // Clears the recorded graphics state and the video layer's own state, so that values
        // loaded by an earlier test cannot satisfy an expectation here.
        platform::gx::Reset();
        eVideoPlatform::ResetState();
    }
    void TearDown() override
    {
        platform::gx::Reset();
        CameraTest::TearDown();
    }
    // Returns a reference to the live state, so each use sees the latest load rather than a
    // snapshot.
    static const platform::gx::State& GX() { return platform::gx::GetState(); }
};

} // namespace

TEST_F(CameraVideoTest, SetCameraLoadsTheTransposeOfThePerspectiveProjection)
{
    eCamera camera;
    mOCS frame = mOCS::Identity();
    frame.SetHP(30.0f, 10.0f);
    frame.origin.Set(1.0f, 2.0f, 3.0f);
    camera.SetCameraToWorld(frame, true);
    // An off-centre window shows whether the offsets land in the transposed places.
    mFrustum f = camera.m_frustum;
    // 0.8x + 0.6y = 0 puts the left edge at slope -0.75, while the right edge stays at tan 37.5
    // degrees, about 0.767. The normal already has unit length.
    f.planes[mFrustum::kLeft].Set(0.8f, 0.6f, 0.0f, 0.0f);
    camera.SetFrustum(f);
    // The flag must be set before the load; otherwise finding it clear afterwards would not show
    // that SetCamera refreshed the matrices.
    ASSERT_NE(camera.m_nFlags & eCamera::kFlagMatricesDirty, 0u);

    eVideo::SetCamera(camera);
    EXPECT_EQ(camera.m_nFlags & eCamera::kFlagMatricesDirty, 0u);
    const mMatrix4& p = camera.m_projection;
    EXPECT_EQ(GX().projectionType, GX_PERSPECTIVE);
    EXPECT_FLOAT_EQ(GX().projection[0], p.m[0][0]);
    // GX keeps only six numbers of a projection. For perspective the offsets sit in the third
    // column of its column-vector matrix, which is our row 2.
    EXPECT_FLOAT_EQ(GX().projection[1], p.m[2][0]);
    EXPECT_FLOAT_EQ(GX().projection[2], p.m[1][1]);
    EXPECT_FLOAT_EQ(GX().projection[3], p.m[2][1]);
    EXPECT_FLOAT_EQ(GX().projection[4], p.m[2][2]);
    EXPECT_FLOAT_EQ(GX().projection[5], p.m[3][2]);
    EXPECT_EQ(std::memcmp(&eVideoPlatform::s_rstate.viewMatrix, &camera.m_worldToCamera, sizeof(mMatrix4)), 0);
}

TEST_F(CameraVideoTest, SetCameraLoadsTheTransposeOfTheOrthographicProjection)
{
    eCamera camera;
    camera.MakeOrtho(nullptr);
    mFrustum f;
    // The window is centred on (100, 15), so both offsets are nonzero: -200 / 400 = -0.5 in x and
    // -30 / 70 in y.
    f.SetOrtho(0.5f, 4.0f, -100.0f, 300.0f, 50.0f, -20.0f);
    camera.SetFrustum(f);
    eVideo::SetCamera(camera);
    const mMatrix4& p = camera.m_projection;
    EXPECT_EQ(GX().projectionType, GX_ORTHOGRAPHIC);
    EXPECT_FLOAT_EQ(GX().projection[0], p.m[0][0]);
    // For an orthographic load the offsets come from the translation row, m[3], instead of row 2.
    EXPECT_FLOAT_EQ(GX().projection[1], p.m[3][0]);
    EXPECT_FLOAT_EQ(GX().projection[2], p.m[1][1]);
    EXPECT_FLOAT_EQ(GX().projection[3], p.m[3][1]);
    EXPECT_FLOAT_EQ(GX().projection[4], p.m[2][2]);
    EXPECT_FLOAT_EQ(GX().projection[5], p.m[3][2]);
}

TEST_F(CameraVideoTest, CleanMatricesAreNotRebuilt)
{
    eCamera camera;
    // The first load clears the dirty flag, which the poke below relies on.
    eVideo::SetCamera(camera);
    // A stale cache poked in while the flag says clean is what gets loaded.
    camera.m_worldToCamera.m[3][0] = 1234.0f;
    eVideo::SetCamera(camera);
    EXPECT_EQ(eVideoPlatform::s_rstate.viewMatrix.m[3][0], 1234.0f);
    // Setting the frame marks the matrices stale again, so the rebuild replaces the 1234 with the
    // identity's 0.
    camera.SetCameraToWorld(mOCS::Identity(), false);
    eVideo::SetCamera(camera);
    EXPECT_EQ(eVideoPlatform::s_rstate.viewMatrix.m[3][0], 0.0f);
}

TEST_F(CameraVideoTest, FogFollowsTheFogFlag)
{
    eCamera camera;
    camera.m_fFogStart = 25.0f;
    camera.m_fFogEnd = 250.0f;
    camera.m_fogColor = eColor(0xFF102030u);
    eVideo::SetFogInfo(&camera);
    // The range and colour are already set, so only the missing flag keeps the fog off.
    EXPECT_EQ(GX().fogType, GX_FOG_NONE);

    eCamera foggy = camera;
    foggy.m_nFlags |= eCamera::kFlagFog;
    eVideo::SetFogInfo(&foggy);
    EXPECT_EQ(GX().fogType, GX_FOG_PERSP_LIN);
    EXPECT_EQ(GX().fogStart, 25.0f);
    EXPECT_EQ(GX().fogEnd, 250.0f);
    EXPECT_FLOAT_EQ(GX().fogNear, 0.05f);
    // The fog gets the camera's own near and far, 0.05 and 600, not the longer projection far
    // distance.
    EXPECT_EQ(GX().fogFar, 600.0f);
    // The colour word reads alpha, red, green, blue from the top byte. Red and blue differ, so a
    // swap would show.
    EXPECT_EQ(GX().fogColor.r, 0x10);
    EXPECT_EQ(GX().fogColor.b, 0x30);
}
