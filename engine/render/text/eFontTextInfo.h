#pragma once
// The measured size of a printed text and its glyph counts per font page, kept between measuring and drawing.

#include <cstdint>

// Copied field by field (the default copy).
struct eFontTextInfo
{
    float m_fWidth;
    float m_fHeight;
    std::uint16_t m_nPageCounts[4];
};
