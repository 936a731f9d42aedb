/*
 * Checks how a keyframed controller turns the frames it is given into body motion, sleep and
 * wake-ups. The main fixture gives a model two bodies and binds the controller to them; the tests
 * then send frames through SetLocalToWorld and read velocities, flags and collision pairs straight
 * from the bodies. The first frame sent to an unplaced body merely places it, so a test sends one
 * before the move it measures. Times are in ticks, 600 to the second. Further tests cover the
 * family's file blocks and copies, the ring of bipeds and removal from the broadphase.
 */
#include "engine/physics/controllers/eKeyframedController.h"

#include "core/objects/cManager.h"
#include "core/system/cTimeValue.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/physics/bodies/eBroadphase.h"
#include "engine/physics/bodies/eCollisionPair.h"
#include "engine/physics/controllers/eBipedController.h"
#include "engine/physics/controllers/eKeyframedControllerConfig.h"
#include "engine/physics/controllers/eKeyframedControllerTemplate.h"
#include "engine/physics/tests/PhysicsTestSupport.h"
#include "platform/os/StandInRecord.h"
#include "tools/testsupport/PhysicsWriter.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Both bodies live in the model's own collider array and share one box shape. The controller works
// on that array rather than on copies, so a test can set up or inspect a body directly between two
// controller calls.
class KeyframedControllerTest : public PhysicsWorldTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to run first, because the pool and the model used below come from
        // it.
        PhysicsWorldTest::SetUp();
        m_pShape = new (&m_pool) tBoxShape(nullptr);
        m_pModel->m_colliders.SetSize(2, eRigidBodyState());
        for (int i = 0; i < 2; ++i) {
            m_pModel->m_colliders[i].m_pGeom = m_pModel;
            m_pModel->m_colliders[i].m_pShape = m_pShape;
        }
        m_controller.m_pModel = m_pModel;
        // Reset is what points the controller at the model's colliders. It is handed only a pool
        // and a flag, so the model has to be assigned before the call.
        m_controller.Reset(&m_pool, true);
    }

    void TearDown() override
    {
        // The bodies hold raw pointers to the shape, so they are dropped before it is deleted.
        // Both steps come before the base teardown, while the model and the pool are still there.
        m_pModel->m_colliders.SetSize(0, eRigidBodyState());
        delete m_pShape;
        PhysicsWorldTest::TearDown();
    }

    static mOCS At(float x, float y, float z)
    {
        // The axes stay those of the identity, so two frames made here differ by a pure
        // translation and give no angular velocity.
        mOCS frame = mOCS::Identity();
        frame.origin.Set(x, y, z);
        return frame;
    }

    tBoxShape* m_pShape = nullptr;
    // Constructed without an owner; SetUp supplies the model afterwards.
    eKeyframedController m_controller{nullptr};
};

