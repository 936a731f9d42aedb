/*
 * Gives the root's default behaviour and the run-time type checks. Copy, IsA and GetFirstOwner go
 * through the virtual GetType, so they act on an object's real class, not on the root. Registering
 * a direct child through cRegisterType calls Type first, which creates the root record.
 */
#include "core/objects/cBase.h"

const cType* cBase::s_pType = nullptr;

const cType* cBase::Type()
{
    if (s_pType == nullptr) {
        s_pType = cType::InitializeType("cBase", "Base", 1, nullptr, nullptr, nullptr, nullptr, 0);
    }
    return s_pType;
}

const cType* cBase::GetType() const
{
    return Type();
}

cBase* cBase::Copy(cMemPool* pool, cBase* owner) const
{
    cNewFunc newFunc = GetType()->GetNewFunc();
    if (newFunc == nullptr) {
        return nullptr;
    }
    cBase* copy = newFunc(pool, owner);
    if (copy != nullptr) {
        // The owner passed in survives this step, because the root's assignment leaves m_pOwner
        // alone.
        copy->AssignCopy(this);
    }
    return copy;
}

void cBase::SetDirty() {}

bool cBase::IsEditable() const
{
    return false;
}

bool cBase::Read(cFile&, cMemPool*)
{
    return true;
}

void cBase::Reset(cMemPool*, bool) {}

const void* cBase::GetProperties() const
{
    return nullptr;
}

cBase::~cBase() = default;

void cBase::OnMemPoolReset(const cMemPool*, unsigned int) {}

void cBase::VisitReferences(unsigned int, cBase* referrer, VisitFunc visit, void* context, unsigned int)
{
    if (visit != nullptr) {
        visit(referrer, this, context);
    }
}

cBase* cBase::GetFirstOwner(const cType* type) const
{
    if (type == nullptr) {
        return nullptr;
    }
    // Starts at the owner, so the object itself is not a match.
    for (cBase* owner = m_pOwner; owner != nullptr; owner = owner->m_pOwner) {
        if (owner->GetType()->IsDerivedFrom(type)) {
            return owner;
        }
    }
    return nullptr;
}

bool cBase::IsA(const cType* type) const
{
    return GetType()->IsDerivedFrom(type);
}
