#pragma once
// Allocator interface over one contiguous memory range, and the scoped block-allocation records.

#include "core/system/cLock.h"
#include "core/memory/cPoolObject.h"

#include <atomic>
#include <cstdint>

class cMemPool;
class cMemBlockAllocation;

// Allocations are aligned to at least a pointer: objects here hold 8-byte pointers.
constexpr int kMemMinAlignment = 8;

class cMemAllocator : public cPoolObject
{
public:
    enum eFlags : unsigned int
    {
        kFlagMem1Hint = 0x1,    // carried with MEM1 by some owners; no effect here
        kFlagVideo = 0x2,       // carried by video-memory owners; no effect here
        kFlagMem1 = 0x4,        // the range comes from the auxiliary heap
        kFlagThreadSafe = 0x8,  // every operation takes the allocator's lock
        kFlagSupplied = 0x10,   // the owner supplied the range; never returned to a heap
        kFlagInactive = 0x20,   // skipped by the address look-up until the next Reset
    };

    virtual ~cMemAllocator();
    // Empties the allocator: every address handed out becomes invalid.
    virtual void Reset();
    virtual void LogAllocations() const;
    // Bytes in use.
    virtual unsigned int GetUsedSize() const = 0;
    // Memory of at least size bytes aligned to alignment (at most 32); null when exhausted or size 0.
    virtual void* Malloc(unsigned int size, int alignment, const char* tag, int line) = 0;
    virtual void Free(void* p) = 0;
    // Makes block the current loading block; returns the block that was current before.
    virtual cMemBlockAllocation* BeginBlock(cMemBlockAllocation* block);
    virtual void EndBlock(cMemBlockAllocation* block, cMemBlockAllocation* previous);
    // Suspends (true) or resumes (false) the caller's current block.
    virtual void StopBlock(bool stop);
    virtual float GetSizeScale() const = 0;

    // Gives the allocator its range: from the platform heap chosen by the flags, or the caller's memory.
    void AllocPoolMemory(unsigned int size, void* memory);
    // Empties the allocator and returns its range to the platform heap (unless supplied).
    void FreePoolMemory();
    bool IsThreadSafe() const { return (m_flags.load() & kFlagThreadSafe) != 0; }

    static void* PlatformMalloc(unsigned int size, unsigned int flags);
    static void PlatformFree(void* memory, unsigned int flags);

    unsigned int GetRequestedSize() const { return m_requestedSize; }
    unsigned int GetActualSize() const { return m_actualSize; }
    unsigned char* GetMemory() const { return m_pMemory; }
    unsigned int GetFlags() const { return m_flags.load(); }
    const char* GetName() const { return m_pName; }
    const cLock& GetLock() const { return m_lock; }
    // Flags change at run time under the allocator's own lock (the loader toggles 0x8). Setting
    // 0x8 returns only once every operation that began without the lock has ended, so that no
    // unlocked operation overlaps the locked span that follows.
    void SetFlags(unsigned int set, unsigned int clear);
    // Whether p lies in [memory, memory + actual size).
    bool Contains(const void* p) const
    {
        const auto addr = reinterpret_cast<std::uintptr_t>(p);
        const auto start = reinterpret_cast<std::uintptr_t>(m_pMemory);
        return m_pMemory != nullptr && addr >= start && addr < start + m_actualSize;
    }

protected:
    cMemAllocator(const char* name, unsigned int flags, float sizeFactor);
    // Clears the inactive flag, as every Reset does; the address look-up learns of it.
    void ClearInactive();

    unsigned int m_requestedSize;
    unsigned int m_actualSize;
    unsigned char* m_pMemory;
    std::atomic<unsigned int> m_flags;
    const char* m_pName;
    float m_sizeFactor;
    cLock m_lock;

private:
    friend class cAllocatorGuard;
    // Operations in progress that did not take the lock (see cAllocatorGuard).
    mutable std::atomic<int> m_nUnlockedUsers{0};
};

// One thread's unlocked operations in progress: the allocator of each, innermost last. Only the
// thread writes its record; entering locked mode reads every record.
struct cAllocatorUsers
{
    static constexpr int kSlots = 16;

    std::atomic<const cMemAllocator*> m_slots[kSlots] = {};
    // The first free slot.
    std::atomic<const cMemAllocator*>* m_pTop = m_slots;
    std::atomic<bool> m_bInUse{false};
    cAllocatorUsers* m_pNext = nullptr;

    // The calling thread's record; null until its first unlocked operation.
    static inline constinit thread_local cAllocatorUsers* t_pCurrent = nullptr;
};

