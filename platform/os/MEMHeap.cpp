#include "platform/os/MEMHeap.h"

#include "platform/os/MEMPoison.h"
#include "platform/os/OSControl.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <unordered_map>

// A first-fit heap over a caller-given range. Its bookkeeping lives in host memory, so the
// whole range is usable and damage inside the range cannot corrupt the heap itself.
struct MEMiHeapHead
{
    std::mutex mutex;
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    std::map<std::uintptr_t, std::uintptr_t> freeBlocks;  // start -> end
    struct Block
    {
        std::uintptr_t start;
        std::uintptr_t end;
    };
    std::unordered_map<std::uintptr_t, Block> used;  // handed-out address -> its block
    bool exhausted = false;
    std::uint64_t operations = 0;
#if SNOW_MEM_POISONING
    // Freed blocks held back from reuse, poisoned, up to a share of the heap.
    MEMQuarantine<Block, 1024> quarantine;
#endif
};

namespace {

#if SNOW_MEM_POISONING
// A sanitizer build holds freed blocks of up to a sixteenth of the heap. Only small ones: a large block is a
// pool's range, whose own allocator poisons what it frees; held back, it would send the next program start's
// ranges elsewhere and split the free space a later large range needs.
constexpr std::uintptr_t kQuarantineShare = 16;
constexpr std::uintptr_t kQuarantineLargest = 0x10000;
#endif

// Gives [start, end) back to the free blocks, merged with its free neighbours.
void AddFree(MEMiHeapHead* heap, std::uintptr_t start, std::uintptr_t end)
{
    auto next = heap->freeBlocks.lower_bound(start);
    if (next != heap->freeBlocks.end() && next->first == end) {
        end = next->second;
        next = heap->freeBlocks.erase(next);
    }
    if (next != heap->freeBlocks.begin()) {
        auto prev = std::prev(next);
        if (prev->second == start) {
            start = prev->first;
            heap->freeBlocks.erase(prev);
        }
    }
    heap->freeBlocks.emplace(start, end);
}

// Frees every block held in quarantine; whether there was any.
bool FlushQuarantine([[maybe_unused]] MEMiHeapHead* heap)
{
#if SNOW_MEM_POISONING
    if (heap->quarantine.GetCount() == 0) {
        return false;
    }
    while (heap->quarantine.GetCount() != 0) {
        const MEMiHeapHead::Block block = heap->quarantine.TakeOldest();
        AddFree(heap, block.start, block.end);
    }
    return true;
#else
    return false;
#endif
}

// The first free block that holds size bytes at the alignment, taken; 0 when none does.
std::uintptr_t Take(MEMiHeapHead* heap, std::uint32_t size, std::uintptr_t align)
{
    for (auto it = heap->freeBlocks.begin(); it != heap->freeBlocks.end(); ++it) {
        const std::uintptr_t blockStart = it->first;
        const std::uintptr_t blockEnd = it->second;
        const std::uintptr_t p = (blockStart + align - 1) & ~(align - 1);
        if (p < blockEnd && blockEnd - p >= size) {
            const std::uintptr_t allocEnd = (p + size + 3) & ~std::uintptr_t(3);
            const std::uintptr_t usedEnd = allocEnd < blockEnd ? allocEnd : blockEnd;
            heap->freeBlocks.erase(it);
            if (blockStart < p) {
                heap->freeBlocks.emplace(blockStart, p);
            }
            if (usedEnd < blockEnd) {
                heap->freeBlocks.emplace(usedEnd, blockEnd);
            }
            heap->used.emplace(p, MEMiHeapHead::Block{p, usedEnd});
            return p;
        }
    }
    return 0;
}

} // namespace

MEMHeapHandle MEMCreateExpHeapEx(void* start, std::uint32_t size, std::uint16_t /*option*/)
{
    if (start == nullptr || size < 64) {
        return MEM_HEAP_INVALID_HANDLE;
    }
    auto* heap = new MEMiHeapHead();
    heap->start = reinterpret_cast<std::uintptr_t>(start);
    heap->end = heap->start + size;
    heap->freeBlocks.emplace(heap->start, heap->end);
    SNOW_POISON(start, size);
    return heap;
}

void MEMDestroyExpHeap(MEMHeapHandle heap)
{
    // The range goes back to its owner as plain memory.
    if (heap != nullptr) {
        SNOW_UNPOISON(reinterpret_cast<void*>(heap->start), heap->end - heap->start);
    }
    delete heap;
}

void* MEMAllocFromExpHeapEx(MEMHeapHandle heap, std::uint32_t size, int alignment)
{
    if (heap == nullptr || size == 0) {
        return nullptr;
    }
    std::uintptr_t align = alignment < 4 ? 4 : static_cast<std::uintptr_t>(alignment);
    if ((align & (align - 1)) != 0) {
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(heap->mutex);
    if (heap->exhausted) {
        return nullptr;
    }
    std::uintptr_t p = Take(heap, size, align);
    if (p == 0 && FlushQuarantine(heap)) {
        // What the heap can hold is served: the held blocks go back first.
        p = Take(heap, size, align);
    }
    if (p == 0) {
        return nullptr;
    }
    ++heap->operations;
    // The rounding after the block stays poisoned.
    SNOW_UNPOISON(reinterpret_cast<void*>(p), size);
    return reinterpret_cast<void*>(p);
}

void MEMFreeToExpHeap(MEMHeapHandle heap, void* memory)
{
    if (heap == nullptr || memory == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> guard(heap->mutex);
    auto found = heap->used.find(reinterpret_cast<std::uintptr_t>(memory));
    if (found == heap->used.end()) {
        return;  // not ours: ignored rather than corrupting the free list
    }
    const MEMiHeapHead::Block block = found->second;
    heap->used.erase(found);
    ++heap->operations;
    SNOW_POISON(reinterpret_cast<void*>(block.start), block.end - block.start);
#if SNOW_MEM_POISONING
    const std::uintptr_t size = block.end - block.start;
    const std::uintptr_t limit = (heap->end - heap->start) / kQuarantineShare;
    if (MEMPoison::QuarantineOn() && size <= kQuarantineLargest && heap->quarantine.Fits(size, limit)) {
        while (heap->quarantine.NeedsRoom(size, limit)) {
            const MEMiHeapHead::Block old = heap->quarantine.TakeOldest();
            AddFree(heap, old.start, old.end);
        }
        heap->quarantine.Hold(block, size);
        return;
    }
#endif
    AddFree(heap, block.start, block.end);
}

std::uint32_t MEMGetTotalFreeSizeForExpHeap(MEMHeapHandle heap)
{
    if (heap == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> guard(heap->mutex);
    std::uintptr_t total = 0;
    for (const auto& [s, e] : heap->freeBlocks) {
        total += e - s;
    }
#if SNOW_MEM_POISONING
    // Held blocks are free to the callers.
    total += heap->quarantine.GetBytes();
#endif
    return static_cast<std::uint32_t>(total);
}

void platform::os::ForceHeapExhaustion(MEMHeapHandle heap, bool exhausted)
{
    if (heap != nullptr) {
        std::lock_guard<std::mutex> guard(heap->mutex);
        heap->exhausted = exhausted;
    }
}

void platform::os::FlushHeapQuarantine(MEMHeapHandle heap)
{
    if (heap != nullptr) {
        std::lock_guard<std::mutex> guard(heap->mutex);
        FlushQuarantine(heap);
    }
}

std::uint64_t platform::os::HeapAllocationCount(MEMHeapHandle heap)
{
    if (heap == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> guard(heap->mutex);
    return heap->operations;
}
