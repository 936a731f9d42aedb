#pragma once
// Named memory pools over one allocator each, linked in one list so the owner of any address
// can be found; the two platform heaps under them.

#include "core/memory/cDynamicMemAllocator.h"
#include "core/memory/cFastMemAllocator.h"
#include "core/objects/cGUID.h"
#include "core/system/cLock.h"
#include "core/memory/cPoolObject.h"

#include "platform/os/MEMHeap.h"

#include <atomic>
#include <cstdint>

class cMemPool : public cPoolObject
{
public:
    static constexpr int kNameLength = 32;
    static constexpr int kValueCount = 8;

    cMemPool(cMemAllocator* allocator, const char* name);
    virtual ~cMemPool();
    cMemPool(const cMemPool&) = delete;
    cMemPool& operator=(const cMemPool&) = delete;

    // The "Global" pool, created on the first call.
    static cMemPool* AllocGlobalPool();
    // The pool whose active range holds p (end exclusive), or null; the first in construction order
    // when several do.
    static cMemPool* GetPoolFromPtr(const void* p);
    // Tells the look-up that a pool's range or its inactive flag changed, or a pool came or went:
    // the pool it found last may no longer be the first owner of its range.
    static void ForgetLastFound() { s_nLayout.fetch_add(1); }
    static float GetSizeScale() { return 1.0f; }
    static cLock& GetLock();

    // Companion values keyed by GUID (the game keeps its video and audio pools here).
    void SetValue(const cGUID& key, void* value);
    bool GetValue(const cGUID& key, void** value) const;

    // Whether the pool's allocator is active and its range holds p. The range is read under the pool
    // lock, as the look-up reads it: a map job may set a pool's range on the loader's thread.
    bool Contains(const void* p) const;

    cMemAllocator* GetAllocator() const { return m_pAllocator; }
    const char* GetName() const { return m_name; }
    // Renames the pool (at most 31 characters kept) and hashes the stored name again.
    void SetName(const char* name);
    unsigned int GetNameHash() const { return m_nameHash; }
    void* GetOwner() const { return m_pOwner; }
    void SetOwner(void* owner) { m_pOwner = owner; }
    cMemPool* GetNext() const { return m_pNext; }
    cMemPool* GetPrevious() const { return m_pPrevious; }

    static cMemPool* s_pPoolList;
    static cMemPool* s_pGlobalPool;

protected:
    // Whether the pool's allocator is active and its range holds p; under the pool lock.
    static bool Owns(const cMemPool* pool, const void* p);
    // Returns the allocator's range, taking first every other pool that lives in it out of the list.
    void ReleasePoolMemory(cMemAllocator* allocator);
    // Takes the pool out of the list; under the pool lock.
    void Unlink();
    // Takes out of the list every other pool whose object lies in allocator's range; under the pool lock.
    void UnlinkPoolsInside(const cMemAllocator* allocator);
    // Whether an active pool made before pool overlaps pool's range; under the pool lock.
    static bool SharesEarlierRange(const cMemPool* pool);
    // A pool the walk found, kept for the next look-up when no earlier pool shares its range; under
    // the pool lock.
    static void NoteFound(cMemPool* pool, std::uint64_t layout);

    // Counts the changes of ranges, inactive flags and the list; the look-up's shortcut holds only
    // while the count stays as it was when the shortcut was taken.
    static inline std::atomic<std::uint64_t> s_nLayout{1};
    // The pool the last look-up found, the count it was found under; under the pool lock.
    static cMemPool* s_pLastFound;
    static std::uint64_t s_nLastFoundLayout;

    unsigned int m_nameHash;
    char m_name[kNameLength];
    cMemAllocator* m_pAllocator;
    void* m_pOwner;
    cMemPool* m_pNext;
    cMemPool* m_pPrevious;
    cGUID m_keys[kValueCount];
    void* m_values[kValueCount];
    int m_valueCount;
    // Whether an earlier pool shared the range, as of the layout count checked; under the pool lock.
    std::uint64_t m_nCheckedLayout = 0;
    bool m_bSharesRange = false;
};

// A pool with an embedded linear allocator; its memory is given later through AllocPoolMemory.
class cStaticMemPool : public cMemPool
{
public:
    cStaticMemPool();
    cStaticMemPool(const char* name, unsigned int size, unsigned int flags, void* memory = nullptr);
    ~cStaticMemPool() override;

    cFastMemAllocator& Allocator() { return m_allocator; }

private:
    cFastMemAllocator m_allocator;
};

// A pool with an embedded dynamic allocator.
class cDynamicMemPool : public cMemPool
{
public:
    cDynamicMemPool(const char* name, unsigned int size, unsigned int flags, void* memory = nullptr);
    ~cDynamicMemPool() override;

    cDynamicMemAllocator& Allocator() { return m_allocator; }

private:
    cDynamicMemAllocator m_allocator;
};

// Creates the two platform heaps once (restoring the reset save region first).
void cHandleMemInit();
// Whether the heaps exist.
bool cHandleMemInitialized();
// Memory from the auxiliary (mem1) or main heap; null for size 0 or an exhausted heap.
void* cPlatformMalloc(unsigned long size, bool mem1, unsigned int alignment);
void cPlatformFree(void* memory, bool mem1);
// The heap handles (for the platform's test controls).
MEMHeapHandle cPlatformHeap(bool mem1);
