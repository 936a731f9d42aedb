/*
 * Runs the start-up warning sequence: two alternating warning pages, then a third page, with fades
 * through black between them. Show loads the first two pages, then loops until the state is
 * kFinished, drawing a frame from the shared state, flipping it and letting AnimTick advance the
 * state by one step. The third page is loaded inside AnimTick at the end of the first fade. Pages
 * lie one after another in the video layer's auxiliary memory, and s_finalDataOffset marks where
 * they end, which eROMFont uses to place its font behind them.
 */
#include "engine/platform/media/eSafetyScreen.h"

#include "core/files/cFileSystem.h"
#include "core/system/cUpdateOS.h"
#include "core/text/cLanguage.h"
#include "core/text/cStr.h"
#include "engine/platform/input/eInput.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/media/eHomeButton.h"
#include "engine/platform/media/eTPLImage.h"
#include "engine/render/video/eVideo.h"
#include "engine/render/video/eVideoPlatform.h"
#include "platform/gx/MTX.h"
#include "platform/os/OS.h"
#include "platform/os/OSCache.h"
#include "platform/os/StandInRecord.h"
#include "platform/settings/SC.h"

#include <algorithm>

// 0 fades the first page in, 1 holds it, 2 waits for a press, a swap or the time limit, 3 swaps
// the pictures, 4 fades out and 5 is one black frame. 6 to 9 fade in, hold, wait and fade out for
// the zapper page.
int eSafetyScreen::s_state = 0;
int eSafetyScreen::s_totalFrame = 0;
// Counts the frames of the running fade, and in state 7 those of the hold, so it must be back at 0
// before either starts.
int eSafetyScreen::s_fadeFrame = 0;
// Opacity of the black quad over the page: 255 is all black, 0 leaves the page clear.
std::uint8_t eSafetyScreen::s_fadeAlpha = 255;
int eSafetyScreen::s_zapperFramesFixed = 0;
bool eSafetyScreen::s_bShowExtScreen = false;
// True until Show first tries to load the pages; LoadImageZapper refuses while it is set, since
// its offset is not known before then.
bool eSafetyScreen::s_bLoad = true;
void* eSafetyScreen::s_pWarningTexData = nullptr;
void* eSafetyScreen::s_pWarningExtTexData = nullptr;
void* eSafetyScreen::s_pWarningZapperTexData = nullptr;
int eSafetyScreen::s_nWidth = 0;
int eSafetyScreen::s_nHeight = 0;
std::uint32_t eSafetyScreen::s_zapperDataOffset = 0;
std::uint32_t eSafetyScreen::s_finalDataOffset = 0;
Mtx44 eSafetyScreen::s_projection = {};
Mtx eSafetyScreen::s_matrix = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};
GXTexObj eSafetyScreen::s_warningTexObj{};
GXTexObj eSafetyScreen::s_warningExtTexObj{};
GXTexObj eSafetyScreen::s_warningZapperTexObj{};

namespace {

// The format the pages are drawn with; the engine's own formats use slots 0 to 5.
constexpr _GXVtxFmt kVertexFormat = GX_VTXFMT7;

// Rounds up to the 32-byte alignment that texture data needs: 33 becomes 64, and 64 stays.
std::uint64_t Round32(std::uint64_t n)
{
    return (n + 31) & ~std::uint64_t{31};
}

void PagePath(cStr* path, const char* stem)
{
    path->Set("Warning/%s_%sEU.tpl", stem, cLanguage::GetLanguageShortName(cLanguage::GetSystemLanguage()));
}

bool Pressed()
{
    return eInputJoystick::s_state[0].m_buttons[eInputJoystick::kAnyButton].m_pressed;
}

bool IsSwapTick(int total)
{
    // Ticks must match exactly, so one that passes while another state is running is missed and
    // not made up later.
    for (int tick : eSafetyScreen::kSwapTicks) {
        if (total == tick) {
            return true;
        }
    }
    return false;
}

// The full-screen quad, top-left first, clockwise; with colour when alpha is not negative.
void PageQuad(int alpha)
{
    const auto w = static_cast<float>(eSafetyScreen::s_nWidth);
    const auto h = static_cast<float>(eSafetyScreen::s_nHeight);
    // Each row is x, y, s, t. DrawSetup's projection has y growing downwards, so (0, 0) is the top
    // left.
    const float corners[4][4] = {{0, 0, 0, 0}, {w, 0, 1, 0}, {w, h, 1, 1}, {0, h, 0, 1}};
    GXBegin(GX_QUADS, kVertexFormat, 4);
    for (const auto& c : corners) {
        GXPosition3f32(c[0], c[1], 0.0f);
        // What follows each position must match the vertex description the caller has set: colour
        // for DrawFade, texture coordinates for DrawWarning.
        if (alpha >= 0) {
            GXColor4u8(0, 0, 0, static_cast<std::uint8_t>(alpha));
        } else {
            GXTexCoord2f32(c[2], c[3]);
        }
    }
    GXEnd();
}

} // namespace

