#include "core/memory/cMemAllocator.h"

#include "core/memory/cMemPool.h"
#include "core/system/cSaturate.h"

#include <cstdlib>

#if defined(__linux__)
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>
// The per-thread records with the process-wide barrier stay off (SNOW_HAVE_MEMBARRIER undefined), so every
// unlocked operation counts on its allocator: with the records, the background loader's test saw an unlocked
// operation of the main thread overlap one the loader made under the lock (ThreadSanitizer in most runs, heap
// corruption in loaded full-suite runs).
#endif

cMemAllocator::cMemAllocator(const char* name, unsigned int flags, float sizeFactor)
    : m_requestedSize(0), m_actualSize(0), m_pMemory(nullptr), m_flags(flags), m_pName(name),
      m_sizeFactor(sizeFactor)
{
}

cMemAllocator::~cMemAllocator() {}
void cMemAllocator::Reset() {}
void cMemAllocator::LogAllocations() const {}
cMemBlockAllocation* cMemAllocator::BeginBlock(cMemBlockAllocation*) { return nullptr; }
void cMemAllocator::EndBlock(cMemBlockAllocation*, cMemBlockAllocation*) {}
void cMemAllocator::StopBlock(bool) {}

void cMemAllocator::AllocPoolMemory(unsigned int size, void* memory)
{
    {
        cAllocatorGuard guard(*this);
        m_requestedSize = size & ~255u;
        const float scaled = static_cast<float>(m_requestedSize) * cMemPool::GetSizeScale() * m_sizeFactor;
        m_actualSize = cSaturateCast<unsigned int>(scaled) & ~31u;
        if (memory == nullptr) {
            m_pMemory = static_cast<unsigned char*>(PlatformMalloc(m_actualSize, m_flags));
        } else {
            m_pMemory = static_cast<unsigned char*>(memory);
            m_flags |= kFlagSupplied;
        }
        if (m_pMemory == nullptr) {
            // No range: the allocator stays empty and every allocation fails.
            m_requestedSize = 0;
            m_actualSize = 0;
        }
    }
    Reset();
}

void cMemAllocator::FreePoolMemory()
{
    Reset();
    cAllocatorGuard guard(*this);
    if ((m_flags & kFlagSupplied) == 0) {
        PlatformFree(m_pMemory, m_flags);
    }
    m_pMemory = nullptr;
    m_requestedSize = 0;
    m_actualSize = 0;
}

void* cMemAllocator::PlatformMalloc(unsigned int size, unsigned int flags)
{
    if (size == 0) {
        cHandleMemInit();
        return nullptr;
    }
    return cPlatformMalloc(size, (flags & kFlagMem1) != 0, 32);
}

void cMemAllocator::PlatformFree(void* memory, unsigned int flags) { cPlatformFree(memory, (flags & kFlagMem1) != 0); }

void cMemAllocator::SetFlags(unsigned int set, unsigned int clear)
{
    {
        cLockRef guard(m_lock, true);
        m_flags.store((m_flags.load() | set) & ~clear);
    }
    if ((set & kFlagThreadSafe) != 0) {
        // Not under the lock: an unlocked operation may nest one that now takes it.
        cAllocatorUseRecord::WaitForUnlockedUsers(*this);
    }
}

// ---- Unlocked users ------------------------------------------------------------------------

