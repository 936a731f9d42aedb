#include "game/script/statements/gcDoEvaluation.h"

#include "game/script/core/gcExpression.h"
#include "game/script/statements/gcStatementSlots.h"

SNOW_DEFINE_TYPE(gcDoEvaluation, gcAction, 118)

gcDoEvaluation::gcDoEvaluation(cBase* owner)
    : gcAction(owner), m_pCondition(this), m_thenStatements(this), m_elseStatements(this)
{
}

gcDoEvaluation::~gcDoEvaluation() = default;

bool gcDoEvaluation::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<gcAction>(this, pool, 1)) {
        return false;
    }
    bool ok = gcStatementSlots::Read(block, this, m_pCondition);
    ok = m_thenStatements.Read(block) && ok;
    ok = m_elseStatements.Read(block) && ok;
    return ok;
}

void gcDoEvaluation::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                     unsigned int mode)
{
    if (visit != nullptr) {
        visit(referrer, this, context);
    }
    gcVisitChild(static_cast<gcValue*>(m_pCondition), flags, this, visit, context, mode);
    m_thenStatements.VisitReferences(flags, this, visit, context, mode);
    m_elseStatements.VisitReferences(flags, this, visit, context, mode);
}

void gcDoEvaluation::AssignCopy(const cBase* source)
{
    const gcDoEvaluation& other = *static_cast<const gcDoEvaluation*>(source);
    gcAction::operator=(other);
    m_pCondition = other.m_pCondition;
    m_thenStatements = other.m_thenStatements;
    m_elseStatements = other.m_elseStatements;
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
