// The camera's matrices and screen conversions, checked against GLM's builders (GLM's m[column][row] holds
// the same number as our row-vector m[row][column]), and the projector texture matrices.

#include "engine/world/camera/eCamera.h"
#include "engine/world/tests/CameraTestSupport.h"
#include "math/mMath.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstring>
#include <random>

namespace {

// The tolerance is relative for elements above 1 in magnitude and absolute below that, so zeros
// can still be compared. With relative = 1e-5 an element of 2000 may be off by 0.02, and an
// element of 0 by 0.00001.
void ExpectMatrixNear(const mMatrix4& ours, const glm::dmat4& theirs, double relative)
{
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            const double scale = std::max(1.0, std::fabs(theirs[i][j]));
            EXPECT_NEAR(ours.m[i][j], theirs[i][j], relative * scale) << "element " << i << ", " << j;
        }
    }
}

// A perspective frustum whose near rectangle spans l..r and b..t at distance n (off-centre allowed).
mFrustum OffCentre(float n, float f, float l, float r, float t, float b)
{
    // A side plane passes through the eye at the origin, so its distance is 0 and only the unit
    // normal matters.
    auto plane = [](float x, float y, float z) {
        mVec3 v(x, y, z);
        v.Normalize();
        return mPlane(v, 0.0f);
    };
    mFrustum frustum;
    frustum.planes[mFrustum::kNear].Set(0.0f, 1.0f, 0.0f, n);
    frustum.planes[mFrustum::kFar].Set(0.0f, -1.0f, 0.0f, -f);
    // Normals point inwards. For l = -2 and n = 1 the left normal is (1, 2, 0) before normalising,
    // and the near rectangle's left edge point (-2, 1, 0) gives a dot product of 0, so it lies on
    // the plane.
    frustum.planes[mFrustum::kLeft] = plane(n, -l, 0.0f);
    frustum.planes[mFrustum::kRight] = plane(-n, r, 0.0f);
    frustum.planes[mFrustum::kTop] = plane(0.0f, t, -n);
    frustum.planes[mFrustum::kBottom] = plane(0.0f, -b, n);
    return frustum;
}

// (p, 1) x m, all four components.
void Apply(const mMatrix4& m, const mVec3& p, float out[4])
{
    // No divide by w happens here; callers that need the projected value divide by the component
    // they are testing.
    for (int j = 0; j < 4; ++j) {
        out[j] = p.x * m.m[0][j] + p.y * m.m[1][j] + p.z * m.m[2][j] + m.m[3][j];
    }
}

mOCS RandomFrame(std::mt19937& rng)
{
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
    std::uniform_real_distribution<float> pitch(-80.0f, 80.0f);
    std::uniform_real_distribution<float> pos(-500.0f, 500.0f);
    mOCS f;
    f.SetHPR(angle(rng), pitch(rng), angle(rng));
    f.origin.Set(pos(rng), pos(rng), pos(rng));
    return f;
}

// Widening to double keeps GLM's side of the comparison free of further single-precision rounding.
glm::dvec3 G(const mVec3& v)
{
    return glm::dvec3(v.x, v.y, v.z);
}

} // namespace

