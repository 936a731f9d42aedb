#include "core/memory/cFastMemAllocator.h"
#include "core/memory/cMemPool.h"
#include "platform/os/MEMPoison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

int TotalFreeBlocks(const cDynamicMemAllocator& a)
{
    int n = 0;
    for (int bin = 0; bin < cDynamicMemAllocator::kBinCount; ++bin) {
        n += a.CountFreeBlocks(bin);
    }
    return n;
}

} // namespace

TEST(cDynamicMemAllocator, RangeIsFivePercentLargerRoundedDownTo32)
{
    cDynamicMemPool pool("Dyn", 0x4000, 0);
    EXPECT_EQ(pool.GetAllocator()->GetRequestedSize(), 0x4000u);
    EXPECT_EQ(pool.GetAllocator()->GetActualSize(), 17184u);
    cDynamicMemPool odd("Odd", 0x4001, 0);
    EXPECT_EQ(odd.GetAllocator()->GetRequestedSize(), 0x4000u);
    cStaticMemPool fast("Fast", 0x4000, 0);
    EXPECT_EQ(fast.GetAllocator()->GetActualSize(), 16384u);
}

TEST(cDynamicMemAllocator, ResetLeavesOneFreeBlockInItsBin)
{
    cDynamicMemPool pool("Dyn", 0x4000, 0);
    cDynamicMemAllocator& a = pool.Allocator();
    EXPECT_EQ(TotalFreeBlocks(a), 1);
    EXPECT_EQ(a.FirstFreeBlockSize(81), 17184u - 8);
    EXPECT_TRUE(a.IsBinMarked(81));
    EXPECT_EQ(a.GetUsedSize(), 0u);

    cDynamicMemPool big("Big", 0x10000, 0);
    EXPECT_EQ(big.Allocator().FirstFreeBlockSize(95), big.GetAllocator()->GetActualSize() - 8);
    EXPECT_EQ(TotalFreeBlocks(big.Allocator()), 1);
}

TEST(cDynamicMemAllocator, BinTablesPutEveryRequestInABinOfLargeEnoughBlocks)
{
    struct Case
    {
        unsigned int size;
        int bin;
    };
    const Case freeBins[] = {{8, 0}, {16, 1}, {256, 31}, {380, 31}, {384, 32}, {4352, 63},
                             {4864, 64}, {12544, 79}, {45312, 95}, {45311, 94}, {100000, 95}};
    for (const Case& c : freeBins) {
        EXPECT_EQ(cDynamicMemAllocator::FreeBin(c.size), c.bin) << c.size;
    }
    for (unsigned int n = 8; n <= 45312; n += 8) {
        const int r = cDynamicMemAllocator::RequestBin(n);
        // The smallest block that can live in bin r is at least n bytes.
        unsigned int smallest = 8;
        while (cDynamicMemAllocator::FreeBin(smallest) < r) {
            smallest += 4;
        }
        EXPECT_GE(smallest, n) << n;
    }
}

TEST(cDynamicMemAllocator, ZeroSizeAndSmallAlignmentsAndAlignedRequests)
{
    cDynamicMemPool pool("Dyn", 0x4000, 0);
    cMemAllocator* a = pool.GetAllocator();
    EXPECT_EQ(a->Malloc(0, 4, "t", 1), nullptr);
    for (int alignment : {0, 1, 2, 4, 8, 16, 32}) {
        void* p = a->Malloc(24, alignment, "t", 1);
        ASSERT_NE(p, nullptr);
        const int expect = alignment < 8 ? 8 : alignment;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % expect, 0u) << alignment;
        a->Free(p);
    }
    EXPECT_EQ(a->GetUsedSize(), 0u);
}

TEST(cDynamicMemAllocator, FreeingNeighboursInEitherOrderCoalescesToOneBlock)
{
    const MEMQuarantineOff exactLayout;
    for (bool firstThenSecond : {true, false}) {
        cDynamicMemPool pool("Dyn", 0x4000, 0);
        cDynamicMemAllocator& a = pool.Allocator();
        const unsigned int whole = a.FirstFreeBlockSize(81);
        void* p = a.Malloc(100, 4, "t", 1);
        void* q = a.Malloc(200, 4, "t", 1);
        ASSERT_NE(p, nullptr);
        ASSERT_NE(q, nullptr);
        EXPECT_LT(p, q);
        if (firstThenSecond) {
            a.Free(p);
            a.Free(q);
        } else {
            a.Free(q);
            a.Free(p);
        }
        EXPECT_EQ(TotalFreeBlocks(a), 1);
        EXPECT_EQ(a.FirstFreeBlockSize(81), whole);
        EXPECT_EQ(a.GetUsedSize(), 0u);
    }
}

