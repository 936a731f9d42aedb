// The camera's environment (fog, weather and ambient tint from the engine camera's room, smoothed and written into
// the engine camera) and the pause free-look, alone and in the viewport update's order.

#include "game/cinematic/gcCamera.h"
#include "game/cinematic/tests/CameraTestScene.h"
#include "core/objects/cManager.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eRoomEnvironment.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/players/gcPlayer.h"
#include "game/ui/managers/gcViewport.h"
#include "math/mOCS.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr cTimeValue kFrame = cTimeValue(10);

// Rooms and environments made by hand; the engine camera is put in a room by setting its room.
class gcCameraEnvironmentTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (auto& room : m_rooms) {
            cManager::Remove(room.get());
        }
        for (auto& environment : m_environments) {
            cManager::Remove(environment.get());
        }
    }

    eRoomEnvironment* Environment(bool fog, float start, float end, unsigned int color, bool weather, int ticks)
    {
        m_environments.push_back(std::make_unique<eRoomEnvironment>(nullptr));
        eRoomEnvironment* e = m_environments.back().get();
        cManager::Add(e);
        e->m_bFogOn = fog;
        e->m_fFogStart = start;
        e->m_fFogEnd = end;
        e->m_fogColor = eColor(color);
        e->m_bWeatherOn = weather;
        e->m_transitionTime = cTimeValue(ticks);
        return e;
    }

    eRoom* Room(eRoomEnvironment* environment)
    {
        m_rooms.push_back(std::make_unique<eRoom>(nullptr));
        eRoom* room = m_rooms.back().get();
        cManager::Add(room);
        room->m_environment = cHandleT<eRoomEnvironment>(environment);
        return room;
    }

    // Moves the engine camera into room and runs one environment update of elapsed ticks.
    static void Enter(gcCamera& camera, eRoom* room, cTimeValue elapsed = kFrame)
    {
        const bool changed = camera.GetCamera()->m_pRoom != room;
        camera.GetCamera()->m_pRoom = room;
        camera.UpdateEnvironment(elapsed, changed);
    }

    static bool FogOn(const gcCamera& camera) { return (camera.GetCamera()->m_nFlags & eCamera::kFlagFog) != 0; }

    std::vector<std::unique_ptr<eRoom>> m_rooms;
    std::vector<std::unique_ptr<eRoomEnvironment>> m_environments;
};

TEST_F(gcCameraEnvironmentTest, EnteringFogFadesTheDistancesInOverTheTransitionAndSetsTheColourAtOnce)
{
    gcCamera camera;
    const float far = camera.GetFarDistance();
    ASSERT_GT(far, 60.0f);
    // Fogless, weatherless first: fog sits at the far distance.
    Enter(camera, Room(Environment(false, 0, 0, 0, false, 600)));
    for (int i = 0; i < 120; ++i) {
        camera.UpdateEnvironment(kFrame, false);
    }
    ASSERT_NEAR(camera.m_fogStart.current, far, 1e-3f);
    EXPECT_FALSE(FogOn(camera));

    Enter(camera, Room(Environment(true, 10.0f, 50.0f, 0x11336699u, true, 600)), cTimeValue(0));
    // The colour shows at once: the fog was not visible before.
    EXPECT_EQ(camera.m_fogColor.current.x, 0x33 / 255.0f);
    EXPECT_EQ(camera.m_fogColor.current.y, 0x66 / 255.0f);
    EXPECT_EQ(camera.m_fogColor.current.z, 0x99 / 255.0f);
    const float startWay = far - 10.0f;
    const float endWay = far - 50.0f;
    EXPECT_NEAR(camera.m_fogStart.maxSpeed, startWay, 1e-3f);
    EXPECT_NEAR(camera.m_fogEnd.maxSpeed, endWay, 1e-3f);

    float lastStart = camera.m_fogStart.current;
    float lastEnd = camera.m_fogEnd.current;
    const float dt = 10.0f / 600.0f;
    for (int i = 1; i <= 72; ++i) {
        camera.UpdateEnvironment(kFrame, false);
        // No faster than the way to go per second.
        EXPECT_LE(lastStart - camera.m_fogStart.current, startWay * dt + 1e-3f);
        EXPECT_LE(lastEnd - camera.m_fogEnd.current, endWay * dt + 1e-3f);
        lastStart = camera.m_fogStart.current;
        lastEnd = camera.m_fogEnd.current;
        if (i == 30) {
            // Half a second in: well on the way, not there.
            EXPECT_GT(camera.m_fogStart.current, 10.0f + 0.3f * startWay);
            EXPECT_LT(camera.m_fogStart.current, 10.0f + 0.7f * startWay);
        }
    }
    // About a second: there.
    EXPECT_NEAR(camera.m_fogStart.current, 10.0f, 0.5f);
    EXPECT_NEAR(camera.m_fogEnd.current, 50.0f, 0.5f);
    EXPECT_NEAR(camera.m_weather.current, 1.0f, 0.02f);
    const eCamera& view = *camera.GetCamera();
    EXPECT_TRUE(FogOn(camera));
    EXPECT_EQ(view.m_fFogStart, camera.m_fogStart.current);
    EXPECT_EQ(view.m_fFogEnd, camera.m_fogEnd.current);
    EXPECT_EQ(view.m_fWeatherOpacity, camera.m_weather.current);
    // Packed with alpha 0.
    EXPECT_EQ(view.m_fogColor.GetColor(), 0x00336699u);
}

