// Laying out and printing wide text with a font: tag expansion, line breaking with per-page glyph counts,
// measuring, and drawing one quad chunk per glyph page into the frame's dynamic display list.

#include "core/system/cSaturate.h"
#include "core/text/cStringUtil.h"
#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/text/eFont.h"
#include "engine/render/text/eFontDraw.h"
#include "engine/render/text/eSprite.h"
#include "engine/render/video/eDynamicVertChunk.h"
#include "math/mOCS.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr char16_t kTab = u'\t';
constexpr char16_t kSpace = u' ';
constexpr char16_t kLineFeed = 10;
constexpr char16_t kCarriageReturn = 13;
constexpr char16_t kHyphen = u'-';
constexpr char16_t kDot = u'.';
constexpr char16_t kMask = u'*';
constexpr char16_t kNumberTag = u'^';
constexpr char16_t kStringTag = u'~';
// Vertex colour of every glyph: the page material's per-draw colour tints it.
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
// The drop shadow's distance in font-scaled units.
constexpr float kShadowShift = 1.5f;

bool IsEmpty(const char16_t* text)
{
    // Null counts as empty, so callers need no separate null test before reading the first
    // character.
    return text == nullptr || text[0] == 0;
}

mVec3 Point(float x, float y, float z)
{
    mVec3 p(x, y, z);
    p.w = 0.0f;
    return p;
}

// colour's alpha times opacity, truncated back to a byte.
eColor WithOpacity(eColor colour, float opacity)
{
    // Alpha 255 at opacity 0.5 gives 127.5, which is stored as 127.
    const float alpha = static_cast<float>(colour.GetA()) * (1.0f / 255.0f) * opacity;
    colour.SetAlpha(cSaturateCast<std::uint8_t>(255.0f * alpha));
    return colour;
}

// The laid-out lines (breaks and widths in font units) that the pen follows.
struct eFontLines
{
    // Left uninitialised: only the first breakCount entries mean anything once the line breaking
    // has run.
    int breaks[eFont::kMaxBreaks];
    float widths[eFont::kMaxLines] = {};
    // Capacity going into the line breaking, number of breaks coming out.
    int breakCount = eFont::kMaxBreaks;
    int count = 1;
};

} // namespace

// Copies src to dst in one pass, replacing each mark while its list still has values. Once a list
// is used up, its marks are copied as they stand: "^/^" with the single number 3 gives "3/^".
// Inserted strings are not scanned for further marks, and a null src gives an empty string.
char16_t* eFont::ParseTags(eFontDraw* draw, const char16_t* src, char16_t* dst)
{
    int out = 0;
    auto put = [&](char16_t c) {
        // Expanded text past the buffer is dropped; the terminator always fits.
        if (out < kMaxChars - 1) {
            dst[out++] = c;
        }
    };
    int number = 0;
    int string = 0;
    const cArray<float>* numbers = draw->m_pNumbers;
    const cArray<const char16_t*>* strings = draw->m_pStrings;
    for (const char16_t* p = src; p != nullptr && *p != 0; ++p) {
        if (*p == kNumberTag && numbers != nullptr && number < numbers->GetSize()) {
            char16_t digits[16];
            cItoA(cSaturateCast<int>((*numbers)[number++]), digits);
            for (const char16_t* d = digits; *d != 0; ++d) {
                put(*d);
            }
        } else if (*p == kStringTag && strings != nullptr && string < strings->GetSize()) {
            // A null entry still uses up its mark and adds nothing.
            for (const char16_t* s = (*strings)[string++]; s != nullptr && *s != 0; ++s) {
                put(*s);
            }
        } else {
            put(*p);
        }
    }
    dst[out] = 0;
    return dst;
}

