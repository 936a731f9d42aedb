#pragma once
// Test and start-up controls of the OS stand-in. Nothing in the engine calls these.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/MEMHeap.h"
#include "platform/os/OS.h"

namespace platform::os {

// Arena sizes as on the console; raised by one factor because objects with 8-byte
// pointers are larger here than on the 32-bit console.
constexpr std::size_t kMem1ArenaSize = 24u * 1024 * 1024;
constexpr std::size_t kMem2ArenaSize = 64u * 1024 * 1024;
constexpr std::size_t kMemoryBudgetFactor = 2;

// Sets the arena sizes used by the next OSInit that creates them (before any heap exists).
void SetArenaSizes(std::size_t mem1Bytes, std::size_t mem2Bytes);

// Makes every allocation from the heap fail (true) or behave normally (false).
void ForceHeapExhaustion(MEMHeapHandle heap, bool exhausted);

// Number of successful allocations and frees on a heap (for tests).
std::uint64_t HeapAllocationCount(MEMHeapHandle heap);

// Gives the blocks a poisoning build holds back from reuse to the free space now (nothing elsewhere): a
// process that starts the program again and again ends each run with the heap laid out alike.
void FlushHeapQuarantine(MEMHeapHandle heap);

// Makes the next OSCreateThread call fail.
void FailNextThreadCreation();

// ---- Reset, power, restart and menus ---------------------------------------------------------

// Presses the reset (power) button: runs the installed callback, if any.
void FireResetCallback();
void FirePowerCallback();

// Makes SIGINT and SIGTERM press the power button. The handler is one-shot: a second signal
// ends the process the default way. Without a power callback the signal ends the process at once.
void InstallPowerSignals();
// The signal whose handler last pressed the power button; 0 when none did since start or ClearExitRequests.
int PowerSignal();

// What the program asked the console to do.
enum class ExitRequest
{
    None,
    Restart,
    Shutdown,
    ReturnToMenu,
    ReturnToDataManager,
    Execl,
};
// The last request, the number of requests and the last restart code since start or ClearExitRequests.
ExitRequest LastExitRequest();
int ExitRequestCount();
std::uint32_t LastRestartCode();
// The path and the arguments of the last OSExecl (empty before any).
std::string LastExeclPath();
std::vector<std::string> LastExeclArgs();
// Forgets the recorded requests and the registered save region.
void ClearExitRequests();

// Called after a request is recorded; the program ends itself there. Without a handler the
// request only is recorded and the call returns (tests).
using ExitHandler = void (*)(ExitRequest request, std::uint32_t code);
void SetExitHandler(ExitHandler handler);

// ---- Alarms, interrupts and the data cache ------------------------------------------------

// Moves the alarm clock on by ticks, firing every alarm that falls due on the way, in time order,
// on the calling thread with interrupts disabled around each handler. Negative ticks do nothing.
void AdvanceAlarmClock(OSTime ticks);
// The alarm clock's time (0 at start; moved only by AdvanceAlarmClock).
OSTime AlarmClock();
// Number of alarms armed now.
int ArmedAlarmCount();
// Whether interrupts are enabled now.
bool InterruptsEnabled();
// DCStoreRange calls and the bytes they named, since start or ClearDataCacheCounts.
std::uint64_t DataCacheStoreCount();
std::uint64_t DataCacheStoreBytes();
void ClearDataCacheCounts();

// ---- Time and quantisation registers ------------------------------------------------------

// While on, OSGetTime reads a clock that only SetTime and AdvanceTime move (off by default).
void SetManualClock(bool on);
void SetTime(OSTime now);
void AdvanceTime(OSTime ticks);

// The virtual clock of a headless run. While on (and the manual clock off), OSGetTime reads a clock that
// stands still until the display's retrace is waited for (platform/vi) or the thread that turned the clock on
// yields: then, once every other thread the OS layer started is parked, it moves on to the next whole retrace
// period. A thread that the clock's thread resumes runs only from that thread's next wait on, never beside
// it. What a run sees then depends on what it does, not on the host's speed, and waiting costs no real time.
// Turning it on starts it at one second; turning it off goes back to the host clock.
void SetVirtualClock(bool on);
bool IsVirtualClockOn();
// The display's retrace period, in which the virtual clock moves (the video interface sets it from the
// television mode; a 60 Hz period until then).
void SetRetracePeriod(OSTime ticks);
OSTime GetRetracePeriod();
// Lets the threads the clock's thread resumed run, waits until every other thread the OS layer started is
// parked, then moves the virtual clock on to the next multiple of the retrace period. Nothing while the virtual
// clock is off.
void AdvanceToNextRetrace();

// Whether OSInitGQR set register index since ResetGQRs, and the types it set.
bool GetGQR(int index, int* loadType, int* storeType);
void ResetGQRs();

// ---- End of a headless run ----

// Asks every frame loop to end (on) or lets them run again (off): while on, cUpdateOS returns
// false. Off at start.
void RequestEndOfRun(bool on);

} // namespace platform::os
