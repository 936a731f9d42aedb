/*
 * Runs a referenced script function through a prepared call and passes its result on as the
 * statement's own value. Evaluate resolves the function handle anew each time, so a function
 * loaded later is picked up without reading the statement again. The call count and last result
 * are static, shared by all statements of this type.
 */
#include "game/script/statements/gcDoFunction.h"

#include "core/files/cReadBlock.h"
#include "game/script/definitions/gcFunction.h"

// Registered with the flags of its row in the game's type table.
SNOW_DEFINE_TYPE(gcDoFunction, gcAction, 115, nullptr, nullptr, 128)

int gcDoFunction::s_nCalls = 0;
float gcDoFunction::s_fLastResult = 0.0f;

bool gcDoFunction::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    if (!block.CheckVersion<gcAction>(this, pool, 2)) {
        return false;
    }
    m_hFunction.Read(block, pool);
    if (!m_call.Read(block)) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

void gcDoFunction::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                   unsigned int mode)
{
    cBase::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(m_hFunction.Get(), flags, this, visit, context, mode);
    m_call.VisitReferences(flags, this, visit, context, mode);
}

void gcDoFunction::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

float gcDoFunction::Evaluate() const
{
    const gcFunction* function = m_hFunction.Get();
    if (function == nullptr) {
        return 0.0f;
    }
    const float result = m_call.Call(function->event);
    // Counted once the call has returned: a function statement nested in the body is counted
    // first, and the outer result is the one left in s_fLastResult.
    ++s_nCalls;
    s_fLastResult = result;
    return result;
}
