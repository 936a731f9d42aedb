// Body-world constraints and simple motors: their configurations' blocks, the pin with its slack, the cone, the
// motor's two modes, and instances whose configuration names no body.

#include "engine/physics/constraints/eBodyWorldConstraint.h"
#include "engine/physics/constraints/eBodyWorldConstraintConfig.h"
#include "engine/physics/constraints/eSimpleMotor.h"
#include "engine/physics/constraints/eSimpleMotorConfig.h"
#include "engine/physics/controllers/eRigidBodyController.h"
#include "engine/physics/tests/PhysicsTestSupport.h"
#include "engine/world/scene/eRoomLinkMgr.h"
#include "tools/testsupport/PhysicsWriter.h"

#include <cmath>
#include <utility>

namespace {

using namespace snowtools;

mVec3 V(float x, float y, float z)
{
    mVec3 v(x, y, z);
    v.w = 0.0f;
    return v;
}

// One awake body of a rigid-body controller, at the origin, inverse mass 0.5 and inverse inertia (1, 2, 0.5).
class ConstraintTest : public PhysicsWorldTest
{
protected:
    // State 0 is filled by hand instead of by a controller Reset: the body, its configuration and
    // the body's pointer back to the controller. The flags are assigned, not or-ed, so the body
    // starts awake.
    void SetUp() override
    {
        PhysicsWorldTest::SetUp();
        m_pBody = NewBody(V(0.0f, 0.0f, 0.0f));
        m_pBody->m_nFlags = eRigidBodyState::kFlagSimulated | eRigidBodyState::kFlagPlaced;
        m_config.m_fInvMass = 0.5f;
        m_config.m_invInertia = V(1.0f, 2.0f, 0.5f);
        ASSERT_TRUE(m_controller.m_states.SetSize(1, eSimulatedState{}));
        m_controller.m_states[0].m_pBody = m_pBody;
        m_controller.m_states[0].m_pConfig = &m_config;
        m_pBody->m_pController = &m_controller;
        m_pBody->m_linearVelocity = V(0.0f, 0.0f, 0.0f);
        m_pBody->m_angularVelocity = V(0.0f, 0.0f, 0.0f);
    }

    // State 0 points at a body made through the base fixture, so the states are emptied before the
    // base tears down.
    void TearDown() override
    {
        m_controller.m_states.RemoveAll();
        PhysicsWorldTest::TearDown();
    }

    // The velocity of the body at a world point.
    mVec3 VelocityAt(const mVec3& point) const
    {
        mVec3 v;
        m_controller.GetVelocity(0, point, &v);
        return v;
    }

