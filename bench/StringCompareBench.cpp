// The scripts' text comparison as a condition asks it: 10^6 gcValStringCompare evaluations of two short
// string-table texts (fetched, narrowed and compared without case), beside strcasecmp comparing the same
// texts already held as narrow strings.

#include "bench/BenchRunningEvent.h"
#include "core/objects/cManager.h"
#include "game/script/text/gcString.h"
#include "game/script/text/gcStringTable.h"
#include "game/script/text/gcStringTableValue.h"
#include "game/script/values/gcValStringCompare.h"

#include <benchmark/benchmark.h>

#include <strings.h>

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

} // namespace
