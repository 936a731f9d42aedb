#pragma once
// A bitmap font: glyph pages (one sprite material each), character records and layout metrics, read from
// its own data file. So far its data with copying, reference visiting and its type record.

#include "core/containers/cArray.h"
#include "core/objects/cObject.h"

#include <cstdint>

class eMaterial;

// One character's glyph: where it lies on its page and how it advances.
struct eFontCharKern
{
    std::uint16_t m_nChar;
    // Page position in the upper 12 bits, the lower 4 zero.
    std::uint16_t m_nPageX;
    std::uint16_t m_nPageY;
    std::uint8_t m_nWidth;
    std::uint8_t m_nHeight;
    std::int8_t m_nYOffset;
    std::int8_t m_nLeftBearing;
    std::uint8_t m_nAdvance;
    std::int8_t m_nRightBearing;
    std::uint8_t m_nPage;
};

class eFont : public cObject
{
    SNOW_TYPE(eFont)
public:
    // Reciprocal width and height of one page's texture.
    struct ePageInfo
    {
        float m_fInvWidth;
        float m_fInvHeight;
    };

    // Scale 1, sizes 16, no pages and no characters.
    explicit eFont(cBase* owner);
    // The three arrays go, page info first.
    ~eFont() override;

    // cBase: the object part, value A, the page materials, the five floats, the characters, the page info.
    void AssignCopy(const cBase* source) override;
    // cBase: the object part, then each page material in order.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    std::uint32_t m_nValueA = 0;
    cArray<cHandleT<eMaterial>> m_pageMaterials;
    float m_fScale = 1.0f;
    float m_fNominalSize = 16.0f;
    float m_fLineHeight = 16.0f;
    float m_fBaselineOffset = 0.0f;
    float m_fEllipsisWidth = 0.0f;
    cArray<eFontCharKern> m_chars;
    cArray<ePageInfo> m_pageInfo;
};
