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
constexpr OSTime OSNanosecondsToTicks(std::int64_t ns) { return (ns * (OS_TIMER_CLOCK / 250000)) / 4000; }

// Start-up: makes the two arenas (host allocations made once). Safe to call again.
void OSInit();

void* OSGetMEM1ArenaLo();
void* OSGetMEM1ArenaHi();
void OSSetMEM1ArenaLo(void* lo);
void* OSGetMEM2ArenaLo();
void* OSGetMEM2ArenaHi();
void OSSetMEM2ArenaLo(void* lo);

// Time since start-up in timer ticks (monotonic host clock, or the test clock of OSControl.h).
OSTime OSGetTime();
OSTick OSGetTick();

// The physical address of a byte in one of the two arenas: MEM1 from 0, MEM2 from 0x10000000, as
// the console's devices (the DSP among them) address memory. A host address outside both arenas has
// none: OS_PHYSICAL_INVALID.
constexpr std::uint32_t OS_PHYSICAL_INVALID = 0xFFFFFFFFu;
constexpr std::uint32_t OS_PHYSICAL_MEM2 = 0x10000000u;
std::uint32_t OSCachedToPhysical(const void* address);
// The arena byte at a physical address; null when no arena holds it.
void* OSPhysicalToCached(std::uint32_t physical);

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
// Starts another program of the console from path with the arguments that follow, up to a null one;
// the game ends (recorded with the path and arguments and handed on like OSRestart).
void OSExecl(const char* path, const char* arg0, ...);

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

// ---- Alarms, interrupts and the data cache ------------------------------------------------

// What an alarm handler is given of the interrupted context; nothing on this host.
struct OSContext
{
    std::uint32_t reserved;
};

struct OSAlarm;
// Runs in alarm (interrupt) context: interrupts are disabled while it runs.
using OSAlarmHandler = void (*)(OSAlarm* alarm, OSContext* context);

// Alarm record, owned by the caller. On this host alarms fire only when the stand-in's alarm clock
// is advanced (platform::os::AdvanceAlarmClock), never from a host timer, so runs are repeatable.
struct OSAlarm
{
    OSAlarmHandler handler;
    std::uint32_t tag;
    OSTime fire;   // alarm-clock time of the next firing
    OSTime period; // 0 for a one-shot alarm
    OSTime start;
    bool armed;
};

// Clears the record (the alarm is not set).
void OSCreateAlarm(OSAlarm* alarm);
// Fires handler once, tick timer ticks from now; setting an armed alarm again replaces it.
void OSSetAlarm(OSAlarm* alarm, OSTime tick, OSAlarmHandler handler);
// Fires handler at start and then every period ticks; a start already past (as OSGetTime read a
// moment ago) fires first one period from now.
void OSSetPeriodicAlarm(OSAlarm* alarm, OSTime start, OSTime period, OSAlarmHandler handler);
void OSCancelAlarm(OSAlarm* alarm);

// Disables interrupts (alarm handlers); returns whether they were enabled before.
BOOL OSDisableInterrupts();
// Enables interrupts; returns whether they were enabled before.
BOOL OSEnableInterrupts();
// Puts back the state a Disable or Enable returned; returns whether they were enabled before.
BOOL OSRestoreInterrupts(BOOL level);

// Writes a range of the data cache back to memory, so that devices reading memory directly (the
// DSP) see what the processor wrote. Host memory is coherent: only counted here.
void DCStoreRange(void* start, std::uint32_t bytes);

// ---- Paired-single quantisation ---------------------------------------------------------------

// Sets graphics quantisation register index (0 to 7) to the given load and store types; the paired-single
// code of some libraries relies on registers 2 to 5. Recorded only on this host.
void OSInitGQR(int index, int loadType, int storeType);

// ---- Host only: the end of a headless run ----
namespace platform::os {
// Whether the host asked the run to end (RequestEndOfRun in OSControl.h); the OS update then
// reports the end to every frame loop.
bool EndOfRunRequested();
} // namespace platform::os
