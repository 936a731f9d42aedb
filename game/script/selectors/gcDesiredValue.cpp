/*
 * Keeps one optional owned expression for the selectors and statements that embed it. Read and Set
 * both empty the slot before the old expression can be deleted, so during those calls the slot
 * does not name a dying object.
 */
#include "game/script/selectors/gcDesiredValue.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/text/cStringUtil.h"
#include "game/script/core/gcTruncateToInt.h"

gcDesiredValue& gcDesiredValue::operator=(const gcDesiredValue& source)
{
    m_pValue = source.m_pValue;
    return *this;
}

void gcDesiredValue::Read(cReadBlock& enclosing)
{
    cReadBlock block(enclosing.GetFile(), 1);
    // A damaged block leaves the held expression in place.
    if (!block.IsValid()) {
        block.Skip();
        return;
    }
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    // Taken while the slot is still filled, as GetOwner then answers with the held expression's
    // owner.
    cBase* owner = GetOwner();
    // Taken out first: the read may delete the old expression, which the slot must not name then.
    gcValue* value = m_pValue;
    m_pValue.Store(nullptr);
    block.ReadBase(pool, owner, value);
    m_pValue.Store(value);
    block.Finish();
}

void gcDesiredValue::GetText(char* buffer, int size) const
{
    if (Get() == nullptr) {
        cStrAppend(buffer, size, "0");
    }
}

void gcDesiredValue::VisitReferences(unsigned int flags, cBase* holder, cBase::VisitFunc visit, void* context,
                                     unsigned int mode) const
{
    gcVisitChild(Get(), flags, holder, visit, context, mode);
}

void gcDesiredValue::Set(gcValue* value)
{
    // value must not be the expression already held, since that one is deleted before the store.
    gcValue* old = m_pValue;
    m_pValue.Store(nullptr);
    delete old;
    m_pValue.Store(value);
}

int gcDesiredValue::EvaluateToInt() const
{
    const gcValue* value = Get();
    return value != nullptr ? gcTruncateToInt(value->Evaluate()) : 0;
}
