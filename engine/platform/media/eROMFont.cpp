/*
 * Formats a message, sets up the console font and draws the text as textured quads, one per
 * character. Print is the way in: it has BeginPrint prepare the font and render state, measures
 * each line and hands it to PrintString, which binds the glyph sheets and passes each character to
 * DrawFontChar. They share s_pFontData, which stays null when the font cannot be set up, and then
 * nothing is drawn. Print runs BeginPrint on every call; PrintString used alone needs a BeginPrint
 * before it.
 */
#include "engine/platform/media/eROMFont.h"

#include "engine/platform/media/eSafetyScreen.h"
#include "engine/render/video/eVideo.h"
#include "engine/render/video/eVideoPlatform.h"
#include "platform/gx/GX.h"
#include "platform/os/StandInRecord.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

OSFontHeader* eROMFont::s_pFontData = nullptr;
void* eROMFont::s_pLastSheet = nullptr;
short eROMFont::s_nFontSize = 0;
short eROMFont::s_nFontSpace = 0;

namespace {

GXTexObj s_sheetObj;

// Vertex data goes out as 16-bit values. In sixteenths of a pixel that reaches about 2047 pixels
// either side of the centre (32767 / 16), so text must stay within that.
std::int16_t S16(int v)
{
    return static_cast<std::int16_t>(v);
}

} // namespace

void eROMFont::Print(const char* format, ...)
{
    char text[kBufferSize];
    text[0] = 0;
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof(text), format, args);
        va_end(args);
    }
    // Noted for the tests of the disc-error screen.
    platform::RecordCall("eROMFont::Print");
    platform::RecordText(text);

    BeginPrint();
    if (s_pFontData == nullptr) {
        return;
    }
    const int cellWidth = s_pFontData->cellWidth;
    // The block starts half its height above the centre: 3 lines with a cell width of 24 start at
    // y = 36, then 12, then -12, each hanging below its y.
    int lines = 1;
    for (const char* p = text; *p != 0; ++p) {
        if (*p == '\n') {
            ++lines;
        }
    }
    // The cell width serves as the line height.
    int y = lines * cellWidth / 2;
    // As large as text, so even a full message without a newline fits with its terminator.
    char line[kBufferSize];
    const char* start = text;
    while (true) {
        const char* end = std::strchr(start, '\n');
        const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - start) : std::strlen(start);
        std::memcpy(line, start, length);
        line[length] = 0;
        int width = 0;
        for (const char* p = line; *p != 0;) {
            std::int32_t w = 0;
            const char* next = OSGetFontWidth(p, &w);
            width += w;
            // Steps at least one byte even when the font call does not advance, so the loop ends.
            p = next > p ? next : p + 1;
        }
        PrintString(S16(-width / 2), S16(y), line);
        y -= cellWidth;
        if (end == nullptr) {
            break;
        }
        start = end + 1;
    }
}

void eROMFont::BeginPrint()
{
    const std::uint32_t size = OSGetFontEncode() == OS_FONT_ENCODE_SJIS ? OS_FONT_SIZE_SJIS : OS_FONT_SIZE_ANSI;
    // Cleared first, so a missing buffer, too little room or a failed decode leaves null and not
    // an earlier call's pointer.
    s_pFontData = nullptr;
    auto* buffer = static_cast<unsigned char*>(eVideoPlatform::s_pBufferCopy);
    // Rounded up to 32 bytes in 64-bit arithmetic, so a large offset cannot wrap: 100 becomes 128.
    const std::uint64_t offset = (std::uint64_t{eSafetyScreen::s_finalDataOffset} + 31) & ~std::uint64_t{31};
    // The font must not run past the auxiliary memory behind the safety screen's pictures.
    if (buffer != nullptr && offset + size <= eVideoPlatform::GetAuxiliaryMemorySize()) {
        auto* font = reinterpret_cast<OSFontHeader*>(buffer + offset);
        std::memset(font, 0, size);
        if (OSInitFont(font)) {
            s_pFontData = font;
            s_nFontSize = static_cast<short>(font->cellWidth * 16);
            s_nFontSpace = 16;
        }
    }

    eVideoPlatform::SaveState();
    eVideoPlatform::SetCullMode(GX_CULL_NONE, false);
    eVideoPlatform::SetZMode(false, false, GX_ALWAYS);
    eVideoPlatform::EnableLighting(false);
    GXSetNumTexGens(1);
    // Vertices carry texel coordinates; the matrix PrintString loads for the sheet scales them to
    // the 0 to 1 range.
    GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX0, GX_FALSE, GX_PTIDENTITY);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
    eVideoPlatform::SetVertexFormat(eVideoPlatform::kVertexFormatScreen);

    int width = 0;
    int height = 0;
    eVideo::GetMaxWidthHeight(&width, &height);
    const int w = width / 2;
    const int h = height / 2;
    eVideo::SetViewport(nullptr);
    // The origin lies at the screen's centre, which Print's centring relies on: 640 by 480 gives
    // -320 to 320 across and -240 to 240 up.
    eVideoPlatform::SetOrtho(static_cast<float>(-h), static_cast<float>(h), static_cast<float>(-w),
                             static_cast<float>(w));
}

