// The scripts' text comparison as a condition asks it: 10^6 gcValStringCompare evaluations of two short
// string-table texts (fetched, narrowed and compared without case), beside strcasecmp comparing the same
// texts already held as narrow strings. Then the two halves of the work apart: the comparison step alone
// (the first text narrowed, the second read where its entry holds it) beside strcasecmp, and the whole
// value done the plain way (both texts looked up by id in a std::unordered_map, narrowed, strcasecmp), and
// the asking for both texts alone.

#include "bench/BenchRunningEvent.h"
#include "core/objects/cManager.h"
#include "core/text/cStringUtil.h"
#include "game/script/text/gcString.h"
#include "game/script/text/gcStringTable.h"
#include "game/script/text/gcStringTableValue.h"
#include "game/script/values/gcValStringCompare.h"

#include <benchmark/benchmark.h>

#include <strings.h>

#include <cstdint>
#include <string>
#include <unordered_map>

namespace {

constexpr int kEvaluations = 1000000;
constexpr const char16_t* kFirst = u"Frozen Lantern";
constexpr const char16_t* kSecond = u"frozen LANTERN";
constexpr const char* kPeerFirst = "Frozen Lantern";
constexpr const char* kPeerSecond = "frozen LANTERN";

// A table holding both texts, a comparison of their string-table values, and a running event for the
// values to resolve in.
struct Scene
{
    Scene()
    {
        table = static_cast<gcStringTable*>(gcStringTable::New(nullptr, nullptr));
        table->SetGUID(cGUID(0x284, 1));
        cManager::Add(table);
        table->m_strings.SetSize(2);
        table->Set(0, kFirst);
        table->Set(1, kSecond);

        compare = static_cast<gcValStringCompare*>(gcValStringCompare::New(nullptr, nullptr));
        for (int i = 0; i < 2; ++i) {
            auto* text = static_cast<gcStringTableValue*>(gcStringTableValue::New(nullptr, compare));
            text->m_selector.m_record.hTable = cHandleT<gcStringTable>(table);
            text->m_selector.m_record.stringId = table->GetString(i)->GetHandle();
            (i == 0 ? compare->m_pFirst : compare->m_pSecond).Store(text);
        }
    }
    ~Scene()
    {
        delete compare;
        delete table;
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    gcStringTable* table = nullptr;
    gcValStringCompare* compare = nullptr;
    BenchRunningEvent run;
};

void BM_StringCompareEvaluate(benchmark::State& state)
{
    Scene scene;
    float equal = 0.0f;
    for (auto _ : state) {
        equal += scene.compare->Evaluate();
    }
    if (equal != static_cast<float>(state.iterations())) {
        state.SkipWithError("the texts did not compare equal");
    }
}
BENCHMARK(BM_StringCompareEvaluate)->Iterations(kEvaluations);

void BM_StringCompareStrcasecmp(benchmark::State& state)
{
    const char* first = kPeerFirst;
    const char* second = kPeerSecond;
    int different = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(first);
        benchmark::DoNotOptimize(second);
        different += strcasecmp(first, second) != 0 ? 1 : 0;
    }
    if (different != 0) {
        state.SkipWithError("the texts did not compare equal");
    }
}
BENCHMARK(BM_StringCompareStrcasecmp)->Iterations(kEvaluations);

void BM_StringCompareStep(benchmark::State& state)
{
    Scene scene;
    char first[gcValStringCompare::kNarrowSize];
    cStrCopy(first, scene.table->GetString(0)->Get(), gcValStringCompare::kNarrowSize);
    const char16_t* second = scene.table->GetString(1)->Get();
    const int count = scene.table->GetString(1)->GetCount();
    int different = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(first);
        benchmark::DoNotOptimize(second);
        different += gcValStringCompare::CompareNarrowed(first, second, count, true) != 0 ? 1 : 0;
    }
    if (different != 0) {
        state.SkipWithError("the texts did not compare equal");
    }
}
BENCHMARK(BM_StringCompareStep)->Iterations(kEvaluations);

void BM_StringCompareAsk(benchmark::State& state)
{
    // What each evaluation must do before any character is looked at: ask both values for their texts
    // (each resolves its table, its entry and its index afresh).
    Scene scene;
    const gcStringValue* first = scene.compare->m_pFirst;
    const gcStringValue* second = scene.compare->m_pSecond;
    int counts = 0;
    for (auto _ : state) {
        int count = 0;
        benchmark::DoNotOptimize(first->GetInPlace(count));
        counts += count;
        benchmark::DoNotOptimize(second->GetInPlace(count));
        counts += count;
    }
    benchmark::DoNotOptimize(counts);
}
BENCHMARK(BM_StringCompareAsk)->Iterations(kEvaluations);

void BM_StringCompareWholePeer(benchmark::State& state)
{
    // The same two texts in a table by id, each evaluation looking both up and narrowing them as the
    // value does (the first 255 characters, each by its low byte) before strcasecmp.
    std::unordered_map<std::uint32_t, std::u16string> table{{1, kFirst}, {2, kSecond}};
    const auto narrow = [&table](std::uint32_t id, char* out) {
        const auto it = table.find(id);
        int i = 0;
        if (it != table.end()) {
            for (; i < gcValStringCompare::kNarrowSize - 1 && i < static_cast<int>(it->second.size()); ++i) {
                out[i] = static_cast<char>(it->second[static_cast<std::size_t>(i)] & 0xFF);
            }
        }
        out[i] = 0;
    };
    volatile std::uint32_t firstId = 1;
    volatile std::uint32_t secondId = 2;
    int different = 0;
    for (auto _ : state) {
        char first[gcValStringCompare::kNarrowSize];
        char second[gcValStringCompare::kNarrowSize];
        narrow(firstId, first);
        narrow(secondId, second);
        different += strcasecmp(first, second) != 0 ? 1 : 0;
    }
    if (different != 0) {
        state.SkipWithError("the texts did not compare equal");
    }
}
BENCHMARK(BM_StringCompareWholePeer)->Iterations(kEvaluations);

} // namespace