TEST_F(gcCameraEnvironmentTest, LeavingFogKeepsTheFogBitUntilTheStartIsWithinAThousandthOfFar)
{
    gcCamera camera;
    const float far = camera.GetFarDistance();
    Enter(camera, Room(Environment(true, 10.0f, 50.0f, 0x00FF0000u, false, 0)));
    EXPECT_EQ(camera.m_fogStart.current, 10.0f);
    EXPECT_TRUE(FogOn(camera));

    // A fogless room: both distances go out to far, the colour stays.
    Enter(camera, Room(Environment(false, 1.0f, 2.0f, 0x0000FF00u, false, 300)));
    EXPECT_EQ(camera.m_fogStart.target, far);
    EXPECT_EQ(camera.m_fogEnd.target, far);
    bool sawOn = false;
    for (int i = 0; i < 200; ++i) {
        camera.UpdateEnvironment(kFrame, false);
        EXPECT_EQ(FogOn(camera), camera.m_fogStart.current < far - 0.001f) << i;
        sawOn = sawOn || FogOn(camera);
    }
    EXPECT_TRUE(sawOn);
    EXPECT_FALSE(FogOn(camera));
    EXPECT_EQ(camera.GetCamera()->m_fogColor.GetColor(), 0x00FF0000u);

    // Fog again, with the old fog still visible: the colour fades over the transition instead of jumping.
    Enter(camera, Room(Environment(true, 10.0f, 50.0f, 0x0000FF00u, false, 600)));
    camera.m_fogStart.Snap(10.0f);
    Enter(camera, Room(Environment(true, 20.0f, 60.0f, 0x000000FFu, false, 600)));
    EXPECT_GT(camera.m_fogColor.current.y, 0.9f);
    EXPECT_NEAR(camera.m_fogColor.maxSpeed, std::sqrt(2.0f), 1e-2f);
}

TEST_F(gcCameraEnvironmentTest, SnapsNoEnvironmentAndInstantTransitionsApplyAtOnce)
{
    gcCamera camera;
    const float far = camera.GetFarDistance();
    eRoom* foggy = Room(Environment(true, 10.0f, 50.0f, 0x00102030u, true, 600));

    // A snap (a state placed with no blend) takes the new room's fog at once.
    camera.GetCamera()->m_pRoom = foggy;
    camera.m_bSnap = true;
    camera.UpdateEnvironment(kFrame, true);
    EXPECT_EQ(camera.m_fogStart.current, 10.0f);
    EXPECT_EQ(camera.m_fogEnd.current, 50.0f);
    EXPECT_EQ(camera.m_weather.current, 1.0f);
    EXPECT_EQ(camera.GetCamera()->m_fogColor.GetColor(), 0x00102030u);

    // No room, or a room with no environment: far and no weather, at once.
    for (eRoom* room : {static_cast<eRoom*>(nullptr), Room(nullptr)}) {
        camera.m_bSnap = false;
        camera.GetCamera()->m_pRoom = foggy;
        camera.SnapEnvironment();
        ASSERT_EQ(camera.m_fogStart.current, 10.0f);
        Enter(camera, room);
        EXPECT_EQ(camera.m_fogStart.current, far);
        EXPECT_EQ(camera.m_fogEnd.current, far);
        EXPECT_EQ(camera.m_weather.current, 0.0f);
        EXPECT_FALSE(FogOn(camera));
        EXPECT_EQ(camera.GetCamera()->m_fWeatherOpacity, 0.0f);
    }

    // A transition time of 0 is immediate as well, and so is a negative one from damaged data, instead of a
    // negative speed limit that would drive the values away.
    for (int ticks : {0, -600}) {
        Enter(camera, nullptr);
        Enter(camera, Room(Environment(true, 5.0f, 7.0f, 0u, true, ticks)));
        for (int i = 0; i < 10; ++i) {
            camera.UpdateEnvironment(kFrame, false);
        }
        EXPECT_EQ(camera.m_fogStart.current, 5.0f) << ticks;
        EXPECT_EQ(camera.m_fogEnd.current, 7.0f) << ticks;
        EXPECT_EQ(camera.m_weather.current, 1.0f) << ticks;
    }
}

