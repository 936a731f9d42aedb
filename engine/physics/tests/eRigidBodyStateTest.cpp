// Rigid-body state: a fresh body, its bounds (margin, sweep along the velocity, exact while asleep), Update's
// early return and refresh, and the refiling of its pairs between the broadphase's rings.

#include "engine/physics/bodies/eCollisionPair.h"
#include "engine/physics/tests/PhysicsTestSupport.h"

#include <cfloat>

namespace {

TEST(eRigidBodyState, AFreshBodyIsAsleepWithAnEmptyBoxAndNothingAttached)
{
    const eRigidBodyState body;
    for (int row = 0; row < 3; ++row) {
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_EQ(body.m_localToWorld[row][axis], row == axis ? 1.0f : 0.0f);
        }
    }
    EXPECT_EQ(body.GetPosition().x, 0.0f);
    EXPECT_EQ(body.m_linearVelocity.x, 0.0f);
    EXPECT_EQ(body.m_angularVelocity.y, 0.0f);
    EXPECT_EQ(body.m_unembedVelocity.z, 0.0f);
    EXPECT_TRUE(body.m_bounds.IsEmpty());
    EXPECT_EQ(body.m_bounds.min.x, FLT_MAX);
    EXPECT_EQ(body.m_bounds.max.z, -FLT_MAX);
    EXPECT_EQ(body.m_nFlags, eRigidBodyState::kFlagAsleep);
    EXPECT_EQ(body.m_pGeom, nullptr);
    EXPECT_EQ(body.m_pController, nullptr);
    EXPECT_EQ(body.m_pFirstPair, nullptr);
    EXPECT_TRUE(body.m_surface.IsNull());
    EXPECT_EQ(body.m_pShape, nullptr);
    EXPECT_EQ(body.m_nCollisionMask, 0u);
    EXPECT_EQ(body.m_nSiblingMask, 0u);
    EXPECT_EQ(body.m_pTreeNode, nullptr);
    EXPECT_EQ(body.m_pNextInNode, nullptr);
}

TEST(eRigidBodyState, BoundsAreEnlargedAndSweptAheadWhileAwakeAndExactAsleep)
{
    tBoxShape shape(nullptr);
    shape.m_half.Set(1.0f, 1.0f, 1.0f);
    const struct
    {
        bool asleep;
        mVec3 velocity;
        float minX, maxX, minY, maxY;
    } cases[] = {
        // At rest: the shape's box with 0.1 all round.
        {false, mVec3(0, 0, 0), -1.1f, 1.1f, -1.1f, 1.1f},
        // A tenth of a second ahead...
        {false, mVec3(2, 0, 0), -1.1f, 1.1f + 0.2f, -1.1f, 1.1f},
        // ...but never more than 0.5.
        {false, mVec3(10, 0, 0), -1.1f, 1.1f + 0.5f, -1.1f, 1.1f},
        {false, mVec3(0, -3, 0), -1.1f, 1.1f, -1.1f - 0.3f, 1.1f},
        // Asleep: the shape's own box, whatever the velocity.
        {true, mVec3(10, 0, 0), -1.0f, 1.0f, -1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.asleep << " " << c.velocity.x << " " << c.velocity.y);
        eRigidBodyState body;
        body.m_pShape = &shape;
        body.m_nFlags = c.asleep ? eRigidBodyState::kFlagAsleep : eRigidBodyState::kFlagExactBounds;
        body.m_linearVelocity = c.velocity;
        body.UpdateAABB();
        EXPECT_EQ(body.HasFlags(eRigidBodyState::kFlagExactBounds), c.asleep);
        EXPECT_FLOAT_EQ(body.m_bounds.min.x, c.minX);
        EXPECT_FLOAT_EQ(body.m_bounds.max.x, c.maxX);
        EXPECT_FLOAT_EQ(body.m_bounds.min.y, c.minY);
        EXPECT_FLOAT_EQ(body.m_bounds.max.y, c.maxY);
        EXPECT_FLOAT_EQ(body.m_bounds.min.z, c.asleep ? -1.0f : -1.1f);
        EXPECT_FLOAT_EQ(body.m_bounds.max.z, c.asleep ? 1.0f : 1.1f);
    }
}

