// The physics world's frame and sub-steps with rigid-body controllers: when it steps, the integration of free
// bodies (free fall, speed and spin limits, bodies in no room), external contacts, the sleep check by islands,
// the per-body actions with their thresholds, and the rigid-body controller's usable rule and activation.

#include "core/objects/cManager.h"
#include "engine/physics/bodies/eBroadphase.h"
#include "engine/physics/bodies/eCollisionPair.h"
#include "engine/physics/constraints/eCollisionConstraint.h"
#include "engine/physics/constraints/eConstraintSolver.h"
#include "engine/physics/constraints/ePhysicsMotorConfig.h"
#include "engine/physics/constraints/eSimulatedMotor.h"
#include "engine/physics/controllers/eRigidBodyController.h"
#include "engine/physics/tests/PhysicsTestSupport.h"
#include "engine/world/scene/eRoomLinkMgr.h"
#include "math/mBox.h"

#include <cmath>
#include <memory>

// A motor that counts its sub-steps, and the configuration that makes it.
class tCountingMotor : public eSimulatedMotor
{
    SNOW_TYPE(tCountingMotor)
public:
    explicit tCountingMotor(cBase* owner) : eSimulatedMotor(owner) {}
    void AssignCopy(const cBase*) override {}
    // Counts calls and applies nothing, so a test can compare m_nApplied with the number of
    // sub-steps the world ran.
    bool Apply(float) override
    {
        ++m_nApplied;
        return true;
    }
    // Keeps the controller it is given, which lets the motor test check that Reset passed the
    // owning controller on.
    void Initialize(ePhysicsMotorConfig* config, eSimulatedController* controller) override
    {
        m_pConfig = config;
        m_pController = controller;
        m_bEnabled = true;
    }
    int m_nApplied = 0;
};

class tCountingMotorConfig : public ePhysicsMotorConfig
{
    SNOW_TYPE(tCountingMotorConfig)
public:
    explicit tCountingMotorConfig(cBase* owner) : ePhysicsMotorConfig(owner) {}
    void AssignCopy(const cBase*) override {}
    // Names the motor type that belongs to this configuration. The motor test relies on it when it
    // casts the motor found after Reset to tCountingMotor.
    const cType* GetInstanceType() const override { return tCountingMotor::Type(); }
};

SNOW_DEFINE_TYPE(tCountingMotor, eSimulatedMotor, 738)
SNOW_DEFINE_TYPE(tCountingMotorConfig, ePhysicsMotorConfig, 737)

namespace {

float Length(const mVec3& v)
{
    return std::sqrt(v.Dot(v));
}

class StepTest : public PhysicsWorldTest
{
protected:
    void SetUp() override
    {
        PhysicsWorldTest::SetUp();
        // The model lies in one room.
        m_link.m_pObject = m_pModel;
        // A ring of one: the link is its own neighbour in both directions, so a walk round the
        // model's links ends after this room. Setting m_pRoomLinks to null is how a test puts the
        // model in no room.
        m_link.m_pPrevInObject = &m_link;
        m_link.m_pNextInObject = &m_link;
        m_pModel->m_pRoomLinks = &m_link;
        // The frame number is static and outlives the world, and some tests set it to chosen
        // values, so it is saved here and put back in TearDown.
        m_savedFrame = ePhysics::s_nPhysicsFrame;
        ePhysics::SetGravity(9.8f);
    }

    void TearDown() override
    {
        // The world's lists point straight at the controllers, so each one leaves the world before
        // it is deleted. A test may already have removed its own, as the turning test does, so
        // RemoveFromWorld has to accept a second call.
        for (int i = 0; i < m_nControllers; ++i) {
            m_controllers[i]->RemoveFromWorld();
            delete m_controllers[i];
            delete m_templates[i];
        }
        // The link is a member of this fixture, so the model must let go of it before the base
        // class tears down.
        m_pModel->m_pRoomLinks = nullptr;
        ePhysics::s_nPhysicsFrame = m_savedFrame;
        PhysicsWorldTest::TearDown();
    }

