#pragma once
// The statement that sends one of ten commands to the online stats-tracking service.

#include "core/objects/cBasePtr.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcRecordFrame.h"
#include "game/script/core/gcStringValue.h"
#include "game/script/selectors/gcDesiredValue.h"

class gcDoStatsTrackingOp : public gcRecordFrame<gcDoStatsTrackingOp, gcAction>
{
    SNOW_TYPE(gcDoStatsTrackingOp)
public:
    static constexpr unsigned int kVersion = 1;
    // Command 0's texts keep at most 39 characters.
    static constexpr int kTextSize = 40;

    explicit gcDoStatsTrackingOp(cBase* owner) : gcRecordFrame(owner), m_a(this), m_b(this), m_pC(this), m_pD(this) {}
    gcDoStatsTrackingOp(const gcDoStatsTrackingOp&) = delete;
    gcDoStatsTrackingOp& operator=(const gcDoStatsTrackingOp&) = default;

    // The record frame: the command, A and B (nested), then the texts C and D directly.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: the command's answer (1.0 for those without one, or an unknown command); 0.0 without
    // the service, evaluating nothing.
    float Evaluate() const override;

    int m_nCommand = 1;
    gcDesiredValue m_a;
    // Read, copied and visited; no command uses it.
    gcDesiredValue m_b;
    cBasePtrT<gcStringValue> m_pC;
    cBasePtrT<gcStringValue> m_pD;
};
