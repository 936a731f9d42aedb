// The camera modes 1 to 5 and their requests in a world made in code: orbit placement, the wall pull-in and
// ease-out, the hold-height rule, the target height's speed, the rigid node view, and GLM's look-at as the
// oracle of a settled follow view.

#include "engine/world/static/eHeightmap.h"
#include "game/cinematic/gcCamera.h"
#include "game/cinematic/tests/CameraTestScene.h"
#include "game/entity/core/gcEntity.h"
#include "game/ui/managers/gcViewport.h"
#include "math/mOCS.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace {

// Height functions for tCameraScene::Terrain take x and y and return the ground height there.
float Flat(float, float)
{
    return 0.0f;
}

// A cliff 2.0 behind an entity at the origin looking along +y.
float WallBehind(float, float y)
{
    return y < -2.0f ? 10.0f : 0.0f;
}

// A step 1.0 high around the origin.
float Ledge(float x, float y)
{
    return std::fabs(x) < 1.0f && std::fabs(y) < 1.0f ? 1.0f : 0.0f;
}

float Distance(const mVec3& a, const mVec3& b)
{
    mVec3 d;
    d.Sub(a, b);
    return std::sqrt(d.Dot(d));
}

// The tolerance applies to each axis alone, and what names the compared point in the failure
// output. A mismatch does not stop the test.
void ExpectNear(const mVec3& got, const mVec3& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(got.x, expected.x, tolerance) << what;
    EXPECT_NEAR(got.y, expected.y, tolerance) << what;
    EXPECT_NEAR(got.z, expected.z, tolerance) << what;
}

// The engine camera's world-to-camera matrix against GLM's look-at from the eye to the point, z up.
void ExpectLookAt(const gcCamera& camera, const mVec3& eye, const mVec3& target)
{
    // Has to run before m_worldToCamera is read below, so that the matrix compared belongs to the
    // camera's present placement.
    camera.GetCamera()->UpdateWorldToProj();
    // Built in doubles, so that the oracle's own rounding is negligible beside the tolerance. The
    // up vector is z, so the line from eye to target must not be vertical.
    const glm::dmat4 view = glm::lookAtRH(glm::dvec3(eye.x, eye.y, eye.z), glm::dvec3(target.x, target.y, target.z),
                                          glm::dvec3(0.0, 0.0, 1.0));
    const mMatrix4& ours = camera.GetCamera()->m_worldToCamera;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // GLM's first index is the column, so equal indices mean that both matrices have the
            // same memory order, with the translation in m[3]. The tolerance is absolute up to 1
            // and relative above: an entry of 5 may be off by 1e-3.
            EXPECT_NEAR(ours.m[i][j], view[i][j], 2e-4 * std::max(1.0, std::fabs(view[i][j]))) << i << ", " << j;
        }
    }
}

} // namespace

TEST(gcCameraFollow, FollowSitsBehindAlongThePreviousViewWithTheEyePulledBack)
{
    tCameraScene scene;
    gcCamera& camera = scene.Camera();
    gcEntity* hero = scene.Entity(V3(3, 4, 1.5f));
    // Set before Follow, which takes the direction of the orbit from the angles the view has at
    // that moment.
    camera.m_viewAngles = V3(30, -15, 0);
    camera.Follow(0, cHandleT<gcEntity>(hero));
    const gcCamera::gcState& state = camera.GetTopState();
    mVec3 expected = V3(3, 4, 1.5f);
    // Forward(30, -15) is about (-0.483, 0.837, -0.259), so going back 5.0 along it gives about
    // (5.41, -0.18, 2.79): behind the entity and above it, because the view looks down.
    expected.AddScaled(gcCamera::Forward(30, -15), -5.0f);
    ExpectNear(state.position, expected, 1e-4f, "position");
    EXPECT_EQ(state.mode, gcCamera::kModeFollow);
    EXPECT_TRUE(state.bNearPullBack);

    camera.UpdateMotion(10);
    mVec3 eye = expected;
    // The pull-back goes along the view line, so the entity stays straight ahead. That is why the
    // angles are still 30 and -15 and the look-at check can use the eye together with the entity's
    // position.
    eye.AddScaled(gcCamera::Forward(30, -15), -camera.GetNearDistance());
    ExpectNear(camera.m_eyePosition, eye, 1e-4f, "eye");
    EXPECT_NEAR(camera.m_viewAngles.x, 30.0f, 1e-3f);
    EXPECT_NEAR(camera.m_viewAngles.y, -15.0f, 1e-3f);
    ExpectLookAt(camera, camera.m_eyePosition, V3(3, 4, 1.5f));
}