namespace {

// Records for this many threads at once; further threads count on the allocators.
constexpr int kRecordCount = 128;

cAllocatorUseRecord s_records[kRecordCount];

// The record of threads without one: always full, so that its users take the counting path. Its
// depth is never written.
cAllocatorUseRecord s_fullRecord{{}, cAllocatorUseRecord::kSlots, {true}};

// Makes every running thread of the process execute a full memory barrier. Registered once; when
// the system has no such call, no thread gets a record.
bool RegisterProcessBarrier()
{
#if defined(SNOW_HAVE_MEMBARRIER)
    static const bool s_registered = [] {
        const long commands = syscall(SYS_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
        return commands >= 0 && (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0 &&
               syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    }();
    return s_registered;
#else
    return false;
#endif
}

void ProcessBarrier()
{
#if defined(SNOW_HAVE_MEMBARRIER)
    // The expedited barrier cannot fail once registered; the global one (much slower) needs no
    // registration and stands in should it ever.
    if (syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0 ||
        syscall(SYS_membarrier, MEMBARRIER_CMD_GLOBAL, 0, 0) == 0) {
        return;
    }
#endif
    // Without a barrier, threads whose operations are in their records could go unseen.
    std::abort();
}

// Gives the thread's record back when the thread ends.
struct cRecordRelease
{
    bool m_bClaimed = false;
    ~cRecordRelease()
    {
        if (m_bClaimed) {
            cAllocatorUseRecord::EndThread();
        }
    }
};

thread_local cRecordRelease t_release;
// Set once the thread's release has run: from then on the thread takes no record.
thread_local bool t_bEnded = false;

} // namespace

constinit thread_local cAllocatorUseRecord* cAllocatorUseRecord::t_pRecord = nullptr;

void cAllocatorUseRecord::EndThread()
{
    cAllocatorUseRecord* record = t_pRecord;
    t_pRecord = &s_fullRecord;
    t_bEnded = true;
    if (record != nullptr && record != &s_fullRecord) {
        // Only with no operation in progress: the record is empty.
        record->m_bOwned.store(false, std::memory_order_release);
    }
}

cAllocatorUseRecord* cAllocatorUseRecord::Claim()
{
    cAllocatorUseRecord* record = &s_fullRecord;
    if (!t_bEnded && RegisterProcessBarrier()) {
        for (cAllocatorUseRecord& candidate : s_records) {
            if (!candidate.m_bOwned.load(std::memory_order_relaxed) &&
                !candidate.m_bOwned.exchange(true, std::memory_order_acq_rel)) {
                candidate.m_depth = 0;
                record = &candidate;
                t_release.m_bClaimed = true;
                break;
            }
        }
    }
    t_pRecord = record;
    return record;
}

void cAllocatorUseRecord::WaitForUnlockedUsers(const cMemAllocator& allocator)
{
    // The flag is set. After the barrier every thread either has made its registration visible
    // here or reads the flag after the barrier and takes the lock.
    if (RegisterProcessBarrier()) {
        ProcessBarrier();
    }
    for (cAllocatorUseRecord& record : s_records) {
        for (const std::atomic<const cMemAllocator*>& slot : record.m_slots) {
            while (slot.load(std::memory_order_acquire) == &allocator) {
                OSYieldThread();
            }
        }
    }
    while (allocator.m_nUnlockedUsers.load() != 0) {
        OSYieldThread();
    }
}

int cAllocatorGuard::Lock(const cMemAllocator& allocator)
{
    allocator.m_lock.Lock();
    return kLocked;
}

cAllocatorGuard::Entry cAllocatorGuard::EnterWithoutRecord(const cMemAllocator& allocator)
{
    cAllocatorUseRecord* record = cAllocatorUseRecord::Get();
    const int depth = record->m_depth;
    if (depth < cAllocatorUseRecord::kSlots) {
        // The thread's first operation, with its record just claimed.
        record->m_slots[depth].store(&allocator, std::memory_order_relaxed);
        record->m_depth = depth + 1;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if ((allocator.m_flags.load(std::memory_order_acquire) & cMemAllocator::kFlagThreadSafe) == 0) {
            return Entry{record, depth};
        }
        record->m_depth = depth;
        record->m_slots[depth].store(nullptr, std::memory_order_release);
        return Entry{nullptr, Lock(allocator)};
    }
    // The count comes before the flag test, so a flag set meanwhile is either seen here or waits
    // for this operation.
    allocator.m_nUnlockedUsers.fetch_add(1);
    if ((allocator.m_flags.load() & cMemAllocator::kFlagThreadSafe) != 0) {
        allocator.m_nUnlockedUsers.fetch_sub(1);
        return Entry{nullptr, Lock(allocator)};
    }
    return Entry{nullptr, kCounted};
}

void cAllocatorGuard::Leave(const cMemAllocator& allocator, int how)
{
    if (how == kLocked) {
        allocator.m_lock.Unlock();
    } else {
        allocator.m_nUnlockedUsers.fetch_sub(1);
    }
}

// ---- Block records -------------------------------------------------------------------------

cMemBlockAllocation::cMemBlockAllocation(cMemPool* pool, unsigned int capacity, bool)
    : m_pMemory(nullptr), m_size(capacity), m_suspendCount(0), m_bActive(true), m_bBorrowed(false), m_pPool(pool),
      m_pPrevious(nullptr), m_capacity(capacity)
{
    if (m_pPool != nullptr) {
        m_pPrevious = m_pPool->GetAllocator()->BeginBlock(this);
    }
}

cMemBlockAllocation::cMemBlockAllocation(void* memory, bool)
    : m_pMemory(memory), m_size(0), m_suspendCount(0), m_bActive(true), m_bBorrowed(true), m_pPool(nullptr),
      m_pPrevious(nullptr), m_capacity(0)
{
    m_pPool = memory != nullptr ? cMemPool::GetPoolFromPtr(memory) : nullptr;
    if (m_pPool != nullptr) {
        m_pPrevious = m_pPool->GetAllocator()->BeginBlock(this);
    }
}

cMemBlockAllocation::~cMemBlockAllocation()
{
    if (m_pPool != nullptr) {
        m_pPool->GetAllocator()->EndBlock(this, m_pPrevious);
    }
}

cMemBlockSuspend::cMemBlockSuspend(cMemPool* pool) : m_pPool(pool)
{
    if (m_pPool != nullptr) {
        m_pPool->GetAllocator()->StopBlock(true);
    }
}

cMemBlockSuspend::~cMemBlockSuspend()
{
    if (m_pPool != nullptr) {
        m_pPool->GetAllocator()->StopBlock(false);
    }
}
