#include "core/memory/cMemPool.h"

#include "core/files/cCRC.h"
#include "core/system/cSaveRegion.h"

#include "platform/os/OS.h"

#include <cstring>
#include <new>

cMemPool* cMemPool::s_pPoolList = nullptr;
cMemPool* cMemPool::s_pGlobalPool = nullptr;
cMemPool* cMemPool::s_pLastFound = nullptr;
std::uint64_t cMemPool::s_nLastFoundLayout = 0;

namespace {

bool s_bInitialized = false;
MEMHeapHandle s_hAuxHeap = MEM_HEAP_INVALID_HANDLE;
MEMHeapHandle s_hMainHeap = MEM_HEAP_INVALID_HANDLE;

MEMHeapHandle MakeHeap(void* lo, void* hi, void (*setLo)(void*))
{
    const auto start = (reinterpret_cast<std::uintptr_t>(lo) + 31) & ~std::uintptr_t(31);
    const auto end = reinterpret_cast<std::uintptr_t>(hi) & ~std::uintptr_t(31);
    if (lo == nullptr || end <= start) {
        return MEM_HEAP_INVALID_HANDLE;
    }
    MEMHeapHandle heap =
        MEMCreateExpHeapEx(reinterpret_cast<void*>(start), static_cast<std::uint32_t>(end - start), 0);
    // The whole arena now belongs to the heap.
    setLo(reinterpret_cast<void*>(end));
    return heap;
}

} // namespace

void cHandleMemInit()
{
    // Once, even if two threads race to the first allocation.
    static const bool s_done = [] {
        OSInit();
        // Must run before any heap memory is handed out.
        cSaveRegion::HandleRestoreSaveRegion();
        s_hAuxHeap = MakeHeap(OSGetMEM1ArenaLo(), OSGetMEM1ArenaHi(), OSSetMEM1ArenaLo);
        s_hMainHeap = MakeHeap(OSGetMEM2ArenaLo(), OSGetMEM2ArenaHi(), OSSetMEM2ArenaLo);
        s_bInitialized = true;
        return true;
    }();
    (void)s_done;
}

bool cHandleMemInitialized() { return s_bInitialized; }

void* cPlatformMalloc(unsigned long size, bool mem1, unsigned int alignment)
{
    cHandleMemInit();
    if (size == 0 || size > 0xFFFFFFFFul) {
        return nullptr;
    }
    int align = alignment == 0 ? 4 : static_cast<int>(alignment);
    if (align < kMemMinAlignment) {
        align = kMemMinAlignment;
    }
    return MEMAllocFromExpHeapEx(mem1 ? s_hAuxHeap : s_hMainHeap, static_cast<std::uint32_t>(size), align);
}

void cPlatformFree(void* memory, bool mem1)
{
    if (memory == nullptr) {
        return;
    }
    MEMFreeToExpHeap(mem1 ? s_hAuxHeap : s_hMainHeap, memory);
}

MEMHeapHandle cPlatformHeap(bool mem1)
{
    cHandleMemInit();
    return mem1 ? s_hAuxHeap : s_hMainHeap;
}

// ---- cMemPool --------------------------------------------------------------------------------

cLock& cMemPool::GetLock()
{
    static cLock s_lock;
    return s_lock;
}

cMemPool::cMemPool(cMemAllocator* allocator, const char* name)
    : m_nameHash(0), m_name(), m_pAllocator(allocator), m_pOwner(nullptr), m_pNext(nullptr), m_pPrevious(nullptr),
      m_keys(), m_values(), m_valueCount(0)
{
    SetName(name);

    cLockRef guard(GetLock(), true);
    if (s_pPoolList == nullptr) {
        s_pPoolList = this;
        m_pNext = this;
        m_pPrevious = this;
    } else {
        // Insert at the tail: the list stays in construction order.
        m_pPrevious = s_pPoolList->m_pPrevious;
        m_pNext = s_pPoolList;
        s_pPoolList->m_pPrevious->m_pNext = this;
        s_pPoolList->m_pPrevious = this;
    }
    ForgetLastFound();
}

