#pragma once
// The pooled contact record of a collision pair: the accumulated normal impulse of one contact point and the
// feature keys that let a contact found again in the next sub-step start from that impulse. Records live in
// one fixed array of the physics world and are either on its free list or on exactly one pair's contact list.

#include "core/containers/cArray.h"

class cMemPool;

class eCollisionConstraint
{
public:
    // Fields, in order.
    eCollisionConstraint* m_pNext;
    float m_fImpulse;
    unsigned int m_nKey1;
    unsigned short m_nKey2;

    // A record off the free list, or null when none is left.
    static eCollisionConstraint* Take();
    // Puts a record back at the head of the free list.
    static void Free(eCollisionConstraint* record);

    // Makes the record array of count zeroed records (holder and storage from pool, the main heap when null) and
    // a new free list of them, pushed from the first record to the last so that the last is handed out first.
    // Any earlier array goes first. False when the storage cannot be had; there are then no records.
    static bool CreatePool(int count, cMemPool* pool);
    // Frees the record array; the free list becomes empty. Pairs must hold no records by then.
    static void DestroyPool();
    // The number of records on the free list.
    static int GetFreeCount();

    // The record array (through its holder) and the head of the free list.
    static cArray<eCollisionConstraint>* s_pConstraint;
    static eCollisionConstraint* s_pFirstFree;
};
