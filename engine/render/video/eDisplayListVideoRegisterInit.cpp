/*
 * Sizes the two display-list buffers from the configured vertex capacity, carves both from one
 * pool and makes the first current. Initialize works out both sizes before it allocates, and every
 * failure leaves the lists empty. Flip rewinds only the buffer it switches to, so the one just
 * filled keeps its contents until the flip after.
 */
#include "engine/render/video/eDisplayListVideoRegisterInit.h"

#include "core/memory/cMemPool.h"
#include "core/objects/eConfigBase.h"
#include "engine/render/video/eDisplayList.h"

#include <cstdint>

namespace {

constexpr std::uint64_t kVertexBytes = 24;
constexpr std::uint64_t kSlack = 512;
// The engine configuration's default capacity, used before a configuration is loaded.
constexpr unsigned int kDefaultCapacity = 0x80000;

// The capacity the configuration gives, or its default before one is loaded.
unsigned int Capacity()
{
    if (const eConfigBase* config = eConfigBase::s_pInstance) {
        return config->m_displayListCapacity;
    }
    return kDefaultCapacity;
}

} // namespace

unsigned int eDisplayListVideoRegisterInit::GetBufferSize(unsigned int n)
{
    // Worked in 64 bits, then rounded up to 32: n = 1 gives 24 + 512 + 31 = 567, masked down to
    // 544.
    const std::uint64_t size = (kVertexBytes * n + kSlack + 31) & ~std::uint64_t{31};
    return size <= 0xFFFFFFFFu ? static_cast<unsigned int>(size) : 0;
}

// The extra 1024 bytes leave room for rounding each buffer up to 32, at most 31 bytes apiece,
// which this sum leaves out.
unsigned int eDisplayListVideoRegisterInit::GetPoolSize(unsigned int n)
{
    // The capacity comes from data: a size past 32 bits is refused rather than wrapped.
    const std::uint64_t size = 2 * (kVertexBytes * n + kSlack) + 1024;
    return size <= 0xFFFFFFFFu ? static_cast<unsigned int>(size) : 0;
}

bool eDisplayListVideoRegisterInit::Initialize()
{
    // A second start first gives back what the first took.
    Uninitialize();
    const unsigned int n = Capacity();
    const unsigned int poolSize = GetPoolSize(n);
    const unsigned int bufferSize = GetBufferSize(n);
    // Zero means a size past 32 bits; it is refused before the pool is touched.
    if (poolSize == 0 || bufferSize == 0) {
        return false;
    }
    cMemAllocator* allocator = eDisplayList::GetPool()->GetAllocator();
    allocator->AllocPoolMemory(poolSize, nullptr);
    if (allocator->GetMemory() == nullptr) {
        return false;
    }
    for (eDisplayList& list : eDisplayList::s_displayList) {
        list.m_pBase = static_cast<unsigned char*>(allocator->Malloc(bufferSize, 32, "eDisplayList.cpp", __LINE__));
        if (list.m_pBase == nullptr) {
            // The first buffer may already be carved, so this gives it back together with the
            // pool's memory.
            Uninitialize();
            return false;
        }
        list.m_pCurrent = list.m_pBase;
        list.m_nSize = bufferSize;
    }
    eDisplayList::s_pCurrent = &eDisplayList::s_displayList[0];
    return true;
}

void eDisplayListVideoRegisterInit::Uninitialize()
{
    for (eDisplayList& list : eDisplayList::s_displayList) {
        if (list.m_pBase != nullptr) {
            if (cMemPool* pool = cMemPool::GetPoolFromPtr(list.m_pBase)) {
                pool->GetAllocator()->Free(list.m_pBase);
            }
        }
        // Nothing may be written through a stale buffer.
        list.m_pBase = nullptr;
        list.m_pCurrent = nullptr;
        list.m_nSize = 0;
    }
    cMemAllocator* allocator = eDisplayList::GetPool()->GetAllocator();
    if (allocator->GetMemory() != nullptr) {
        allocator->FreePoolMemory();
    }
}

const char* eDisplayListVideoRegisterInit::GetName()
{
    return "eDisplayListInit";
}

void eDisplayListVideoRegisterInit::Flip()
{
    eDisplayList* next = eDisplayList::s_pCurrent == &eDisplayList::s_displayList[0] ? &eDisplayList::s_displayList[1]
                                                                                     : &eDisplayList::s_displayList[0];
    // Without buffers both pointers are null, and the flip then just switches lists.
    next->m_pCurrent = next->m_pBase;
    eDisplayList::s_pCurrent = next;
}
