// The camera's smoothed followers and angle conventions, with GLM as the oracle for directions.

#include "game/cinematic/gcCamera.h"
#include "game/cinematic/tests/CameraTestScene.h"

#include <gtest/gtest.h>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtx/euler_angles.hpp>

#include <cmath>

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kInvDt = 60.0f;

gcCamera::gcScalarMotion Scalar(float current, float target, float velocity, float accel, float gain, float speed)
{
    gcCamera::gcScalarMotion m;
    m.current = current;
    m.target = target;
    m.velocity = velocity;
    m.SetRates(accel, gain, speed);
    return m;
}

} // namespace

TEST(gcCameraMotion, ScalarRuleLimitsSpeedAndItsChange)
{
    // A fresh scalar with unit gain and no effective limits reaches its target in one update.
    gcCamera::gcScalarMotion fresh;
    fresh.target = 10.0f;
    fresh.Update(kDt, kInvDt);
    EXPECT_FLOAT_EQ(fresh.current, 10.0f);

    // From rest the speed grows by at most maximum speed x acceleration fraction per update.
    gcCamera::gcScalarMotion slow = Scalar(0.0f, 100.0f, 0.0f, 0.5f, 0.85f, 5.0f);
    float speed = 0.0f;
    for (int i = 0; i < 10; ++i) {
        slow.Update(kDt, kInvDt);
        EXPECT_LE(slow.velocity - speed, 2.5f + 1e-4f) << "update " << i;
        EXPECT_LE(slow.velocity, 5.0f + 1e-4f);
        speed = slow.velocity;
    }
    EXPECT_FLOAT_EQ(speed, 5.0f);

    struct Case
    {
        const char* what;
        float velocity;
        float target;
        float expected;
    } cases[] = {
        // Wanted speed +1 (gain 1 over 1/60 s covers 1/60 unit): slowing in the same direction is not limited.
        {"slowing in the same direction drops at once", 4.0f, 1.0f / 60.0f, 1.0f},
        // Target behind: braking is limited to 5 x 0.5 per update.
        {"a target behind brakes by the limit", 4.0f, -10.0f, 1.5f},
        {"speeding up is limited", 0.0f, 10.0f, 2.5f},
    };
    for (const Case& c : cases) {
        gcCamera::gcScalarMotion m = Scalar(0.0f, c.target, c.velocity, 0.5f, 1.0f, 5.0f);
        m.Update(kDt, kInvDt);
        EXPECT_NEAR(m.velocity, c.expected, 1e-4f) << c.what;
        EXPECT_NEAR(m.current, c.expected * kDt, 1e-5f) << c.what;
    }
}

TEST(gcCameraMotion, AnglesTakeTheShorterArcAndPitchStaysInRange)
{
    // 170 towards -170 goes up through 180 and reads -179 after crossing, never 181 (a degree per update).
    gcCamera::gcHPRMotion turn;
    turn.current.x = 170.0f;
    turn.target.x = -170.0f;
    turn.SetRates(1.0f, 1.0f, 4.0f);
    float last = 170.0f;
    int steps = 0;
    while (turn.current.x > 0.0f && steps < 100) {
        turn.Update(0.25f, 4.0f);
        EXPECT_LE(turn.current.x, 180.0f);
        if (turn.current.x > 0.0f) {
            EXPECT_GT(turn.current.x, last);
            last = turn.current.x;
        }
        ++steps;
    }
    EXPECT_FLOAT_EQ(turn.current.x, -179.0f);
    EXPECT_EQ(steps, 11);

    for (float target : {120.0f, -120.0f, 89.95f, -400.0f}) {
        gcCamera::gcHPRMotion pitch;
        pitch.target.y = target;
        for (int i = 0; i < 50; ++i) {
            pitch.Update(kDt, kInvDt);
            EXPECT_LE(std::fabs(pitch.current.y), gcCamera::s_fMaxPitch) << target;
        }
        EXPECT_EQ(pitch.target.y, target);
    }
}

