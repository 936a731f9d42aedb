// Particle simulation: the support functions, forces, fades, death, emission, bounds, shared sets and the
// attractor.

#include "engine/model/tests/ParticleTestSupport.h"
#include "engine/world/effects/eWeatherSystem.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Raw draws for u = 0 (v = 1), u = 0.5 (v = 0) and u = 1 (v = -1).
constexpr unsigned int kLow = 0u;
// v is 1 - 2u, so this draw leaves a value with a tolerance as it is: 2 with 50 percent stays 2.
constexpr unsigned int kMid = 0x80000000u;
// The far end of the range, where the full tolerance is taken off: 2 with 50 percent becomes 1.
// For kLow it is added instead, giving 3.
constexpr unsigned int kHigh = 0xFFFFFFFFu;

// Most behaviour is tested through the static Update on a set built by hand, which needs no
// instance. NewSystem is used where the instance's radius, its attractor or the shared set
// matters.
class ParticleSystemTest : public ParticleFixture
{
protected:
    // A set of the template's capacity with no emission, holding the particles given.
    struct Set
    {
        cArray<eParticle> particles;
        eParticleSystemUpdateInfo info;
    };
    // The capacity must be at least the number of live particles, since they are copied into the
    // first slots one after another. The slots after them hold default particles.
    void Fill(Set* set, int capacity, std::initializer_list<eParticle> live, bool emit = false)
    {
        ASSERT_TRUE(set->particles.SetSize(capacity, eParticle()));
        int i = 0;
        for (const eParticle& p : live) {
            set->particles[i++] = p;
        }
        set->info.m_nCount = i;
        // Emission is off unless asked for, so that a step changes the given particles and adds
        // none.
        set->info.m_nFlags = emit ? 0u : static_cast<unsigned int>(eParticleSystemUpdateInfo::kFlagNoEmission);
    }
    // A lifetime of 0 means the particle does not die of age. It is opaque white and of size 1, so
    // a change in alpha or size is easy to read.
    static eParticle Aged(int age, int lifetime = 0)
    {
        eParticle p;
        p.m_age = age;
        p.m_lifetime = lifetime;
        p.m_color = eColor(0xFFFFFFFFu);
        p.m_fSize = 1.0f;
        return p;
    }
    // Returns the radius Update reports, or -1 when the set has no extent. The set keeps its age,
    // timers and particles between calls, so repeated steps behave like successive frames.
    float Step(const eParticleSystemTemplate* t, Set* set, int dt, const mOCS& frame = mOCS::Identity())
    {
        return eParticleSystem::Update(t, frame, &set->particles, &set->info, dt);
    }
};

TEST_F(ParticleSystemTest, SupportFunctionsSpreadByPercentAndClamp)
{
    struct Case
    {
        unsigned int draw;
        float value;
        float tolerance;
        bool clamp;
        float expected;
    };
    // The value moves by v times the percentage: 2 at 200 percent with v = -1 is 2 - 4 = -2. With
    // the clamp on, that is raised to 0. A value already below zero is clamped as well, so -1
    // gives 0.
    const Case cases[] = {
        {kMid, 2.0f, 50.0f, true, 2.0f},   {kLow, 2.0f, 50.0f, true, 3.0f},     {kHigh, 2.0f, 50.0f, true, 1.0f},
        {kHigh, 2.0f, 200.0f, true, 0.0f}, {kHigh, 2.0f, 200.0f, false, -2.0f}, {kLow, -1.0f, 10.0f, true, 0.0f},
    };
    for (const Case& c : cases) {
        // One draw is queued for each call, so the cases cannot take numbers from each other.
        tScriptedRandom::Queue({c.draw});
        EXPECT_FLOAT_EQ(eParticleSystemFloatTol(c.value, c.tolerance, c.clamp), c.expected);
    }
    // Times in whole ticks toward zero, never negative.
    tScriptedRandom::Queue({kLow, kHigh, kHigh});
    // 600 with 50 percent goes up to 900 or down to 300. With 300 percent it would reach -1200,
    // and 0 is returned.
    EXPECT_EQ(static_cast<int>(eParticleSystemTimeValueTol(600, 50.0f)), 900);
    EXPECT_EQ(static_cast<int>(eParticleSystemTimeValueTol(600, 50.0f)), 300);
    EXPECT_EQ(static_cast<int>(eParticleSystemTimeValueTol(600, 300.0f)), 0);

    // The attractor's pull: max speed towards it, added to the particle's own velocity.
    eParticleSystemTemplate* t = NewTemplate();
    // From (0, 3, 0) to the origin the direction is (0, -1, 0). Times 2, plus the velocity (1, 0,
    // 0), that makes (1, -2, 0).
    t->m_fMaxSpeed = 2.0f;
    eParticle p;
    p.m_position.Set(0.0f, 3.0f, 0.0f);
    p.m_velocity.Set(1.0f, 0.0f, 0.0f);
    mVec3 pull;
    eParticleSystemAttractorVelocity(&p, t, mVec3(0.0f, 0.0f, 0.0f), &pull);
    EXPECT_FLOAT_EQ(pull.x, 1.0f);
    EXPECT_FLOAT_EQ(pull.y, -2.0f);
    // On the attractor itself the pull is nothing.
    eParticleSystemAttractorVelocity(&p, t, mVec3(0.0f, 3.0f, 0.0f), &pull);
    // The distance is 0 here, so there is no direction to scale, and the result must still be a
    // plain 0.
    EXPECT_FLOAT_EQ(pull.y, 0.0f);
}

