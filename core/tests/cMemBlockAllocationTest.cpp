#include "core/memory/cMemPool.h"
#include "platform/os/MEMPoison.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

bool Inside(const cMemBlockAllocation& block, const void* p)
{
    const auto* start = static_cast<const unsigned char*>(block.GetMemory());
    const auto* at = static_cast<const unsigned char*>(p);
    return start != nullptr && at >= start && at < start + block.GetCapacity();
}

} // namespace

TEST(cMemBlockAllocation, LoadingBlockCarvesFromOneChunkAndIgnoresFreesInside)
{
    cDynamicMemPool pool("Blocks", 0x4000, 0);
    cMemAllocator* a = pool.GetAllocator();
    void* outside = a->Malloc(64, 4, "t", 1);
    {
        cMemBlockAllocation block(&pool, 1000);
        ASSERT_NE(block.GetMemory(), nullptr);
        EXPECT_EQ(block.GetSize(), 0u);
        const unsigned int usedWithChunk = a->GetUsedSize();
        void* first = a->Malloc(100, 4, "t", 1);
        EXPECT_EQ(first, block.GetMemory());
        void* second = a->Malloc(100, 4, "t", 1);
        EXPECT_TRUE(Inside(block, second));
        EXPECT_EQ(a->GetUsedSize(), usedWithChunk);
        EXPECT_GT(block.GetSize(), 200u);

        a->Free(second);
        EXPECT_EQ(a->GetUsedSize(), usedWithChunk);
        const unsigned int blockUsed = block.GetSize();
        {
            cMemBlockSuspend suspend(&pool);
            void* fromLists = a->Malloc(100, 4, "t", 1);
            EXPECT_FALSE(Inside(block, fromLists));
            EXPECT_EQ(block.GetSize(), blockUsed);
            EXPECT_GT(a->GetUsedSize(), usedWithChunk);
            a->Free(fromLists);
            // Frees inside the chunk are still skipped while suspended.
            a->Free(first);
            EXPECT_EQ(a->GetUsedSize(), usedWithChunk);
        }
        a->Free(outside);
        EXPECT_LT(a->GetUsedSize(), usedWithChunk);
    }
    EXPECT_EQ(pool.Allocator().GetCurrentBlock(), nullptr);
}

TEST(cMemBlockAllocation, ReleasingBlockFreesTheWholeChunk)
{
    cDynamicMemPool pool("Blocks", 0x4000, 0);
    cMemAllocator* a = pool.GetAllocator();
    void* object;
    {
        cMemBlockAllocation load(&pool, 512);
        object = a->Malloc(64, 4, "t", 1);
        a->Malloc(64, 4, "t", 1);
        a->Malloc(64, 4, "t", 1);
    }
    EXPECT_GT(a->GetUsedSize(), 512u);
    {
        cMemBlockAllocation release(object);
        EXPECT_EQ(release.GetPool(), &pool);
        a->Free(object);  // the object's own delete: skipped, the chunk goes at the end
        EXPECT_GT(a->GetUsedSize(), 512u);
    }
    EXPECT_EQ(a->GetUsedSize(), 0u);
}

TEST(cMemBlockAllocation, AnObjectLargerThanItsRecordedSizeTakesNothingFromItsChunk)
{
    const MEMQuarantineOff exactLayout;
    cDynamicMemPool pool("Blocks", 0x4000, 0);
    cMemAllocator* a = pool.GetAllocator();
    void* object = nullptr;
    void* pieces[3] = {};
    {
        // The data recorded 127 bytes; the object takes 128. Its pieces would fit what is left.
        cMemBlockAllocation load(&pool, 127);
        ASSERT_NE(load.GetMemory(), nullptr);
        object = a->Malloc(128, 16, "t", 1);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(load.GetMemory(), nullptr) << "a chunk not at the object's address went back at once";
        for (void*& piece : pieces) {
            piece = a->Malloc(32, 16, "t", 1);
            ASSERT_NE(piece, nullptr);
            std::memset(piece, 0xEE, 32);
        }
        EXPECT_EQ(load.GetSize(), 0u);
    }
    // Removing the object frees each piece through the free lists, where each has its own header.
    {
        cMemBlockAllocation release(object);
        for (void* piece : pieces) {
            a->Free(piece);
        }
        a->Free(object);
    }
    EXPECT_EQ(a->GetUsedSize(), 0u);
    // The range is one free block again.
    const unsigned int whole = a->GetActualSize() - 8;
    EXPECT_EQ(pool.Allocator().FirstFreeBlockSize(cDynamicMemAllocator::FreeBin(whole)), whole);
}

TEST(cMemBlockAllocation, BlocksNestAndInnerChunksComeFromThePool)
{
    cDynamicMemPool pool("Blocks", 0x4000, 0);
    cMemAllocator* a = pool.GetAllocator();
    cMemBlockAllocation outer(&pool, 400);
    void* p = a->Malloc(16, 4, "t", 1);
    EXPECT_EQ(p, outer.GetMemory());
    {
        cMemBlockAllocation inner(&pool, 400);
        EXPECT_FALSE(Inside(outer, inner.GetMemory()));
        EXPECT_EQ(a->Malloc(16, 4, "t", 1), inner.GetMemory());
        EXPECT_EQ(pool.Allocator().GetCurrentBlock(), &inner);
    }
    EXPECT_EQ(pool.Allocator().GetCurrentBlock(), &outer);
    EXPECT_TRUE(Inside(outer, a->Malloc(16, 4, "t", 1)));
}

