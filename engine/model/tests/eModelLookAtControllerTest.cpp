// A model's look-at: the wanted heading and pitch from a target point or given angles, the template's limits, the
// smoothing, the aim and frame bases around the turn, and the blend in and out against GLM's slerp.

#include "engine/model/eDynamicMesh.h"
#include "math/mMath.h"
#include "engine/model/eDynamicModelLookAtTemplate.h"
#include "engine/model/eModelLookAtController.h"
#include "math/mBasis.h"
#include "math/mOCS.h"
#include "math/mQuat.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Assigns through the base class so that only the three rows are replaced; the origin is set
// separately.
mOCS Frame(const mBasis& basis, const mVec3& origin)
{
    mOCS f;
    static_cast<mBasis&>(f) = basis;
    f.origin = origin;
    return f;
}

mBasis HP(float heading, float pitch)
{
    mBasis b;
    b.SetHP(heading, pitch);
    return b;
}

// A basis as GLM holds it: its rows become the columns, so that a then b is Mb * Ma, and the engine's basis of a
// quaternion q is mat3_cast(conjugate(q)).
glm::mat3 G(const mBasis& b)
{
    return glm::mat3(glm::vec3(b.right.x, b.right.y, b.right.z), glm::vec3(b.forward.x, b.forward.y, b.forward.z),
                     glm::vec3(b.up.x, b.up.y, b.up.z));
}

// The engine's quaternion of a rotation basis, through GLM's own conversion.
glm::quat QuatOf(const mBasis& b)
{
    // G(b) is the matrix of the conjugate of the engine's quaternion, so conjugating what
    // quat_cast returns gives the engine's own. Its sign is arbitrary, since q and -q are the same
    // rotation.
    return glm::conjugate(glm::quat_cast(G(b)));
}

// Each row of ours against the same column of theirs.
::testing::AssertionResult BasisNear(const mBasis& ours, const glm::mat3& theirs, float tolerance)
{
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 3; ++c) {
            // Written as a negated <= so that a NaN component fails; a plain > would let it pass.
            if (!(std::fabs(ours[row][c] - theirs[row][c]) <= tolerance)) {
                return ::testing::AssertionFailure()
                       << "row " << row << " component " << c << ": " << ours[row][c] << " vs " << theirs[row][c];
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Holds one controller with the settings, mesh record and parent frame it works on. SetUp starts
// it fully blended in, so a test sees the look-at result alone unless it changes the tick count or
// flags. Tests looping over a table call SetUp again for each case, because the heading and pitch
// carry over from one call to the next.
class LookAtTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_settings.m_bClampHeading = true;
        m_settings.m_fMinHeading = -45.0f;
        m_settings.m_fMaxHeading = 45.0f;
        m_settings.m_fMinPitch = -30.0f;
        m_settings.m_fMaxPitch = 60.0f;
        m_settings.m_fSmoothing = 0.0f;
        m_record.m_nNode = 1;
        m_record.m_frame = Frame(mBasis::Identity(), mVec3(0.0f, 0.25f, 1.5f));
        // Identity rows make the aim basis drop out of the result; the test of the turn order puts
        // a real turn here.
        m_record.m_vectors[0] = mVec3(1.0f, 0.0f, 0.0f);
        m_record.m_vectors[1] = mVec3(0.0f, 1.0f, 0.0f);
        m_record.m_vectors[2] = mVec3(0.0f, 0.0f, 1.0f);
        // Turned and moved away from the world's axes, so that mixing up world and local space
        // changes the angles.
        m_parent = Frame(HP(30.0f, 0.0f), mVec3(10.0f, -4.0f, 2.0f));
        m_controller.Reset();
        m_controller.m_nFlags = eModelLookAtController::kOn | eModelLookAtController::kActive;
        m_controller.m_nBlendTicks = eModelLookAtController::kBlendTicks;
    }

    // The world point at distance 5 along heading and pitch from the look-at frame.
    mVec3 PointAt(float heading, float pitch) const
    {
        mOCS w;
        // The look-at frame in world space: the record's frame first, then the parent. A point
        // placed through it should give back the same heading and pitch when the controller undoes
        // the two.
        w.Xform(m_record.m_frame, m_parent);
        mVec3 local;
        local.SetHP(heading, pitch);
        local.Scale(5.0f);
        mVec3 world;
        world.Xform(local, w);
        world.w = 0.0f; // no part of the point: zeroed, so the copy returned reads nothing uninitialised
        return world;
    }

    void AimAt(const mVec3& point)
    {
        m_controller.m_target = point;
        m_controller.m_nFlags |= eModelLookAtController::kTargetIsPoint;
    }

    // Given angles travel in the target vector, heading in x and pitch in y; with the point flag
    // clear they are not read as a position.
    void Turn(float heading, float pitch)
    {
        m_controller.m_target.Set(heading, pitch, 0.0f);
        m_controller.m_nFlags &= static_cast<unsigned short>(~eModelLookAtController::kTargetIsPoint);
    }

    mOCS Call(cTimeValue dt = 20, bool scaled = false)
    {
        // The origin of 7s matches no expected position, so an origin that LookAt failed to write
        // would show.
        mOCS local = Frame(HP(0.0f, 0.0f), mVec3(7.0f, 7.0f, 7.0f));
        m_controller.LookAt(m_parent, m_animated, dt, &m_settings, &m_record, scaled, &local);
        return local;
    }

    eDynamicModelLookAtTemplate m_settings{nullptr};
    eDynamicMeshLookAt m_record;
    mOCS m_parent;
    mQuat m_animated{0.0f, 0.0f, 0.0f, 1.0f};
    eModelLookAtController m_controller;
};

} // namespace

