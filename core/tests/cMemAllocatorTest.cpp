#include "core/memory/cFastMemAllocator.h"
#include "core/memory/cMemPool.h"

#include <gtest/gtest.h>

#include <atomic>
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