// Walks the text once, keeping the pen position of the current line and the last place it may
// break. The page counts must match the visible glyphs that PrintPen::Walk later emits, because
// BeginChunks reserves exactly that many quads. Line feeds start a line here but are not stored in
// breaks, since Walk recognises them itself. For empty text only the page counts are written; the
// breaks, widths and both counts stay as passed in.
void eFont::ComputeWordBreaksAndLineWidths(eFontDraw* draw, const char16_t* text, int* breaks, int* breakCount,
                                           float* widths, int* lineCount, bool wrap, bool truncate) const
{
    std::uint16_t* counts = draw->m_textInfo.m_nPageCounts;
    std::fill(counts, counts + kMaxPages, std::uint16_t{0});
    if (IsEmpty(text)) {
        return;
    }
    const int capacity = std::min(*breakCount, kMaxBreaks);
    // A password is measured as one mask glyph per character, so spaces, tabs and line feeds lose
    // their special meaning.
    const bool password = (draw->m_nFlags & eFontDraw::kFlagPassword) != 0;
    // The limit is brought into font units: 200 with a combined scale of 2 becomes 100.
    const float wrapWidth = draw->m_fWrapWidth / (m_fScale * draw->m_fScale);
    // Glyphs on pages past kMaxPages are left out, matching the page test in PrintPen::Glyph. A
    // delta of -1 takes back a glyph counted earlier.
    auto count = [counts](const eFontCharKern* kern, int delta) {
        if (kern != nullptr && kern->m_nPage < kMaxPages) {
            counts[kern->m_nPage] = static_cast<std::uint16_t>(counts[kern->m_nPage] + delta);
        }
    };

    float x = 0.0f;
    // Index where the current line may break, or -1. candidateWidth is the line's width if it
    // breaks there, and after is the width gathered since, which becomes the pen position on the
    // new line.
    int candidate = -1;
    float candidateWidth = 0.0f;
    float after = 0.0f;
    // The line's first character, whose left bearing is not added.
    int first = 0;
    int lines = 1;
    int found = 0;
    const eFontCharKern* last = nullptr;
    for (int n = 0; text[n] != 0; ++n) {
        const char16_t c = password ? kMask : text[n];
        bool space = false;
        bool newline = false;
        if (!password) {
            if (c == kCarriageReturn) {
                continue;
            }
            space = c == kSpace || c == kTab;
            newline = c == kLineFeed;
        }
        if (newline) {
            // widths holds kMaxLines entries, so the walk stops before a line that would have no
            // slot.
            if (lines >= kMaxLines) {
                break;
            }
            widths[lines - 1] = x;
            ++lines;
            x = 0.0f;
            candidate = -1;
            first = n + 1;
            continue;
        }
        const eFontCharKern* kern = GetKern(c);
        // Characters missing from the font take no room and are not counted; Walk passes over them
        // in the same way.
        if (kern == nullptr) {
            continue;
        }
        last = kern;
        // Spaces and tabs move the pen but draw nothing, so they are not counted as quads. The
        // newest one replaces an earlier candidate, which makes the line break as late as
        // possible.
        if (space) {
            candidate = n;
            candidateWidth = x;
            after = 0.0f;
        } else {
            if (candidate >= 0) {
                after += kern->m_nAdvance + (n != candidate + 1 ? kern->m_nLeftBearing : 0);
            }
            count(kern, 1);
        }
        // At most capacity - 1 breaks are stored, so writing to breaks stays inside the array.
        if (found + 1 < capacity) {
            const float g = static_cast<float>(kern->m_nAdvance + (n != first ? kern->m_nLeftBearing : 0));
            if (c == kHyphen) {
                // The line may break after the hyphen.
                candidateWidth = x + g;
                after = 0.0f;
                candidate = n + 1;
            }
            // With advances of 10, no bearings and a limit of 35, "ab cd" overflows at "c" (30 +
            // 10). The line breaks at the space, index 2, with width 20, and the new line starts
            // with x = 10, the "c" already on it. Spaces never cause a break themselves, so
            // trailing ones may pass the limit.
            if (wrap && !space && x + g > wrapWidth) {
                if (lines >= kMaxLines) {
                    break;
                }
                int at = -1;
                if (candidate >= 0) {
                    at = candidate;
                    x = after;
                    // The character after the break position is taken as the new line's first.
                    first = candidate + 1;
                } else if (x > 0.0f) {
                    // No candidate: the word is split before this glyph. With the same numbers
                    // "abcd" breaks at index 3 with width 30, and "d" opens the next line.
                    at = n;
                    candidateWidth = x;
                    x = g;
                    after = 0.0f;
                    first = n;
                } else {
                    // A glyph wider than the line on an empty line stays there.
                    x += g;
                }
                if (at >= 0) {
                    breaks[found++] = at;
                    widths[lines - 1] = candidateWidth;
                    ++lines;
                    candidate = -1;
                }
            } else if (truncate && x + g + m_fEllipsisWidth > wrapWidth) {
                breaks[found++] = n;
                // The glyph at the break gives way to three dots; a space there was never counted.
                if (!space) {
                    count(kern, -1);
                }
                const eFontCharKern* dot = GetKern(kDot);
                count(dot, 3);
                break;
            } else {
                x += g;
            }
        }
        // Added after the limit test, so a glyph's own right bearing does not decide whether that
        // glyph fits.
        x += kern->m_nRightBearing;
        if (candidate >= 0) {
            after += kern->m_nRightBearing;
        }
    }
    // A negative right bearing pulls the pen back for a following glyph. None follows here, so it
    // is undone: 58 with a bearing of -2 becomes 60. Only this closing width is rounded up to a
    // whole font unit.
    if (last != nullptr && last->m_nRightBearing < 0) {
        x -= last->m_nRightBearing;
    }
    widths[lines - 1] = std::ceil(x);
    *breakCount = found;
    *lineCount = lines;
}

