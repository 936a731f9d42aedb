#pragma once
// Class-level allocation for engine objects: memory comes from a named pool (or the main heap)
// and every delete goes back through the pool that owns the address.

#include <cstddef>

class cMemPool;

// Frees memory to the pool whose range holds it; memory no pool owns goes to the main heap.
void cPoolDelete(void* p);

// Allocates from the main platform heap (memory that no pool owns).
void* cPoolNewMainHeap(std::size_t size, std::size_t alignment);

// Allocates from the pool's allocator; null when the pool is exhausted.
void* cPoolNew(cMemPool* pool, std::size_t size, std::size_t alignment, const char* tag, int line);

// Base of every engine class that may be created with new: gives it pool-routed
// operators without replacing the process-wide ones.
struct cPoolObject
{
    static void* operator new(std::size_t size) noexcept { return cPoolNewMainHeap(size, alignof(std::max_align_t)); }
    static void* operator new(std::size_t size, cMemPool* pool, const char* tag = nullptr, int line = 0) noexcept
    {
        return cPoolNew(pool, size, alignof(std::max_align_t), tag, line);
    }
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void* p) noexcept { cPoolDelete(p); }
    static void operator delete(void* p, cMemPool*, const char*, int) noexcept { cPoolDelete(p); }
    static void operator delete(void*, void*) noexcept {}
};