TEST(cDynamicMemAllocator, MiddleFreeThenNeighboursMergeAcrossAllThree)
{
    const MEMQuarantineOff exactLayout;
    cDynamicMemPool pool("Dyn", 0x4000, 0);
    cDynamicMemAllocator& a = pool.Allocator();
    void* p[4];
    for (void*& x : p) {
        x = a.Malloc(64, 4, "t", 1);
    }
    a.Free(p[1]);
    EXPECT_EQ(TotalFreeBlocks(a), 2);
    void* again = a.Malloc(64, 4, "t", 1);  // exact-size stack gives the hole back
    EXPECT_EQ(again, p[1]);
    a.Free(again);
    a.Free(p[0]);
    a.Free(p[2]);
    EXPECT_EQ(TotalFreeBlocks(a), 2);  // p[0..2] merged, and the tail
    a.Free(p[3]);
    EXPECT_EQ(TotalFreeBlocks(a), 1);
}

TEST(cDynamicMemAllocator, RemainderTooSmallToSplitIsHandedOutWhole)
{
    const MEMQuarantineOff exactLayout;
    cDynamicMemPool pool("Dyn", 0x4000, 0);
    cDynamicMemAllocator& a = pool.Allocator();
    // 250 bytes take a block of 264; a guard behind it keeps it from merging when freed.
    void* hole = a.Malloc(250, 4, "t", 1);
    ASSERT_EQ(cDynamicMemAllocator::BlockSize(hole), 264u);
    void* guard = a.Malloc(16, 4, "t", 1);
    a.Free(hole);
    EXPECT_EQ(a.CountFreeBlocks(31), 1);
    // 240 bytes at alignment 16 need 256: the 8 bytes left could not form a block.
    void* p = a.Malloc(240, 16, "t", 1);
    EXPECT_EQ(p, static_cast<unsigned char*>(hole) + 8);
    EXPECT_EQ(cDynamicMemAllocator::BlockSize(p), 264u);
    EXPECT_EQ(a.CountFreeBlocks(31), 0);
    EXPECT_EQ(TotalFreeBlocks(a), 1);
    a.Free(p);
    a.Free(guard);
    EXPECT_EQ(TotalFreeBlocks(a), 1);
    EXPECT_EQ(a.GetUsedSize(), 0u);
}

TEST(cDynamicMemAllocator, ExhaustionGivesNullAndLaterFreesRecover)
{
    cDynamicMemPool pool("Dyn", 0x4000, 0);
    cMemAllocator* a = pool.GetAllocator();
    std::vector<void*> blocks;
    while (void* p = a->Malloc(1000, 4, "t", 1)) {
        blocks.push_back(p);
    }
    EXPECT_EQ(blocks.size(), 16u);
    EXPECT_EQ(a->Malloc(20000, 4, "t", 1), nullptr);
    for (void* p : blocks) {
        a->Free(p);
    }
    EXPECT_EQ(a->GetUsedSize(), 0u);
    // Requests search only bins whose every block fits: 8000 bytes are served, 17000 are not
    // although the one free block is larger.
    EXPECT_EQ(a->Malloc(17000, 4, "t", 1), nullptr);
    EXPECT_NE(a->Malloc(8000, 4, "t", 1), nullptr);
}

TEST(cDynamicMemAllocator, RequestsNearTheTopOfTheSizeRangeFailInsteadOfWrapping)
{
    cDynamicMemPool pool("Dyn", 0x4000, 0);
    cMemAllocator* a = pool.GetAllocator();
    for (unsigned int size : {0xFFFFFFFFu, 0xFFFFFFF0u, 0xFFFFFFD1u, 0x80000000u, 0x4001u + 0x1000u}) {
        EXPECT_EQ(a->Malloc(size, 4, "t", 1), nullptr) << size;
        EXPECT_EQ(a->Malloc(size, 32, "t", 1), nullptr) << size;
    }
    EXPECT_EQ(a->GetUsedSize(), 0u);
    EXPECT_NE(a->Malloc(1000, 4, "t", 1), nullptr);
}

