/*
 * Forwards a numbered command from script data to the stats-tracking service and turns the outcome
 * into a float for the script. The operands are evaluated inside the cases that need them, so a
 * command without operands runs no nested expression. Commands 6, 7 and 9 give the service's own
 * answer, and the others give a fixed 1.0.
 */
#include "game/script/network/gcDoStatsTrackingOp.h"

#include "core/text/cStringUtil.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/script/network/gcNetworkScript.h"
#include "net/services/nwStatsTracking.h"

GC_DEFINE_GAME_TYPE(gcDoStatsTrackingOp, 231)

bool gcDoStatsTrackingOp::ReadFields(cReadBlock& block, cMemPool*)
{
    // Only a missing command refuses the record; the results of the four reads that follow are
    // ignored.
    if (!block.Read(m_nCommand)) {
        return false;
    }
    m_a.Read(block);
    m_b.Read(block);
    // Texts whose own records are refused are no failure of this one.
    gcExpressionFrame::ReadSlot(block, m_pC);
    gcExpressionFrame::ReadSlot(block, m_pD);
    return true;
}

void gcDoStatsTrackingOp::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_a.VisitReferences(flags, this, visit, context, mode);
    m_b.VisitReferences(flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcStringValue*>(m_pC), flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcStringValue*>(m_pD), flags, this, visit, context, mode);
}

float gcDoStatsTrackingOp::Evaluate() const
{
    nwStatsTracking* service = nwStatsTracking::Get();
    if (service == nullptr) {
        return 0.0f;
    }
    switch (m_nCommand) {
    case 0: {
        char c[kTextSize];
        char d[kTextSize];
        gcNetworkScript::GetNarrowText(m_pC, c, kTextSize);
        gcNetworkScript::GetNarrowText(m_pD, d, kTextSize);
        service->Command0(c, d);
        return 1.0f;
    }
    case 1:
        service->Command1();
        return 1.0f;
    case 2:
        service->Command2();
        return 1.0f;
    // Two codes share one service call and differ in its flag: 3 passes true and 4 passes false.
    case 3:
    case 4:
        service->Command3(m_nCommand == 3);
        return 1.0f;
    case 5:
        service->Command5();
        return 1.0f;
    case 6:
        return static_cast<float>(service->Command6());
    // Both codes pass A and return the answer; the flag is false for 7 and true for 9.
    case 7:
    case 9:
        return static_cast<float>(service->Command7(m_a.EvaluateToInt(), m_nCommand == 9));
    case 8:
        service->Command8(m_a.EvaluateToInt());
        return 1.0f;
    default:
        return 1.0f;
    }
}
