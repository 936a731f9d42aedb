// The video device: its state, pool and queries.

#include "engine/render/video/eVideoPlatform.h"

#include "core/memory/cMemPool.h"
#include "platform/settings/SC.h"
#include "platform/vi/VI.h"

// Holds the device state that start-up fills in and that the flip and the render-state code read
// afterwards. The copy filter, pixel format and field mode are derived from the television mode
// record, and their setters do nothing until start-up has chosen one. The draw-done callback posts
// the semaphore on which the flip waits, which ties the processor's progress to the frame loop.
void* eVideoPlatform::s_pFifoA = nullptr;
void* eVideoPlatform::s_pFifoB = nullptr;
GXFifoObj* eVideoPlatform::s_pFifoObjA = nullptr;
GXFifoObj* eVideoPlatform::s_pFifoObjB = nullptr;
GXRenderModeObj* eVideoPlatform::s_pRenderMode = nullptr;
int eVideoPlatform::s_nBufferWidth = 0;
int eVideoPlatform::s_nBufferHeight = 0;
void* eVideoPlatform::s_pBuffer[2] = {nullptr, nullptr};
int eVideoPlatform::s_nCurBuffer = 0;
void* eVideoPlatform::s_pBufferCopy = nullptr;
void* eVideoPlatform::s_pStencil = nullptr;
GXTexObj eVideoPlatform::s_bufferCopyTexObj{};
GXTexObj eVideoPlatform::s_stencilTexObj{};
OSSemaphore eVideoPlatform::s_drawDoneSema{};
bool eVideoPlatform::s_bPal60 = false;
bool eVideoPlatform::s_bFrameDrawn = false;
int eVideoPlatform::s_nRenderTargetActive = 0;
int eVideoPlatform::s_nCurStencilState = 0;
eViewport eVideoPlatform::s_viewport{};
eViewport eVideoPlatform::s_scissor{};

namespace {

bool IsProgressiveScan()
{
    return SCGetProgressiveMode() != 0 && VIGetDTVStatus() != 0;
}

} // namespace

cMemPool* eVideoPlatform::GetPool()
{
    static cDynamicMemPool s_pool("Fifo/FrameBuffers", kPoolSize,
                                  cMemAllocator::kFlagMem1Hint | cMemAllocator::kFlagMem1);
    return &s_pool;
}

// Runs as an interrupt callback, so it only posts the token; one post answers one wait in Flip.
void eVideoPlatform::DrawDoneCallback()
{
    OSSignalSemaphore(&s_drawDoneSema);
}

void eVideoPlatform::GetFrameBufferWidthHeight(int* w, int* h)
{
    *w = 640;
    *h = s_bPal60 ? 456 : 528;
}

// 0x14A000 bytes for a 640 x 528 copy at 4 bytes a pixel, plus 0x100000 for the stencil texture
// behind it: a borrower that fills the block overwrites both.
unsigned int eVideoPlatform::GetAuxiliaryMemorySize()
{
    return kBufferCopySize;
}

void eVideoPlatform::SetCopyFilterNormal()
{
    if (s_pRenderMode == nullptr) {
        return;
    }
    // De-flicker blends interlaced fields; a progressive picture needs none.
    GXSetCopyFilter(s_pRenderMode->aa, s_pRenderMode->sample_pattern, IsProgressiveScan() ? GX_FALSE : GX_TRUE,
                    s_pRenderMode->vfilter);
}

void eVideoPlatform::SetCopyFilterNone()
{
    if (s_pRenderMode == nullptr) {
        return;
    }
    GXSetCopyFilter(s_pRenderMode->aa, s_pRenderMode->sample_pattern, GX_FALSE, s_pRenderMode->vfilter);
}

void eVideoPlatform::SetPixelFormatAndFieldMode()
{
    if (s_pRenderMode == nullptr) {
        return;
    }
    // Antialiasing works only with the 16-bit colour and depth format, which stores no alpha.
    if (s_pRenderMode->aa != 0) {
        GXSetPixelFmt(GX_PF_RGB565_Z16, GX_ZC_LINEAR);
    } else {
        GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    }
    // Start-up makes both heights equal (456 or 542), so the second argument is then GX_FALSE.
    GXSetFieldMode(s_pRenderMode->field_rendering,
                   s_pRenderMode->xfbHeight < s_pRenderMode->viHeight ? GX_TRUE : GX_FALSE);
}
