// Measures and prints arbitrary 16-bit text with arbitrary flags, numbers, strings, widths, scale, origin and
// cursor through a font of three pages with glyphs on a page past the four drawn ones: measured first, then
// drawn with the measured size and counts into the frame's dynamic display list.
//
// Input: flags (4 bytes), wrap width (4, a float's bits), scale (4), origin (1), cursor index (2, signed),
// number count (1, at most 8) and that many floats, string count (1, at most 4) and per string a length byte
// and that many 16-bit characters; the rest is the text, 16-bit characters. All big-endian.

#include "core/containers/cArray.h"
#include "core/objects/cManager.h"
#include "core/objects/eConfigBase.h"
#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/text/eFont.h"
#include "engine/render/text/eFontDraw.h"
#include "engine/render/video/eIVideoRegisterInit.h"
#include "engine/render/video/eVideo.h"
#include "engine/world/camera/eCamera.h"
#include "fuzz/FuzzInput.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class fPageMtl : public eSpriteMtl
{
public:
    fPageMtl() : eSpriteMtl(nullptr) {}
    void AssignCopy(const cBase*) override {}
    void Apply(const eCamera*, const eWorld*) const override {}
    void Unapply() const override {}
    void ApplyDynamic(const eCamera&, const mOCS&, eColor, float) const override {}
};

struct Reader
{
    const uint8_t* p;
    size_t left;
    uint32_t Word(int bytes)
    {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            v = (v << 8) | (left > 0 ? *p : 0u);
            if (left > 0) {
                ++p;
                --left;
            }
        }
        return v;
    }
    float Float()
    {
        const uint32_t bits = Word(4);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
};

eFont* MakeFont()
{
    static fPageMtl s_pages[3];
    eFont* font = new eFont(nullptr);
    font->m_pageMaterials.SetSize(3, cHandleT<eMaterial>());
    for (int i = 0; i < 3; ++i) {
        cManager::Add(&s_pages[i]);
        font->m_pageMaterials[i] = cHandleT<eMaterial>(cHandle(&s_pages[i]));
    }
    // Codes 9 to 127: page by code, advances and bearings of both signs; page 5 past the drawn pages.
    std::vector<eFontCharKern> chars;
    for (int c = 9; c < 128; ++c) {
        chars.push_back(eFontCharKern{static_cast<std::uint16_t>(c), static_cast<std::uint16_t>((c * 16) & 0xFFF0), 0,
                                      static_cast<std::uint8_t>(c % 13), 12, static_cast<std::int8_t>(c % 5 - 2),
                                      static_cast<std::int8_t>(c % 3 - 1), static_cast<std::uint8_t>(c % 11 + 2),
                                      static_cast<std::int8_t>(c % 4 - 2),
                                      static_cast<std::uint8_t>(c % 17 == 0 ? 5 : c % 3)});
    }
    font->m_chars.SetSize(static_cast<int>(chars.size()), eFontCharKern{});
    for (int i = 0; i < font->m_chars.GetSize(); ++i) {
        font->m_chars[i] = chars[static_cast<size_t>(i)];
    }
    font->Reset(nullptr, false);
    return font;
}

eIVideoRegisterInit* DisplayLists()
{
    static eConfigBase s_config(nullptr);
    s_config.m_displayListCapacity = 600000;
    eIVideoRegisterInit* head = eVideo::s_pRegisterInit;
    eIVideoRegisterInit* hook = head;
    do {
        if (std::strcmp(hook->GetName(), "eDisplayListInit") == 0) {
            return hook->Initialize() ? hook : nullptr;
        }
        hook = hook->next;
    } while (hook != head);
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static eFont* s_font = MakeFont();
    static eIVideoRegisterInit* s_lists = DisplayLists();
    const FuzzInput scope;
    if (s_lists == nullptr) {
        std::abort();
    }
    Reader in{data, size};
    eFontDraw d;
    d.m_nFlags = in.Word(4);
    d.m_fWrapWidth = in.Float();
    d.m_fScale = in.Float();
    d.m_nOrigin = static_cast<int>(in.Word(1));
    d.m_nCursorIndex = static_cast<int16_t>(in.Word(2));
    cArray<float> numbers;
    numbers.SetSize(static_cast<int>(in.Word(1) % 9), 0.0f);
    for (int i = 0; i < numbers.GetSize(); ++i) {
        numbers[i] = in.Float();
    }
    const int stringCount = static_cast<int>(in.Word(1) % 5);
    // The texts live in buffers kept from input to input (a string holds at most 255 characters, the text half the
    // input): growing a fresh vector a character at a time was a tenth of each input's time.
    static std::vector<char16_t> s_texts[4];
    static std::vector<char16_t> s_text;
    cArray<const char16_t*> strings;
    strings.SetSize(stringCount, nullptr);
    for (int i = 0; i < stringCount; ++i) {
        std::vector<char16_t>& t = s_texts[i];
        const int length = static_cast<int>(in.Word(1));
        t.resize(static_cast<size_t>(length) + 1);
        for (int j = 0; j < length; ++j) {
            t[static_cast<size_t>(j)] = static_cast<char16_t>(in.Word(2));
        }
        t[static_cast<size_t>(length)] = 0;
        // A zero-length string stands for a null entry.
        strings[i] = length > 0 ? t.data() : nullptr;
    }
    s_text.resize(in.left / 2 + 1);
    for (size_t j = 0; in.left >= 2; ++j) {
        s_text[j] = static_cast<char16_t>(in.Word(2));
    }
    s_text.back() = 0;
    d.m_pText = s_text.data();
    d.m_pNumbers = &numbers;
    d.m_pStrings = &strings;

    // Measure, then draw as the interface does with what it measured.
    const unsigned int flags = d.m_nFlags & ~static_cast<unsigned int>(eFontDraw::kFlagMeasure);
    d.m_nFlags = flags | eFontDraw::kFlagMeasure;
    d.m_textInfo = {};
    s_font->PrintEx(nullptr, &d);
    d.m_nFlags = flags;
    eCamera camera;
    s_lists->Flip();
    s_lists->Flip();
    s_font->PrintEx(&camera, &d);
    eMaterial::s_pLastMaterial = nullptr;
    return 0;
}
