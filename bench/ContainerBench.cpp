// The containers against their standard peers: the ordered set under the physics pair set's
// insert/remove churn (std::set and std::pmr::set), the priority queue against
// std::priority_queue, the owned array's one-at-a-time append against std::vector.

#include "core/containers/cArray.h"
#include "core/memory/cFixedSizeAllocator.h"
#include "core/memory/cMemPool.h"
#include "core/containers/cPriorityQueue.h"
#include "core/containers/cRedBlackTree.h"
#include "core/containers/cSet.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory_resource>
#include <new>
#include <queue>
#include <random>
#include <set>
#include <tuple>
#include <vector>

namespace {

// The shape of a colliding pair: three reference words and a sub-object index.
struct Pair
{
    std::uint32_t a, b, geom;
    std::uint16_t index;
    // Compares a first, then b, geom and index, so two pairs are the same key just when all four
    // fields match.
    friend bool operator<(const Pair& x, const Pair& y)
    {
        return std::tie(x.a, x.b, x.geom, x.index) < std::tie(y.a, y.b, y.geom, y.index);
    }
};

constexpr int kLive = 1000;
constexpr int kChurn = 1 << 15;

// A set of kLive pairs and a stream of (remove, insert) steps that keeps it at kLive. Played
// forwards and then backwards, the stream returns the set to where it started.
struct Churn
{
    // Step i takes out removed[i] and puts in added[i], so the two streams have equal length.
    // Undoing step i swaps their roles.
    std::vector<Pair> initial;
    std::vector<Pair> removed;
    std::vector<Pair> added;
};

// Builds the stream once and shares it, so that each container plays exactly the same steps.
const Churn& GetChurn()
{
    static Churn churn = [] {
        Churn c;
        std::mt19937 rng(99);
        std::set<Pair> live;
        // Draws until the pair is new to the live set and enters it there, so an insert in the
        // stream never meets a duplicate. With 2^33 possible pairs and about 1000 live, a second
        // draw is rare.
        auto fresh = [&] {
            for (;;) {
                Pair p{static_cast<std::uint32_t>(rng() % 4096), static_cast<std::uint32_t>(rng() % 4096),
                       static_cast<std::uint32_t>(rng() % 64), static_cast<std::uint16_t>(rng() % 8)};
                if (live.insert(p).second) {
                    return p;
                }
            }
        };
        for (int i = 0; i < kLive; ++i) {
            c.initial.push_back(fresh());
        }
        // A flat copy of the live pairs, since picking one at random from a std::set would mean
        // walking it. Both must change together.
        std::vector<Pair> order = c.initial;
        for (int i = 0; i < kChurn; ++i) {
            const std::size_t j = rng() % order.size();
            c.removed.push_back(order[j]);
            // The old pair leaves before the new one is drawn, so the set never rises above kLive.
            live.erase(order[j]);
            order[j] = fresh();
            c.added.push_back(order[j]);
        }
        return c;
    }();
    return churn;
}

// Runs kLive churn steps per iteration; insert(p) and erase(p) adapt the container.
template <typename Insert, typename Erase> void RunChurn(benchmark::State& state, Insert insert, Erase erase)
{
    const Churn& c = GetChurn();
    // The starting pairs go in before the timed loop, so filling is not measured.
    for (const Pair& p : c.initial) {
        insert(p);
    }
    // The number of forward steps now applied, from 0 to kChurn. It carries over between
    // iterations: at 1000 steps each, one pass through the 32768 takes almost 33 iterations.
    int step = 0;
    bool forwards = true;
    for (auto _ : state) {
        for (int i = 0; i < kLive; ++i) {
            if (forwards) {
                erase(c.removed[step]);
                insert(c.added[step]);
                if (++step == kChurn) {
                    forwards = false;
                }
            } else {
                // The last step applied sits at step - 1, so the count drops first: from 32768 it
                // undoes step 32767. Each undo reverses a step in full, which keeps every erase
                // aimed at a pair that is present.
                --step;
                erase(c.added[step]);
                insert(c.removed[step]);
                if (step == 0) {
                    forwards = true;
                }
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kLive * 2);
}

using PairNode = cRedBlackTreeNode<Pair>;

void BM_SetChurn_cRedBlackTreeFixedNodes(benchmark::State& state)
{
    // Room for the 1000 live pairs and 16 more; removal comes before insertion, so the set does
    // not outgrow it. The vector is declared before the tree and therefore outlives it.
    std::vector<PairNode> nodes(kLive + 16);
    cRedBlackTree<Pair, cFixedSizeAllocatorBase<PairNode>, Pair, cRedBlackTreeCompare> tree(
        cFixedSizeAllocatorBase<PairNode>(nodes.data(), static_cast<int>(nodes.size())));
    RunChurn(
        state, [&](const Pair& p) { benchmark::DoNotOptimize(tree.Insert(p, false, false)); },
        [&](const Pair& p) { tree.Remove(p); });
}

void BM_SetChurn_cSetPoolNodes(benchmark::State& state)
{
    using Set = cSet<Pair, cRedBlackTreeAllocator<PairNode>, Pair, cRedBlackTreeCompare>;
    cDynamicMemPool pool("SetBench", 1u << 20, 0);
    void* memory = pool.GetAllocator()->Malloc(sizeof(Set), alignof(Set), nullptr, 0);
    // The set object itself is built in memory from the pool, so it has to be destroyed by hand
    // and its memory returned while the pool still exists.
    Set* set = ::new (memory) Set;
    RunChurn(
        state, [&](const Pair& p) { benchmark::DoNotOptimize(set->Insert(p, false, false)); },
        [&](const Pair& p) { set->Remove(p); });
    set->~Set();
    pool.GetAllocator()->Free(memory);
}

void BM_SetChurn_StdSet(benchmark::State& state)
{
    std::set<Pair> set;
    RunChurn(
        state, [&](const Pair& p) { benchmark::DoNotOptimize(set.insert(p)); }, [&](const Pair& p) { set.erase(p); });
}

void BM_SetChurn_StdPmrSet(benchmark::State& state)
{
    // Declared before the set, which gives its nodes back to it on destruction.
    std::pmr::unsynchronized_pool_resource resource;
    std::pmr::set<Pair> set(&resource);
    RunChurn(
        state, [&](const Pair& p) { benchmark::DoNotOptimize(set.insert(p)); }, [&](const Pair& p) { set.erase(p); });
}

// A face and its distance, as the penetration solver queues them.
struct FaceInfo
{
    // Carried along but not compared; the order depends on distance alone.
    const void* face;
    float distance;
    friend bool operator<(const FaceInfo& x, const FaceInfo& y) { return x.distance < y.distance; }
    friend bool operator>(const FaceInfo& x, const FaceInfo& y) { return x.distance > y.distance; }
};

constexpr int kQueueSize = 1000;

const std::vector<FaceInfo>& GetFaces()
{
    static const std::vector<FaceInfo> faces = [] {
        std::vector<FaceInfo> f;
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> dist(0.0f, 10.0f);
        for (int i = 0; i < kQueueSize; ++i) {
            f.push_back(FaceInfo{&f, dist(rng)});
        }
        return f;
    }();
    return faces;
}

// Per iteration: fill with 1000 faces, then take the nearest and push two farther ones (as an
// expanding polytope does) 400 times, then drain.
template <typename Push, typename Pop, typename Size>
void RunQueue(benchmark::State& state, Push push, Pop pop, Size size)
{
    const std::vector<FaceInfo>& faces = GetFaces();
    for (auto _ : state) {
        // Pushes 500 faces. Each of the 250 rounds below then takes one and pushes two, so the
        // queue peaks at 750 and stays within its capacity of 1000.
        for (int i = 0; i < kQueueSize / 2; ++i) {
            push(faces[i]);
        }
        for (int i = 0; i < kQueueSize / 4; ++i) {
            FaceInfo top = pop();
            // Distances are not negative, so both faces pushed back lie no nearer than the one
            // just taken.
            top.distance += faces[i].distance;
            push(top);
            top.distance += 1.0f;
            push(top);
        }
        while (size() > 0) {
            benchmark::DoNotOptimize(pop());
        }
    }
    state.SetItemsProcessed(state.iterations() * (kQueueSize / 2 + kQueueSize / 4 * 3) * 2);
}

void BM_Queue_cPriorityQueue(benchmark::State& state)
{
    // Static, and so shared by repeated runs; each iteration drains it, which leaves it empty for
    // the next.
    static cPriorityQueue<FaceInfo, kQueueSize> queue;
    RunQueue(
        state, [&](const FaceInfo& f) { queue.Push(f); }, [&] { return queue.Pop(); }, [&] { return queue.GetSize(); });
}

void BM_Queue_StdPriorityQueue(benchmark::State& state)
{
    std::vector<FaceInfo> storage;
    // The reserved storage moves into the queue and already has space for the peak, so pushes do
    // not reallocate.
    storage.reserve(kQueueSize);
    // std::priority_queue puts the largest on top by default; std::greater turns it round so that
    // the nearest face comes first.
    std::priority_queue<FaceInfo, std::vector<FaceInfo>, std::greater<FaceInfo>> queue(std::greater<FaceInfo>(),
                                                                                       std::move(storage));
    RunQueue(
        state, [&](const FaceInfo& f) { queue.push(f); },
        [&] {
            // The standard pop returns nothing, so the top is copied out beforehand.
            FaceInfo top = queue.top();
            queue.pop();
            return top;
        },
        [&] { return static_cast<int>(queue.size()); });
}

// Appending n elements one at a time: the array reallocates exactly on every append (as the XML
// document's repeat lists grow); the vector grows geometrically.
void BM_Append_cArray(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    cDynamicMemPool pool("ArrayBench", 1u << 20, 0);
    auto* array = new (&pool, nullptr, 0) cArray<int>;
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            // Grows by one and fills the new slot with i, which makes it an append.
            array->SetSize(array->GetSize() + 1, i);
        }
        benchmark::DoNotOptimize(array->GetData());
        // Empties the array, so that the next iteration grows from zero again.
        array->RemoveAll();
    }
    // Must happen before the pool goes out of scope, since the array was allocated from it.
    delete array;
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_Append_StdVector(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // A new vector each time, so it starts without capacity and its growth is part of the
        // measurement.
        std::vector<int> vector;
        for (int i = 0; i < n; ++i) {
            vector.push_back(i);
        }
        benchmark::DoNotOptimize(vector.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

BENCHMARK(BM_SetChurn_cRedBlackTreeFixedNodes);
BENCHMARK(BM_SetChurn_cSetPoolNodes);
BENCHMARK(BM_SetChurn_StdSet);
BENCHMARK(BM_SetChurn_StdPmrSet);
BENCHMARK(BM_Queue_cPriorityQueue);
BENCHMARK(BM_Queue_StdPriorityQueue);
// The sizes show how the two ways of growing drift apart: copying on every append moves n(n - 1) /
// 2 elements, 28 for 8 but 130816 for 512.
BENCHMARK(BM_Append_cArray)->Arg(8)->Arg(64)->Arg(512);
BENCHMARK(BM_Append_StdVector)->Arg(8)->Arg(64)->Arg(512);