    eRigidBodyState* m_pBody = nullptr;
    eRigidBodyControllerConfig m_config{nullptr};
    eRigidBodyController m_controller{nullptr};
};

TEST_F(ConstraintTest, APinLetsThePivotWanderWithinItsSlackAndHoldsItBeyond)
{
    eBodyWorldConstraintConfig config(nullptr);
    // The pivot is in body space, while the slack is measured along the world's axes; 0 along z
    // makes that axis rigid.
    config.m_pivot = V(1.0f, 0.0f, 0.0f);
    config.m_slack = V(0.5f, 0.5f, 0.0f);
    eBodyWorldConstraint pin(nullptr);
    // Initialize takes the anchor from where the pivot is at this moment, (1, 0, 0) with the body
    // at the origin, and copies the inverse mass and inertia. Later changes of the pose leave the
    // anchor alone until a snap.
    pin.Initialize(&config, &m_controller);
    EXPECT_EQ(pin.m_anchor.x, 1.0f);
    EXPECT_EQ(pin.m_fInvMass, 0.5f);
    EXPECT_EQ(pin.m_invInertia.y, 2.0f);

    // 0.5 less a little along x and y: no impulse.
    const float h = 1.0f / 120.0f;
    // The pivot goes to (1.49, -0.49, 0), an error of 0.49 along x and -0.49 along y, just inside
    // the slack of 0.5.
    m_pBody->m_localToWorld.origin = V(0.49f, -0.49f, 0.0f);
    EXPECT_TRUE(pin.Apply(h));
    EXPECT_EQ(m_pBody->m_linearVelocity.x, 0.0f);
    EXPECT_EQ(m_pBody->m_angularVelocity.z, 0.0f);

    // Along z there is no play; a turned body and a moving one, so that both the mass and the inertia take part.
    m_pBody->m_localToWorld.SetAxisAngle(V(0.0f, 0.6f, 0.8f), 30.0f);
    m_pBody->m_localToWorld.origin = V(0.7f, 0.1f, 0.05f);
    m_pBody->m_linearVelocity = V(0.3f, -0.2f, 0.4f);
    m_pBody->m_angularVelocity = V(0.1f, 0.2f, -0.3f);
    mVec3 p;
    p.Xform(config.m_pivot, m_pBody->m_localToWorld);
    mVec3 e;
    e.Sub(p, pin.m_anchor);
    for (int k = 0; k < 3; ++k) {
        const float s = config.m_slack[k];
        // The slack is a dead zone taken off each component towards zero: with 0.5, an error of
        // 0.7 leaves 0.2, -0.7 leaves -0.2 and 0.3 leaves 0.
        e[k] = std::fabs(e[k]) < s ? 0.0f : (e[k] > 0.0f ? e[k] - s : e[k] + s);
    }
    ASSERT_GT(e.Dot(e), 0.0f);
    mVec3 d;
    // The velocity the pivot has to lose: its present one plus the error spread over one sub-step.
    // Normalised, it gives the direction in which the pin is checked, and it must be computed
    // before Apply changes the velocities.
    d.AddScaled(VelocityAt(p), e, 1.0f / h);
    d.Normalize();
    EXPECT_TRUE(pin.Apply(h));
    // The pivot now moves along n exactly as fast as removes the error in one sub-step.
    EXPECT_NEAR(VelocityAt(p).Dot(d), -e.Dot(d) / h, 1e-3f);

    // A sleeping body is left alone.
    m_pBody->m_nFlags |= eRigidBodyState::kFlagAsleep;
    const mVec3 before = m_pBody->m_linearVelocity;
    m_pBody->m_localToWorld.origin = V(5.0f, 5.0f, 5.0f);
    EXPECT_FALSE(pin.Apply(h));
    EXPECT_EQ(m_pBody->m_linearVelocity.x, before.x);

    // Moving the body by hand re-anchors the pin through the controller.
    m_controller.m_constraints.SetSize(1);
    m_controller.m_constraints[0] = new (&m_pool) eBodyWorldConstraint(&m_controller);
    m_controller.m_constraints[0]->Initialize(&config, &m_controller);
    // The pivot (1, 0, 0) now lands at (2 + 1, 3, 4), so the new anchor reads x = 3 and z = 4.
    m_pBody->m_localToWorld = mOCS::Identity();
    m_pBody->m_localToWorld.origin = V(2.0f, 3.0f, 4.0f);
    m_controller.SnapConstraints();
    const auto* snapped = static_cast<const eBodyWorldConstraint*>(m_controller.m_constraints[0]);
    EXPECT_EQ(snapped->m_anchor.x, 3.0f);
    EXPECT_EQ(snapped->m_anchor.z, 4.0f);
    // The constraint was made in m_pool, and m_controller lives on past TearDown as a member of
    // the fixture, so the list is emptied here.
    m_controller.m_constraints.SetSize(0);
}

TEST_F(ConstraintTest, AConeActsOnlyPastItsLimitAndOnlyOnMotionThatTiltsFurther)
{
    eBodyWorldConstraintConfig config(nullptr);
    // With the pin off, a change of velocity can only come from the cone, whose limit stays at its
    // default of 45 degrees.
    config.m_bPin = false;
    config.m_bCone = true;
    eBodyWorldConstraint cone(nullptr);
    const float h = 1.0f / 120.0f;
    struct Case
    {
        float tilt;
        float spin;
        bool acts;
    };
    // Turning about +x tilts the body's z axis further from world up.
    const Case cases[] = {
        {30.0f, 1.0f, false}, {44.0f, -1.0f, false}, {60.0f, -1.0f, false}, {60.0f, 1.0f, true}, {120.0f, 2.0f, true}};
    // Below 45 nothing happens. Past it, a spin of -1 already brings the axis back and is left
    // alone, while a positive spin is stopped. At 120 the body's axis points below the horizontal.
    for (const Case& c : cases) {
        m_pBody->m_localToWorld.SetAxisAngle(V(1.0f, 0.0f, 0.0f), c.tilt);
        m_pBody->m_localToWorld.origin = V(0.0f, 0.0f, 0.0f);
        cone.Initialize(&config, &m_controller);
        m_pBody->m_linearVelocity = V(0.0f, 0.0f, 0.0f);
        m_pBody->m_angularVelocity = V(c.spin, 0.0f, 0.0f);
        mVec3 aw;
        aw.XformVec(config.m_axis, m_pBody->m_localToWorld);
        // The lever point, 100 from the pivot towards the cone's axis.
        mVec3 u;
        // For a tilt of 60 degrees aw is (0, -0.87, 0.5) and the lever is (0, 0.5, 0.87) times
        // 100: at right angles to aw, on the side of world up.
        u.Cross(aw, config.m_axis);
        mVec3 lever;
        lever.Cross(u, aw);
        lever.Normalize();
        lever.Scale(100.0f);
        // Positive means tilting further. At 60 degrees and a spin of 1 the point moves at (0,
        // -86.6, 50), which is 100 along aw; a spin of -1 gives -100.
        const float before = VelocityAt(lever).Dot(aw);
        EXPECT_TRUE(cone.Apply(h));
        const float after = VelocityAt(lever).Dot(aw);
        if (c.acts) {
            EXPECT_GT(before, 0.0f) << c.tilt;
            // The cone stops the motion along aw and no more: it does not drive the body back
            // inside the limit.
            EXPECT_NEAR(after, 0.0f, 1e-3f) << c.tilt;
        } else {
            EXPECT_EQ(m_pBody->m_angularVelocity.x, c.spin) << c.tilt;
            EXPECT_EQ(m_pBody->m_linearVelocity.z, 0.0f) << c.tilt;
        }
    }
}

TEST_F(ConstraintTest, AnImmovableBodyTakesNoImpulse)
{
    m_config.m_fInvMass = 0.0f;
    m_config.m_invInertia = V(0.0f, 0.0f, 0.0f);
    eBodyWorldConstraintConfig config(nullptr);
    // Pin and cone are both on, and the pose below gives each of them work: an offset of 1 from
    // the anchor and a tilt of 90 against the limit of 45. Zero inverse mass and inertia leave an
    // impulse nothing to divide by, hence the check for a finite velocity.
    config.m_bCone = true;
    eBodyWorldConstraint constraint(nullptr);
    constraint.Initialize(&config, &m_controller);
    m_pBody->m_localToWorld.SetAxisAngle(V(1.0f, 0.0f, 0.0f), 90.0f);
    m_pBody->m_localToWorld.origin = V(1.0f, 0.0f, 0.0f);
    m_pBody->m_angularVelocity = V(1.0f, 0.0f, 0.0f);
    EXPECT_TRUE(constraint.Apply(1.0f / 120.0f));
    EXPECT_TRUE(std::isfinite(m_pBody->m_linearVelocity.x));
    EXPECT_EQ(m_pBody->m_linearVelocity.x, 0.0f);
    EXPECT_EQ(m_pBody->m_angularVelocity.x, 1.0f);
}

TEST_F(ConstraintTest, AVelocityMotorSetsTheSpinAndATorqueMotorLevelsOff)
{
    eSimpleMotorConfig config(nullptr);
    config.m_bVelocityMode = true;
    eSimpleMotor motor(nullptr);
    motor.Initialize(&config, &m_controller);
    EXPECT_TRUE(motor.m_bEnabled);
    EXPECT_EQ(motor.m_pState, &m_controller.m_states[0]);
    m_pBody->m_angularVelocity = V(0.1f, 0.2f, 0.3f);
    // Put to sleep first to see that the motor acts on a sleeping body, where the pin leaves it
    // alone and returns false.
    m_pBody->m_nFlags |= eRigidBodyState::kFlagAsleep;
    EXPECT_TRUE(motor.Apply(1.0f / 120.0f));
    EXPECT_NEAR(m_pBody->m_angularVelocity.x, 0.0f, 1e-7f);
    EXPECT_NEAR(m_pBody->m_angularVelocity.y, 0.0f, 1e-7f);
    // The default speed 45 times the sub-step 1/120 is 0.375, along the default axis z. The spin
    // is replaced, not added to, so the old x and y parts go to 0.
    EXPECT_FLOAT_EQ(m_pBody->m_angularVelocity.z, 0.375f);
    EXPECT_FALSE(m_pBody->HasFlags(eRigidBodyState::kFlagAsleep)) << "the change wakes the body";

    // Torque mode: T = a torque - k (w + a (a . w)), k = torque / (2 speed h).
    config.m_bVelocityMode = false;
    // The motor reads its configuration at Apply, so these changes work without another
    // Initialize.
    config.m_axis = V(0.0f, 1.0f, 0.0f);
    config.m_fSpeed = 30.0f;
    config.m_fTorque = 2.0f;
    m_pBody->m_angularVelocity = V(0.5f, 1.0f, 0.0f);
    m_pBody->m_nFlags |= eRigidBodyState::kFlagAsleep;
    const float h = 0.01f;
    motor.Apply(h);
    // k is 2 / 0.6 = 3.33. With w = (0.5, 1, 0) and the axis y, w + a (a . w) is (0.5, 2, 0), so
    // the torque is (-1.67, 2 - 6.67, 0). Drive and damping cancel at a spin of speed * h = 0.3,
    // so a spin of 1 is braked.
    const float k = 2.0f / (2.0f * 30.0f * h);
    // A reference into the state, so the checks further down read the torque as it is then.
    const mVec3& t = m_controller.m_states[0].m_torque;
    EXPECT_FLOAT_EQ(t.x, -k * 0.5f);
    EXPECT_FLOAT_EQ(t.y, 2.0f - k * 2.0f);
    EXPECT_EQ(t.z, 0.0f);
    EXPECT_FALSE(m_pBody->HasFlags(eRigidBodyState::kFlagAsleep));

    // Without a speed or a sub-step the damping term is left out instead of dividing by zero.
    for (const auto& [speed, step] : {std::pair{0.0f, 0.01f}, std::pair{30.0f, 0.0f}}) {
        config.m_fSpeed = speed;
        // Starts each case from zero torque. The body still spins at (0.5, 1, 0), so any damping
        // would show in x.
        m_controller.ClearExternalForces();
        motor.Apply(step);
        EXPECT_EQ(t.x, 0.0f);
        EXPECT_EQ(t.y, 2.0f);
    }

    // Disabled: nothing.
    m_controller.ClearExternalForces();
    motor.m_bEnabled = false;
    EXPECT_TRUE(motor.Apply(h));
    EXPECT_EQ(t.y, 0.0f);
}

TEST_F(ConstraintTest, ADisabledMotorStaysInTheRingAndEnablingItActsFromTheNextSubStep)
{
    // The model lies in one room, so that the step keeps the body's spin.
    eRoomGeomLink link{};
    link.m_pObject = m_pModel;
    link.m_pPrevInObject = &link;
    link.m_pNextInObject = &link;
    m_pModel->m_pRoomLinks = &link;
    eRigidBodyControllerTemplate tmpl(nullptr);
    m_controller.m_pTemplate = &tmpl;
    // Gravity is kept out so that a change in the body's motion comes from the motor.
    m_controller.m_bGravityOff = true;

    eSimpleMotorConfig config(nullptr);
    config.m_bVelocityMode = true;
    config.m_bEnabled = false;
    ASSERT_TRUE(m_controller.m_motors.SetSize(1));
    auto* motor = new (&m_pool) eSimpleMotor(&m_controller);
    m_controller.m_motors[0] = motor;
    motor->Initialize(&config, &m_controller);
    EXPECT_FALSE(motor->m_bEnabled);
    // Naming the base class runs its Activate directly, without dispatch to an override. This is
    // the step that links the motor into the ring, and a disabled motor is linked like any other.
    m_controller.eSimulatedController::Activate(m_pModel);
    EXPECT_TRUE(motor->IsLinked());
    m_pBody->m_angularVelocity = V(0.0f, 0.0f, 1.0f);
    m_pWorld->Update(cTimeValue(10));
    EXPECT_EQ(m_pBody->m_angularVelocity.z, 1.0f);

    // Only the motor's own flag changes, which Initialize took from the configuration. The motor
    // is already in the ring, so no second activation is needed.
    motor->m_bEnabled = true;
    m_pWorld->Update(cTimeValue(10));
    EXPECT_FLOAT_EQ(m_pBody->m_angularVelocity.z, 0.375f);

    // Unlinks the motor before the list lets go of it.
    m_controller.eSimulatedController::Deactivate(m_pModel);
    EXPECT_FALSE(motor->IsLinked());
    m_controller.m_motors.SetSize(0);
    // tmpl and link are locals, while the controller and the model live on into TearDown, so both
    // pointers are cleared.
    m_controller.m_pTemplate = nullptr;
    m_pModel->m_pRoomLinks = nullptr;
}

TEST_F(ConstraintTest, InstancesWhoseConfigurationNamesNoBodyDoNothing)
{
    // A reset makes the instances through the configurations' classes; the model's mesh has no shape of the
    // configuration's name, so state 0 has no body, and state 3 does not exist.
    eRigidBodyControllerTemplate tmpl(nullptr);
    ASSERT_TRUE(tmpl.m_configs.SetSize(1));
    tmpl.m_configs[0] = new (&m_pool) eRigidBodyControllerConfig(&tmpl);
    ASSERT_TRUE(tmpl.m_constraintConfigs.SetSize(2));
    ASSERT_TRUE(tmpl.m_motorConfigs.SetSize(2));
    for (int i = 0; i < 2; ++i) {
        auto* constraint = new (&m_pool) eBodyWorldConstraintConfig(&tmpl);
        // Indices 0 and 3 with a single configured body: the first state exists without a body,
        // the second is past the end. The motor on state 0 is in torque mode, so a stray torque
        // would show in that state.
        constraint->m_nBodyIndex = i * 3;
        constraint->m_bCone = true;
        tmpl.m_constraintConfigs[i] = constraint;
        auto* motor = new (&m_pool) eSimpleMotorConfig(&tmpl);
        motor->m_nBodyIndex = i * 3;
        motor->m_bVelocityMode = i == 1;
        tmpl.m_motorConfigs[i] = motor;
    }
    // Declared after tmpl, so it is destroyed first and its template pointer stays valid to the
    // end.
    eRigidBodyController controller(nullptr);
    controller.m_pTemplate = &tmpl;
    controller.m_pModel = m_pModel;
    controller.Reset(&m_pool, true);
    ASSERT_EQ(controller.m_constraints.GetSize(), 2);
    ASSERT_EQ(controller.m_motors.GetSize(), 2);
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(dcast<eBodyWorldConstraint*>(controller.m_constraints[i]), nullptr);
        ASSERT_NE(dcast<eSimpleMotor*>(controller.m_motors[i]), nullptr);
        EXPECT_TRUE(controller.m_constraints[i]->Apply(0.01f));
        controller.m_constraints[i]->OnPositionChanged();
        EXPECT_TRUE(controller.m_motors[i]->Apply(0.01f));
        EXPECT_TRUE(controller.m_motors[i]->m_bEnabled);
    }
    EXPECT_EQ(controller.m_states[0].m_torque.z, 0.0f);
}