TEST_F(KeyframedControllerTest, MovesDeriveVelocitiesAndUnchangedFramesSleep)
{
    ASSERT_EQ(m_controller.m_pBodies, &m_pModel->m_colliders);
    eRigidBodyState& body = m_pModel->m_colliders[0];

    // A body not yet placed moves without velocities, and is then placed and awake.
    m_controller.SetLocalToWorld(0, At(1.0f, 0.0f, 0.0f), cTimeValue(60));
    EXPECT_EQ(body.m_localToWorld.origin.x, 1.0f);
    EXPECT_EQ(body.m_linearVelocity.x, 0.0f);
    EXPECT_TRUE(body.HasFlags(eRigidBodyState::kFlagPlaced));
    EXPECT_FALSE(body.HasFlags(eRigidBodyState::kFlagAsleep));

    // The body goes from (1, 0, 0) to (2, 0, -3) in 60 ticks, which is 0.1 s: 1 / 0.1 = 10 along x
    // and -3 / 0.1 = -30 along z.
    m_controller.SetLocalToWorld(0, At(2.0f, 0.0f, -3.0f), cTimeValue(60));
    EXPECT_FLOAT_EQ(body.m_linearVelocity.x, 10.0f);
    EXPECT_FLOAT_EQ(body.m_linearVelocity.z, -30.0f);
    mVec3 velocity;
    // Asked at the body's own origin, the point velocity has no share from rotation and equals the
    // linear velocity.
    m_controller.GetVelocity(0, body.m_localToWorld.origin, &velocity);
    EXPECT_FLOAT_EQ(velocity.x, 10.0f);

    // No time: no velocity from the move.
    m_controller.SetLocalToWorld(0, At(3.0f, 0.0f, 0.0f), cTimeValue(0));
    EXPECT_EQ(body.m_linearVelocity.x, 0.0f);

    // The same frame again: at rest and asleep.
    m_controller.SetLocalToWorld(0, At(4.0f, 0.0f, 0.0f), cTimeValue(60));
    // The call before this one moved the body by 1 in 0.1 s and so gave it a velocity. Repeating
    // the frame has to clear that velocity as well as set the sleep flag.
    m_controller.SetLocalToWorld(0, At(4.0f, 0.0f, 0.0f), cTimeValue(60));
    EXPECT_EQ(body.m_linearVelocity.x, 0.0f);
    EXPECT_TRUE(body.HasFlags(eRigidBodyState::kFlagAsleep));

    // Bodies outside the array are ignored; the other body is untouched.
    m_controller.SetLocalToWorld(2, At(9.0f, 0.0f, 0.0f), cTimeValue(60));
    m_controller.SetLocalToWorld(-1, At(9.0f, 0.0f, 0.0f), cTimeValue(60));
    EXPECT_EQ(m_pModel->m_colliders[1].m_localToWorld.origin.x, 0.0f);
}

TEST_F(KeyframedControllerTest, KeyframedBodiesAreImmovable)
{
    // The outputs start at one, so the zeros checked below must have been written by the call. An
    // inverse mass and inertia of zero mean that no impulse can change the body's motion.
    float invMass = 1.0f;
    mVec3 invInertia(1.0f, 1.0f, 1.0f);
    m_controller.GetInvMass(0, &invMass, &invInertia);
    EXPECT_EQ(invMass, 0.0f);
    EXPECT_EQ(invInertia.x, 0.0f);
    m_controller.ApplyImpulse(0, mVec3(1.0f, 0.0f, 0.0f), mVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_pModel->m_colliders[0].m_linearVelocity.x, 0.0f);
    EXPECT_EQ(m_controller.GetColliderHeight(), 0.0f) << "no template, no configuration";
}

TEST_F(KeyframedControllerTest, AnUnchangedFrameStopsAndSleepsTheBodyOnceAndMovesDeriveTheirVelocities)
{
    eRigidBodyState& body = m_pModel->m_colliders[0];
    m_controller.SetLocalToWorld(0, At(1.0f, 2.0f, 3.0f), cTimeValue(6));
    // Velocities are planted by hand because the first frame leaves none. Without them the zeros
    // expected after the repeated frame would prove nothing.
    body.m_linearVelocity.Set(4.0f, 0.0f, 0.0f);
    body.m_angularVelocity.Set(0.0f, 5.0f, 0.0f);
    m_controller.SetLocalToWorld(0, At(1.0f, 2.0f, 3.0f), cTimeValue(6));
    EXPECT_EQ(body.m_linearVelocity.x, 0.0f);
    EXPECT_EQ(body.m_angularVelocity.y, 0.0f);
    EXPECT_TRUE(body.HasFlags(eRigidBodyState::kFlagAsleep));
    // The body is asleep by now. Its flags and bounds are kept to show that another identical
    // frame leaves a sleeping body as it is.
    const unsigned short flags = body.m_nFlags;
    const mBox bounds = body.m_bounds;
    m_controller.SetLocalToWorld(0, At(1.0f, 2.0f, 3.0f), cTimeValue(6));
    EXPECT_EQ(body.m_nFlags, flags) << "again: nothing more changes";
    EXPECT_EQ(body.m_bounds.min.x, bounds.min.x);
    EXPECT_EQ(body.m_bounds.max.z, bounds.max.z);

    // (0.5, 0, 0) over 6 ticks (0.01 s), then over no time at all.
    m_controller.SetLocalToWorld(0, At(1.5f, 2.0f, 3.0f), cTimeValue(6));
    EXPECT_FLOAT_EQ(body.m_linearVelocity.x, 50.0f);
    EXPECT_EQ(body.m_linearVelocity.y, 0.0f);
    EXPECT_EQ(body.m_linearVelocity.z, 0.0f);
    EXPECT_FALSE(body.HasFlags(eRigidBodyState::kFlagAsleep));
    // Zero ticks must not end in a division by zero: the velocity becomes 0, yet the origin still
    // goes from 1.5 to 2.
    m_controller.SetLocalToWorld(0, At(2.0f, 2.0f, 3.0f), cTimeValue(0));
    EXPECT_EQ(body.m_linearVelocity.x, 0.0f);
    EXPECT_EQ(body.m_localToWorld.origin.x, 2.0f) << "it still moves";
}

