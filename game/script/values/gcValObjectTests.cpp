/*
 * Answers yes-or-no questions about selected objects as 1.0 or 0.0, so that scripts can use them
 * as numbers. The validity and comparison tests resolve their selectors to object pointers and
 * look only at those. The relation and category tests instead pass an entry's key to the selector,
 * which answers for its own object. An empty selector slot is a normal state throughout, so each
 * Compute handles null before using a selector.
 */
#include "game/script/values/gcValObjectTests.h"

#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpression.h"
#include "game/script/core/gcExpressionFrame.h"

GC_DEFINE_GAME_TYPE(gcValObjectIsValid, 444)
GC_DEFINE_GAME_TYPE(gcValObjectHasRelation, 320)
GC_DEFINE_GAME_TYPE(gcValObjectHasCategory, 307)
GC_DEFINE_GAME_TYPE(gcValObjectCompare, 321)

namespace {

float Truth(bool value)
{
    return value ? 1.0f : 0.0f;
}

// The object a selector slot gives; null for an empty slot.
cBase* ObjectOf(const gcDesiredObject* selector)
{
    return selector != nullptr ? selector->GetObject(false) : nullptr;
}

} // namespace

bool gcValObjectIsValid::ReadFields(cReadBlock& block, cMemPool* pool)
{
    // An empty slot is no failure: the read reports success, and Compute then gives 0.0.
    gcExpressionFrame::ReadMember(block, pool, m_pObject);
    return true;
}

void gcValObjectIsValid::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(static_cast<gcDesiredObject*>(m_pObject), flags, this, visit, context, mode);
}

float gcValObjectIsValid::Compute() const
{
    return Truth(ObjectOf(m_pObject) != nullptr);
}

bool gcValObjectHasRelation::ReadFields(cReadBlock& block, cMemPool* pool)
{
    gcExpressionFrame::ReadMember(block, pool, m_pObject);
    // A refused entry selector fails its holder's record.
    return m_relationship.Read(block) && block.Read(m_bExact);
}

void gcValObjectHasRelation::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(static_cast<gcDesiredObject*>(m_pObject), flags, this, visit, context, mode);
    gcVisitChild(&m_relationship, flags, this, visit, context, mode);
}

float gcValObjectHasRelation::Compute() const
{
    const gcDesiredObject* selector = m_pObject;
    // Returning here also means that the entry's key is never resolved for an empty slot.
    if (selector == nullptr) {
        return 0.0f;
    }
    return Truth(selector->HasRelationship(m_relationship.GetKey(), m_bExact));
}

bool gcValObjectHasCategory::ReadFields(cReadBlock& block, cMemPool* pool)
{
    gcExpressionFrame::ReadMember(block, pool, m_pObject);
    return m_category.Read(block);
}

void gcValObjectHasCategory::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(static_cast<gcDesiredObject*>(m_pObject), flags, this, visit, context, mode);
    gcVisitChild(&m_category, flags, this, visit, context, mode);
}

float gcValObjectHasCategory::Compute() const
{
    const gcDesiredObject* selector = m_pObject;
    if (selector == nullptr) {
        return 0.0f;
    }
    return Truth(selector->HasCategory(m_category.GetKey()));
}

bool gcValObjectCompare::ReadFields(cReadBlock& block, cMemPool* pool)
{
    gcExpressionFrame::ReadMembers(block, pool, m_pFirst, m_pSecond);
    return true;
}

void gcValObjectCompare::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(static_cast<gcDesiredObject*>(m_pFirst), flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcDesiredObject*>(m_pSecond), flags, this, visit, context, mode);
}

float gcValObjectCompare::Compute() const
{
    // Held in a local to fix the order: C++ does not say which operand of == is evaluated first,
    // and resolving a selector runs other code.
    const cBase* first = ObjectOf(m_pFirst);
    return Truth(first == ObjectOf(m_pSecond));
}
