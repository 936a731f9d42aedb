/*
 * Reads a timer selector with two switches and, when evaluated, applies them to the timer it
 * finds.
 */
#include "game/script/flow/gcDoTimerActivate.h"

#include "game/core/content/gcTimer.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpressionFrame.h"

GC_DEFINE_GAME_TYPE(gcDoTimerActivate, 223)

gcDoTimerActivate::gcDoTimerActivate(cBase* owner) : gcRecordFrame(owner), m_timer(this) {}

bool gcDoTimerActivate::ReadFields(cReadBlock& block, cMemPool* pool)
{
    gcExpressionFrame::ReadMember(block, pool, m_timer);
    // The start byte precedes the reset byte; if the first read fails, the second is not tried.
    return block.Read(m_bStart) && block.Read(m_bReset);
}

void gcDoTimerActivate::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_timer.VisitReferences(flags, this, visit, context, mode);
}

float gcDoTimerActivate::Evaluate() const
{
    // Tested before the selector runs, so a refused machine does not even look for the timer.
    if (!gcExpressionFrame::PassesNetworkRoleTest(true)) {
        return 0.0f;
    }
    gcTimer* timer = m_timer.Get(true);
    if (timer == nullptr) {
        return 0.0f;
    }
    timer->Activate(m_bStart, m_bReset);
    return 1.0f;
}
