/*
 * Implements a switch whose cases are ordinary statements. The switch publishes its condition's
 * value in the static s_fCurCondition, and each case compares its own values with that static. A
 * range value reads the same static and returns a number equal to it only when it lies in range,
 * so cases need no special handling for ranges. Nested switches share the static, so each run
 * saves the outer value and restores it on the way out. A case runs its statements as part of
 * matching, before the switch learns that it matched.
 */
#include "game/script/statements/gcDoSwitch.h"

#include "game/script/core/gcEvent.h"
#include "game/script/core/gcExpression.h"
#include "game/script/statements/gcStatementSlots.h"

SNOW_DEFINE_TYPE(gcDoSwitch, gcAction, 214)
SNOW_DEFINE_TYPE(gcDoSwitchCase, gcAction, 215)
SNOW_DEFINE_TYPE(gcValCaseRange, gcValue, 208)

float gcDoSwitch::s_fCurCondition = 0.0f;

namespace {

// Either flag stops the walk over the cases, but only kBreak is cleared when the switch ends.
constexpr unsigned int kRunFlags = gcEventStackData::kReturn | gcEventStackData::kBreak;

// Deletes slot i of array and takes value in its place; an array without that slot drops value.
void ReplaceElement(cBaseArrayT<gcValue*>& array, int i, gcValue* value)
{
    if (i < 0 || i >= array.GetSize()) {
        delete value;
        return;
    }
    // The slot receives the new value before the old one is deleted, so the array never points at
    // a freed object.
    gcValue* old = array[i];
    array[i] = value;
    delete old;
}

void VisitElements(const cBaseArrayT<gcValue*>& array, unsigned int flags, cBase* holder, cBase::VisitFunc visit,
                   void* context, unsigned int mode)
{
    for (int i = 0; i < array.GetSize(); ++i) {
        gcVisitChild(array[i], flags, holder, visit, context, mode);
    }
}

} // namespace

gcDoSwitch::gcDoSwitch(cBase* owner)
    : gcRecordFrame(owner), m_pCondition(this), m_cases(this), m_defaultStatements(this)
{
}

bool gcDoSwitch::ReadFields(cReadBlock& block, cMemPool*)
{
    // A refused condition or statement stays as its read left it; only a damaged list fails the record.
    gcStatementSlots::Read(block, this, m_pCondition);
    // Both lists are read before either result is tested; returning early on a damaged case list
    // would leave the default list unread.
    const bool cases = m_cases.Read(block);
    const bool defaults = m_defaultStatements.Read(block);
    return cases && defaults;
}

void gcDoSwitch::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(static_cast<gcValue*>(m_pCondition), flags, this, visit, context, mode);
    m_cases.VisitReferences(flags, this, visit, context, mode);
    m_defaultStatements.VisitReferences(flags, this, visit, context, mode);
}

void gcDoSwitch::SetCondition(gcValue* condition)
{
    // Detach, delete, store: the slot is null while the old condition is destroyed. The new
    // condition must be a different object from the one held.
    gcValue* old = m_pCondition;
    m_pCondition.Store(nullptr);
    delete old;
    m_pCondition.Store(condition);
}

float gcDoSwitch::Evaluate() const
{
    gcEvent::gcStackItem* item = gcEvent::gcStack::s_pCurStackItem;
    if (item == nullptr) {
        return 0.0f;
    }
    // The condition is evaluated while the static still holds the outer switch's value, so a
    // condition that reads the static sees the outer value.
    const float outer = s_fCurCondition;
    s_fCurCondition = gcStatementSlots::Evaluate(m_pCondition);
    gcEventStackData& data = *item->pStackData;
    // The loop points pCurrent at each case statement in turn; the saved pointer makes the
    // enclosing statement current again afterwards.
    const gcExpression* const saved = item->pCurrent;
    // Every statement of the case list takes part: the first non-zero result (NaN included) ends the
    // switch, and so does a flag set by a case that ran.
    bool matched = false;
    for (const gcAction* statement = m_cases.GetHead(); statement != nullptr;
         statement = static_cast<const gcAction*>(statement->GetNext())) {
        // A flag found set here counts as a match, so neither this statement nor the default list
        // runs.
        if ((data.nFlags & kRunFlags) != 0) {
            matched = true;
            break;
        }
        item->pCurrent = statement;
        if (!statement->IsDisabled() && statement->Evaluate() != 0.0f) {
            matched = true;
            break;
        }
    }
    if (!matched) {
        m_defaultStatements.Evaluate();
    }
    item->pCurrent = saved;
    // Clearing the break bit here keeps a break inside a case from also ending a loop around the
    // switch.
    data.nFlags &= ~gcEventStackData::kBreak;
    s_fCurCondition = outer;
    return matched ? 1.0f : 0.0f;
}

