#pragma once
// Linear allocator: Free does nothing and Reset empties the whole range at once.

#include "core/memory/cMemAllocator.h"

class cFastMemAllocator : public cMemAllocator
{
public:
    cFastMemAllocator(const char* name, unsigned int size, unsigned int flags, void* memory);

    void Reset() override;                                                               // cMemAllocator
    unsigned int GetUsedSize() const override;                                           // cMemAllocator
    void* Malloc(unsigned int size, int alignment, const char* tag, int line) override;  // cMemAllocator
    void Free(void* p) override;                                                         // cMemAllocator
    float GetSizeScale() const override;                                                 // cMemAllocator

private:
    // The allocation itself, inside an operation.
    void* Bump(unsigned int size, int alignment);

    unsigned char* m_pPosition;
};
