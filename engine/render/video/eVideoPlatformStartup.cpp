// The video device's start-up (television mode, frame buffers, command FIFOs) and shut-down.

#include "core/containers/cRing.h"
#include "engine/render/video/eVideoPlatform.h"

#include "core/memory/cMemPool.h"
#include "engine/render/video/eIVideoRegisterInit.h"
#include "engine/render/video/eVideo.h"
#include "platform/settings/SC.h"
#include "platform/vi/VI.h"

#include <cstring>

namespace {

void* Alloc(unsigned int size)
{
    return eVideoPlatform::GetPool()->GetAllocator()->Malloc(size, 32, "eVideoPlatform.cpp", __LINE__);
}

// Frees through the pool that owns the address, and clears the pointer.
template <typename T> void Release(T*& p)
{
    if (p == nullptr) {
        return;
    }
    if (cMemPool* pool = cMemPool::GetPoolFromPtr(p)) {
        pool->GetAllocator()->Free(p);
    } else {
        cPlatformFree(p, false);
    }
    p = nullptr;
}

void FreeBuffers()
{
    // The graphics processor must not go on writing into FIFO objects whose memory goes back.
    if (eVideoPlatform::s_pFifoObjA != nullptr || eVideoPlatform::s_pFifoObjB != nullptr) {
        GXSetCPUFifo(nullptr);
        GXSetGPFifo(nullptr);
    }
    Release(eVideoPlatform::s_pFifoA);
    Release(eVideoPlatform::s_pFifoB);
    Release(eVideoPlatform::s_pFifoObjA);
    Release(eVideoPlatform::s_pFifoObjB);
    Release(eVideoPlatform::s_pBuffer[0]);
    Release(eVideoPlatform::s_pBuffer[1]);
    // The stencil texture lies inside the copy block: it is no allocation of its own.
    eVideoPlatform::s_pStencil = nullptr;
    Release(eVideoPlatform::s_pBufferCopy);
}

// One cleared frame of the start-up and mode-switch sequences.
void ClearedFrame()
{
    eVideo::BeginFrame();
    eVideo::Clear(true, false, eVideo::s_nClearColor.GetColor(), 1.0f, nullptr);
    eVideo::EndFrame();
    eVideo::Flip();
}

// Chooses and configures the television mode and allocates the display buffers; false when they cannot be
// allocated.
bool ChooseVideoMode()
{
    bool switched = false;
    if (SCGetProgressiveMode() != 0 && VIGetDTVStatus() != 0) {
        eVideoPlatform::s_pRenderMode = &GXEurgb60Hz480Prog;
        eVideoPlatform::s_bPal60 = true;
        if (VIGetScanMode() != VI_PROGRESSIVE) {
            VISetBlack(GX_TRUE);
            VIFlush();
            switched = true;
        }
    } else if (SCGetEuRgb60Mode() != 0 && VIGetTvFormat() == VI_EURGB60) {
        eVideoPlatform::s_pRenderMode = &GXEurgb60Hz480IntDf;
        eVideoPlatform::s_bPal60 = true;
    } else {
        eVideoPlatform::s_pRenderMode = &GXPal528IntDf;
        eVideoPlatform::s_bPal60 = false;
    }

    GXRenderModeObj& mode = *eVideoPlatform::s_pRenderMode;
    mode.fbWidth = 640;
    mode.viWidth = eVideo::IsWidescreen() ? 710 : 640;
    if (eVideoPlatform::s_bPal60) {
        mode.efbHeight = mode.xfbHeight = mode.viHeight = 456;
        mode.viYOrigin = 12;
    } else {
        mode.efbHeight = 528;
        mode.xfbHeight = mode.viHeight = 542;
        mode.viYOrigin = 16;
    }
    mode.viXOrigin = static_cast<std::uint16_t>((720 - mode.viWidth) / 2);

    eVideoPlatform::s_nBufferWidth = mode.fbWidth;
    eVideoPlatform::s_nBufferHeight = mode.efbHeight;
    VIConfigure(&mode);
    VIFlush();
    VIWaitForRetrace();
    VIWaitForRetrace();

    eVideoPlatform::SetCopyFilterNormal();
    const float yScale = GXGetYScaleFactor(mode.efbHeight, mode.xfbHeight);
    GXSetDispCopyYScale(yScale);
    const std::uint16_t lines = GXGetNumXfbLines(mode.efbHeight, yScale);

    const std::uint16_t width = static_cast<std::uint16_t>(eVideoPlatform::s_nBufferWidth);
    GXSetScissor(0, 0, width, mode.efbHeight);
    GXSetDispCopySrc(0, 0, width, mode.efbHeight);
    GXSetDispCopyDst(width, lines);
    GXSetDispCopyGamma(GX_GM_1_0);
    eVideoPlatform::SetPixelFormatAndFieldMode();

    const unsigned int bufferSize = ((eVideoPlatform::s_nBufferWidth + 15u) & ~15u) * lines * 2u;
    eVideoPlatform::s_pBuffer[0] = Alloc(bufferSize);
    eVideoPlatform::s_pBuffer[1] = Alloc(bufferSize);
    eVideoPlatform::s_pBufferCopy = Alloc(eVideoPlatform::kBufferCopySize);
    if (eVideoPlatform::s_pBuffer[0] == nullptr || eVideoPlatform::s_pBuffer[1] == nullptr ||
        eVideoPlatform::s_pBufferCopy == nullptr) {
        return false;
    }
    VISetNextFrameBuffer(eVideoPlatform::s_pBuffer[eVideoPlatform::s_nCurBuffer]);
    eVideoPlatform::s_pStencil =
        static_cast<unsigned char*>(eVideoPlatform::s_pBufferCopy) + eVideoPlatform::kCopyTextureSize;
    std::memset(eVideoPlatform::s_pBuffer[0], 0, bufferSize);
    std::memset(eVideoPlatform::s_pBuffer[1], 0, bufferSize);
    std::memset(eVideoPlatform::s_pBufferCopy, 0, eVideoPlatform::kCopyTextureSize);
    std::memset(eVideoPlatform::s_pStencil, 0, eVideoPlatform::kStencilSize);

    GXInitTexObj(&eVideoPlatform::s_bufferCopyTexObj, eVideoPlatform::s_pBufferCopy, 640, mode.efbHeight, GX_TF_RGBA8,
                 GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&eVideoPlatform::s_bufferCopyTexObj, GX_NEAR, GX_NEAR, 0.0f, 0.0f, 0.0f, GX_FALSE, GX_FALSE,
                    GX_ANISO_1);
    GXInitTexObj(&eVideoPlatform::s_stencilTexObj, eVideoPlatform::s_pStencil, 640, mode.efbHeight, GX_TF_RGB565,
                 GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&eVideoPlatform::s_stencilTexObj, GX_LINEAR, GX_LINEAR, 0.0f, 0.0f, 0.0f, GX_FALSE, GX_FALSE,
                    GX_ANISO_1);

    VIFlush();
    VIWaitForRetrace();
    VIWaitForRetrace();
    if (switched) {
        // The television resynchronises to the new scan mode behind a black screen.
        for (int i = 0; i < 100; ++i) {
            eVideo::BeginFrame();
            eVideo::Clear(true, false, 0, 1.0f, nullptr);
            eVideo::EndFrame();
            eVideo::Flip();
        }
        VISetBlack(GX_FALSE);
        VIFlush();
    }
    return true;
}

} // namespace

