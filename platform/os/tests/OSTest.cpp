/*
 * Checks the OS layer's arenas, heaps, clocks, quantisation registers, threads and mutexes through
 * their public calls and the controls in platform::os. The heap tests work on static byte ranges
 * of their own, so they don't depend on the arenas. The thread tests share atomics with their
 * threads and give them static OSThread records, since a detached thread can outlast the test that
 * made it. Clock settings are process-wide, so the tests that change them switch them off again.
 */
#include "platform/os/MEMHeap.h"
#include "platform/os/OS.h"
#include "platform/os/OSControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

TEST(OSArena, InitMakesBothArenasOnce)
{
    OSInit();
    void* lo1 = OSGetMEM1ArenaLo();
    void* lo2 = OSGetMEM2ArenaLo();
    ASSERT_NE(lo1, nullptr);
    ASSERT_NE(lo2, nullptr);
    EXPECT_GT(OSGetMEM1ArenaHi(), lo1);
    EXPECT_GT(OSGetMEM2ArenaHi(), lo2);
    // A second OSInit must not move an arena that may already be in use.
    OSInit();
    EXPECT_EQ(OSGetMEM1ArenaLo(), lo1);
}

TEST(MEMHeap, AlignedAllocationsDoNotOverlapAndFreeCoalesces)
{
    alignas(64) static unsigned char range[4096];
    MEMHeapHandle heap = MEMCreateExpHeapEx(range, sizeof(range), 0);
    ASSERT_NE(heap, MEM_HEAP_INVALID_HANDLE);
    const std::uint32_t total = MEMGetTotalFreeSizeForExpHeap(heap);
    void* a = MEMAllocFromExpHeapEx(heap, 100, 32);
    void* b = MEMAllocFromExpHeapEx(heap, 200, 64);
    void* c = MEMAllocFromExpHeapEx(heap, 1, 4);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 32, 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 64, 0u);
    auto* pa = static_cast<unsigned char*>(a);
    auto* pb = static_cast<unsigned char*>(b);
    // Holds whichever block lies lower, so the test doesn't tie the heap to one placement.
    EXPECT_TRUE(pa + 100 <= pb || pb + 200 <= pa);
    // Freed in another order than allocated, so merging can't rely on the newest block going
    // first.
    MEMFreeToExpHeap(heap, b);
    MEMFreeToExpHeap(heap, a);
    MEMFreeToExpHeap(heap, c);
    EXPECT_EQ(MEMGetTotalFreeSizeForExpHeap(heap), total);
    // The whole range comes back as one piece.
    void* whole = MEMAllocFromExpHeapEx(heap, total, 4);
    // Equal totals alone could hide several small pieces; a block of the full size needs them
    // merged.
    EXPECT_NE(whole, nullptr);
    MEMDestroyExpHeap(heap);
}

TEST(MEMHeap, FullOrForcedExhaustedHeapGivesNull)
{
    alignas(64) static unsigned char range[1024];
    MEMHeapHandle heap = MEMCreateExpHeapEx(range, sizeof(range), 0);
    // 2048 bytes can't fit in a 1024-byte range; a size of 0 gives null as well.
    EXPECT_EQ(MEMAllocFromExpHeapEx(heap, 2048, 4), nullptr);
    EXPECT_EQ(MEMAllocFromExpHeapEx(heap, 0, 4), nullptr);
    platform::os::ForceHeapExhaustion(heap, true);
    EXPECT_EQ(MEMAllocFromExpHeapEx(heap, 16, 4), nullptr);
    platform::os::ForceHeapExhaustion(heap, false);
    // The same request succeeds once the switch is off, so the null above came from the switch and
    // not from lack of room.
    EXPECT_NE(MEMAllocFromExpHeapEx(heap, 16, 4), nullptr);
    // Freeing an address the heap never gave out changes nothing.
    const std::uint32_t before = MEMGetTotalFreeSizeForExpHeap(heap);
    MEMFreeToExpHeap(heap, range + 3);
    EXPECT_EQ(MEMGetTotalFreeSizeForExpHeap(heap), before);
    MEMDestroyExpHeap(heap);
}

TEST(MEMHeap, AFlushedHeapHandsOutItsFreedBlocksAgainInAddressOrder)
{
    // A poisoning build holds freed blocks back; flushed, the heap is laid out as a plain build's is.
    alignas(64) static unsigned char range[4096];
    MEMHeapHandle heap = MEMCreateExpHeapEx(range, sizeof(range), 0);
    ASSERT_NE(heap, MEM_HEAP_INVALID_HANDLE);
    void* first = MEMAllocFromExpHeapEx(heap, 64, 32);
    void* second = MEMAllocFromExpHeapEx(heap, 64, 32);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    MEMFreeToExpHeap(heap, first);
    platform::os::FlushHeapQuarantine(heap);
    // Same size and alignment as the freed block, with second still held: getting first back shows
    // that the gap is used again before the space further on.
    EXPECT_EQ(MEMAllocFromExpHeapEx(heap, 64, 32), first);
    platform::os::FlushHeapQuarantine(nullptr);
    MEMDestroyExpHeap(heap);
}

