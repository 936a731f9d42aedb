/*
 * Both Compute and Set work on the state info that gcStateInfo::s_pCurStateInfo points to at the
 * call; without one, reading gives 0.0 and setting neither arms nor counts.
 */
#include "game/script/values/gcValStateTimer.h"

#include "game/core/gcGameTypes.h"
#include "game/script/core/gcTruncateToInt.h"
#include "game/script/definitions/gcStateInfo.h"

GC_DEFINE_GAME_TYPE(gcValStateTimer, 279)

int gcValStateTimer::s_nArmed = 0;

float gcValStateTimer::Compute() const
{
    const gcStateInfo* info = gcStateInfo::s_pCurStateInfo;
    return info != nullptr ? info->timer.GetSeconds() : 0.0f;
}

int gcValStateTimer::ToTicks(float seconds)
{
    const int ticks = gcTruncateToInt(seconds * static_cast<float>(cTimeValue::TICKS_PER_SECOND));
    // Small negative times truncate to 0 too, so they arm 1 tick.
    return ticks == 0 ? 1 : ticks;
}

void gcValStateTimer::Set(float seconds)
{
    if (gcStateInfo* info = gcStateInfo::s_pCurStateInfo) {
        info->timer = ToTicks(seconds);
        ++s_nArmed;
    }
}