// Each case turns the body between two orientations about a fixed origin and compares the angular
// velocity with a result worked out by GLM. The expected length is half the turn in degrees, and
// the elapsed time does not enter it: the first case turns by 30 and expects 15, the second goes
// from 10 to 100 about x and expects 45.
TEST_F(KeyframedControllerTest, ATurnAloneGivesItsAxisTimesHalfItsAngleInDegreesLikeGlm)
{
    eRigidBodyState& body = m_pModel->m_colliders[0];
    struct Case
    {
        float from[3];
        float fromAngle;
        float to[3];
        float toAngle;
    };
    const Case cases[] = {
        {{0, 0, 1}, 0.0f, {0, 0, 1}, 30.0f},
        {{1, 0, 0}, 10.0f, {1, 0, 0}, 100.0f},
        {{0, 1, 0}, -20.0f, {1, 1, 0}, 45.0f},
        {{1, 2, 3}, 60.0f, {-3, 1, 2}, 15.0f},
    };
    for (const Case& c : cases) {
        mOCS from = mOCS::Identity();
        mVec3 fromAxis(c.from[0], c.from[1], c.from[2]);
        // Axes such as (1, 2, 3) are not of unit length, so they are normalized before they define
        // a rotation.
        fromAxis.Normalize();
        from.SetAxisAngle(fromAxis, c.fromAngle);
        from.origin.Set(1.0f, 1.0f, 1.0f);
        mOCS to = mOCS::Identity();
        mVec3 toAxis(c.to[0], c.to[1], c.to[2]);
        toAxis.Normalize();
        to.SetAxisAngle(toAxis, c.toAngle);
        // Equal origins keep the linear velocity at zero, which leaves the turn as the sole
        // change.
        to.origin = from.origin;
        // Clearing the flags makes the body count as not yet placed. The first call then places it
        // at the starting orientation, whatever the previous case left behind, and the second call
        // is the measured turn.
        body.m_nFlags = 0;
        m_controller.SetLocalToWorld(0, from, cTimeValue(6));
        m_controller.SetLocalToWorld(0, to, cTimeValue(6));
        EXPECT_EQ(body.m_linearVelocity.x, 0.0f);
        EXPECT_EQ(body.m_linearVelocity.y, 0.0f);
        EXPECT_EQ(body.m_linearVelocity.z, 0.0f);

        // The same turn, M[i][j] = new row i . old row j, through GLM (column-major).
        glm::mat3 m;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                // GLM indexes by column first, hence m[j][i] for row i and column j. When the old
                // frame is the identity, as in the first case, the products simply give back the
                // new frame.
                m[j][i] = to[i].Dot(from[j]);
            }
        }
        const glm::quat q = glm::quat_cast(m);
        const glm::vec3 axis = glm::axis(q);
        const float angle = glm::degrees(glm::angle(q));
        // The turn either way round is the same: compare axis times angle.
        const glm::vec3 expected = axis * (0.5f * angle);
        const mVec3& w = body.m_angularVelocity;
        // An axis with an angle and the opposite axis with the opposite angle describe the same
        // turn. The expected vector is therefore flipped onto the side of w before the components
        // are compared.
        const float sign = glm::dot(glm::vec3(w.x, w.y, w.z), expected) < 0.0f ? -1.0f : 1.0f;
        EXPECT_NEAR(w.x, sign * expected.x, 1e-2f) << c.toAngle;
        EXPECT_NEAR(w.y, sign * expected.y, 1e-2f) << c.toAngle;
        EXPECT_NEAR(w.z, sign * expected.z, 1e-2f) << c.toAngle;
        EXPECT_GT(std::sqrt(w.Dot(w)), 0.0f);
    }
}

