#pragma once
// The parameters of one text print, filled by the caller and partly written back (measured size and glyph
// counts, raised heights, the drop shadow's shift of the rectangle).

#include "core/containers/cArray.h"
#include "core/objects/cHandle.h"
#include "engine/render/text/eFontTextInfo.h"
#include "engine/render/video/eColor.h"
#include "engine/render/video/eRect.h"

class eSprite;

struct eFontDraw
{
    enum eFlags : unsigned int
    {
        kFlagWrap = 0x01,
        kFlagTags = 0x02,
        kFlagShadow = 0x04,
        kFlagTruncate = 0x08,
        kFlagMeasure = 0x10,
        kFlagPassword = 0x20,
    };

    unsigned int m_nFlags = 0;
    const char16_t* m_pText = nullptr;
    // An anchor code 0 to 9; also aligns the lines (2, 5, 8 centred; 3, 6, 9 right; others left).
    int m_nOrigin = 0;
    eColor m_textColor = eColor(0xFFFFFFFFu);
    eColor m_shadowColor = eColor(0xFF000000u);
    // Multiplies the alpha of both colours.
    float m_fOpacity = 1.0f;
    // Multiplied by the font's scale.
    float m_fScale = 1.0f;
    // Degrees, about the block's centre.
    float m_fRotation = 0.0f;
    // Virtual-screen units: the line width limit of wrapping and truncation.
    float m_fWrapWidth = 0.0f;
    // Font units: 1 left, 3 right; 2 and 4 add to the height, 4 also lifts the block.
    float m_fPadding[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Values for "^" and texts for "~", each used once in order; either may be null.
    const cArray<float>* m_pNumbers = nullptr;
    const cArray<const char16_t*>* m_pStrings = nullptr;
    // Character index of the edit cursor; negative for none.
    int m_nCursorIndex = -1;
    cHandleT<eSprite> m_cursorSprite;
    eRect m_rect = eRect(0.0f, 0.0f, 0.0f, 0.0f);
    // In: the block size (and the glyph counts when no line breaking is asked); out: the measured ones.
    eFontTextInfo m_textInfo = {};
};
