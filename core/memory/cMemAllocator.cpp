#include "core/memory/cMemAllocator.h"

#include "core/memory/cMemPool.h"
#include "platform/os/MEMPoison.h"
#include "core/system/cSaturate.h"

#if defined(__linux__)
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>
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
        // The address look-up reads the range under the pools' lock, so the range changes under it too, taken in
        // the look-up's order: the pools' lock, then this allocator's guard.
        cLockRef pools(cMemPool::GetLock(), true);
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
    cMemPool::ForgetLastFound();
    Reset();
}

void cMemAllocator::FreePoolMemory()
{
    Reset();
    // In the address look-up's order, as in AllocPoolMemory.
    cLockRef pools(cMemPool::GetLock(), true);
    cAllocatorGuard guard(*this);
    if ((m_flags & kFlagSupplied) == 0) {
        PlatformFree(m_pMemory, m_flags);
    } else if (m_pMemory != nullptr) {
        // The owner's memory goes back as it came: addressable.
        SNOW_UNPOISON(m_pMemory, m_actualSize);
    }
    m_pMemory = nullptr;
    m_requestedSize = 0;
    m_actualSize = 0;
    cMemPool::ForgetLastFound();
}

void* cMemAllocator::PlatformMalloc(unsigned int size, unsigned int flags)
{
    if (size == 0) {
        cHandleMemInit();
        return nullptr;
    }
    return cPlatformMalloc(size, (flags & kFlagMem1) != 0, 32);
}

void cMemAllocator::ClearInactive()
{
    if ((m_flags.fetch_and(~kFlagInactive) & kFlagInactive) != 0) {
        cMemPool::ForgetLastFound();
    }
}

void cMemAllocator::PlatformFree(void* memory, unsigned int flags) { cPlatformFree(memory, (flags & kFlagMem1) != 0); }

void cMemAllocator::SetFlags(unsigned int set, unsigned int clear)
{
    unsigned int changed = 0;
    {
        cLockRef guard(m_lock, true);
        const unsigned int old = m_flags.load();
        m_flags.store((old | set) & ~clear);
        changed = old ^ m_flags.load();
    }
    if ((changed & kFlagInactive) != 0) {
        cMemPool::ForgetLastFound();
    }
    if ((set & kFlagThreadSafe) != 0) {
        // Not under the lock: an unlocked operation may nest one that now takes it.
        cAllocatorGuard::WaitForUnlockedUsers(*this);
    }
}

// ---- Unlocked users --------------------------------------------------------------------------

namespace {

// Every thread's record, newest first; records are never freed, a thread that ends leaves its
// record to the next thread that starts.
std::atomic<cAllocatorUsers*> s_pUsersList{nullptr};

#if defined(__linux__)
bool RegisterBarrier()
{
    return syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
}

void ProcessBarrier()
{
    syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
}
#else
bool RegisterBarrier()
{
    return false;
}

void ProcessBarrier() {}
#endif

// Whether unlocked operations may mark themselves in their thread's record; decided once.
bool BarrierAvailable()
{
    static const bool s_bAvailable = RegisterBarrier();
    return s_bAvailable;
}

// Hands the thread's record back when the thread ends. A thread whose record is gone (allocating
// from a later thread-exit destructor) counts on the allocator.
struct cUsersRelease
{
    cAllocatorUsers* m_pUsers = nullptr;
    ~cUsersRelease()
    {
        if (m_pUsers != nullptr) {
            cAllocatorUsers::t_pCurrent = nullptr;
            m_pUsers->m_bInUse.store(false, std::memory_order_release);
        }
        s_bEnded = true;
    }
    static inline thread_local bool s_bEnded = false;
};

cAllocatorUsers* ClaimUsers()
{
    for (cAllocatorUsers* users = s_pUsersList.load(std::memory_order_acquire); users != nullptr;
         users = users->m_pNext) {
        bool free = false;
        if (users->m_bInUse.compare_exchange_strong(free, true, std::memory_order_acquire)) {
            return users;
        }
    }
    auto* users = new cAllocatorUsers();
    users->m_bInUse.store(true, std::memory_order_relaxed);
    cAllocatorUsers* head = s_pUsersList.load(std::memory_order_relaxed);
    do {
        users->m_pNext = head;
    } while (!s_pUsersList.compare_exchange_weak(head, users, std::memory_order_release, std::memory_order_relaxed));
    return users;
}

} // namespace

std::atomic<const cMemAllocator*>* cAllocatorGuard::Enter(const cMemAllocator& allocator, cAllocatorUsers*& users)
{
    if (users == nullptr && !cUsersRelease::s_bEnded && BarrierAvailable()) {
        static thread_local cUsersRelease s_release;
        users = ClaimUsers();
        s_release.m_pUsers = users;
        cAllocatorUsers::t_pCurrent = users;
    }
    if (users != nullptr && users->m_pTop != users->m_slots + cAllocatorUsers::kSlots) {
        std::atomic<const cMemAllocator*>* slot = users->m_pTop;
        slot->store(&allocator, std::memory_order_relaxed);
        users->m_pTop = slot + 1;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        return slot;
    }
    // The count comes before the flag test, so a flag set meanwhile is either seen by the caller
    // or waits for this operation.
    allocator.m_nUnlockedUsers.fetch_add(1);
    return nullptr;
}

void cAllocatorGuard::Lock(const cMemAllocator& allocator, cAllocatorUsers* users,
                           std::atomic<const cMemAllocator*>* slot)
{
    if (slot != nullptr) {
        slot->store(nullptr, std::memory_order_release);
        users->m_pTop = slot;
    } else {
        allocator.m_nUnlockedUsers.fetch_sub(1);
    }
    allocator.m_lock.Lock();
}

void cAllocatorGuard::WaitForUnlockedUsers(const cMemAllocator& allocator)
{
    if (BarrierAvailable()) {
        // Every thread passes a full barrier: a mark stored before its flag test is now visible,
        // and a flag test after it sees the flag.
        ProcessBarrier();
        for (cAllocatorUsers* users = s_pUsersList.load(std::memory_order_acquire); users != nullptr;
             users = users->m_pNext) {
            for (const std::atomic<const cMemAllocator*>& slot : users->m_slots) {
                while (slot.load(std::memory_order_acquire) == &allocator) {
                    OSYieldThread();
                }
            }
        }
    }
    while (allocator.m_nUnlockedUsers.load() != 0) {
        OSYieldThread();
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
