// Aiming: the lob angle onto a point and the lead vector onto a moving entity.

#include "core/memory/cMemPool.h"
#include "math/mMath.h"
#include "core/objects/cManager.h"
#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "math/mOCS.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// The height a projectile launched at pitch degrees reaches over the horizontal distance of d.
double HeightAtTarget(const mVec3& d, double speed, double g, double pitch)
{
    const double h = std::sqrt(double(d.x) * d.x + double(d.y) * d.y);
    const double rad = pitch * mPI_DOUBLE / 180.0;
    const double t = h / (speed * std::cos(rad));
    return speed * std::sin(rad) * t + 0.5 * g * t * t;
}

TEST(gcEntityAim, LobAnglesAndTheirFallbacks)
{
    gcMap map(nullptr);
    map.m_gravity = mVec3(0.0f, 0.0f, -10.0f);
    const float v = std::sqrt(200.0f); // -g*D/v^2 = 0.5 at D = 10
    const float adjusted =
        std::asin(std::sin(0.2617994f) / std::sqrt(1.0f + std::sin(0.2617994f) * std::sin(0.2617994f))) * mRAD_TO_DEG;
    const float rising = std::asin(0.6f) * mRAD_TO_DEG; // elevation of (0, 8, 6)
    struct Case
    {
        const char* what;
        mVec3 from;
        mVec3 to;
        float speed;
        float scale;
        bool high;
        bool adjust;
        float expected;
    } cases[] = {
        {"low lob", {1, 2, 3}, {1, 12, 3}, v, 1.0f, false, false, 15.0f},
        {"high lob", {1, 2, 3}, {1, 12, 3}, v, 1.0f, true, false, 75.0f},
        {"low lob adjusted", {1, 2, 3}, {1, 12, 3}, v, 1.0f, false, true, adjusted},
        {"out of reach at the same height", {0, 0, 0}, {0, 10, 0}, 10.0f, 2.0f, true, false, 0.0f},
        {"out of reach above", {0, 0, 0}, {0, 8, 6}, 1.0f, 1.0f, false, false, rising},
        {"coincident points", {4, 5, 6}, {4, 5, 6}, v, 1.0f, false, false, 0.0f},
        {"coincident points, high", {4, 5, 6}, {4, 5, 6}, v, 1.0f, true, true, 0.0f},
        {"zero speed", {0, 0, 0}, {0, 8, 6}, 0.0f, 1.0f, true, false, rising},
        {"zero speed without gravity", {0, 0, 0}, {0, 8, 6}, 0.0f, 0.0f, false, false, rising},
    };
    for (const Case& c : cases) {
        const float got = gcEntity::CalcLobAngle(c.from, c.to, c.speed, c.scale, c.high, c.adjust);
        EXPECT_TRUE(std::isfinite(got)) << c.what;
        EXPECT_NEAR(got, c.expected, 1e-3f) << c.what;
    }
}

TEST(gcEntityAim, LobTrajectoriesMeetTheTarget)
{
    gcMap map(nullptr);
    map.m_gravity = mVec3(0.0f, 0.0f, -9.8f);
    std::mt19937 rng(79);
    std::uniform_real_distribution<float> pos(-15.0f, 15.0f);
    std::uniform_real_distribution<float> height(-5.0f, 5.0f);
    std::uniform_real_distribution<float> speed(6.0f, 30.0f);
    std::uniform_real_distribution<float> scale(0.5f, 2.0f);
    int checked = 0;
    for (int i = 0; i < 400; ++i) {
        const mVec3 from(pos(rng), pos(rng), height(rng));
        const mVec3 to(pos(rng), pos(rng), height(rng));
        const float v = speed(rng);
        const float s = scale(rng);
        mVec3 d;
        d.Sub(to, from);
        const double dist = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
        const double g = double(s) * -9.8;
        const double h2 = double(d.x) * d.x + double(d.y) * d.y;
        const double q = d.z / dist - g * dist * (h2 / (dist * dist)) / (double(v) * v);
        // Near the edge of reach both lobs merge and the angle is ill-conditioned.
        if (dist < 1.0 || std::fabs(q) > 0.95) {
            continue;
        }
        for (bool high : {false, true}) {
            const float pitch = gcEntity::CalcLobAngle(from, to, v, s, high, false);
            ASSERT_LT(std::fabs(pitch), 90.0f);
            // The angle comes back as a float worked out in floats: a few hundred-thousandths of a degree off,
            // which steep lobs, whose height turns fast with the angle, carry into the height.
            const double slope =
                std::fabs(HeightAtTarget(d, v, g, pitch + 1e-3) - HeightAtTarget(d, v, g, pitch - 1e-3)) / 2e-3;
            EXPECT_NEAR(HeightAtTarget(d, v, g, pitch), d.z, 1e-3 + slope * 5e-5)
                << "case " << i << (high ? " high" : " low");
            ++checked;
        }
    }
    EXPECT_GT(checked, 200);
}

class gcEntityLeadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One empty controller slot: the entities keep a common controller state, which holds the velocity.
        m_template = new (&m_pool) gcEntityTemplate(nullptr);
        ASSERT_TRUE(cManager::Add(m_template));
        m_template->m_controllerTemplates.SetSize(1);
        m_template->m_controllerTemplates[0] = nullptr;
        m_shooter = MakeEntity();
        m_target = MakeEntity();
    }
    void TearDown() override
    {
        delete m_target;
        delete m_shooter;
        cManager::Remove(m_template);
        delete m_template;
    }
    gcEntity* MakeEntity()
    {
        auto* e = new (&m_pool) gcEntity(nullptr);
        e->SetTemplate(m_template);
        e->Reset(&m_pool, false);
        EXPECT_NE(e->GetCommonControllerState(), nullptr);
        return e;
    }
    static void Place(gcEntity* e, const mVec3& at, const mVec3& velocity)
    {
        mOCS frame = mOCS::Identity();
        frame.origin = at;
        e->GetModel().ApplyLocalToWorld(frame);
        e->GetCommonControllerState()->m_velocity = velocity;
    }

    cDynamicMemPool m_pool{"EntityAimTest", 0x100000, 0};
    gcEntityTemplate* m_template = nullptr;
    gcEntity* m_shooter = nullptr;
    gcEntity* m_target = nullptr;
};

TEST_F(gcEntityLeadTest, StationaryTargetsAndNoSolution)
{
    cName node;
    node.SetText("Muzzle");
    mVec3 aim;
    Place(m_shooter, mVec3(1, 2, 3), mVec3(0, 0, 0));
    Place(m_target, mVec3(-4, 7, 5), mVec3(0, 0, 0));
    m_shooter->GetLeadingVecToEntity(node, m_target, node, 20.0f, &aim);
    EXPECT_FLOAT_EQ(aim.x, -5.0f);
    EXPECT_FLOAT_EQ(aim.y, 5.0f);
    EXPECT_FLOAT_EQ(aim.z, 2.0f);

    // Shooter and target moving together: the meeting time is the distance over the speed, and the aim
    // point is where the target is by then.
    Place(m_shooter, mVec3(1, 2, 3), mVec3(3, 0, 0));
    Place(m_target, mVec3(-4, 7, 5), mVec3(3, 0, 0));
    m_shooter->GetLeadingVecToEntity(node, m_target, node, 20.0f, &aim);
    EXPECT_NEAR(aim.x, -5.0f + 3.0f * std::sqrt(54.0f) / 20.0f, 1e-5f);
    EXPECT_FLOAT_EQ(aim.y, 5.0f);

    // A target running away faster than the projectile: aim at where it is.
    Place(m_shooter, mVec3(0, 0, 0), mVec3(0, 0, 0));
    Place(m_target, mVec3(0, 10, 0), mVec3(0, 30, 0));
    m_shooter->GetLeadingVecToEntity(node, m_target, node, 20.0f, &aim);
    EXPECT_FLOAT_EQ(aim.y, 10.0f);

    // No target: no aim.
    m_shooter->GetLeadingVecToEntity(node, nullptr, node, 20.0f, &aim);
    EXPECT_FLOAT_EQ(aim.Dot(aim), 0.0f);
}

TEST_F(gcEntityLeadTest, LeadPointsAreReachedAtTheProjectileSpeed)
{
    std::mt19937 rng(1979);
    std::uniform_real_distribution<float> pos(-30.0f, 30.0f);
    std::uniform_real_distribution<float> vel(-8.0f, 8.0f);
    std::uniform_real_distribution<float> speed(1.0f, 40.0f);
    cName node;
    node.SetText("Muzzle");
    int led = 0;
    for (int i = 0; i < 300; ++i) {
        const mVec3 a(pos(rng), pos(rng), pos(rng));
        const mVec3 b(pos(rng), pos(rng), pos(rng));
        const mVec3 va(vel(rng), vel(rng), vel(rng));
        const mVec3 vb(vel(rng), vel(rng), vel(rng));
        const float s = speed(rng);
        Place(m_shooter, a, va);
        Place(m_target, b, vb);
        mVec3 aim;
        m_shooter->GetLeadingVecToEntity(node, m_target, node, s, &aim);

        mVec3 dp;
        dp.Sub(b, a);
        mVec3 dv;
        dv.Sub(vb, va);
        // The lead time is how far the aim point lies along the target's path.
        mVec3 lead;
        lead.Sub(aim, dp);
        const double t = double(lead.Dot(vb)) / vb.Dot(vb);
        ASSERT_GE(t, -1e-4) << "case " << i;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(lead[k], vb[k] * t, 1e-3 * (1.0 + std::fabs(t) * 8.0)) << "case " << i;
        }
        if (t < 1e-6) {
            // No lead: only allowed when the projectile can never catch the target.
            EXPECT_GE(dv.Dot(dv), s * s * 0.99f) << "case " << i;
            continue;
        }
        const double gap[3] = {dp.x + dv.x * t, dp.y + dv.y * t, dp.z + dv.z * t};
        const double reach = std::sqrt(gap[0] * gap[0] + gap[1] * gap[1] + gap[2] * gap[2]);
        EXPECT_NEAR(reach, s * t, 1e-3 * (1.0 + s * t)) << "case " << i;
        ++led;
    }
    EXPECT_GT(led, 200);
}

} // namespace