TEST_F(ParticleSystemTest, AZeroStepOrAnEmptySetHasNoExtent)
{
    eParticleSystemTemplate* t = NewTemplate();
    Set set;
    // Emission is left on, so a step that did any work would show up as new particles or random
    // draws.
    Fill(&set, 4, {Aged(10, 600)}, true);
    const eParticle before = set.particles[0];
    EXPECT_EQ(Step(t, &set, 0), -1.0f);
    EXPECT_EQ(set.info.m_nCount, 1);
    EXPECT_EQ(static_cast<int>(set.info.m_age), 0);
    EXPECT_EQ(static_cast<int>(set.particles[0].m_age), static_cast<int>(before.m_age));
    // A zero step takes no random numbers, so it cannot shift the sequence for later updates.
    EXPECT_EQ(tScriptedRandom::Draws(), 0);

    Set empty;
    Fill(&empty, 4, {});
    EXPECT_EQ(Step(t, &empty, 10), -1.0f);

    // The instance takes -1 as its radius.
    eParticleSystem* system = NewSystem(t);
    // Set to something other than -1 first, so that the change made by Update(0) can be seen.
    system->m_fRadius = 4.0f;
    system->Update(0);
    EXPECT_EQ(system->m_fRadius, -1.0f);
}

TEST_F(ParticleSystemTest, RateZeroRefillsTheSetOnEveryEmittingUpdate)
{
    eParticleSystemTemplate* t = NewTemplate();
    // A rate of 0 does not turn emission off: it means filling the set up to its capacity.
    // Emission is stopped by the flag, the duration or, as tested further down, a negative rate.
    t->m_nEmissionRate = 0;
    t->m_nMaxParticles = 6;
    t->m_lifetime = 20;
    Set set;
    Fill(&set, 6, {}, true);
    Step(t, &set, 10);
    EXPECT_EQ(set.info.m_nCount, 6);
    // All six die in the second update and six more are born.
    Step(t, &set, 10);
    Step(t, &set, 10);
    EXPECT_EQ(set.info.m_nCount, 6);
    // Age 0 after three steps means these were born in the last one. Particles from the first step
    // would have reached 20 by now, which is their lifetime.
    EXPECT_EQ(static_cast<int>(set.particles[0].m_age), 0);

    // Emission ends with the duration and the set empties as its particles die.
    t->m_emissionDuration = 40;
    // The set's age was 30. These two steps take it to 40 and 50, past the duration, while the
    // particles born at 30 reach their lifetime of 20 at 50. They die and are not replaced.
    Step(t, &set, 10);
    Step(t, &set, 10);
    EXPECT_EQ(set.info.m_nCount, 0);
}

