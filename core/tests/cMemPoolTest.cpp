/*
 * Exercises the process-wide list of memory pools and the address look-up that walks it, which
 * tells which pool owns a pointer. Pools are created, destroyed, re-ranged, deactivated and laid
 * over one another, partly while a second thread is looking up, and the owner found must stay
 * right throughout. Further tests cover pool names and hashes, the table of values by key, the
 * platform heap, and deletion of pool objects. Because the list is shared by the whole process,
 * the tests take its head and tail as they find them, and their own pools have left it by the time
 * they end.
 */
#include "core/files/cCRC.h"
#include "core/memory/cMemPool.h"

#include "platform/os/OSControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <string>
#include <thread>

TEST(cMemPool, GlobalPoolExistsBeforeMainAndIsTheListHead)
{
    cMemPool* global = cMemPool::AllocGlobalPool();
    EXPECT_EQ(global, cMemPool::AllocGlobalPool());
    EXPECT_EQ(global, cMemPool::s_pGlobalPool);
    EXPECT_EQ(cMemPool::s_pPoolList, global);
    EXPECT_STREQ(global->GetName(), "Global");
    EXPECT_EQ(global->GetAllocator()->GetActualSize(), 0x4000u);
    // The name is wrapped in std::string so that characters are compared; two plain char pointers
    // would compare addresses.
    EXPECT_EQ(global->GetNext()->GetName(), std::string("Buffered File"));
}

TEST(cMemPool, NameIsClippedTo31CharactersAndHashedWithCrc32)
{
    const std::string longName(40, 'x');
    cDynamicMemPool pool(longName.c_str(), 0x1000, 0);
    EXPECT_EQ(std::strlen(pool.GetName()), 31u);
    // The hash covers the 31 characters kept, not the 40 passed in, so two long names that differ
    // only after the 31st character hash alike.
    EXPECT_EQ(pool.GetNameHash(), cCRC::CalcBytes(longName.data(), 31));

    cDynamicMemPool check("123456789", 0x1000, 0);
    // This is the published CRC-32 check value for the digits 1 to 9, which pins down the exact
    // CRC variant.
    EXPECT_EQ(check.GetNameHash(), 0xCBF43926u);
    cStaticMemPool unnamed;
    EXPECT_EQ(unnamed.GetNameHash(), 0u);
}

TEST(cMemPool, ListKeepsConstructionOrderAndUnlinksOnDestruction)
{
    cMemPool* head = cMemPool::s_pPoolList;
    // The list is circular: the head's previous pool is the tail, and the tail's next is the head.
    cMemPool* tail = head->GetPrevious();
    auto* a = new cDynamicMemPool("A", 0x1000, 0);
    auto* b = new cDynamicMemPool("B", 0x1000, 0);
    EXPECT_EQ(tail->GetNext(), a);
    EXPECT_EQ(a->GetNext(), b);
    EXPECT_EQ(b->GetNext(), head);
    EXPECT_EQ(head->GetPrevious(), b);
    // Removing the first of the two takes a pool out of the middle, so the old tail and b must be
    // joined in both directions.
    delete a;
    EXPECT_EQ(tail->GetNext(), b);
    EXPECT_EQ(b->GetPrevious(), tail);
    delete b;
    EXPECT_EQ(tail->GetNext(), head);
    EXPECT_EQ(head->GetPrevious(), tail);
    EXPECT_EQ(cMemPool::s_pPoolList, head);
}

TEST(cMemPool, APoolLivingInAnotherPoolsMemoryLeavesTheListWhenThatMemoryGoes)
{
    cMemPool* head = cMemPool::s_pPoolList;
    cMemPool* tail = head->GetPrevious();
    auto* outer = new cDynamicMemPool("Outer", 0x4000, 0);
    // An owner that never deletes what it made inside the outer pool, as a program ending mid-run leaves it.
    auto* inner = new (outer) cStaticMemPool("Inner", 0x100, 0);
    ASSERT_TRUE(outer->GetAllocator()->Contains(inner));
    // Stands right behind the inner pool in the list, so unlinking it later would write into the
    // freed memory if the inner pool were still linked.
    auto* after = new cDynamicMemPool("After", 0x1000, 0);
    EXPECT_EQ(outer->GetNext(), inner);
    // The inner pool's destructor never runs, so the outer pool's destruction has to take it off
    // the list before the memory goes.
    delete outer;
    // Neither the look-up nor the next unlink reaches the inner pool's memory.
    EXPECT_EQ(tail->GetNext(), after);
    EXPECT_EQ(after->GetPrevious(), tail);
    int dummy = 0;
    // No pool owns a stack address, so the look-up cannot stop early and has to pass every pool in
    // the list.
    EXPECT_EQ(cMemPool::GetPoolFromPtr(&dummy), nullptr);
    delete after;
    EXPECT_EQ(tail->GetNext(), head);
    EXPECT_EQ(head->GetPrevious(), tail);
}