// Call order matters: the constructor takes the block size, transform must be set before Walk
// because the cursor position uses it, BeginChunks reserves quads and puts the pen on the first
// line, Walk fills them, and EndChunks closes the chunks before they are drawn. Positions are in
// font units with the block's centre at the origin.
struct eFont::PrintPen
{
    PrintPen(const eFont& font, eFontDraw* draw, const eFontLines& lines, float scale)
        : font(font), draw(draw), lines(lines), s(scale)
    {
        const int origin = draw->m_nOrigin;
        centred = origin == 2 || origin == 5 || origin == 8;
        right = origin == 3 || origin == 6 || origin == 9;
        // Read once here, so changes to the block size after construction have no effect on the
        // layout.
        w = draw->m_textInfo.m_fWidth / s;
        h = draw->m_textInfo.m_fHeight / s;
    }

    // Where a line starts: left, centred or right in the block; only the first line carries the horizontal
    // padding.
    float LineStart(int index) const
    {
        // The index is clamped so that a line past the table reuses the last width.
        const float width = lines.widths[std::min(index, kMaxLines - 1)];
        float start = -w / 2.0f;
        if (centred) {
            start = -w / 2.0f + (w - width) / 2.0f;
        } else if (right) {
            start = w / 2.0f - width;
        }
        if (index == 0) {
            start += right ? -draw->m_fPadding[2] : draw->m_fPadding[0];
        }
        return start;
    }

    // Reserves each page's quads, as counted by the line breaking.
    void BeginChunks()
    {
        const eFontTextInfo& info = draw->m_textInfo;
        const float radius = std::max(info.m_fWidth, info.m_fHeight) / 2.0f;
        const int pages = font.m_pageMaterials.GetSize();
        for (int page = 0; page < kMaxPages && page < pages; ++page) {
            const int quads = info.m_nPageCounts[page];
            // A page that has no glyphs or no material, or whose reservation fails, stays unused.
            // Its glyphs are not drawn but still move the pen.
            if (quads > 0 && font.m_pageMaterials[page].Get() != nullptr &&
                chunks[page].BeginQuads(quads, radius, Point(0.0f, 0.0f, 0.0f))) {
                used[page] = true;
                room[page] = quads;
            }
        }
        penX = LineStart(0);
        // The first line sits one line height below the block's top: with h = 32 and a line height
        // of 16 it is at 0, and the second line at -16.
        penY = h / 2.0f - font.m_fLineHeight;
    }

    void PlaceCursor()
    {
        // The pen is scaled and moved by the transform's origin; the text's vertical axis is z.
        cursorPos = mVec2(penX * s + transform.origin.x, penY * s + transform.origin.z);
        cursorPlaced = true;
    }

    void NewLine(int firstIndex)
    {
        ++line;
        penY -= font.m_fLineHeight;
        penX = LineStart(line);
        // Walk compares against this index to leave out the left bearing of a line's first glyph.
        lineFirst = firstIndex;
    }