TEST_F(ParticleSystemTest, EmissionCountsTheBacklogAndCarriesTheRemainder)
{
    eParticleSystemTemplate* t = NewTemplate();
    // Far above the five expected, so the count is decided by the rate and not by a full set.
    t->m_nMaxParticles = 100;
    Set set;
    Fill(&set, 100, {}, true);
    // 30 a second: one every 20 ticks; 110 ticks make 5 with 10 ticks left over.
    Step(t, &set, 110);
    EXPECT_EQ(set.info.m_nCount, 5);
    // Five emissions at 20 ticks use up 100 of the 110, so the next falls due at 120. The 10 ticks
    // left over are kept in this way for the next update. A tick of slack allows for rounding.
    EXPECT_GE(static_cast<int>(set.info.m_emissionTime), 119);
    EXPECT_LE(static_cast<int>(set.info.m_emissionTime), 120);

    // A negative rate emits nothing (and returns).
    t->m_nEmissionRate = -30;
    Set negative;
    Fill(&negative, 10, {}, true);
    Step(t, &negative, 600);
    EXPECT_EQ(negative.info.m_nCount, 0);

    // A rate whose interval single precision cannot take off the backlog stops counting.
    t->m_nEmissionRate = 0x7FFFFFFF;
    Set huge;
    Fill(&huge, 10, {}, true);
    // The interval is 600 / 2147483647, about 0.0000003 ticks. Taken from a backlog near 10, it is
    // lost in rounding and the backlog stays the same. Counting down must not go on for ever, and
    // the set simply fills.
    Step(t, &huge, 10);
    EXPECT_EQ(huge.info.m_nCount, 10);
}

TEST_F(ParticleSystemTest, ABacklogPastTheEmissionLimitIsDroppedNotOwed)
{
    // 1000 a second after a ten-second step: the limit's worth comes out at once, and the rest of the
    // backlog does not push the next emission ten seconds into the future.
    eParticleSystemTemplate* t = NewTemplate();
    t->m_nEmissionRate = 1000;
    // Twice the limit, so that the limit stops the emission and not the capacity. The step of 6000
    // ticks holds 10000 intervals of 0.6 ticks.
    t->m_nMaxParticles = 2 * eParticleSystem::kMaxEmissionsPerUpdate;
    Set set;
    Fill(&set, t->m_nMaxParticles, {}, true);
    Step(t, &set, 6000);
    EXPECT_EQ(set.info.m_nCount, eParticleSystem::kMaxEmissionsPerUpdate);
    // The next emission is not due later than the set's present age, so the stream goes on without
    // a gap.
    EXPECT_LE(static_cast<int>(set.info.m_emissionTime), static_cast<int>(set.info.m_age));
    // The next frame's 10 ticks hold 16 intervals of 0.6 ticks.
    Step(t, &set, 10);
    EXPECT_EQ(set.info.m_nCount, eParticleSystem::kMaxEmissionsPerUpdate + 16);
}

