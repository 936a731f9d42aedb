#pragma once
// The data value that reads and arms the state timer of the state machine handling a message.

#include "game/script/values/gcValueFrame.h"

class gcValStateTimer : public gcValueFrame<gcValStateTimer, gcLValue>
{
    SNOW_TYPE(gcValStateTimer)
public:
    static constexpr unsigned int kVersion = 1;

    explicit gcValStateTimer(cBase* owner) : gcValueFrame(owner) {}
    gcValStateTimer(const gcValStateTimer&) = delete;
    gcValStateTimer& operator=(const gcValStateTimer&) = default;

    // The data-value frame: no fields of its own.
    bool ReadFields(cReadBlock&, cMemPool*) { return true; }
    // The handling state info's timer in seconds (-1/600 while off); 0.0 outside a message.
    float Compute() const;
    // gcLValue: arms the handling state info's timer with seconds, truncated to ticks (saturating;
    // NaN as gcTruncateToInt gives it); 0 ticks become 1, so that the timer runs out on the owner's
    // next update, and a negative count leaves it off. Nothing outside a message.
    void Set(float seconds) override;

    // The ticks Set stores for seconds.
    static int ToTicks(float seconds);

    // Timers Set armed since start-up, for the program's report.
    static int s_nArmed;
};
