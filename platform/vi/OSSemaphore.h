#pragma once
// Host stand-in for the console's counting semaphores, which the video frame waits on for the graphics
// processor's draw-done signal. Any thread may signal; a wait blocks while the count is 0.

#include <cstdint>

struct OSSemaphore
{
    std::int32_t count;
};

void OSInitSemaphore(OSSemaphore* semaphore, std::int32_t count);
// Waits until the count is above 0, then takes one; returns the count before taking.
std::int32_t OSWaitSemaphore(OSSemaphore* semaphore);
// Takes one when the count is above 0, without waiting; returns the count before.
std::int32_t OSTryWaitSemaphore(OSSemaphore* semaphore);
// Adds one and wakes the waiters; returns the count before.
std::int32_t OSSignalSemaphore(OSSemaphore* semaphore);
std::int32_t OSGetSemaphoreCount(OSSemaphore* semaphore);
