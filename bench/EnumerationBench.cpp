// Enumeration queries as scripts and named sets make them: Get, IsValid and GetSubObject, asked of
// an enumeration at the end of reference chains of 0, 1 and 3 links, beside a std::unordered_map
// from entry id to entry (what a plain look-up of the same ids costs). Each walks the same ids in
// the same shuffled order.

#include "core/objects/cManager.h"
#include "game/script/definitions/gcEnumeration.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kEntries = 64;

// A list enumeration of kEntries entries at the end of a chain of three referring enumerations.
struct Chain
{
    std::vector<gcEnumeration*> links; // links[0] is the end
    std::vector<int> indices;
    std::vector<unsigned int> ids;
    std::unordered_map<unsigned int, gcEnumerationEntry*> byId;

    Chain()
    {
        std::mt19937 rng(17);
        for (int i = 0; i < 4; ++i) {
            auto* e = static_cast<gcEnumeration*>(gcEnumeration::New(nullptr, nullptr));
            e->SetGUID(cGUID(0x171, static_cast<unsigned int>(i + 1)));
            cManager::Add(e);
            if (!links.empty()) {
                e->hReference = cHandleT<gcEnumeration>(links.back());
            }
            links.push_back(e);
        }
        gcEnumeration* end = links[0];
        end->pEntries.SetSize(kEntries);
        for (int i = 0; i < kEntries; ++i) {
            auto* entry = static_cast<gcEnumerationEntry*>(gcEnumerationEntry::New(nullptr, end));
            entry->nId = (static_cast<unsigned int>(1 + i % 7) << 16) | static_cast<unsigned int>(i);
            end->pEntries[i] = entry;
            byId.emplace(entry->nId, entry);
        }
        for (int i = 0; i < 1024; ++i) {
            const int index = static_cast<int>(rng() % kEntries);
            indices.push_back(index);
            ids.push_back(end->pEntries[index]->nId);
        }
    }
    ~Chain()
    {
        for (auto it = links.rbegin(); it != links.rend(); ++it) {
            delete *it;
        }
    }
    // The enumeration asked: links links before the end.
    const gcEnumeration* Asked(int linkCount) const { return links[static_cast<std::size_t>(linkCount)]; }
};

void BM_EnumerationGet(benchmark::State& state)
{
    Chain chain;
    const gcEnumeration* e = chain.Asked(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        unsigned int sum = 0;
        for (int index : chain.indices) {
            sum += e->Get(index).GetSubHandle().GetWord();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(chain.indices.size()));
}

void BM_EnumerationIsValid(benchmark::State& state)
{
    Chain chain;
    const gcEnumeration* e = chain.Asked(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        int valid = 0;
        for (unsigned int id : chain.ids) {
            valid += e->IsValid(gcEnumeration::SubHandle(id), 0) ? 1 : 0;
        }
        benchmark::DoNotOptimize(valid);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(chain.ids.size()));
}

void BM_EnumerationGetSubObject(benchmark::State& state)
{
    Chain chain;
    const gcEnumeration* e = chain.Asked(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        unsigned int sum = 0;
        for (unsigned int id : chain.ids) {
            if (const gcEnumerationEntry* entry = e->GetSubObject(gcEnumeration::SubHandle(id), 0)) {
                sum += entry->nFlags;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(chain.ids.size()));
}

void BM_UnorderedMapById(benchmark::State& state)
{
    Chain chain;
    for (auto _ : state) {
        unsigned int sum = 0;
        for (unsigned int id : chain.ids) {
            const auto it = chain.byId.find(id);
            if (it != chain.byId.end()) {
                sum += it->second->nFlags;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(chain.ids.size()));
}

BENCHMARK(BM_EnumerationGet)->Arg(0)->Arg(1)->Arg(3);
BENCHMARK(BM_EnumerationIsValid)->Arg(0)->Arg(1)->Arg(3);
BENCHMARK(BM_EnumerationGetSubObject)->Arg(0)->Arg(1)->Arg(3);
BENCHMARK(BM_UnorderedMapById);

} // namespace
