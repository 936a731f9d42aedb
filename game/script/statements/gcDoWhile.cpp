#include "game/script/statements/gcDoWhile.h"

#include "game/script/core/gcEvent.h"
#include "game/script/core/gcExpression.h"
#include "game/script/statements/gcStatementSlots.h"

SNOW_DEFINE_TYPE(gcDoWhile, gcAction, 465)

gcDoWhile::gcDoWhile(cBase* owner) : gcAction(owner), m_pCondition(this), m_statements(this) {}

gcDoWhile::~gcDoWhile() = default;

bool gcDoWhile::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<gcAction>(this, pool, 1)) {
        return false;
    }
    bool ok = gcStatementSlots::Read(block, this, m_pCondition);
    ok = m_statements.Read(block) && ok;
    return ok;
}

void gcDoWhile::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    if (visit != nullptr) {
        visit(referrer, this, context);
    }
    gcVisitChild(static_cast<gcValue*>(m_pCondition), flags, this, visit, context, mode);
    m_statements.VisitReferences(flags, this, visit, context, mode);
}

void gcDoWhile::AssignCopy(const cBase* source)
{
    const gcDoWhile& other = *static_cast<const gcDoWhile*>(source);
    gcAction::operator=(other);
    m_pCondition = other.m_pCondition;
    m_statements = other.m_statements;
}

void gcDoWhile::SetCondition(gcValue* condition)
{
    gcValue* old = m_pCondition;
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
