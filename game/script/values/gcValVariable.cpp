/*
 * Three script values that reach a number stored in a definition object through a handle. Reading,
 * visiting and computing have the same shape in each, with ReadReference and ValueOf shared
 * between them. The values keep no copy of the number, so a Set through one is seen by every other
 * value whose handle names the same definition.
 */
#include "game/script/values/gcValVariable.h"

#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpression.h"
#include "game/script/definitions/gcConstant.h"
#include "game/script/definitions/gcExternalVariable.h"
#include "game/script/definitions/gcVariable.h"
#include "net/gcNetGame.h"

GC_DEFINE_GAME_TYPE(gcValConstant, 158)
GC_DEFINE_GAME_TYPE(gcValVariable, 157)
GC_DEFINE_GAME_TYPE(gcValExternalVariable, 358)

namespace {

// A record without an object leaves a handle as it was: start from none.
template <class T> bool ReadReference(cReadBlock& block, cMemPool* pool, cHandleT<T>& handle)
{
    handle = cHandleT<T>();
    handle.Read(block, pool);
    // True even when the record names no object: the value still loads and then computes 0.0.
    return true;
}

template <class T> float ValueOf(const cHandleT<T>& handle)
{
    // The handle is resolved at each call, so a definition that is missing now can still give its
    // number later. A result of 0.0 does not tell a missing definition from a stored zero.
    const T* definition = handle.Get();
    return definition != nullptr ? definition->fValue : 0.0f;
}

} // namespace

bool gcValConstant::ReadFields(cReadBlock& block, cMemPool* pool)
{
    return ReadReference(block, pool, m_hConstant);
}

void gcValConstant::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(m_hConstant.Get(), flags, this, visit, context, mode);
}

float gcValConstant::Compute() const
{
    return ValueOf(m_hConstant);
}

bool gcValVariable::ReadFields(cReadBlock& block, cMemPool* pool)
{
    return ReadReference(block, pool, m_hVariable);
}

void gcValVariable::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(m_hVariable.Get(), flags, this, visit, context, mode);
}

float gcValVariable::Compute() const
{
    return ValueOf(m_hVariable);
}

void gcValVariable::Set(float value)
{
    gcVariable* variable = m_hVariable.Get();
    // On a client the write is dropped without a sign to the caller, and a following Compute still
    // gives the old number.
    if (variable == nullptr || (gcNetGame::s_nFlags & gcNetGame::kFlagClient) != 0) {
        return;
    }
    variable->fValue = value;
}

bool gcValExternalVariable::ReadFields(cReadBlock& block, cMemPool* pool)
{
    return ReadReference(block, pool, m_hVariable);
}

void gcValExternalVariable::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(m_hVariable.Get(), flags, this, visit, context, mode);
}

float gcValExternalVariable::Compute() const
{
    return ValueOf(m_hVariable);
}

void gcValExternalVariable::Set(float value)
{
    // Unlike gcValVariable::Set, no network role is tested here.
    if (gcExternalVariable* variable = m_hVariable.Get()) {
        variable->fValue = value;
    }
}