bool eVideoPlatform::Preinitialize()
{
    eVideo::s_nClearColor = eColor(0);
    // A device started again (after Uninitialize) begins like a fresh one.
    s_nCurBuffer = 0;
    s_bFrameDrawn = false;
    s_pFifoA = Alloc(kFifoSize);
    s_pFifoB = Alloc(kFifoSize);
    if (s_pFifoA == nullptr || s_pFifoB == nullptr) {
        FreeBuffers();
        return false;
    }

    GXInit(s_pFifoA, kFifoSize);
    VIInit();
    VIEnableDimming(GX_TRUE);
    GXDrawDone();
    if (!ChooseVideoMode()) {
        FreeBuffers();
        return false;
    }
    GXDrawDone();

    s_pFifoObjA = static_cast<GXFifoObj*>(Alloc(kFifoObjSize));
    s_pFifoObjB = static_cast<GXFifoObj*>(Alloc(kFifoObjSize));
    if (s_pFifoObjA == nullptr || s_pFifoObjB == nullptr) {
        FreeBuffers();
        return false;
    }
    GXInitFifoBase(s_pFifoObjA, s_pFifoA, kFifoSize);
    GXInitFifoBase(s_pFifoObjB, s_pFifoB, kFifoSize);
    // From here on the CPU and the graphics processor never work in the same FIFO.
    GXSetCPUFifo(s_pFifoObjA);
    GXSetGPFifo(s_pFifoObjB);

    // The initial count stands for the frame before the first.
    OSInitSemaphore(&s_drawDoneSema, 1);
    GXSetDrawDoneCallback(DrawDoneCallback);

    // Primes both frame buffers and both FIFOs with cleared frames.
    for (int i = 0; i < 4; ++i) {
        eVideo::PreFlip();
        ClearedFrame();
    }

    VISetBlack(GX_FALSE);
    VIFlush();
    ConfigureVertexFormats();
    ResetState();
    return true;
}

bool eVideoPlatform::Initialize()
{
    for (eIVideoRegisterInit* hook : cRing(eVideo::s_pRegisterInit, &eIVideoRegisterInit::next)) {
        if (!hook->Initialize()) {
            return false;
        }
    }
    return true;
}

void eVideoPlatform::Uninitialize()
{
    for (eIVideoRegisterInit* hook : cRing(eVideo::s_pRegisterInit, &eIVideoRegisterInit::next)) {
        hook->Uninitialize();
    }
    FreeBuffers();
}
