/*
 * Implements counting semaphores with one mutex and one condition variable shared by every
 * OSSemaphore. Waiters sleep until their own count is positive; a signal raises a count under the
 * lock and then wakes them. Wait, try and signal return the count from before their change.
 */
#include "platform/vi/OSSemaphore.h"

#include <condition_variable>
#include <mutex>

namespace {

// One lock for every semaphore: the records stay plain words, as the console's are.
std::mutex& Lock()
{
    static std::mutex s_lock;
    return s_lock;
}

std::condition_variable& Wake()
{
    static std::condition_variable s_wake;
    return s_wake;
}

} // namespace

void OSInitSemaphore(OSSemaphore* semaphore, std::int32_t count)
{
    std::lock_guard<std::mutex> lock(Lock());
    semaphore->count = count;
}

std::int32_t OSWaitSemaphore(OSSemaphore* semaphore)
{
    std::unique_lock<std::mutex> lock(Lock());
    Wake().wait(lock, [semaphore] { return semaphore->count > 0; });
    return semaphore->count--;
}

std::int32_t OSTryWaitSemaphore(OSSemaphore* semaphore)
{
    std::lock_guard<std::mutex> lock(Lock());
    const std::int32_t before = semaphore->count;
    // A returned value of zero or less tells the caller that nothing was taken.
    if (before > 0) {
        --semaphore->count;
    }
    return before;
}

std::int32_t OSSignalSemaphore(OSSemaphore* semaphore)
{
    std::int32_t before;
    {
        std::lock_guard<std::mutex> lock(Lock());
        before = semaphore->count++;
    }
    // Waiters of all semaphores share the condition, so waking just one could pick a thread
    // waiting on another semaphore.
    Wake().notify_all();
    return before;
}

std::int32_t OSGetSemaphoreCount(OSSemaphore* semaphore)
{
    std::lock_guard<std::mutex> lock(Lock());
    return semaphore->count;
}