using RigidBodyWorldTest = PhysicsWorldTest;

TEST_F(RigidBodyWorldTest, UpdateReturnsEarlyWhileTheShapeStaysInsideTheEnlargedBounds)
{
    eRigidBodyState* body = NewBody(mVec3(0, 0, 0));
    eRigidBodyState* other = NewBody(mVec3(0, 0, 5));
    // A pair on the body's ring stays where it is.
    eCollisionPair pair;
    pair.m_pBodyA = body;
    pair.m_pBodyB = other;
    pair.m_pNextA = pair.m_pPrevA = pair.m_pNextB = pair.m_pPrevB = &pair;
    body->m_pFirstPair = other->m_pFirstPair = &pair;
    eBroadphase& broadphase = m_pWorld->m_broadphase;
    broadphase.LinkPair(&pair);
    ASSERT_EQ(broadphase.m_pFirstAwakePair, &pair);

    ASSERT_NE(body->m_pTreeNode, nullptr);
    const mBox before = body->m_bounds;
    EXPECT_FLOAT_EQ(before.max.x, 0.6f);
    auto* node = body->m_pTreeNode;
    // Moved less than the margin: nothing changes but the placed flag.
    body->m_localToWorld.origin.Set(0.09f, -0.05f, 0.0f);
    body->Update();
    EXPECT_TRUE(body->HasFlags(eRigidBodyState::kFlagPlaced));
    EXPECT_EQ(body->m_bounds.max.x, before.max.x);
    EXPECT_EQ(body->m_bounds.min.y, before.min.y);
    EXPECT_EQ(body->m_pTreeNode, node);
    EXPECT_EQ(broadphase.m_pFirstAwakePair, &pair);
    EXPECT_EQ(body->m_pFirstPair, &pair);

    // Out of the box: the bounds follow the shape.
    body->m_localToWorld.origin.Set(0.2f, 0.0f, 0.0f);
    body->Update();
    EXPECT_FLOAT_EQ(body->m_bounds.max.x, 0.8f);
    EXPECT_EQ(body->m_pTreeNode, node);
    mBox extents;
    node->GetExtents(&extents);
    EXPECT_GE(extents.max.x, body->m_bounds.max.x);

    // An asleep body always refreshes, to its exact box.
    body->m_nFlags |= eRigidBodyState::kFlagAsleep;
    body->ReduceVolume();
    EXPECT_TRUE(body->HasFlags(eRigidBodyState::kFlagExactBounds));
    EXPECT_FLOAT_EQ(body->m_bounds.max.x, 0.7f);
    broadphase.UnlinkPair(&pair);
    EXPECT_EQ(broadphase.m_pFirstAwakePair, nullptr);
}

TEST_F(RigidBodyWorldTest, UpdateDoesNothingOutsideAWorldAndOnlyPlacesABodyOutsideTheTree)
{
    eRigidBodyState body;
    tBoxShape shape(nullptr);
    body.m_pShape = &shape;
    body.m_nFlags = 0;
    body.Update();
    EXPECT_EQ(body.m_nFlags, 0);
    body.m_pGeom = m_pModel;
    m_pModel->m_pWorld = nullptr;
    body.Update();
    EXPECT_EQ(body.m_nFlags, 0);
    m_pModel->m_pWorld = &m_geomWorld;
    body.Update();
    EXPECT_EQ(body.m_nFlags, eRigidBodyState::kFlagPlaced);
    EXPECT_TRUE(body.m_bounds.IsEmpty());
    EXPECT_EQ(body.m_pTreeNode, nullptr);
}

