#pragma once
// Host stand-in for the console operating system: arenas, time, threads, mutexes, reset and power.
// Engine code calls these by the console's names; only this folder knows they are host calls.

#include <cstdint>

using BOOL = int;
using OSTime = std::int64_t;
using OSTick = std::uint32_t;

// The console's timer runs at a quarter of the 243 MHz bus clock.
constexpr std::int64_t OS_BUS_CLOCK = 243000000;
constexpr std::int64_t OS_TIMER_CLOCK = OS_BUS_CLOCK / 4;

constexpr OSTime OSSecondsToTicks(std::int64_t s) { return s * OS_TIMER_CLOCK; }
constexpr OSTime OSMillisecondsToTicks(std::int64_t ms) { return ms * (OS_TIMER_CLOCK / 1000); }
constexpr std::int64_t OSTicksToMilliseconds(OSTime t) { return t / (OS_TIMER_CLOCK / 1000); }
constexpr std::int64_t OSTicksToMicroseconds(OSTime t) { return (t * 8) / (OS_TIMER_CLOCK / 125000); }

// Start-up: makes the two arenas (host allocations made once). Safe to call again.
void OSInit();

void* OSGetMEM1ArenaLo();
void* OSGetMEM1ArenaHi();
void OSSetMEM1ArenaLo(void* lo);
void* OSGetMEM2ArenaLo();
void* OSGetMEM2ArenaHi();
void OSSetMEM2ArenaLo(void* lo);

// Time since start-up in timer ticks (monotonic host clock).
OSTime OSGetTime();
OSTick OSGetTick();

// The console memory that survives a software restart (128 bytes at 0x80700000 on the console).
void* OSGetSaveRegionArea();

// ---- Reset, power, restart and menus ---------------------------------------------------------

// Called when the reset button is pressed (the power button, for the power callback). They run
// outside the frame, like interrupt handlers: they should only latch a flag.
using OSResetCallback = void (*)();
using OSPowerCallback = void (*)();
// Installs the callback; returns the previous one.
OSResetCallback OSSetResetCallback(OSResetCallback callback);
OSPowerCallback OSSetPowerCallback(OSPowerCallback callback);

// Registers [start, end) as the memory kept across a restart.
void OSSetSaveRegion(void* start, void* end);
// The registered save region (both null when none).
void OSGetSaveRegion(void** start, void** end);

// Restarts the program with the given code; on this host the request is recorded and handed to
// the program's exit handler (see OSControl.h), which may end the process.
void OSRestart(std::uint32_t resetCode);
// Switches the console off (recorded and handed on like OSRestart).
void OSShutdownSystem();
// Leaves for the system menu (recorded and handed on like OSRestart).
void OSReturnToMenu();
// Leaves for the data-management screen (recorded and handed on like OSRestart).
void OSReturnToDataManager();

// ---- Threads -------------------------------------------------------------------------------

struct OSThreadImpl;

// Thread record. The engine embeds it and zero-fills it before creation.
struct OSThread
{
    OSThreadImpl* impl;
    std::int32_t priority;
    std::uint16_t attr;
};

using OSThreadFunc = void* (*)(void*);

constexpr std::uint16_t OS_THREAD_ATTR_DETACH = 0x0001;
constexpr int OS_PRIORITY_MIN = 0;   // highest
constexpr int OS_PRIORITY_MAX = 31;  // lowest
constexpr int OS_PRIORITY_DEFAULT = 16;

// Creates a suspended thread that will run func(arg) once resumed. Stack arguments are kept
// for the record only: host threads use host stacks.
BOOL OSCreateThread(OSThread* thread, OSThreadFunc func, void* arg, void* stackTop, std::uint32_t stackSize,
                    std::int32_t priority, std::uint16_t attr);
// Decrements the suspend count; the thread runs when it reaches 0. Returns the previous count.
// A resume that arrives before the thread suspends itself is kept, so a start is never lost.
std::int32_t OSResumeThread(OSThread* thread);
// Increments the suspend count. On the calling thread this blocks until resumed; on another
// thread it takes effect at that thread's next yield. Returns the previous count.
std::int32_t OSSuspendThread(OSThread* thread);
// The calling thread's record (threads the OS layer did not create get one on first call).
OSThread* OSGetCurrentThread();
std::int32_t OSGetThreadPriority(OSThread* thread);
BOOL OSSetThreadPriority(OSThread* thread, std::int32_t priority);
void OSYieldThread();
std::int32_t OSCheckActiveThreads();
// True while the thread is parked in a suspension (created, or suspended itself).
BOOL OSIsThreadSuspended(OSThread* thread);

// ---- Mutexes (recursive, like the console's) ---------------------------------------------

// The record holds the host mutex in place: like the console's, it needs no destruction.
struct OSMutex
{
    alignas(16) unsigned char storage[64];
};

void OSInitMutex(OSMutex* mutex);
void OSLockMutex(OSMutex* mutex);
void OSUnlockMutex(OSMutex* mutex);
BOOL OSTryLockMutex(OSMutex* mutex);