bool eSafetyScreen::ReadPage(eTPLSource& source, std::uint32_t fileSize, std::uint32_t offset, void** texels,
                             std::uint32_t* size, int* width, int* height)
{
    // A page has its headers in front of its texels: a file shorter than them is no page.
    if (fileSize < kPageHeaderSize) {
        return false;
    }
    eTPL::ImageHeader image{};
    if (!eTPLImage::ReadHeader(source, &image)) {
        return false;
    }
    const std::uint64_t texelSize = eTPLImage::TexelSize(image);
    // The page keeps the place its file size gives it, and never less than its texels need.
    const std::uint64_t place = std::max<std::uint64_t>(fileSize - kPageHeaderSize, texelSize);
    // Sums stay in 64 bits, so a huge file size or offset fails the room check below and does not
    // wrap past it.
    const std::uint64_t start = Round32(offset);
    auto* buffer = static_cast<unsigned char*>(eVideoPlatform::s_pBufferCopy);
    if (texelSize == 0 || buffer == nullptr || start + place > eVideoPlatform::GetAuxiliaryMemorySize()) {
        return false;
    }
    // Only the texels are read, and only from inside the file.
    unsigned char* dest = buffer + start;
    if (!source.Read(image.dataOffset, dest, static_cast<std::uint32_t>(texelSize))) {
        return false;
    }
    // The graphics processor reads main memory and not the CPU's cache, so the texels must be
    // written back before they are drawn. The size set below includes the alignment gap, making
    // offset + size the end of the page: offset 100 with a place of 1000 starts at 128 and gives
    // 1028.
    DCStoreRangeNoSync(dest, static_cast<std::uint32_t>(texelSize));
    *texels = dest;
    *size = static_cast<std::uint32_t>(start + place - offset);
    *width = image.width;
    *height = image.height;
    return true;
}

bool eSafetyScreen::LoadPage(const char* path, std::uint32_t offset, void** texels, std::uint32_t* size, int* width,
                             int* height)
{
    cFileHandle* file = cFileSystem::Open(path);
    if (file == nullptr) {
        return false;
    }
    eTPLFileSource source(file);
    const bool ok = ReadPage(source, source.GetSize(), offset, texels, size, width, height);
    // Closed whether or not the page could be read; the texels already lie in the auxiliary
    // memory.
    cFileSystem::Close(file);
    return ok;
}

bool eSafetyScreen::Initialize()
{
    cStr path;
    PagePath(&path, "warning");
    void* first = nullptr;
    std::uint32_t firstSize = 0;
    int width = 0;
    int height = 0;
    if (!LoadPage(path.c_str(), 0, &first, &firstSize, &width, &height)) {
        return false;
    }
    PagePath(&path, "warningExt");
    void* second = nullptr;
    std::uint32_t secondSize = 0;
    if (!LoadPage(path.c_str(), firstSize, &second, &secondSize, &width, &height)) {
        return false;
    }
    // The shared fields change only once both pages are in, so a failure leaves the page pointers
    // as they were.
    s_pWarningTexData = first;
    s_pWarningExtTexData = second;
    s_pWarningZapperTexData = nullptr;
    s_nWidth = width;
    s_nHeight = height;
    // Each size counts from the offset it was loaded at, so the sum is the end of the second page.
    // Two places of 1000 bytes: the first ends at 1000, the second starts at 1024 with size 1024,
    // and the sum is 2024.
    s_zapperDataOffset = firstSize + secondSize;
    s_finalDataOffset = s_zapperDataOffset;
    return true;
}

