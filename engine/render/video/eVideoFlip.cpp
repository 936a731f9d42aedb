// eVideo: the flip with its frame pacing, the per-flip bookkeeping, the two-frame flush and the virtual
// screen size, which read the engine configuration.

#include "core/containers/cRing.h"
#include "engine/render/video/eVideo.h"

#include "core/system/cThread.h"
#include "core/system/cTimeValue.h"
#include "core/objects/eConfigBase.h"
#include "engine/render/video/eIVideoRegisterInit.h"
#include "engine/render/video/eVideoPlatform.h"
#include "platform/os/OS.h"
#include "platform/vi/VI.h"

cTimeValue eVideo::s_engineTime;

namespace {

// Time stamps of Flip, each taken from the clock on first use.
bool g_flipTimesSet = false;
OSTime g_lastFlipEnd = 0;
OSTime g_lastShown = 0;

// Waits for the frame before: the draw-done token, then an idle processor.
void WaitForFrame()
{
    if (eVideoPlatform::s_pFifoObjA != nullptr) {
        OSWaitSemaphore(&eVideoPlatform::s_drawDoneSema);
    } else {
        // Before start-up splits the FIFOs (the frames of a mode switch) there is no semaphore or
        // callback yet, and the one FIFO is shared: wait for the token directly.
        GXDrawDone();
    }
    GXBool overhi;
    GXBool underlow;
    GXBool readIdle = GX_FALSE;
    GXBool cmdIdle = GX_FALSE;
    GXBool brkpt;
    do {
        GXGetGPStatus(&overhi, &underlow, &readIdle, &cmdIdle, &brkpt);
    } while (readIdle == GX_FALSE || cmdIdle == GX_FALSE);
}

void ShowOtherBuffer()
{
    VISetNextFrameBuffer(eVideoPlatform::s_pBuffer[1 - eVideoPlatform::s_nCurBuffer]);
    eVideoPlatform::s_nCurBuffer ^= 1;
    VIFlush();
}

// The frame just built goes to the graphics processor; the CPU writes the other FIFO from its start.
void SwapFifos()
{
    if (eVideoPlatform::s_pFifoObjA == nullptr || eVideoPlatform::s_pFifoObjB == nullptr) {
        return;
    }
    GXGetCPUFifo(eVideoPlatform::s_pFifoObjA);
    GXGetGPFifo(eVideoPlatform::s_pFifoObjB);
    GXFifoObj* obj = eVideoPlatform::s_pFifoObjA;
    eVideoPlatform::s_pFifoObjA = eVideoPlatform::s_pFifoObjB;
    eVideoPlatform::s_pFifoObjB = obj;
    void* buffer = eVideoPlatform::s_pFifoA;
    eVideoPlatform::s_pFifoA = eVideoPlatform::s_pFifoB;
    eVideoPlatform::s_pFifoB = buffer;
    GXSetGPFifo(eVideoPlatform::s_pFifoObjB);
    GXInitFifoPtrs(eVideoPlatform::s_pFifoObjA, eVideoPlatform::s_pFifoA, eVideoPlatform::s_pFifoA);
    GXSetCPUFifo(eVideoPlatform::s_pFifoObjA);
}

} // namespace

void eVideo::Flip()
{
    if (eVideoPlatform::s_bFrameDrawn) {
        WaitForFrame();
        eVideoPlatform::s_bFrameDrawn = false;
    }
    OSTime now = OSGetTime();
    if (!g_flipTimesSet) {
        g_flipTimesSet = true;
        g_lastFlipEnd = g_lastShown = now;
    }
    const double maxFrameTime = eConfigBase::s_fMaxFrameTime;
    if (!eVideoPlatform::s_bPal60) {
        // 50 Hz: no retrace is waited for; a yielding wait on the clock keeps the minimum frame time.
        const OSTime minTicks = static_cast<OSTime>(maxFrameTime * static_cast<double>(OS_TIMER_CLOCK));
        ShowOtherBuffer();
        while (now - g_lastShown <= minTicks) {
            cThread::Yield();
            now = OSGetTime();
        }
        g_lastShown = now;
    } else {
        const eConfigBase* config = eConfigBase::s_pInstance;
        const OSTime halfFrame = static_cast<OSTime>(maxFrameTime * 0.5 * static_cast<double>(OS_TIMER_CLOCK));
        if ((config == nullptr || config->m_frameRateMode == 0) && now - g_lastFlipEnd < halfFrame) {
            VIWaitForRetrace();
        }
        ShowOtherBuffer();
        VIWaitForRetrace();
    }
    g_lastFlipEnd = now;
    PPCSync();
    SwapFifos();
    const float frameTicks = static_cast<float>(maxFrameTime) * static_cast<float>(cTimeValue::TICKS_PER_SECOND);
    FlipRegistered(cTimeValue(static_cast<int>(frameTicks)));
}

void eVideo::FlipRegistered(cTimeValue frameTime)
{
    if (s_pRegisterInit == nullptr) {
        return;
    }
    for (eIVideoRegisterInit* hook : cRing(s_pRegisterInit, &eIVideoRegisterInit::next)) {
        hook->Flip();
    }
    s_nRenderedStaticTris = 0;
    s_nRenderedDynamicTris = 0;
    s_nRenderedLines = 0;
    s_nRenderedVerts = 0;
    s_nDrawCalls = 0;
    s_nDrawInfos = 0;
    s_nDrawnLights = 0;
    s_nVertexShaderSwitch = 0;
    s_engineTime += frameTime;
    // Frame 0 never occurs: past 2,147,483,647 the count starts again at 1.
    const int next = static_cast<int>(static_cast<unsigned int>(s_nCurFrame) + 1u);
    s_nCurFrame = next > 0 ? next : 1;
}

void eVideo::Flush()
{
    for (int i = 0; i < 2; ++i) {
        PreFlip();
        BeginFrame();
        Clear(true, false, s_nClearColor.GetColor(), 1.0f, nullptr);
        EndFrame();
        Flip();
    }
}

void eVideo::GetVirtualWidthHeight(int* pW, int* pH)
{
    GetMaxWidthHeight(pW, pH);
    const eConfigBase* config = eConfigBase::s_pInstance;
    if (config == nullptr || !config->m_useVirtualResolution) {
        return;
    }
    // The index comes from data: one outside the table keeps the screen's own size.
    const int index = config->m_virtualResolution;
    if (index < 0 || index >= eConfigBase::kResolutionCount) {
        return;
    }
    const int rx = eConfigBase::s_nResolutionX[index];
    const int ry = eConfigBase::s_nResolutionY[index];
    if (!config->m_keepAspect) {
        *pW = rx;
        *pH = ry;
        return;
    }
    GetAspectWidthHeight(rx, ry, pW, pH);
}