int eROMFont::PrintString(short x, short y, const char* text)
{
    // Other drawing may have replaced the texture since the last call, so the first sheet is bound
    // again even if it is the same one.
    s_pLastSheet = nullptr;
    if (s_pFontData == nullptr || text == nullptr) {
        return 0;
    }
    const OSFontHeader& font = *s_pFontData;
    int pen = 0;
    const int left = x * 16;
    int base = y * 16;
    for (const char* p = text; *p != 0;) {
        if (*p == '\n') {
            pen = 0;
            // The font size is the cell width times 16, so this moves down by the leading in
            // sixteenths. The pen restarts too, so the width returned is that of the last line.
            base -= font.leading * s_nFontSize / font.cellWidth;
            ++p;
            continue;
        }
        void* sheet = nullptr;
        std::int32_t s = 0;
        std::int32_t t = 0;
        std::int32_t advance = 0;
        const char* next = OSGetFontTexture(p, &sheet, &s, &t, &advance);
        if (sheet != s_pLastSheet) {
            s_pLastSheet = sheet;
            GXInitTexObj(&s_sheetObj, sheet, font.sheetWidth, font.sheetHeight,
                         static_cast<_GXTexFmt>(font.sheetFormat), GX_CLAMP, GX_CLAMP, GX_FALSE);
            GXLoadTexObj(&s_sheetObj, GX_TEXMAP0);
            Mtx scale = {{1.0f / font.sheetWidth, 0.0f, 0.0f, 0.0f},
                         {0.0f, 1.0f / font.sheetHeight, 0.0f, 0.0f},
                         {0.0f, 0.0f, 1.0f, 0.0f}};
            GXLoadTexMtxImm(scale, GX_TEXMTX0, GX_MTX2x4);
        }
        DrawFontChar(left + pen, base, s, t);
        pen += advance * 16;
        p = next > p ? next : p + 1;
    }
    return (pen + 15) / 16;
}

void eROMFont::DrawFontChar(int x, int y, int s, int t)
{
    if (s_pFontData == nullptr) {
        return;
    }
    const OSFontHeader& font = *s_pFontData;
    const int size = s_nFontSize;
    // Metrics become sixteenths: ascent 21 with cell width 24 and size 384 gives 336. The cell
    // reaches that far below y and the descent above it, so y lies near its top edge.
    const int ascent = font.ascent * size / font.cellWidth;
    const int descent = font.descent * size / font.cellWidth;
    GXBegin(GX_QUADS, GX_VTXFMT4, 4);
    GXPosition3s16(S16(x), 0, S16(y - ascent));
    GXTexCoord2s16(S16(s), S16(t + font.cellHeight));
    GXPosition3s16(S16(x + size), 0, S16(y - ascent));
    GXTexCoord2s16(S16(s + font.cellWidth), S16(t + font.cellHeight));
    GXPosition3s16(S16(x + size), 0, S16(y + descent));
    GXTexCoord2s16(S16(s + font.cellWidth), S16(t));
    GXPosition3s16(S16(x), 0, S16(y + descent));
    GXTexCoord2s16(S16(s), S16(t));
    GXEnd();
}