TEST_F(ParticleSystemTest, SpawnDrawsInOrder)
{
    eParticleSystemTemplate* t = NewTemplate();
    // Rate 0 with a capacity of 1 gives exactly one birth, so the queued draws belong to that
    // particle alone.
    t->m_nEmissionRate = 0;
    t->m_nMaxParticles = 1;
    t->m_bRandomStartAngle = true;
    t->m_bRandomStartFrame = true;
    t->m_nFirstFrame = 2;
    t->m_nLastFrame = 5;
    t->m_fHeadingSpread = 90.0f;
    t->m_fPitchSpread = 90.0f;
    t->m_fStartSpeed = 2.0f;
    t->m_fSpinRate = 10.0f;
    t->m_emissionBox.Set(2.0f, 4.0f, 6.0f);
    // A fade-in time makes the alpha start at 0, though the start colour is opaque.
    t->m_fadeInTime = 60;
    t->m_startColor = eColor(0xFF102030u);
    Set set;
    Fill(&set, 1, {}, true);
    // Spin, angle, spin direction, size, lifetime, start frame, pitch, heading, speed, box x, y, z.
    tScriptedRandom::Queue({kMid, 0x40000000u, kHigh, kMid, kMid, kHigh, kMid, kLow, kMid, kLow, kHigh, kMid});
    mOCS frame = mOCS::Identity();
    frame.origin.Set(10.0f, 0.0f, 0.0f);
    Step(t, &set, 1, frame);
    ASSERT_EQ(set.info.m_nCount, 1);
    const eParticle& p = set.particles[0];
    // The order and number of the draws are part of the behaviour. Adding, removing or moving one
    // in the spawn code shifts every value after it.
    EXPECT_EQ(tScriptedRandom::Draws(), 12);
    // 0x40000000 is a quarter of the range, so the angle is 0.25 x 360 = 90.
    EXPECT_FLOAT_EQ(p.m_fAngle, 90.0f);
    // The high draw for the spin direction turns the rate of 10 negative.
    EXPECT_FLOAT_EQ(p.m_fSpinRate, -10.0f);
    // The high draw picks the last frame of 2 to 5 and must not go past it.
    EXPECT_EQ(p.m_nStartFrame, 5);
    EXPECT_EQ(static_cast<int>(p.m_lifetime), 1200);
    // Heading 90 (v = 1) at pitch 0: (-1, 0, 0) at speed 2.
    EXPECT_NEAR(p.m_velocity.x, -2.0f, 1e-5f);
    EXPECT_NEAR(p.m_velocity.y, 0.0f, 1e-5f);
    // Born in the box about the origin, then placed in the world.
    EXPECT_FLOAT_EQ(p.m_position.x, 11.0f);
    // A position is v times half the box's side: x is 1 x 1 plus the frame's 10, which is 11; y is
    // -1 x 2 = -2; z, with v = 0, stays 0.
    EXPECT_FLOAT_EQ(p.m_position.y, -2.0f);
    EXPECT_FLOAT_EQ(p.m_position.z, 0.0f);
    // Fading in: born transparent.
    EXPECT_EQ(p.m_color.GetColor(), 0x00102030u);
}

TEST_F(ParticleSystemTest, ALifetimeDrawnAsZeroNeverEnds)
{
    eParticleSystemTemplate* t = NewTemplate();
    t->m_nEmissionRate = 0;
    t->m_nMaxParticles = 1;
    // The default lifetime of 1200 less 100 percent is exactly 0, and 0 is also the value that
    // means no end.
    t->m_fLifetimeTolerance = 100.0f;
    Set set;
    Fill(&set, 1, {}, true);
    // The fallback answers every draw that has nothing queued, so this test need not know how many
    // a spawn takes.
    tScriptedRandom::SetFallback(kHigh);
    Step(t, &set, 10);
    ASSERT_EQ(set.info.m_nCount, 1);
    EXPECT_EQ(static_cast<int>(set.particles[0].m_lifetime), 0);
    for (int i = 0; i < 10; ++i) {
        Step(t, &set, 600);
    }
    EXPECT_EQ(set.info.m_nCount, 1);
    // Ten steps of 600 ticks bring it to five times the default lifetime, and it is still there.
    EXPECT_EQ(static_cast<int>(set.particles[0].m_age), 6000);
}

TEST_F(ParticleSystemTest, GravityAccumulatesAndMaxSpeedHoldsTheFall)
{
    eParticleSystemTemplate* t = NewTemplate();
    t->m_nEmissionRate = 0;
    t->m_nMaxParticles = 1;
    t->m_lifetime = 0;
    t->m_fGravityScale = 1.0f;
    t->m_fStartSpeed = 0.0f;
    t->m_fEndSpeed = 0.0f;
    // High enough not to limit the fall in the first part of the test.
    t->m_fMaxSpeed = 1000.0f;
    Set set;
    Fill(&set, 1, {}, true);
    Step(t, &set, 10);
    ASSERT_EQ(set.info.m_nCount, 1);
    // A particle is not moved in the update that gives birth to it, so the count of steps below
    // starts from rest at 0.
    EXPECT_EQ(set.particles[0].m_position.z, 0.0f);
    const int steps = 30;
    for (int i = 0; i < steps; ++i) {
        Step(t, &set, 10);
    }
    const float s = 10.0f / 600.0f;
    // Each step adds to the velocity first and then moves by the new velocity. The distances
    // therefore grow as 1, 2, up to 30 shares of 9.8 x s x s, a sum of 465, or about -1.266.
    // Moving before accelerating would give 435 shares.
    const float expected = -9.8f * s * s * steps * (steps + 1) / 2.0f;
    EXPECT_NEAR(set.particles[0].m_position.z, expected, std::fabs(expected) * 1e-4f);

    t->m_fMaxSpeed = 1.0f;
    const float before = set.particles[0].m_position.z;
    Step(t, &set, 60);
    EXPECT_FLOAT_EQ(set.particles[0].m_velocity.z, -1.0f);
    // The speed is cut to 1 before the move, so 60 ticks, a tenth of a second, bring it down by
    // 0.1.
    EXPECT_NEAR(set.particles[0].m_position.z, before - 0.1f, 1e-5f);
}