TEST_F(CameraTest, ProjectionsMatchGlmOnRandomFrusta)
{
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> nearDist(0.05f, 5.0f);
    std::uniform_real_distribution<float> depth(10.0f, 4000.0f);
    std::uniform_real_distribution<float> extent(-3.0f, 3.0f);
    for (int trial = 0; trial < 300; ++trial) {
        const float n = nearDist(rng);
        const float f = n + depth(rng);
        float l = extent(rng);
        float r = extent(rng);
        float b = extent(rng);
        float t = extent(rng);
        // Both projections divide by r - l and t - b, so nearly flat windows are skipped. The four
        // numbers are already drawn, so a skip does not shift the later trials.
        if (std::fabs(r - l) < 0.1f || std::fabs(t - b) < 0.1f) {
            continue;
        }
        // OffCentre needs l below r and b below t; swapped edges would leave no volume between the
        // inward-facing planes.
        if (l > r) {
            std::swap(l, r);
        }
        if (b > t) {
            std::swap(b, t);
        }
        // The random extents are slopes here: multiplying by n gives the near rectangle, so r = 3
        // at n = 0.05 becomes 0.15 and the view's angle does not depend on n.
        const mFrustum perspective = OffCentre(n, f, l * n, r * n, t * n, b * n);
        ASSERT_FALSE(eCamera::IsOrtho(perspective));
        float pn, pf, pl, pr, pt, pb;
        // GLM gets the values read back from the planes rather than the inputs, so rounding from
        // normalising the planes affects both matrices alike.
        perspective.GetPerspective(&pn, &pf, &pl, &pr, &pt, &pb);
        mMatrix4 m;
        eCamera::GetProjection(perspective, &m);
        ExpectMatrixNear(m, glm::frustumRH_ZO<double>(pl, pr, pb, pt, pn, pf), 1e-5);

        mFrustum ortho;
        // SetOrtho takes near, far, left, right, top, bottom, while GLM takes left, right, bottom,
        // top, near, far.
        ortho.SetOrtho(n, f, l * 100.0f, r * 100.0f, t * 100.0f, b * 100.0f);
        ASSERT_TRUE(eCamera::IsOrtho(ortho));
        eCamera::GetProjection(ortho, &m);
        ExpectMatrixNear(m, glm::orthoRH_ZO<double>(l * 100.0f, r * 100.0f, b * 100.0f, t * 100.0f, n, f), 1e-5);
    }
}

TEST_F(CameraTest, WorldToCameraIsGlmsLookAtAndProjectingMatchesGlm)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int trial = 0; trial < 200; ++trial) {
        eCamera camera;
        const mOCS frame = RandomFrame(rng);
        camera.SetCameraToWorld(frame, true);
        camera.UpdateWorldToProj();
        EXPECT_EQ(camera.m_nFlags & eCamera::kFlagMatricesDirty, 0u);
        const glm::dvec3 eye = G(frame.origin);
        // lookAtRH wants a target point rather than a direction, hence eye plus forward.
        const glm::dmat4 view = glm::lookAtRH(eye, eye + G(frame.forward), G(frame.up));
        ExpectMatrixNear(camera.m_worldToCamera, view, 2e-5);

        // The projection reaches the projection far distance, not the cull distance of 600.
        float n, f, l, r, t, b;
        mFrustum far = camera.m_frustum;
        // The far plane faces back towards the eye with normal (0, -1, 0), so a far distance of
        // 2048 is stored as -2048. Only the copy is changed.
        far.planes[mFrustum::kFar].SetD(-2048.0f);
        far.GetPerspective(&n, &f, &l, &r, &t, &b);
        const glm::dmat4 projection = glm::frustumRH_ZO<double>(l, r, b, t, n, f);
        ExpectMatrixNear(camera.m_projection, projection, 1e-5);

        // Points in view land where glm::project puts them on a viewport centred on the screen.
        mVec3 local(unit(rng) * 50.0f, 10.0f + (unit(rng) + 1.0f) * 100.0f, unit(rng) * 30.0f);
        // The local point is 10 to 210 units in front, so the divide by depth is never near zero.
        // It can still fall outside the sides, for example x = 50 at depth 10, so the on-screen
        // result is not checked.
        mVec3 world;
        world.Xform(local, frame);
        mVec3 screen;
        camera.XformWorldToScreen(world, &screen, 854, 480);
        // The viewport starts at minus half its size, which puts (0, 0) at the centre of the
        // screen with y upwards.
        const glm::dvec3 expected = glm::project(G(world), view, projection, glm::dvec4(-427.0, -240.0, 854.0, 480.0));
        // Single precision over world coordinates in the hundreds: a hundredth of a pixel.
        EXPECT_NEAR(screen.x, expected.x, 0.01 + 1e-5 * std::fabs(expected.x));
        EXPECT_NEAR(screen.y, expected.y, 0.01 + 1e-5 * std::fabs(expected.y));
    }
}

