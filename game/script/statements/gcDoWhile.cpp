/*
 * Repeats a list of statements while a condition value is non-zero. Each pass evaluates the
 * condition first and then hands the body to a gcLoop, whose Update decides whether another pass
 * is tried and whose End supplies the statement's result.
 */
#include "game/script/statements/gcDoWhile.h"

#include "game/script/core/gcEvent.h"
#include "game/script/core/gcExpression.h"
#include "game/script/statements/gcStatementSlots.h"

SNOW_DEFINE_TYPE(gcDoWhile, gcAction, 465)

gcDoWhile::gcDoWhile(cBase* owner) : gcRecordFrame(owner), m_pCondition(this), m_statements(this) {}

bool gcDoWhile::ReadFields(cReadBlock& block, cMemPool*)
{
    // A refused condition or statement stays as its read left it; only a damaged list fails the record.
    gcStatementSlots::Read(block, this, m_pCondition);
    return m_statements.Read(block);
}

void gcDoWhile::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(static_cast<gcValue*>(m_pCondition), flags, this, visit, context, mode);
    m_statements.VisitReferences(flags, this, visit, context, mode);
}

void gcDoWhile::SetCondition(gcValue* condition)
{
    gcValue* old = m_pCondition;
    // Emptied before the delete so that the slot never points at a freed condition.
    m_pCondition.Store(nullptr);
    delete old;
    m_pCondition.Store(condition);
}

float gcDoWhile::Evaluate() const
{
    const gcValue* condition = m_pCondition;
    if (condition == nullptr) {
        return 0.0f;
    }
    gcEvent::gcLoop loop;
    // A condition that is 0.0 at once gives no pass; one that stays non-zero is evaluated 10000
    // times, with one pass after each.
    for (int passes = 0; passes < kMaxPasses; ++passes) {
        // NaN compares unequal to 0.0 and so goes on.
        if (condition->Evaluate() == 0.0f) {
            break;
        }
        if (!loop.Update(nullptr, m_statements)) {
            break;
        }
    }
    return loop.End();
}