TEST_F(ParticleSystemTest, WindBlowsOnlyWithAPositiveScaleAndTurnsIntoTheLocalFrame)
{
    // The weather is not passed to Step: the simulation finds it by itself, so this object has to
    // live through all the steps below.
    eWeatherSystem weather(nullptr);
    weather.m_windDirection.Set(1.0f, 0.0f, 0.0f);
    weather.m_fWindStrength = 6.0f;
    eParticleSystemTemplate* t = NewTemplate();
    t->m_fStartSpeed = 0.0f;
    t->m_fEndSpeed = 0.0f;
    t->m_fMaxSpeed = 100.0f;
    t->m_lifetime = 0;
    eParticle still = Aged(0);
    still.m_velocity.Set(0.0f, 0.0f, 0.0f);
    // The frame turned a quarter about z: world +x is local -y.
    mOCS turned = mOCS::Identity();
    turned.right.Set(0.0f, 1.0f, 0.0f);
    turned.forward.Set(-1.0f, 0.0f, 0.0f);
    struct Case
    {
        float scale;
        bool local;
        float x;
        float y;
    };
    // Over 600 ticks, one second, a wind of 6 at scale 0.5 adds a speed of 3. In world space that
    // is +x; in the turned local frame the same wind is -y. Scales of 0 and -1 add nothing.
    const Case cases[] = {
        {0.0f, false, 0.0f, 0.0f}, {-1.0f, false, 0.0f, 0.0f}, {0.5f, false, 3.0f, 0.0f}, {0.5f, true, 0.0f, -3.0f}};
    for (const Case& c : cases) {
        t->m_fWindScale = c.scale;
        t->m_bLocalSpace = c.local;
        // A set for each case, so that the speed gained in one does not carry over to the next.
        Set set;
        Fill(&set, 1, {still});
        Step(t, &set, 600, turned);
        EXPECT_NEAR(set.particles[0].m_velocity.x, c.x, 1e-5f);
        EXPECT_NEAR(set.particles[0].m_velocity.y, c.y, 1e-5f);
    }
}

TEST_F(ParticleSystemTest, FadeAndBlinkScaleAlpha)
{
    struct Case
    {
        int fadeIn;
        int fadeOut;
        int lifetime;
        int blinkPeriod;
        int blinkRamp;
        int age;
        unsigned int alpha;
    };
    // Half a fade is 127.5, cut to 127. With a blink period of 600 and a ramp of 300, ages 150 and
    // 750 are halfway up and halfway down, 450 is full and 1000 is dark. The factors multiply: in
    // the last case 0.25 x 0.5 x 255 is 31.9, cut to 31.
    const Case cases[] = {
        {600, 0, 0, 0, 0, 300, 127},   {600, 0, 0, 0, 0, 600, 255},    {0, 600, 1200, 0, 0, 900, 127},
        {0, 0, 0, 600, 300, 150, 127}, {0, 0, 0, 600, 300, 750, 127},  {0, 0, 0, 600, 300, 1000, 0},
        {0, 0, 0, 600, 300, 450, 255}, {600, 0, 0, 600, 300, 150, 31},
    };
    eParticleSystemTemplate* t = NewTemplate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        t->m_fadeInTime = c.fadeIn;
        t->m_fadeOutTime = c.fadeOut;
        t->m_blinkPeriod = c.blinkPeriod;
        t->m_blinkRamp = c.blinkRamp;
        Set set;
        Fill(&set, 1, {Aged(c.age, c.lifetime)});
        // One tick is enough to have the alpha worked out anew; a step of 0 would leave the colour
        // alone.
        Step(t, &set, 1);
        EXPECT_EQ(set.particles[0].m_color.GetA(), c.alpha);
    }
}