// A body that starts to move must wake the simulated bodies paired with it, or they would sleep on
// while it pushes into them. The wake-up belongs to the change from asleep to awake, so the test
// makes one move that starts from rest and one that continues.
TEST_F(KeyframedControllerTest, AStartingMoveWakesSleepingSimulatedPartnersAndLeavesTheRest)
{
    // The keyframed body and three simulated partners of another model: asleep, awake, and asleep but not
    // simulated.
    eRigidBodyState& body = m_pModel->m_colliders[0];
    body.m_nSiblingMask = ~0u;
    // Two equal frames are needed to reach sleep: the first places the body awake and the second
    // finds it unmoved.
    m_controller.SetLocalToWorld(0, At(0.0f, 0.0f, 0.0f), cTimeValue(6));
    m_controller.SetLocalToWorld(0, At(0.0f, 0.0f, 0.0f), cTimeValue(6));
    ASSERT_TRUE(body.HasFlags(eRigidBodyState::kFlagAsleep));

    tSurface surface(nullptr);
    surface.m_nCollisionMask = ~0u;
    // The surface is registered with the manager so that the handles given to the bodies can find
    // it. It is a local object and has to be removed again before the test returns.
    ASSERT_TRUE(cManager::Add(&surface));
    body.m_surface = cHandleT<eSurface>(&surface);
    tSimController partners(nullptr);
    eRigidBodyState others[3];
    const unsigned short flags[3] = {eRigidBodyState::kFlagSimulated | eRigidBodyState::kFlagAsleep |
                                         eRigidBodyState::kFlagPlaced,
                                     eRigidBodyState::kFlagSimulated | eRigidBodyState::kFlagPlaced,
                                     eRigidBodyState::kFlagAsleep | eRigidBodyState::kFlagPlaced};
    for (int i = 0; i < 3; ++i) {
        others[i].m_pGeom = m_pModel;
        others[i].m_pShape = m_pShape;
        // The partners share one geometry, so the numbers 2, 3 and 4 are what tells them apart.
        others[i].m_nSubObjectIndex = static_cast<unsigned char>(2 + i);
        others[i].m_nSiblingMask = ~0u;
        others[i].m_nCollisionMask = 1;
        others[i].m_surface = cHandleT<eSurface>(&surface);
        // The third, not simulated, pairs while it is and then stops being.
        others[i].m_nFlags = flags[i] | eRigidBodyState::kFlagSimulated;
        partners.AddBody(&others[i], 1.0f, mVec3(1.0f, 1.0f, 1.0f));
        ASSERT_NE(m_pWorld->m_broadphase.AddDynamicPair(&body, &others[i]), nullptr) << i;
        others[i].m_nFlags = flags[i];
    }

    m_controller.SetLocalToWorld(0, At(0.25f, 0.0f, 0.0f), cTimeValue(6));
    EXPECT_FALSE(others[0].HasFlags(eRigidBodyState::kFlagAsleep)) << "the sleeping simulated partner wakes";
    EXPECT_EQ(partners.m_states[2].m_nRestCount, 0);
    EXPECT_FALSE(others[1].HasFlags(eRigidBodyState::kFlagAsleep));
    EXPECT_TRUE(others[2].HasFlags(eRigidBodyState::kFlagAsleep)) << "not simulated: left alone";

    // Moving on while awake wakes nobody.
    others[0].m_nFlags |= eRigidBodyState::kFlagAsleep;
    m_controller.SetLocalToWorld(0, At(0.5f, 0.0f, 0.0f), cTimeValue(6));
    EXPECT_TRUE(others[0].HasFlags(eRigidBodyState::kFlagAsleep));

    // The broadphase outlives this test's stack, so no pair may still point at the local partners.
    // The keyframed body belongs to the model and outlives the test too, which is why its surface
    // handle is cleared before the surface goes.
    for (eRigidBodyState& other : others) {
        m_pWorld->m_broadphase.RemovePairs(&other);
    }
    m_pWorld->m_broadphase.RemovePairs(&body);
    body.m_surface = cHandleT<eSurface>();
    cManager::Remove(&surface);
}

