#pragma once
// Counts the heap allocations a benchmark makes: host allocations through a replaced global operator
// new, and the platform heaps'. Include it in exactly one file of a benchmark program (the replacement
// is the program's).

#include "core/memory/cMemPool.h"
#include "platform/os/OSControl.h"

#include <atomic>
#include <cstdlib>
#include <new>

inline std::atomic<unsigned long long> g_benchHostAllocations{0};

void* operator new(std::size_t size)
{
    g_benchHostAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

// GCC takes the free below for a mismatch with the operator new it cannot see is this one.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

// Host and platform-heap allocations so far.
inline unsigned long long BenchAllocations()
{
    return g_benchHostAllocations.load() + platform::os::HeapAllocationCount(cPlatformHeap(true)) +
           platform::os::HeapAllocationCount(cPlatformHeap(false));
}
