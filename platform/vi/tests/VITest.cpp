/*
 * Checks the video interface through its public calls and reads the results back through the
 * control functions, then checks the semaphore with a second thread. The video tests share one
 * global state, so each resets it on entry and again on exit. A setting travels from pending to
 * committed at a flush, and a buffer reaches the screen only at the retrace wait after that.
 */
#include "platform/vi/OSSemaphore.h"
#include "platform/vi/VI.h"
#include "platform/vi/VIControl.h"
#include "platform/os/OSControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace vi = platform::vi;

TEST(VI, ModeScanAndCableFollowTheControlsAndTheCommittedMode)
{
    vi::Reset();
    EXPECT_EQ(VIGetDTVStatus(), 0u);
    EXPECT_EQ(VIGetTvFormat(), VI_PAL);
    EXPECT_EQ(VIGetScanMode(), VI_INTERLACE);
    vi::SetDTVStatus(true);
    vi::SetTvFormat(VI_EURGB60);
    EXPECT_EQ(VIGetDTVStatus(), 1u);
    EXPECT_EQ(VIGetTvFormat(), VI_EURGB60);

    // A configured mode applies at the flush.
    VIConfigure(&GXEurgb60Hz480Prog);
    // Still the start-up scan mode: the getter looks at the committed mode only once a flush has
    // set one.
    EXPECT_EQ(VIGetScanMode(), VI_INTERLACE);
    EXPECT_EQ(vi::ConfigureCount(), 0);
    VIFlush();
    EXPECT_EQ(VIGetScanMode(), VI_PROGRESSIVE);
    EXPECT_EQ(vi::ConfigureCount(), 1);
    EXPECT_EQ(vi::CommittedMode().viTVmode, VI_TVMODE_EURGB60_PROG);
    vi::Reset();
}

TEST(VI, RetracesComeAtOnceAndShowTheCommittedBuffer)
{
    vi::Reset();
    int a = 0;
    int b = 0;
    VIInit();
    VISetNextFrameBuffer(&a);
    VIFlush();
    EXPECT_EQ(VIGetCurrentFrameBuffer(), nullptr);
    const std::uint32_t before = VIGetRetraceCount();
    const std::uint32_t field = VIGetNextField();
    VIWaitForRetrace();
    EXPECT_EQ(VIGetRetraceCount(), before + 1);
    EXPECT_NE(VIGetNextField(), field);
    EXPECT_EQ(VIGetCurrentFrameBuffer(), &a);

    // Buffer changes while black are counted as black frames; the first buffer is no change.
    EXPECT_TRUE(vi::IsBlack());
    VISetNextFrameBuffer(&b);
    VIFlush();
    VISetNextFrameBuffer(&a);
    VIFlush();
    EXPECT_EQ(vi::BlackFlips(), 2);
    // The flush commits black before it compares buffers, so this third flip already counts as
    // visible: 3 flips, 2 of them black.
    VISetBlack(0);
    VISetNextFrameBuffer(&b);
    VIFlush();
    EXPECT_FALSE(vi::IsBlack());
    EXPECT_EQ(vi::BlackFlips(), 2);
    EXPECT_EQ(vi::Flips(), 3);
    vi::Reset();
}

TEST(OSSemaphore, CountsAndWakesAWaiter)
{
    OSSemaphore s;
    OSInitSemaphore(&s, 1);
    EXPECT_EQ(OSWaitSemaphore(&s), 1);
    EXPECT_EQ(OSTryWaitSemaphore(&s), 0);
    EXPECT_EQ(OSGetSemaphoreCount(&s), 0);

    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        OSWaitSemaphore(&s);
        woke = true;
    });
    // Returns 0 whether or not the waiter is already blocked, since it can take nothing before
    // this signal.
    EXPECT_EQ(OSSignalSemaphore(&s), 0);
    waiter.join();
    EXPECT_TRUE(woke.load());
    EXPECT_EQ(OSGetSemaphoreCount(&s), 0);
}

TEST(VI, ARetraceWaitMovesTheVirtualClockByTheModesPeriod)
{
    vi::Reset();
    VIInit();
    platform::os::SetVirtualClock(true);
    // PAL until a mode is committed: 50 retraces a second.
    const OSTime start = OSGetTime();
    VIWaitForRetrace();
    EXPECT_EQ(OSGetTime() - start, OS_TIMER_CLOCK / 50);
    VIConfigure(&GXEurgb60Hz480Prog);
    VIFlush();
    // 60 Hz from the committed mode on: from 1.02 s to the next two sixtieths, 1.0333 s and 1.05 s.
    VIWaitForRetrace();
    VIWaitForRetrace();
    // Retraces fall on whole multiples of the period: 1.02 s is 61.2 sixtieths, so the waits land
    // on 62 and 63.
    EXPECT_EQ(OSGetTime(), OS_TIMER_CLOCK / 60 * 63);
    EXPECT_EQ(vi::RetraceWaits(), 3);
    // The clock switch lies outside the state that Reset clears, so it is turned off separately.
    platform::os::SetVirtualClock(false);
    vi::Reset();
}
