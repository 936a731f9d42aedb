/*
 * Checks the life cycle of a cThread, the yield and primary-thread helpers, and the scoped lock
 * cLockRef. A thread object is created idle, runs once per Start, then calls OnCompleted and parks
 * until the next Start. WaitForFinish covers the run itself, while WaitUntilParked also covers
 * OnCompleted, so code that destroys the object or reads what OnCompleted wrote needs the latter.
 */
#include "core/system/cCoreStaticInit.h"
#include "core/system/cLock.h"
#include "core/system/cThread.h"

#include "platform/os/OSControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class CountingThread : public cThread
{
public:
    CountingThread() : cThread(kPriorityLow, 0x4000) {}
    // The wait belongs in the most derived destructor. Once that has finished, the counters and
    // the overrides are gone, and a worker still inside OnCompleted would be using them.
    ~CountingThread() override { WaitUntilParked(); }
    void Run() override { runs.fetch_add(1); }
    void OnCompleted() override { completions.fetch_add(1); }
    std::atomic<int> runs{0};
    std::atomic<int> completions{0};
};

// Takes its time in OnCompleted, after the running flag is already clear.
class SlowCompletionThread : public cThread
{
public:
    SlowCompletionThread() : cThread(kPriorityLow, 0) {}
    ~SlowCompletionThread() override { WaitUntilParked(); }
    void Run() override {}
    void OnCompleted() override
    {
        // The pause holds open the window between the end of the run and the end of OnCompleted,
        // so a wait that returned too early would find completed still false.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        completed.store(true);
    }
    std::atomic<bool> completed{false};
};

} // namespace

TEST(cThread, WaitUntilParkedOutlastsOnCompleted)
{
    SlowCompletionThread thread;
    thread.WaitUntilParked(); // never started: parked from creation
    thread.Start();
    thread.WaitForFinish();
    thread.WaitUntilParked();
    EXPECT_TRUE(thread.completed.load());
    EXPECT_FALSE(thread.IsRunning());

    // Destroyed right after the run: the destructor waits out OnCompleted.
    for (int i = 0; i < 3; ++i) {
        SlowCompletionThread quick;
        quick.Start();
    }
}

TEST(cThread, RestartsAfterWaitForFinish)
{
    CountingThread thread;
    ASSERT_TRUE(thread.IsCreated());
    EXPECT_FALSE(thread.IsRunning());
    thread.Start();
    thread.WaitForFinish();
    EXPECT_EQ(thread.runs.load(), 1);
    thread.Start();
    thread.WaitForFinish();
    EXPECT_EQ(thread.runs.load(), 2);
}

TEST(cThread, ManyQuickRestartsAreNeverLost)
{
    CountingThread thread;
    // Each Start may arrive while the worker is still on its way from the last run to its parked
    // state. Checking the count in every round stops at the first start that gets lost.
    for (int i = 1; i <= 500; ++i) {
        thread.Start();
        thread.WaitForFinish();
        ASSERT_EQ(thread.runs.load(), i);
    }
}

TEST(cThread, FailedCreationMakesStartAndWaitDoNothing)
{
    // The failure applies to the next creation, so this must come directly before the constructor.
    // The destructor waits too, and so depends on WaitUntilParked returning for a thread that
    // never existed.
    platform::os::FailNextThreadCreation();
    CountingThread thread;
    EXPECT_FALSE(thread.IsCreated());
    thread.Start();
    EXPECT_FALSE(thread.IsRunning());
    thread.WaitForFinish();
    thread.WaitUntilParked();
    EXPECT_EQ(thread.runs.load(), 0);
}

TEST(cThread, YieldRestoresThePriority)
{
    OSThread* self = OSGetCurrentThread();
    OSSetThreadPriority(self, 16);
    cThread::Yield();
    EXPECT_EQ(OSGetThreadPriority(self), 16);
}

TEST(cThread, PrimaryIsTheThreadThatRanStaticInitialisation)
{
    EXPECT_TRUE(s_bInPrimaryThread);
    EXPECT_TRUE(cThread::InPrimary());
    bool inWorker = true;
    std::thread t([&] { inWorker = cThread::InPrimary(); });
    // The join must come before inWorker is read, as it orders the worker's write before the
    // check.
    t.join();
    EXPECT_FALSE(inWorker);
    EXPECT_EQ(cThread::s_threadPriority[0], 31);
    EXPECT_EQ(cThread::s_threadPriority[1], 15);
    EXPECT_EQ(cThread::s_threadPriority[2], 1);
}

TEST(cLockRef, LocksOnlyWhenAsked)
{
    cLock lock;
    {
        cLockRef noLock(lock, false);
        bool got = false;
        std::thread t([&] {
            got = true;
            cLockRef other(lock, true);
        });
        // The worker takes the lock itself, so if noLock had taken it, this join would never
        // return.
        t.join();
        EXPECT_TRUE(got);
    }
    {
        cLockRef held(lock, true);
        // The same thread takes the lock a second time, which would block forever if the lock were
        // not recursive.
        cLockRef again(lock, true);  // recursive
    }
}
