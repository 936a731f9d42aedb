/*
 * Checks the OS layer's alarms, interrupt state, address mapping, cache-store counts and tick
 * conversion. The alarm tests share a fixture: their handlers note what they saw in globals, and
 * AdvanceAlarmClock makes the alarms fire on the test's own thread. The later tests stand alone.
 */
#include "platform/os/OS.h"
#include "platform/os/OSControl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Fired
{
    std::vector<OSTime> times;
    std::vector<bool> interruptsEnabled;
};
Fired g_fired;

void Record(OSAlarm*, OSContext*)
{
    g_fired.times.push_back(platform::os::AlarmClock());
    g_fired.interruptsEnabled.push_back(platform::os::InterruptsEnabled());
}

// Cancels itself on its second firing.
int g_selfCancelCount = 0;
void CancelOnSecond(OSAlarm* alarm, OSContext*)
{
    if (++g_selfCancelCount == 2) {
        OSCancelAlarm(alarm);
    }
}

class OSAlarmTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_fired = {};
        g_selfCancelCount = 0;
        OSCreateAlarm(&m_alarm);
        OSCreateAlarm(&m_other);
        // The alarm clock is not set back between tests, so expected times are offsets from here.
        m_start = platform::os::AlarmClock();
    }
    void TearDown() override
    {
        OSCancelAlarm(&m_alarm);
        OSCancelAlarm(&m_other);
    }

    OSAlarm m_alarm;
    OSAlarm m_other;
    OSTime m_start = 0;
};

} // namespace

TEST_F(OSAlarmTest, PeriodicAlarmStartedNowFiresEveryPeriodOnlyAsTheClockIsAdvanced)
{
    OSSetPeriodicAlarm(&m_alarm, OSGetTime(), 100, Record);
    EXPECT_EQ(platform::os::ArmedAlarmCount(), 1);
    platform::os::AdvanceAlarmClock(99);
    EXPECT_TRUE(g_fired.times.empty());
    platform::os::AdvanceAlarmClock(1);
    // One step takes the clock from 100 to 350 past the start, crossing 200 and 300 but not 400.
    // Each handler must see its own due time, not 350.
    platform::os::AdvanceAlarmClock(250);
    EXPECT_EQ(g_fired.times, (std::vector<OSTime>{m_start + 100, m_start + 200, m_start + 300}));
    EXPECT_EQ(platform::os::AlarmClock(), m_start + 350);
    // Handlers run in alarm context.
    for (bool enabled : g_fired.interruptsEnabled) {
        EXPECT_FALSE(enabled);
    }
    EXPECT_TRUE(platform::os::InterruptsEnabled());
}

TEST_F(OSAlarmTest, OneShotAlarmsFireOnceInTimeOrderAndCancelledOnesNever)
{
    OSSetAlarm(&m_alarm, 30, Record);
    // Armed second but due first, so the firing order must follow time and not arming.
    OSSetAlarm(&m_other, 10, Record);
    platform::os::AdvanceAlarmClock(100);
    EXPECT_EQ(g_fired.times, (std::vector<OSTime>{m_start + 10, m_start + 30}));
    EXPECT_EQ(platform::os::ArmedAlarmCount(), 0);

    g_fired = {};
    OSSetAlarm(&m_alarm, 5, Record);
    OSCancelAlarm(&m_alarm);
    platform::os::AdvanceAlarmClock(10);
    EXPECT_TRUE(g_fired.times.empty());
}

TEST_F(OSAlarmTest, HandlerMayCancelItsOwnPeriodicAlarm)
{
    OSSetPeriodicAlarm(&m_alarm, OSGetTime(), 10, CancelOnSecond);
    platform::os::AdvanceAlarmClock(100);
    // One hundred ticks would hold ten firings of period 10; cancelling inside the second stops
    // the other eight.
    EXPECT_EQ(g_selfCancelCount, 2);
    EXPECT_EQ(platform::os::ArmedAlarmCount(), 0);
}

TEST(OSInterrupts, DisableAndRestoreNest)
{
    ASSERT_TRUE(platform::os::InterruptsEnabled());
    const BOOL outer = OSDisableInterrupts();
    EXPECT_EQ(outer, 1);
    const BOOL inner = OSDisableInterrupts();
    EXPECT_EQ(inner, 0);
    // inner is 0 because interrupts were already off, so restoring it leaves them off; only
    // outer's 1 turns them on again.
    OSRestoreInterrupts(inner);
    EXPECT_FALSE(platform::os::InterruptsEnabled());
    OSRestoreInterrupts(outer);
    EXPECT_TRUE(platform::os::InterruptsEnabled());
}

TEST(OSPhysical, ArenaBytesMapToPhysicalAddressesAndBack)
{
    OSInit();
    auto* mem1 = static_cast<unsigned char*>(OSGetMEM1ArenaLo()) + 0x40;
    auto* mem2 = static_cast<unsigned char*>(OSGetMEM2ArenaLo()) + 0x80;
    const std::uint32_t p1 = OSCachedToPhysical(mem1);
    const std::uint32_t p2 = OSCachedToPhysical(mem2);
    EXPECT_LT(p1, OS_PHYSICAL_MEM2);
    EXPECT_GE(p2, OS_PHYSICAL_MEM2);
    EXPECT_EQ(OSPhysicalToCached(p1), mem1);
    EXPECT_EQ(OSPhysicalToCached(p2), mem2);
    int local = 0;
    EXPECT_EQ(OSCachedToPhysical(&local), OS_PHYSICAL_INVALID);
    // Nibble addresses of the whole of MEM2 still fit in 32 bits.
    const auto* hi = static_cast<const unsigned char*>(OSGetMEM2ArenaHi()) - 1;
    // A nibble address is twice the byte address. Doubling in 64 bits keeps the product from
    // wrapping round and passing by accident.
    EXPECT_LT(std::uint64_t{OSCachedToPhysical(hi)} * 2, 0x100000000ull);
}

TEST(OSDataCache, StoresAreCounted)
{
    platform::os::ClearDataCacheCounts();
    unsigned char buffer[64];
    DCStoreRange(buffer, 32);
    DCStoreRange(buffer, 64);
    EXPECT_EQ(platform::os::DataCacheStoreCount(), 2u);
    // The two ranges overlap, yet each call counts in full: 32 + 64 = 96.
    EXPECT_EQ(platform::os::DataCacheStoreBytes(), 96u);
}

// 6666667 ns at 60750000 ticks a second is 405000.02 ticks, of which the whole part is expected.
TEST(OSTime, NanosecondsToTicks)
{
    // The remote speakers' 1/150 s period.
    EXPECT_EQ(OSNanosecondsToTicks(6666667), 405000);
    EXPECT_EQ(OSNanosecondsToTicks(1000000000), OS_TIMER_CLOCK);
}
