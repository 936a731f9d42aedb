#pragma once
// What the interface benchmarks share for drawing without a pixel model: a sprite material that sets no state,
// the display-list hook whose flips empty the list a frame filled, and a font of one page whose space and
// lower-case letters advance 8.

#include "bench/BenchDisplayListHook.h"
#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/text/eFont.h"
#include "engine/render/video/eIVideoRegisterInit.h"
#include "engine/render/video/eVideo.h"

#include <cstring>
#include <vector>

class BenchMtl : public eSpriteMtl
{
public:
    BenchMtl() : eSpriteMtl(nullptr) {}
    void AssignCopy(const cBase*) override {}
    void Apply(const eCamera*, const eWorld*) const override {}
    void Unapply() const override {}
    void ApplyDynamic(const eCamera&, const mOCS&, eColor, float) const override {}
};

// Fills font with one page drawn with material.
inline void MakeBenchFont(eFont& font, eMaterial& material)
{
    font.m_pageMaterials.SetSize(1, cHandleT<eMaterial>(cHandle(&material)));
    std::vector<char16_t> codes = {u' '};
    for (char16_t c = u'a'; c <= u'z'; ++c) {
        codes.push_back(c);
    }
    font.m_chars.SetSize(static_cast<int>(codes.size()), eFontCharKern{});
    for (int i = 0; i < font.m_chars.GetSize(); ++i) {
        font.m_chars[i] = eFontCharKern{codes[static_cast<std::size_t>(i)], 0, 0, 8, 12, 0, 1, 8, 0, 0};
    }
    font.Reset(nullptr, false);
}
