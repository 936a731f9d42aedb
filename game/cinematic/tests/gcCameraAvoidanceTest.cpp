// Follow with avoidance in a world made in code: settling in free space (GLM's look-at as oracle), pitch
// steadiness while walking and climbing, the smallest move, the jump of a stuck far camera, the orbit rate's
// pitch limits and masks of 0.

#include "engine/world/static/eHeightmap.h"
#include "game/cinematic/gcCamera.h"
#include "game/cinematic/tests/CameraTestScene.h"
#include "game/entity/core/gcEntity.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace {

// A cliff along x = 0.5, rising on the +x side.
float WallEast(float x, float)
{
    return x > 0.5f ? 10.0f : 0.0f;
}

float WallBehind(float, float y)
{
    return y < -2.0f ? 10.0f : 0.0f;
}

float Distance(const mVec3& a, const mVec3& b)
{
    mVec3 d;
    d.Sub(a, b);
    return std::sqrt(d.Dot(d));
}

class gcCameraAvoidanceTest : public ::testing::Test
{
protected:
    // Starts mode 6 on an entity at at, the camera having looked with the angles before.
    gcCamera::gcState& Start(const mVec3& at, const mVec3& angles)
    {
        m_hero = m_scene.Entity(at);
        m_camera.m_viewAngles = angles;
        m_camera.FollowWithAvoidance(0, cHandleT<gcEntity>(m_hero));
        return m_camera.GetTopState();
    }
    void Run(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            m_camera.UpdateMotion(10);
        }
    }

    tCameraScene m_scene;
    gcCamera& m_camera = m_scene.Camera();
    gcEntity* m_hero = nullptr;
};

} // namespace

TEST_F(gcCameraAvoidanceTest, FreeSpaceSettlesAtTheDesiredDistanceLookingAtTheTarget)
{
    gcCamera::gcState& state = Start(V3(2, 3, 1.5f), V3(40, -20, 0));
    Run(300);
    const mVec3 target = V3(2, 3, 1.5f);
    EXPECT_NEAR(Distance(state.position, target), 5.0f, 1e-3f);
    EXPECT_NEAR(state.baseAngles.x, 40.0f, 0.01f);
    EXPECT_NEAR(state.baseAngles.y, -20.0f, 0.01f);
    // The orbit angles look from the camera to the target.
    mVec3 d;
    d.Sub(target, state.position);
    float h, p;
    ASSERT_TRUE(gcCamera::GetHeadingPitch(d, &h, &p));
    EXPECT_NEAR(h, state.follow.orbit.current.x, 0.01f);
    EXPECT_NEAR(p, state.follow.orbit.current.y, 0.01f);

    m_camera.GetCamera()->UpdateWorldToProj();
    const mVec3& eye = m_camera.m_eyePosition;
    const glm::dmat4 view =
        glm::lookAtRH(glm::dvec3(eye.x, eye.y, eye.z), glm::dvec3(2, 3, 1.5), glm::dvec3(0.0, 0.0, 1.0));
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(m_camera.GetCamera()->m_worldToCamera.m[i][j], view[i][j],
                        2e-4 * std::max(1.0, std::fabs(view[i][j])));
        }
    }

    // Settled, the next move is under the smallest move and is not made at all.
    const mVec3 before = state.position;
    Run(1);
    EXPECT_EQ(state.position.x, before.x);
    EXPECT_EQ(state.position.y, before.y);
    EXPECT_EQ(state.position.z, before.z);
}

TEST_F(gcCameraAvoidanceTest, WalkingKeepsThePitchAndClimbingTurnsIt)
{
    gcCamera::gcState& state = Start(V3(0, 0, 1.5f), V3(0, -20, 0));
    Run(60);
    const float settled = state.follow.orbit.current.y;
    for (int frame = 1; frame <= 120; ++frame) {
        tCameraScene::Place(m_hero, V3(0.05f * float(frame), 0.02f * float(frame), 1.5f));
        m_camera.UpdateMotion(10);
        EXPECT_NEAR(state.follow.orbit.current.y, settled, 0.05f) << frame;
    }

    // Climbing turns the pitch towards the line of sight (down onto the entity from below), in proportion to
    // the share of the climb in the move: a climb with a walk turns it less than the same climb alone.
    auto turn = [&](float walk) {
        gcCamera::gcState& climb = Start(V3(0, 0, 1.5f), V3(0, -20, 0));
        Run(60);
        const float before = climb.follow.orbit.current.y;
        for (int frame = 1; frame <= 40; ++frame) {
            tCameraScene::Place(m_hero, V3(walk * float(frame), 0, 1.5f + 0.05f * float(frame)));
            m_camera.UpdateMotion(10);
        }
        return climb.follow.orbit.current.y - before;
    };
    const float alone = turn(0.0f);
    const float walking = turn(0.05f);
    EXPECT_GT(alone, 2.0f);
    EXPECT_GT(walking, 0.0f);
    EXPECT_LT(walking, 0.5f * alone);
}

