#pragma once
// A bitmap font: glyph pages (one sprite material each), character records sorted by code and the metrics
// text layout needs, read from its own data file; and the layout and printing of wide text with it.

#include "core/containers/cArray.h"
#include "core/objects/cObject.h"
#include "engine/render/material/eResourceGroupT.h"
#include "engine/render/video/eColor.h"

#include <cstdint>

class cReadBlock;
class eCamera;
class eDynamicVertChunk;
class eMaterial;
class mOCS;
struct eFontDraw;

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

    // Left and top edge of the glyph image on its page, in texels.
    int GetPageX() const { return m_nPageX >> 4; }
    int GetPageY() const { return m_nPageY >> 4; }

    // The 13-byte record: character, page x, page y (low 12 bits kept of each), width, height, y offset,
    // left bearing, advance, right bearing, page.
    bool Read(cReadBlock& block);
};

class eFont : public cObject
{
    SNOW_TYPE(eFont)
public:
    // Pages drawn; glyphs on later pages are neither counted nor drawn.
    static constexpr int kMaxPages = 4;
    static constexpr int kMaxLines = 1024;
    static constexpr int kMaxBreaks = 1024;
    // Expanded text, terminator included.
    static constexpr int kMaxChars = 4096;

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

    // cBase: block versions 5 to 8 after the object part: pages (version 8 a count and handles, earlier
    // exactly one), scale, nominal size, line height, value A, baseline offset, and in version 8 the
    // character records; then Reset.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the page info from the page materials' textures, and the room the ellipsis needs.
    void Reset(cMemPool* pool, bool flag) override;
    // cBase: the object part, value A, the page materials, the five floats, the characters, the page info.
    void AssignCopy(const cBase* source) override;
    // cBase: the object part, then each page material in order.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // The record of a character, or null.
    const eFontCharKern* GetKern(char16_t c) const;

    // Expands "^" into the next number and "~" into the next string of the print into dst (kMaxChars with the
    // terminator); returns dst.
    static char16_t* ParseTags(eFontDraw* draw, const char16_t* src, char16_t* dst);
    // Line breaking and per-page glyph counting of text (see the print record's flags): breaks receives the
    // character indices of the breaks, *breakCount the capacity on entry and the count on return, widths one
    // width per line in font units, *lineCount the number of lines.
    void ComputeWordBreaksAndLineWidths(eFontDraw* draw, const char16_t* text, int* breaks, int* breakCount,
                                        float* widths, int* lineCount, bool wrap, bool truncate) const;
    // Measures or draws a text block as the print record asks; the camera may be null when measuring.
    void PrintEx(const eCamera* camera, eFontDraw* draw) const;
    // Draws the begun page chunks (used[i]) through their page materials at transform moved by (dx, 0, dz).
    void ChunkDraw(const eCamera& camera, eDynamicVertChunk* chunks, const mOCS& transform, float dx, float dz,
                   eColor colour, const bool* used) const;

    std::uint32_t m_nValueA = 0;
    cArray<cHandleT<eMaterial>> m_pageMaterials;
    float m_fScale = 1.0f;
    float m_fNominalSize = 16.0f;
    // Distance between baselines, font units.
    float m_fLineHeight = 16.0f;
    float m_fBaselineOffset = 0.0f;
    // Room for the three dots of a truncated line.
    float m_fEllipsisWidth = 0.0f;
    cArray<eFontCharKern> m_chars;
    cArray<ePageInfo> m_pageInfo;

private:
    // The pen of one print: it walks the laid-out text and fills the page chunks.
    struct PrintPen;

    // The page's info, or (0, 0) when the page has none.
    ePageInfo GetPageInfo(int page) const;
};

class eFontGroup : public eResourceGroupT<eFont>
{
    SNOW_TYPE(eFontGroup)
public:
    using eResourceGroupT::eResourceGroupT;
};
