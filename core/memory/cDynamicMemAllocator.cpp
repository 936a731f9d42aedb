#include "core/memory/cDynamicMemAllocator.h"

#include "core/memory/cMemPool.h"
#include "platform/os/MEMPoison.h"

#include <cstring>
#if SNOW_MEM_POISONING
#include <mutex>
#include <unordered_map>
#endif

namespace {

// Header word: size << 3 | flags. Bits 0-2 hold the padding word count k of an allocated block.
constexpr unsigned int kPadMask = 0x7;
constexpr unsigned int kPrevFree = 0x8;
constexpr unsigned int kFree = 0x10;
// Free-list links are 32-bit offsets from the range start, so a free block of 8 bytes still
// holds its link and its footer as on a 32-bit machine.
constexpr unsigned int kNoLink = 0xFFFFFFFFu;
// The word before a piece carved from a loading block's chunk. The word before any other handed-out
// address is an allocated block's header or a padding count, neither of which has the free flag.
constexpr unsigned int kCarved = 0xFFFFFFFFu;

OSThread* const kNoOwner = reinterpret_cast<OSThread*>(~std::uintptr_t(0));

// Headers, links and footers lie in memory that is poisoned in a sanitizer build: the allocator's own
// reads and writes of them are not checked.
SNOW_NO_POISON_CHECK inline unsigned int Word(const unsigned char* at)
{
    unsigned int w;
    std::memcpy(&w, at, 4);
    return w;
}
SNOW_NO_POISON_CHECK inline void SetWord(unsigned char* at, unsigned int w) { std::memcpy(at, &w, 4); }
// Sizes are multiples of 4, so size << 3 leaves bits 0-4 to the flags.
inline unsigned int SizeOf(const unsigned char* header) { return (Word(header) & ~0x1Fu) >> 3; }
inline unsigned int FlagsOf(const unsigned char* header) { return Word(header) & 0x1F; }
inline void SetHeader(unsigned char* header, unsigned int size, unsigned int flags) { SetWord(header, (size << 3) | flags); }
inline unsigned int RoundUp(unsigned int v, unsigned int a) { return (v + a - 1) & ~(a - 1); }

inline bool IsCarved(const void* p) { return (Word(static_cast<const unsigned char*>(p) - 4) & kFree) != 0; }

inline unsigned char* HeaderFromPointer(const void* p)
{
    const unsigned char* at = static_cast<const unsigned char*>(p);
    const unsigned int k = Word(at - 4) & kPadMask;
    return const_cast<unsigned char*>(at - 4 - 4 * k);
}

#if SNOW_MEM_POISONING
// A sanitizer build holds up to 32 freed blocks, of up to an eighth of the range, back from reuse. The
// quarantines live beside the allocators; each is used under its allocator's own guard.
constexpr unsigned int kQuarantineShare = 8;
using cQuarantine = MEMQuarantine<void*, 32>;
using cFreeData = void (cDynamicMemAllocator::*)(void*);
using cMallocData = void* (cDynamicMemAllocator::*)(unsigned int, int);

std::mutex& QuarantinesLock()
{
    static std::mutex s_lock;
    return s_lock;
}

// Never destroyed: allocators of static pools are destroyed at exit in any order.
std::unordered_map<const cDynamicMemAllocator*, cQuarantine>& Quarantines()
{
    static auto* s_pQuarantines = new std::unordered_map<const cDynamicMemAllocator*, cQuarantine>();
    return *s_pQuarantines;
}

cQuarantine& QuarantineOf(const cDynamicMemAllocator* allocator)
{
    std::lock_guard<std::mutex> guard(QuarantinesLock());
    return Quarantines()[allocator];
}

// Holds the handed-out block p back, poisoned, freeing the oldest blocks that must make room; false when
// the quarantine is off or the block too large for it (the caller frees it at once).
bool Hold(cDynamicMemAllocator& allocator, void* p, cFreeData freeData)
{
    unsigned char* header = HeaderFromPointer(p);
    const unsigned int bytes = SizeOf(header) + 4;
    SNOW_POISON(header, bytes);
    const unsigned long limit = allocator.GetActualSize() / kQuarantineShare;
    if (!MEMPoison::QuarantineOn() || !cQuarantine::Fits(bytes, limit)) {
        return false;
    }
    cQuarantine& quarantine = QuarantineOf(&allocator);
    while (quarantine.NeedsRoom(bytes, limit)) {
        (allocator.*freeData)(quarantine.TakeOldest());
    }
    quarantine.Hold(p, bytes);
    return true;
}

// A block from the free lists; when they cannot serve it, every block held back is freed and the lists
// are asked again, so the range still serves all it can hold.
void* MallocOrFlush(cDynamicMemAllocator& allocator, unsigned int size, int alignment, cMallocData mallocData,
                    cFreeData freeData)
{
    void* p = (allocator.*mallocData)(size, alignment);
    cQuarantine& quarantine = QuarantineOf(&allocator);
    if (p != nullptr || quarantine.GetCount() == 0) {
        return p;
    }
    while (quarantine.GetCount() != 0) {
        (allocator.*freeData)(quarantine.TakeOldest());
    }
    return (allocator.*mallocData)(size, alignment);
}
#endif

} // namespace