TEST(cMemPool, AddressLookUpIsEndExclusiveAndSkipsInactivePools)
{
    cDynamicMemPool pool("Lookup", 0x1000, 0);
    cMemAllocator* allocator = pool.GetAllocator();
    const unsigned char* start = allocator->GetMemory();
    const unsigned char* end = start + allocator->GetActualSize();
    EXPECT_EQ(cMemPool::GetPoolFromPtr(start), &pool);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(end - 1), &pool);
    // Compared with the pool and not with null, since another pool's range may happen to begin at
    // this address.
    EXPECT_NE(cMemPool::GetPoolFromPtr(end), &pool);
    int local = 0;
    EXPECT_EQ(cMemPool::GetPoolFromPtr(&local), nullptr);

    allocator->SetFlags(cMemAllocator::kFlagInactive, 0);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(start), nullptr);
    // Reset clears the inactive flag and keeps the range, so the same address is found again.
    allocator->Reset();
    EXPECT_EQ(cMemPool::GetPoolFromPtr(start), &pool);
}

TEST(cMemPool, RangesChangedOnOneThreadBesideLookUpsOnAnother)
{
    // As a map job re-ranges the map's pools on the loader thread while the main thread frees pool objects.
    cStaticMemPool moving("Moving", 0x2000, 0);
    cDynamicMemPool steady("Steady", 0x1000, 0);
    const unsigned char* inSteady = steady.GetAllocator()->GetMemory() + 16;
    int local = 0;
    std::atomic<bool> done{false};
    std::thread ranges([&] {
        for (int i = 0; i < 300; ++i) {
            moving.GetAllocator()->FreePoolMemory();
            // The size cycles from 0x1000 to 0x1700 in steps of 0x100, so the range keeps changing
            // while the other thread reads it.
            moving.GetAllocator()->AllocPoolMemory(0x1000 + 0x100 * (i % 8), nullptr);
        }
        done.store(true);
    });
    int lookUps = 0;
    // Both results are sticky: a single wrong answer in any pass decides the outcome after the
    // loop.
    bool steadyFound = true;
    bool localOwned = false;
    // Runs until the other thread is done and at least 300 look-ups were made, so neither side
    // goes untested if one is much faster.
    while (!done.load() || lookUps < 300) {
        steadyFound = steadyFound && cMemPool::GetPoolFromPtr(inSteady) == &steady;
        localOwned = localOwned || cMemPool::GetPoolFromPtr(&local) != nullptr;
        ++lookUps;
    }
    ranges.join();
    EXPECT_TRUE(steadyFound);
    EXPECT_FALSE(localOwned);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(moving.GetAllocator()->GetMemory()), &moving);
}

TEST(cMemPool, PoolsMadeAndDestroyedOnOneThreadBesideLookUpsOnAnother)
{
    // As the loader builds a map, whose region pools are members of the map, in memory an earlier map
    // left its bytes in, while the main thread frees pool objects. The memory holds what looks like a
    // pool owning arena: until the embedded allocator is built, the look-up must not take it for one.
    constexpr std::size_t kSize = std::max(sizeof(cStaticMemPool), sizeof(cDynamicMemPool));
    alignas(cDynamicMemPool) alignas(cStaticMemPool) static unsigned char storage[kSize];
    alignas(32) static unsigned char arena[0x1000];
    static unsigned char ghost[kSize];
    {
        auto* old = new (storage) cStaticMemPool("Old", 0x1000, 0, arena);
        // Copied while the pool is still alive, so the image still claims the arena. After the
        // destructor it might not.
        std::memcpy(ghost, storage, sizeof(ghost));
        old->~cStaticMemPool();
    }
    std::atomic<bool> done{false};
    std::thread maker([&] {
        for (int i = 0; i < 400; ++i) {
            // Put back before each construction, so each constructor starts over bytes that look
            // like the arena's owner.
            std::memcpy(storage, ghost, sizeof(storage));
            cMemPool* pool = i % 2 == 0 ? static_cast<cMemPool*>(new (storage) cStaticMemPool("Region", 0x400, 0))
                                        : static_cast<cMemPool*>(new (storage) cDynamicMemPool("Region", 0x400, 0));
            // Only the destructor is called, because the storage is static and has to serve the
            // next round.
            pool->~cMemPool();
        }
        done.store(true);
    });
    bool arenaOwned = false;
    int lookUps = 0;
    while (!done.load() || lookUps < 400) {
        // No live pool has the arena as its range during this loop, so any owner found can only
        // come from the stale bytes.
        arenaOwned = arenaOwned || cMemPool::GetPoolFromPtr(arena + 16) != nullptr;
        ++lookUps;
    }
    maker.join();
    EXPECT_FALSE(arenaOwned);
}

