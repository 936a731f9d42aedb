#pragma once
// The conditional statement: if-then-else over two statement lists.

#include "core/objects/cBasePtr.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcExpressionList.h"
#include "game/script/core/gcRecordFrame.h"
#include "game/script/core/gcValue.h"

// Runs its then-list when the condition is not 0.0 (NaN counts as true), else its else-list, in the
// running event's stack item.
class gcDoEvaluation : public gcRecordFrame<gcDoEvaluation, gcAction>
{
    SNOW_TYPE(gcDoEvaluation)
public:
    static constexpr unsigned int kVersion = 1;
    // No condition, both lists empty.
    explicit gcDoEvaluation(cBase* owner);
    gcDoEvaluation& operator=(const gcDoEvaluation&) = default;

    // The record frame: block version 1 exactly: the statement record, the condition object, the then-list and
    // the else-list. Another version, or a statement record that fails, skips the block; false.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The record frame: the condition and the statements of both lists.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: the running event's result after the chosen list; an empty condition counts as
    // 0.0.
    float Evaluate() const override;

    gcValue* GetCondition() const { return m_pCondition; }
    // Deletes the condition and takes condition (built by code) in its place.
    void SetCondition(gcValue* condition);
    gcExpressionList& GetThenStatements() { return m_thenStatements; }
    gcExpressionList& GetElseStatements() { return m_elseStatements; }

private:
    cBasePtrT<gcValue> m_pCondition;
    gcExpressionList m_thenStatements;
    gcExpressionList m_elseStatements;
};
