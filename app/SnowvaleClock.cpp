/*
 * Keeps the time that console seconds are counted from and passes the time between two frame calls
 * on to the audio and alarm code. SnowvaleStartClock has to run before the other two functions,
 * because they measure against what it sets.
 */
#include "app/SnowvaleClock.h"
#include "core/system/cRand.h"
#include "core/system/cRandControl.h"

#include "platform/audio/AXControl.h"
#include "platform/os/OS.h"
#include "platform/os/OSControl.h"

namespace {

OSTime s_start = 0;
OSTime s_last = 0;
bool s_bFramed = false;

} // namespace

void SnowvaleStartClock(bool realtime)
{
    platform::os::SetVirtualClock(!realtime);
    if (!realtime) {
        // Both generators start from the same seed too, so that a run repeats itself.
        cSetRandomSeed(1, 0);
        cRandControl::SetIRandSeed(1);
    }
    s_start = OSGetTime();
    s_bFramed = false;
}

double SnowvaleConsoleSeconds()
{
    return static_cast<double>(OSGetTime() - s_start) / static_cast<double>(OS_TIMER_CLOCK);
}

void SnowvaleClockFrame()
{
    const OSTime now = OSGetTime();
    // When the time has not moved on, nothing is advanced, but s_last still takes the new reading.
    if (s_bFramed && now > s_last) {
        platform::audio::Advance(now - s_last);
        platform::os::AdvanceAlarmClock(now - s_last);
    }
    s_last = now;
    s_bFramed = true;
}