TEST_F(CameraTest, DepthRunsFromNearToFar)
{
    eCamera camera;
    camera.m_fProjectionFar = 1024.0f;
    camera.SetFOV(75.0f, 0.05f, 600.0f);
    camera.UpdateWorldToProj();
    float c[4];
    Apply(camera.m_worldToProj, mVec3(0.0f, 0.05f, 0.0f), c);
    EXPECT_NEAR(c[2] / c[3], 0.0f, 1e-6);
    // This tells the two far distances apart: with the 600 passed to SetFOV, a point at 1024 would
    // get a depth of about 1.00003, outside the tolerance.
    Apply(camera.m_worldToProj, mVec3(0.0f, 1024.0f, 0.0f), c);
    EXPECT_NEAR(c[2] / c[3], 1.0f, 1e-6);

    // Orthographic views keep their own far distance.
    eCamera ortho;
    ortho.MakeOrtho(nullptr);
    ortho.UpdateWorldToProj();
    Apply(ortho.m_worldToProj, mVec3(3.0f, 0.0f, 2.0f), c);
    EXPECT_EQ(c[2] / c[3], 0.0f);
    // The box is one unit deep. If the projection far distance of 2048 were applied here, this
    // depth would be about 1/2048 instead of 1.
    Apply(ortho.m_worldToProj, mVec3(3.0f, 1.0f, 2.0f), c);
    EXPECT_EQ(c[2] / c[3], 1.0f);
}

TEST_F(CameraTest, WorldToScreenBoundsAreInclusiveAndBehindIsOff)
{
    eCamera camera;
    mVec3 screen;
    EXPECT_TRUE(camera.XformWorldToScreen(mVec3(0.0f, 10.0f, 0.0f), &screen, 854, 480));
    EXPECT_EQ(screen.x, 0.0f);
    EXPECT_EQ(screen.y, 0.0f);

    // Behind the camera: off screen, but the output is still written.
    screen.Set(99.0f, 99.0f, 99.0f);
    EXPECT_FALSE(camera.XformWorldToScreen(mVec3(0.0f, -10.0f, 0.0f), &screen, 854, 480));
    EXPECT_EQ(screen.x, 0.0f);
    // The 99s are markers: they show that the call wrote to the vector even though it returned
    // false.
    EXPECT_NE(screen.z, 99.0f);

    // The right edge of the 75-degree view is the edge of the 2D screen, and still on it.
    const float x = 10.0f * static_cast<float>(std::tan(37.5 * mPI_DOUBLE / 180.0));
    // Sizes of -1 select the default 854-wide 2D screen, so its right edge is at 427.
    bool onScreen = camera.XformWorldToScreen(mVec3(x, 10.0f, 0.0f), &screen, -1, -1);
    EXPECT_FLOAT_EQ(screen.x, 427.0f);
    EXPECT_TRUE(onScreen);
    onScreen = camera.XformWorldToScreen(mVec3(x * 0.99999f, 10.0f, 0.0f), &screen, -1, -1);
    EXPECT_TRUE(onScreen);
    // 0.1 percent past the edge is about 427.43, which is off screen; the point before it, at
    // 426.996, is still on.
    EXPECT_FALSE(camera.XformWorldToScreen(mVec3(x * 1.001f, 10.0f, 0.0f), &screen, -1, -1));

    // Given sizes: exactly on the edge counts, just past it does not.
    eCamera ortho;
    ortho.MakeOrtho(nullptr);
    EXPECT_TRUE(ortho.XformWorldToScreen(mVec3(100.0f, 0.5f, 50.0f), &screen, 200, 100));
    // The view is 854 units wide, so on a 200-pixel screen x = 100 lands at about 23.4, well
    // inside the limit of 100.
    EXPECT_FLOAT_EQ(screen.x, 100.0f * 200.0f / 854.0f);
    EXPECT_TRUE(ortho.XformWorldToScreen(mVec3(427.0f, 0.5f, 240.0f), &screen, 854, 480));
    EXPECT_FLOAT_EQ(screen.x, 427.0f);
    EXPECT_FLOAT_EQ(screen.y, 240.0f);
    EXPECT_FALSE(ortho.XformWorldToScreen(mVec3(428.0f, 0.5f, 0.0f), &screen, 854, 480));
}

