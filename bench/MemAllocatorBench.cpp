// The dynamic allocator against glibc malloc on one mixed workload; the linear allocator against
// std::pmr::monotonic_buffer_resource; the owner look-up with 30 pools against the plain walk of the
// list.

#include "core/memory/cMemPool.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <memory_resource>
#include <random>
#include <vector>

namespace {

enum class Order
{
    kLifo,
    kFifo,
    kRandom
};

constexpr int kOperations = 1000000;
constexpr int kLive = 512;

struct Workload
{
    std::vector<unsigned int> sizes;
    std::vector<int> freeSlot; // which live slot each free takes
};

const Workload& MakeWorkload(Order order)
{
    static Workload w[3];
    Workload& out = w[static_cast<int>(order)];
    if (!out.sizes.empty()) {
        return out;
    }
    std::mt19937 rng(42);
    for (int i = 0; i < kOperations / 2; ++i) {
        out.sizes.push_back(8 + rng() % (4096 - 8 + 1));
        out.freeSlot.push_back(order == Order::kRandom ? static_cast<int>(rng() % kLive) : 0);
    }
    return out;
}

// Allocates in batches of kLive and frees each batch in the chosen order: 1e6 operations in all.
template <typename Alloc, typename Free> void RunWorkload(Order order, Alloc alloc, Free free)
{
    const Workload& w = MakeWorkload(order);
    std::vector<void*> live;
    live.reserve(kLive);
    std::size_t next = 0;
    while (next < w.sizes.size()) {
        live.clear();
        for (int i = 0; i < kLive && next < w.sizes.size(); ++i, ++next) {
            live.push_back(alloc(w.sizes[next]));
        }
        switch (order) {
        case Order::kLifo:
            for (auto it = live.rbegin(); it != live.rend(); ++it) {
                free(*it);
            }
            break;
        case Order::kFifo:
            for (void* p : live) {
                free(p);
            }
            break;
        case Order::kRandom:
            for (std::size_t i = 0; i < live.size(); ++i) {
                std::swap(live[i], live[w.freeSlot[i] % live.size()]);
            }
            for (void* p : live) {
                free(p);
            }
            break;
        }
    }
}

void BM_DynamicAllocator(benchmark::State& state)
{
    const auto order = static_cast<Order>(state.range(0));
    cDynamicMemPool pool("Bench", 8u * 1024 * 1024, 0);
    cMemAllocator* a = pool.GetAllocator();
    for (auto _ : state) {
        RunWorkload(
            order, [a](unsigned int n) { return a->Malloc(n, 8, "bench", 1); }, [a](void* p) { a->Free(p); });
    }
    state.SetItemsProcessed(state.iterations() * kOperations);
}

void BM_GlibcMalloc(benchmark::State& state)
{
    const auto order = static_cast<Order>(state.range(0));
    for (auto _ : state) {
        RunWorkload(
            order, [](unsigned int n) { return std::malloc(n); }, [](void* p) { std::free(p); });
    }
    state.SetItemsProcessed(state.iterations() * kOperations);
}

// 10,000 requests of 8 to 1031 bytes, drawn once: the two linear allocators are timed on the same
// requests, and on allocating alone (drawing a size from the generator cost about as much as one
// allocation, on both sides alike).
constexpr int kLinearRequests = 10000;

const std::vector<unsigned int>& LinearSizes()
{
    static const std::vector<unsigned int> sizes = [] {
        std::vector<unsigned int> s;
        std::mt19937 rng(7);
        for (int i = 0; i < kLinearRequests; ++i) {
            s.push_back(8 + rng() % 1024);
        }
        return s;
    }();
    return sizes;
}

// Through the allocator interface, as every pool user allocates.
void BM_FastAllocator(benchmark::State& state)
{
    cStaticMemPool pool("Bench", 64u * 1024 * 1024, 0);
    cMemAllocator* a = pool.GetAllocator();
    const std::vector<unsigned int>& sizes = LinearSizes();
    for (auto _ : state) {
        a->Reset();
        for (unsigned int n : sizes) {
            benchmark::DoNotOptimize(a->Malloc(n, 8, "bench", 1));
        }
    }
    state.SetItemsProcessed(state.iterations() * kLinearRequests);
}

// The resource as an owner that did not create it sees it: through its interface. Where the
// compiler sees the resource created, it binds the virtual call to its type and inlines it (the
// fast allocator's call is never inlined: pool users reach it through cMemAllocator*).
[[gnu::noinline]] std::pmr::memory_resource* Opaque(std::pmr::memory_resource* resource)
{
    benchmark::DoNotOptimize(resource);
    return resource;
}

// Through std::pmr::memory_resource, as polymorphic_allocator and the pmr containers allocate.
void BM_PmrMonotonic(benchmark::State& state)
{
    std::vector<unsigned char> buffer(64u * 1024 * 1024);
    const std::vector<unsigned int>& sizes = LinearSizes();
    for (auto _ : state) {
        std::pmr::monotonic_buffer_resource resource(buffer.data(), buffer.size(), std::pmr::null_memory_resource());
        std::pmr::memory_resource* r = Opaque(&resource);
        for (unsigned int n : sizes) {
            benchmark::DoNotOptimize(r->allocate(n, 8));
        }
    }
    state.SetItemsProcessed(state.iterations() * kLinearRequests);
}

// 30 pools in the list; three made last hold the freed addresses, so the walk passes every other
// pool before it finds theirs.
struct LookUpPools
{
    static constexpr int kTotal = 30;
    static constexpr int kHolders = 3;
    static constexpr int kRun = 64;