TEST_F(gcCameraEnvironmentTest, TheAmbientTintIsQuantisedToEightBitsAndWrapsAboveOne)
{
    gcCamera camera;
    const float tint[][2] = {{1.2f, 50.0f}, {0.5f, 127.0f}, {1.0f, 255.0f}, {0.0f, 0.0f}, {2.0f, 254.0f}};
    for (const auto& c : tint) {
        mVec3 v = gcCamera::Zero();
        v.x = v.y = v.z = c[0];
        camera.m_ambientTint.current = camera.m_ambientTint.target = v;
        camera.UpdateEnvironment(kFrame, false);
        EXPECT_EQ(camera.GetCamera()->m_ambientColor.x, c[1] / 255.0f) << c[0];
        EXPECT_EQ(camera.GetCamera()->m_ambientColor.z, c[1] / 255.0f) << c[0];
    }
}

// The free-look with scripted remotes; player 1 looks through viewport 0 with remote 2.
class gcCameraPauseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearInput();
        for (gcViewport& viewport : gcViewport::s_viewports) {
            viewport.m_bActive = false;
            viewport.m_gameCamera = gcCamera();
        }
        gcPlayer::Get(1)->SetViewport(0);
        gcPlayer::Get(1)->SetControllerId(2);
        gcCamera::s_bPauseModeEnabled = true;
    }
    void TearDown() override
    {
        gcCamera::s_bPauseModeEnabled = false;
        gcPlayer::Get(0)->SetEntity(cHandleT<gcEntity>());
        gcPlayer::Get(1)->SetViewport(-1);
        gcPlayer::Get(1)->SetControllerId(0);
        ClearInput();
        for (gcViewport& viewport : gcViewport::s_viewports) {
            viewport.m_bActive = false;
            viewport.m_gameCamera = gcCamera();
        }
    }

    static void ClearInput()
    {
        for (eInputJoystick::eInputState& remote : eInputJoystick::s_state) {
            remote = eInputJoystick::eInputState();
        }
    }
    static eInput::eButtonState& Button(int button) { return eInputJoystick::s_state[2].m_buttons[button]; }
    // One frame in which button is just pressed.
    static bool Press(gcCamera& camera, int button)
    {
        Button(button).m_pressed = true;
        const bool drove = camera.HandlePausedState();
        Button(button).m_pressed = false;
        return drove;
    }
    static mVec3 HPR(const gcCamera& camera)
    {
        mVec3 v;
        camera.GetCamera()->m_cameraToWorld.GetHPR(&v.x, &v.y, &v.z);
        return v;
    }

    gcCamera& Camera() { return gcViewport::s_viewports[0].m_gameCamera; }
};

TEST_F(gcCameraPauseTest, DisabledItDoesNothing)
{
    gcCamera::s_bPauseModeEnabled = false;
    Button(21).m_pressed = true;
    EXPECT_FALSE(Camera().HandlePausedState());
    EXPECT_FALSE(Camera().m_bFreeLook);
}

