/*
 * Proves that memory handed back to a dynamic pool, the main heap, a loading chunk or a fixed-size
 * node allocator can no longer be read in an AddressSanitizer build, and that holding freed blocks
 * back costs no capacity. The accesses expected to fail sit inside EXPECT_DEATH, so they happen in
 * a child process and the parent goes on with its pool intact. Each death test starts with
 * SKIP_UNLESS_POISONING, which ends it early in a plain build. The last test runs in both kinds of
 * build and branches on MEMPoison::kEnabled where they differ.
 */
#include "core/containers/cRedBlackTree.h"
#include "core/memory/cFixedSizeAllocator.h"
#include "core/memory/cMemPool.h"
#include "platform/os/MEMPoison.h"

#include <gtest/gtest.h>

#include <vector>

// A sanitizer build reports every touch of memory a pool or allocator has taken back: a freed block or
// node, the padding after a block, a released loading chunk. A plain build has nothing to report.

namespace {

// Deriving from cPoolObject gives it both the new (pool) form and a plain delete that takes no
// pool, so one type serves the pool case and the main heap case.
struct PoolThing : cPoolObject
{
    int m_values[6] = {1, 2, 3, 4, 5, 6};
};

// Reads one byte the instrumented way.
int Touch(const void* p, int offset = 0)
{
    // The volatile read keeps the compiler from dropping a load whose result the callers ignore.
    // Reading a single byte ties the report to exactly that offset.
    return *(static_cast<const volatile unsigned char*>(p) + offset);
}

void SkipUnlessPoisoning()
{
    // The threadsafe style starts the test binary afresh for each EXPECT_DEATH and runs the test
    // again up to that statement, so the set-up before it must be repeatable.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
}

} // namespace

// A macro because GTEST_SKIP returns from the function it stands in: inside a helper it would
// leave only the helper, and the test body would run on.
#define SKIP_UNLESS_POISONING()                                                                                        \
    do {                                                                                                               \
        if (!MEMPoison::kEnabled) {                                                                                    \
            GTEST_SKIP() << "only a sanitizer build poisons freed pool memory";                                        \
        }                                                                                                              \
        SkipUnlessPoisoning();                                                                                         \
    } while (false)

TEST(cMemPoisonDeathTest, TouchOfAFreedDynamicBlockIsReported)
{
    SKIP_UNLESS_POISONING();
    cDynamicMemPool pool("Poisoned", 0x4000, 0);
    void* p = pool.GetAllocator()->Malloc(40, 8, "t", 1);
    ASSERT_NE(p, nullptr);
    // Offset 39 is the last of the 40 bytes, so the whole block is shown to be readable before the
    // free.
    Touch(p, 39);
    pool.GetAllocator()->Free(p);
    EXPECT_DEATH(Touch(p), "use-after-poison");
    EXPECT_DEATH(Touch(p, 39), "use-after-poison");
}

TEST(cMemPoisonDeathTest, TouchPastAnAllocationIsReported)
{
    SKIP_UNLESS_POISONING();
    cDynamicMemPool dynamic("Dynamic", 0x4000, 0);
    cStaticMemPool linear("Linear", 0x1000, 0);
    for (cMemPool* pool : {static_cast<cMemPool*>(&dynamic), static_cast<cMemPool*>(&linear)}) {
        // With 13 bytes at an alignment of 8, offsets 0 to 12 belong to the caller and 13 to 15
        // are rounding. The valid touch of offset 12 and the fatal one of 13 therefore sit on
        // either side of the limit.
        void* p = pool->GetAllocator()->Malloc(13, 8, "t", 1);
        void* q = pool->GetAllocator()->Malloc(8, 8, "t", 1);
        ASSERT_NE(q, nullptr);
        Touch(p, 12);
        // The rounding after a block and the space never handed out.
        EXPECT_DEATH(Touch(p, 13), "AddressSanitizer: (use-after-poison|unknown-crash)") << pool->GetName();
        EXPECT_DEATH(Touch(q, 8), "AddressSanitizer: (use-after-poison|unknown-crash)") << pool->GetName();
    }
}

TEST(cMemPoisonDeathTest, TouchOfADeletedPoolObjectIsReported)
{
    SKIP_UNLESS_POISONING();
    cDynamicMemPool dynamic("Dynamic", 0x4000, 0);
    // The null entry selects the main heap below, which also has to poison what it takes back.
    for (cMemPool* pool : {static_cast<cMemPool*>(&dynamic), static_cast<cMemPool*>(nullptr)}) {
        // No pool: the main heap.
        PoolThing* thing = pool != nullptr ? new (pool) PoolThing() : new PoolThing();
        ASSERT_NE(thing, nullptr);
        EXPECT_EQ(thing->m_values[5], 6);
        delete thing;
        EXPECT_DEATH(Touch(&thing->m_values[0]), "use-after-poison") << (pool != nullptr ? pool->GetName() : "heap");
        EXPECT_DEATH(Touch(&thing->m_values[5]), "use-after-poison") << (pool != nullptr ? pool->GetName() : "heap");
    }
}

