#include "core/system/cThread.h"

#include "core/memory/cMemPool.h"

#include <cstring>

const int cThread::s_threadPriority[3] = {31, 15, 1};

cThread::cThread(cThreadPriority priority, unsigned int stackSize, void*, unsigned int)
    : m_pThread(nullptr), m_priority(priority), m_stackSize(stackSize), m_thread(), m_pStack(nullptr),
      m_bRunning(false)
{
    cHandleMemInit();
    if (stackSize != 0) {
        m_pStack = cPlatformMalloc(stackSize, true, 4);
    }
    std::memset(&m_thread, 0, sizeof(m_thread));
    const int classIndex = (priority >= kPriorityLow && priority <= kPriorityHigh) ? priority : kPriorityLow;
    void* stackTop = m_pStack != nullptr ? static_cast<unsigned char*>(m_pStack) + stackSize : nullptr;
    if (OSCreateThread(&m_thread, &cThread::ThreadFunc, this, stackTop, stackSize, s_threadPriority[classIndex],
                       OS_THREAD_ATTR_DETACH)) {
        m_pThread = &m_thread;
    }
}

cThread::~cThread()
{
    // Derived classes have waited already; this covers a thread object destroyed without a run
    // in progress. A run still going on is not waited for: owners destroy thread objects only at
    // program end, and a run may never end then.
    if (!m_bRunning.load(std::memory_order_acquire)) {
        WaitUntilParked();
    }
    if (m_pStack != nullptr) {
        cPlatformFree(m_pStack, true);
    }
}

void cThread::Start()
{
    if (m_pThread == nullptr) {
        return;
    }
    m_bRunning.store(true, std::memory_order_release);
    OSCheckActiveThreads();
    // The OS layer counts resumes, so a start that comes while the worker is between
    // clearing the flag and parking itself is not lost.
    OSResumeThread(m_pThread);
}

void* cThread::ThreadFunc(void* arg)
{
    cThread* self = static_cast<cThread*>(arg);
    for (;;) {
        self->Run();
        self->m_bRunning.store(false, std::memory_order_release);
        self->OnCompleted();
        OSSuspendThread(OSGetCurrentThread());
    }
    return nullptr;
}

void cThread::WaitForFinish()
{
    while (m_bRunning.load(std::memory_order_acquire)) {
        Yield();
    }
}

void cThread::WaitUntilParked()
{
    if (m_pThread == nullptr) {
        return;
    }
    // The running flag alone is not enough: it is cleared before OnCompleted, and the worker
    // parks only after it. The OS layer's parked state is set under its lock once the worker
    // no longer touches this object.
    while (m_bRunning.load(std::memory_order_acquire) || !OSIsThreadSuspended(m_pThread)) {
        Yield();
    }
}

void cThread::OnCompleted() {}

void cThread::Yield()
{
    OSThread* self = OSGetCurrentThread();
    const std::int32_t priority = OSGetThreadPriority(self);
    OSSetThreadPriority(self, OS_PRIORITY_MAX);
    OSYieldThread();
    OSSetThreadPriority(self, priority);
}

bool cThread::InPrimary()
{
    static OSThread* s_pPrimaryThreadId = OSGetCurrentThread();
    return OSGetCurrentThread() == s_pPrimaryThreadId;
}
