/*
 * Runs an assignment with an optional arithmetic step. Evaluate works through the target twice,
 * reading the old value where the code needs it and writing the result with Set, with the value
 * child evaluated in between. The statement owns both children, and its setters replace them.
 */
#include "game/script/statements/gcDoSetValue.h"

#include "game/script/core/gcExpression.h"
#include "game/script/statements/gcStatementSlots.h"

SNOW_DEFINE_TYPE(gcDoSetValue, gcAction, 120)

gcDoSetValue::gcDoSetValue(cBase* owner) : gcRecordFrame(owner), m_nOp(kSet), m_pTarget(this), m_pValue(this) {}

bool gcDoSetValue::ReadFields(cReadBlock& block, cMemPool*)
{
    block.Read(m_nOp);
    gcStatementSlots::Read(block, this, m_pTarget);
    gcStatementSlots::Read(block, this, m_pValue);
    return true;
}

void gcDoSetValue::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(static_cast<gcLValue*>(m_pTarget), flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcValue*>(m_pValue), flags, this, visit, context, mode);
}

void gcDoSetValue::SetTarget(gcLValue* target)
{
    // The slot is emptied before the delete, so it never points at a freed object. The argument
    // must not be the object already held.
    gcLValue* old = m_pTarget;
    m_pTarget.Store(nullptr);
    delete old;
    m_pTarget.Store(target);
}

void gcDoSetValue::SetValue(gcValue* value)
{
    gcValue* old = m_pValue;
    m_pValue.Store(nullptr);
    delete old;
    m_pValue.Store(value);
}

float gcDoSetValue::Evaluate() const
{
    gcLValue* target = m_pTarget;
    if (target == nullptr) {
        return 0.0f;
    }
    // The target is read before the value is evaluated, and only when the code combines with it.
    const float current = m_nOp != kSet ? target->Evaluate() : 0.0f;
    const float value = gcStatementSlots::Evaluate(m_pValue);
    // With kSubtract, a target holding 10 and a value of 3, the target is set to 7 and the
    // statement yields 3.
    switch (m_nOp) {
    case kSet:
        target->Set(value);
        break;
    case kAdd:
        target->Set(current + value);
        break;
    case kSubtract:
        target->Set(current - value);
        break;
    case kMultiply:
        target->Set(current * value);
        break;
    case kDivide:
        target->Set(current / value);
        break;
    default:
        break;
    }
    return value;
}
