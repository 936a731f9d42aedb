// Alarms over a clock that only the test and start-up controls move, the interrupt switch, and the
// data-cache store.

#include "platform/os/OS.h"
#include "platform/os/OSControl.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

// Guards the alarm clock, the armed list and the fields of the records while these functions
// change them.
std::mutex g_alarmMutex;
OSTime g_alarmClock = 0;
// Armed alarms; records belong to their callers, who keep them alive while armed.
std::vector<OSAlarm*>& ArmedAlarms()
{
    // Allocated once and not freed, so alarms can still be cancelled while static objects are
    // being destroyed.
    static auto* list = new std::vector<OSAlarm*>();
    return *list;
}

std::atomic<bool> g_interruptsEnabled{true};
std::atomic<std::uint64_t> g_storeCount{0};
std::atomic<std::uint64_t> g_storeBytes{0};

// The caller holds g_alarmMutex. An alarm that is not in the list is simply not found, as the
// search compares addresses only.
void Disarm(OSAlarm* alarm)
{
    std::vector<OSAlarm*>& armed = ArmedAlarms();
    armed.erase(std::remove(armed.begin(), armed.end(), alarm), armed.end());
    alarm->armed = false;
}

void Arm(OSAlarm* alarm)
{
    // Taking the alarm out first keeps it in the list at most once, so setting it again cannot
    // make it fire twice.
    Disarm(alarm);
    alarm->armed = true;
    ArmedAlarms().push_back(alarm);
}

} // namespace

void OSCreateAlarm(OSAlarm* alarm)
{
    std::lock_guard<std::mutex> guard(g_alarmMutex);
    Disarm(alarm);
    *alarm = OSAlarm{};
}

void OSSetAlarm(OSAlarm* alarm, OSTime tick, OSAlarmHandler handler)
{
    std::lock_guard<std::mutex> guard(g_alarmMutex);
    alarm->handler = handler;
    alarm->period = 0;
    alarm->start = g_alarmClock;
    // A negative tick counts as 0: the alarm is due at once, but its handler runs only when the
    // clock is next advanced.
    alarm->fire = g_alarmClock + std::max<OSTime>(tick, 0);
    Arm(alarm);
}

void OSSetPeriodicAlarm(OSAlarm* alarm, OSTime start, OSTime period, OSAlarmHandler handler)
{
    // Callers pass a start read from OSGetTime; only its distance from the host's now counts here.
    const OSTime ahead = start - OSGetTime();
    std::lock_guard<std::mutex> guard(g_alarmMutex);
    alarm->handler = handler;
    alarm->period = period;
    alarm->start = g_alarmClock + std::max<OSTime>(ahead, 0);
    // With the clock at 1000 and a period of 300, a start 50 ticks ahead fires first at 1050; one
    // 20 ticks past fires first at 1300.
    alarm->fire = ahead > 0 ? alarm->start : g_alarmClock + std::max<OSTime>(period, 0);
    Arm(alarm);
}

void OSCancelAlarm(OSAlarm* alarm)
{
    std::lock_guard<std::mutex> guard(g_alarmMutex);
    Disarm(alarm);
}

BOOL OSDisableInterrupts()
{
    return g_interruptsEnabled.exchange(false) ? 1 : 0;
}

BOOL OSEnableInterrupts()
{
    return g_interruptsEnabled.exchange(true) ? 1 : 0;
}

BOOL OSRestoreInterrupts(BOOL level)
{
    return g_interruptsEnabled.exchange(level != 0) ? 1 : 0;
}

void DCStoreRange(void*, std::uint32_t bytes)
{
    g_storeCount.fetch_add(1, std::memory_order_relaxed);
    g_storeBytes.fetch_add(bytes, std::memory_order_relaxed);
}

void platform::os::AdvanceAlarmClock(OSTime ticks)
{
    if (ticks <= 0) {
        return;
    }
    std::unique_lock<std::mutex> lock(g_alarmMutex);
    const OSTime target = g_alarmClock + ticks;
    for (;;) {
        OSAlarm* due = nullptr;
        for (OSAlarm* alarm : ArmedAlarms()) {
            // The earliest alarm goes first, and the strict comparison lets the one nearer the
            // front of the list win a tie.
            if (alarm->fire <= target && (due == nullptr || alarm->fire < due->fire)) {
                due = alarm;
            }
        }
        if (due == nullptr) {
            break;
        }
        // The handler sees the clock at its own firing time, not at the target; max keeps this
        // step from turning the clock back.
        g_alarmClock = std::max(g_alarmClock, due->fire);
        if (due->period > 0) {
            // Counting from the last firing time keeps the rhythm and catches up: a period of 300
            // set at 0 and advanced by 1000 fires at 300, 600 and 900, then waits for 1200.
            due->fire += due->period;
        } else {
            // A one-shot leaves the list before its handler runs, so a handler that sets it again
            // is not undone.
            Disarm(due);
        }
        const OSAlarmHandler handler = due->handler;
        // The handler may set or cancel alarms, this one included.
        lock.unlock();
        if (handler != nullptr) {
            OSContext context{};
            const BOOL level = OSDisableInterrupts();
            handler(due, &context);
            OSRestoreInterrupts(level);
        }
        // The search then starts afresh, since the handler may have changed the list.
        lock.lock();
    }
    g_alarmClock = target;
}

OSTime platform::os::AlarmClock()
{
    std::lock_guard<std::mutex> guard(g_alarmMutex);
    return g_alarmClock;
}

int platform::os::ArmedAlarmCount()
{
    std::lock_guard<std::mutex> guard(g_alarmMutex);
    return static_cast<int>(ArmedAlarms().size());
}

bool platform::os::InterruptsEnabled()
{
    return g_interruptsEnabled.load();
}

std::uint64_t platform::os::DataCacheStoreCount()
{
    return g_storeCount.load();
}

std::uint64_t platform::os::DataCacheStoreBytes()
{
    return g_storeBytes.load();
}

void platform::os::ClearDataCacheCounts()
{
    g_storeCount.store(0);
    g_storeBytes.store(0);
}