TEST(cDynamicMemAllocator, RandomWorkloadKeepsBlocksDisjointAndIntact)
{
    const MEMQuarantineOff exactLayout;
    cDynamicMemPool pool("Dyn", 0x40000, 0);
    cMemAllocator* a = pool.GetAllocator();
    std::mt19937 rng(1234);
    struct Live
    {
        unsigned char* p;
        unsigned int size;
        unsigned char fill;
    };
    std::vector<Live> live;
    for (int step = 0; step < 20000; ++step) {
        if (!live.empty() && (rng() % 3 == 0 || live.size() > 200)) {
            const std::size_t i = rng() % live.size();
            for (unsigned int k = 0; k < live[i].size; ++k) {
                ASSERT_EQ(live[i].p[k], live[i].fill);
            }
            a->Free(live[i].p);
            live[i] = live.back();
            live.pop_back();
        } else {
            const unsigned int size = 1 + rng() % (rng() % 4 == 0 ? 6000 : 300);
            const int alignment = 4 << (rng() % 4);
            auto* p = static_cast<unsigned char*>(a->Malloc(size, alignment, "t", 1));
            if (p == nullptr) {
                continue;
            }
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignment, 0u);
            const auto fill = static_cast<unsigned char>(rng());
            std::memset(p, fill, size);
            live.push_back({p, size, fill});
        }
    }
    for (const Live& l : live) {
        a->Free(l.p);
    }
    EXPECT_EQ(a->GetUsedSize(), 0u);
    EXPECT_EQ(TotalFreeBlocks(pool.Allocator()), 1);
}

TEST(cFastMemAllocator, AllocatesLinearlyUpToExactlyTheEnd)
{
    cStaticMemPool pool("Fast", 0x400, 0);
    cMemAllocator* a = pool.GetAllocator();
    EXPECT_EQ(a->Malloc(0, 4, "t", 1), nullptr);
    void* p = a->Malloc(16, 0, "t", 1);
    void* q = a->Malloc(16, 1, "t", 1);
    EXPECT_EQ(static_cast<unsigned char*>(q), static_cast<unsigned char*>(p) + 16);
    EXPECT_EQ(a->GetUsedSize(), 32u);
    a->Free(p);
    EXPECT_EQ(a->GetUsedSize(), 32u);
    EXPECT_EQ(a->Malloc(0x400 - 32 + 1, 4, "t", 1), nullptr);
    EXPECT_EQ(a->GetUsedSize(), 32u);
    void* last = a->Malloc(0x400 - 32, 4, "t", 1);
    EXPECT_NE(last, nullptr);
    EXPECT_EQ(a->GetUsedSize(), 0x400u);
    a->Reset();
    EXPECT_EQ(a->GetUsedSize(), 0u);
    EXPECT_EQ(a->Malloc(16, 4, "t", 1), p);
}

TEST(cMemAllocator, PoolWithoutMemoryFailsUntilGivenSome)
{
    cStaticMemPool pool;
    EXPECT_EQ(pool.GetAllocator()->GetUsedSize(), 0u);
    EXPECT_EQ(pool.GetAllocator()->Malloc(16, 4, "t", 1), nullptr);
    pool.GetAllocator()->AllocPoolMemory(0x1000, nullptr);
    EXPECT_NE(pool.GetAllocator()->Malloc(16, 4, "t", 1), nullptr);
    EXPECT_EQ(pool.GetAllocator()->GetUsedSize(), 16u);
    pool.GetAllocator()->FreePoolMemory();
    EXPECT_EQ(pool.GetAllocator()->GetMemory(), nullptr);
    EXPECT_EQ(pool.GetAllocator()->GetUsedSize(), 0u); // nothing in use without a range
    EXPECT_EQ(pool.GetAllocator()->Malloc(16, 4, "t", 1), nullptr);
    EXPECT_EQ(pool.GetAllocator()->GetUsedSize(), 0u);
    cFastMemAllocator fresh("Fresh", 0, 0, nullptr);
    EXPECT_EQ(fresh.GetUsedSize(), 0u);

    // The dynamic range is 5% larger than asked: the owner supplies that much.
    alignas(32) static unsigned char own[0x1100];
    cDynamicMemPool supplied("Own", 0x1000, 0, own);
    EXPECT_EQ(supplied.GetAllocator()->GetMemory(), own);
    EXPECT_NE(supplied.GetAllocator()->GetFlags() & cMemAllocator::kFlagSupplied, 0u);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(own + 10), &supplied);
}

