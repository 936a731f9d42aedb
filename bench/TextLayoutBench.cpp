// Text: measuring and printing a 1,000-character wrapped paragraph with a 60-glyph font (the printed chunk
// handed to the graphics stand-in without its pixel model), reported as the per cent of a 16.7 ms frame one
// print takes ("frame_pct" = 100 x time / 16.7 ms; the library prints it as an
// inverted rate, with a trailing "s"); and the font's character look-up against std::lower_bound over the same
// sorted records.

#include "bench/BenchDisplayListHook.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/objects/eConfigBase.h"
#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/text/eFont.h"
#include "engine/render/text/eFontDraw.h"
#include "engine/render/video/eDisplayList.h"
#include "engine/render/video/eIVideoRegisterInit.h"
#include "engine/render/video/eVideo.h"
#include "engine/world/camera/eCamera.h"
#include "platform/gx/GXControl.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double kFrameSeconds = 0.0167;

class BenchPageMtl : public eSpriteMtl
{
public:
    BenchPageMtl() : eSpriteMtl(nullptr) {}
    void AssignCopy(const cBase*) override {}
    void Apply(const eCamera*, const eWorld*) const override {}
    void Unapply() const override {}
    void ApplyDynamic(const eCamera&, const mOCS&, eColor, float) const override {}
};

// Letters, digits and punctuation, each with its own advance.
void FillFont(eFont& font)
{
    std::vector<char16_t> codes = {u' ', u',', u'-', u'.'};
    for (char16_t c = u'0'; c <= u'9'; ++c) {
        codes.push_back(c);
    }
    for (char16_t c = u'a'; c <= u'z'; ++c) {
        codes.push_back(c);
    }
    for (char16_t c = u'A'; c <= u'V'; ++c) {
        codes.push_back(c);
    }
    std::sort(codes.begin(), codes.end());
    font.m_chars.SetSize(static_cast<int>(codes.size()), eFontCharKern{});
    for (int i = 0; i < font.m_chars.GetSize(); ++i) {
        const std::uint8_t advance = static_cast<std::uint8_t>(6 + i % 7);
        font.m_chars[i] = eFontCharKern{codes[static_cast<std::size_t>(i)], 0, 0, 8, 12, 0, 1, advance, 0, 0};
    }
    font.Reset(nullptr, false);
}

std::u16string Paragraph()
{
    const char* words[] = {"snow",  "falls", "over",    "the",    "quiet",    "Valley,", "and",
                           "every", "roof",  "turns",   "white.", "Lanterns", "glow",    "at",
                           "dusk",  "-",     "far-off", "bells",  "ring",     "twice."};
    std::u16string text;
    for (int i = 0; text.size() < 1000; ++i) {
        const char* w = words[i % 20];
        for (const char* p = w; *p != 0; ++p) {
            text.push_back(static_cast<char16_t>(*p));
        }
        text.push_back(u' ');
    }
    text.resize(1000);
    return text;
}

void BM_PrintParagraph(benchmark::State& state)
{
    const bool draw = state.range(0) != 0;
    eConfigBase config(nullptr);
    config.m_displayListCapacity = 400000;
    eIVideoRegisterInit* hook = DisplayListHook();
    if (hook == nullptr || !hook->Initialize()) {
        state.SkipWithError("no display lists");
        return;
    }
    // The console draws the list on its graphics processor: the host's pixel model and call log stay out.
    platform::gx::SetRasterizing(false);
    platform::gx::SetLogging(false);
    BenchPageMtl page;
    cManager::Add(&page);
    eFont font(nullptr);
    font.m_pageMaterials.SetSize(1, cHandleT<eMaterial>(cHandle(&page)));
    FillFont(font);
    const std::u16string text = Paragraph();
    eCamera camera;
    eFontDraw measured;
    measured.m_pText = text.c_str();
    measured.m_nFlags = eFontDraw::kFlagWrap | eFontDraw::kFlagMeasure;
    measured.m_fWrapWidth = 400.0f;
    font.PrintEx(nullptr, &measured);
    for (auto _ : state) {
        eFontDraw d = measured;
        d.m_nFlags = eFontDraw::kFlagWrap | (draw ? 0u : eFontDraw::kFlagMeasure);
        if (!draw) {
            d.m_textInfo = {};
        }
        font.PrintEx(draw ? &camera : nullptr, &d);
        benchmark::DoNotOptimize(d.m_textInfo);
        if (draw) {
            // Two flips empty the display list the print filled.
            hook->Flip();
            hook->Flip();
            eMaterial::s_pLastMaterial = nullptr;
        }
    }
    state.counters["frame_pct"] = benchmark::Counter(
        kFrameSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    font.m_pageMaterials.RemoveAll();
    cManager::Remove(&page);
    hook->Uninitialize();
    platform::gx::Reset();
}
BENCHMARK(BM_PrintParagraph)->Arg(0)->Arg(1);

void BM_GetKern(benchmark::State& state)
{
    eFont font(nullptr);
    FillFont(font);
    const std::u16string text = Paragraph();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(font.GetKern(text[i]));
        i = (i + 1) % text.size();
    }
}
BENCHMARK(BM_GetKern);

void BM_GetKernLowerBound(benchmark::State& state)
{
    eFont font(nullptr);
    FillFont(font);
    const eFontCharKern* begin = &font.m_chars[0];
    const eFontCharKern* end = begin + font.m_chars.GetSize();
    const std::u16string text = Paragraph();
    std::size_t i = 0;
    for (auto _ : state) {
        const char16_t c = text[i];
        const eFontCharKern* k =
            std::lower_bound(begin, end, c, [](const eFontCharKern& a, char16_t b) { return a.m_nChar < b; });
        benchmark::DoNotOptimize(k != end && k->m_nChar == c ? k : nullptr);
        i = (i + 1) % text.size();
    }
}
BENCHMARK(BM_GetKernLowerBound);

} // namespace