TEST_F(ParticleSystemTest, ColourAndSizeFollowTheLifetime)
{
    eParticleSystemTemplate* t = NewTemplate();
    t->m_startColor = eColor(0xFF000000u);
    t->m_endColor = eColor(0xFFFF0000u);
    t->m_fStartSize = 1.0f;
    t->m_fEndSize = 3.0f;
    Set set;
    Fill(&set, 1, {Aged(600, 1200)});
    Step(t, &set, 600);
    // Coloured for age 600 of 1200; grown by half the size change.
    EXPECT_EQ(set.particles[0].m_color.GetR(), 127);
    // The size moves on from what the particle holds: 1 plus (3 - 1) x 600 / 1200 = 2.
    EXPECT_FLOAT_EQ(set.particles[0].m_fSize, 2.0f);
}

TEST_F(ParticleSystemTest, TheLastParticleTakesADyingOnesPlaceInTheSamePass)
{
    eParticleSystemTemplate* t = NewTemplate();
    // Age 590 plus 10 is exactly the lifetime, which already counts as dead.
    eParticle dying = Aged(590, 600);
    eParticle second = Aged(0, 1200);
    second.m_fSize = 2.0f;
    eParticle last = Aged(100, 1200);
    // The sizes 2 and 3 serve as name tags, showing which particle ended up in which slot.
    last.m_fSize = 3.0f;
    Set set;
    Fill(&set, 3, {dying, second, last});
    Step(t, &set, 10);
    ASSERT_EQ(set.info.m_nCount, 2);
    EXPECT_EQ(set.particles[0].m_fSize, 3.0f);
    // 110 means that the moved particle was stepped once. At 100 it would have been passed over,
    // and at 120 stepped twice. The loop must look at the same slot again after a move, and
    // particles do not keep their order.
    EXPECT_EQ(static_cast<int>(set.particles[0].m_age), 110);
    EXPECT_EQ(static_cast<int>(set.particles[1].m_age), 10);
}

TEST_F(ParticleSystemTest, RadiusBoundsTheParticlesAndTheirSize)
{
    eParticleSystemTemplate* t = NewTemplate();
    // With no speed the particle stays where it was put, so the radius depends on the given
    // position and size.
    t->m_fStartSpeed = 0.0f;
    t->m_fEndSpeed = 0.0f;
    eParticle p = Aged(0, 0);
    p.m_position.Set(13.0f, 4.0f, 0.0f);
    p.m_velocity.Set(0.0f, 0.0f, 0.0f);
    p.m_fSize = 0.0f;
    mOCS frame = mOCS::Identity();
    frame.origin.Set(10.0f, 0.0f, 0.0f);
    Set set;
    Fill(&set, 1, {p});
    // World space: about the frame's position.
    EXPECT_FLOAT_EQ(Step(t, &set, 1, frame), 5.0f);
    // Local space: about the origin, the box widened by the largest size.
    t->m_bLocalSpace = true;
    set.particles[0].m_fSize = 1.0f;
    // The position (13, 4, 0) grown by a size of 1 on each axis reaches (14, 5, 1), and the radius
    // is the length of that. The frame's origin at 10 plays no part in local space.
    EXPECT_FLOAT_EQ(Step(t, &set, 1, frame), std::sqrt(14.0f * 14.0f + 5.0f * 5.0f + 1.0f));
    // A lone particle on the centre with no size has no extent.
    set.particles[0].m_position.Set(0.0f, 0.0f, 0.0f);
    set.particles[0].m_fSize = 0.0f;
    // A radius of 0 is reported as -1, the same as for an empty set.
    EXPECT_EQ(Step(t, &set, 1, frame), -1.0f);
}