TEST_F(RigidBodyWorldTest, BodiesMovedAcrossTheTreeAreRefiled)
{
    // Enough bodies for the root to split, then one body moves to the far side.
    eRigidBodyState* bodies[6];
    for (int i = 0; i < 6; ++i) {
        bodies[i] = NewBody(mVec3(10.0f * static_cast<float>(i), 0, 0));
    }
    auto* root = m_pWorld->m_broadphase.m_tree.GetRoot();
    root->Balance(m_pWorld->m_broadphase.m_pTreeAllocator);
    ASSERT_TRUE(root->IsSplit());
    auto* below = bodies[0]->m_pTreeNode;
    ASSERT_NE(below, root);
    bodies[0]->m_localToWorld.origin.Set(60.0f, 0.0f, 0.0f);
    bodies[0]->Update();
    EXPECT_NE(bodies[0]->m_pTreeNode, below);
    EXPECT_EQ(bodies[0]->m_pTreeNode, bodies[5]->m_pTreeNode);
    EXPECT_FLOAT_EQ(bodies[0]->m_bounds.min.x, 59.4f);
}

TEST_F(RigidBodyWorldTest, UpdatePairsRefilesPairsWhoseBodiesChangedTheirSleep)
{
    eRigidBodyState* a = NewBody(mVec3(0, 0, 0));
    eRigidBodyState* b = NewBody(mVec3(1, 0, 0));
    // A dynamic pair of a and b, and a static pair of a alone; a's ring holds both, b's the first.
    eCollisionPair both;
    eCollisionPair alone;
    both.m_pBodyA = a;
    both.m_pBodyB = b;
    alone.m_pBodyA = a;
    both.m_pNextA = both.m_pPrevA = &alone;
    alone.m_pNextA = alone.m_pPrevA = &both;
    both.m_pNextB = both.m_pPrevB = &both;
    a->m_pFirstPair = &both;
    b->m_pFirstPair = &both;
    eBroadphase& broadphase = m_pWorld->m_broadphase;
    broadphase.LinkPair(&both);
    broadphase.LinkPair(&alone);
    EXPECT_EQ(broadphase.m_pFirstAwakePair, &both);
    EXPECT_EQ(both.m_pRingNext, &alone);
    EXPECT_EQ(broadphase.m_pFirstSleepingPair, nullptr);

    // Only one body of the dynamic pair asleep: the static pair sleeps, the dynamic one stays awake.
    a->m_nFlags |= eRigidBodyState::kFlagAsleep;
    a->UpdatePairs();
    EXPECT_EQ(broadphase.m_pFirstAwakePair, &both);
    EXPECT_EQ(both.m_pRingNext, &both);
    EXPECT_EQ(broadphase.m_pFirstSleepingPair, &alone);
    EXPECT_TRUE((alone.m_nFlags & eCollisionPair::kFlagSleepingRing) != 0);
    EXPECT_FALSE((both.m_nFlags & eCollisionPair::kFlagSleepingRing) != 0);

    // Both asleep: b's ring, walked through its own links, refiles the dynamic pair too.
    b->m_nFlags |= eRigidBodyState::kFlagAsleep;
    b->UpdatePairs();
    EXPECT_EQ(broadphase.m_pFirstAwakePair, nullptr);
    EXPECT_EQ(broadphase.m_pFirstSleepingPair, &alone);
    EXPECT_EQ(alone.m_pRingNext, &both);
    EXPECT_TRUE(both.BodiesSleeping());

    // a wakes: both its pairs go back to the awake ring, the first of its ring first.
    a->m_nFlags &= static_cast<unsigned short>(~eRigidBodyState::kFlagAsleep);
    a->UpdatePairs();
    EXPECT_EQ(broadphase.m_pFirstSleepingPair, nullptr);
    EXPECT_EQ(broadphase.m_pFirstAwakePair, &both);
    EXPECT_EQ(both.m_pRingNext, &alone);
    EXPECT_EQ(alone.m_nFlags & eCollisionPair::kFlagSleepingRing, 0);

    // A body without pairs has nothing to do; unlinking what is in no ring changes nothing.
    b->m_pFirstPair = nullptr;
    b->UpdatePairs();
    broadphase.UnlinkPair(&both);
    broadphase.UnlinkPair(&both);
    broadphase.UnlinkPair(nullptr);
    broadphase.UnlinkPair(&alone);
    EXPECT_EQ(broadphase.m_pFirstAwakePair, nullptr);
}

} // namespace