    LookUpPools()
    {
        int count = 0;
        for (cMemPool* p = cMemPool::s_pPoolList; p != nullptr;) {
            ++count;
            p = p->GetNext() == cMemPool::s_pPoolList ? nullptr : p->GetNext();
        }
        for (; count < kTotal; ++count) {
            pools.push_back(std::make_unique<cDynamicMemPool>("Bench", 0x1000, 0));
        }
    }

    // Runs of kRun addresses from one pool, or one address from each pool in turn.
    std::vector<void*> Addresses(bool alternating) const
    {
        std::vector<void*> out;
        for (int run = 0; run < kHolders; ++run) {
            for (int i = 0; i < kRun; ++i) {
                const int holder = alternating ? i % kHolders : run;
                cMemAllocator* a = pools[pools.size() - kHolders + holder]->GetAllocator();
                out.push_back(a->GetMemory() + 16 * i);
            }
        }
        return out;
    }

    std::vector<std::unique_ptr<cDynamicMemPool>> pools;
};

// The walk in list order without a shortcut, under the same locks as the look-up.
cMemPool* WalkForOwner(const void* p)
{
    cLockRef guard(cMemPool::GetLock(), true);
    cMemPool* pool = cMemPool::s_pPoolList;
    if (pool == nullptr) {
        return nullptr;
    }
    do {
        if (const cMemAllocator* allocator = pool->GetAllocator()) {
            cAllocatorGuard allocatorGuard(*allocator);
            if ((allocator->GetFlags() & cMemAllocator::kFlagInactive) == 0 && allocator->Contains(p)) {
                return pool;
            }
        }
        pool = pool->GetNext();
    } while (pool != cMemPool::s_pPoolList);
    return nullptr;
}

template <cMemPool* (*LookUp)(const void*)> void BM_PoolLookUp(benchmark::State& state)
{
    const LookUpPools pools;
    const std::vector<void*> addresses = pools.Addresses(state.range(0) != 0);
    for (auto _ : state) {
        for (void* p : addresses) {
            benchmark::DoNotOptimize(LookUp(p));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(addresses.size()));
}

void BM_GetPoolFromPtr(benchmark::State& state)
{
    BM_PoolLookUp<cMemPool::GetPoolFromPtr>(state);
}
void BM_PoolListWalk(benchmark::State& state)
{
    BM_PoolLookUp<WalkForOwner>(state);
}

} // namespace

BENCHMARK(BM_DynamicAllocator)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgNames({"lifo0_fifo1_random2"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlibcMalloc)->Arg(0)->Arg(1)->Arg(2)->ArgNames({"lifo0_fifo1_random2"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastAllocator);
BENCHMARK(BM_PmrMonotonic);
BENCHMARK(BM_GetPoolFromPtr)->Arg(0)->Arg(1)->ArgNames({"runs0_alternating1"});
BENCHMARK(BM_PoolListWalk)->Arg(0)->Arg(1)->ArgNames({"runs0_alternating1"});