// Guards one operation on an allocator. In locked mode it holds the allocator's lock; otherwise the
// operation marks itself as an unlocked user, whom entering locked mode waits for. The mark is a
// plain store into the thread's own record followed by the flag test: entering locked mode sets the
// flag and then runs a process-wide barrier before it reads the records, so either the operation sees
// the flag or the barrier makes its mark visible. No locked instruction on the unlocked path. Where
// that barrier is not to be had (or a thread nests too deeply) the operation counts itself on the
// allocator instead.
class cAllocatorGuard
{
public:
    explicit cAllocatorGuard(const cMemAllocator& allocator) : m_allocator(allocator)
    {
        cAllocatorUsers* users = cAllocatorUsers::t_pCurrent;
        std::atomic<const cMemAllocator*>* slot;
        if (users != nullptr && users->m_pTop != users->m_slots + cAllocatorUsers::kSlots) [[likely]] {
            slot = users->m_pTop;
            slot->store(&allocator, std::memory_order_relaxed);
            users->m_pTop = slot + 1;
            // Keeps the compiler from moving the flag test above the mark; the barrier in
            // SetFlags orders them for the processor.
            std::atomic_signal_fence(std::memory_order_seq_cst);
        } else {
            slot = Enter(allocator, users);
        }
        if ((allocator.m_flags.load() & cMemAllocator::kFlagThreadSafe) != 0) [[unlikely]] {
            Lock(allocator, users, slot);
            slot = nullptr;
            m_bLocked = true;
        }
        m_pUsers = users;
        m_pSlot = slot;
    }
    ~cAllocatorGuard()
    {
        if (m_bLocked) [[unlikely]] {
            m_allocator.m_lock.Unlock();
            return;
        }
        if (m_pSlot != nullptr) [[likely]] {
            // Release: whoever sees the slot empty sees everything this operation wrote.
            m_pSlot->store(nullptr, std::memory_order_release);
            m_pUsers->m_pTop = m_pSlot;
            return;
        }
        m_allocator.m_nUnlockedUsers.fetch_sub(1);
    }
    cAllocatorGuard(const cAllocatorGuard&) = delete;
    cAllocatorGuard& operator=(const cAllocatorGuard&) = delete;

    // Waits until no operation that began without the lock on allocator is still in progress; the
    // flag is set already.
    static void WaitForUnlockedUsers(const cMemAllocator& allocator);

private:
    // Out of line, so that the unlocked path stays short. Enter marks the operation for a thread
    // without a record (giving it one in users) or with a full one: the slot it took, or null when
    // it counted on the allocator.
    static std::atomic<const cMemAllocator*>* Enter(const cMemAllocator& allocator, cAllocatorUsers*& users);
    // Turns the mark just made (in slot of users, or counted when null) into the lock.
    static void Lock(const cMemAllocator& allocator, cAllocatorUsers* users, std::atomic<const cMemAllocator*>* slot);

    const cMemAllocator& m_allocator;
    cAllocatorUsers* m_pUsers = nullptr;
    std::atomic<const cMemAllocator*>* m_pSlot = nullptr;
    bool m_bLocked = false;
};

// A loading block (capacity given: allocations of the opening thread are carved from one chunk)
// or a releasing block (memory given: the chunk that starts there is freed at the end).
class cMemBlockAllocation : public cPoolObject
{
public:
    cMemBlockAllocation(cMemPool* pool, unsigned int capacity, bool unused = false);
    cMemBlockAllocation(void* memory, bool unused = false);
    ~cMemBlockAllocation();
    cMemBlockAllocation(const cMemBlockAllocation&) = delete;
    cMemBlockAllocation& operator=(const cMemBlockAllocation&) = delete;

    void* GetMemory() const { return m_pMemory; }
    // Capacity until the block begins, then the bytes used.
    unsigned int GetSize() const { return m_size; }
    unsigned int GetCapacity() const { return m_capacity; }
    cMemPool* GetPool() const { return m_pPool; }

private:
    friend class cDynamicMemAllocator;

    void* m_pMemory;
    unsigned int m_size;
    int m_suspendCount;
    bool m_bActive;
    bool m_bBorrowed;
    cMemPool* m_pPool;
    cMemBlockAllocation* m_pPrevious;
    unsigned int m_capacity;
};

// Suspends the calling thread's loading block on a pool for a scope.
class cMemBlockSuspend
{
public:
    explicit cMemBlockSuspend(cMemPool* pool);
    ~cMemBlockSuspend();
    cMemBlockSuspend(const cMemBlockSuspend&) = delete;
    cMemBlockSuspend& operator=(const cMemBlockSuspend&) = delete;

private:
    cMemPool* m_pPool;
};