TEST_F(ParticleSystemTest, InstanceRadiusGrowsButNeverShrinksWhileParticlesRemain)
{
    eParticleSystemTemplate* t = NewTemplate();
    t->m_fStartSpeed = 0.0f;
    t->m_fEndSpeed = 0.0f;
    // One particle that does not move or die, so that the changes below are the ones made by hand.
    t->m_nMaxParticles = 1;
    t->m_nEmissionRate = 0;
    t->m_lifetime = 0;
    eParticleSystem* system = NewSystem(t);
    ASSERT_NE(system, nullptr);
    system->Update(10);
    // One particle of size 1 on the origin: the box of side 2 about it.
    EXPECT_FLOAT_EQ(system->m_fRadius, std::sqrt(3.0f));
    system->m_particles[0].m_position.Set(0.0f, 5.0f, 0.0f);
    system->Update(10);
    const float grown = system->m_fRadius;
    // With the size added, the far corner is (1, 6, 1), a radius of about 6.2.
    EXPECT_GT(grown, 5.0f);
    system->m_particles[0].m_position.Set(0.0f, 1.0f, 0.0f);
    system->Update(10);
    // Measured afresh, the radius would be about 2.4. The larger one is kept, so an instance's
    // bounds hold the widest reach since they were last empty.
    EXPECT_EQ(system->m_fRadius, grown);
    system->m_info.m_nCount = 0;
    // Emptying the set is not enough: at rate 0 the update would fill it again unless emission is
    // off too.
    system->m_info.m_nFlags = eParticleSystemUpdateInfo::kFlagNoEmission;
    system->Update(10);
    EXPECT_EQ(system->m_fRadius, -1.0f);
}

TEST_F(ParticleSystemTest, ASharedSetAdvancesOncePerVideoFrame)
{
    eParticleSystemTemplate* t = NewTemplate();
    t->m_bSharedSimulation = true;
    t->m_nMaxParticles = 4;
    t->m_nEmissionRate = 0;
    t->m_fStartSpeed = 0.0f;
    t->m_fEndSpeed = 0.0f;
    // Sizes the shared set. The instances made next have no particles of their own and depend on
    // it.
    t->Reset(&m_pool, false);
    eParticleSystem* first = NewSystem(t);
    eParticleSystem* second = NewSystem(t);
    ASSERT_NE(second, nullptr);
    Place(second, 50.0f, 0.0f, 0.0f);

    // The video frame number is set by hand, since it decides whether the shared set may move on.
    eVideo::s_nCurFrame = 40;
    first->Update(10);
    EXPECT_EQ(t->m_sharedInfo.m_nCount, 4);
    EXPECT_EQ(static_cast<int>(t->m_sharedInfo.m_age), 10);
    EXPECT_EQ(t->m_nSharedUpdateFrame, 40u);
    const float shared = t->m_fSharedRadius;
    EXPECT_GT(shared, 0.0f);
    second->Update(10);
    // The age still reads 10: the second update in frame 40 does not step the set again. Otherwise
    // it would run faster with more instances on screen.
    EXPECT_EQ(static_cast<int>(t->m_sharedInfo.m_age), 10);
    // The instance that did not step the set still takes the shared radius, and standing 50 away
    // makes no difference to it.
    EXPECT_EQ(second->m_fRadius, shared);

    eVideo::s_nCurFrame = 41;
    second->Update(10);
    EXPECT_EQ(static_cast<int>(t->m_sharedInfo.m_age), 20);
}