    // Emits a glyph at the pen (its left bearing unless it starts its line) and advances the pen.
    void Glyph(const eFontCharKern& kern, bool first, bool visible)
    {
        const float left = penX + (first ? 0.0f : static_cast<float>(kern.m_nLeftBearing));
        const int page = kern.m_nPage;
        // Spaces are passed as not visible because they were never counted. The room test keeps
        // the vertices within the reserved quads even if the counts given are too small.
        if (visible && page < kMaxPages && used[page] && room[page] > 0) {
            const ePageInfo pageInfo = font.GetPageInfo(page);
            const float bottom = penY + font.m_fBaselineOffset + kern.m_nYOffset;
            const float glyphRight = left + kern.m_nWidth;
            const float top = bottom + kern.m_nHeight;
            // Texels become texture coordinates: a glyph at x 32, 16 wide, on a page 256 wide
            // spans 0.125 to 0.1875.
            const float u0 = static_cast<float>(kern.GetPageX()) * pageInfo.m_fInvWidth;
            const float u1 = static_cast<float>(kern.GetPageX() + kern.m_nWidth) * pageInfo.m_fInvWidth;
            // Rows on the page grow downwards while the pen's axis grows upwards, so the top edge
            // takes the smaller coordinate.
            const float vTop = static_cast<float>(kern.GetPageY()) * pageInfo.m_fInvHeight;
            const float vBottom = static_cast<float>(kern.GetPageY() + kern.m_nHeight) * pageInfo.m_fInvHeight;
            eDynamicVertChunk& chunk = chunks[page];
            chunk.AddVertex(left, 0.0f, bottom, kWhite, u0, vBottom);
            chunk.AddVertex(glyphRight, 0.0f, bottom, kWhite, u1, vBottom);
            chunk.AddVertex(glyphRight, 0.0f, top, kWhite, u1, vTop);
            chunk.AddVertex(left, 0.0f, top, kWhite, u0, vTop);
            --room[page];
        }
        // The pen advances whether or not the glyph was drawn, so a missing page leaves a gap
        // instead of shifting the rest of the line.
        penX = left + kern.m_nAdvance + kern.m_nRightBearing;
    }

    // Walks the text, breaking lines where the layout says, and places the cursor; the characters walked.
    int Walk(const char16_t* text)
    {
        // The flags have to be the ones the breaks were computed with, since they decide whether a
        // break means a new line or the three dots.
        const unsigned int flags = draw->m_nFlags;
        const bool wrap = (flags & eFontDraw::kFlagWrap) != 0;
        const bool truncate = (flags & eFontDraw::kFlagTruncate) != 0;
        const bool password = (flags & eFontDraw::kFlagPassword) != 0;
        int walked = 0;
        int nextBreak = 0;
        for (int n = 0; text[n] != 0; ++n) {
            walked = n + 1;
            const char16_t c = password ? kMask : text[n];
            const bool skipped = !password && c == kCarriageReturn;
            const bool space = !password && (c == kSpace || c == kTab);
            const bool newline = !password && c == kLineFeed;
            // A break after a hyphen can fall on a carriage return: it still starts the line.
            if (nextBreak < lines.breakCount && n == lines.breaks[nextBreak]) {
                ++nextBreak;
                if (wrap) {
                    if (space || skipped) {
                        // The space the line broke on is consumed; a cursor on it starts the new line.
                        NewLine(n + 1);
                        if (n == draw->m_nCursorIndex) {
                            PlaceCursor();
                        }
                        continue;
                    }
                    // The line broke at a character that is itself drawn, so it becomes the first
                    // of the new line and is handled below.
                    NewLine(n);
                } else if (truncate) {
                    if (const eFontCharKern* dot = font.GetKern(kDot)) {
                        // The dots replace everything from the break on; their three quads were
                        // counted in place of the glyph that gave way.
                        for (int i = 0; i < 3; ++i) {
                            Glyph(*dot, i == 0 && n == lineFirst, true);
                        }
                    }
                    break;
                }
            }
            if (skipped) {
                continue;
            }
            if (newline) {
                // The same line limit as in the line breaking, so both stop at the same line feed.
                if (line + 1 >= kMaxLines) {
                    break;
                }
                NewLine(n + 1);
                // A cursor on a line feed appears at the start of the line that follows it.
                if (n == draw->m_nCursorIndex) {
                    PlaceCursor();
                }
                continue;
            }
            // Placed before the glyph moves the pen, so the cursor stands in front of its
            // character.
            if (n == draw->m_nCursorIndex) {
                PlaceCursor();
            }
            if (const eFontCharKern* kern = font.GetKern(c)) {
                Glyph(*kern, n == lineFirst, !space);
            }
        }
        return walked;
    }