class ConstraintBlockTest : public PhysicsDataTest
{
};

TEST_F(ConstraintBlockTest, BodyWorldConfigurationsReadVersionOneAndRefuseTheRestUnchanged)
{
    eBodyWorldConstraintConfig fresh(nullptr);
    EXPECT_EQ(fresh.m_axis.z, 1.0f);
    EXPECT_EQ(fresh.m_fConeLimit, 45.0f);
    EXPECT_TRUE(fresh.m_bPin);
    EXPECT_FALSE(fresh.m_bCone);
    EXPECT_EQ(fresh.m_nBodyIndex, 0);
    EXPECT_EQ(fresh.GetInstanceType(), eBodyWorldConstraint::Type());

    BodyWorldConstraintConfigData d;
    // Each value checked after the read differs from its default, so a field that Read skipped
    // would be noticed.
    d.name = "Hinge";
    d.axis[0] = 1.0f;
    d.axis[2] = 0.0f;
    d.coneLimit = 30.0f;
    d.pivot[1] = 2.0f;
    d.slack[0] = 0.5f;
    d.bodyIndex = 3;
    d.pin = false;
    d.cone = true;
    ChunkFileWriter w;
    w.Header();
    WriteBodyWorldConstraintConfig(w, d);
    BodyWorldConstraintConfigData later = d;
    later.version = 2;
    WriteBodyWorldConstraintConfig(w, later);
    WriteBodyWorldConstraintConfig(w, BodyWorldConstraintConfigData());
    w.U32(kMarker);
    cFile file;
    Open(w, &file);
    eBodyWorldConstraintConfig config(nullptr);
    ASSERT_TRUE(config.Read(file, &m_pool));
    EXPECT_STREQ(config.GetName().Get(), "Hinge");
    EXPECT_EQ(config.m_axis.x, 1.0f);
    EXPECT_EQ(config.m_fConeLimit, 30.0f);
    EXPECT_EQ(config.m_pivot.y, 2.0f);
    EXPECT_EQ(config.m_slack.x, 0.5f);
    EXPECT_EQ(config.m_nBodyIndex, 3);
    EXPECT_FALSE(config.m_bPin);
    EXPECT_TRUE(config.m_bCone);
    eBodyWorldConstraintConfig other(nullptr);
    EXPECT_FALSE(other.Read(file, &m_pool));
    EXPECT_TRUE(other.m_bPin) << "a refused version changes nothing";
    // Reads the third block, which shows that the refused read left the file at the end of the
    // second.
    EXPECT_TRUE(other.Read(file, &m_pool));
    unsigned int next = 0;
    file.Read(next);
    EXPECT_EQ(next, kMarker);

    eBodyWorldConstraintConfig copy(nullptr);
    copy.AssignCopy(&config);
    EXPECT_EQ(copy.m_nBodyIndex, 3);
    EXPECT_STREQ(copy.GetName().Get(), "Hinge");
}

