#include "core/memory/cFastMemAllocator.h"

#include "core/memory/cMemPool.h"
#include "platform/os/MEMPoison.h"

cFastMemAllocator::cFastMemAllocator(const char* name, unsigned int size, unsigned int flags, void* memory)
    : cMemAllocator(name, flags, 1.0f), m_pPosition(nullptr)
{
    if (size != 0) {
        AllocPoolMemory(size, memory);
    }
}

void cFastMemAllocator::Reset()
{
    cAllocatorGuard guard(*this);
    m_pPosition = m_pMemory;
    ClearInactive();
    // Everything handed out is gone; only what is carved again becomes addressable.
    if (m_pMemory != nullptr) {
        SNOW_POISON(m_pMemory, m_actualSize);
    }
}

unsigned int cFastMemAllocator::GetUsedSize() const
{
    cAllocatorGuard guard(*this);
    // Without a range (never given one, or released) nothing is in use; the position may still
    // point into the released range.
    if (m_pMemory == nullptr || m_pPosition == nullptr) {
        return 0;
    }
    return static_cast<unsigned int>(m_pPosition - m_pMemory);
}

void* cFastMemAllocator::Bump(unsigned int size, int alignment)
{
    // Without a range the memory and actual size are both 0, so every request fails the test
    // below (the position may still point into a released range).
    const auto align = static_cast<std::uintptr_t>(alignment < kMemMinAlignment ? kMemMinAlignment : alignment);
    const auto position = reinterpret_cast<std::uintptr_t>(m_pPosition);
    const auto end = reinterpret_cast<std::uintptr_t>(m_pMemory) + m_actualSize;
    const std::uintptr_t p = (position + align - 1) & ~(align - 1);
    if (p > end || size > end - p) {
        return nullptr;
    }
    std::uintptr_t newPosition = (p + size + align - 1) & ~(align - 1);
    if (newPosition > end) {
        // The request itself fits exactly; only its rounding would pass the end.
        newPosition = end;
    }
    m_pPosition = reinterpret_cast<unsigned char*>(newPosition);
    // The alignment padding around the piece stays poisoned.
    SNOW_UNPOISON(reinterpret_cast<void*>(p), size);
    return reinterpret_cast<void*>(p);
}

void* cFastMemAllocator::Malloc(unsigned int size, int alignment, const char*, int)
{
    if (size == 0) {
        return nullptr;
    }
    cAllocatorGuard guard(*this);
    return Bump(size, alignment);
}

void cFastMemAllocator::Free(void*) {}

float cFastMemAllocator::GetSizeScale() const { return cMemPool::GetSizeScale(); }
