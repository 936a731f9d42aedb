#pragma once
// Owning pointers to data objects that remember their owner while empty.

#include "core/objects/cBase.h"

#include <cstdint>

// One word: the held object's address, or, when empty, the owner's address with bit 0 set.
// Objects are at least 2-byte aligned, so the two forms never collide.
class cBasePtr
{
public:
    // Empty, remembering owner.
    explicit cBasePtr(cBase* owner) : m_word(reinterpret_cast<std::uintptr_t>(owner) | 1u) {}
    // Deletes the held object.
    ~cBasePtr() { delete Held(); }
    cBasePtr(const cBasePtr&) = delete;

    // Deletes the held object, then holds a copy of source's object made in the pool that owns this
    // pointer's own address and owned by this pointer's owner. Self-assignment does nothing.
    cBasePtr& operator=(const cBasePtr& source);

    // The held object, or null when empty.
    operator cBase*() const { return Held(); }
    cBase* operator->() const { return Held(); }
    bool operator!=(const cBase* object) const { return Held() != object; }

    // The held object's owner, or the remembered owner when empty.
    cBase* GetOwner() const
    {
        cBase* held = Held();
        return held != nullptr ? held->GetOwner() : reinterpret_cast<cBase*>(m_word & ~std::uintptr_t{1});
    }
    // Takes object without deleting what was held (readers that already replaced or deleted it);
    // null makes the pointer empty, remembering the current owner.
    void Store(cBase* object)
    {
        m_word = object != nullptr ? reinterpret_cast<std::uintptr_t>(object)
                                   : (reinterpret_cast<std::uintptr_t>(GetOwner()) | 1u);
    }

private:
    cBase* Held() const { return (m_word & 1u) != 0 ? nullptr : reinterpret_cast<cBase*>(m_word); }

    std::uintptr_t m_word;
};

// A cBasePtr typed by the class T of the objects it holds.
template <class T> class cBasePtrT : public cBasePtr
{
public:
    explicit cBasePtrT(cBase* owner) : cBasePtr(owner) {}
    cBasePtrT& operator=(const cBasePtrT& source)
    {
        cBasePtr::operator=(source);
        return *this;
    }

    operator T*() const { return static_cast<T*>(static_cast<cBase*>(*this)); }
    T* operator->() const { return static_cast<T*>(static_cast<cBase*>(*this)); }
};