TEST(gcCameraFollow, AWallPullsTheCameraInAndItEasesBackOut)
{
    tCameraScene scene;
    eHeightmap* wall = scene.Terrain(WallBehind);
    gcCamera& camera = scene.Camera();
    // With the view heading at 0 the orbit goes towards -y, so the full distance of 5.0 would end
    // inside the cliff that begins at y = -2.
    gcEntity* hero = scene.Entity(V3(0, 0, 1.5f));
    camera.Follow(0, cHandleT<gcEntity>(hero));
    const float radius = camera.GetColliderRadius(0.0f);
    const gcCamera::gcState& state = camera.GetTopState();
    const float pulled = Distance(state.position, V3(0, 0, 1.5f));
    EXPECT_LT(pulled, 2.0f);
    // The lower bound catches a camera pulled in too far: it may stop short of the cliff by its
    // collider radius and 0.3 more.
    EXPECT_GT(pulled, 2.0f - radius - 0.3f);
    camera.UpdateMotion(10);
    // Follow has already placed the camera in front of the wall. The first update must keep that
    // distance, not start again from 5.0.
    EXPECT_NEAR(Distance(camera.GetTopState().position, V3(0, 0, 1.5f)), pulled, 0.01f);
    EXPECT_NEAR(camera.GetTopState().follow.distance.current, pulled, 0.01f);

    // The wall goes: the distance eases back to 5.0, never faster than 5.0 units a second.
    scene.SetCollidable(wall, false);
    float last = camera.GetTopState().follow.distance.current;
    for (int frame = 0; frame < 600; ++frame) {
        camera.UpdateMotion(10);
        const float now = camera.GetTopState().follow.distance.current;
        // Ten ticks are 1/60 s, so a frame may add at most 5.0 / 60, about 0.083. The 600 frames
        // make ten seconds, ample for the few units to regain.
        EXPECT_LE(now - last, 5.0f / 60.0f + 1e-4f) << frame;
        // The way out must be monotonic; a distance that shrinks again would show as a camera that
        // jitters.
        EXPECT_GE(now, last - 1e-5f) << frame;
        last = now;
    }
    EXPECT_NEAR(last, 5.0f, 0.01f);
    ExpectLookAt(camera, camera.m_eyePosition, V3(0, 0, 1.5f));

    // A mask of 0 lets it pass through the wall.
    scene.SetCollidable(wall, true);
    // Set before the request, because Follow does its sweep while placing the state; the distance
    // is checked with no update in between.
    camera.m_nCollisionMask = 0;
    camera.Follow(0, cHandleT<gcEntity>(hero));
    EXPECT_NEAR(Distance(camera.GetTopState().position, V3(0, 0, 1.5f)), 5.0f, 1e-4f);
}