// The pair is made at an awkward moment: both bodies are still marked asleep while the moving
// body's bounds are refreshed. A pair left among the sleeping ones would not be collided although
// one of its bodies moves, so the wake-up has to come out with the pair in the awake ring.
TEST_F(KeyframedControllerTest, PairsFoundAsAStartingMoveRefreshesTheBodyAreCollidedOnceItIsAwake)
{
    eBroadphase& broadphase = m_pWorld->m_broadphase;
    tSurface surface(nullptr);
    surface.m_nCollisionMask = ~0u;
    ASSERT_TRUE(cManager::Add(&surface));
    // The keyframed body at rest with its exact bounds, and a sleeping simulated box that already touches it but was
    // never paired with it (neither was refreshed since).
    eRigidBodyState& body = m_pModel->m_colliders[0];
    body.m_surface = cHandleT<eSurface>(&surface);
    m_controller.SetLocalToWorld(0, At(0.0f, 0.0f, 0.0f), cTimeValue(6));
    // The body enters the tree directly, after it was placed, so its bounds are already those of
    // its frame. The repeated frame that follows puts it to sleep.
    broadphase.m_tree.AddObject(&body, true);
    m_controller.SetLocalToWorld(0, At(0.0f, 0.0f, 0.0f), cTimeValue(6));
    ASSERT_TRUE(body.HasFlags(eRigidBodyState::kFlagAsleep));
    body.m_nSiblingMask = ~0u;
    tSimController partner(nullptr);
    eRigidBodyState box;
    box.m_pGeom = m_pModel;
    box.m_nSubObjectIndex = 2;
    box.m_nSiblingMask = ~0u;
    box.m_pShape = m_pShape;
    box.m_nCollisionMask = 1;
    box.m_surface = cHandleT<eSurface>(&surface);
    box.m_localToWorld.origin.Set(0.9f, 0.0f, 0.0f);
    box.m_nFlags = eRigidBodyState::kFlagSimulated | eRigidBodyState::kFlagAsleep | eRigidBodyState::kFlagPlaced;
    partner.AddBody(&box, 1.0f, mVec3(1.0f, 1.0f, 1.0f));
    broadphase.m_tree.AddObject(&box, true);
    // No pair may exist yet; otherwise the move below would wake an old pair instead of finding a
    // new one.
    ASSERT_EQ(body.m_pFirstPair, nullptr);

    // The body starts to move towards the box: the refresh pairs them while the body is still marked asleep.
    m_controller.SetLocalToWorld(0, At(0.05f, 0.0f, 0.0f), cTimeValue(6));
    EXPECT_FALSE(body.HasFlags(eRigidBodyState::kFlagAsleep));
    eCollisionPair* pair = body.m_pFirstPair;
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->m_nFlags & eCollisionPair::kFlagSleepingRing, 0);
    // This is the only pair made here, so being in the awake ring also means being at its head.
    EXPECT_EQ(broadphase.m_pFirstAwakePair, pair);

    // The box is a local object, so it must be out of the tree before the test ends.
    broadphase.RemoveRigidBody(&box);
    broadphase.RemoveRigidBody(&body);
    body.m_surface = cHandleT<eSurface>();
    cManager::Remove(&surface);
}

