#include "engine/physics/eKeyframedController.h"

#include "core/system/cTimeValue.h"
#include "engine/physics/eBipedController.h"
#include "engine/physics/tests/PhysicsTestSupport.h"
#include "platform/os/StandInRecord.h"

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

namespace {

class KeyframedControllerTest : public PhysicsWorldTest
{
protected:
    void SetUp() override
    {
        PhysicsWorldTest::SetUp();
        m_pShape = new (&m_pool) tBoxShape(nullptr);
        m_pModel->m_colliders.SetSize(2, eRigidBodyState());
        for (int i = 0; i < 2; ++i) {
            m_pModel->m_colliders[i].m_pGeom = m_pModel;
            m_pModel->m_colliders[i].m_pShape = m_pShape;
        }
        m_controller.m_pModel = m_pModel;
        m_controller.Reset(&m_pool, true);
    }

    void TearDown() override
    {
        m_pModel->m_colliders.SetSize(0, eRigidBodyState());
        delete m_pShape;
        PhysicsWorldTest::TearDown();
    }

    static mOCS At(float x, float y, float z)
    {
        mOCS frame = mOCS::Identity();
        frame.origin.Set(x, y, z);
        return frame;
    }

    tBoxShape* m_pShape = nullptr;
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

    m_controller.SetLocalToWorld(0, At(2.0f, 0.0f, -3.0f), cTimeValue(60));
    EXPECT_FLOAT_EQ(body.m_linearVelocity.x, 10.0f);
    EXPECT_FLOAT_EQ(body.m_linearVelocity.z, -30.0f);
    mVec3 velocity;
    m_controller.GetVelocity(0, body.m_localToWorld.origin, &velocity);
    EXPECT_FLOAT_EQ(velocity.x, 10.0f);

    // No time: no velocity from the move.
    m_controller.SetLocalToWorld(0, At(3.0f, 0.0f, 0.0f), cTimeValue(0));
    EXPECT_EQ(body.m_linearVelocity.x, 0.0f);

    // The same frame again: at rest and asleep.
    m_controller.SetLocalToWorld(0, At(4.0f, 0.0f, 0.0f), cTimeValue(60));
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
    float invMass = 1.0f;
    mVec3 invInertia(1.0f, 1.0f, 1.0f);
    m_controller.GetInvMass(0, &invMass, &invInertia);
    EXPECT_EQ(invMass, 0.0f);
    EXPECT_EQ(invInertia.x, 0.0f);
    m_controller.ApplyImpulse(0, mVec3(1.0f, 0.0f, 0.0f), mVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_pModel->m_colliders[0].m_linearVelocity.x, 0.0f);
    EXPECT_EQ(m_controller.GetColliderHeight(), 0.0f) << "no template, no configuration";
}

TEST_F(PhysicsWorldTest, BipedsFormARingThatDestroyedBipedsLeave)
{
    auto* a = new (&m_pool) eBipedController(nullptr);
    auto* b = new (&m_pool) eBipedController(nullptr);
    auto* c = new (&m_pool) eBipedController(nullptr);
    m_pWorld->AddToUpdateList(a);
    m_pWorld->AddToUpdateList(b);
    m_pWorld->AddToUpdateList(c);
    m_pWorld->AddToUpdateList(b);
    EXPECT_EQ(m_pWorld->m_pFirstBiped, a);
    EXPECT_EQ(a->m_pPrev, c) << "the newest is last, just before the head";
    EXPECT_EQ(c->m_pPrev, b);
    EXPECT_EQ(b->m_pPrev, a);
    EXPECT_EQ(a->m_pNext, b);

    m_pWorld->RemoveFromUpdateList(a);
    EXPECT_EQ(m_pWorld->m_pFirstBiped, b);
    EXPECT_EQ(a->m_pNext, nullptr);
    EXPECT_EQ(b->m_pPrev, c);
    m_pWorld->RemoveFromUpdateList(a);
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
    body->m_nFlags = eRigidBodyState::kFlagPlaced;
    body->UpdateAABB();
    ASSERT_NE(body->m_pTreeNode, nullptr);
    m_pWorld->m_broadphase.RemoveRigidBody(body);
    EXPECT_EQ(body->m_pTreeNode, nullptr);
    EXPECT_FALSE(body->HasFlags(eRigidBodyState::kFlagPlaced));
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
