#pragma once
// Host stand-in for the console's expanded-heap memory library.

#include <cstdint>

struct MEMiHeapHead;
using MEMHeapHandle = MEMiHeapHead*;

constexpr MEMHeapHandle MEM_HEAP_INVALID_HANDLE = nullptr;

// Makes a heap over [start, start + size). Returns MEM_HEAP_INVALID_HANDLE when the range is too small.
MEMHeapHandle MEMCreateExpHeapEx(void* start, std::uint32_t size, std::uint16_t option);
void MEMDestroyExpHeap(MEMHeapHandle heap);
// Aligned allocation (alignment a power of two, at least 4); null when the heap has no room.
void* MEMAllocFromExpHeapEx(MEMHeapHandle heap, std::uint32_t size, int alignment);
void MEMFreeToExpHeap(MEMHeapHandle heap, void* memory);
std::uint32_t MEMGetTotalFreeSizeForExpHeap(MEMHeapHandle heap);