TEST_F(LookAtTest, ResetSwitchesItOff)
{
    m_controller.m_fHeading = 12.0f;
    m_controller.Reset();
    EXPECT_EQ(m_controller.m_target.x, 0.0f);
    EXPECT_EQ(m_controller.m_fHeading, 0.0f);
    EXPECT_EQ(m_controller.m_fPitch, 0.0f);
    EXPECT_EQ(m_controller.m_nFlags, 0);
    EXPECT_EQ(m_controller.m_nBlendTicks, 0);
    EXPECT_EQ(eModelLookAtController::kBlendTicks, 150);
}

TEST_F(LookAtTest, WithoutSmoothingItFacesTheClampedTargetAtOnce)
{
    const struct
    {
        float heading;
        float pitch;
        float expectedHeading;
        float expectedPitch;
    } cases[] = {{30.0f, 10.0f, 30.0f, 10.0f}, {60.0f, 10.0f, 45.0f, 10.0f}, {-100.0f, -50.0f, -45.0f, -30.0f}};
    for (const auto& c : cases) {
        SetUp();
        AimAt(PointAt(c.heading, c.pitch));
        const mOCS local = Call();
        EXPECT_NEAR(m_controller.m_fHeading, c.expectedHeading, 1e-3f) << c.heading;
        EXPECT_NEAR(m_controller.m_fPitch, c.expectedPitch, 1e-3f) << c.heading;
        // The node looks along the clamped direction, from the look-at frame's position.
        mVec3 forward;
        forward.SetHP(c.expectedHeading, c.expectedPitch);
        EXPECT_NEAR(local.forward.x, forward.x, 1e-4f);
        EXPECT_NEAR(local.forward.y, forward.y, 1e-4f);
        EXPECT_NEAR(local.forward.z, forward.z, 1e-4f);
        EXPECT_EQ(local.origin.x, 0.0f);
        EXPECT_EQ(local.origin.y, 0.25f);
        EXPECT_EQ(local.origin.z, 1.5f);
    }
}

TEST_F(LookAtTest, SmoothingMovesAShareOfTheRemainingAnglePerCall)
{
    m_settings.m_fSmoothing = 0.9f;
    m_settings.m_bClampHeading = false;
    Turn(40.0f, 20.0f);
    // With 0.9 a call covers a tenth of what remains: 40 gives 4, the remaining 36 adds 3.6 for
    // 7.6, and the remaining 32.4 adds 3.24 for 10.84. The pitches follow the same way from 20.
    const float headings[] = {4.0f, 7.6f, 10.84f};
    const float pitches[] = {2.0f, 3.8f, 5.42f};
    for (int i = 0; i < 3; ++i) {
        // Once per call, however long the step.
        Call(i == 1 ? 1 : 300);
        EXPECT_NEAR(m_controller.m_fHeading, headings[i], 1e-4f) << i;
        EXPECT_NEAR(m_controller.m_fPitch, pitches[i], 1e-4f) << i;
    }
}