cDynamicMemAllocator::cDynamicMemAllocator(const char* name, unsigned int size, unsigned int flags, void* memory)
    : cMemAllocator(name, flags, kSizeFactor), m_bins(), m_bitmap(), m_usedBytes(0), m_pLastBlock(nullptr),
      m_pCurrentBlock(nullptr), m_pBlockOwner(kNoOwner)
{
    if (size != 0) {
        AllocPoolMemory(size, memory);
    }
}

cDynamicMemAllocator::~cDynamicMemAllocator()
{
    LogAllocations();
#if SNOW_MEM_POISONING
    std::lock_guard<std::mutex> guard(QuarantinesLock());
    Quarantines().erase(this);
#endif
}

void cDynamicMemAllocator::LogAllocations() const {}

float cDynamicMemAllocator::GetSizeScale() const { return cMemPool::GetSizeScale(); }

unsigned int cDynamicMemAllocator::GetUsedSize() const
{
    cAllocatorGuard guard(*this);
#if SNOW_MEM_POISONING
    // Blocks in quarantine are free to the callers.
    return m_usedBytes - static_cast<unsigned int>(QuarantineOf(this).GetBytes());
#else
    return m_usedBytes;
#endif
}

int cDynamicMemAllocator::FreeBin(unsigned int s)
{
    if (s <= 256) {
        return static_cast<int>(s / 8) - 1;
    }
    if (s <= 4352) {
        return static_cast<int>((s - 256) / 128) + 31;
    }
    if (s <= 12544) {
        return static_cast<int>((s - 4352) / 512) + 63;
    }
    if (s <= 45312) {
        return static_cast<int>((s - 12544) / 2048) + 79;
    }
    return 95;
}

int cDynamicMemAllocator::RequestBin(unsigned int n)
{
    if (n - 1 <= 256) {
        return static_cast<int>((n - 1) / 8);
    }
    if (n - 1 <= 4352) {
        return static_cast<int>((n - 257) / 128) + 32;
    }
    if (n - 1 <= 12544) {
        return static_cast<int>((n - 4353) / 512) + 64;
    }
    if (n - 1 <= 45312) {
        return static_cast<int>((n - 12545) / 2048) + 80;
    }
    return 95;
}

unsigned char* cDynamicMemAllocator::Next(const unsigned char* header) const
{
    return const_cast<unsigned char*>(header) + 4 + SizeOf(header);
}

unsigned int cDynamicMemAllocator::LinkOf(const unsigned char* header) const { return Word(header + 4); }