TEST_F(gcCameraPauseTest, TheFreeLookFliesTurnsAndClampsPitch)
{
    gcCamera& camera = Camera();
    // Another remote's toggle is not this camera's.
    eInputJoystick::s_state[0].m_buttons[21].m_pressed = true;
    EXPECT_FALSE(camera.HandlePausedState());
    eInputJoystick::s_state[0].m_buttons[21].m_pressed = false;

    EXPECT_TRUE(Press(camera, 18));
    EXPECT_TRUE(camera.m_bFreeLook);

    // The forward stick moves along the view, or up with button 14 held; the side stick strafes.
    Button(2).m_value = 1.0f;
    EXPECT_TRUE(camera.HandlePausedState());
    EXPECT_NEAR(camera.GetCamera()->m_cameraToWorld.origin.y, 0.1f, 1e-6f);
    Button(14).m_value = 1.0f;
    camera.HandlePausedState();
    EXPECT_NEAR(camera.GetCamera()->m_cameraToWorld.origin.y, 0.1f, 1e-6f);
    EXPECT_NEAR(camera.GetCamera()->m_cameraToWorld.origin.z, 0.1f, 1e-6f);
    Button(2).m_value = 0.0f;
    Button(14).m_value = 0.0f;
    Button(0).m_value = 1.0f;
    Button(11).m_value = 1.0f; // ten times as fast
    camera.HandlePausedState();
    EXPECT_NEAR(camera.GetCamera()->m_cameraToWorld.origin.x, 1.0f, 1e-5f);
    Button(0).m_value = 0.0f;
    Button(11).m_value = 0.0f;

    // Pitch stops at the limit, looking up or down.
    Button(3).m_value = -1.0f;
    for (int i = 0; i < 100; ++i) {
        camera.HandlePausedState();
    }
    EXPECT_NEAR(HPR(camera).y, 89.9f, 1e-3f);
    Button(3).m_value = 1.0f;
    for (int i = 0; i < 200; ++i) {
        camera.HandlePausedState();
    }
    EXPECT_NEAR(HPR(camera).y, -89.9f, 1e-3f);
    Button(3).m_value = 0.0f;
    camera.GetCamera()->SetCameraToWorld(mOCS::Identity(), true);

    // Heading turns 2 degrees a frame past 180 and round a whole turn without a jump.
    Button(1).m_value = -1.0f;
    for (int i = 1; i <= 200; ++i) {
        camera.HandlePausedState();
        const float expected = gcCamera::Wrap(std::fmod(2.0f * static_cast<float>(i), 360.0f));
        EXPECT_NEAR(gcCamera::ShortestDiff(HPR(camera).x - expected), 0.0f, 0.01f) << i;
    }
    Button(1).m_value = 0.0f;

    // The second toggle ends the free-look.
    EXPECT_FALSE(Press(camera, 21));
    EXPECT_FALSE(camera.m_bFreeLook);
}

TEST_F(gcCameraPauseTest, LookingThroughTheRealCameraLeavesTheViewAlone)
{
    gcCamera& camera = Camera();
    EXPECT_TRUE(Press(camera, 21));
    Button(2).m_value = 1.0f;
    EXPECT_FALSE(Press(camera, 10));
    EXPECT_TRUE(camera.m_bFreeLook);
    const float y = camera.GetCamera()->m_cameraToWorld.origin.y;
    EXPECT_FALSE(camera.HandlePausedState());
    EXPECT_EQ(camera.GetCamera()->m_cameraToWorld.origin.y, y);
    // Flipped back, the free view moves again.
    EXPECT_TRUE(Press(camera, 10));
    EXPECT_GT(camera.GetCamera()->m_cameraToWorld.origin.y, y);
}

TEST_F(gcCameraPauseTest, ButtonEightSnapsPlayerZerosTopmostEntityByHeadingAndEndsTheFreeLook)
{
    tCameraScene scene;
    gcEntity* mount = scene.Entity(V3(5, 5, 0));
    gcEntity* rider = scene.Entity(V3(5, 5, 1));
    rider->AttachToParent(mount, -1, false);
    ASSERT_EQ(rider->GetParent(), mount);
    gcPlayer::Get(0)->SetEntity(cHandleT<gcEntity>(rider));

    gcCamera& camera = Camera();
    EXPECT_TRUE(Press(camera, 21));
    Button(1).m_value = -15.0f; // heading +30
    Button(3).m_value = -20.0f; // pitch +20
    Button(8).m_pressed = true;
    EXPECT_TRUE(camera.HandlePausedState());
    EXPECT_FALSE(camera.m_bFreeLook);

    const mOCS& placed = mount->GetModel().m_localToWorld;
    float h, p, r;
    placed.GetHPR(&h, &p, &r);
    EXPECT_NEAR(h, 30.0f, 1e-3f);
    EXPECT_NEAR(p, 0.0f, 1e-4f);
    EXPECT_NEAR(r, 0.0f, 1e-4f);
    EXPECT_NEAR(placed.origin.x, 0.0f, 1e-5f);
    EXPECT_NEAR(placed.origin.y, 0.0f, 1e-5f);
    rider->Detach(false, false);
}

