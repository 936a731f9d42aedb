#include "game/script/statements/gcDoEvaluation.h"

#include "game/script/core/gcExpression.h"
#include "game/script/statements/gcStatementSlots.h"

SNOW_DEFINE_TYPE(gcDoEvaluation, gcAction, 118)

gcDoEvaluation::gcDoEvaluation(cBase* owner)
    : gcRecordFrame(owner), m_pCondition(this), m_thenStatements(this), m_elseStatements(this)
{
}

bool gcDoEvaluation::ReadFields(cReadBlock& block, cMemPool*)
{
    // A refused condition or statement stays as its read left it; only a damaged list fails the record.
    gcStatementSlots::Read(block, this, m_pCondition);
    const bool thenRead = m_thenStatements.Read(block);
    const bool elseRead = m_elseStatements.Read(block);
    return thenRead && elseRead;
}

void gcDoEvaluation::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(static_cast<gcValue*>(m_pCondition), flags, this, visit, context, mode);
    m_thenStatements.VisitReferences(flags, this, visit, context, mode);
    m_elseStatements.VisitReferences(flags, this, visit, context, mode);
}

void gcDoEvaluation::SetCondition(gcValue* condition)
{
    gcValue* old = m_pCondition;
    m_pCondition.Store(nullptr);
    delete old;
    m_pCondition.Store(condition);
}

float gcDoEvaluation::Evaluate() const
{
    // NaN compares unequal to 0.0 and so takes the then-list.
    if (gcStatementSlots::Evaluate(m_pCondition) != 0.0f) {
        return m_thenStatements.Evaluate();
    }
    return m_elseStatements.Evaluate();
}
