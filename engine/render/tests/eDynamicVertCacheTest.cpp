// The skinned-vertex cache: its buffers, runs, handles and flips.

#include "core/memory/cMemPool.h"
#include "core/objects/eConfigBase.h"
#include "engine/render/video/eDynamicVertCache.h"
#include "engine/render/video/eVideo.h"
#include "platform/os/OSCacheControl.h"

#include <gtest/gtest.h>

namespace {

// Starts the cache from a config of its own and puts the globals back afterwards. The cache's
// state is static, so whatever one test left behind would carry over into the next.
class DynamicVertCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedFrame = eVideo::s_nCurFrame;
        m_savedConfig = eConfigBase::s_pInstance;
    }

    void TearDown() override
    {
        // The cache is shut down while its config is still the current one; the saved pointer then
        // replaces the address of m_config before the fixture is destroyed.
        eDynamicVertCache::Uninitialize();
        eVideo::s_nCurFrame = m_savedFrame;
        eConfigBase::s_pInstance = m_savedConfig;
    }

    // Starts the cache with the given capacity.
    void Start(unsigned int count)
    {
        m_config.m_dynamicVertexCount = count;
        // Initialize takes its capacity from the current config, so the count and this pointer
        // have to be set first.
        eConfigBase::s_pInstance = &m_config;
        ASSERT_TRUE(eDynamicVertCache::Initialize());
    }

    int m_savedFrame = 0;
    eConfigBase* m_savedConfig = nullptr;
    eConfigBase m_config{nullptr};
};

TEST_F(DynamicVertCacheTest, SixBuffersInOrderFromOnePoolSizedForTheCount)
{
    Start(100);
    EXPECT_EQ(eDynamicVertCache::s_nAllocatedVerts, 100);
    const auto* p0 = reinterpret_cast<const unsigned char*>(eDynamicVertCache::s_pPosCache[0]);
    const auto* p1 = reinterpret_cast<const unsigned char*>(eDynamicVertCache::s_pPosCache[1]);
    const auto* a0 = reinterpret_cast<const unsigned char*>(eDynamicVertCache::s_pAltCache[0]);
    const auto* a1 = reinterpret_cast<const unsigned char*>(eDynamicVertCache::s_pAltCache[1]);
    const auto* n0 = reinterpret_cast<const unsigned char*>(eDynamicVertCache::s_pNormCache[0]);
    const auto* n1 = reinterpret_cast<const unsigned char*>(eDynamicVertCache::s_pNormCache[1]);
    EXPECT_LT(p0, p1);
    // A position takes 6 bytes, so 100 of them need 600. Only a lower bound is checked, which
    // leaves room for padding.
    EXPECT_GE(p1 - p0, 600);
    EXPECT_LT(p1, a0);
    EXPECT_LT(a0, a1);
    EXPECT_LT(a1, n0);
    EXPECT_LT(n0, n1);
    // Normals take 3 bytes each: 100 x 3 = 300.
    EXPECT_GE(n1 - n0, 300);
}

TEST_F(DynamicVertCacheTest, CapacitiesStopBelowTheHandlesSixteenBits)
{
    // A handle keeps the vertex index in its low 16 bits, so a request for 70000 is cut to 65535
    // and the start still succeeds.
    Start(70000);
    EXPECT_EQ(eDynamicVertCache::s_nAllocatedVerts, 65535);
}

TEST_F(DynamicVertCacheTest, AnExactFitLocksAndAFailedLockLeavesRoomForASmallerOne)
{
    Start(100);
    // A frame number wider than 16 bits shows that only its low half, 0x2345, goes into the top of
    // the handle.
    eVideo::s_nCurFrame = 0x12345;
    EXPECT_TRUE(eDynamicVertCache::CanAllocate(100));
    EXPECT_FALSE(eDynamicVertCache::CanAllocate(101));

    unsigned int handle = 7;
    eDynamicMeshSkinData out{};
    ASSERT_TRUE(eDynamicVertCache::LockVertices(60, &handle, &out));
    EXPECT_EQ(handle, 0x23450000u);
    EXPECT_EQ(out.m_pPositions, eDynamicVertCache::s_pPosCache[0]);
    EXPECT_EQ(out.m_pNormals, eDynamicVertCache::s_pNormCache[0]);

    // 60 + 41 = 101 passes the capacity. The refusal clears the handle and both pointers, so
    // nothing of the earlier lock is left in them, and the next free index stays at 60.
    EXPECT_FALSE(eDynamicVertCache::LockVertices(41, &handle, &out));
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(out.m_pPositions, nullptr);
    EXPECT_EQ(out.m_pNormals, nullptr);
    EXPECT_EQ(eDynamicVertCache::s_nNext, 60);

    ASSERT_TRUE(eDynamicVertCache::LockVertices(40, &handle, &out)) << "ends exactly at the capacity";
    // Frame half 0x2345 above, start index 60 = 0x3C below.
    EXPECT_EQ(handle, 0x2345003Cu);
    EXPECT_EQ(out.m_pPositions, eDynamicVertCache::s_pPosCache[0] + 60);
    EXPECT_EQ(eDynamicVertCache::GetPositions(handle), out.m_pPositions);
    EXPECT_EQ(eDynamicVertCache::GetNormals(handle), out.m_pNormals);
    EXPECT_FALSE(eDynamicVertCache::CanAllocate(1));
}

