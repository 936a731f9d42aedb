// Handle resolution, the hottest call of a running game, against the two obvious alternatives: a
// plain pointer dereference (no protection against deleted objects) and a std::unordered_map look-up
// by GUID (protected, but hashed). Each visits the same objects in the same shuffled order.

#include "core/objects/cHandle.h"
#include "core/objects/cObject.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

class bObject : public cObject
{
public:
    explicit bObject(unsigned int value) : cObject(nullptr), m_value(value) {}
    void AssignCopy(const cBase*) override {}

    unsigned int m_value;
};

struct GUIDHash
{
    std::size_t operator()(const cGUID& guid) const
    {
        return std::hash<uint64_t>()((uint64_t{guid.m_high} << 32) | guid.m_low);
    }
};

// objects live objects, visited through an order of accesses four times as long.
struct Scene
{
    std::vector<bObject*> objects;
    std::vector<int> order;
    std::vector<bObject*> pointers;
    std::vector<cHandleT<bObject>> handles;
    std::vector<cGUID> guids;
    std::unordered_map<cGUID, bObject*, GUIDHash> byGUID;

    explicit Scene(int count)
    {
        std::mt19937 rng(11);
        for (int i = 0; i < count; ++i) {
            bObject* object = new bObject(static_cast<unsigned int>(i));
            object->SetGUID(cGUID(rng(), rng()));
            cManager::Add(object);
            objects.push_back(object);
            byGUID.emplace(object->GetGUID(), object);
        }
        for (int i = 0; i < 4 * count; ++i) {
            order.push_back(static_cast<int>(rng() % static_cast<unsigned int>(count)));
        }
        for (int index : order) {
            pointers.push_back(objects[index]);
            handles.emplace_back(objects[index]);
            guids.push_back(objects[index]->GetGUID());
        }
    }
    ~Scene()
    {
        for (bObject* object : objects) {
            delete object;
        }
    }
};

void BM_PlainPointer(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        unsigned int sum = 0;
        for (const bObject* object : scene.pointers) {
            sum += object->m_value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(scene.order.size()));
}

void BM_HandleGet(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        unsigned int sum = 0;
        for (const cHandleT<bObject>& handle : scene.handles) {
            if (const bObject* object = handle.Get()) {
                sum += object->m_value;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(scene.order.size()));
}

void BM_UnorderedMapByGUID(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        unsigned int sum = 0;
        for (const cGUID& guid : scene.guids) {
            const auto it = scene.byGUID.find(guid);
            if (it != scene.byGUID.end()) {
                sum += it->second->m_value;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(scene.order.size()));
}

// From a map's worth of objects to a full instance table.
BENCHMARK(BM_PlainPointer)->Arg(256)->Arg(2048)->Arg(8000);
BENCHMARK(BM_HandleGet)->Arg(256)->Arg(2048)->Arg(8000);
BENCHMARK(BM_UnorderedMapByGUID)->Arg(256)->Arg(2048)->Arg(8000);

} // namespace