TEST_F(CameraTest, ScreenToWorldGivesTheNearPlanePoint)
{
    eCamera camera;
    mOCS frame = mOCS::Identity();
    frame.SetHP(90.0f, 0.0f);
    frame.origin.Set(10.0f, 20.0f, 30.0f);
    camera.SetCameraToWorld(frame, true);
    mVec3 world;
    camera.XformScreenToWorld(mVec2(0.0f, 0.0f), &world);
    // Heading 90 turns forward from +y to -x, so the centre of the near plane, 0.05 ahead, has a
    // smaller x than the origin.
    EXPECT_NEAR(world.x, 10.0f - 0.05f, 1e-5);
    EXPECT_NEAR(world.y, 20.0f, 1e-5);
    EXPECT_NEAR(world.z, 30.0f, 1e-5);

    // Half sizes in whole pixels: on a 641-pixel viewport 320 pixels right is the near rectangle's edge.
    eCamera odd;
    const eViewport viewport{0, 0, 641, 480};
    odd.SetViewport(&viewport, true);
    float n, f, l, r, t, b;
    odd.m_frustum.GetPerspective(&n, &f, &l, &r, &t, &b);
    // 641 / 2 is 320 in whole pixels, so 320 / 320 reaches r exactly; a half size of 320.5 would
    // stop at about 0.998 r.
    odd.XformScreenToWorld(mVec2(320.0f, 240.0f), &world);
    EXPECT_FLOAT_EQ(world.x, r);
    EXPECT_FLOAT_EQ(world.y, n);
    EXPECT_FLOAT_EQ(world.z, t);

    // Orthographic: screen pixels scale to the frustum's extents.
    eCamera ortho;
    const eViewport vga{0, 0, 640, 480};
    ortho.SetViewport(&vga, false);
    ortho.MakeOrtho(nullptr);
    // A width of 100 on a 640 by 480 viewport goes with a height of 75, so the half extents are 50
    // and 37.5.
    ortho.SetOrtho(100.0f);
    ortho.XformScreenToWorld(mVec2(320.0f, -240.0f), &world);
    EXPECT_FLOAT_EQ(world.x, 50.0f);
    EXPECT_FLOAT_EQ(world.y, 0.0f);
    EXPECT_FLOAT_EQ(world.z, -37.5f);
}

TEST_F(CameraTest, ClipMatrixRampsOverTheProjectorDepth)
{
    std::mt19937 rng(3);
    const mOCS projector = RandomFrame(rng);
    mFrustum frustum;
    frustum.SetFOV(40.0f, 40.0f, 1.0f, 17.0f);
    mMatrix4 clip;
    eCamera::MakeClipMatrix(&clip, mOCS::Identity(), projector, frustum, 1.0f, 17.0f);
    // The ramp falls linearly from 31/32 at near to 1/32 at far. Depth 9 is halfway from 1 to 17:
    // 0.96875 - 0.5 * 0.9375 = 0.5.
    const struct
    {
        float depth;
        float ramp;
    } cases[] = {{1.0f, 0.96875f}, {17.0f, 0.03125f}, {9.0f, 0.5f}};
    for (const auto& c : cases) {
        mVec3 world;
        world.Xform(mVec3(3.0f, c.depth, -2.0f), projector);
        float out[4];
        Apply(clip, world, out);
        EXPECT_NEAR(out[0], 3.0f, 1e-3);
        EXPECT_NEAR(out[1], c.ramp, 1e-5) << c.depth;
        // These can be compared exactly because a column of 0, 0, 0, 1 gives 1 for any point.
        EXPECT_EQ(out[2], 1.0f);
        EXPECT_EQ(out[3], 1.0f);
    }
    // The view frame is not used.
    mMatrix4 other;
    eCamera::MakeClipMatrix(&other, RandomFrame(rng), projector, frustum, 1.0f, 17.0f);
    EXPECT_EQ(std::memcmp(&clip, &other, sizeof clip), 0);
}