bool eSafetyScreen::LoadImageZapper()
{
    if (s_bLoad) {
        return false;
    }
    cStr path;
    PagePath(&path, "zapper");
    void* texels = nullptr;
    std::uint32_t size = 0;
    int width = 0;
    int height = 0;
    if (!LoadPage(path.c_str(), s_zapperDataOffset, &texels, &size, &width, &height)) {
        return false;
    }
    // The page is drawn at the size of the first two: a smaller one would be read past its own place.
    if (width != s_nWidth || height != s_nHeight) {
        return false;
    }
    // Recorded only after every check, so a rejected page leaves s_finalDataOffset at the end of
    // the second page.
    s_pWarningZapperTexData = texels;
    s_finalDataOffset = s_zapperDataOffset + size;
    return true;
}

void eSafetyScreen::AnimTick()
{
    // Refreshes the buttons before Pressed looks at them in this tick.
    eInput::Update(0, true, true);
    ++s_totalFrame;
    switch (s_state) {
    case 0:
    case 6:
        ++s_fadeFrame;
        // Fading in, the black thins out: with 20 fade frames, frame 5 gives 15 * 255 / 20 = 191,
        // and the last frame gives 0.
        s_fadeAlpha = static_cast<std::uint8_t>((kFadeFrames - s_fadeFrame) * 255 / kFadeFrames);
        if (s_fadeFrame == kFadeFrames) {
            if (s_state == 6) {
                s_state = 7;
                s_fadeFrame = 0;
                break;
            }
            const OSTime start = OSGetTime();
            if (!LoadImageZapper()) {
                // Without its last page the sequence cannot go on: it ends here.
                s_state = kFinished;
                break;
            }
            // The load above blocks the loop, so a 900 ms load adds 30 frames to s_totalFrame and
            // shortens the hold in state 1.
            s_state = 1;
            s_fadeFrame = 0;
            // The load's time counts as frames shown, at 30 ms a frame.
            s_totalFrame += static_cast<int>(OSTicksToMilliseconds(OSGetTime() - start) / 30);
        }
        break;
    case 1:
        // A press is not looked at before this point, so the warning stays up for a minimum time.
        if (s_totalFrame >= kHoldUntil) {
            s_state = 2;
        }
        break;
    case 2:
        // A swap tick wins over a press made on it.
        if (IsSwapTick(s_totalFrame)) {
            s_state = 3;
        } else if (Pressed() || s_totalFrame >= kWarningEnd) {
            s_state = 4;
        }
        break;
    case 3:
        s_bShowExtScreen = !s_bShowExtScreen;
        s_state = 2;
        break;
    case 4:
    case 9:
        ++s_fadeFrame;
        // The reverse of the fade-in: with 20 fade frames, frame 5 gives 63 and the last gives
        // 255, which state 5 then shows as full black.
        s_fadeAlpha = static_cast<std::uint8_t>(s_fadeFrame * 255 / kFadeFrames);
        if (s_fadeFrame == kFadeFrames) {
            if (s_state == 9) {
                s_state = kFinished;
                s_fadeFrame = 0;
            } else {
                s_state = 5;
            }
        }
        break;
    case 5:
        // The alpha stays at 255 into state 6, so the change to the zapper page happens under full
        // black.
        s_fadeFrame = 0;
        s_fadeAlpha = 255;
        s_state = 6;
        break;
    case 7:
        ++s_fadeFrame;
        // Runs through states 7 and 8, so the kZapperFrames limit includes the hold, during which
        // presses are ignored.
        ++s_zapperFramesFixed;
        if (s_fadeFrame == kZapperHold) {
            s_state = 8;
        }
        break;
    case 8:
        ++s_zapperFramesFixed;
        if (Pressed() || s_zapperFramesFixed >= kZapperFrames) {
            s_state = 9;
            s_fadeFrame = 0;
        }
        break;
    default:
        break;
    }
}