unsigned char* cDynamicMemAllocator::FromLink(unsigned int link) const
{
    return link == kNoLink ? nullptr : m_pMemory + link;
}

void cDynamicMemAllocator::SetLink(unsigned char* header, unsigned char* next)
{
    SetWord(header + 4, next == nullptr ? kNoLink : static_cast<unsigned int>(next - m_pMemory));
}

void cDynamicMemAllocator::Reset()
{
    cAllocatorGuard guard(*this);
    if (m_requestedSize == 0) {
        return;
    }
    std::memset(m_bins, 0, sizeof(m_bins));
    std::memset(m_bitmap, 0, sizeof(m_bitmap));
    m_pCurrentBlock = nullptr;
    m_pBlockOwner = kNoOwner;
    ClearInactive();
    m_usedBytes = 0;
    m_pLastBlock = nullptr;
#if SNOW_MEM_POISONING
    QuarantineOf(this).Clear();
#endif
    SNOW_POISON(m_pMemory, m_actualSize);
    unsigned char* first = m_pMemory;
    unsigned char* sentinel = m_pMemory + m_actualSize - 4;
    SetHeader(first, m_actualSize - 8, 0);
    SetHeader(sentinel, 0, 0);
    AddFree(first);
}

void cDynamicMemAllocator::AddFree(unsigned char* header)
{
    const unsigned int size = SizeOf(header);
    SetHeader(header, size, (FlagsOf(header) & kPrevFree) | kFree);
    SetWord(header + size, size);  // footer: last word of the payload
    unsigned char* next = Next(header);
    SetWord(next, Word(next) | kPrevFree);
    const int bin = FreeBin(size);
    m_bitmap[bin >> 5] |= 1u << (bin & 31);
    if (bin < 32) {
        SetLink(header, m_bins[bin]);
        m_bins[bin] = header;
        return;
    }
    unsigned char* prev = nullptr;
    unsigned char* cur = m_bins[bin];
    while (cur != nullptr && SizeOf(cur) < size) {
        prev = cur;
        cur = FromLink(LinkOf(cur));
    }
    SetLink(header, cur);
    if (prev == nullptr) {
        m_bins[bin] = header;
    } else {
        SetLink(prev, header);
    }
}

void cDynamicMemAllocator::Unlink(unsigned char* header)
{
    const int bin = FreeBin(SizeOf(header));
    unsigned char* prev = nullptr;
    unsigned char* cur = m_bins[bin];
    while (cur != nullptr && cur != header) {
        prev = cur;
        cur = FromLink(LinkOf(cur));
    }
    if (cur == nullptr) {
        return;
    }
    unsigned char* after = FromLink(LinkOf(header));
    if (prev == nullptr) {
        m_bins[bin] = after;
    } else {
        SetLink(prev, after);
    }
    if (m_bins[bin] == nullptr) {
        m_bitmap[bin >> 5] &= ~(1u << (bin & 31));
    }
}

unsigned char* cDynamicMemAllocator::TakeFromBin(int bin, unsigned int n)
{
    for (unsigned char* cur = m_bins[bin]; cur != nullptr; cur = FromLink(LinkOf(cur))) {
        if (SizeOf(cur) >= n) {
            return cur;
        }
    }
    return nullptr;
}