TEST(cMemAllocator, ThreadSafeAllocatorServesManyThreads)
{
    cDynamicMemPool pool("Shared", 0x40000, cMemAllocator::kFlagThreadSafe);
    cMemAllocator* a = pool.GetAllocator();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([a, t] {
            std::mt19937 rng(t);
            std::vector<void*> mine;
            for (int i = 0; i < 5000; ++i) {
                if (!mine.empty() && rng() % 2) {
                    a->Free(mine.back());
                    mine.pop_back();
                } else if (void* p = a->Malloc(8 + rng() % 200, 8, "t", 1)) {
                    mine.push_back(p);
                }
            }
            for (void* p : mine) {
                a->Free(p);
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    EXPECT_EQ(a->GetUsedSize(), 0u);
}

TEST(cMemAllocator, LockedModeNeverOverlapsAnOperationThatBeganUnlocked)
{
    // One thread allocates without ever asking for the lock; the other turns locked mode on only
    // around its own allocations, as the background loader does. Entering locked mode waits for
    // an operation in progress, so the two never work on the free lists at once.
    cDynamicMemPool pool("Toggled", 0x40000, 0);
    cMemAllocator* a = pool.GetAllocator();
    std::atomic<bool> done{false};
    std::thread owner([a, &done] {
        std::mt19937 rng(7);
        std::vector<void*> mine;
        while (!done.load()) {
            if (mine.size() > 32 || (!mine.empty() && rng() % 2)) {
                a->Free(mine.back());
                mine.pop_back();
            } else if (void* p = a->Malloc(8 + rng() % 200, 8, "owner", 1)) {
                mine.push_back(p);
            }
        }
        for (void* p : mine) {
            a->Free(p);
        }
    });
    std::mt19937 rng(11);
    for (int span = 0; span < 300; ++span) {
        a->SetFlags(cMemAllocator::kFlagThreadSafe, 0);
        std::vector<void*> mine;
        for (int i = 0; i < 20; ++i) {
            if (void* p = a->Malloc(8 + rng() % 300, 8, "loader", 2)) {
                mine.push_back(p);
            }
        }
        for (void* p : mine) {
            a->Free(p);
        }
        a->SetFlags(0, cMemAllocator::kFlagThreadSafe);
    }
    done.store(true);
    owner.join();
    EXPECT_EQ(a->GetUsedSize(), 0u);
    EXPECT_EQ(a->GetFlags() & cMemAllocator::kFlagThreadSafe, 0u);
}

namespace {

// FNV-1a over 32-bit words.
struct Fingerprint
{
    std::uint64_t m_value = 14695981039346656037ull;
    void Add(std::uint64_t word)
    {
        for (int i = 0; i < 8; ++i) {
            m_value = (m_value ^ ((word >> (8 * i)) & 0xFF)) * 1099511628211ull;
        }
    }
};

// Offsets of every block handed out, the used size and every bin's count and first size, over a
// workload of batches freed in random order (as the allocator benchmark's) mixed with random frees
// and aligned requests.
std::uint64_t WorkloadFingerprint()
{
    cDynamicMemPool pool("Print", 0x100000, 0);
    cDynamicMemAllocator& a = pool.Allocator();
    const auto base = reinterpret_cast<std::uintptr_t>(a.GetMemory());
    Fingerprint print;
    std::mt19937 rng(2024);
    std::vector<void*> live;
    for (int round = 0; round < 60; ++round) {
        const int batch = 1 + static_cast<int>(rng() % 300);
        for (int i = 0; i < batch; ++i) {
            const unsigned int size = 1 + rng() % (rng() % 8 == 0 ? 60000 : 4096);
            const int alignment = 4 << (rng() % 4);
            void* p = a.Malloc(size, alignment, "t", 1);
            print.Add(p == nullptr ? 0xFFFFFFFFu : reinterpret_cast<std::uintptr_t>(p) - base);
            if (p != nullptr) {
                live.push_back(p);
            }
        }
        // Free most of what is live in random order, keeping some across rounds.
        std::shuffle(live.begin(), live.end(), rng);
        const std::size_t keep = live.size() / (2 + rng() % 3);
        while (live.size() > keep) {
            a.Free(live.back());
            live.pop_back();
        }
        print.Add(a.GetUsedSize());
        for (int bin = 0; bin < cDynamicMemAllocator::kBinCount; ++bin) {
            print.Add((static_cast<std::uint64_t>(a.CountFreeBlocks(bin)) << 32) | a.FirstFreeBlockSize(bin));
        }
    }
    for (void* p : live) {
        a.Free(p);
    }
    return print.m_value;
}

} // namespace

// Splitting the first block of a bin lets the remainder take its place in the list instead of
// unlinking the block and adding the remainder (which walk the bin). The blocks handed out and the
// bins are the same as with unlinking and adding in two steps: the fingerprint was recorded that way.
TEST(cDynamicMemAllocator, SplitsHandOutTheSameBlocksAsUnlinkingAndAdding)
{
    const MEMQuarantineOff exactLayout;
    EXPECT_EQ(WorkloadFingerprint(), 0xc0dd35f177600acbull);
}

// The remainder of a split that stays first in its bin: consecutive allocations leave one free
// block, first in bin 95, shrinking by each block and its header, with the bin still marked; a
// larger block behind it in the bin stays behind it.
TEST(cDynamicMemAllocator, RemainderOfTheFirstBlockStaysFirstInItsBin)
{
    const MEMQuarantineOff exactLayout;
    // The block a request of size bytes at alignment 8 takes: size rounded up to 16, plus the
    // alignment less 4, rounded up to 8.
    auto block = [](unsigned int size) { return (((size + 15) & ~15u) + 4 + 7) & ~7u; };
    cDynamicMemPool pool("Dyn", 0x40000, 0);
    cDynamicMemAllocator& a = pool.Allocator();
    const unsigned int whole = a.GetActualSize() - 8;
    void* big = a.Malloc(100000, 8, "t", 1);
    void* fence = a.Malloc(8, 8, "t", 1);
    ASSERT_NE(big, nullptr);
    ASSERT_NE(fence, nullptr);
    a.Free(big);  // a second free block in bin 95, smaller than the rest of the range
    const unsigned int first = block(100000);
    const unsigned int rest = whole - (first + 4) - (block(8) + 4);
    ASSERT_GT(rest, first);
    EXPECT_EQ(a.CountFreeBlocks(95), 2);
    EXPECT_EQ(a.FirstFreeBlockSize(95), first);
    // The freed block is first: allocations split it, and the remainder stays first.
    void* p = a.Malloc(1000, 8, "t", 1);
    ASSERT_EQ(p, big);
    EXPECT_EQ(a.CountFreeBlocks(95), 2);
    EXPECT_EQ(a.FirstFreeBlockSize(95), first - (block(1000) + 4));
    void* q = a.Malloc(2000, 8, "t", 1);
    ASSERT_NE(q, nullptr);
    const unsigned int left = first - (block(1000) + 4) - (block(2000) + 4);
    EXPECT_EQ(a.FirstFreeBlockSize(95), left);
    EXPECT_TRUE(a.IsBinMarked(95));
    // A split whose remainder falls into a lower bin leaves it there: 1000 bytes remain.
    void* r = a.Malloc(left - 4 - 1000 - 8, 8, "t", 1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(a.CountFreeBlocks(95), 1);
    EXPECT_EQ(a.FirstFreeBlockSize(95), rest);
    EXPECT_EQ(a.CountFreeBlocks(cDynamicMemAllocator::FreeBin(left - block(left - 4 - 1000 - 8) - 4)), 1);
    for (void* x : {p, q, r, fence}) {
        a.Free(x);
    }
    EXPECT_EQ(TotalFreeBlocks(a), 1);
    EXPECT_EQ(a.FirstFreeBlockSize(95), whole);
}

// Entering locked mode waits for operations that began without the lock however deeply they nest
// (past the 16 a thread's record holds, the deeper ones count on the allocator).
TEST(cMemAllocator, LockedModeWaitsForNestedUnlockedOperations)
{
    cDynamicMemPool pool("Nested", 0x4000, 0);
    cMemAllocator* a = pool.GetAllocator();
    for (int depth : {1, 8, 11, 16, 17, 24}) {
        std::atomic<int> stage{0};
        std::atomic<bool> released{false};
        std::thread user([&] {
            std::vector<std::unique_ptr<cAllocatorGuard>> guards;
            for (int i = 0; i < depth; ++i) {
                guards.push_back(std::make_unique<cAllocatorGuard>(*a));
            }
            stage.store(1);
            while (stage.load() != 2) {
                std::this_thread::yield();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            while (guards.size() > 1) {
                guards.pop_back();
            }
            released.store(true);
            guards.pop_back();
        });
        while (stage.load() != 1) {
            std::this_thread::yield();
        }
        stage.store(2);
        a->SetFlags(cMemAllocator::kFlagThreadSafe, 0);
        EXPECT_TRUE(released.load()) << "depth " << depth;
        a->SetFlags(0, cMemAllocator::kFlagThreadSafe);
        user.join();
    }
}

// A thread inside an unlocked operation on one allocator, with an operation on another nested in it
// and ended: locked mode on the other does not wait for it, on its own allocator it does.
TEST(cMemAllocator, LockedModeWaitsOnlyForUsersOfItsOwnAllocator)
{
    cDynamicMemPool outerPool("Outer", 0x4000, 0);
    cDynamicMemPool innerPool("Inner", 0x4000, 0);
    cMemAllocator* outer = outerPool.GetAllocator();
    cMemAllocator* inner = innerPool.GetAllocator();
    std::atomic<int> stage{0};
    std::atomic<bool> released{false};
    std::thread user([&] {
        auto guard = std::make_unique<cAllocatorGuard>(*outer);
        {
            cAllocatorGuard nested(*inner);
            void* p = inner->Malloc(16, 8, "t", 1);
            inner->Free(p);
        }
        stage.store(1);
        while (stage.load() != 2) {
            std::this_thread::yield();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        released.store(true);
        guard.reset();
    });
    while (stage.load() != 1) {
        std::this_thread::yield();
    }
    inner->SetFlags(cMemAllocator::kFlagThreadSafe, 0);
    EXPECT_FALSE(released.load());
    stage.store(2);
    outer->SetFlags(cMemAllocator::kFlagThreadSafe, 0);
    EXPECT_TRUE(released.load());
    user.join();
    inner->SetFlags(0, cMemAllocator::kFlagThreadSafe);
    outer->SetFlags(0, cMemAllocator::kFlagThreadSafe);
}

// Many threads inside unlocked operations at once: locked mode waits for all of them.
TEST(cMemAllocator, LockedModeWaitsForManyThreadsAtOnce)
{
    cDynamicMemPool pool("Crowd", 0x4000, 0);
    cMemAllocator* a = pool.GetAllocator();
    constexpr int kThreads = 150;
    std::atomic<int> inside{0};
    std::atomic<bool> go{false};
    std::atomic<int> released{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            cAllocatorGuard guard(*a);
            inside.fetch_add(1);
            while (!go.load()) {
                std::this_thread::yield();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            released.fetch_add(1);
        });
    }
    while (inside.load() != kThreads) {
        std::this_thread::yield();
    }
    go.store(true);
    a->SetFlags(cMemAllocator::kFlagThreadSafe, 0);
    EXPECT_EQ(released.load(), kThreads);
    a->SetFlags(0, cMemAllocator::kFlagThreadSafe);
    for (auto& th : threads) {
        th.join();
    }
    // Threads after them (one at a time, as an allocator without the flag is used) allocate and
    // free as before: no count was left behind.
    for (int t = 0; t < 2 * kThreads; ++t) {
        std::thread([a] {
            void* p = a->Malloc(16, 8, "t", 1);
            a->Free(p);
        }).join();
    }
    EXPECT_EQ(a->GetUsedSize(), 0u);
}
