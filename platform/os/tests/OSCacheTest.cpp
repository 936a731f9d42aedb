/*
 * Checks that DCStoreRangeNoSync records each range in call order and that ClearStoredRanges
 * empties both the list and the count.
 */
#include "platform/os/OSCache.h"
#include "platform/os/OSCacheControl.h"

#include <gtest/gtest.h>

TEST(OSCache, StoresAreRecordedInOrderUntilCleared)
{
    namespace os = platform::os;
    os::ClearStoredRanges();
    unsigned char buffer[96];
    DCStoreRangeNoSync(buffer, 32);
    DCStoreRangeNoSync(buffer + 32, 64);
    const std::vector<os::StoredRange> ranges = os::StoredRanges();
    // ASSERT stops the test on a wrong size, since the lines below index both entries.
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].start, buffer);
    EXPECT_EQ(ranges[0].bytes, 32u);
    EXPECT_EQ(ranges[1].start, buffer + 32);
    EXPECT_EQ(ranges[1].bytes, 64u);
    EXPECT_EQ(os::StoreCount(), 2u);
    os::ClearStoredRanges();
    EXPECT_TRUE(os::StoredRanges().empty());
    EXPECT_EQ(os::StoreCount(), 0u);
}
