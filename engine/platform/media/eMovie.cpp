/*
 * Plays a THP movie full screen, one decoded frame per Update. Open disables the HOME menu, finds
 * the file, and lays out the picture planes and the player's work area in a buffer borrowed from
 * the video layer. Update decodes, draws the planes through a YUV to RGB shader set-up, and swaps
 * them with a spare set. Close stops the player and gives the HOME menu back. The player's state
 * is static and shared by all objects, so one movie can be open at a time; a non-null buffer
 * pointer marks it as open.
 */
#include "engine/platform/media/eMovie.h"

#include "core/files/cFileSystem.h"
#include "core/system/cSaturate.h"
#include "core/text/cLanguage.h"
#include "core/text/cStr.h"
#include "engine/platform/audio/eAudio.h"
#include "engine/platform/media/eHomeButton.h"
#include "engine/render/video/eVideo.h"
#include "engine/render/video/eVideoPlatform.h"
#include "platform/gx/GX.h"
#include "platform/os/StandInRecord.h"

void (*eMovie::s_pDrawCallback)() = nullptr;
float eMovie::s_fVolume = 1.0f;
// Points into the video layer's copy buffer, so it is cleared on closing but not freed here.
unsigned char* eMovie::s_pMovieBuffer = nullptr;
THPVideoInfo eMovie::s_videoInfo{};
THPAudioInfo eMovie::s_audioInfo{};
// The spare planes: they trade places with the player's set after each drawn frame.
THPTextureSet eMovie::s_prevTextureSet{};

