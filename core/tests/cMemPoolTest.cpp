#include "core/files/cCRC.h"
#include "core/memory/cMemPool.h"

#include "platform/os/OSControl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(cMemPool, GlobalPoolExistsBeforeMainAndIsTheListHead)
{
    cMemPool* global = cMemPool::AllocGlobalPool();
    EXPECT_EQ(global, cMemPool::AllocGlobalPool());
    EXPECT_EQ(global, cMemPool::s_pGlobalPool);
    EXPECT_EQ(cMemPool::s_pPoolList, global);
    EXPECT_STREQ(global->GetName(), "Global");
    EXPECT_EQ(global->GetAllocator()->GetActualSize(), 0x4000u);
    EXPECT_EQ(global->GetNext()->GetName(), std::string("Buffered File"));
}

TEST(cMemPool, NameIsClippedTo31CharactersAndHashedWithCrc32)
{
    const std::string longName(40, 'x');
    cDynamicMemPool pool(longName.c_str(), 0x1000, 0);
    EXPECT_EQ(std::strlen(pool.GetName()), 31u);
    EXPECT_EQ(pool.GetNameHash(), cCRC::CalcBytes(longName.data(), 31));

    cDynamicMemPool check("123456789", 0x1000, 0);
    EXPECT_EQ(check.GetNameHash(), 0xCBF43926u);
    cStaticMemPool unnamed;
    EXPECT_EQ(unnamed.GetNameHash(), 0u);
}

TEST(cMemPool, ListKeepsConstructionOrderAndUnlinksOnDestruction)
{
    cMemPool* head = cMemPool::s_pPoolList;
    cMemPool* tail = head->GetPrevious();
    auto* a = new cDynamicMemPool("A", 0x1000, 0);
    auto* b = new cDynamicMemPool("B", 0x1000, 0);
    EXPECT_EQ(tail->GetNext(), a);
    EXPECT_EQ(a->GetNext(), b);
    EXPECT_EQ(b->GetNext(), head);
    EXPECT_EQ(head->GetPrevious(), b);
    delete a;
    EXPECT_EQ(tail->GetNext(), b);
    EXPECT_EQ(b->GetPrevious(), tail);
    delete b;
    EXPECT_EQ(tail->GetNext(), head);
    EXPECT_EQ(head->GetPrevious(), tail);
    EXPECT_EQ(cMemPool::s_pPoolList, head);
}

TEST(cMemPool, AddressLookUpIsEndExclusiveAndSkipsInactivePools)
{
    cDynamicMemPool pool("Lookup", 0x1000, 0);
    cMemAllocator* allocator = pool.GetAllocator();
    const unsigned char* start = allocator->GetMemory();
    const unsigned char* end = start + allocator->GetActualSize();
    EXPECT_EQ(cMemPool::GetPoolFromPtr(start), &pool);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(end - 1), &pool);
    EXPECT_NE(cMemPool::GetPoolFromPtr(end), &pool);
    int local = 0;
    EXPECT_EQ(cMemPool::GetPoolFromPtr(&local), nullptr);

    allocator->SetFlags(cMemAllocator::kFlagInactive, 0);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(start), nullptr);
    allocator->Reset();
    EXPECT_EQ(cMemPool::GetPoolFromPtr(start), &pool);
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
    EXPECT_EQ(out, nullptr);
    // A full table keeps its entries.
    for (unsigned int i = 0; i < 10; ++i) {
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

    platform::os::ForceHeapExhaustion(cPlatformHeap(false), true);
    EXPECT_EQ(cPlatformMalloc(100, false, 32), nullptr);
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
    delete inPool;
    EXPECT_EQ(pool.GetAllocator()->GetUsedSize(), before);

    Thing* onHeap = new Thing;
    ASSERT_NE(onHeap, nullptr);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(onHeap), nullptr);
    delete onHeap;
    cPoolDelete(nullptr);

    cStaticMemPool tiny("Tiny", 0x100, 0);
    while (new (&tiny) Thing != nullptr) {
    }
    EXPECT_EQ(new (&tiny) Thing, nullptr);
}