TEST(cMemPoisonDeathTest, TouchOfAReleasedLoadingChunkIsReported)
{
    SKIP_UNLESS_POISONING();
    cDynamicMemPool pool("Blocks", 0x4000, 0);
    PoolThing* thing = nullptr;
    int* piece = nullptr;
    {
        cMemBlockAllocation block(&pool, 256);
        thing = new (&pool) PoolThing();
        piece = static_cast<int*>(pool.GetAllocator()->Malloc(sizeof(int) * 4, 8, "t", 1));
        // The object must lie at the chunk's start, because the releasing block further down is
        // given only the object's address.
        ASSERT_EQ(static_cast<void*>(thing), block.GetMemory());
        piece[3] = 7;
        // The chunk's space not carved yet.
        EXPECT_DEATH(Touch(piece + 4, 4), "use-after-poison");
    }
    // Closing the loading block leaves the chunk allocated, so its contents stay readable.
    EXPECT_EQ(piece[3], 7);
    {
        // The piece is never freed by itself. It becomes unreadable because the whole chunk goes
        // back when this block closes.
        cMemBlockAllocation release(thing);
        delete thing;
    }
    EXPECT_DEATH(Touch(thing), "use-after-poison");
    EXPECT_DEATH(Touch(piece + 3), "use-after-poison");
}

TEST(cMemPoisonDeathTest, TouchOfAFreedFixedSizeNodeIsReported)
{
    SKIP_UNLESS_POISONING();
    using Tree = cRedBlackTree<int, cFixedSizeAllocator<cRedBlackTreeNode<int>, 8>, int, cRedBlackTreeCompare>;
    Tree tree;
    auto* node = tree.Insert(5, false, false);
    ASSERT_NE(node, nullptr);
    Touch(node);
    // The tree and its allocator are still alive at the next touch, so the report comes from the
    // node's release and not from the tree's destruction.
    tree.Remove(5);
    EXPECT_DEATH(Touch(node), "use-after-poison");
}

TEST(cMemPoisonDeathTest, SecondFreeOfADynamicBlockIsReported)
{
    SKIP_UNLESS_POISONING();
    cDynamicMemPool pool("Twice", 0x4000, 0);
    void* p = pool.GetAllocator()->Malloc(64, 8, "t", 1);
    pool.GetAllocator()->Free(p);
    // The first free has already poisoned the block, so the second one dies on its own access to
    // it.
    EXPECT_DEATH(pool.GetAllocator()->Free(p), "use-after-poison");
}

// The quarantine keeps a freed block from serving the next request, yet the whole range still serves.
TEST(cMemPoison, FreedBlocksWaitButEveryBudgetStillHolds)
{
    cDynamicMemPool pool("Budget", 0x4000, 0);
    cMemAllocator* a = pool.GetAllocator();
    void* first = a->Malloc(64, 8, "t", 1);
    a->Free(first);
    EXPECT_EQ(a->GetUsedSize(), 0u);
    void* second = a->Malloc(64, 8, "t", 1);
    // With poisoning on, the freed block is held back and the request gets another address. In a
    // plain build the same block is reused at once.
    if (MEMPoison::kEnabled) {
        EXPECT_NE(second, first);
    } else {
        EXPECT_EQ(second, first);
    }
    a->Free(second);

    for (int round = 0; round < 3; ++round) {
        std::vector<void*> blocks;
        // Runs the pool dry: 16 blocks of 1000 bytes take 16000 of the 16384, and a 17th cannot
        // fit. Later rounds reach 16 again only if the blocks held back are released when space
        // runs out.
        while (void* p = a->Malloc(1000, 4, "t", 1)) {
            blocks.push_back(p);
        }
        EXPECT_EQ(blocks.size(), 16u) << round;
        for (void* p : blocks) {
            a->Free(p);
        }
        EXPECT_EQ(a->GetUsedSize(), 0u);
    }

    using Tree = cRedBlackTree<int, cFixedSizeAllocator<cRedBlackTreeNode<int>, 4>, int, cRedBlackTreeCompare>;
    Tree tree;
    for (int round = 0; round < 3; ++round) {
        int inserted = 0;
        // The allocator holds four nodes, so the fifth insert returns null and the count is 4. The
        // removal loop then also asks for key 4, which was not inserted.
        for (int i = 0; i < 5; ++i) {
            inserted += tree.Insert(i, false, false) != nullptr ? 1 : 0;
        }
        EXPECT_EQ(inserted, 4) << round;
        for (int i = 0; i < 5; ++i) {
            tree.Remove(i);
        }
    }
}