TEST_F(gcCameraAvoidanceTest, AStuckFarCameraJumpsToItsOrbitPoint)
{
    m_scene.Terrain(WallEast);
    struct Case
    {
        const char* what;
        float distance;
        bool jumps;
    } cases[] = {{"far out", 9.0f, true}, {"within 1.5 x", 6.0f, false}};
    for (const Case& c : cases) {
        gcCamera::gcState& state = Start(V3(0, 0, 1.5f), V3(0, 0, 0));
        // Probes off, so the orbit swings freely; the final move stays swept.
        m_camera.m_nAvoidanceMask = 0;
        state.follow.distance.current = state.follow.distance.target = c.distance;
        state.position = V3(0, -c.distance, 1.5f);
        state.follow.desiredDistance = 5.0f;
        // The orbit swings 30 degrees an update towards the wall on the east.
        state.follow.orbitRate.current.x = state.follow.orbitRate.target.x = 30.0f;
        m_camera.UpdateMotion(10);
        const mVec3 orbitPoint = [&] {
            mVec3 p = V3(0, 0, 1.5f);
            p.AddScaled(gcCamera::Forward(state.follow.orbit.current.x, state.follow.orbit.current.y),
                        -state.follow.distance.current);
            return p;
        }();
        if (c.jumps) {
            EXPECT_GT(state.position.x, 0.5f) << c.what;
            EXPECT_NEAR(Distance(state.position, orbitPoint), 0.0f, 1e-3f) << c.what;
        } else {
            EXPECT_LT(state.position.x, 0.5f) << c.what;
            // The camera looks from where it stopped.
            EXPECT_NEAR(state.follow.distance.current, Distance(state.position, V3(0, 0, 1.5f)), 1e-4f) << c.what;
        }
    }
}

TEST_F(gcCameraAvoidanceTest, TheOrbitRateKeepsThePitchBetweenItsLimits)
{
    struct Case
    {
        float rate;
        float limit;
    } cases[] = {{10.0f, 60.0f}, {-10.0f, -85.0f}};
    for (const Case& c : cases) {
        gcCamera::gcState& state = Start(V3(0, 0, 1.5f), V3(0, 0, 0));
        state.follow.orbitRate.target.y = c.rate;
        float extreme = 0.0f;
        for (int frame = 0; frame < 200; ++frame) {
            m_camera.UpdateMotion(10);
            const float p = state.follow.orbit.current.y;
            extreme = c.rate > 0.0f ? std::max(extreme, p) : std::min(extreme, p);
            EXPECT_LE(std::fabs(p), gcCamera::s_fMaxPitch);
        }
        EXPECT_NEAR(extreme, c.limit, 0.5f) << c.rate;
        if (c.rate > 0.0f) {
            EXPECT_LE(extreme, c.limit + 1e-3f);
        } else {
            EXPECT_GE(extreme, c.limit - 1e-3f);
        }
    }
}

TEST_F(gcCameraAvoidanceTest, MasksOfZeroNeverHit)
{
    m_scene.Terrain(WallBehind);
    mVec3 to = V3(0, -5, 1.5f);
    EXPECT_FALSE(m_camera.CollideSphere(nullptr, 0, V3(0, 0, 1.5f), &to, 0.1f, 0, nullptr));
    EXPECT_EQ(to.y, -5.0f);
    EXPECT_TRUE(m_camera.CollideSphere(nullptr, 1, V3(0, 0, 1.5f), &to, 0.1f, 0, nullptr));
    EXPECT_GT(to.y, -2.3f);

    // With the wall in reach, the camera ends short of it; with both masks at 0 it keeps the full distance.
    gcCamera::gcState& blocked = Start(V3(0, 0, 1.5f), V3(0, 0, 0));
    Run(120);
    EXPECT_LT(Distance(blocked.position, V3(0, 0, 1.5f)), 2.1f);
    m_camera.m_nAvoidanceMask = 0;
    m_camera.m_nCollisionMask = 0;
    gcCamera::gcState& free = Start(V3(0, 0, 1.5f), V3(0, 0, 0));
    Run(120);
    EXPECT_NEAR(Distance(free.position, V3(0, 0, 1.5f)), 5.0f, 1e-3f);
}