TEST_F(CameraTest, TextureProjectionMapsTheProjectorWindowToTextureSpace)
{
    std::mt19937 rng(4);
    const mOCS projector = RandomFrame(rng);
    mFrustum box;
    box.SetOrtho(0.0f, 100.0f, -5.0f, 5.0f, 5.0f, -5.0f);
    mMatrix4 tex;
    mMatrix4 projection;
    eCamera::MakeTextureProjectionMatrix(&tex, &projection, mOCS::Identity(), projector, box, true);
    // The x scale is 2 / (right - left) = 2 / 10.
    EXPECT_EQ(projection.m[0][0], 0.2f);
    EXPECT_EQ(projection.m[2][2], -1.0f);
    EXPECT_EQ(projection.m[3][3], 1.0f);
    mVec3 world;
    float out[4];
    // Projector-local x right, z up: (5, 5) is the top right corner.
    world.Xform(mVec3(5.0f, 30.0f, 5.0f), projector);
    Apply(tex, world, out);
    // u is x / 10 + 0.5 and v is 0.5 - z / 10, so v grows downwards. The depths 30 and 60 have no
    // influence on either.
    EXPECT_NEAR(out[0], 1.0f, 1e-4);
    EXPECT_NEAR(out[1], 0.0f, 1e-4);
    EXPECT_EQ(out[2], 1.0f);
    world.Xform(mVec3(-2.5f, 60.0f, -5.0f), projector);
    Apply(tex, world, out);
    EXPECT_NEAR(out[0], 0.25f, 1e-4);
    EXPECT_NEAR(out[1], 1.0f, 1e-4);

    // Perspective: the centre is (0.5, 0.5), q the distance in front, the edges 0 and 1.
    mFrustum cone;
    // At 90 degrees the half width equals the depth, so the point (20, 20, 20) below is exactly
    // the top right corner.
    cone.SetFOV(90.0f, 90.0f, 1.0f, 100.0f);
    eCamera::MakeTextureProjectionMatrix(&tex, &projection, mOCS::Identity(), projector, cone, false);
    world.Xform(mVec3(0.0f, 20.0f, 0.0f), projector);
    Apply(tex, world, out);
    // The perspective divide uses the third component, q, not the fourth.
    EXPECT_NEAR(out[0] / out[2], 0.5f, 1e-4);
    EXPECT_NEAR(out[1] / out[2], 0.5f, 1e-4);
    EXPECT_NEAR(out[2], 20.0f, 1e-3);
    world.Xform(mVec3(20.0f, 20.0f, 20.0f), projector);
    Apply(tex, world, out);
    EXPECT_NEAR(out[0] / out[2], 1.0f, 1e-4);
    EXPECT_NEAR(out[1] / out[2], 0.0f, 1e-4);

    // The view frame is not used.
    mMatrix4 again;
    eCamera::MakeTextureProjectionMatrix(&again, &projection, RandomFrame(rng), projector, cone, false);
    // The comparison is byte for byte, so not even a rounding difference is allowed.
    EXPECT_EQ(std::memcmp(&tex, &again, sizeof tex), 0);
}