TEST_F(DynamicVertCacheTest, UnlocksWriteBackTheLastRun)
{
    Start(100);
    unsigned int first = 0;
    unsigned int second = 0;
    eDynamicMeshSkinData out{};
    ASSERT_TRUE(eDynamicVertCache::LockVertices(10, &first, &out));
    ASSERT_TRUE(eDynamicVertCache::LockVertices(5, &second, &out));
    platform::os::ClearStoredRanges();
    // The handle holds only a frame and an index, so the length must come from what the last lock
    // left behind: 5 x 6 = 30 position bytes and 5 x 3 = 15 normal bytes, both from index 10.
    eDynamicVertCache::UnlockVertices(second);
    const std::vector<platform::os::StoredRange> ranges = platform::os::StoredRanges();
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].start, eDynamicVertCache::s_pPosCache[0] + 10);
    EXPECT_EQ(ranges[0].bytes, 30u);
    EXPECT_EQ(ranges[1].start, eDynamicVertCache::s_pNormCache[0] + 10);
    EXPECT_EQ(ranges[1].bytes, 15u);

    eDynamicMeshVisPos* alt = nullptr;
    // The alternate positions have a counter of their own: all 100 are free although 15 ordinary
    // vertices have been locked.
    ASSERT_TRUE(eDynamicVertCache::LockAltVertices(100, &alt));
    EXPECT_EQ(alt, eDynamicVertCache::s_pAltCache[0]);
    EXPECT_FALSE(eDynamicVertCache::LockAltVertices(1, &alt));
    EXPECT_EQ(alt, nullptr);
    platform::os::ClearStoredRanges();
    // This unlock is told the count and the start. It writes back one range of 100 x 6 = 600
    // bytes, as no normals go with these positions.
    eDynamicVertCache::UnlockAltVertices(100, eDynamicVertCache::s_pAltCache[0]);
    ASSERT_EQ(platform::os::StoredRanges().size(), 1u);
    EXPECT_EQ(platform::os::StoredRanges()[0].bytes, 600u);
}

TEST_F(DynamicVertCacheTest, TwoFlipsReturnToTheFirstBuffers)
{
    Start(100);
    unsigned int handle = 0;
    eDynamicMeshSkinData out{};
    eDynamicMeshVisPos* alt = nullptr;
    ASSERT_TRUE(eDynamicVertCache::LockVertices(30, &handle, &out));
    ASSERT_TRUE(eDynamicVertCache::LockAltVertices(20, &alt));
    // Flipping switches the buffer index and rewinds both counters, so the next run starts at
    // index 0 of the other buffer.
    eDynamicVertCache::Flip();
    EXPECT_EQ(eDynamicVertCache::s_nCurBuffer, 1);
    EXPECT_EQ(eDynamicVertCache::s_nNext, 0);
    EXPECT_EQ(eDynamicVertCache::s_nNextAlt, 0);
    ASSERT_TRUE(eDynamicVertCache::LockVertices(30, &handle, &out));
    EXPECT_EQ(out.m_pPositions, eDynamicVertCache::s_pPosCache[1]);
    eDynamicVertCache::Flip();
    EXPECT_EQ(eDynamicVertCache::s_nCurBuffer, 0);
    EXPECT_EQ(eDynamicVertCache::s_nNext, 0);
    ASSERT_TRUE(eDynamicVertCache::LockVertices(30, &handle, &out));
    EXPECT_EQ(out.m_pPositions, eDynamicVertCache::s_pPosCache[0]);
}

} // namespace