TEST(gcCameraFollow, HoldHeightRisesOnlyOntoGround)
{
    tCameraScene scene;
    scene.Terrain(Flat);
    gcCamera& camera = scene.Camera();
    gcEntity* hero = scene.Entity(V3(0, 0, 0));
    camera.Follow(0, cHandleT<gcEntity>(hero));
    gcCamera::gcState& state = camera.GetTopState();
    state.follow.bHoldHeight = true;
    // Current and target are set alike here and in the next line, so smoothing has nothing left to
    // move and a change of height can only come from the hold-height rule.
    state.follow.heightOffset.current = state.follow.heightOffset.target = 0.3f;
    state.follow.targetHeight.current = state.follow.targetHeight.target = 0.3f;

    // A jump: nothing under the raised point, the height stays.
    tCameraScene::Place(hero, V3(0, 0, 1.0f));
    for (int frame = 0; frame < 30; ++frame) {
        // The raised point is at 1.0 + 0.3 = 1.3 and the ground at 0, out of the probe's reach.
        // The height must stay exactly 0.3, hence the comparison without tolerance.
        camera.UpdateMotion(10);
        EXPECT_EQ(state.follow.targetHeight.current, 0.3f) << frame;
    }

    // A ledge 1.0 up under the entity: the probe from the raised point meets it, the target becomes the midpoint.
    tCameraScene ledgeScene;
    ledgeScene.Terrain(Ledge);
    gcCamera& ledgeCamera = ledgeScene.Camera();
    // Starts at x = 3, off the ledge, which covers only |x| < 1. The follow thus begins over low
    // ground before the entity is placed on top.
    gcEntity* climber = ledgeScene.Entity(V3(3, 0, 0));
    ledgeCamera.Follow(0, cHandleT<gcEntity>(climber));
    gcCamera::gcState& climb = ledgeCamera.GetTopState();
    climb.follow.bHoldHeight = true;
    climb.follow.heightOffset.current = climb.follow.heightOffset.target = 0.3f;
    climb.follow.targetHeight.current = climb.follow.targetHeight.target = 0.3f;
    tCameraScene::Place(climber, V3(0, 0, 1.0f));
    mVec3 point;
    const float dt = 1.0f / 60.0f;
    // Called directly, not through UpdateMotion, so that the target can be read after exactly one
    // step of known length.
    EXPECT_TRUE(climb.follow.UpdateZ(ledgeCamera, dt, 1.0f / dt, &point));
    const float stop = 1.0f + ledgeCamera.GetColliderRadius(0.0f);
    // The raised point is 1.0 + 0.3 = 1.3, and stop is where a sphere of the collider radius rests
    // on the ledge. With a radius of 0.2, for example, stop would be 1.2 and the target 1.25.
    EXPECT_NEAR(climb.follow.targetHeight.target, 0.5f * (1.3f + stop), 0.01f);
    EXPECT_GT(point.z, 0.3f);
}

TEST(gcCameraFollow, TheTargetHeightMovesAtMostSixAndAHalfTimesTheDistanceLeft)
{
    tCameraScene scene;
    gcCamera& camera = scene.Camera();
    gcEntity* hero = scene.Entity(V3(0, 0, 100.0f));
    camera.Follow(0, cHandleT<gcEntity>(hero));
    tCameraScene::Place(hero, V3(0, 0, 0));
    // A reference into the live state, so each update shows through it. It holds only while no new
    // request changes the top state.
    const gcCamera::gcScalarMotion& height = camera.GetTopState().follow.targetHeight;
    float last = height.current;
    for (int frame = 0; frame < 300; ++frame) {
        const float left = std::fabs(height.target - height.current);
        camera.UpdateMotion(10);
        const float speed = (last - height.current) * 60.0f;
        // The distance left counts for at most 15, so the top speed is 6.5 x 15 = 97.5. The drop
        // of 100 takes just under a second at that speed until 15 are left, then slows in
        // proportion to the rest.
        EXPECT_LE(speed, 97.5f + 1e-2f) << frame;
        // The distance left is read before the update. On frame 0 the target still belongs to the
        // old place and would give about 0, so the real drop of 100 is put in.
        EXPECT_LE(std::fabs(height.velocity), 6.5f * std::min(frame == 0 ? 100.0f : left, 15.0f) + 1e-2f) << frame;
        last = height.current;
    }
    EXPECT_NEAR(height.current, 0.0f, 0.05f);
}