TEST_F(ConstraintBlockTest, ShortOrRefusedBlocksLeaveConfigurationsAsTheyWere)
{
    // Each block lacks its last byte, or carries a refused named block.
    ChunkFileWriter w;
    w.Header();
    // This block stops after one vector and one float. The name in front of them is complete, yet
    // it must stay empty afterwards: values are taken over only once the whole block has been
    // read.
    w.BeginBlock(1);
    WritePhysicsNameBlock(w, "Short");
    w.Vec3(1, 0, 0);
    w.F32(10.0f);
    w.EndBlock();
    w.BeginBlock(1);
    WritePhysicsNameBlock(w, "Refused", 2);
    w.Vec3(1, 0, 0);
    w.EndBlock();
    // A version 3 motor block that ends after its first flag; the velocity mode is missing. The
    // flag is written false, so finding m_bEnabled still true below shows that it was not applied.
    w.BeginBlock(3);
    WritePhysicsNameBlock(w, "Short");
    w.Vec3(1, 0, 0);
    w.F32(1.0f);
    w.F32(1.0f);
    w.S32(0);
    w.Bool(false);
    w.EndBlock();
    w.BeginBlock(2);
    WritePhysicsNameBlock(w, "Refused", 2);
    w.EndBlock();
    w.U32(kMarker);
    cFile file;
    Open(w, &file);
    for (int i = 0; i < 2; ++i) {
        eBodyWorldConstraintConfig config(nullptr);
        EXPECT_FALSE(config.Read(file, &m_pool)) << i;
        EXPECT_TRUE(config.GetName().IsEmpty()) << i;
        EXPECT_EQ(config.m_axis.x, 0.0f) << i;
    }
    for (int i = 0; i < 2; ++i) {
        eSimpleMotorConfig config(nullptr);
        EXPECT_FALSE(config.Read(file, &m_pool)) << i;
        EXPECT_TRUE(config.GetName().IsEmpty()) << i;
        EXPECT_TRUE(config.m_bEnabled) << i;
    }
    // The marker comes next only if each of the four failed reads moved the file to the end of its
    // block.
    unsigned int next = 0;
    file.Read(next);
    EXPECT_EQ(next, kMarker);
}