    // Quads reserved for glyphs the walk did not reach are left empty, so the chunks hold no stale data.
    void EndChunks()
    {
        for (int page = 0; page < kMaxPages; ++page) {
            if (!used[page]) {
                continue;
            }
            // Every reserved quad gets its four vertices; the leftovers collapse to a single point
            // and cover no area.
            for (; room[page] > 0; --room[page]) {
                for (int v = 0; v < 4; ++v) {
                    chunks[page].AddVertex(0.0f, 0.0f, 0.0f, kWhite, 0.0f, 0.0f);
                }
            }
            chunks[page].End(nullptr);
        }
    }

    const eFont& font;
    eFontDraw* draw;
    const eFontLines& lines;
    const float s;
    bool centred = false;
    bool right = false;
    // The block's size in font units.
    float w = 0.0f;
    float h = 0.0f;
    mOCS transform;
    eDynamicVertChunk chunks[kMaxPages];
    bool used[kMaxPages] = {};
    int room[kMaxPages] = {};
    int line = 0;
    int lineFirst = 0;
    float penX = 0.0f;
    float penY = 0.0f;
    bool cursorPlaced = false;
    mVec2 cursorPos = mVec2(0.0f, 0.0f);
};

// Runs in stages: tag expansion, line breaking, then either writing back the measured size or
// laying the glyphs out once and drawing the same chunks for each pass. A font without pages
// returns at once and leaves the record untouched.
void eFont::PrintEx(const eCamera* camera, eFontDraw* draw) const
{
    if (m_pageMaterials.GetSize() == 0) {
        return;
    }
    const float s = m_fScale * draw->m_fScale;
    const unsigned int flags = draw->m_nFlags;
    const bool shadow = (flags & eFontDraw::kFlagShadow) != 0;
    const bool wrap = (flags & eFontDraw::kFlagWrap) != 0;
    const bool truncate = (flags & eFontDraw::kFlagTruncate) != 0;
    const bool measure = (flags & eFontDraw::kFlagMeasure) != 0;

    const eColor passColour = WithOpacity(shadow ? draw->m_shadowColor : draw->m_textColor, draw->m_fOpacity);
    // With a shadow the block is laid out at the shadow's position and drawn in the shadow colour
    // first; the text pass at the end moves back by the same distance. At s = 2 that distance is 3
    // on each axis.
    if (shadow) {
        draw->m_rect.x += kShadowShift * s;
        draw->m_rect.y -= kShadowShift * s;
    }

    const char16_t* text = draw->m_pText != nullptr ? draw->m_pText : u"";
    // text may point into this buffer until the end of the print, so it has to live as long as the
    // function.
    char16_t expanded[kMaxChars];
    if ((flags & eFontDraw::kFlagTags) != 0 && ((draw->m_pNumbers != nullptr && draw->m_pNumbers->GetSize() > 0) ||
                                                (draw->m_pStrings != nullptr && draw->m_pStrings->GetSize() > 0))) {
        text = ParseTags(draw, text, expanded);
    }

    eFontLines lines;
    if (wrap || truncate || measure) {
        ComputeWordBreaksAndLineWidths(draw, text, lines.breaks, &lines.breakCount, lines.widths, &lines.count, wrap,
                                       truncate);
    } else {
        // Only the first line's width is known; later lines of centred or right-aligned text are placed by
        // widths measured as for measuring, and the counts passed in stay.
        eFontDraw measured = *draw;
        ComputeWordBreaksAndLineWidths(&measured, text, lines.breaks, &lines.breakCount, lines.widths, &lines.count,
                                       false, false);
        lines.widths[0] = draw->m_textInfo.m_fWidth / s;
    }
    // The line breaking returns early on empty text and leaves breakCount at its capacity with
    // breaks unset, so both counts are given real values here.
    if (IsEmpty(text)) {
        lines.breakCount = 0;
        lines.count = 1;
    }

    eFontTextInfo& info = draw->m_textInfo;
    if (measure) {
        // The width passed in is the minimum: the result is the widest line or that width, with
        // the horizontal padding added afterwards.
        float width = info.m_fWidth;
        for (int i = 0; i < lines.count; ++i) {
            width = std::max(width, s * lines.widths[i]);
        }
        info.m_fWidth = width + (draw->m_fPadding[0] + draw->m_fPadding[2]) * s;
        info.m_fHeight =
            static_cast<float>(lines.count) * m_fLineHeight * s + (draw->m_fPadding[1] + draw->m_fPadding[3]) * s;
        return;
    }
    if (camera == nullptr) {
        return;
    }

    // The block is at least one line high. This comes before the pen is built, because the pen
    // takes its height from here.
    info.m_fHeight = std::max(info.m_fHeight, m_fLineHeight * s);
    draw->m_rect.height = std::max(draw->m_rect.height, m_fLineHeight * s);
    const mVec2 size(info.m_fWidth, info.m_fHeight);
    mVec2 pos;
    eSprite::GetScreenPos(camera, static_cast<eSprite::eOrigin>(draw->m_nOrigin),
                          mVec2(draw->m_fPadding[0] * s, draw->m_fPadding[3] * s), size, &pos, &draw->m_rect);

    PrintPen pen(*this, draw, lines, s);
    eSprite::CalcPivotTransform(pos, size, draw->m_fRotation, s, nullptr, &pen.transform);
    pen.BeginChunks();
    const int walked = pen.Walk(text);
    const eSprite* cursor = draw->m_nCursorIndex >= 0 ? draw->m_cursorSprite.Get() : nullptr;
    // The walk places a cursor only on an existing character. For "abc" it returns 3, so index 3
    // puts the cursor after the "c"; in empty text any index puts it at the start.
    if (cursor != nullptr && (IsEmpty(text) || draw->m_nCursorIndex == walked)) {
        pen.PlaceCursor();
    }
    pen.EndChunks();

    ChunkDraw(*camera, pen.chunks, pen.transform, 0.0f, 0.0f, passColour, pen.used);
    if (shadow) {
        // The text goes over the shadow using the same vertices, so the glyphs are laid out only
        // once.
        ChunkDraw(*camera, pen.chunks, pen.transform, -kShadowShift * s, kShadowShift * s,
                  WithOpacity(draw->m_textColor, draw->m_fOpacity), pen.used);
    }
    if (cursor != nullptr && pen.cursorPlaced) {
        mOCS at;
        eSprite::CalcPivotTransform(pen.cursorPos, cursor->m_size, draw->m_fRotation, s, nullptr, &at);
        cursor->Draw(*camera, at, nullptr, draw->m_fOpacity, 1.0f);
    }
}

void eFont::ChunkDraw(const eCamera& camera, eDynamicVertChunk* chunks, const mOCS& transform, float dx, float dz,
                      eColor colour, const bool* used) const
{
    mOCS moved = transform;
    moved.origin = Point(transform.origin.x + dx, transform.origin.y, transform.origin.z + dz);
    mOCS placement;
    placement.Xform(moved, eSprite::s_extraTransform);
    for (int page = 0; page < kMaxPages && page < m_pageMaterials.GetSize(); ++page) {
        const eMaterial* material = m_pageMaterials[page].Get();
        // Chunks that were never begun are skipped, which is why used has to come from the same
        // print as the chunks.
        if (!used[page] || material == nullptr) {
            continue;
        }
        eMaterial::MakeCurrent(material, &camera, nullptr);
        // The placement and colour reach the page only through a sprite material; with another
        // kind the chunk is drawn without them.
        if (const eSpriteMtl* sprite = dcast<const eSpriteMtl*>(material)) {
            sprite->ApplyDynamic(camera, placement, colour, 1.0f);
        }
        chunks[page].Draw();
    }
}
