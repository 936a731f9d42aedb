#include "core/objects/eConfigBase.h"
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