TEST_F(ConstraintBlockTest, MotorBlocksOfVersionsOneToThreeReadWhatTheyCarry)
{
    eSimpleMotorConfig fresh(nullptr);
    EXPECT_EQ(fresh.m_fSpeed, 45.0f);
    EXPECT_FLOAT_EQ(fresh.m_fTorque, 0.1f);
    EXPECT_TRUE(fresh.m_bEnabled);
    EXPECT_FALSE(fresh.m_bVelocityMode);
    EXPECT_EQ(fresh.GetInstanceType(), eSimpleMotor::Type());

    // Version 1 carries neither flag, version 2 adds enabled and version 3 the velocity mode; a
    // flag that is not carried keeps its default. Version 4 is refused, so even the speed and the
    // body index stay at 45 and 0.
    struct Case
    {
        uint32_t version;
        bool read;
        bool enabled;
        bool velocityMode;
    };
    // Written disabled and in velocity mode.
    const Case cases[] = {
        {1, true, true, false}, {2, true, false, false}, {3, true, false, true}, {4, false, true, false}};
    ChunkFileWriter w;
    w.Header();
    for (const Case& c : cases) {
        SimpleMotorConfigData d;
        d.version = c.version;
        d.name = "Drive";
        d.axis[0] = 1.0f;
        d.axis[2] = 0.0f;
        d.speed = 10.0f;
        d.torque = 3.0f;
        d.bodyIndex = 2;
        d.enabled = false;
        d.velocityMode = true;
        WriteSimpleMotorConfig(w, d);
    }
    w.U32(kMarker);
    cFile file;
    Open(w, &file);
    for (const Case& c : cases) {
        eSimpleMotorConfig config(nullptr);
        EXPECT_EQ(config.Read(file, &m_pool), c.read) << c.version;
        EXPECT_EQ(config.m_bEnabled, c.enabled) << c.version;
        EXPECT_EQ(config.m_bVelocityMode, c.velocityMode) << c.version;
        EXPECT_EQ(config.m_fSpeed, c.read ? 10.0f : 45.0f) << c.version;
        EXPECT_EQ(config.m_nBodyIndex, c.read ? 2 : 0) << c.version;
    }
    unsigned int next = 0;
    file.Read(next);
    EXPECT_EQ(next, kMarker);
}

