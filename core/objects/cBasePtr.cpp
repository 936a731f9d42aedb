/*
 * Assigns by deep copy, so source and target each own a separate object.
 */
#include "core/objects/cBasePtr.h"

#include "core/memory/cMemPool.h"

cBasePtr& cBasePtr::operator=(const cBasePtr& source)
{
    if (&source == this) {
        return *this;
    }
    if (cBase* held = Held()) {
        // Must come before the delete: Store reads the owner out of the held object.
        Store(nullptr);
        delete held;
    }
    if (const cBase* object = source.Held()) {
        cBase* owner = GetOwner();
        if (cBase* copy = object->Copy(cMemPool::GetPoolFromPtr(this), owner)) {
            m_word = reinterpret_cast<std::uintptr_t>(copy);
        }
    }
    return *this;
}