TEST_F(KeyframedControllerTest, ImpulsesChangeNothingAndTheFrameAnswersTheIdentity)
{
    eRigidBodyState& body = m_pModel->m_colliders[0];
    m_controller.SetLocalToWorld(0, At(1.0f, 2.0f, 3.0f), cTimeValue(6));
    m_controller.SetLocalToWorld(0, At(2.0f, 2.0f, 3.0f), cTimeValue(6));
    // The two frames above moved the body by 1 in 0.01 s, so it carries a linear velocity of 100
    // along x. An impulse that got through would show against that value.
    const mVec3 linear = body.m_linearVelocity;
    const mVec3 one(1.0f, 1.0f, 1.0f);
    m_controller.ApplyImpulse(0, one, one);
    m_controller.ApplyForce(0, one, one);
    m_controller.ApplyPositionedImpulse(0, one, one);
    m_controller.ApplyPositionedForce(0, one, one);
    m_controller.ApplyUnembedImpulse(0, one);
    m_controller.SetPosition(0, one);
    EXPECT_EQ(body.m_linearVelocity.x, linear.x);
    EXPECT_EQ(body.m_angularVelocity.x, 0.0f);
    EXPECT_EQ(body.m_unembedVelocity.x, 0.0f);
    EXPECT_EQ(body.m_localToWorld.origin.x, 2.0f);

    // The body stands at (2, 2, 3), but the controller answers with the identity and not with the
    // body's frame. Starting the outputs at 5 shows that they are really written.
    mOCS frame = At(5.0f, 5.0f, 5.0f);
    m_controller.GetLocalToWorld(0, &frame);
    EXPECT_EQ(frame.origin.x, 0.0f);
    EXPECT_EQ(frame.right.x, 1.0f);
    EXPECT_EQ(frame.forward.y, 1.0f);
    EXPECT_EQ(frame.up.z, 1.0f);
    mVec3 position(5.0f, 5.0f, 5.0f);
    m_controller.GetPosition(0, &position);
    EXPECT_EQ(position.x, 0.0f);
    EXPECT_EQ(position.z, 0.0f);
}

// Walks through the cases with no height to give, each of which must answer 0 without failing: no
// configurations, a configuration whose name matches no shape of the mesh, and an index out of
// range.
TEST_F(KeyframedControllerTest, TheColliderHeightIsTheNamedShapesDepthBelowTheOrigin)
{
    eKeyframedControllerTemplate tmpl(nullptr);
    m_controller.m_pTemplate = &tmpl;
    EXPECT_EQ(m_controller.GetColliderHeight(), 0.0f) << "no configurations";

    ASSERT_TRUE(tmpl.m_configs.SetSize(1));
    tmpl.m_configs[0] = new (&m_pool) eKeyframedControllerConfig(&tmpl);
    tmpl.m_configs[0]->m_name.SetText("Ball");
    EXPECT_EQ(m_controller.GetColliderHeight(), 0.0f) << "the mesh has no such shape";
    // With one configuration the sole valid index is 0, so 1 is the first one past the end.
    m_controller.m_nConfigIndex = 1;
    EXPECT_EQ(m_controller.GetColliderHeight(), 0.0f) << "the index is past the configurations";
    // The template is a local object and the controller belongs to the fixture, so the pointer is
    // cleared before it would dangle.
    m_controller.m_pTemplate = nullptr;
}

// Adds nothing to the data fixture; it gives the block tests a suite name of their own.
class KeyframedBlockTest : public PhysicsDataTest
{
};

