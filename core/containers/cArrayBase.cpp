/*
 * Builds and frees the raw blocks behind the arrays. Allocation picks the owner's pool, places the
 * count word just before the elements and records any alignment gap in that word; release uses the
 * recorded gap to find the block's start again.
 */
#include "core/containers/cArrayBase.h"

#include "core/memory/cMemAllocator.h"

namespace cArrayBlock {

void* Allocate(const void* owner, int n, std::size_t size, std::size_t alignment, const char* tag, int line)
{
    if (n <= 0 || static_cast<unsigned int>(n) > kMaxCount) {
        return nullptr;
    }
    // Room for the count word, and for the gap that brings 16-aligned elements into line.
    // Room for the count word, and for the gap that brings 16-aligned elements into line.
    const std::size_t header = alignment < 16 ? sizeof(Word) : alignment;
    // The sum is 64-bit so that a large n times size cannot wrap before the kMaxBlock test.
    const std::uint64_t bytes = static_cast<std::uint64_t>(n) * size + header;
    if (bytes > kMaxBlock) {
        return nullptr;
    }
    const int blockAlignment = alignment < 16 ? static_cast<int>(alignment) : 0;
    unsigned char* block;
    if (cMemPool* pool = cMemPool::GetPoolFromPtr(owner)) {
        block = static_cast<unsigned char*>(
            pool->GetAllocator()->Malloc(static_cast<unsigned int>(bytes), blockAlignment, tag, line));
    } else {
        block = static_cast<unsigned char*>(cPlatformMalloc(bytes, false, static_cast<unsigned int>(blockAlignment)));
    }
    if (block == nullptr) {
        return nullptr;
    }
    Word gapWords = 0;
    unsigned char* elements = block + sizeof(Word);
    // With 8-byte words and alignment 16, a block on a 16-byte boundary puts elements at block +
    // 8, moves them to block + 16 and records a gap of 16 / 8 - 1 = 1 word.
    if (alignment >= 16) {
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(elements);
        const std::uintptr_t aligned = (at + alignment - 1) & ~static_cast<std::uintptr_t>(alignment - 1);
        elements += aligned - at;
        gapWords = static_cast<Word>(elements - block) / sizeof(Word) - 1;
    }
    *CountWord(elements) = static_cast<Word>(n) | (gapWords << kGapShift);
    return elements;
}

void Release(void* elements)
{
    if (elements != nullptr) {
        cPoolDelete(GetBlockStart(elements));
    }
}

} // namespace cArrayBlock