TEST(OSTime, IsMonotonicAtTheTimerRate)
{
    const OSTime a = OSGetTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const OSTime b = OSGetTime();
    // Five milliseconds are 303750 ticks. The bound of 4 leaves room for rounding down, and there
    // is no upper bound because a sleep may last longer.
    EXPECT_GE(OSTicksToMilliseconds(b - a), 4);
    EXPECT_EQ(OSSecondsToTicks(1), 60750000);
}

TEST(OSTime, TheManualClockMovesOnlyWhenTold)
{
    // Set while the manual clock is still off, the time must be kept until it is switched on.
    platform::os::SetTime(1234);
    platform::os::SetManualClock(true);
    EXPECT_EQ(OSGetTime(), 1234);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(OSGetTime(), 1234);
    platform::os::AdvanceTime(OSSecondsToTicks(2));
    EXPECT_EQ(OSGetTime(), 1234 + OSSecondsToTicks(2));
    platform::os::SetManualClock(false);
    EXPECT_GT(OSGetTime(), 0);
}

TEST(OSGQR, RecordsTheRegistersSet)
{
    platform::os::ResetGQRs();
    int load = -1;
    int store = -1;
    EXPECT_FALSE(platform::os::GetGQR(2, &load, &store));
    OSInitGQR(2, 4, 6);
    // Index 9 is set in the same way as index 2, but GetGQR must not report it.
    OSInitGQR(9, 1, 1);
    EXPECT_TRUE(platform::os::GetGQR(2, &load, &store));
    EXPECT_EQ(load, 4);
    EXPECT_EQ(store, 6);
    EXPECT_FALSE(platform::os::GetGQR(9, &load, &store));
    platform::os::ResetGQRs();
    EXPECT_FALSE(platform::os::GetGQR(2, &load, &store));
}

namespace {
std::atomic<int> g_runs{0};
// Counts one pass and then suspends itself, so each resume lets it go round once.
void* CountingThread(void*)
{
    for (;;) {
        g_runs.fetch_add(1);
        OSSuspendThread(OSGetCurrentThread());
    }
    return nullptr;
}
} // namespace

TEST(OSThread, CreatedSuspendedAndRunsOncePerResume)
{
    g_runs = 0;
    static OSThread thread;
    ASSERT_TRUE(OSCreateThread(&thread, CountingThread, nullptr, nullptr, 0, 31, OS_THREAD_ATTR_DETACH));
    EXPECT_EQ(OSGetThreadPriority(&thread), 31);
    // Gives a thread that wrongly started at once time to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(g_runs.load(), 0);
    OSResumeThread(&thread);
    while (g_runs.load() < 1) {
        OSYieldThread();
    }
    // The count goes up before the thread suspends itself, so a count of 1 doesn't yet mean that
    // it has parked. Waiting here makes the next resume act on a suspended thread.
    while (!OSIsThreadSuspended(&thread)) {
        OSYieldThread();
    }
    OSResumeThread(&thread);
    while (g_runs.load() < 2) {
        OSYieldThread();
    }
    EXPECT_EQ(g_runs.load(), 2);
}

TEST(OSThread, ResumeBeforeSelfSuspendIsNotLost)
{
    static OSThread thread;
    static std::atomic<bool> resumedEarly{false};
    static std::atomic<int> passes{0};
    auto body = [](void*) -> void* {
        // Wait until the resume has been sent, then suspend: it must not block.
        while (!resumedEarly.load()) {
            std::this_thread::yield();
        }
        OSSuspendThread(OSGetCurrentThread());
        passes.store(1);
        return nullptr;
    };
    ASSERT_TRUE(OSCreateThread(&thread, body, nullptr, nullptr, 0, 16, OS_THREAD_ATTR_DETACH));
    OSResumeThread(&thread);  // start
    OSResumeThread(&thread);  // arrives before the thread suspends itself
    resumedEarly.store(true);
    // A lost resume would leave the thread suspended, and this loop would never end.
    while (passes.load() == 0) {
        OSYieldThread();
    }
    EXPECT_EQ(passes.load(), 1);
}

TEST(OSThread, ForeignThreadsGetTheirOwnRecord)
{
    OSThread* mainRecord = OSGetCurrentThread();
    ASSERT_NE(mainRecord, nullptr);
    EXPECT_EQ(OSGetCurrentThread(), mainRecord);
    EXPECT_EQ(OSGetThreadPriority(mainRecord), OS_PRIORITY_DEFAULT);
    OSThread* other = nullptr;
    std::thread t([&] { other = OSGetCurrentThread(); });
    t.join();
    EXPECT_NE(other, nullptr);
    EXPECT_NE(other, mainRecord);
    // Priority 32 is refused, while 31 is accepted in the thread test above.
    EXPECT_FALSE(OSSetThreadPriority(mainRecord, 32));
}