void* cDynamicMemAllocator::MallocData(unsigned int size, int alignment)
{
    if (m_pMemory == nullptr || size > m_actualSize) {
        return nullptr;
    }
    const unsigned int align = static_cast<unsigned int>(alignment < kMemMinAlignment ? kMemMinAlignment : alignment);
    const unsigned int n = RoundUp(size, 8);
    const int b = RequestBin(n);
    unsigned char* block = nullptr;

    if (b < 32 && m_bins[b] != nullptr) {
        block = m_bins[b];
    }
    if (block == nullptr && m_pLastBlock != nullptr) {
        // Keep consecutive allocations together in the remainder of the previous split.
        unsigned char* next = Next(m_pLastBlock);
        if (SizeOf(next) != 0 && (FlagsOf(next) & kFree) != 0 && SizeOf(next) >= n) {
            block = next;
        }
    }
    if (block == nullptr && m_bins[b] != nullptr) {
        block = TakeFromBin(b, n);
        if (block == nullptr) {
            return nullptr;
        }
    }
    if (block == nullptr) {
        int found = -1;
        for (int bin = b + 1; bin < kBinCount; ++bin) {
            if ((m_bitmap[bin >> 5] >> (bin & 31)) & 1u) {
                found = bin;
                break;
            }
            // Skip whole empty words of the bitmap.
            if ((bin & 31) == 0 && m_bitmap[bin >> 5] == 0) {
                bin += 31;
            }
        }
        if (found < 0) {
            return nullptr;
        }
        block = TakeFromBin(found, n);
        if (block == nullptr) {
            return nullptr;
        }
    }

    unsigned int blockSize = SizeOf(block);
    const int bin = FreeBin(blockSize);
    if (blockSize >= n + 12 && m_bins[bin] == block && FreeBin(blockSize - n - 4) == bin) {
        // The remainder stays in the block's bin, where the block is first. Unlinking the block and
        // adding the remainder would put the remainder first in its place: every other block of
        // the bin is at least as large as the block (a sorted bin) or comes after it anyway (a
        // stack). So it takes the block's place directly, without the two walks of the bin
        // (consecutive allocations from one large free block come this way every time).
        unsigned char* rest = block + 4 + n;
        const unsigned int restSize = blockSize - n - 4;
        SetHeader(rest, restSize, kFree);
        SetWord(rest + restSize, restSize);
        unsigned char* after = Next(rest);
        SetWord(after, Word(after) | kPrevFree);
        SetWord(rest + 4, Word(block + 4));  // the block's link, an offset, holds for the remainder
        m_bins[bin] = rest;
        SetHeader(block, n, FlagsOf(block));
        blockSize = n;
    } else {
        Unlink(block);
        if (blockSize >= n + 12) {
            unsigned char* rest = block + 4 + n;
            SetHeader(rest, blockSize - n - 4, 0);
            SetHeader(block, n, FlagsOf(block));
            AddFree(rest);
            blockSize = n;
        }
    }
    unsigned char* next = Next(block);
    SetWord(next, Word(next) & ~kPrevFree);

    unsigned char* payload = block + 4;
    const auto payloadAddr = reinterpret_cast<std::uintptr_t>(payload);
    const std::uintptr_t pAddr = (payloadAddr + align - 1) & ~std::uintptr_t(align - 1);
    const unsigned int k = static_cast<unsigned int>((pAddr - payloadAddr) / 4);
    SetHeader(block, blockSize, (FlagsOf(block) & kPrevFree) | k);
    unsigned char* p = reinterpret_cast<unsigned char*>(pAddr);
    if (k != 0) {
        SetWord(p - 4, k);
    }
    m_pLastBlock = block;
    m_usedBytes += blockSize + 4;
    return p;
}

void cDynamicMemAllocator::FreeData(void* p)
{
    unsigned char* header = HeaderFromPointer(p);
    m_pLastBlock = nullptr;
    m_usedBytes -= SizeOf(header) + 4;

    unsigned char* next = Next(header);
    if ((FlagsOf(next) & kFree) != 0) {
        Unlink(next);
        SetHeader(header, SizeOf(header) + SizeOf(next) + 4, FlagsOf(header));
    }
    if ((FlagsOf(header) & kPrevFree) != 0) {
        const unsigned int prevSize = Word(header - 4);
        unsigned char* prev = header - 4 - prevSize;
        Unlink(prev);
        SetHeader(prev, SizeOf(prev) + SizeOf(header) + 4, FlagsOf(prev));
        header = prev;
    }
    SetHeader(header, SizeOf(header), FlagsOf(header) & kPrevFree);
    AddFree(header);
    SNOW_POISON(header, 4 + SizeOf(header));
}