TEST_F(ParticleSystemTest, AttractorPullsAndMovesOnlyInWorldSpace)
{
    eParticleSystemTemplate* t = NewTemplate();
    t->m_bAttractorEnabled = true;
    t->m_fAttractorRate = 1.0f;
    t->m_fMaxSpeed = 100.0f;
    t->m_attractorPosition.Set(1.0f, 2.0f, 3.0f);
    eParticleSystem* system = NewSystem(t);
    ASSERT_NE(system, nullptr);
    Place(system, 10.0f, 0.0f, 0.0f);
    system->SetAttractorPos(mVec3(10.0f, 7.0f, 0.0f));
    EXPECT_FLOAT_EQ(system->m_info.m_attractor.y, 7.0f);
    // The world position (10, 7, 0) is stored relative to the system at x = 10, which gives (0, 7,
    // 0).
    EXPECT_FLOAT_EQ(system->m_info.m_attractor.x, 0.0f);

    // Mode 0 is a local set and mode 1 a shared one. In both, SetAttractorPos must leave the
    // template's attractor in place.
    for (int mode = 0; mode < 2; ++mode) {
        t->m_bLocalSpace = mode == 0;
        t->m_bSharedSimulation = mode == 1;
        // Brings back the template's attractor (1, 2, 3), replacing the one moved earlier in the
        // test.
        system->Reset(&m_pool, false);
        system->SetAttractorPos(mVec3(10.0f, 7.0f, 0.0f));
        EXPECT_EQ(system->m_info.m_attractor.x, 1.0f);
        EXPECT_EQ(system->m_info.m_attractor.y, 2.0f);
    }

    // World space: the stored attractor is taken through the frame, so a particle on it feels no pull.
    t->m_bLocalSpace = false;
    t->m_bSharedSimulation = false;
    t->m_fStartSpeed = 0.0f;
    t->m_fEndSpeed = 0.0f;
    Set set;
    eParticle p = Aged(0);
    // The stored (1, 2, 3) seen through a frame at x = 10 is (11, 2, 3), just where this particle
    // is.
    p.m_position.Set(11.0f, 2.0f, 3.0f);
    p.m_velocity.Set(0.0f, 0.0f, 0.0f);
    Fill(&set, 1, {p});
    set.info.m_attractor.Set(1.0f, 2.0f, 3.0f);
    mOCS frame = mOCS::Identity();
    frame.origin.Set(10.0f, 0.0f, 0.0f);
    Step(t, &set, 60, frame);
    EXPECT_FLOAT_EQ(set.particles[0].m_velocity.x, 0.0f);
    // Off it, the pull heads towards it.
    set.particles[0].m_position.Set(11.0f, 12.0f, 3.0f);
    Step(t, &set, 60, frame);
    // The particle was moved to y = 12, above the attractor at y = 2, so the pull must be
    // downwards.
    EXPECT_LT(set.particles[0].m_velocity.y, 0.0f);
}

TEST_F(ParticleSystemTest, TurbulenceKicksEachPeriod)
{
    eParticleSystemTemplate* t = NewTemplate();
    t->m_bTurbulenceEnabled = true;
    t->m_turbulence.Set(2.0f, 0.0f, 0.0f);
    t->m_turbulencePeriod = 20;
    t->m_fStartSpeed = 0.0f;
    t->m_fEndSpeed = 0.0f;
    t->m_fMaxSpeed = 100.0f;
    eParticle p = Aged(0);
    p.m_velocity.Set(0.0f, 0.0f, 0.0f);
    Set set;
    Fill(&set, 1, {p});
    // With v = 1 the kick is the full strength, +2 along x.
    tScriptedRandom::SetFallback(kLow);
    Step(t, &set, 10);
    Step(t, &set, 10);
    // The timer has reached the period of 20, but the kick has not come yet; it takes one more
    // step.
    EXPECT_EQ(static_cast<int>(set.info.m_turbulenceTimer), 20);
    EXPECT_EQ(set.particles[0].m_velocity.x, 0.0f);
    Step(t, &set, 10);
    // The timer starts again from 0 and carries no remainder, so with steps of 10 a kick comes on
    // every third step.
    EXPECT_EQ(static_cast<int>(set.info.m_turbulenceTimer), 0);
    EXPECT_FLOAT_EQ(set.particles[0].m_velocity.x, 2.0f);
}

TEST_F(ParticleSystemTest, AnglesWrapIntoOneTurnEvenWhenHuge)
{
    eParticleSystemTemplate* t = NewTemplate();
    eParticle p = Aged(0);
    p.m_fSpinRate = -90.0f;
    p.m_fAngle = 30.0f;
    Set set;
    Fill(&set, 1, {p});
    Step(t, &set, 600);
    // 30 - 90 = -60, which is brought up by one turn to 300.
    EXPECT_FLOAT_EQ(set.particles[0].m_fAngle, 300.0f);
    // At this size a single turn of 360 is lost in rounding, so taking off turns one at a time
    // would not end. The exact angle has no meaning here, and only its range is checked.
    set.particles[0].m_fSpinRate = 3.0e30f;
    Step(t, &set, 600);
    EXPECT_GE(set.particles[0].m_fAngle, 0.0f);
    EXPECT_LT(set.particles[0].m_fAngle, 360.0f);
}

} // namespace