TEST_F(ConstraintBlockTest, InstanceBlocksAreVersionOneAroundTheirBases)
{
    ChunkFileWriter w;
    w.Header();
    for (int i = 0; i < 2; ++i) {
        // The outer block has the version under test, 1 or 2; the empty version 1 block inside
        // belongs to the base class. The first two outer blocks are for the constraint, the last
        // two for the motor.
        for (uint32_t version : {1u, 2u}) {
            w.BeginBlock(version);
            w.BeginBlock(1);
            w.EndBlock();
            w.EndBlock();
        }
    }
    w.U32(kMarker);
    cFile file;
    Open(w, &file);
    eBodyWorldConstraint constraint(nullptr);
    EXPECT_TRUE(constraint.Read(file, &m_pool));
    EXPECT_FALSE(constraint.Read(file, &m_pool));
    eSimpleMotor motor(nullptr);
    EXPECT_TRUE(motor.Read(file, &m_pool));
    EXPECT_FALSE(motor.Read(file, &m_pool));
    unsigned int next = 0;
    file.Read(next);
    EXPECT_EQ(next, kMarker);

    for (const cType* type : {eBodyWorldConstraint::Type(), eBodyWorldConstraintConfig::Type(), eSimpleMotor::Type(),
                              eSimpleMotorConfig::Type()}) {
        ASSERT_NE(type->GetNewFunc(), nullptr);
        // Makes each class through its type's factory function; the exact type check would catch a
        // factory registered for another class.
        cBase* made = type->GetNewFunc()(&m_pool, nullptr);
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->IsExactlyA(type));
        delete made;
    }
}

} // namespace