TEST_F(LookAtTest, HeadingsTurnTheShorterWayAndWrapOnce)
{
    const struct
    {
        const char* name;
        bool clamp;
        float smoothing;
        float from;
        float wanted;
        float heading;
    } cases[] = {
        {"170 to -170 through 180", false, 0.5f, 170.0f, -170.0f, 180.0f},
        {"170 to -170 at once", false, 0.0f, 170.0f, -170.0f, -170.0f},
        {"-170 to 170 through -180", false, 0.5f, -170.0f, 170.0f, -180.0f},
        {"200 unclamped is -160", false, 0.0f, 0.0f, 200.0f, -160.0f},
        {"-200 unclamped is 160", false, 0.0f, 0.0f, -200.0f, 160.0f},
        {"200 clamped to the range", true, 0.0f, 0.0f, 200.0f, 45.0f},
    };
    for (const auto& c : cases) {
        SetUp();
        m_settings.m_bClampHeading = c.clamp;
        m_settings.m_fSmoothing = c.smoothing;
        // Set after SetUp, which puts the heading back to 0.
        m_controller.m_fHeading = c.from;
        Turn(c.wanted, 0.0f);
        Call();
        EXPECT_NEAR(m_controller.m_fHeading, c.heading, 1e-4f) << c.name;
    }
}

TEST_F(LookAtTest, ATargetStraightAboveOrBehind)
{
    m_settings.m_bClampHeading = false;
    // Unrotated axes keep the sideways and forward offsets exactly zero. Any rounding left in them
    // would give atan2 an arbitrary heading instead of 0.
    m_parent = Frame(mBasis::Identity(), mVec3(10.0f, -4.0f, 2.0f));
    mOCS w;
    w.Xform(m_record.m_frame, m_parent);
    mVec3 above = w.origin;
    above.AddScaled(w.up, 3.0f);
    AimAt(above);
    Call();
    EXPECT_EQ(m_controller.m_fHeading, 0.0f);
    // Straight up is a pitch of 90, cut to the limit of 60.
    EXPECT_EQ(m_controller.m_fPitch, 60.0f);

    // Straight behind: atan2 gives -180, taken as 180.
    SetUp();
    m_settings.m_bClampHeading = false;
    m_parent = Frame(mBasis::Identity(), mVec3(0.0f, 0.0f, 0.0f));
    // At the look-at frame's own height of 1.5, so the pitch is exactly 0.
    AimAt(mVec3(0.0f, -10.0f, 1.5f));
    Call();
    EXPECT_NEAR(m_controller.m_fHeading, 180.0f, 1e-4f);
    EXPECT_EQ(m_controller.m_fPitch, 0.0f);
}

TEST_F(LookAtTest, AScaledFrameTakesTheTargetThroughItsInverse)
{
    m_settings.m_bClampHeading = false;
    m_settings.m_fMaxPitch = 90.0f;
    mBasis stretched = mBasis::Identity();
    stretched.right.Set(2.0f, 0.0f, 0.0f);
    m_parent = Frame(stretched, mVec3(1.0f, 2.0f, 3.0f));
    m_record.m_frame = Frame(mBasis::Identity(), mVec3(0.0f, 0.0f, 0.0f));
    // One unit left and one ahead in the stretched frame.
    mVec3 target;
    // The stretch doubles the sideways part, so the world offset is (-2, 1, 0). The inverse brings
    // it back to (-1, 1, 0), which is 45 degrees to the left.
    target.Xform(mVec3(-1.0f, 1.0f, 0.0f), m_parent);
    AimAt(target);
    Call(20, true);
    EXPECT_NEAR(m_controller.m_fHeading, 45.0f, 1e-4f);
    // Without clip scale the rows are taken as they are: the stretch counts twice.
    m_controller.m_fHeading = 0.0f;
    Call(20, false);
    // Dotting (-2, 1, 0) with the stretched right row (2, 0, 0) gives -4 against 1 ahead, about 76
    // degrees.
    EXPECT_NEAR(m_controller.m_fHeading, std::atan2(4.0f, 1.0f) / mDEG_TO_RAD, 1e-3f);
}

