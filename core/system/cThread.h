#pragma once
// A worker thread created once, suspended, and started any number of times: each start runs Run once.

#include "core/memory/cPoolObject.h"
#include "platform/os/OS.h"

#include <atomic>

class cThread : public cPoolObject
{
public:
    enum cThreadPriority
    {
        kPriorityLow = 0,
        kPriorityMedium = 1,
        kPriorityHigh = 2,
    };

    // OS priority of each priority class (0 is the highest OS priority, 31 the lowest).
    static const int s_threadPriority[3];

    // The third and fourth arguments have no effect on this platform.
    cThread(cThreadPriority priority, unsigned int stackSize, void* unused = nullptr, unsigned int unusedSize = 0);

    // Waits until the current run has ended.
    virtual void WaitForFinish();
    // Waits until the current run has ended and the worker has parked again, past OnCompleted. A
    // derived class calls it first in its destructor: until then the worker may still be calling
    // into the derived part, and it uses the thread record this object holds.
    void WaitUntilParked();
    // The thread's work, run once per Start on the worker.
    virtual void Run() = 0;
    // Called on the worker after each Run.
    virtual void OnCompleted();
    virtual ~cThread();

    // Starts one run; does nothing when the OS thread could not be created.
    void Start();
    bool IsRunning() const { return m_bRunning.load(std::memory_order_acquire); }
    bool IsCreated() const { return m_pThread != nullptr; }
    // Whether the caller is this object's worker.
    bool IsCurrent() const { return m_pThread != nullptr && OSGetCurrentThread() == m_pThread; }
    cThreadPriority GetPriority() const { return m_priority; }
    unsigned int GetStackSize() const { return m_stackSize; }

    // OS entry point: runs, completes and parks for ever.
    static void* ThreadFunc(void* thread);
    // Lets lower-priority workers progress while the caller waits.
    static void Yield();
    // Whether the caller is the thread that first called this (static initialisation's thread).
    static bool InPrimary();

private:
    OSThread* m_pThread;
    cThreadPriority m_priority;
    unsigned int m_stackSize;
    OSThread m_thread;
    void* m_pStack;
    std::atomic<bool> m_bRunning;
};
