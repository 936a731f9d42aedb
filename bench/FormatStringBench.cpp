// A formatted text as a text control asks it every frame: gcFormatString::Get of a 60-character
// format text with three placeholders (a text argument taken from a string table entry and two
// number arguments) into a 256-character buffer, beside swprintf writing the same text from the
// same values.

#include "core/objects/cManager.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/text/gcFormatString.h"
#include "game/script/text/gcString.h"
#include "game/script/text/gcStringTable.h"
#include "game/script/text/gcStringTableValue.h"

#include <benchmark/benchmark.h>

#include <cwchar>

namespace {

constexpr int kBufferSize = 256;
constexpr const char16_t* kFormat = u"Player {0:s} has scored {0:i} points in {1:i} seconds today.";
constexpr const wchar_t* kPeerFormat = L"Player %ls has scored %d points in %d seconds today.";

// A table holding the format text and the player's name, a formatted text over it, and a running
// event for the name's string-table value to resolve in.
struct Scene
{
    Scene()
    {
        table = static_cast<gcStringTable*>(gcStringTable::New(nullptr, nullptr));
        table->SetGUID(cGUID(0x284, 1));
        cManager::Add(table);
        table->m_strings.SetSize(2);
        table->Set(0, kFormat);
        table->Set(1, u"Ada");

        format = static_cast<gcFormatString*>(gcFormatString::New(nullptr, nullptr));
        format->m_hFormatTable = cHandleT<gcStringTable>(table);
        format->m_formatEntry = table->GetString(0)->GetHandle();
        format->m_numberArguments.SetSize(2);
        const float numbers[] = {1250.7f, 94.0f};
        for (int i = 0; i < 2; ++i) {
            auto* number = static_cast<gcValNumber*>(gcValNumber::New(nullptr, format));
            number->SetValue(numbers[i]);
            format->m_numberArguments[i] = number;
        }
        format->m_textArguments.SetSize(1);
        auto* name = static_cast<gcStringTableValue*>(gcStringTableValue::New(nullptr, format));
        name->m_selector.m_record.hTable = cHandleT<gcStringTable>(table);
        name->m_selector.m_record.stringId = table->GetString(1)->GetHandle();
        format->m_textArguments[0] = name;

        item.pParams = &params;
        item.pStackData = &data;
        item.pPrev = gcEvent::gcStack::s_pCurStackItem;
        gcEvent::gcStack::s_pCurStackItem = &item;
    }
    ~Scene()
    {
        gcEvent::gcStack::s_pCurStackItem = item.pPrev;
        delete format;
        delete table;
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    gcStringTable* table = nullptr;
    gcFormatString* format = nullptr;
    gcEventParams params;
    gcEventStackData data;
    gcEvent::gcStackItem item{};
};

void BM_FormatStringGet(benchmark::State& state)
{
    Scene scene;
    char16_t buffer[kBufferSize];
    for (auto _ : state) {
        buffer[0] = 0;
        scene.format->Get(buffer, kBufferSize);
        benchmark::DoNotOptimize(buffer);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_FormatStringGet);

void BM_Swprintf(benchmark::State& state)
{
    // The same values the formatted text reads: the name, and the numbers as its arguments give them.
    const wchar_t name[] = L"Ada";
    volatile float score = 1250.7f;
    volatile float seconds = 94.0f;
    wchar_t buffer[kBufferSize];
    for (auto _ : state) {
        std::swprintf(buffer, kBufferSize, kPeerFormat, name, static_cast<int>(score), static_cast<int>(seconds));
        benchmark::DoNotOptimize(buffer);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Swprintf);

} // namespace