void eSafetyScreen::Show()
{
    // Noted for the tests of the start-up order.
    platform::RecordCall("eSafetyScreen::Show");
    const eColor white(0xFFFFFFFFu);
    eVideo::SetClearColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    eVideo::BeginFrame();
    eVideoPlatform::ClearViewport(true, false, white);
    eVideo::EndFrame();
    eVideo::Flip();

    eHomeButton::EnableHomeButton(false, false);
    // The flag is cleared before the attempt, so this runs once and a failed load is not retried
    // by a later Show, which stops at the null pointers below.
    while (s_bLoad) {
        s_bLoad = false;
        if (!Initialize()) {
            eHomeButton::EnableHomeButton(true, true);
            return;
        }
    }
    // Nothing loaded (the pages were never read): nothing to show.
    if (s_pWarningTexData == nullptr || s_pWarningExtTexData == nullptr) {
        eHomeButton::EnableHomeButton(true, true);
        return;
    }
    s_state = 0;
    s_totalFrame = 0;
    s_fadeFrame = 0;
    s_fadeAlpha = 255;
    s_zapperFramesFixed = 0;
    s_bShowExtScreen = false;

    // Each pass draws first and ticks afterwards, so the first frame is state 0 under full black,
    // and kFinished itself is not drawn.
    while (s_state != kFinished) {
        cUpdateOS();
        eVideo::BeginFrame();
        DrawSetup();
        DrawWarning();
        if (s_state == 0 || s_state == 4 || s_state == 5 || s_state == 6 || s_state == 9) {
            DrawFade();
        }
        eVideo::EndFrame();
        eVideo::Flip();
        AnimTick();
    }

    // The pages set the graphics processor up directly, so the engine's own state and vertex
    // formats have to be put back before it draws again.
    eVideoPlatform::ResetState();
    eVideoPlatform::ConfigureVertexFormats();
    eVideo::Flush();
    eVideoPlatform::ConfigureVertexFormats();
    eHomeButton::EnableHomeButton(true, true);
    eVideo::Flush();
    eVideoPlatform::ConfigureVertexFormats();
    // Gives the pages' memory up: the ROM font may start at the beginning of the buffer again.
    s_finalDataOffset = 0;
}

void eSafetyScreen::DrawSetup()
{
    int width = 0;
    int height = 0;
    eVideoPlatform::GetFrameBufferWidthHeight(&width, &height);
    GXSetViewport(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, 1.0f);
    const auto w = static_cast<float>(s_nWidth);
    const auto h = static_cast<float>(s_nHeight);
    // On 16:9 the 4:3 picture keeps its shape in the middle of the wider screen.
    const bool wide = SCGetAspectRatio() == SC_ASPECT_RATIO_16x9;
    const float left = wide ? -112.0f : 0.0f;
    // For a page 672 wide the view is 672 / 0.75 = 896 units, from -112 to 784, which leaves 112
    // on each side. The fixed 112 centres that width only.
    const float right = wide ? w / 0.75f - 112.0f : w;
    C_MTXOrtho(s_projection, 0.0f, h, left, right, -100.0f, 100.0f);
    GXSetProjection(s_projection, GX_ORTHOGRAPHIC);
    // The same identity matrix serves positions and texture coordinates, so the quad is placed in
    // page pixels and its 0 to 1 coordinates pass unchanged.
    GXLoadPosMtxImm(s_matrix, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    GXLoadTexMtxImm(s_matrix, GX_TEXMTX0, GX_MTX2x4);
    const GXColor colour{255, 255, 255, 0};
    GXSetChanMatColor(GX_COLOR0A0, colour);
    GXSetTevColor(GX_TEVREG1, colour);
    GXSetTevColor(GX_TEVREG2, colour);
}

void eSafetyScreen::DrawWarning()
{
    GXTexObj* object = &s_warningTexObj;
    void* texels = s_pWarningTexData;
    // From state 6 on the zapper page is drawn, whichever of the first two was showing.
    if (s_state >= 6) {
        object = &s_warningZapperTexObj;
        texels = s_pWarningZapperTexData;
    } else if (s_bShowExtScreen) {
        object = &s_warningExtTexObj;
        texels = s_pWarningExtTexData;
    }
    if (texels == nullptr) {
        return;
    }
    GXInitTexObj(object, texels, static_cast<std::uint16_t>(s_nWidth), static_cast<std::uint16_t>(s_nHeight),
                 GX_TF_RGB5A3, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXLoadTexObj(object, GX_TEXMAP0);
    GXSetNumChans(0);
    GXSetNumTexGens(1);
    GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX0, GX_FALSE, GX_PTIDENTITY);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
    // One and zero make the page replace what is in the frame buffer, whatever alpha its RGB5A3
    // texels carry.
    GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(kVertexFormat, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(kVertexFormat, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    PageQuad(-1);
}

void eSafetyScreen::DrawFade()
{
    // Uses the projection and matrices from DrawSetup and must come after DrawWarning, as it
    // darkens what is already drawn.
    GXSetNumTexGens(0);
    GXSetNumChans(1);
    // Lighting is off and the colour comes from the vertices, so PageQuad's black and alpha reach
    // the blender unchanged.
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    // The quad is black, so each pixel keeps (255 - alpha) / 255 of its brightness: alpha 191
    // leaves about a quarter.
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(kVertexFormat, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(kVertexFormat, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    PageQuad(s_fadeAlpha);
}
