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

    unsigned int m_requestedSize;
    unsigned int m_actualSize;
    unsigned char* m_pMemory;
    std::atomic<unsigned int> m_flags;
    const char* m_pName;
    float m_sizeFactor;
    cLock m_lock;

private:
    friend class cAllocatorGuard;
    friend struct cAllocatorUseRecord;
    // Operations in progress that did not take the lock and that no thread record holds (see
    // cAllocatorGuard).
    mutable std::atomic<int> m_nUnlockedUsers{0};
};

// The allocators on which one thread is inside an operation that did not take the lock, innermost
// last. Only its thread writes it; SetFlags reads every record when it enters locked mode.
struct cAllocatorUseRecord
{
    static constexpr int kSlots = 8;

    std::atomic<const cMemAllocator*> m_slots[kSlots];
    // Slots in use; kSlots in the shared record of threads that have none of their own.
    int m_depth;
    std::atomic<bool> m_bOwned;

    // The calling thread's record; the shared full one when records cannot serve (no free record,
    // or no process-wide barrier on this system), so that the thread counts on the allocator.
    static cAllocatorUseRecord* Get()
    {
        cAllocatorUseRecord* record = t_pRecord;
        return record != nullptr ? record : Claim();
    }
    // Returns once no operation on allocator that began without its lock is in progress; called
    // after the thread-safe flag has been set.
    static void WaitForUnlockedUsers(const cMemAllocator& allocator);
    // Gives the calling thread's record back as the thread ends; its later operations (in other
    // thread-local destructors) count on the allocators.
    static void EndThread();

private:
    friend class cAllocatorGuard;
    static cAllocatorUseRecord* Claim();
    // Constant-initialised, so that reading it needs no thread-local initialisation call.
    static constinit thread_local cAllocatorUseRecord* t_pRecord;
};

// Guards one operation on an allocator. In locked mode it holds the allocator's lock; otherwise the
// operation is registered as an unlocked user, whom entering locked mode waits for.
//
// Registering must be seen by SetFlags before this reads the flag, or the flag set meanwhile must
// be seen here. An atomic read-modify-write on the allocator orders the two, at the price of a
// locked instruction on entry and another on exit, which made the fast allocator's Malloc three
// times the price of a bump pointer. Instead the operation writes the allocator into its thread's
// own record with plain stores, and SetFlags, which is rare, makes every running thread of the
// process execute a full barrier (membarrier) after setting the flag and before reading the
// records. A thread without a record of its own (or nested deeper than its record holds) uses the
// allocator's counter as before.
class cAllocatorGuard
{
public:
    explicit cAllocatorGuard(const cMemAllocator& allocator) : m_allocator(allocator)
    {
        cAllocatorUseRecord* record = cAllocatorUseRecord::t_pRecord;
        if (record != nullptr) [[likely]] {
            const int depth = record->m_depth;
            if (depth < cAllocatorUseRecord::kSlots) [[likely]] {
                record->m_slots[depth].store(&allocator, std::memory_order_relaxed);
                record->m_depth = depth + 1;
                // Only the compiler is held here; the processor is held by SetFlags' barrier.
                std::atomic_signal_fence(std::memory_order_seq_cst);
                if ((allocator.m_flags.load(std::memory_order_acquire) & cMemAllocator::kFlagThreadSafe) == 0)
                    [[likely]] {
                    m_pRecord = record;
                    m_index = depth;
                    return;
                }
                record->m_depth = depth;
                record->m_slots[depth].store(nullptr, std::memory_order_release);
                m_pRecord = nullptr;
                m_index = Lock(allocator);
                return;
            }
        }
        const Entry entry = EnterWithoutRecord(allocator);
        m_pRecord = entry.m_pRecord;
        m_index = entry.m_index;
    }
    ~cAllocatorGuard()
    {
        if (m_pRecord != nullptr) [[likely]] {
            // Guards end in the reverse order of their start: this one is the record's last.
            m_pRecord->m_depth = m_index;
            m_pRecord->m_slots[m_index].store(nullptr, std::memory_order_release);
            return;
        }
        Leave(m_allocator, m_index);
    }
    cAllocatorGuard(const cAllocatorGuard&) = delete;
    cAllocatorGuard& operator=(const cAllocatorGuard&) = delete;

    // Runs op() as an operation without the lock when the calling thread's record takes it and the
    // allocator is not thread-safe, and returns true; returns false, having run nothing, when the
    // operation must go through a guard instead. For the shortest operations: their fast path then
    // makes no call at all.
    template <typename Op> static bool RunRecorded(const cMemAllocator& allocator, Op&& op)
    {
        cAllocatorUseRecord* record = cAllocatorUseRecord::t_pRecord;
        if (record == nullptr) {
            return false;
        }
        const int depth = record->m_depth;
        if (depth >= cAllocatorUseRecord::kSlots) {
            return false;
        }
        record->m_slots[depth].store(&allocator, std::memory_order_relaxed);
        record->m_depth = depth + 1;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        const bool unlocked =
            (allocator.m_flags.load(std::memory_order_acquire) & cMemAllocator::kFlagThreadSafe) == 0;
        if (unlocked) [[likely]] {
            op();
        }
        record->m_depth = depth;
        record->m_slots[depth].store(nullptr, std::memory_order_release);
        return unlocked;
    }

private:
    // Without a record, m_index tells how the operation entered.
    static constexpr int kCounted = 0;
    static constexpr int kLocked = 1;

    struct Entry
    {
        cAllocatorUseRecord* m_pRecord;
        int m_index;
    };

    // The rarer paths, out of line and without the guard's address, so that the recorded path
    // keeps the guard in registers. A thread's first operation claims its record; a thread
    // without one (or nested deeper than its record holds) counts on the allocator, or locks.
    static int Lock(const cMemAllocator& allocator);
    static Entry EnterWithoutRecord(const cMemAllocator& allocator);
    static void Leave(const cMemAllocator& allocator, int how);

    const cMemAllocator& m_allocator;
    // The record holding this operation; null when it counts or locks.
    cAllocatorUseRecord* m_pRecord;
    // The record's slot, or kCounted or kLocked.
    int m_index;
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