TEST(gcCameraFollow, NodeViewsAndLookFromPoint)
{
    tCameraScene scene;
    gcCamera& camera = scene.Camera();
    gcEntity* hero = scene.Entity(V3(1, 2, 3), 30, 20, 10);

    // Mode 3 sits rigidly on the node, whatever it does.
    gcCamera::gcState& node = camera.NewState(gcCamera::kModeLookFromEntityNode, 0, cHandleT<gcEntity>(hero));
    (void)node;
    for (int frame = 0; frame < 5; ++frame) {
        // Both position and heading jump every frame, so any smoothing would lag and fail. The
        // heading ends at 110, short of 180, and needs no wrapping in the comparison.
        tCameraScene::Place(hero, V3(1, 2 + float(frame), 3), 30.0f + 20.0f * float(frame), 20, 10);
        camera.UpdateMotion(10);
        const gcCamera::gcState& top = camera.GetTopState();
        ExpectNear(top.position, V3(1, 2 + float(frame), 3), 1e-5f, "node position");
        EXPECT_NEAR(top.baseAngles.x, 30.0f + 20.0f * float(frame), 1e-3f);
        EXPECT_NEAR(top.baseAngles.y, 20.0f, 1e-3f);
        EXPECT_NEAR(top.baseAngles.z, 10.0f, 1e-3f);
    }

    // Mode 2: two equal requests start one state; the view turns to the entity.
    camera.UpdateMotion(400);
    // Counts the states started, not those held: at the end GetStateCount is back to 1 although
    // two more were started.
    const int before = camera.GetNewStateCount();
    camera.LookFromPointAtEntity(300, V3(1, -8, 3), cHandleT<gcEntity>(hero));
    camera.LookFromPointAtEntity(300, V3(1, -8, 3), cHandleT<gcEntity>(hero));
    EXPECT_EQ(camera.GetNewStateCount(), before + 1);
    camera.LookFromPointAtEntity(200, V3(1, -8, 3), cHandleT<gcEntity>(hero)); // shorter blend: a new request
    EXPECT_EQ(camera.GetNewStateCount(), before + 2);
    // 1200 ticks outlast both blends, so the states underneath are dropped and one remains.
    for (int frame = 0; frame < 120; ++frame) {
        camera.UpdateMotion(10);
    }
    EXPECT_EQ(camera.GetStateCount(), 1);
    ExpectNear(camera.m_eyePosition, V3(1, -8, 3), 1e-5f, "look-from point");
    // The last placement left the entity at (1, 6, 3), straight along +y from (1, -8, 3), so
    // heading and pitch both settle at 0.
    EXPECT_NEAR(camera.m_viewAngles.x, 0.0f, 0.05f);
    EXPECT_NEAR(camera.m_viewAngles.y, 0.0f, 0.05f);
}

TEST(gcCameraFollow, ATeleportRestartsTheFollowOfTheFirstViewportFollowingIt)
{
    tCameraScene scene;
    gcEntity* hero = scene.Entity(V3(0, 0, 1.5f));
    // The viewports are static and shared between tests. One left active and following could take
    // the teleport in place of the two set up here.
    for (gcViewport& viewport : gcViewport::s_viewports) {
        viewport.m_bActive = false;
        viewport.m_gameCamera = gcCamera();
    }
    gcViewport& first = gcViewport::s_viewports[1];
    gcViewport& second = gcViewport::s_viewports[3];
    for (gcViewport* viewport : {&first, &second}) {
        viewport->m_bActive = true;
        gcCamera& camera = viewport->m_gameCamera;
        camera.UpdateMotion(400);
        // A blend of 1000 ticks outlasts the 400 run before the next request, so nothing is
        // dropped: the reset's state and two follows make the 3 checked below.
        camera.FollowWithAvoidance(1000, cHandleT<gcEntity>(hero));
        camera.UpdateMotion(400);
        camera.FollowWithAvoidance(1000, cHandleT<gcEntity>(hero));
        // Cleared so that the flag found set after the teleport can only come from the teleport.
        camera.m_bSnap = false;
        EXPECT_EQ(camera.GetStateCount(), 3);
    }
    // The entity's own snap tells the camera.
    mOCS goal = mOCS::Identity();
    goal.origin = V3(50, 0, 1.5f);
    hero->SnapTo(goal, true);
    EXPECT_EQ(first.m_gameCamera.GetStateCount(), 1);
    EXPECT_EQ(first.m_gameCamera.GetTopState().mode, gcCamera::kModeFollowWithAvoidance);
    EXPECT_EQ(static_cast<int>(first.m_gameCamera.GetTopState().blendTime), 0);
    EXPECT_TRUE(first.m_gameCamera.m_bSnap);
    // The followed point is at the new place already, with no update in between.
    EXPECT_NEAR(first.m_gameCamera.GetTopState().follow.targetPoint.x, 50.0f, 1e-4f);
    EXPECT_EQ(second.m_gameCamera.GetStateCount(), 3);

    // CanFollowBlend: the states below the top follow the same entity and node in a follow mode.
    gcCamera& camera = second.m_gameCamera;
    EXPECT_FALSE(camera.CanFollowBlend()); // state 0 is the fixed view of the reset
    // A different follow mode from the top state's, showing that the modes need not match as long
    // as each is a follow mode.
    camera.GetState(0).mode = gcCamera::kModeFollowFixedDirection;
    camera.GetState(0).follow.entity = cHandleT<gcEntity>(hero);
    EXPECT_TRUE(camera.CanFollowBlend());
    // State 1 lies between the bottom and the top, so one differing node anywhere below the top is
    // enough to refuse.
    camera.GetState(1).follow.nodeIndex = 2;
    EXPECT_FALSE(camera.CanFollowBlend());
    for (gcViewport& viewport : gcViewport::s_viewports) {
        viewport.m_bActive = false;
        viewport.m_gameCamera = gcCamera();
    }
}