    // An awake body of its own rigid-body controller, activated, with the given inverse mass and inertia.
    eRigidBodyController* NewSimulated(const mVec3& position, float invMass = 1.0f, float half = 0.5f)
    {
        eRigidBodyState* body = NewBody(position, half);
        // The speed limit is derived from the shape's minimum axis, so it has to be computed
        // before the world steps the body.
        const_cast<eShape*>(body->m_pShape)->ComputeMinAxis();
        auto* tmpl = new (&m_pool) eRigidBodyControllerTemplate(nullptr);
        auto* config = new (&m_pool) eRigidBodyControllerConfig(tmpl);
        config->m_fInvMass = invMass;
        config->m_invInertia.Set(1.0f, 1.0f, 1.0f);
        // One configuration, one state and one body: a controller whose template has two
        // configurations is not usable and would stay inert.
        tmpl->m_configs.SetSize(1);
        tmpl->m_configs[0] = config;
        auto* controller = new (&m_pool) eRigidBodyController(nullptr);
        controller->m_pTemplate = tmpl;
        controller->m_states.SetSize(1, eSimulatedState{});
        controller->m_states[0].m_pBody = body;
        controller->m_states[0].m_pConfig = config;
        // Agrees with slot 0 of m_states, where the body was just stored.
        body->m_nSubObjectIndex = 0;
        // Activation comes after the template, state and body are in place, because an unusable
        // controller is not put on the awake list.
        controller->Activate(nullptr);
        m_templates[m_nControllers] = tmpl;
        m_controllers[m_nControllers++] = controller;
        return controller;
    }

    static eRigidBodyState* Body(eSimulatedController* controller) { return controller->m_states[0].m_pBody; }

