#pragma once
// The statement that starts or stops a script timer.

#include "game/script/core/gcAction.h"
#include "game/script/core/gcRecordFrame.h"
#include "game/script/selectors/gcDesiredObjectT.h"

class gcDoTimerActivate : public gcRecordFrame<gcDoTimerActivate, gcAction>
{
    SNOW_TYPE(gcDoTimerActivate)
public:
    static constexpr unsigned int kVersion = 1;

    // The running event's initiator as the timer; start without a reset.
    explicit gcDoTimerActivate(cBase* owner);
    gcDoTimerActivate(const gcDoTimerActivate&) = delete;
    // The flag bits, the selector and both bytes.
    gcDoTimerActivate& operator=(const gcDoTimerActivate&) = default;

    // The record frame: the timer selector's own record, then the start and reset bytes (any byte
    // other than 0 is true).
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The record frame: the timer selector.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: a network client outside a full-screen streamed cinematic changes nothing (0.0),
    // nor does a selector that finds no timer (0.0); else the timer is started or stopped (1.0, even
    // when the active list is full and it stays idle).
    float Evaluate() const override;

    gcDesiredTimer m_timer;
    bool m_bStart = true;
    bool m_bReset = false;
};
