#pragma once
// The assignment statement: stores into an assignable value, optionally combining with what it holds.

#include "core/objects/cBasePtr.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcRecordFrame.h"
#include "game/script/core/gcValue.h"

// Sets its target from its value by an operation code stored in the data.
class gcDoSetValue : public gcRecordFrame<gcDoSetValue, gcAction>
{
    SNOW_TYPE(gcDoSetValue)
public:
    static constexpr unsigned int kVersion = 2;
    // The operation codes of the data format; other codes store nothing.
    enum eOp : int
    {
        kSet = 0,
        kAdd = 1,
        kSubtract = 2,
        kMultiply = 3,
        kDivide = 4, // no test for 0.0: the float quotient is stored
    };

    // Code 0, no target, no value.
    explicit gcDoSetValue(cBase* owner);
    gcDoSetValue& operator=(const gcDoSetValue&) = default;

    // The record frame: block version 2 exactly: the statement record, the code, the target object (anything
    // that is not an assignable value is dropped) and the value object. Another version, or a
    // statement record that fails, skips the block; false.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The record frame: the target and the value.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: for codes other than kSet reads the target once, evaluates the value once, then
    // stores by the code; yields the value, not what was stored. Without a target nothing is
    // evaluated and the result is 0.0; an empty value counts as 0.0.
    float Evaluate() const override;

    int GetOp() const { return m_nOp; }
    void SetOp(int op) { m_nOp = op; }
    gcLValue* GetTarget() const { return m_pTarget; }
    gcValue* GetValue() const { return m_pValue; }
    // Delete what the slot held and take the object (built by code) in its place.
    void SetTarget(gcLValue* target);
    void SetValue(gcValue* value);

private:
    int m_nOp;
    cBasePtrT<gcLValue> m_pTarget;
    cBasePtrT<gcValue> m_pValue;
};
