#pragma once
// The while loop.

#include "core/objects/cBasePtr.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcExpressionList.h"
#include "game/script/core/gcRecordFrame.h"
#include "game/script/core/gcValue.h"

// Runs its body through the interpreter's loop record while its condition is not 0.0 (NaN counts
// as true), with no loop object, for at most kMaxPasses passes in one evaluation.
class gcDoWhile : public gcRecordFrame<gcDoWhile, gcAction>
{
    SNOW_TYPE(gcDoWhile)
public:
    static constexpr unsigned int kVersion = 1;
    // Bounds a runaway loop within one run of an event; the loop ends silently there.
    static constexpr int kMaxPasses = 10000;

    // No condition, an empty body.
    explicit gcDoWhile(cBase* owner);
    gcDoWhile& operator=(const gcDoWhile&) = default;

    // The record frame: block version 1 exactly: the statement record, the condition object and the body.
    // Another version, or a statement record that fails, skips the block; false.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The record frame: the condition and the statements of the body.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: the running event's result after the last pass, 0.0 when no pass ran or there is
    // no condition. A return or break in the body ends the loop; the break flag is clear afterwards.
    float Evaluate() const override;

    gcValue* GetCondition() const { return m_pCondition; }
    // Deletes the condition and takes condition (built by code) in its place.
    void SetCondition(gcValue* condition);
    gcExpressionList& GetStatements() { return m_statements; }

private:
    cBasePtrT<gcValue> m_pCondition;
    gcExpressionList m_statements;
};
