/*
 * Checks the memory budget of ePhysics and its start and stop. The budget is worked out from three
 * configured capacities, reached through eConfigBase::s_pInstance, or from defaults when that
 * pointer is null. The last test follows Initialize to the world and its free chain of constraint
 * records, then Uninitialize back to null pointers. It and the default test need that no
 * configuration is alive when they begin.
 */
#include "core/memory/cMemPool.h"
#include "core/objects/eConfigBase.h"
#include "engine/physics/constraints/eCollisionConstraint.h"
#include "engine/physics/ePhysics.h"

#include <gtest/gtest.h>

#include <climits>

TEST(ePhysics, PoolSizeComesFromTheConfiguredCapacities)
{
    const struct
    {
        int tree;
        int pairs;
        int constraints;
        // Expected bytes: 4700 fixed, plus 192 for each tree node, 40 for each pair node and 16
        // for each constraint record, held between 0 and INT_MAX. In the third row 10 * 192 =
        // 1920, 20 * 40 = 800 and 30 * 16 = 480.
        int size;
    } cases[] = {
        {500, 1000, 1000, 156700}, // the defaults: 4700 + 40000 + 96000 + 16000
        {0, 0, 0, 4700},
        {10, 20, 30, 4700 + 800 + 1920 + 480},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, // out of range data cannot overflow
        {-1000, 0, 0, 0},
    };
    for (const auto& c : cases) {
        eConfigBase config(nullptr);
        config.m_physicsTreeNodes = c.tree;
        config.m_physicsPairNodes = c.pairs;
        config.m_physicsConstraintRecords = c.constraints;
        EXPECT_EQ(ePhysics::GetPhysicsMemPoolSize(), c.size);
        // The configuration answers through the physics system.
        EXPECT_EQ(config.GetPhysicsMemPoolSize(), c.size);
    }
}

TEST(ePhysics, WithoutAConfigurationTheDefaultCapacitiesApply)
{
    ASSERT_EQ(eConfigBase::s_pInstance, nullptr);
    EXPECT_EQ(ePhysics::GetPhysicsMemPoolSize(), 156700);
}

TEST(ePhysics, InitializeMakesTheWorldAndItsRecordChainEachTimeAnew)
{
    ASSERT_EQ(eConfigBase::s_pInstance, nullptr);
    // The second run starts without an Uninitialize in between, so a free count of 1000 shows that
    // the chain is rebuilt, not extended.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(ePhysics::Initialize());
        ePhysics* world = ePhysics::Get();
        ASSERT_NE(world, nullptr);
        EXPECT_EQ(world->m_nSubSteps, 2);
        EXPECT_EQ(world->m_nIterations, 10);
        EXPECT_EQ(world->m_nExternalContactCount, 0);
        EXPECT_EQ(world->m_pFirstAwake, nullptr);
        ASSERT_NE(eCollisionConstraint::s_pConstraint, nullptr);
        cArray<eCollisionConstraint>& records = *eCollisionConstraint::s_pConstraint;
        ASSERT_EQ(records.GetSize(), 1000);
        // Pushed 0 to n - 1: the head is the last record and the chain ends after the first.
        EXPECT_EQ(eCollisionConstraint::s_pFirstFree, &records[999]);
        EXPECT_EQ(records[999].m_pNext, &records[998]);
        EXPECT_EQ(records[0].m_pNext, nullptr);
        EXPECT_EQ(eCollisionConstraint::GetFreeCount(), 1000);
        // Everything fits in the pool.
        EXPECT_EQ(cMemPool::GetPoolFromPtr(world), ePhysics::GetPool());
    }
    ePhysics::Uninitialize();
    EXPECT_EQ(ePhysics::Get(), nullptr);
    EXPECT_EQ(eCollisionConstraint::s_pConstraint, nullptr);
}
