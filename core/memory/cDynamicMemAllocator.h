#pragma once
// General allocator: boundary tags, 96 size-segregated free lists, immediate coalescing,
// and per-thread loading blocks carved from one chunk.

#include "core/memory/cMemAllocator.h"

struct OSThread;

class cDynamicMemAllocator : public cMemAllocator
{
public:
    static constexpr int kBinCount = 96;
    // The dynamic range is 5% larger than requested to pay for its block headers.
    static constexpr float kSizeFactor = 1.05f;

    cDynamicMemAllocator(const char* name, unsigned int size, unsigned int flags, void* memory);
    ~cDynamicMemAllocator() override;

    void Reset() override;                                                         // cMemAllocator
    void LogAllocations() const override;                                          // cMemAllocator
    unsigned int GetUsedSize() const override;                                     // cMemAllocator
    void* Malloc(unsigned int size, int alignment, const char* tag, int line) override;  // cMemAllocator
    void Free(void* p) override;                                                   // cMemAllocator
    cMemBlockAllocation* BeginBlock(cMemBlockAllocation* block) override;          // cMemAllocator
    void EndBlock(cMemBlockAllocation* block, cMemBlockAllocation* previous) override;  // cMemAllocator
    void StopBlock(bool stop) override;                                            // cMemAllocator
    float GetSizeScale() const override;                                           // cMemAllocator

    // Bin of a free block of s bytes, and the first bin searched for a request of n bytes.
    static int FreeBin(unsigned int s);
    static int RequestBin(unsigned int n);

    // Inspection for tests and diagnostics.
    int CountFreeBlocks(int bin) const;
    unsigned int FirstFreeBlockSize(int bin) const;
    bool IsBinMarked(int bin) const { return (m_bitmap[bin >> 5] & (1u << (bin & 31))) != 0; }
    // Payload size of the block that holds the handed-out address p.
    static unsigned int BlockSize(const void* p);
    cMemBlockAllocation* GetCurrentBlock() const { return m_pCurrentBlock; }

private:
    void* MallocData(unsigned int size, int alignment);
    void FreeData(void* p);
    void AddFree(unsigned char* header);
    void Unlink(unsigned char* header);
    unsigned char* TakeFromBin(int bin, unsigned int n);
    bool BlockIsCurrentForCaller() const;
    bool InsideChunk(const cMemBlockAllocation* block, const void* p) const;

    unsigned char* Next(const unsigned char* header) const;
    unsigned int LinkOf(const unsigned char* header) const;
    unsigned char* FromLink(unsigned int link) const;
    void SetLink(unsigned char* header, unsigned char* next);

    unsigned char* m_bins[kBinCount];  // block headers, first of each free list
    unsigned int m_bitmap[3];
    unsigned int m_usedBytes;
    unsigned char* m_pLastBlock;
    cMemBlockAllocation* m_pCurrentBlock;
    OSThread* m_pBlockOwner;
};