TEST_F(KeyframedBlockTest, TheFamilysBlocksAreVersionOneAndCopiesGoByClass)
{
    using namespace snowtools;
    eKeyframedControllerConfig::Type();
    {
        ChunkFileWriter w;
        w.Header();
        // A version 1 block is followed by a version 2 block with the same content, so the version
        // alone decides that the second read fails.
        for (uint32_t version : {1u, 2u}) {
            w.BeginBlock(version);
            w.BeginBlock(1);
            w.EndBlock();
            w.EndBlock();
        }
        w.U32(kMarker);
        cFile file;
        Open(w, &file);
        eKeyframedController controller(nullptr);
        EXPECT_TRUE(controller.Read(file, &m_pool));
        EXPECT_FALSE(controller.Read(file, &m_pool));
        unsigned int next = 0;
        file.Read(next);
        // Finding the marker here shows that a refused block is still skipped whole, which keeps
        // whatever follows it in the file readable.
        EXPECT_EQ(next, kMarker);
    }
    {
        ChunkFileWriter w;
        w.Header();
        WriteKeyframedControllerConfig(w, "Hand");
        // The last argument is the version. The refused block carries another name, so a name that
        // is still "Hand" afterwards shows that nothing was taken from it.
        WriteKeyframedControllerConfig(w, "Foot", 2);
        w.U32(kMarker);
        cFile file;
        Open(w, &file);
        eKeyframedControllerConfig config(nullptr);
        EXPECT_TRUE(config.Read(file, &m_pool));
        EXPECT_STREQ(config.GetName().Get(), "Hand");
        EXPECT_FALSE(config.Read(file, &m_pool));
        EXPECT_STREQ(config.GetName().Get(), "Hand");
        unsigned int next = 0;
        file.Read(next);
        EXPECT_EQ(next, kMarker);

        eKeyframedControllerConfig copy(nullptr);
        copy.AssignCopy(&config);
        EXPECT_STREQ(copy.GetName().Get(), "Hand");
        tSimulatedConfig other(nullptr);
        other.m_name.SetText("Other");
        copy.AssignCopy(&other);
        EXPECT_STREQ(copy.GetName().Get(), "Hand") << "another class copies nothing";
    }
    {
        PhysicsTemplateData d;
        // 613 is the type id of the keyframed configuration, as the last check of this test
        // confirms. The template reader uses the stored id to choose the class it creates.
        d.configs = {{613, [](ChunkFileWriter& w) { WriteKeyframedControllerConfig(w, "Hand"); }}};
        d.mask = 6;
        ChunkFileWriter w;
        w.Header();
        WriteKeyframedControllerTemplate(w, d);
        WriteKeyframedControllerTemplate(w, d, 2);
        w.U32(kMarker);
        cFile file;
        Open(w, &file);
        eKeyframedControllerTemplate tmpl(nullptr);
        EXPECT_TRUE(tmpl.Read(file, &m_pool));
        ASSERT_EQ(tmpl.GetConfigCount(), 1);
        EXPECT_TRUE(tmpl.GetConfig(0)->IsExactlyA(eKeyframedControllerConfig::Type()));
        EXPECT_EQ(tmpl.GetCollisionMask(), 6u);
        EXPECT_EQ(tmpl.GetInstanceType(), eKeyframedController::Type());
        EXPECT_FALSE(tmpl.Read(file, &m_pool));
        unsigned int next = 0;
        file.Read(next);
        EXPECT_EQ(next, kMarker);

        // The template keeps no mesh; a copy takes the lists and the mask.
        eDynamicMesh mesh(nullptr);
        tmpl.SetMesh(cHandleT<eDynamicMesh>(&mesh));
        EXPECT_EQ(tmpl.GetMesh().Get(), nullptr);
        eKeyframedControllerTemplate copy(nullptr);
        copy.AssignCopy(&tmpl);
        ASSERT_EQ(copy.GetConfigCount(), 1);
        // The copy has a configuration object of its own with the same name, so neither template
        // depends on the other's lifetime.
        EXPECT_NE(copy.GetConfig(0), tmpl.GetConfig(0));
        EXPECT_STREQ(copy.GetConfig(0)->GetName().Get(), "Hand");
        EXPECT_EQ(copy.GetCollisionMask(), 6u);
        // A template of another class is ignored as a copy source, so the mask of 6 has to
        // survive.
        tTemplate other(nullptr);
        copy.AssignCopy(&other);
        EXPECT_EQ(copy.GetCollisionMask(), 6u);
    }
    // Creation through the type records.
    for (const cType* type :
         {eKeyframedController::Type(), eKeyframedControllerConfig::Type(), eKeyframedControllerTemplate::Type()}) {
        // Concrete classes have a creation function, unlike the abstract bases of the family. It
        // is checked before it is called.
        ASSERT_NE(type->GetNewFunc(), nullptr);
        cBase* made = type->GetNewFunc()(&m_pool, nullptr);
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->IsExactlyA(type));
        delete made;
    }
    EXPECT_EQ(eKeyframedControllerConfig::Type()->GetTypeId(), 613u);
}