TEST(cMemPool, ValueTableReplacesByKeyAndReportsMisses)
{
    cStaticMemPool pool("Values", 0x100, 0);
    int x = 0, y = 0;
    const cGUID key(1, 2);
    pool.SetValue(key, &x);
    pool.SetValue(key, &y);
    pool.SetValue(cGUID(1, 3), &x);
    void* out = &x;
    EXPECT_TRUE(pool.GetValue(key, &out));
    EXPECT_EQ(out, &y);
    EXPECT_FALSE(pool.GetValue(cGUID(2, 1), &out));
    // A miss overwrites the output with null, so a caller does not keep the pointer from an
    // earlier hit.
    EXPECT_EQ(out, nullptr);
    // A full table keeps its entries.
    for (unsigned int i = 0; i < 10; ++i) {
        // Two keys are stored already and the table takes eight, so of these ten the entries for i
        // = 0 to 5 fit and 6 to 9 are dropped.
        pool.SetValue(cGUID(100, i), &x);
    }
    EXPECT_TRUE(pool.GetValue(cGUID(100, 5), &out));
    EXPECT_FALSE(pool.GetValue(cGUID(100, 6), &out));
    EXPECT_TRUE(pool.GetValue(key, &out));
    EXPECT_EQ(out, &y);
}

TEST(cMemPool, PlatformMallocOfZeroOrFromAnExhaustedHeapIsNull)
{
    EXPECT_EQ(cPlatformMalloc(0, false, 0), nullptr);
    EXPECT_TRUE(cHandleMemInitialized());
    void* p = cPlatformMalloc(100, true, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u);
    cPlatformFree(p, true);
    cPlatformFree(nullptr, false);

    // This switch affects the whole heap, so it has to be turned off again below or later
    // allocations would fail too.
    platform::os::ForceHeapExhaustion(cPlatformHeap(false), true);
    EXPECT_EQ(cPlatformMalloc(100, false, 32), nullptr);
    // A pool that gets no memory is still constructed. It reports a null range and answers
    // requests with null.
    cDynamicMemPool starved("Starved", 0x1000, 0);
    EXPECT_EQ(starved.GetAllocator()->GetMemory(), nullptr);
    EXPECT_EQ(starved.GetAllocator()->Malloc(16, 4, "test", 1), nullptr);
    platform::os::ForceHeapExhaustion(cPlatformHeap(false), false);
    EXPECT_NE(cPlatformMalloc(100, false, 32), nullptr);
}

namespace {
struct Thing : cPoolObject
{
    int values[10] = {};
};
} // namespace

TEST(cMemPool, DeleteReturnsMemoryToTheOwningPoolOrTheMainHeap)
{
    cDynamicMemPool pool("Objects", 0x1000, 0);
    const unsigned int before = pool.GetAllocator()->GetUsedSize();
    Thing* inPool = new (&pool, "test", 1) Thing;
    ASSERT_NE(inPool, nullptr);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(inPool), &pool);
    EXPECT_GT(pool.GetAllocator()->GetUsedSize(), before);
    // The delete names no pool; the owner is found from the address, and the used size falls back
    // to its earlier value.
    delete inPool;
    EXPECT_EQ(pool.GetAllocator()->GetUsedSize(), before);

    Thing* onHeap = new Thing;
    ASSERT_NE(onHeap, nullptr);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(onHeap), nullptr);
    delete onHeap;
    cPoolDelete(nullptr);

    cStaticMemPool tiny("Tiny", 0x100, 0);
    // Ends when the pool's operator new returns null, in which case no constructor runs. A Thing
    // holds at least 40 bytes, so no more than six fit in the 256.
    while (new (&tiny) Thing != nullptr) {
    }
    EXPECT_EQ(new (&tiny) Thing, nullptr);
}

namespace {

// Pools that share one range, as the cinematic slot pools share the loading pools'.
struct SharedRange
{
    static constexpr unsigned int kSize = 0x1000;

    // Twice the pool size, so that a pool of kSize may also start halfway in: 0x800 + 0x1000 is
    // 0x1800, within the 0x2000 allocated.
    SharedRange() : memory(static_cast<unsigned char*>(cPlatformMalloc(2 * kSize, false, 32))) {}
    // The pools do not own this memory, so the range has to outlive them. The tests declare it
    // first, which makes it the last to be destroyed.
    ~SharedRange() { cPlatformFree(memory, false); }