TEST(OSMutex, IsRecursiveAndExcludesOtherThreads)
{
    static OSMutex mutex;
    OSInitMutex(&mutex);
    OSLockMutex(&mutex);
    OSLockMutex(&mutex);
    bool otherGot = true;
    // Tried from another thread, because the owner's own try would succeed on a recursive mutex.
    std::thread t([&] { otherGot = OSTryLockMutex(&mutex); });
    t.join();
    EXPECT_FALSE(otherGot);
    OSUnlockMutex(&mutex);
    OSUnlockMutex(&mutex);
    std::thread t2([&] {
        otherGot = OSTryLockMutex(&mutex);
        if (otherGot) {
            // The lock now belongs to this thread, so it is given back before the thread ends.
            OSUnlockMutex(&mutex);
        }
    });
    t2.join();
    EXPECT_TRUE(otherGot);
}

// The virtual clock: each test leaves it off, at the 60 Hz period.
class OSVirtualClock : public ::testing::Test
{
protected:
    void TearDown() override
    {
        platform::os::SetVirtualClock(false);
        platform::os::SetManualClock(false);
        // 60750000 / 60 = 1012500 ticks. TearDown also runs after a failed assertion, so the next
        // test still starts from this period.
        platform::os::SetRetracePeriod(OS_TIMER_CLOCK / 60);
    }
};

TEST_F(OSVirtualClock, StandsStillUntilARetraceAndMovesToTheNextWholePeriod)
{
    // 60750000 / 50 = 1215000 ticks, so the start at one second is exactly 50 periods and the next
    // multiple lies a full period on.
    constexpr OSTime kPal = OS_TIMER_CLOCK / 50;
    platform::os::SetRetracePeriod(kPal);
    platform::os::SetVirtualClock(true);
    ASSERT_TRUE(platform::os::IsVirtualClockOn());
    const OSTime start = OSGetTime();
    EXPECT_EQ(start, OSSecondsToTicks(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    EXPECT_EQ(OSGetTime(), start);

    platform::os::AdvanceToNextRetrace();
    EXPECT_EQ(OSGetTime(), start + kPal);
    // The thread that turned the clock on moves it by yielding; another thread's yield does not.
    OSYieldThread();
    EXPECT_EQ(OSGetTime(), start + 2 * kPal);
    std::thread other([] { OSYieldThread(); });
    other.join();
    EXPECT_EQ(OSGetTime(), start + 2 * kPal);

    // After a change of period the clock moves to the next multiple of the new one: 1.04 s to 1.05 s.
    platform::os::SetRetracePeriod(OS_TIMER_CLOCK / 60);
    // The clock stands at 60750000 + 2 * 1215000 = 63180000 ticks, which is 62.4 periods of
    // 1012500, so the next multiple is 63 * 1012500 = 63787500.
    platform::os::AdvanceToNextRetrace();
    EXPECT_EQ(OSGetTime(), OS_TIMER_CLOCK / 60 * 63);

    // The manual clock still comes first; turning the virtual clock off gives the host's time back.
    platform::os::SetTime(77);
    platform::os::SetManualClock(true);
    EXPECT_EQ(OSGetTime(), 77);
    platform::os::SetManualClock(false);
    platform::os::SetVirtualClock(false);
    platform::os::AdvanceToNextRetrace();
    EXPECT_LT(OSGetTime(), OSSecondsToTicks(1000));
}

TEST_F(OSVirtualClock, MovesOnOnlyOnceTheOtherThreadsHaveParked)
{
    static OSThread thread;
    static std::atomic<int> work{0};
    auto body = [](void*) -> void* {
        for (;;) {
            // Slow work on the host clock: the virtual clock must not move meanwhile.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            work.fetch_add(1);
            OSSuspendThread(OSGetCurrentThread());
        }
        return nullptr;
    };
    ASSERT_TRUE(OSCreateThread(&thread, body, nullptr, nullptr, 0, 16, OS_THREAD_ATTR_DETACH));
    platform::os::SetVirtualClock(true);
    const OSTime start = OSGetTime();
    for (int run = 1; run <= 2; ++run) {
        // Resumed by the clock's thread, it runs only once that thread waits.
        OSResumeThread(&thread);
        // Thirty milliseconds exceed the 20 that the work takes, so a thread running beside this
        // one would already have raised the count.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(work.load(), run - 1);
        platform::os::AdvanceToNextRetrace();
        EXPECT_EQ(work.load(), run);
        EXPECT_TRUE(OSIsThreadSuspended(&thread));
        // The clock moves one period per pass, though each pass takes at least 50 ms of host time:
        // 30 asleep here and 20 in the thread.
        EXPECT_EQ(OSGetTime(), start + run * platform::os::GetRetracePeriod());
    }
}
