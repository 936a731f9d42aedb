#pragma once
// Test and start-up controls of the OS stand-in. Nothing in the engine calls these.

#include <cstddef>
#include <cstdint>

#include "platform/os/MEMHeap.h"

namespace platform::os {

// Arena sizes as on the console; raised by one factor because objects with 8-byte
// pointers are larger here than on the 32-bit console.
constexpr std::size_t kMem1ArenaSize = 24u * 1024 * 1024;
constexpr std::size_t kMem2ArenaSize = 64u * 1024 * 1024;
constexpr std::size_t kMemoryBudgetFactor = 2;

// Sets the arena sizes used by the next OSInit that creates them (before any heap exists).
void SetArenaSizes(std::size_t mem1Bytes, std::size_t mem2Bytes);

// Makes every allocation from the heap fail (true) or behave normally (false).
void ForceHeapExhaustion(MEMHeapHandle heap, bool exhausted);

// Number of successful allocations and frees on a heap (for tests).
std::uint64_t HeapAllocationCount(MEMHeapHandle heap);

// Makes the next OSCreateThread call fail.
void FailNextThreadCreation();

} // namespace platform::os