TEST_F(gcCameraPauseTest, AViewportWhoseFreeLookDroveSkipsTheRestOfItsCamerasUpdate)
{
    gcViewport& viewport = gcViewport::s_viewports[0];
    viewport.m_bActive = true;
    gcCamera& camera = viewport.m_gameCamera;
    camera.NewState(gcCamera::kModeLookFromPoint, cTimeValue(0), cHandleT<gcEntity>()).position = V3(0, 3, 0);
    ASSERT_TRUE(camera.m_bSnap);
    Button(21).m_pressed = true;
    gcViewport::UpdateAll(kFrame);
    Button(21).m_pressed = false;
    EXPECT_TRUE(camera.m_bFreeLook);
    EXPECT_TRUE(camera.m_bSnap);
    EXPECT_EQ(camera.GetUI().GetUpdateCount(), 0);
    EXPECT_EQ(static_cast<int>(camera.GetTopState().clock), 0);
    EXPECT_EQ(camera.GetCamera()->m_cameraToWorld.origin.y, 0.0f);

    // Free-look off: the camera's own update runs again, moves it and clears the snap.
    Button(21).m_pressed = true;
    gcViewport::UpdateAll(kFrame);
    EXPECT_FALSE(camera.m_bFreeLook);
    EXPECT_FALSE(camera.m_bSnap);
    EXPECT_EQ(camera.GetUI().GetUpdateCount(), 1);
    EXPECT_EQ(camera.GetCamera()->m_cameraToWorld.origin.y, 3.0f);
}

TEST(gcCameraEnvironment, TheViewportUpdateReadsTheRoomTheCameraMovedInto)
{
    tCameraScene scene;
    scene.Rooms(2, 20.0f);
    eRoom* left = scene.world.GetRoomFromPos(nullptr, V3(-10, 0, 0));
    eRoom* right = scene.world.GetRoomFromPos(nullptr, V3(10, 0, 0));
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    ASSERT_NE(left, right);
    eRoomEnvironment fog(nullptr);
    cManager::Add(&fog);
    fog.m_bFogOn = true;
    fog.m_fFogStart = 10.0f;
    fog.m_fFogEnd = 50.0f;
    fog.m_transitionTime = cTimeValue(600);
    right->m_environment = cHandleT<eRoomEnvironment>(&fog);

    for (gcViewport& viewport : gcViewport::s_viewports) {
        viewport.m_bActive = false;
        viewport.m_gameCamera = gcCamera();
    }
    gcViewport& viewport = gcViewport::s_viewports[0];
    viewport.m_bActive = true;
    gcCamera& camera = viewport.m_gameCamera;
    camera.GetCamera()->m_pWorld = &scene.world;
    const float far = camera.GetFarDistance();
    camera.NewState(gcCamera::kModeLookFromPoint, cTimeValue(0), cHandleT<gcEntity>()).position = V3(-10, 0, 0);
    gcViewport::UpdateAll(kFrame);
    EXPECT_EQ(viewport.GetCamera().m_pRoom, left);
    EXPECT_EQ(camera.m_fogStart.current, far);

    // Blended across: the room changes on the way and the fog starts fading in.
    camera.NewState(gcCamera::kModeLookFromPoint, cTimeValue(60), cHandleT<gcEntity>()).position = V3(10, 0, 0);
    for (int i = 0; i < 40; ++i) {
        gcViewport::UpdateAll(kFrame);
    }
    EXPECT_EQ(viewport.GetCamera().m_pRoom, right);
    EXPECT_EQ(camera.m_fogStart.target, 10.0f);
    EXPECT_LT(camera.m_fogStart.current, far);
    EXPECT_GT(camera.m_fogStart.current, 10.0f);

    // Snapped back and forth: the fog is there at once.
    camera.NewState(gcCamera::kModeLookFromPoint, cTimeValue(0), cHandleT<gcEntity>()).position = V3(-10, 0, 0);
    gcViewport::UpdateAll(kFrame);
    EXPECT_EQ(camera.m_fogStart.current, far);
    camera.NewState(gcCamera::kModeLookFromPoint, cTimeValue(0), cHandleT<gcEntity>()).position = V3(10, 0, 0);
    gcViewport::UpdateAll(kFrame);
    EXPECT_EQ(camera.m_fogStart.current, 10.0f);
    EXPECT_EQ(viewport.GetCamera().m_fFogStart, 10.0f);

    for (gcViewport& v : gcViewport::s_viewports) {
        v.m_bActive = false;
        v.m_gameCamera = gcCamera();
    }
    right->m_environment = cHandleT<eRoomEnvironment>();
    cManager::Remove(&fog);
}

} // namespace