bool cDynamicMemAllocator::BlockIsCurrentForCaller() const
{
    if (m_pCurrentBlock == nullptr) {
        return false;
    }
    return m_pBlockOwner == kNoOwner || m_pBlockOwner == OSGetCurrentThread();
}

bool cDynamicMemAllocator::InsideChunk(const cMemBlockAllocation* block, const void* p) const
{
    if (block->m_pMemory == nullptr || !Contains(block->m_pMemory) || IsCarved(block->m_pMemory)) {
        return false;
    }
    const unsigned char* header = HeaderFromPointer(block->m_pMemory);
    const auto addr = reinterpret_cast<std::uintptr_t>(p);
    const auto tag = reinterpret_cast<std::uintptr_t>(header) - 4;
    const auto end = reinterpret_cast<std::uintptr_t>(header) + 4 + SizeOf(header);
    return addr >= tag && addr < end;
}

void* cDynamicMemAllocator::Malloc(unsigned int size, int alignment, const char*, int)
{
    if (alignment < kMemMinAlignment) {
        alignment = kMemMinAlignment;
    }
    // A request larger than the whole range can never be had; refusing it here also keeps the
    // rounding below from wrapping around to a small size.
    if (size == 0 || alignment > 32 || size > m_actualSize) {
        return nullptr;
    }
    cAllocatorGuard guard(*this);
    const unsigned int reserved = RoundUp(size, 16) + static_cast<unsigned int>(alignment) - 4;
    if (BlockIsCurrentForCaller() && m_pCurrentBlock->m_suspendCount == 0) {
        cMemBlockAllocation* block = m_pCurrentBlock;
        // A block without a chunk, or one whose chunk is full, falls back to the free lists
        // instead of handing out memory it does not have.
        // Every piece after the first (the object, at the chunk's start) has a marker word before it:
        // it has no header, so a free of it after the load must leave it to the chunk.
        const unsigned int carved = block->m_size == 0 ? reserved : reserved + 4;
        if (block->m_pMemory != nullptr && block->m_size <= block->m_capacity &&
            carved <= block->m_capacity - block->m_size) {
            const auto base = reinterpret_cast<std::uintptr_t>(block->m_pMemory) + block->m_size;
            const auto a = static_cast<std::uintptr_t>(alignment);
            const std::uintptr_t start = block->m_size == 0 ? base : base + 4;
            auto* p = reinterpret_cast<unsigned char*>((start + a - 1) & ~(a - 1));
            if (block->m_size != 0) {
                SetWord(p - 4, kCarved);
            }
            block->m_size += carved;
            SNOW_UNPOISON(p, size);
            return p;
        }
        // The object itself (a block's first allocation) does not fit the size its data recorded:
        // the chunk would not start at the object's address, so removing the object could not give
        // back what was carved after it, and those pieces would reach the free lists without
        // headers. The chunk goes back now and all of the object comes from the free lists.
        if (block->m_pMemory != nullptr && block->m_size == 0 && !block->m_bBorrowed) {
            FreeData(block->m_pMemory);
            block->m_pMemory = nullptr;
        }
    }
#if SNOW_MEM_POISONING
    void* p =
        MallocOrFlush(*this, reserved, alignment, &cDynamicMemAllocator::MallocData, &cDynamicMemAllocator::FreeData);
#else
    void* p = MallocData(reserved, alignment);
#endif
    if (p != nullptr) {
        SNOW_UNPOISON(p, size);
    }
    return p;
}