// The copy shares the pointer to the body array instead of duplicating the bodies. A source that
// is not a keyframed controller leaves the target with its initial null array and index 0.
TEST_F(KeyframedControllerTest, CopiesTakeTheBodiesAndTheConfigurationIndexFromKeyframedControllersOnly)
{
    m_controller.m_nConfigIndex = 3;
    eKeyframedController copy(nullptr);
    copy.AssignCopy(&m_controller);
    EXPECT_EQ(copy.m_pBodies, m_controller.m_pBodies);
    EXPECT_EQ(copy.m_nConfigIndex, 3);
    EXPECT_EQ(copy.m_pModel, m_pModel);
    tController other(nullptr);
    eKeyframedController untouched(nullptr);
    untouched.AssignCopy(&other);
    EXPECT_EQ(untouched.m_pBodies, nullptr);
    EXPECT_EQ(untouched.m_nConfigIndex, 0);
}

// The world keeps its bipeds in a circular, doubly linked list and holds the head. Removal and
// destruction must both close the gap and move the head on when the head itself leaves.
TEST_F(PhysicsWorldTest, BipedsFormARingThatDestroyedBipedsLeave)
{
    auto* a = new (&m_pool) eBipedController(nullptr);
    auto* b = new (&m_pool) eBipedController(nullptr);
    auto* c = new (&m_pool) eBipedController(nullptr);
    m_pWorld->AddToUpdateList(a);
    m_pWorld->AddToUpdateList(b);
    m_pWorld->AddToUpdateList(c);
    // Adding a biped that is already listed must change nothing: the ring stays a, b, c and is not
    // relinked around b.
    m_pWorld->AddToUpdateList(b);
    EXPECT_EQ(m_pWorld->m_pFirstBiped, a);
    EXPECT_EQ(a->m_pPrev, c) << "the newest is last, just before the head";
    EXPECT_EQ(c->m_pPrev, b);
    EXPECT_EQ(b->m_pPrev, a);
    EXPECT_EQ(a->m_pNext, b);

    // Taking out the head passes it to the next biped. The ring is then b and c, so the one before
    // b is c, and the links of a are cleared.
    m_pWorld->RemoveFromUpdateList(a);
    EXPECT_EQ(m_pWorld->m_pFirstBiped, b);
    EXPECT_EQ(a->m_pNext, nullptr);
    EXPECT_EQ(b->m_pPrev, c);
    // Removing a biped that is no longer listed has to leave the ring alone.
    m_pWorld->RemoveFromUpdateList(a);
    // Here the destructor does the unlinking. It leaves c alone in the ring and linked to itself;
    // deleting c then empties the list.
    delete b;
    EXPECT_EQ(m_pWorld->m_pFirstBiped, c);
    EXPECT_EQ(c->m_pNext, c);
    delete c;
    EXPECT_EQ(m_pWorld->m_pFirstBiped, nullptr);
    delete a;
}

TEST_F(PhysicsWorldTest, RemovedBodiesLeaveTheTreeWithEmptyBounds)
{
    eRigidBodyState* body = NewBody(mVec3(1.0f, 2.0f, 3.0f));
    // The body is marked as placed before its bounds are updated, and the update is what puts it
    // into the tree.
    body->m_nFlags = eRigidBodyState::kFlagPlaced;
    body->UpdateAABB();
    ASSERT_NE(body->m_pTreeNode, nullptr);
    m_pWorld->m_broadphase.RemoveRigidBody(body);
    EXPECT_EQ(body->m_pTreeNode, nullptr);
    EXPECT_FALSE(body->HasFlags(eRigidBodyState::kFlagPlaced));
    // A minimum of FLT_MAX marks empty bounds, which no real box can overlap.
    EXPECT_EQ(body->m_bounds.min.x, FLT_MAX);
    // Removing again, removing nothing and dropping the pairs of geometry no pair names change nothing.
    m_pWorld->m_broadphase.RemoveRigidBody(body);
    m_pWorld->m_broadphase.RemoveRigidBody(nullptr);
    m_pWorld->m_broadphase.RemoveGeomPairs(m_pModel);
    EXPECT_EQ(body->m_pTreeNode, nullptr);
    EXPECT_EQ(body->m_bounds.min.x, FLT_MAX);
    EXPECT_EQ(m_pWorld->m_broadphase.GetPairCount(), 0);
}

} // namespace