void cMemPool::SetName(const char* name)
{
    std::memset(m_name, 0, sizeof(m_name));
    if (name != nullptr) {
        std::strncpy(m_name, name, kNameLength - 1);
    }
    m_nameHash = cCRC::CalcBytes(m_name, std::strlen(m_name));
}

cMemPool::~cMemPool()
{
    ReleasePoolMemory(m_pAllocator);
    cLockRef guard(GetLock(), true);
    m_pAllocator = nullptr;
    Unlink();
}

void cMemPool::ReleasePoolMemory(cMemAllocator* allocator)
{
    if (allocator == nullptr) {
        return;
    }
    {
        cLockRef guard(GetLock(), true);
        UnlinkPoolsInside(allocator);
    }
    allocator->FreePoolMemory();
}

void cMemPool::UnlinkPoolsInside(const cMemAllocator* allocator)
{
    // A pool object that lives in memory about to go back (one its owner never deleted) leaves the list
    // with that memory: the look-up and later unlinks must not read or write it once it is reused.
    for (;;) {
        cMemPool* inside = nullptr;
        cMemPool* pool = s_pPoolList;
        if (pool == nullptr) {
            return;
        }
        do {
            if (pool != this && allocator->Contains(pool)) {
                inside = pool;
                break;
            }
            pool = pool->m_pNext;
        } while (pool != s_pPoolList);
        if (inside == nullptr) {
            return;
        }
        inside->Unlink();
    }
}

void cMemPool::Unlink()
{
    if (m_pNext == nullptr) {
        return;
    }
    if (s_pPoolList == this) {
        s_pPoolList = m_pNext;
    }
    m_pPrevious->m_pNext = m_pNext;
    m_pNext->m_pPrevious = m_pPrevious;
    m_pNext = nullptr;
    m_pPrevious = nullptr;
    if (s_pPoolList == this) {
        s_pPoolList = nullptr;
    }
    if (s_pLastFound == this) {
        s_pLastFound = nullptr;
    }
    ForgetLastFound();
    if (s_pGlobalPool == this) {
        s_pGlobalPool = nullptr;
    }
}

cMemPool* cMemPool::AllocGlobalPool()
{
    static cStaticMemPool s_globalPool("Global", 0x4000, 0);
    s_pGlobalPool = &s_globalPool;
    return s_pGlobalPool;
}

bool cMemPool::Owns(const cMemPool* pool, const void* p)
{
    const cMemAllocator* allocator = pool->m_pAllocator;
    if (allocator == nullptr) {
        return false;
    }
    cAllocatorGuard allocatorGuard(*allocator);
    return (allocator->GetFlags() & cMemAllocator::kFlagInactive) == 0 && allocator->Contains(p);
}

bool cMemPool::Contains(const void* p) const
{
    cLockRef guard(GetLock(), true);
    return Owns(this, p);
}

bool cMemPool::SharesEarlierRange(const cMemPool* pool)
{
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    if (const cMemAllocator* allocator = pool->m_pAllocator) {
        cAllocatorGuard allocatorGuard(*allocator);
        start = reinterpret_cast<std::uintptr_t>(allocator->GetMemory());
        end = start + allocator->GetActualSize();
    }
    for (const cMemPool* earlier = s_pPoolList; earlier != pool; earlier = earlier->m_pNext) {
        const cMemAllocator* allocator = earlier->m_pAllocator;
        if (allocator == nullptr) {
            continue;
        }
        cAllocatorGuard allocatorGuard(*allocator);
        const auto memory = reinterpret_cast<std::uintptr_t>(allocator->GetMemory());
        if ((allocator->GetFlags() & cMemAllocator::kFlagInactive) == 0 && memory != 0 && memory < end &&
            start < memory + allocator->GetActualSize()) {
            return true;
        }
    }
    return false;
}

void cMemPool::NoteFound(cMemPool* pool, std::uint64_t layout)
{
    if (pool->m_nCheckedLayout != layout) {
        pool->m_bSharesRange = SharesEarlierRange(pool);
        pool->m_nCheckedLayout = layout;
    }
    // A pool that shares its range with an earlier active one is asked in list order only: the earlier
    // pool owns whatever part of the range they share.
    s_pLastFound = pool->m_bSharesRange ? nullptr : pool;
    s_nLastFoundLayout = layout;
}