gcDoSwitchCase::gcDoSwitchCase(cBase* owner) : gcAction(owner), m_values(this), m_statements(this)
{
    // Without a table the case has no values and never matches.
    m_values.SetSize(kNumValues);
}

gcDoSwitchCase::~gcDoSwitchCase() = default;

bool gcDoSwitchCase::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<gcAction>(this, pool, 1)) {
        return false;
    }
    // A damaged list is remembered rather than returned at once, so that Finish still closes the
    // block before the read fails.
    const bool ok = m_statements.Read(block);
    // Asks for the three slots again, in case the constructor could not get a table.
    m_values.SetSize(kNumValues);
    for (int i = 0; i < kNumValues; ++i) {
        gcStatementSlots::ReadElement(block, this, m_values, i);
    }
    const bool inside = block.Finish();
    return ok && inside;
}

void gcDoSwitchCase::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                     unsigned int mode)
{
    if (visit != nullptr) {
        visit(referrer, this, context);
    }
    VisitElements(m_values, flags, this, visit, context, mode);
    m_statements.VisitReferences(flags, this, visit, context, mode);
}

void gcDoSwitchCase::AssignCopy(const cBase* source)
{
    const gcDoSwitchCase& other = *static_cast<const gcDoSwitchCase*>(source);
    gcAction::operator=(other);
    m_values = other.m_values;
    m_statements = other.m_statements;
}

void gcDoSwitchCase::SetValue(int i, gcValue* value)
{
    ReplaceElement(m_values, i, value);
}

float gcDoSwitchCase::Evaluate() const
{
    // With values 1, 3 and an empty slot, a switch value of 3 fails on slot 0 and matches on slot
    // 1. A switch value of 5 fails on both, and the empty slot 2 ends the search with 0.0.
    for (int i = 0; i < kNumValues; ++i) {
        const gcValue* value = GetValue(i);
        if (value == nullptr) {
            return 0.0f;
        }
        // Read after the value: a value may itself run a switch, which puts the outer value back.
        if (value->Evaluate() == gcDoSwitch::s_fCurCondition) {
            // The statements' own result is dropped: the switch must see 1.0 for a match even when
            // they yield 0.0.
            m_statements.Evaluate();
            return 1.0f;
        }
    }
    return 0.0f;
}

gcValCaseRange::gcValCaseRange(cBase* owner) : gcValue(owner), m_bounds(this)
{
    m_bounds.SetSize(2);
}

gcValCaseRange::~gcValCaseRange() = default;

bool gcValCaseRange::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<gcValue>(this, pool, 1)) {
        return false;
    }
    m_bounds.SetSize(2);
    gcStatementSlots::ReadElement(block, this, m_bounds, kLow);
    gcStatementSlots::ReadElement(block, this, m_bounds, kHigh);
    return block.Finish();
}

void gcValCaseRange::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                     unsigned int mode)
{
    if (visit != nullptr) {
        visit(referrer, this, context);
    }
    VisitElements(m_bounds, flags, this, visit, context, mode);
}

void gcValCaseRange::AssignCopy(const cBase* source)
{
    m_bounds = static_cast<const gcValCaseRange*>(source)->m_bounds;
}

void gcValCaseRange::SetBound(int i, gcValue* bound)
{
    ReplaceElement(m_bounds, i, bound);
}

float gcValCaseRange::Evaluate() const
{
    // With bounds 2 and 5, a switch value of 1 yields 2 and 7 yields 5, neither equal to the
    // switch value, while 4 yields 4 and matches. Reversed bounds such as 5 and 2 match nothing: 4
    // yields 5, and 7 yields 2.
    const float low = gcStatementSlots::Evaluate(GetBound(kLow));
    if (gcDoSwitch::s_fCurCondition < low) {
        return low;
    }
    const float high = gcStatementSlots::Evaluate(GetBound(kHigh));
    const float value = gcDoSwitch::s_fCurCondition;
    return value <= high ? value : high;
}
