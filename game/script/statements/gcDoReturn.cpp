/*
 * Evaluates an optional value and leaves it in the running frame as the result, together with the
 * return flag that tells enclosing lists and loops to stop. The remaining methods load, copy,
 * visit or replace the one value slot.
 */
#include "game/script/statements/gcDoReturn.h"

#include "game/script/core/gcEvent.h"
#include "game/script/core/gcExpressionFrame.h"

SNOW_DEFINE_TYPE(gcDoReturn, gcAction, 119)

bool gcDoReturn::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<gcAction>(this, pool, 1)) {
        return false;
    }
    gcExpressionFrame::ReadSlot(block, m_pValue);
    return block.Finish();
}

void gcDoReturn::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    cBase::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(static_cast<gcValue*>(m_pValue), flags, this, visit, context, mode);
}

void gcDoReturn::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

void gcDoReturn::SetValue(gcValue* value)
{
    gcValue* old = m_pValue;
    // The slot is emptied before the delete so that it does not point at a freed object meanwhile.
    // The new value must be a different object from the held one, which is gone by the time of the
    // store.
    m_pValue.Store(nullptr);
    delete old;
    m_pValue.Store(value);
}

float gcDoReturn::Evaluate() const
{
    gcEventStackData* data = gcEvent::GetCurStackData();
    if (data == nullptr) {
        return 0.0f;
    }
    // Evaluated before the frame is written, so whatever the value's own evaluation does to the
    // frame's result is overwritten by this value.
    const float value = gcExpressionFrame::Evaluate(m_pValue);
    data->fResult = value;
    data->nFlags |= gcEventStackData::kReturn;
    return value;
}
