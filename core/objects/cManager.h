#pragma once
// The instance manager: the global slot table that handles index, and the key look-up of objects.

#include "core/objects/cObjectKey.h"

#include <atomic>

class cObject;
class cLock;

// Static members only. Add, Remove and Find hold the manager's lock so the loader thread and the
// main thread can create and destroy objects at once; handle resolution reads the table unlocked.
class cManager
{
public:
    static constexpr int kSlotCount = 8192;
    static constexpr int kBinCount = 256;

    // Gives the object a free slot and a fresh handle and appends it to its key list; false (and the
    // object keeps the null handle) when all slots are taken.
    static bool Add(cObject* object);
    // Frees the object's slot and takes it out of its key list; its handle field keeps its value.
    static void Remove(cObject* object);
    // The earliest added object whose GUID has this key; null for key 0 or when none has it.
    static cObject* Find(const cObjectKey& key);
    // The manager's mutex, created on first use.
    static cLock& GetLock();

    // The object in a slot (null for a free slot), read without the lock.
    static cObject* GetSlot(int slot) { return s_pInstances[slot].load(std::memory_order_acquire); }

    static std::atomic<cObject*> s_pInstances[kSlotCount];
    // Heads of circular key lists, one per value of (key AND 0xFF).
    static cObject* s_bins[kBinCount];
    // The slot at which the next search for a free slot starts.
    static int s_nNextAvailable;
    // Counts every Add and Remove, and every change that holders of references declare of what
    // their references lead to: a result worked out through handles stays right while this stays
    // the same.
    static std::atomic<unsigned int> s_nChanges;
};