    // Reset is the way back from inactive, and it is called only on a pool that is inactive, so an
    // active one is left untouched.
    static void SetInactive(cMemPool& pool, bool inactive)
    {
        cMemAllocator* allocator = pool.GetAllocator();
        if (inactive) {
            allocator->SetFlags(cMemAllocator::kFlagInactive, 0);
        } else if ((allocator->GetFlags() & cMemAllocator::kFlagInactive) != 0) {
            allocator->Reset();
        }
    }

    unsigned char* memory;
};

} // namespace

TEST(cMemPool, PoolsSharingARangeAnswerInConstructionOrderWhateverTheLookUpFoundLast)
{
    SharedRange range;
    ASSERT_NE(range.memory, nullptr);
    auto* a = new cStaticMemPool("A", SharedRange::kSize, 0, range.memory);
    cStaticMemPool b("B", SharedRange::kSize, 0, range.memory);
    cStaticMemPool c("C", SharedRange::kSize, 0, range.memory);
    cMemPool* pools[] = {a, &b, &c};
    const unsigned char* p = range.memory + 0x10;
    // Bit i of a state: pool i inactive. The owner is the first active pool.
    const auto apply = [&](int state) {
        for (int i = 0; i < 3; ++i) {
            SharedRange::SetInactive(*pools[i], (state >> i & 1) != 0);
        }
    };
    // The expected answer, worked out without the look-up: in state 0b001 pool a is inactive and b
    // owns the address, and in 0b111 nobody does.
    const auto owner = [&](int state) -> cMemPool* {
        for (int i = 0; i < 3; ++i) {
            if ((state >> i & 1) == 0) {
                return pools[i];
            }
        }
        return nullptr;
    };
    // Every change from every state, the look-up warmed on the old state's owner first.
    for (int from = 0; from < 8; ++from) {
        for (int to = 0; to < 8; ++to) {
            apply(from);
            ASSERT_EQ(cMemPool::GetPoolFromPtr(p), owner(from)) << from;
            ASSERT_EQ(cMemPool::GetPoolFromPtr(p + 1), owner(from)) << from;
            apply(to);
            EXPECT_EQ(cMemPool::GetPoolFromPtr(p), owner(to)) << from << " to " << to;
        }
    }
    // A reset of an active pool changes nothing; pools made later never come first, and the owner's
    // destruction hands the range to the next pool.
    apply(0b011);
    ASSERT_EQ(cMemPool::GetPoolFromPtr(p), &c);
    c.GetAllocator()->Reset();
    // Here b was inactive, so the reset activates it, and it takes over from c because it was
    // constructed earlier.
    b.GetAllocator()->Reset();
    EXPECT_EQ(cMemPool::GetPoolFromPtr(p), &b);
    auto* a2 = new cStaticMemPool("A2", SharedRange::kSize, 0, range.memory);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(p), &b);
    // Once active again, a comes before b, although b was the last owner found.
    SharedRange::SetInactive(*a, false);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(p), a);
    delete a;
    EXPECT_EQ(cMemPool::GetPoolFromPtr(p), &b);
    delete a2;
}

TEST(cMemPool, AnEarlierPoolOverlappingPartOfTheRangeOwnsThatPart)
{
    SharedRange range;
    ASSERT_NE(range.memory, nullptr);
    const unsigned int half = SharedRange::kSize / 2;
    cStaticMemPool early("Early", SharedRange::kSize, 0, range.memory);
    // Early covers offsets 0 to 0xFFF and late 0x800 to 0x17FF, so they overlap from 0x800 to
    // 0xFFF. The address lateOnly is at 0x1008 and shared is at 0x808.
    cStaticMemPool late("Late", SharedRange::kSize, 0, range.memory + half);
    const unsigned char* lateOnly = range.memory + SharedRange::kSize + 8;
    const unsigned char* shared = range.memory + half + 8;
    struct Step
    {
        const unsigned char* p;
        cMemPool* owner;
    };
    // Each look-up follows one that found the later pool.
    for (const Step& step : {Step{lateOnly, &late}, Step{shared, &early}, Step{lateOnly, &late},
                             Step{range.memory, &early}, Step{lateOnly, &late}, Step{shared, &early}}) {
        EXPECT_EQ(cMemPool::GetPoolFromPtr(step.p), step.owner) << step.p - range.memory;
    }
    SharedRange::SetInactive(early, true);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(shared), &late);
    // Offset 0 lies below the start of late, so with early inactive it has no owner at all.
    EXPECT_EQ(cMemPool::GetPoolFromPtr(range.memory), nullptr);
    SharedRange::SetInactive(early, false);
    // Finding late first checks that early, now active again, still wins the shared part on the
    // next look-up.
    EXPECT_EQ(cMemPool::GetPoolFromPtr(lateOnly), &late);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(shared), &early);
}
