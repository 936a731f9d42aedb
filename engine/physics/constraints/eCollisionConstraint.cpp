/*
 * Hands out contact records from one fixed array through a free list threaded through the records'
 * own m_pNext. Take and Free both work at the head, so the record freed last is taken next.
 * DestroyPool invalidates every record still in use.
 */
#include "engine/physics/constraints/eCollisionConstraint.h"

#include "core/memory/cMemPool.h"

cArray<eCollisionConstraint>* eCollisionConstraint::s_pConstraint = nullptr;
eCollisionConstraint* eCollisionConstraint::s_pFirstFree = nullptr;

eCollisionConstraint* eCollisionConstraint::Take()
{
    eCollisionConstraint* record = s_pFirstFree;
    if (record != nullptr) {
        s_pFirstFree = record->m_pNext;
        // Cut loose so that the record does not drag the rest of the free list into its new
        // owner's list.
        record->m_pNext = nullptr;
    }
    return record;
}

void eCollisionConstraint::Free(eCollisionConstraint* record)
{
    record->m_pNext = s_pFirstFree;
    s_pFirstFree = record;
}

bool eCollisionConstraint::CreatePool(int count, cMemPool* pool)
{
    DestroyPool();
    s_pConstraint = pool != nullptr ? new (pool) cArray<eCollisionConstraint>() : new cArray<eCollisionConstraint>();
    if (s_pConstraint == nullptr) {
        return false;
    }
    if (count <= 0) {
        return true;
    }
    // The array must keep its size from here on, because the free list points into its storage.
    if (!s_pConstraint->SetSize(count, eCollisionConstraint{nullptr, 0.0f, 0u, 0})) {
        DestroyPool();
        return false;
    }
    // A world made a second time starts its chain anew: the first record ends it.
    s_pFirstFree = nullptr;
    for (int i = 0; i < count; ++i) {
        Free(&(*s_pConstraint)[i]);
    }
    return true;
}

void eCollisionConstraint::DestroyPool()
{
    delete s_pConstraint;
    s_pConstraint = nullptr;
    s_pFirstFree = nullptr;
}

int eCollisionConstraint::GetFreeCount()
{
    int n = 0;
    for (const eCollisionConstraint* record = s_pFirstFree; record != nullptr; record = record->m_pNext) {
        ++n;
    }
    return n;
}