TEST(gcCameraMotion, PointRuleMovesAlongTheLineAndAStillPointStaysStill)
{
    gcCamera::gcXYZMotion still;
    still.current = still.target = V3(1.0f, 2.0f, 3.0f);
    still.SetRates(0.5f, 0.85f, 5.0f);
    still.Update(kDt, kInvDt);
    EXPECT_EQ(still.current.x, 1.0f);
    EXPECT_EQ(still.current.y, 2.0f);
    EXPECT_EQ(still.current.z, 3.0f);
    EXPECT_EQ(still.velocity.x, 0.0f);

    gcCamera::gcXYZMotion point;
    point.target = V3(3.0f, 4.0f, 0.0f);
    point.SetRates(0.5f, 1.0f, 5.0f);
    for (int i = 0; i < 5; ++i) {
        point.Update(kDt, kInvDt);
        // On the line to the target, the speed growing by at most 2.5 per update.
        EXPECT_NEAR(point.current.x * 4.0f, point.current.y * 3.0f, 1e-5f);
        EXPECT_LE(std::sqrt(point.velocity.Dot(point.velocity)), 2.5f * static_cast<float>(i + 1) + 1e-4f);
    }

    // Slowing along the same direction is exempt: the test compares the unlimited wanted speed (here 60 x 10,
    // far above the speed) and so limits the change.
    gcCamera::gcXYZMotion fast;
    fast.target = V3(10.0f, 0.0f, 0.0f);
    fast.velocity = V3(4.0f, 0.0f, 0.0f);
    fast.SetRates(0.1f, 1.0f, 3.0f);
    fast.Update(kDt, kInvDt);
    EXPECT_NEAR(fast.velocity.x, 3.7f, 1e-4f);
}

TEST(gcCameraMotion, AngleConventions)
{
    struct WrapCase
    {
        float in, wrapped, shortest;
    } wraps[] = {{0, 0, 0}, {180, 180, 180}, {181, -179, -179}, {-181, 179, 179}, {-340, 20, 20}, {359, -1, -1}};
    for (const WrapCase& c : wraps) {
        EXPECT_FLOAT_EQ(gcCamera::Wrap(c.in), c.wrapped) << c.in;
        EXPECT_FLOAT_EQ(gcCamera::ShortestDiff(c.in), c.shortest) << c.in;
    }
    EXPECT_FLOAT_EQ(gcCamera::ClampPitch(95.0f), 89.9f);
    EXPECT_FLOAT_EQ(gcCamera::ClampPitch(-89.9f), -89.9f);
    EXPECT_FLOAT_EQ(gcCamera::ClampPitch(12.0f), 12.0f);

    float h = 7.0f;
    float p = 8.0f;
    EXPECT_FALSE(gcCamera::GetHeadingPitch(V3(0, 0, 0), &h, &p));
    EXPECT_EQ(h, 7.0f);
    EXPECT_EQ(p, 8.0f);
    ASSERT_TRUE(gcCamera::GetHeadingPitch(V3(0, -2, 0), &h, &p));
    EXPECT_FLOAT_EQ(h, 180.0f); // -180 reads +180

    // forward(h, p) is the second column of GLM's Z-X-Y Euler matrix, and the angles of a direction invert it.
    for (float heading = -170.0f; heading < 180.0f; heading += 37.0f) {
        for (float pitch = -80.0f; pitch < 90.0f; pitch += 31.0f) {
            const mVec3 f = gcCamera::Forward(heading, pitch);
            const glm::dmat4 m = glm::eulerAngleZXY(glm::radians(double(heading)), glm::radians(double(pitch)), 0.0);
            EXPECT_NEAR(f.x, m[1][0], 1e-6);
            EXPECT_NEAR(f.y, m[1][1], 1e-6);
            EXPECT_NEAR(f.z, m[1][2], 1e-6);
            mVec3 scaled = f;
            scaled.Scale(3.0f);
            ASSERT_TRUE(gcCamera::GetHeadingPitch(scaled, &h, &p));
            EXPECT_NEAR(h, heading, 1e-3f);
            EXPECT_NEAR(p, pitch, 1e-3f);
        }
    }
}
