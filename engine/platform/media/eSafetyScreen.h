#pragma once
// The health-and-safety screen shown once at start-up: two warning pages that alternate, then a third
// page, each a full-screen picture in the console's language, faded in and out over black and advanced by
// a press on the first remote or by time. It runs a frame loop of its own and keeps its pictures in the
// video layer's auxiliary memory, free at that time. The HOME menu is off while it runs. Main thread only.

#include "platform/gx/GX.h"

#include <cstdint>

class eTPLSource;

class eSafetyScreen
{
public:
    static constexpr int kFadeFrames = 15;
    // The first page holds until this total; the pages swap at the three totals after it and the warning
    // ends at the last.
    static constexpr int kHoldUntil = 60;
    static constexpr int kSwapTicks[3] = {165, 315, 465};
    static constexpr int kWarningEnd = 615;
    static constexpr int kZapperHold = 30;
    static constexpr int kZapperFrames = 450;
    static constexpr int kFinished = 10;
    // The file header, image-table entry and image header that precede a page's texels.
    static constexpr std::uint32_t kPageHeaderSize = 0x38;

    // The whole sequence; returns when it is over (at once when the first two pages cannot be loaded).
    static void Show();
    // Loads the first and second pages; false when either is missing, malformed, too large or short.
    static bool Initialize();
    // Loads the third page after the first two; false on the same failures, and while the pages have to
    // be loaded again.
    static bool LoadImageZapper();
    // Reads the input with no time passing, then takes one step of the sequence.
    static void AnimTick();
    static void DrawSetup();
    static void DrawWarning();
    static void DrawFade();

    // One page from any source of texture-file bytes of fileSize bytes into the auxiliary memory at the
    // first 32-byte boundary at or after offset. Out: the bytes of memory the page takes from that place,
    // and its size in pixels. False when the page is malformed or does not fit.
    static bool ReadPage(eTPLSource& source, std::uint32_t fileSize, std::uint32_t offset, void** texels,
                         std::uint32_t* size, int* width, int* height);
    // The same from a disc file.
    static bool LoadPage(const char* path, std::uint32_t offset, void** texels, std::uint32_t* size, int* width,
                         int* height);

    static int s_state;
    static int s_totalFrame;
    static int s_fadeFrame;
    // Opacity of the black overlay: 255 black, 0 clear.
    static std::uint8_t s_fadeAlpha;
    static int s_zapperFramesFixed;
    static bool s_bShowExtScreen;
    // Set when the pages must be read again (a disc error interrupted the screen).
    static bool s_bLoad;
    static void* s_pWarningTexData;
    static void* s_pWarningExtTexData;
    static void* s_pWarningZapperTexData;
    static int s_nWidth;
    static int s_nHeight;
    static std::uint32_t s_zapperDataOffset;
    static std::uint32_t s_finalDataOffset;
    static Mtx44 s_projection;
    static Mtx s_matrix;
    static GXTexObj s_warningTexObj;
    static GXTexObj s_warningExtTexObj;
    static GXTexObj s_warningZapperTexObj;
};
