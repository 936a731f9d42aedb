/*
 * Keeps the global table of live objects and the key lists that Find searches. Add takes a free
 * slot, builds the handle from it and links the object into the circular list picked by the low
 * byte of its key; Remove undoes both. The three share one lock, while handle resolution reads
 * slots without it, hence the atomic slots. An object's key must not change between Add and
 * Remove, as both pick the list from it.
 */
#include "core/objects/cManager.h"

#include "core/system/cLock.h"
#include "core/objects/cObject.h"
#include "core/system/cRand.h"

std::atomic<cObject*> cManager::s_pInstances[cManager::kSlotCount];
cObject* cManager::s_bins[cManager::kBinCount];
int cManager::s_nNextAvailable = 0;
std::atomic<unsigned int> cManager::s_nChanges{0};

cLock& cManager::GetLock()
{
    static cLock s_lock;
    return s_lock;
}

namespace {

int FindFreeSlot(int from, int to)
{
    // Relaxed loads are enough because Add calls this under the lock that also covers its own and
    // Remove's stores.
    for (int slot = from; slot < to; ++slot) {
        if (cManager::s_pInstances[slot].load(std::memory_order_relaxed) == nullptr) {
            return slot;
        }
    }
    return -1;
}

} // namespace

bool cManager::Add(cObject* object)
{
    cLockRef lock(GetLock(), true);
    int start = s_nNextAvailable;
    if (start < 0 || start >= kSlotCount) {
        start = 0;
    }
    // Searches from the hint to the end, then wraps: a hint of 8190 tries 8190, 8191, then 0 to
    // 8189.
    int slot = FindFreeSlot(start, kSlotCount);
    if (slot < 0) {
        slot = FindFreeSlot(0, start);
    }
    if (slot < 0) {
        return false;
    }
    s_nNextAvailable = slot + 1;

    // The serial is always odd, so no live handle is 0.
    const unsigned int serial = (cIRand() | 1u) & 0xFFFFu;
    // Serial 0x1235 in slot 7 gives 0x12350007.
    object->m_handle = cHandle((serial << 16) | static_cast<unsigned int>(slot));
    // Published after the handle, so an unlocked reader that sees the object sees its handle.
    s_pInstances[slot].store(object, std::memory_order_release);
    s_nChanges.fetch_add(1, std::memory_order_release);

    cObject*& head = s_bins[object->GetKey().m_key & 0xFF];
    if (head == nullptr) {
        object->m_pNextKey = object;
        object->m_pPrevKey = object;
        head = object;
    } else {
        // The head's predecessor is the tail, so appending needs no walk.
        cObject* tail = head->m_pPrevKey;
        object->m_pPrevKey = tail;
        object->m_pNextKey = head;
        tail->m_pNextKey = object;
        head->m_pPrevKey = object;
    }
    return true;
}

void cManager::Remove(cObject* object)
{
    cLockRef lock(GetLock(), true);
    // Only the slot's own object frees it: an object that was never added (or was removed before
    // and whose slot went to another object) must not clear someone else's slot.
    const int slot = object->m_handle.GetSlot();
    if (s_pInstances[slot].load(std::memory_order_relaxed) == object) {
        s_pInstances[slot].store(nullptr, std::memory_order_release);
        s_nChanges.fetch_add(1, std::memory_order_release);
    }
    if (object->m_pNextKey != nullptr && object->m_pPrevKey != nullptr) {
        cObject*& head = s_bins[object->GetKey().m_key & 0xFF];
        if (head == object) {
            head = object->m_pNextKey;
        }
        object->m_pPrevKey->m_pNextKey = object->m_pNextKey;
        object->m_pNextKey->m_pPrevKey = object->m_pPrevKey;
        // Still the head after the step above means it was alone, linked to itself.
        if (head == object) {
            head = nullptr;
        }
        object->m_pNextKey = nullptr;
        object->m_pPrevKey = nullptr;
    }
}

cObject* cManager::Find(const cObjectKey& key)
{
    if (key.IsNull()) {
        return nullptr;
    }
    cLockRef lock(GetLock(), true);
    cObject* head = s_bins[key.m_key & 0xFF];
    cObject* object = head;
    if (object == nullptr) {
        return nullptr;
    }
    do {
        // Keys 0x101 and 0x201 share bin 1, so the whole key is compared.
        if (object->GetKey() == key) {
            return object;
        }
        object = object->m_pNextKey;
    } while (object != head);
    return nullptr;
}
