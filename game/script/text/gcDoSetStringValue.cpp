/*
 * Reads, visits and runs a text assignment: target and source come from the record in that order,
 * and Evaluate hands the source to the target, which does the storing.
 */
#include "game/script/text/gcDoSetStringValue.h"

#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpressionFrame.h"

GC_DEFINE_GAME_TYPE(gcDoSetStringValue, 384)

bool gcDoSetStringValue::ReadFields(cReadBlock& block, cMemPool* pool)
{
    gcExpressionFrame::ReadMembers(block, pool, m_pTarget, m_pSource);
    return true;
}

void gcDoSetStringValue::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(static_cast<gcStringLValue*>(m_pTarget), flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcStringValue*>(m_pSource), flags, this, visit, context, mode);
}

float gcDoSetStringValue::Evaluate() const
{
    const gcStringLValue* target = m_pTarget;
    if (target == nullptr) {
        return 0.0f;
    }
    const gcStringValue* source = m_pSource;
    // A missing source is no failure: the target is still written and the result stays 1.0.
    if (source == nullptr) {
        target->Set(u"");
    } else {
        target->Set(source);
    }
    return 1.0f;
}