TEST(gcCameraFollow, SweepsStartFromTheEngineCamerasRoom)
{
    tCameraScene scene;
    scene.Rooms(2, 24.0f);
    scene.Terrain(WallBehind);
    gcCamera& camera = scene.Camera();
    gcEntity* hero = scene.Entity(V3(3, 0, 1.5f));
    camera.Follow(0, cHandleT<gcEntity>(hero));
    camera.UpdateMotion(10);
    // The first update has put the engine camera in a room. Without this the second Follow would
    // only repeat a sweep with no room to start from.
    EXPECT_NE(camera.GetCamera()->m_pRoom, nullptr);
    camera.Follow(0, cHandleT<gcEntity>(hero));
    EXPECT_LT(Distance(camera.GetTopState().position, V3(3, 0, 1.5f)), 2.0f);
}

TEST(gcCameraFollow, ViewportsDriveTheirActiveCamerasAndLookThroughThem)
{
    tCameraScene scene;
    gcEntity* hero = scene.Entity(V3(0, 10, 1.5f));
    for (gcViewport& viewport : gcViewport::s_viewports) {
        viewport.m_bActive = false;
        viewport.m_gameCamera = gcCamera();
    }
    gcViewport& active = gcViewport::s_viewports[0];
    gcViewport& idle = gcViewport::s_viewports[2];
    active.m_bActive = true;
    active.m_gameCamera.FollowWithAvoidance(0, cHandleT<gcEntity>(hero));
    // The same request as for the active viewport, so m_bActive is the only difference between the
    // two.
    idle.m_gameCamera.FollowWithAvoidance(0, cHandleT<gcEntity>(hero));
    EXPECT_TRUE(active.m_gameCamera.m_bSnap);

    gcViewport::UpdateAll(0); // no time, no motion
    EXPECT_TRUE(active.m_gameCamera.m_bSnap);
    gcViewport::UpdateAll(10);
    EXPECT_FALSE(active.m_gameCamera.m_bSnap);
    // One, although UpdateAll ran twice: the call with zero ticks did not reach the UI either.
    EXPECT_EQ(active.m_gameCamera.GetUI().GetUpdateCount(), 1);
    EXPECT_EQ(idle.m_gameCamera.GetUI().GetUpdateCount(), 0);
    EXPECT_TRUE(idle.m_gameCamera.m_bSnap);
    // The viewport looks through its game camera's engine camera: 5 behind the entity, looking at it.
    EXPECT_NEAR(active.GetCamera().m_cameraToWorld.origin.y, 5.0f - active.m_gameCamera.GetNearDistance(), 1e-4f);
    EXPECT_NEAR(active.GetCamera().m_cameraToWorld.forward.y, 1.0f, 1e-5f);
    mOCS listeners[gcViewport::kNumViewports];
    // An assertion that stops the test, because listeners[0] is read next and is meaningful only
    // if one was written.
    ASSERT_EQ(gcViewport::GetListeners(listeners, gcViewport::kNumViewports), 1);
    EXPECT_EQ(listeners[0].origin.y, active.GetCamera().m_cameraToWorld.origin.y);

    // A reset puts the camera back on one fixed state at the origin.
    gcViewport::ResetAll();
    EXPECT_EQ(active.m_gameCamera.GetStateCount(), 1);
    EXPECT_EQ(active.m_gameCamera.GetTopState().mode, gcCamera::kModeLookFromPoint);
    EXPECT_EQ(active.GetCamera().m_cameraToWorld.origin.y, 0.0f);
    // Puts the shared viewports back, so that no camera goes on following an entity of this scene
    // in a later test.
    for (gcViewport& viewport : gcViewport::s_viewports) {
        viewport.m_bActive = false;
        viewport.m_gameCamera = gcCamera();
    }
}