    eRoomGeomLink m_link{};
    // A test can make at most eight controllers, the size of both arrays. Each template shares its
    // index with its controller, so TearDown can delete them as a pair.
    eRigidBodyController* m_controllers[8] = {};
    eRigidBodyControllerTemplate* m_templates[8] = {};
    int m_nControllers = 0;
    unsigned short m_savedFrame = 0;
};

TEST_F(StepTest, AFrameStepsOnlyWhenSomethingIsLiveAndTheFrameNumberSkipsZero)
{
    ePhysics::s_nPhysicsFrame = 7;
    m_pWorld->Update(cTimeValue(10));
    EXPECT_EQ(ePhysics::s_nPhysicsFrame, 7) << "nothing live: no sub-step";

    eRigidBodyController* controller = NewSimulated(mVec3(0.0f, 0.0f, 10.0f));
    EXPECT_EQ(m_pWorld->m_pFirstAwake, controller);
    // A frame of no time still runs every sub-step, with h = 0: nothing moves and the body rests.
    m_pWorld->Update(cTimeValue(0));
    // Two sub-steps by default, each advancing the number by one: 7 becomes 8, then 9. Both find
    // the body still, which is why its rest count below is 2.
    EXPECT_EQ(ePhysics::s_nPhysicsFrame, 9);
    EXPECT_EQ(Body(controller)->GetPosition().z, 10.0f);
    EXPECT_EQ(Body(controller)->m_linearVelocity.z, 0.0f);
    EXPECT_EQ(controller->m_states[0].m_nRestCount, 2);

    // The counter has 16 bits, so one more step wraps 65535 to 0, and 0 is skipped in favour of 1.
    // A single sub-step is set because a second one would move the number on to 2.
    ePhysics::s_nPhysicsFrame = 65535;
    m_pWorld->m_nSubSteps = 1;
    m_pWorld->Update(cTimeValue(10));
    EXPECT_EQ(ePhysics::s_nPhysicsFrame, 1);
}

TEST_F(StepTest, FreeFallFollowsTheExplicitIntegration)
{
    eRigidBodyController* controller = NewSimulated(mVec3(1.0f, 2.0f, 100.0f));
    eRigidBodyState* body = Body(controller);
    float v = 0.0f;
    float z = 100.0f;
    // Time values count 600 units to the second: 10 units are 1/60 s, and half of that is a
    // sub-step of 1/120 s. Sixty frames therefore make one second, which gives the final speed of
    // 9.8.
    const float h = 10.0f * (1.0f / 600.0f) / 2.0f;
    for (int frame = 0; frame < 60; ++frame) {
        m_pWorld->Update(cTimeValue(10));
        for (int step = 0; step < 2; ++step) {
            // The velocity is advanced first and the position then uses the new value. The order
            // matters: moving with the old velocity would leave the body about 9.8 / 120 = 0.08
            // higher after one second, far outside the tolerance of 0.001.
            v = v * 1.0f + -9.8f * (1.0f * h);
            z = z + v * h;
        }
        ASSERT_NEAR(body->m_linearVelocity.z, v, 1e-4f);
        ASSERT_NEAR(body->GetPosition().z, z, 1e-3f);
    }
    EXPECT_NEAR(v, -9.8f, 1e-3f);
    EXPECT_EQ(body->GetPosition().x, 1.0f);
    EXPECT_EQ(body->m_angularVelocity.x, 0.0f);
    // A falling body does not count as resting, so the count stays at 0 through all 120 sub-steps.
    EXPECT_EQ(controller->m_states[0].m_nRestCount, 0);
}

TEST_F(StepTest, SpeedAndSpinAreLimitedAndABodyInNoRoomStaysStill)
{
    // Smallest extent 1: minimum axis 0.49; at h = 1/120 the limit is 58.8 per second.
    eRigidBodyController* controller = NewSimulated(mVec3(0.0f, 0.0f, 0.0f));
    // Without gravity the velocity stays along x, so the limit can be read from that one
    // component.
    controller->m_bGravityOff = true;
    eRigidBodyState* body = Body(controller);
    body->m_linearVelocity.Set(100.0f, 0.0f, 0.0f);
    body->m_angularVelocity.Set(0.0f, 0.0f, 100.0f);
    m_pWorld->Update(cTimeValue(10));
    // The limit lets a body travel no more than its minimum axis in one sub-step: 0.49 * 120 =
    // 58.8. Two sub-steps then move it 0.98.
    EXPECT_NEAR(body->m_linearVelocity.x, 58.8f, 1e-3f);
    EXPECT_NEAR(body->GetPosition().x, 2.0f * 58.8f / 120.0f, 1e-4f);
    EXPECT_NEAR(Length(body->m_angularVelocity), 15.0f, 1e-3f);
    // The frame turned about z and stayed a rotation.
    EXPECT_NEAR(body->m_localToWorld.up.z, 1.0f, 1e-5f);
    // At 15 radians per second a sub-step turns the body by 0.125 radians. An explicit step that
    // was not normalised would stretch this axis to about sqrt(1 + 0.125 * 0.125) = 1.0078, which
    // the tolerance would catch.
    EXPECT_NEAR(Length(body->m_localToWorld.right), 1.0f, 1e-5f);

    // From here the model is in no room. The body must lose both velocities and keep its position,
    // and each of the two sub-steps counts as rest.
    m_pModel->m_pRoomLinks = nullptr;
    body->m_linearVelocity.Set(1.0f, 0.0f, 0.0f);
    const mVec3 before = body->GetPosition();
    const int rest = controller->m_states[0].m_nRestCount;
    m_pWorld->Update(cTimeValue(10));
    EXPECT_EQ(body->m_linearVelocity.x, 0.0f);
    EXPECT_EQ(Length(body->m_angularVelocity), 0.0f);
    EXPECT_EQ(body->GetPosition().x, before.x);
    EXPECT_EQ(controller->m_states[0].m_nRestCount, rest + 2);
}

TEST_F(StepTest, ABodyTurnsTheWayItsAngularVelocityPoints)
{
    // Right-handed turns about each body axis: x turns y towards z, y turns z towards x, z turns x towards y.
    const struct
    {
        mVec3 spin;
        int moved;
        int towards;
    } cases[] = {{mVec3(1.0f, 0.0f, 0.0f), 1, 2}, {mVec3(0.0f, 1.0f, 0.0f), 2, 0}, {mVec3(0.0f, 0.0f, 1.0f), 0, 1}};
    for (const auto& c : cases) {
        eRigidBodyController* controller = NewSimulated(mVec3(0.0f, 0.0f, 0.0f));
        controller->m_bGravityOff = true;
        eRigidBodyState* body = Body(controller);
        body->m_angularVelocity = c.spin;
        // 60 units are 0.1 s, run as two sub-steps of 0.05 s.
        m_pWorld->Update(cTimeValue(60));
        // The rows are the body's x, y and z axes in world space, so moved picks an axis and
        // towards picks the component that should grow. For a spin about x this is forward.z, near
        // 0.0998; a turn the wrong way would give the same size with a minus sign.
        const mVec3* rows[3] = {&body->m_localToWorld.right, &body->m_localToWorld.forward, &body->m_localToWorld.up};
        // After 0.1 s at 1 radian per second the axis has turned by about 0.1 radians (two explicit sub-steps).
        EXPECT_NEAR((*rows[c.moved])[c.towards], std::sin(0.1f), 5e-3f);
        // The next case places its body at the same origin, so this one leaves the world first.
        controller->RemoveFromWorld();
    }
}

TEST_F(StepTest, ActionsBelowTheirThresholdsNeitherChangeNorWake)
{
    eRigidBodyController* controller = NewSimulated(mVec3(0.0f, 0.0f, 0.0f));
    eRigidBodyState* body = Body(controller);
    // Sleep is forced so that any action that does get through shows twice: in the cleared flag
    // and in the move to the awake list.
    controller->ForceSleepState(true);
    EXPECT_TRUE(body->HasFlags(eRigidBodyState::kFlagAsleep));
    EXPECT_EQ(m_pWorld->m_pFirstSleeping, controller);
    EXPECT_EQ(m_pWorld->m_pFirstAwake, nullptr);

    const mVec3 zero(0.0f, 0.0f, 0.0f);
    // Zero vectors and components of 0.000009 all lie below the thresholds. The checks that follow
    // also show that nothing was stored on the sleeping body for a later step.
    controller->ApplyImpulse(0, zero, zero);
    controller->ApplyPositionedForce(0, zero, mVec3(0.000009f, 0.0f, 0.0f));
    controller->ApplyPositionedImpulse(0, zero, mVec3(0.0f, 0.000009f, 0.0f));
    controller->ApplyUnembedImpulse(0, zero);
    EXPECT_TRUE(body->HasFlags(eRigidBodyState::kFlagAsleep));
    EXPECT_EQ(controller->m_states[0].m_force.x, 0.0f);
    EXPECT_EQ(body->m_linearVelocity.y, 0.0f);
    // Nothing live: the frame does nothing.
    const unsigned short frame = ePhysics::s_nPhysicsFrame;
    m_pWorld->Update(cTimeValue(10));
    EXPECT_EQ(ePhysics::s_nPhysicsFrame, frame);

    // With an inverse mass of 1 an impulse of 1 gives a velocity of 1. It takes effect in the call
    // itself, without waiting for a sub-step.
    controller->ApplyImpulse(0, mVec3(1.0f, 0.0f, 0.0f), zero);
    EXPECT_FALSE(body->HasFlags(eRigidBodyState::kFlagAsleep));
    EXPECT_EQ(body->m_linearVelocity.x, 1.0f);
    EXPECT_EQ(m_pWorld->m_pFirstAwake, controller);
    EXPECT_EQ(m_pWorld->m_pFirstSleeping, nullptr);

    // A positioned force off the centre turns the body.
    controller->ApplyPositionedForce(0, mVec3(1.0f, 0.0f, 0.0f), mVec3(0.0f, 2.0f, 0.0f));
    // The first vector is the point and the second the force. The force is added whole, and the
    // torque is the cross product of the two: (1, 0, 0) x (0, 2, 0) = (0, 0, 2).
    EXPECT_EQ(controller->m_states[0].m_force.y, 2.0f);
    EXPECT_EQ(controller->m_states[0].m_torque.z, 2.0f);
}

TEST_F(StepTest, ContactsAndSleepingOfControllersWithoutBodies)
{
    eRigidBodyController* controller = NewSimulated(mVec3(0.0f, 0.0f, 0.0f));
    const mVec3 p(0.0f, 0.0f, 0.0f);
    cBase* others[5] = {controller, m_pModel, nullptr, m_templates[0], m_pWorld == nullptr ? nullptr : m_pModel};
    // The other object may be the controller itself, the model, null or a template: each of these
    // four calls adds a contact.
    for (int i = 0; i < 4; ++i) {
        controller->AddContact(p, p, others[i], cHandleT<eSurface>(), i, 1.0f, 1.0f);
    }
    controller->AddContact(p, p, m_pModel, cHandleT<eSurface>(), 9, 1.0f, 1.0f);
    // The fifth call leaves the count at four, and slot 1 still holds index 1 from the loop, not
    // the 9 passed last.
    EXPECT_EQ(controller->m_nContactCount, 4);
    EXPECT_EQ(controller->m_contacts[1].otherIndex, 1);

    // With no states there is no body to be awake, so the controller counts as sleeping and is
    // filed in that list.
    eRigidBodyController empty(nullptr);
    EXPECT_TRUE(empty.IsSleeping());
    m_pWorld->AddToUpdateList(&empty);
    EXPECT_EQ(m_pWorld->m_pFirstSleeping, &empty);
    m_pWorld->RemoveFromUpdateList(&empty);
    // The second removal finds the controller in no list and must do nothing. As a local object it
    // also has to be out of the lists before the test returns.
    m_pWorld->RemoveFromUpdateList(&empty);
    EXPECT_EQ(m_pWorld->m_pFirstSleeping, nullptr);
}

TEST_F(StepTest, ExternalContactsAreMergedByPointAndBoundedByTheTable)
{
    eRigidBodyController* a = NewSimulated(mVec3(0.0f, 0.0f, 0.0f));
    eRigidBodyController* b = NewSimulated(mVec3(0.0f, 0.0f, 1.0f));
    const mVec3 up(0.0f, 0.0f, 1.0f);
    m_pWorld->AddExternalContact(Body(a), Body(b), mVec3(1.0f, 1.0f, 1.0f), up);
    // The same contact reported from the other side: the bodies are swapped and the point is
    // 0.000005 off in x and y. It merges with the first entry, which keeps its body order.
    m_pWorld->AddExternalContact(Body(b), Body(a), mVec3(1.000005f, 0.999995f, 1.0f), up);
    EXPECT_EQ(m_pWorld->m_nExternalContactCount, 1);
    EXPECT_EQ(m_pWorld->m_externalContacts[0].a, Body(a));
    for (int i = 0; i < 100; ++i) {
        m_pWorld->AddExternalContact(Body(a), Body(b), mVec3(static_cast<float>(i) + 5.0f, 0.0f, 0.0f), up);
    }
    EXPECT_EQ(m_pWorld->m_nExternalContactCount, ePhysics::kMaxExternalContacts);
    // Slot 0 holds the merged contact, so slot 63 holds the loop's i = 62, giving x = 62 + 5 = 67.
    // Contacts that arrive at a full table are dropped and do not replace older ones.
    EXPECT_EQ(m_pWorld->m_externalContacts[63].point.x, 67.0f);

    // Without an awake pair the queued contacts are not applied: the solver gets no rows.
    ASSERT_EQ(m_pWorld->m_broadphase.m_pFirstAwakePair, nullptr);
    auto solver = std::make_unique<eConstraintSolver>();
    EXPECT_FALSE(m_pWorld->CheckForCollision(solver.get()));
    EXPECT_EQ(solver->GetRowCount(), 0);
    // Leaving early does not empty the queue.
    EXPECT_EQ(m_pWorld->m_nExternalContactCount, ePhysics::kMaxExternalContacts);
}

// Two simulated bodies joined by a touching pair, and a third that touches only static ground.
class SleepTest : public StepTest
{
protected:
    void SetUp() override
    {
        StepTest::SetUp();
        m_a = NewSimulated(mVec3(0.0f, 0.0f, 0.0f));
        m_b = NewSimulated(mVec3(0.0f, 0.0f, 1.0f));
        m_c = NewSimulated(mVec3(5.0f, 0.0f, 0.0f));
        eRigidBodyState* a = Body(m_a);
        eRigidBodyState* b = Body(m_b);
        // The pair is built by hand. It is its own neighbour in the pair rings of both bodies and
        // is the first pair of each, so a walk from either body reaches the other and the two form
        // one island.
        m_touching.m_pBodyA = a;
        m_touching.m_pBodyB = b;
        m_touching.m_nContactCount = 1;
        m_touching.m_pNextA = m_touching.m_pPrevA = &m_touching;
        m_touching.m_pNextB = m_touching.m_pPrevB = &m_touching;
        a->m_pFirstPair = &m_touching;
        b->m_pFirstPair = &m_touching;
        m_pWorld->m_broadphase.LinkPair(&m_touching);
        // Only body A is set, and the pair is not hung on the body's own pair list, so m_c forms
        // an island by itself.
        m_ground.m_pBodyA = Body(m_c);
        m_ground.m_nContactCount = 1;
        m_pWorld->m_broadphase.LinkPair(&m_ground);
    }