cMemPool* cMemPool::GetPoolFromPtr(const void* p)
{
    cLockRef guard(GetLock(), true);
    // Frees come in runs from one pool, so the pool found last is asked first. It answers as the walk
    // would: no earlier active pool overlaps its range, and nothing changed ranges, inactive flags or
    // the list since (a change counts up the layout, read before any pool is).
    const std::uint64_t layout = s_nLayout.load();
    if (s_pLastFound != nullptr && s_nLastFoundLayout == layout && Owns(s_pLastFound, p)) {
        return s_pLastFound;
    }
    cMemPool* pool = s_pPoolList;
    if (pool == nullptr) {
        return nullptr;
    }
    do {
        if (Owns(pool, p)) {
            NoteFound(pool, layout);
            return pool;
        }
        pool = pool->m_pNext;
    } while (pool != s_pPoolList);
    return nullptr;
}

void cMemPool::SetValue(const cGUID& key, void* value)
{
    for (int i = 0; i < m_valueCount; ++i) {
        if (m_keys[i] == key) {
            m_values[i] = value;
            return;
        }
    }
    if (m_valueCount < kValueCount) {
        m_keys[m_valueCount] = key;
        m_values[m_valueCount] = value;
        ++m_valueCount;
    }
    // A full table keeps its entries; owners store only a handful per pool.
}

bool cMemPool::GetValue(const cGUID& key, void** value) const
{
    *value = nullptr;
    for (int i = 0; i < m_valueCount; ++i) {
        if (m_keys[i] == key) {
            *value = m_values[i];
            return true;
        }
    }
    return false;
}

// ---- Pools with embedded allocators ----------------------------------------------------------

namespace {

// Sets the allocator the address look-up asks, under the pool lock.
void AttachAllocator(cMemAllocator*& slot, cMemAllocator* allocator)
{
    {
        cLockRef guard(cMemPool::GetLock(), true);
        slot = allocator;
    }
    cMemPool::ForgetLastFound();
}

} // namespace

// The pool is listed before its embedded allocator is built and until after it is destroyed: the
// look-up on another thread (the loader builds a map with its region pools) sees the allocator only
// while it is whole.
cStaticMemPool::cStaticMemPool() : cMemPool(nullptr, ""), m_allocator(m_name, 0, 0, nullptr)
{
    AttachAllocator(m_pAllocator, &m_allocator);
}

cStaticMemPool::cStaticMemPool(const char* name, unsigned int size, unsigned int flags, void* memory)
    : cMemPool(nullptr, name), m_allocator(m_name, size, flags, memory)
{
    AttachAllocator(m_pAllocator, &m_allocator);
}

// The embedded allocator dies before the base destructor runs, so the range is released here.
cStaticMemPool::~cStaticMemPool()
{
    ReleasePoolMemory(&m_allocator);
    AttachAllocator(m_pAllocator, nullptr);
}

cDynamicMemPool::cDynamicMemPool(const char* name, unsigned int size, unsigned int flags, void* memory)
    : cMemPool(nullptr, name), m_allocator(m_name, size, flags, memory)
{
    AttachAllocator(m_pAllocator, &m_allocator);
}

cDynamicMemPool::~cDynamicMemPool()
{
    ReleasePoolMemory(&m_allocator);
    AttachAllocator(m_pAllocator, nullptr);
}

// ---- Class-level allocation ------------------------------------------------------------------

void cPoolDelete(void* p)
{
    if (p == nullptr) {
        return;
    }
    // The look-up releases the pool lock before the allocator takes its own.
    cMemPool* pool = cMemPool::GetPoolFromPtr(p);
    if (pool != nullptr) {
        pool->GetAllocator()->Free(p);
    } else {
        cPlatformFree(p, false);
    }
}

void* cPoolNewMainHeap(std::size_t size, std::size_t alignment)
{
    return cPlatformMalloc(size, false, static_cast<unsigned int>(alignment));
}

void* cPoolNew(cMemPool* pool, std::size_t size, std::size_t alignment, const char* tag, int line)
{
    if (pool == nullptr || size > 0xFFFFFFFFu) {
        return nullptr;
    }
    return pool->GetAllocator()->Malloc(static_cast<unsigned int>(size), static_cast<int>(alignment), tag, line);
}