void cDynamicMemAllocator::Free(void* p)
{
    if (p == nullptr) {
        return;
    }
    cAllocatorGuard guard(*this);
    if (BlockIsCurrentForCaller() && m_pCurrentBlock->m_bActive && InsideChunk(m_pCurrentBlock, p)) {
        return;  // goes back with the chunk
    }
    if (IsCarved(p)) {
        return;  // carved during a load that has ended: goes back with its chunk
    }
#if SNOW_MEM_POISONING
    // A block freed twice is already poisoned: the read reports it here rather than corrupting the lists.
    (void)*static_cast<volatile unsigned char*>(p);
    if (Hold(*this, p, &cDynamicMemAllocator::FreeData)) {
        return;
    }
#endif
    FreeData(p);
}

cMemBlockAllocation* cDynamicMemAllocator::BeginBlock(cMemBlockAllocation* block)
{
    cAllocatorGuard guard(*this);
    OSThread* caller = OSGetCurrentThread();
    if (m_pBlockOwner != kNoOwner && m_pBlockOwner != caller) {
        return nullptr;
    }
    // Capacities come from data files: one larger than the whole range can never be had (and would
    // overflow the size arithmetic), so such a block carves nothing.
    if (block->m_bActive && !block->m_bBorrowed && block->m_capacity != 0 && block->m_capacity <= m_actualSize) {
#if SNOW_MEM_POISONING
        block->m_pMemory = MallocOrFlush(*this, block->m_capacity + 12, 16, &cDynamicMemAllocator::MallocData,
                                         &cDynamicMemAllocator::FreeData);
#else
        block->m_pMemory = MallocData(block->m_capacity + 12, 16);
#endif
    }
    block->m_size = 0;
    cMemBlockAllocation* previous = m_pCurrentBlock;
    m_pCurrentBlock = block;
    m_pBlockOwner = caller;
    return previous;
}

void cDynamicMemAllocator::EndBlock(cMemBlockAllocation* block, cMemBlockAllocation* previous)
{
    cAllocatorGuard guard(*this);
    if (m_pBlockOwner != OSGetCurrentThread() || m_pCurrentBlock != block) {
        return;
    }
    // A piece carved from another object's chunk has no chunk of its own to release.
    if (block->m_bActive && block->m_bBorrowed && block->m_pMemory != nullptr && Contains(block->m_pMemory) &&
        !IsCarved(block->m_pMemory)) {
#if SNOW_MEM_POISONING
        if (!Hold(*this, block->m_pMemory, &cDynamicMemAllocator::FreeData)) {
            FreeData(block->m_pMemory);
        }
#else
        FreeData(block->m_pMemory);
#endif
    }
    // Only an object at its start gives a chunk back; one nothing was carved from (the object did
    // not fit the size its data recorded) would never go back.
    if (block->m_bActive && !block->m_bBorrowed && block->m_pMemory != nullptr && block->m_size == 0) {
        FreeData(block->m_pMemory);
        block->m_pMemory = nullptr;
    }
    m_pCurrentBlock = previous;
    if (previous == nullptr) {
        m_pBlockOwner = kNoOwner;
    }
}

void cDynamicMemAllocator::StopBlock(bool stop)
{
    cAllocatorGuard guard(*this);
    if (m_pCurrentBlock != nullptr && m_pBlockOwner == OSGetCurrentThread()) {
        m_pCurrentBlock->m_suspendCount += stop ? 1 : -1;
    }
}

int cDynamicMemAllocator::CountFreeBlocks(int bin) const
{
    cAllocatorGuard guard(*this);
    int count = 0;
    for (unsigned char* cur = m_bins[bin]; cur != nullptr; cur = FromLink(LinkOf(cur))) {
        ++count;
    }
    return count;
}

unsigned int cDynamicMemAllocator::FirstFreeBlockSize(int bin) const
{
    cAllocatorGuard guard(*this);
    return m_bins[bin] != nullptr ? SizeOf(m_bins[bin]) : 0;
}

unsigned int cDynamicMemAllocator::BlockSize(const void* p) { return SizeOf(HeaderFromPointer(p)); }
