#pragma once
// The measured size of a printed text and its glyph counts per font page, kept between measuring and drawing.

#include <cstdint>

// Copied whole (the default copy).
struct eFontTextInfo
{
    float m_fWidth;
    float m_fHeight;
    // The glyph quads drawing emits on pages 0 to 3.
    std::uint16_t m_nPageCounts[4];
};