    void TearDown() override
    {
        // The pairs are members of this fixture, so they leave the broadphase, and the bodies drop
        // their pointers to them, before the controllers are removed and deleted.
        m_pWorld->m_broadphase.UnlinkPair(&m_touching);
        m_pWorld->m_broadphase.UnlinkPair(&m_ground);
        Body(m_a)->m_pFirstPair = nullptr;
        Body(m_b)->m_pFirstPair = nullptr;
        StepTest::TearDown();
    }

    eRigidBodyController* m_a = nullptr;
    eRigidBodyController* m_b = nullptr;
    eRigidBodyController* m_c = nullptr;
    eCollisionPair m_touching;
    eCollisionPair m_ground;
};

TEST_F(SleepTest, AnIslandSleepsOnlyWhenEveryMemberRestedFourSubSteps)
{
    // m_a has rested long enough, but m_b, at 3, keeps the whole island awake. m_c, alone at 3,
    // shows that the same threshold of 4 holds for an island of one.
    m_a->m_states[0].m_nRestCount = 10;
    m_b->m_states[0].m_nRestCount = 3;
    m_c->m_states[0].m_nRestCount = 3;
    m_pWorld->CheckForSleeping();
    EXPECT_FALSE(Body(m_a)->HasFlags(eRigidBodyState::kFlagAsleep));
    EXPECT_FALSE(Body(m_b)->HasFlags(eRigidBodyState::kFlagAsleep));
    EXPECT_FALSE(Body(m_c)->HasFlags(eRigidBodyState::kFlagAsleep));
    EXPECT_FALSE(Body(m_a)->HasFlags(eRigidBodyState::kFlagVisited)) << "awake controllers' marks are cleared";

    m_b->m_states[0].m_nRestCount = 4;
    m_c->m_states[0].m_nRestCount = 4;
    m_pWorld->CheckForSleeping();
    for (eRigidBodyController* controller : {m_a, m_b, m_c}) {
        EXPECT_TRUE(Body(controller)->HasFlags(eRigidBodyState::kFlagAsleep));
        EXPECT_TRUE(Body(controller)->HasFlags(eRigidBodyState::kFlagVisited)) << "sleepers keep their mark";
    }
    EXPECT_EQ(m_pWorld->m_pFirstAwake, nullptr);
    EXPECT_NE(m_pWorld->m_pFirstSleeping, nullptr);
    // Both of its bodies now sleep, so the pair has moved to the sleeping ring.
    EXPECT_NE(m_touching.m_nFlags & eCollisionPair::kFlagSleepingRing, 0);

    // Sleeping bodies get their exact bounds back, two a frame.
    for (eRigidBodyController* controller : {m_a, m_b, m_c}) {
        Body(controller)->m_nFlags &= static_cast<unsigned short>(~eRigidBodyState::kFlagExactBounds);
    }
    m_pWorld->ReduceSleepingCullVolumes();
    // Just the number is checked, since the choice of which two of the three come first is left
    // open.
    int exact = 0;
    for (eRigidBodyController* controller : {m_a, m_b, m_c}) {
        exact += Body(controller)->HasFlags(eRigidBodyState::kFlagExactBounds) ? 1 : 0;
    }
    EXPECT_EQ(exact, 2);
}

TEST_F(StepTest, RigidBodyActivationMapsTheConfigurationFlagsAndDeactivationHandsTheBodyBack)
{
    eRigidBodyController* controller = NewSimulated(mVec3(0.0f, 0.0f, 0.0f));
    eRigidBodyState* body = Body(controller);
    controller->Deactivate(nullptr);
    EXPECT_EQ(m_pWorld->m_pFirstAwake, nullptr);
    EXPECT_EQ(body->m_nCollisionMask, 0u);

    auto* config = const_cast<eSimulatedControllerConfig*>(controller->m_states[0].m_pConfig);
    // Activation translates these flags into the body's own: never sleeps becomes never rests,
    // record contacts becomes reports contacts, and reports non-solid keeps its name.
    config->m_nFlags = eSimulatedControllerConfig::kFlagNeverSleeps | eSimulatedControllerConfig::kFlagRecordContacts |
                       eSimulatedControllerConfig::kFlagReportsNonSolid;
    // Leftovers that activation has to deal with: the mask is copied to the body, while the sleep
    // flag, the velocity and the stored force are cleared.
    controller->m_nCollisionMask = 5;
    body->m_nFlags |= eRigidBodyState::kFlagAsleep;
    body->m_linearVelocity.Set(3.0f, 0.0f, 0.0f);
    controller->m_states[0].m_force.Set(1.0f, 1.0f, 1.0f);
    controller->Activate(nullptr);
    EXPECT_FALSE(body->HasFlags(eRigidBodyState::kFlagAsleep));
    EXPECT_TRUE(body->HasFlags(eRigidBodyState::kFlagNeverRests));
    EXPECT_TRUE(body->HasFlags(eRigidBodyState::kFlagReportsContacts));
    EXPECT_TRUE(body->HasFlags(eRigidBodyState::kFlagReportsNonSolid));
    EXPECT_EQ(body->m_nCollisionMask, 5u);
    EXPECT_EQ(body->m_linearVelocity.x, 0.0f);
    EXPECT_EQ(controller->m_states[0].m_force.x, 0.0f);
    // Never resting: the rest count stays 0.
    controller->m_bGravityOff = true;
    // The body is still and free of gravity, so without the never-rests flag these two sub-steps
    // would raise its rest count to 2.
    m_pWorld->Update(cTimeValue(10));
    EXPECT_EQ(controller->m_states[0].m_nRestCount, 0);

    controller->Deactivate(nullptr);
    EXPECT_EQ(body->m_nCollisionMask, 0u);
    EXPECT_FALSE(body->HasFlags(eRigidBodyState::kFlagReportsContacts | eRigidBodyState::kFlagReportsNonSolid));
}

TEST_F(StepTest, AnActivationThatWakesTheBodyMovesItsPairsWithSleepingBodiesToTheAwakeRing)
{
    tSurface surface(nullptr);
    // The surface is registered before handles to it are made. As a local object it is removed
    // again at the end, after the pairs of the bodies that use it.
    ASSERT_TRUE(cManager::Add(&surface));
    eBroadphase& broadphase = m_pWorld->m_broadphase;
    // A box resting asleep, and above it a box whose controller has not run yet: asleep, as every new body is.
    eRigidBodyController* below = NewSimulated(mVec3(0.0f, 0.0f, 0.0f));
    // The boxes have half extents of 0.5, so at a distance of 0.9 they overlap by 0.1.
    eRigidBodyController* above = NewSimulated(mVec3(0.0f, 0.0f, 0.9f));
    above->Deactivate(nullptr);
    for (eRigidBodyController* controller : {below, above}) {
        controller->m_nCollisionMask = 1;
        // Deactivation set the upper body's mask to 0, so both masks are filled in by hand.
        Body(controller)->m_nCollisionMask = 1;
        Body(controller)->m_surface = cHandleT<eSurface>(&surface);
        // Both are bodies of the one test model.
        Body(controller)->m_nSiblingMask = ~0u;
    }
    below->ForceSleepState(true);
    // The flag is set directly because this controller is not active.
    Body(above)->m_nFlags |= eRigidBodyState::kFlagAsleep;
    broadphase.UpdatePairs(Body(above));
    eCollisionPair* pair = broadphase.AddDynamicPair(Body(above), Body(below));
    ASSERT_NE(pair, nullptr);
    ASSERT_EQ(broadphase.m_pFirstSleepingPair, pair);

    // A configuration that never sleeps wakes the body as it activates: the pair must be collided from now on.
    auto* config = const_cast<eSimulatedControllerConfig*>(above->m_states[0].m_pConfig);
    config->m_nFlags = eSimulatedControllerConfig::kFlagNeverSleeps;
    // The wake must also move the pair between the rings. Left in the sleeping ring, it would not
    // be found among the awake pairs although one of its bodies now moves.
    above->Activate(nullptr);
    EXPECT_FALSE(Body(above)->HasFlags(eRigidBodyState::kFlagAsleep));
    EXPECT_EQ(pair->m_nFlags & eCollisionPair::kFlagSleepingRing, 0);
    EXPECT_EQ(broadphase.m_pFirstAwakePair, pair);
    EXPECT_EQ(broadphase.m_pFirstSleepingPair, nullptr);

    for (eRigidBodyController* controller : {below, above}) {
        broadphase.RemovePairs(Body(controller));
    }
    cManager::Remove(&surface);
}

TEST_F(StepTest, AnUnusableRigidBodyIsInert)
{
    eRigidBodyController* controller = NewSimulated(mVec3(0.0f, 0.0f, 0.0f));
    controller->Deactivate(nullptr);
    eRigidBodyState* body = Body(controller);
    mOCS frame = mOCS::Identity();
    // A marker position: if it is still 7 after PostUpdate, the controller did not write to the
    // frame.
    frame.origin.Set(7.0f, 7.0f, 7.0f);
    body->m_localToWorld.origin.Set(1.0f, 2.0f, 3.0f);

    // The usable controller places its model where the body is.
    ASSERT_TRUE(controller->IsUsable());
    mOCS placed = frame;
    controller->PostUpdate(&placed, nullptr);
    EXPECT_EQ(placed.origin.z, 3.0f);

    // A shape with a node index other than 0 makes the controller unusable. The index is put back
    // below so that the configuration rule can be tested by itself.
    const_cast<eShape*>(body->m_pShape)->m_nNodeIndex = 1;
    EXPECT_FALSE(controller->IsUsable());
    placed = frame;
    controller->PostUpdate(&placed, nullptr);
    EXPECT_EQ(placed.origin.z, 7.0f);
    mBox box;
    mVec3 centre(1.0f, 1.0f, 1.0f);
    controller->GetCullAABB(&box, &centre);
    // An inert controller reports an inverted box, with its minimum above its maximum, which
    // encloses nothing, and a centre at the origin.
    EXPECT_GT(box.min.x, box.max.x);
    EXPECT_EQ(centre.x, 0.0f);
    controller->Activate(nullptr);
    EXPECT_EQ(m_pWorld->m_pFirstAwake, nullptr);
    const_cast<eShape*>(body->m_pShape)->m_nNodeIndex = 0;

    // Two configurations: inert too.
    m_templates[0]->m_configs.SetSize(2);
    EXPECT_FALSE(controller->IsUsable());
    m_templates[0]->m_configs.SetSize(1);
    EXPECT_TRUE(controller->IsUsable());
}

TEST_F(StepTest, MotorsRunEverySubStepWhileActiveAndAResetReplacesThemInTheRing)
{
    // The template and controller are locals outside the fixture's arrays, so TearDown does not
    // clean them up. The test itself has to take the controller and its motor out of the world
    // before it ends.
    eRigidBodyControllerTemplate tmpl(nullptr);
    tmpl.m_configs.SetSize(1);
    tmpl.m_configs[0] = new (&m_pool) eRigidBodyControllerConfig(&tmpl);
    tmpl.m_motorConfigs.SetSize(1);
    tmpl.m_motorConfigs[0] = new (&m_pool) tCountingMotorConfig(&tmpl);
    eRigidBodyController controller(nullptr);
    controller.m_pTemplate = &tmpl;
    controller.m_pModel = m_pModel;
    // Reset builds one state for each configuration and one motor for each motor configuration of
    // the template.
    controller.Reset(&m_pool, true);
    ASSERT_EQ(controller.m_states.GetSize(), 1);
    EXPECT_EQ(controller.m_states[0].m_pBody, nullptr) << "the model's mesh has no shape of the name";
    auto* first = dcast<tCountingMotor*>(controller.m_motors[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_pController, &controller);

    // The base version is called by name because the rigid-body override does nothing for a
    // controller without a body.
    controller.eSimulatedController::Activate(m_pModel);
    EXPECT_EQ(m_pWorld->m_pFirstMotor, first);
    EXPECT_EQ(m_pWorld->m_pFirstSleeping, &controller) << "no bodies: filed as sleeping";
    m_pWorld->Update(cTimeValue(10));
    // Once in each of the two sub-steps, although the controller itself is filed as sleeping: the
    // motors are run from their own ring.
    EXPECT_EQ(first->m_nApplied, 2);

    // Replaced motors of an active controller leave the ring; the new ones take their place.
    controller.Reset(&m_pool, true);
    auto* second = dcast<tCountingMotor*>(controller.m_motors[0]);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(m_pWorld->m_pFirstMotor, second);
    // A ring of one, so the replaced motor is no longer linked. The first pointer is not used
    // after the Reset that replaced its motor.
    EXPECT_EQ(second->m_pNext, second);
    m_pWorld->Update(cTimeValue(10));
    EXPECT_EQ(second->m_nApplied, 2);

    // Without its body a rigid-body controller does not deactivate; the simulated part does.
    controller.Deactivate(m_pModel);
    // The override left the motor in the ring, so the base version is again called by name to take
    // out both the motor and the controller.
    EXPECT_EQ(m_pWorld->m_pFirstMotor, second);
    controller.eSimulatedController::Deactivate(m_pModel);
    EXPECT_EQ(m_pWorld->m_pFirstMotor, nullptr);
    EXPECT_EQ(m_pWorld->m_pFirstSleeping, nullptr);
    EXPECT_FALSE(second->IsLinked());
}

} // namespace