namespace {

// Rounds up to a multiple of 32: 33 becomes 64, and 64 stays 64.
std::uint64_t Round32(std::uint64_t n)
{
    return (n + 31) & ~std::uint64_t{31};
}

// One byte per pixel, multiplied in 64 bits so that large dimensions cannot wrap: 640 by 480 gives
// 307200.
std::uint64_t YSize()
{
    return Round32(std::uint64_t{eMovie::s_videoInfo.xSize} * eMovie::s_videoInfo.ySize);
}

// Each colour plane has half the width and half the height, a quarter of the bytes: 640 by 480
// gives 76800.
std::uint64_t UVSize()
{
    return Round32(std::uint64_t{eMovie::s_videoInfo.xSize} * eMovie::s_videoInfo.ySize / 4);
}

// Two cleared frames, used so that neither the game's last picture nor the movie's stays up across
// the change.
void BlankFrames()
{
    for (int i = 0; i < 2; ++i) {
        eVideo::PreFlip();
        eVideo::BeginFrame();
        eVideo::Clear(true, false, eVideo::s_nClearColor.GetColor(), 1.0f, nullptr);
        eVideo::EndFrame();
        eVideo::Flip();
    }
}

void PlaneTexture(GXTexObj* object, void* plane, std::uint32_t width, std::uint32_t height, _GXTexMapID map)
{
    // In the I8 format the one byte per texel appears in red, green, blue and alpha alike; the
    // shader stages rely on reading it both as colour and as alpha.
    GXInitTexObj(object, plane, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), GX_TF_I8,
                 GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(object, GX_LINEAR, GX_LINEAR, 0.0f, 0.0f, 0.0f, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(object, map);
}

} // namespace

bool eMovie::Initialize()
{
    // Noted for the tests of the start-up order.
    platform::RecordCall("eMovie::Initialize");
    return !platform::CallFails("eMovie::Initialize");
}

void eMovie::Uninitialize()
{
    platform::RecordCall("eMovie::Uninitialize");
}

eMovie::eMovie() : m_startTime(0), m_elapsed(0) {}

eMovie::~eMovie()
{
    // Harmless after an explicit Close, which leaves the buffer pointer null.
    Close();
}

void eMovie::SetDrawCallback(void (*callback)())
{
    s_pDrawCallback = callback;
}

bool eMovie::Open(const char* name)
{
    if (name == nullptr) {
        return false;
    }
    // Taken before anything that can fail. Either the fail path or Close must undo it exactly
    // once, or the HOME menu's disable count stays raised.
    eHomeButton::EnableHomeButton(false, true);
    const bool initialised = THPSimpleInit(1, eMovieReadCallback) != 0;
    // A failure undoes what was done, in reverse: the player closed and stopped, the HOME menu given back.
    auto fail = [initialised](bool opened) {
        if (opened) {
            THPSimpleClose();
        }
        if (initialised) {
            THPSimpleQuit();
        }
        s_pMovieBuffer = nullptr;
        eHomeButton::EnableHomeButton(true, true);
        return false;
    };

    cStr path;
    path.Set("Movies/%s.thp", name);
    // A movie common to all languages is tried first, then one in the folder of the current first
    // language.
    if (!THPSimpleOpen(path.c_str())) {
        path.Set("Movies/%s/%s.thp", cLanguage::GetLanguageShortName(cLanguage::s_languages[0]), name);
        if (!THPSimpleOpen(path.c_str())) {
            return fail(false);
        }
    }
    // YSize and UVSize read this record, so it must be filled before they are called.
    THPSimpleGetVideoInfo(&s_videoInfo);
    THPSimpleGetAudioInfo(&s_audioInfo);

    const std::uint64_t ySize = YSize();
    const std::uint64_t uvSize = UVSize();
    const std::uint64_t workSize = Round32(THPSimpleCalcNeedMemory());
    // The layout is Y, U, V, then work memory. At 640 by 480 the planes take 307200 + 2 * 76800 =
    // 460800 bytes, and the work area must fit in what remains.
    if (ySize + 2 * uvSize + workSize > eVideoPlatform::GetAuxiliaryMemorySize()) {
        return fail(true);
    }
    s_pMovieBuffer = static_cast<unsigned char*>(eVideoPlatform::s_pBufferCopy);
    if (s_pMovieBuffer == nullptr) {
        return fail(true);
    }
    // The player's own memory starts right after the three planes.
    THPSimpleSetBuffer(s_pMovieBuffer + ySize + 2 * uvSize);
    if (!THPSimplePreLoad(0)) {
        return fail(true);
    }
    THPSimpleAudioStart();
    // Full volume is 127, scaled by the master and the movie volume: 1.0 and 0.5 give 63.5 before
    // the conversion to an integer.
    const float volume = 127.0f * eAudio::s_fMasterVolume * s_fVolume;
    THPSimpleSetVolume(cSaturateCast<std::int32_t>(volume), 0);
    s_prevTextureSet.ytexture = s_pMovieBuffer;
    s_prevTextureSet.utexture = s_pMovieBuffer + ySize;
    s_prevTextureSet.vtexture = s_pMovieBuffer + ySize + uvSize;
    // No frame is in the spare planes yet; Update treats -1 in the player's set in the same way.
    s_prevTextureSet.frameNumber = -1;
    BlankFrames();
    return true;
}

// Returns true while more frames follow. False covers no open movie, a decode that did not
// succeed, no frame ready, and the last frame.
bool eMovie::Update(cTimeValue* delta)
{
    if (s_pMovieBuffer == nullptr || THPSimpleDecode(0) != 0) {
        return false;
    }
    THPTextureSet* set = THPSimpleGetTextureSet();
    if (set == nullptr || set->frameNumber == -1) {
        return false;
    }
    eVideo::BeginFrame();
    SetMovieRenderState(set, static_cast<int>(s_videoInfo.xSize), static_cast<int>(s_videoInfo.ySize));
    int width = 0;
    int height = 0;
    eVideoPlatform::GetFrameBufferWidthHeight(&width, &height);
    // The quad spans the whole frame buffer around its centre, so the picture is stretched to fill
    // it whatever the movie's size.
    const auto halfW = static_cast<std::int16_t>(width / 2);
    const auto halfH = static_cast<std::int16_t>(height / 2);
    GXBegin(GX_QUADS, GX_VTXFMT5, 4);
    GXPosition3s16(static_cast<std::int16_t>(-halfW), 0, halfH);
    GXTexCoord2s16(0, 0);
    GXPosition3s16(halfW, 0, halfH);
    GXTexCoord2s16(1, 0);
    GXPosition3s16(halfW, 0, static_cast<std::int16_t>(-halfH));
    GXTexCoord2s16(1, 1);
    GXPosition3s16(static_cast<std::int16_t>(-halfW), 0, static_cast<std::int16_t>(-halfH));
    GXTexCoord2s16(0, 1);
    GXEnd();
    // Done before the callback, so that the callback draws over the picture with the engine's
    // normal state.
    RestoreMovieRenderState();
    if (s_pDrawCallback != nullptr) {
        s_pDrawCallback();
    }
    eVideo::EndFrame();
    eVideo::Flip();

    // The player decodes the next frame into the planes that are not on screen.
    std::swap(set->ytexture, s_prevTextureSet.ytexture);
    std::swap(set->utexture, s_prevTextureSet.utexture);
    std::swap(set->vtexture, s_prevTextureSet.vtexture);
    s_prevTextureSet.frameNumber = set->frameNumber;

    // Frame numbers start at 0: of 100 frames, number 99 is the last. It has been shown by now,
    // but delta is left unwritten.
    if (set->frameNumber >= THPSimpleGetTotalFrame() - 1) {
        return false;
    }
    if (delta != nullptr) {
        const OSTime now = OSGetTime();
        // Zero means the clock has not started, so the first timed frame measures a total of 0.
        if (m_startTime == 0) {
            m_startTime = now;
        }
        const float seconds = static_cast<float>(now - m_startTime) / static_cast<float>(OS_TIMER_CLOCK);
        // Each step is the difference of two totals counted from the start, so rounding does not
        // build up over the movie.
        const cTimeValue total(cSaturateCast<int>(seconds * static_cast<float>(cTimeValue::TICKS_PER_SECOND)));
        *delta = total - m_elapsed;
        m_elapsed = total;
    }
    return true;
}

void eMovie::Close()
{
    if (s_pMovieBuffer == nullptr) {
        return;
    }
    // Audio and loading stop before the file is closed, and the player is shut down last.
    THPSimpleAudioStop();
    THPSimpleLoadStop();
    THPSimpleClose();
    THPSimpleQuit();
    s_pMovieBuffer = nullptr;
    BlankFrames();
    eHomeButton::EnableHomeButton(true, true);
}

void SetMovieRenderState(THPTextureSet* set, int width, int height)
{
    // Paired with RestoreState in RestoreMovieRenderState, so the two functions must be called as
    // a pair around the drawing.
    eVideoPlatform::SaveState();
    int bufferWidth = 0;
    int bufferHeight = 0;
    eVideoPlatform::GetFrameBufferWidthHeight(&bufferWidth, &bufferHeight);
    eVideo::SetViewport(nullptr);
    eVideoPlatform::SetOrtho(static_cast<float>(-bufferHeight / 2), static_cast<float>(bufferHeight / 2),
                             static_cast<float>(-bufferWidth / 2), static_cast<float>(bufferWidth / 2));

    eVideoPlatform::SetTextures(nullptr, nullptr, nullptr, nullptr);
    eVideoPlatform::SetCullMode(GX_CULL_NONE, false);
    eVideoPlatform::SetZMode(false, false, GX_ALWAYS);
    eVideoPlatform::SetAlphaRef(false, 0);
    eVideoPlatform::EnableLighting(false);
    eVideoPlatform::SetAlphaBlendEnable(true);
    eVideoPlatform::SetBlendMode(static_cast<eMaterial::eBlendMode>(-1));
    // Factors one and zero make the picture replace what was there.
    GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
    eVideoPlatform::EnableAlphaWrite(false);
    eVideoPlatform::EnableColorWrite(true);
    eVideo::SetFogInfo(nullptr);

    GXSetNumChans(0);
    // Both sets come from the same vertex coordinates: the first samples Y, the second U and V.
    GXSetNumTexGens(2);
    GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
    GXSetTexCoordGen2(GX_TEXCOORD1, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
    // The decoder writes new pictures into reused memory, so texels cached from an earlier frame
    // must be dropped.
    GXInvalidateTexAll();
    eVideoPlatform::SetVertexFormat(eVideoPlatform::kVertexFormatScreenInt);

    // YUV to RGB: the U and V planes' offsets and scales come in through the constants, Y is added last.
    GXSetTevColorS10(GX_TEVREG0, GXColorS10{-90, 0, -114, 135});
    GXSetTevKColor(GX_KCOLOR0, GXColor{0, 0, 226, 88});
    GXSetTevKColor(GX_KCOLOR1, GXColor{179, 0, 0, 182});
    GXSetTevKColor(GX_KCOLOR2, GXColor{255, 0, 255, 128});
    GXSetNumTevStages(4);

    // Stage 0 reads U. Blue becomes -114 + U * 226 / 255, while red and green keep their register
    // offsets.
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD1, GX_TEXMAP1, GX_COLOR_NULL);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_KONST, GX_CC_C0);
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_FALSE, GX_TEVPREV);
    // Green is built up in the alpha channel, here as 135 - U * 88 / 255. Clamping is off because
    // partial sums may be negative.
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_TEXA, GX_CA_KONST, GX_CA_A0);
    GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_SUB, GX_TB_ZERO, GX_CS_SCALE_1, GX_FALSE, GX_TEVPREV);
    GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K0);
    GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_K0_A);

    GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD1, GX_TEXMAP2, GX_COLOR_NULL);
    // Stage 1 adds V * 179 / 255 to red, then doubles the colour. This lets an 8-bit constant
    // reach a factor of about 1.4 for red and 1.77 for blue.
    GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_TEXC, GX_CC_KONST, GX_CC_CPREV);
    GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, GX_FALSE, GX_TEVPREV);
    GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_TEXA, GX_CA_KONST, GX_CA_APREV);
    // Takes V * 182 / 255 off the green sum. With U and V both at 128 the sum is near 0, which
    // leaves a pure grey.
    GXSetTevAlphaOp(GX_TEVSTAGE1, GX_TEV_SUB, GX_TB_ZERO, GX_CS_SCALE_1, GX_FALSE, GX_TEVPREV);
    GXSetTevKColorSel(GX_TEVSTAGE1, GX_TEV_KCSEL_K1);
    GXSetTevKAlphaSel(GX_TEVSTAGE1, GX_TEV_KASEL_K1_A);

    // Stage 2 adds Y to the colour and to the green sum in alpha; the results are clamped only now
    // that they are complete.
    GXSetTevOrder(GX_TEVSTAGE2, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    GXSetTevColorIn(GX_TEVSTAGE2, GX_CC_ZERO, GX_CC_TEXC, GX_CC_ONE, GX_CC_CPREV);
    GXSetTevColorOp(GX_TEVSTAGE2, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaIn(GX_TEVSTAGE2, GX_CA_TEXA, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
    GXSetTevAlphaOp(GX_TEVSTAGE2, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);

    GXSetTevOrder(GX_TEVSTAGE3, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
    // Stage 3 merges the two: the constant's 255 in red and blue picks the colour result, and its
    // 0 in green picks the alpha result.
    GXSetTevColorIn(GX_TEVSTAGE3, GX_CC_APREV, GX_CC_CPREV, GX_CC_KONST, GX_CC_ZERO);
    GXSetTevColorOp(GX_TEVSTAGE3, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaIn(GX_TEVSTAGE3, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO);
    GXSetTevAlphaOp(GX_TEVSTAGE3, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevKColorSel(GX_TEVSTAGE3, GX_TEV_KCSEL_K2);

    for (int stage = 0; stage < 4; ++stage) {
        GXSetTevSwapMode(static_cast<_GXTevStageID>(stage), GX_TEV_SWAP0, GX_TEV_SWAP0);
    }

    static GXTexObj s_planes[3];
    const auto w = static_cast<std::uint32_t>(width);
    const auto h = static_cast<std::uint32_t>(height);
    PlaneTexture(&s_planes[0], set->ytexture, w, h, GX_TEXMAP0);
    // U and V are bound at half size, 320 by 240 for a 640 by 480 movie, and linear filtering
    // spreads them over the full picture.
    PlaneTexture(&s_planes[1], set->utexture, w / 2, h / 2, GX_TEXMAP1);
    PlaneTexture(&s_planes[2], set->vtexture, w / 2, h / 2, GX_TEXMAP2);
}

void RestoreMovieRenderState()
{
    GXSetNumChans(1);
    eVideoPlatform::RestoreState();
    // The colour register, the constants and the four stages were set directly through GX, so they
    // are put back to neutral values one by one here.
    GXSetTevColor(GX_TEVREG0, GXColor{0, 0, 0, 0});
    for (_GXTevKColorID id : {GX_KCOLOR0, GX_KCOLOR1, GX_KCOLOR2}) {
        GXSetTevKColor(id, GXColor{255, 255, 255, 255});
    }
    for (int i = 0; i < 4; ++i) {
        const auto stage = static_cast<_GXTevStageID>(i);
        GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO);
        GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO);
        GXSetTevColorOp(stage, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_FALSE, GX_TEVPREV);
        GXSetTevAlphaOp(stage, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_FALSE, GX_TEVPREV);
        GXSetTevOrder(stage, GX_TEXCOORD0, GX_TEXMAP_NULL, GX_COLOR_NULL);
    }
}

// Handed to the player by Open, so disc trouble during a movie is reported through the file
// system's usual path.
void eMovieReadCallback()
{
    cFileSystem::ReportFileStatus();
}