TEST_F(LookAtTest, TheAimBasisTurnsFirstAndTheFrameLast)
{
    // A quarter turn about the up axis. The pitch in the turn below does not commute with it, so a
    // swapped order would give a different basis.
    m_record.m_vectors[0] = mVec3(0.0f, 1.0f, 0.0f);
    m_record.m_vectors[1] = mVec3(-1.0f, 0.0f, 0.0f);
    m_record.m_vectors[2] = mVec3(0.0f, 0.0f, 1.0f);
    mBasis frameBasis;
    frameBasis.SetHPR(20.0f, -10.0f, 5.0f);
    m_record.m_frame = Frame(frameBasis, mVec3(0.5f, 0.0f, 0.0f));
    Turn(25.0f, 15.0f);
    const mOCS local = Call();
    const mBasis aim(m_record.m_vectors[0], m_record.m_vectors[1], m_record.m_vectors[2]);
    // In GLM's column form the rightmost matrix acts first: aim, then the heading and pitch, then
    // the frame.
    EXPECT_TRUE(BasisNear(local, G(frameBasis) * G(HP(25.0f, 15.0f)) * G(aim), 1e-5f));
    EXPECT_EQ(local.origin.x, 0.5f);
}

TEST_F(LookAtTest, BlendingInFollowsGlmSlerpAndIsFullAfter150Ticks)
{
    m_controller.m_nBlendTicks = 0;
    // GLM's constructor takes w first, while mQuat takes it last, hence the reordering on the next
    // line.
    const glm::quat animated = glm::normalize(glm::quat(0.5f, 0.2f, -0.4f, 0.1f));
    m_animated = mQuat(animated.x, animated.y, animated.z, animated.w);
    Turn(30.0f, 10.0f);
    const mBasis look = HP(30.0f, 10.0f);
    const glm::quat target = QuatOf(look);
    for (int ticks = 30; ticks <= 150; ticks += 30) {
        // The ticks are added before the blend is taken, so the first call of 30 already shows
        // 30/150, a fifth of the way.
        const mOCS local = Call(30);
        EXPECT_EQ(m_controller.m_nBlendTicks, ticks);
        // GLM's slerp negates one end when the two quaternions lie in opposite halves, so the
        // arbitrary sign from QuatOf does not matter.
        const glm::quat q = glm::slerp(animated, target, static_cast<float>(ticks) / 150.0f);
        EXPECT_TRUE(BasisNear(local, glm::mat3_cast(glm::conjugate(q)), 2e-5f)) << ticks;
        EXPECT_EQ(local.origin.y, 0.25f) << ticks;
    }
    // Past full: held at 150 with the look-at basis itself.
    const mOCS local = Call(30);
    EXPECT_EQ(m_controller.m_nBlendTicks, 150);
    // Zero tolerance: at full blend the basis must come out exactly, with no rounding from a trip
    // through a quaternion.
    EXPECT_TRUE(BasisNear(local, G(look), 0.0f));
    EXPECT_NE(m_controller.m_nFlags & eModelLookAtController::kActive, 0);
}

TEST_F(LookAtTest, BlendingOutReachesTheAnimationAndSwitchesOffBelowZero)
{
    const glm::quat animated = glm::normalize(glm::quat(0.3f, -0.1f, 0.7f, 0.2f));
    m_animated = mQuat(animated.x, animated.y, animated.z, animated.w);
    // Active without kOn is the blending-out state; the ticks start from the full 150 that SetUp
    // gave.
    m_controller.m_nFlags = eModelLookAtController::kActive;
    Turn(-20.0f, 5.0f);
    mBasis animation;
    animation.SetQuat(m_animated);
    // Steps of 50 take 150 to 100, 50 and 0. Reaching 0 exactly still counts as active, and the
    // blend there gives the animation to within rounding.
    for (int ticks = 100; ticks >= 0; ticks -= 50) {
        const mOCS local = Call(50);
        EXPECT_EQ(m_controller.m_nBlendTicks, ticks);
        EXPECT_NE(m_controller.m_nFlags & eModelLookAtController::kActive, 0) << ticks;
        if (ticks == 0) {
            EXPECT_TRUE(BasisNear(local, G(animation), 1e-6f));
        }
    }
    // This step would go to -50, so the count is held at 0 and the active flag drops. The
    // animation's basis is then matched exactly.
    const mOCS local = Call(50);
    EXPECT_EQ(m_controller.m_nBlendTicks, 0);
    EXPECT_EQ(m_controller.m_nFlags & eModelLookAtController::kActive, 0);
    EXPECT_TRUE(BasisNear(local, G(animation), 0.0f));
    // The position stays the look-at frame's.
    EXPECT_EQ(local.origin.z, 1.5f);
}