TEST(cMemBlockAllocation, BlockWithoutChunkOrWithAFullChunkAllocatesFromTheFreeLists)
{
    cDynamicMemPool pool("Blocks", 0x4000, 0);
    cMemAllocator* a = pool.GetAllocator();
    const auto* start = a->GetMemory();
    const auto* end = start + a->GetActualSize();
    {
        // A reference without a recorded memory size opens a block with no chunk.
        cMemBlockAllocation noChunk(&pool, 0);
        EXPECT_EQ(noChunk.GetMemory(), nullptr);
        auto* p = static_cast<unsigned char*>(a->Malloc(100, 4, "t", 1));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p >= start && p < end);
        std::memset(p, 0xAB, 100);
        a->Free(p);
    }
    EXPECT_EQ(a->GetUsedSize(), 0u);
    {
        cMemBlockAllocation small(&pool, 64);
        void* first = a->Malloc(40, 4, "t", 1);
        EXPECT_TRUE(Inside(small, first));
        void* overflow = a->Malloc(200, 4, "t", 1);
        ASSERT_NE(overflow, nullptr);
        EXPECT_FALSE(Inside(small, overflow));
        std::memset(overflow, 0xCD, 200);
        a->Free(overflow);
    }
    const unsigned int used = a->GetUsedSize();
    {
        // Nothing fits the chunk: it goes back with the block instead of staying reserved for good.
        cMemBlockAllocation tooSmall(&pool, 16);
        ASSERT_NE(tooSmall.GetMemory(), nullptr);
        void* outside = a->Malloc(200, 4, "t", 1);
        EXPECT_FALSE(Inside(tooSmall, outside));
        a->Free(outside);
    }
    EXPECT_EQ(a->GetUsedSize(), used);
    // A block that the exhausted pool could not give a chunk also falls back (and fails cleanly).
    for (unsigned int size : {4000u, 1000u, 100u, 8u}) {
        while (a->Malloc(size, 4, "t", 1) != nullptr) {
        }
    }
    cMemBlockAllocation starved(&pool, 4000);
    EXPECT_EQ(starved.GetMemory(), nullptr);
    EXPECT_EQ(a->Malloc(4000, 4, "t", 1), nullptr);
}

TEST(cMemBlockAllocation, ASecondThreadCannotOpenABlockAndAllocatesNormally)
{
    cDynamicMemPool pool("Blocks", 0x4000, cMemAllocator::kFlagThreadSafe);
    cMemAllocator* a = pool.GetAllocator();
    cMemBlockAllocation mine(&pool, 1000);
    void* otherMemory = reinterpret_cast<void*>(1);
    void* otherAlloc = nullptr;
    cMemBlockAllocation* current = nullptr;
    std::thread other([&] {
        cMemBlockAllocation theirs(&pool, 1000);
        otherMemory = theirs.GetMemory();
        otherAlloc = a->Malloc(50, 4, "t", 1);
        current = pool.Allocator().GetCurrentBlock();
    });
    other.join();
    EXPECT_EQ(otherMemory, nullptr);
    ASSERT_NE(otherAlloc, nullptr);
    EXPECT_FALSE(Inside(mine, otherAlloc));
    EXPECT_EQ(current, &mine);
    EXPECT_EQ(pool.Allocator().GetCurrentBlock(), &mine);
    a->Free(otherAlloc);
}

TEST(cMemBlockAllocation, FastAllocatorHasNoBlocks)
{
    cStaticMemPool pool("Fast", 0x1000, 0);
    cMemBlockAllocation block(&pool, 100);
    EXPECT_EQ(block.GetMemory(), nullptr);
    EXPECT_NE(pool.GetAllocator()->Malloc(16, 4, "t", 1), nullptr);
    cMemBlockSuspend suspend(&pool);
}

TEST(cMemBlockAllocation, APieceFreedAfterItsLoadGoesBackWithTheChunk)
{
    const MEMQuarantineOff exactLayout;
    // An object loaded into a chunk later drops a piece carved beside it (an array it regrows, a
    // sub-object deleted on its own). The piece has no header of its own: it stays reserved until
    // the object goes, and the pool's other blocks are untouched.
    cDynamicMemPool pool("Blocks", 0x4000, 0);
    cMemAllocator* a = pool.GetAllocator();
    const unsigned int whole = a->GetActualSize() - 8;
    void* object = nullptr;
    void* pieces[3] = {};
    unsigned int usedWithChunk = 0;
    {
        cMemBlockAllocation load(&pool, 600);
        object = a->Malloc(72, 16, "t", 1);
        ASSERT_EQ(object, load.GetMemory());
        std::memset(object, 0xAB, 72);
        for (void*& piece : pieces) {
            piece = a->Malloc(100, 8, "t", 1);
            ASSERT_TRUE(Inside(load, piece));
            std::memset(piece, 0xCD, 100);
        }
        usedWithChunk = a->GetUsedSize();
    }
    a->Free(pieces[1]);
    EXPECT_EQ(a->GetUsedSize(), usedWithChunk);
    {
        // A piece deleted as an object of its own, in a releasing block over its address.
        cMemBlockAllocation release(pieces[2]);
        a->Free(pieces[2]);
    }
    EXPECT_EQ(a->GetUsedSize(), usedWithChunk);
    void* later = a->Malloc(100, 8, "t", 1);
    ASSERT_NE(later, nullptr);
    EXPECT_TRUE(later < object || later >= static_cast<unsigned char*>(object) + 600);
    a->Free(later);
    // Deleting the object without a releasing block still gives back the whole chunk.
    a->Free(pieces[0]);
    a->Free(object);
    EXPECT_EQ(a->GetUsedSize(), 0u);
    EXPECT_EQ(pool.Allocator().FirstFreeBlockSize(cDynamicMemAllocator::FreeBin(whole)), whole);
}
