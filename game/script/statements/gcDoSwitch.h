#pragma once
// The switch statement, its cases and the case range value.

#include "core/containers/cBaseArray.h"
#include "core/objects/cBasePtr.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcExpressionList.h"
#include "game/script/core/gcRecordFrame.h"
#include "game/script/core/gcValue.h"

// Evaluates its condition, then offers the value to the statements of its case list in order: the
// first one that yields a non-zero result ends the switch (1.0); when none does, the default list
// runs (0.0). The break flag is cleared when the switch ends; the return flag stays.
class gcDoSwitch : public gcRecordFrame<gcDoSwitch, gcAction>
{
    SNOW_TYPE(gcDoSwitch)
public:
    static constexpr unsigned int kVersion = 1;
    // The value of the switch that is matching its cases, read by the cases and the case range. A
    // switch puts back the value it found when it ends, so a switch started from inside another's
    // case values leaves the outer value to the outer switch's remaining cases.
    static float s_fCurCondition;

    // No condition, both lists empty.
    explicit gcDoSwitch(cBase* owner);
    gcDoSwitch& operator=(const gcDoSwitch&) = default;

    // The record frame: block version 1 exactly: the statement record, the condition object, the case list and
    // the default list. Another version, or a statement record that fails, skips the block; false.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The record frame: the condition and the statements of both lists.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: 1.0 when a case statement matched (or a flag ended the matching), 0.0 after the
    // default list. An empty condition counts as 0.0. Outside a run nothing runs and the result is 0.0.
    float Evaluate() const override;

    gcValue* GetCondition() const { return m_pCondition; }
    // Deletes the condition and takes condition (built by code) in its place.
    void SetCondition(gcValue* condition);
    gcExpressionList& GetCases() { return m_cases; }
    gcExpressionList& GetDefaultStatements() { return m_defaultStatements; }

private:
    cBasePtrT<gcValue> m_pCondition;
    gcExpressionList m_cases;
    gcExpressionList m_defaultStatements;
};

// One case of a switch: up to three values, the first empty one ending the list. Matches when a
// value equals the switch's value exactly (NaN never matches), then runs its statements.
class gcDoSwitchCase : public gcAction
{
    SNOW_TYPE(gcDoSwitchCase)
public:
    static constexpr int kNumValues = 3;

    // Three empty values, no statements.
    explicit gcDoSwitchCase(cBase* owner);
    // Deletes the values and the statements.
    ~gcDoSwitchCase() override;

    // cBase: block version 1 exactly: the statement record, the statement list, then values 0, 1 and
    // 2 as objects. Another version, or a statement record that fails, skips the block; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, then the values and the statements.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the flag bits, deep copies of the values and of the statements.
    void AssignCopy(const cBase* source) override;
    // gcExpression: 1.0 when a value matched and the statements ran, else 0.0. Values after the first
    // empty one are not evaluated.
    float Evaluate() const override;

    // Value i (0 to 2), or null.
    gcValue* GetValue(int i) const { return i >= 0 && i < m_values.GetSize() ? m_values[i] : nullptr; }
    // Deletes value i and takes value (built by code) in its place.
    void SetValue(int i, gcValue* value);
    gcExpressionList& GetStatements() { return m_statements; }

private:
    cBaseArrayT<gcValue*> m_values;
    gcExpressionList m_statements;
};

// A case value that matches a range: yields the switch's value when it lies between the low and the
// high bound (both included), otherwise a bound that differs from it. The high bound is evaluated
// only when the value is not below the low one.
class gcValCaseRange : public gcValue
{
    SNOW_TYPE(gcValCaseRange)
public:
    static constexpr int kLow = 0;
    static constexpr int kHigh = 1;

    // Two empty bounds.
    explicit gcValCaseRange(cBase* owner);
    // Deletes the bounds.
    ~gcValCaseRange() override;

    // cBase: block version 1 exactly: the value record, then the low and the high bound as objects.
    // Another version, or a value record that fails, skips the block; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, then both bounds.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: deep copies of the bounds.
    void AssignCopy(const cBase* source) override;
    // gcExpression: see the class; an empty bound counts as 0.0.
    float Evaluate() const override;

    // Bound i (kLow or kHigh), or null.
    gcValue* GetBound(int i) const { return i >= 0 && i < m_bounds.GetSize() ? m_bounds[i] : nullptr; }
    // Deletes bound i and takes bound (built by code) in its place.
    void SetBound(int i, gcValue* bound);

private:
    cBaseArrayT<gcValue*> m_bounds;
};
