#include "core/memory/cMemAllocator.h"

#include "core/memory/cMemPool.h"
#include "core/system/cSaturate.h"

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
        while (m_nUnlockedUsers.load() != 0) {
            OSYieldThread();
        }
    }
}

void cAllocatorGuard::Lock(const cMemAllocator& allocator)
{
    allocator.m_nUnlockedUsers.fetch_sub(1);
    allocator.m_lock.Lock();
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
