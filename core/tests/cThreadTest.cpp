#include "core/system/cCoreStaticInit.h"
#include "core/system/cLock.h"
#include "core/system/cThread.h"

#include "platform/os/OSControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class CountingThread : public cThread
{
public:
    CountingThread() : cThread(kPriorityLow, 0x4000) {}
    void Run() override { runs.fetch_add(1); }
    void OnCompleted() override { completions.fetch_add(1); }
    std::atomic<int> runs{0};
    std::atomic<int> completions{0};
};

} // namespace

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
    for (int i = 1; i <= 500; ++i) {
        thread.Start();
        thread.WaitForFinish();
        ASSERT_EQ(thread.runs.load(), i);
    }
}

TEST(cThread, FailedCreationMakesStartAndWaitDoNothing)
{
    platform::os::FailNextThreadCreation();
    CountingThread thread;
    EXPECT_FALSE(thread.IsCreated());
    thread.Start();
    EXPECT_FALSE(thread.IsRunning());
    thread.WaitForFinish();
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
        t.join();
        EXPECT_TRUE(got);
    }
    {
        cLockRef held(lock, true);
        cLockRef again(lock, true);  // recursive
    }
}
