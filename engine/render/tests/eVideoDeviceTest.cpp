/*
 * Starts, flips and shuts down the video device against GX and VI state that the tests can set and
 * read back. Nearly all of the device's state is static, so the fixture detaches the hook list,
 * notes the pool's used bytes before each test, and afterwards shuts the device down and expects
 * the same number again. Preinitialize picks the render mode and makes the buffers, Initialize
 * runs the registered hooks, and a frame is BeginFrame, EndFrame, then Flip. Tests that need
 * buffers call Preinitialize first; those about hooks, frame numbers or the virtual screen do
 * without it.
 */
#include "RenderTestSupport.h"

#include "core/memory/cMemPool.h"
#include "core/system/cTimeValue.h"
#include "core/objects/eConfigBase.h"
#include "engine/render/video/eIVideoRegisterInit.h"
#include "platform/settings/SC.h"
#include "platform/vi/VI.h"

#include <climits>
#include <string>
#include <vector>

namespace gx = platform::gx;
namespace vi = platform::vi;
using VP = eVideoPlatform;

namespace {

// Shared by all hooks so that one list shows the order of calls between them. Tests that check
// several phases clear it in between.
std::vector<std::string> g_calls;

// A hook that records its calls under its name and can refuse to start.
class RecordingHook : public eIVideoRegisterInit
{
public:
    // Constructing a hook is enough for the device to call it: the tests never register one by
    // hand, and calls come in order of construction.
    explicit RecordingHook(const char* name, bool ok = true) : m_name(name), m_ok(ok) {}
    bool Initialize() override
    {
        // Logged before the result is returned, so a hook that refuses to start still appears in
        // the list.
        g_calls.push_back(std::string("init ") + m_name);
        return m_ok;
    }
    void Uninitialize() override { g_calls.push_back(std::string("uninit ") + m_name); }
    const char* GetName() override { return m_name; }
    void Flip() override { g_calls.push_back(std::string("flip ") + m_name); }

private:
    // Only the pointer is kept, so the text must outlive the hook; the tests pass string literals.
    const char* m_name;
    bool m_ok;
};

} // namespace

// A fresh device each test: the hook list detached, settings, cable and recorder at their defaults.
class VideoDevice : public RenderStateTest
{
protected:
    void SetUp() override
    {
        RenderStateTest::SetUp();
        // Hooks registered before the test would add their own work and could make Initialize
        // fail, so the list is set aside and put back in TearDown.
        m_savedHooks = eVideo::s_pRegisterInit;
        eVideo::s_pRegisterInit = nullptr;
        g_calls.clear();
        eConfigBase::s_fMaxFrameTime = 1.0 / 29.97;
        // Taken after the base class has set up, so that only memory the test itself causes to be
        // allocated counts as a difference.
        m_usedBefore = VP::GetPool()->GetAllocator()->GetUsedSize();
    }
    void TearDown() override
    {
        // Must come before the comparison, which would otherwise count the live buffers. It also
        // runs after tests that already shut down or never started, so Uninitialize has to accept
        // being called in any of these states.
        VP::Uninitialize();
        EXPECT_EQ(VP::GetPool()->GetAllocator()->GetUsedSize(), m_usedBefore);
        eVideo::s_pRegisterInit = m_savedHooks;
        eConfigBase::s_fMaxFrameTime = 1.0 / 29.97;
        // The mode is chosen at each start; clearing it here keeps a later test from passing on a
        // value left behind.
        VP::s_pRenderMode = nullptr;
        VP::s_bPal60 = false;
        RenderStateTest::TearDown();
    }

    eIVideoRegisterInit* m_savedHooks = nullptr;
    unsigned int m_usedBefore = 0;
};

TEST_F(VideoDevice, FiftyHertzUsesTheTallFrameBuffer)
{
    ASSERT_TRUE(VP::Preinitialize());
    EXPECT_FALSE(VP::s_bPal60);
    EXPECT_EQ(VP::s_pRenderMode, &GXPal528IntDf);
    int w = 0;
    int h = 0;
    VP::GetFrameBufferWidthHeight(&w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 528);
    EXPECT_EQ(VP::s_nBufferHeight, 528);
    const GXRenderModeObj& mode = vi::CommittedMode();
    EXPECT_EQ(mode.efbHeight, 528);
    // The 528 lines drawn are stretched to 542 by the display copy, hence the different source and
    // destination heights below. The origins centre the picture: (574 - 542) / 2 = 16 lines and
    // (720 - 640) / 2 = 40 pixels.
    EXPECT_EQ(mode.xfbHeight, 542);
    EXPECT_EQ(mode.viHeight, 542);
    EXPECT_EQ(mode.viYOrigin, 16);
    EXPECT_EQ(mode.viXOrigin, 40);
    EXPECT_EQ(GX().copySrc[3], 528);
    EXPECT_EQ(GX().copyDst[1], 542);
    EXPECT_EQ(GX().scissor[3], 528u);
    EXPECT_TRUE(GX().copyVerticalFilter);
    EXPECT_EQ(GX().pixelFormat, GX_PF_RGBA6_Z24);
    // Four primed frames, drawn before the screen is shown; no mode switch.
    EXPECT_EQ(GX().displayCopies, 4u);
    EXPECT_EQ(vi::BlackFlips(), 4);
    EXPECT_FALSE(vi::IsBlack());
    EXPECT_TRUE(vi::DimmingEnabled());
    EXPECT_EQ(VP::GetAuxiliaryMemorySize(), 2400256u);
    // The stencil texture starts right behind the frame copy in the same block: 640 x 528 pixels
    // at 4 bytes of RGBA8 are 1351680 bytes.
    EXPECT_EQ(static_cast<unsigned char*>(VP::s_pStencil) - static_cast<unsigned char*>(VP::s_pBufferCopy), 1351680);
    EXPECT_EQ(VP::s_bufferCopyTexObj.height, 528);
    EXPECT_EQ(VP::s_bufferCopyTexObj.format, GX_TF_RGBA8);
    EXPECT_EQ(VP::s_stencilTexObj.format, GX_TF_RGB565);
    EXPECT_EQ(VP::s_stencilTexObj.minFilter, GX_LINEAR);
    // The CPU and the processor work in different FIFOs.
    EXPECT_EQ(GX().cpuFifo, VP::s_pFifoObjA);
    EXPECT_EQ(GX().gpFifo, VP::s_pFifoObjB);
    // Holds for a fresh start; each flip of a drawn frame then exchanges the two FIFO objects.
    EXPECT_EQ(VP::s_pFifoObjA->base, VP::s_pFifoA);
}

TEST_F(VideoDevice, ProgressiveScanWithADigitalCableGives480pAndSwitchesBehindBlackFrames)
{
    const struct
    {
        bool widescreen;
        int viWidth, viXOrigin;
    } table[] = {{false, 640, 40}, {true, 710, 5}};
    for (const auto& t : table) {
        platform::settings::SetAspectRatio(t.widescreen ? SC_ASPECT_RATIO_16x9 : SC_ASPECT_RATIO_4x3);
        platform::settings::SetProgressiveMode(1);
        // Both resets are needed in each row: they zero the flip and copy counters, and bring back
        // a scan mode from which the switch to progressive has to be made again. The cable is set
        // afterwards for the same reason.
        vi::Reset();
        vi::SetDTVStatus(true);
        gx::Reset();
        ASSERT_TRUE(VP::Preinitialize());
        EXPECT_TRUE(VP::s_bPal60);
        EXPECT_EQ(VP::s_pRenderMode, &GXEurgb60Hz480Prog);
        const GXRenderModeObj& mode = vi::CommittedMode();
        EXPECT_EQ(mode.fbWidth, 640);
        EXPECT_EQ(mode.efbHeight, 456);
        EXPECT_EQ(mode.xfbHeight, 456);
        EXPECT_EQ(mode.viHeight, 456);
        EXPECT_EQ(mode.viYOrigin, 12);
        EXPECT_EQ(mode.viWidth, t.viWidth);
        // Centred in 720 pixels: (720 - 640) / 2 = 40, and (720 - 710) / 2 = 5 for the wide
        // picture.
        EXPECT_EQ(mode.viXOrigin, t.viXOrigin);
        EXPECT_EQ(VIGetScanMode(), VI_PROGRESSIVE);
        int w = 0;
        int h = 0;
        VP::GetFrameBufferWidthHeight(&w, &h);
        EXPECT_EQ(h, 456);
        // No de-flicker on a progressive picture.
        EXPECT_FALSE(GX().copyVerticalFilter);
        // The switch's 100 frames while black; the screen comes back before the 4 priming frames.
        EXPECT_EQ(vi::BlackFlips(), 100);
        EXPECT_EQ(GX().displayCopies, 104u);
        EXPECT_FALSE(vi::IsBlack());
        VP::Uninitialize();
    }

    // Already progressive: no switch.
    vi::Reset();
    vi::SetDTVStatus(true);
    // The progressive setting from the loop still stands, as vi::Reset does not touch it. With the
    // scan mode already right, the four priming frames are themselves the black ones, as in the 50
    // Hz start.
    vi::SetScanMode(VI_PROGRESSIVE);
    gx::Reset();
    ASSERT_TRUE(VP::Preinitialize());
    EXPECT_EQ(vi::BlackFlips(), 4);
    EXPECT_EQ(GX().displayCopies, 4u);
}

TEST_F(VideoDevice, ModeChoiceFollowsSettingsCableAndTelevision)
{
    const struct
    {
        int progressive, euRgb60;
        bool digital;
        std::uint32_t tvFormat;
        const GXRenderModeObj* mode;
        bool pal60;
    } table[] = {
        {1, 0, false, VI_PAL, &GXPal528IntDf, false},          // no digital cable: not progressive
        {0, 1, false, VI_EURGB60, &GXEurgb60Hz480IntDf, true}, // 60 Hz set and supported
        {0, 1, false, VI_PAL, &GXPal528IntDf, false},          // 60 Hz set, television PAL only
        {0, 0, true, VI_EURGB60, &GXPal528IntDf, false},       // nothing set
        {1, 1, true, VI_EURGB60, &GXEurgb60Hz480Prog, true},   // progressive wins
    };
    for (const auto& t : table) {
        platform::settings::SetProgressiveMode(static_cast<std::uint8_t>(t.progressive));
        platform::settings::SetEuRgb60Mode(static_cast<std::uint8_t>(t.euRgb60));
        vi::Reset();
        vi::SetDTVStatus(t.digital);
        vi::SetTvFormat(t.tvFormat);
        // Set to what the expected mode needs, so that no row goes through the 100-frame switch,
        // which is tested above.
        vi::SetScanMode(t.mode == &GXEurgb60Hz480Prog ? VI_PROGRESSIVE : VI_INTERLACE);
        ASSERT_TRUE(VP::Preinitialize());
        EXPECT_EQ(VP::s_pRenderMode, t.mode) << t.progressive << t.euRgb60 << t.digital << t.tvFormat;
        EXPECT_EQ(VP::s_bPal60, t.pal60);
        // Both 60 Hz modes, interlaced and progressive, use 456 lines.
        EXPECT_EQ(VP::s_nBufferHeight, t.pal60 ? 456 : 528);
        VP::Uninitialize();
    }
}

TEST_F(VideoDevice, FailedBufferAllocationFailsThePreinitialisation)
{
    cMemAllocator* allocator = VP::GetPool()->GetAllocator();
    // Leave too little for the command FIFOs, then too little for the display buffers.
    for (unsigned int leave : {0x40000u, 0x140000u}) {
        void* filler = nullptr;
        // Free memory may not be one block, so the request shrinks by 0x1000 until it fits. With
        // 0x200000 bytes free and 0x40000 to leave, it asks for 0x1C0000, then 0x1BF000. The
        // condition size > leave keeps the unsigned subtraction from wrapping.
        for (unsigned int size = allocator->GetActualSize() - allocator->GetUsedSize(); size > leave; size -= 0x1000) {
            filler = allocator->Malloc(size - leave, 32, "test", __LINE__);
            if (filler != nullptr) {
                break;
            }
        }
        ASSERT_NE(filler, nullptr);
        EXPECT_FALSE(VP::Preinitialize()) << leave;
        // In the second case the FIFOs had already been made, so a null pointer here shows that a
        // late failure also gives back the earlier buffers.
        EXPECT_EQ(VP::s_pFifoA, nullptr);
        EXPECT_EQ(VP::s_pBuffer[0], nullptr);
        EXPECT_EQ(VP::s_pBufferCopy, nullptr);
        // The filler counts as used memory and has to go before the comparison.
        allocator->Free(filler);
        EXPECT_EQ(allocator->GetUsedSize(), m_usedBefore);
    }
    // With the memory back, the device starts.
    EXPECT_TRUE(VP::Preinitialize());
}

TEST_F(VideoDevice, InitializeStopsAtTheFirstFailingHook)
{
    // With no hook registered there is nothing that can fail.
    EXPECT_TRUE(VP::Initialize());
    RecordingHook a("a");
    RecordingHook b("b", false);
    RecordingHook c("c");
    EXPECT_FALSE(VP::Initialize());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"init a", "init b"}));
    g_calls.clear();
    VP::Uninitialize();
    // Shut-down reaches every hook in the same order as start-up, not in reverse, and includes b,
    // which refused, and c, which was never started. A hook's Uninitialize must therefore cope
    // without a successful Initialize.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"uninit a", "uninit b", "uninit c"}));
}

TEST_F(VideoDevice, UninitializeReturnsEveryBufferAndTheDeviceStartsAgain)
{
    ASSERT_TRUE(VP::Preinitialize());
    // Shows that the start did allocate, without which the equal sizes after shut-down would prove
    // nothing.
    EXPECT_GT(VP::GetPool()->GetAllocator()->GetUsedSize(), m_usedBefore);
    VP::Uninitialize();
    // The stencil texture lies inside the copy block and is not freed on its own.
    EXPECT_EQ(VP::GetPool()->GetAllocator()->GetUsedSize(), m_usedBefore);
    EXPECT_EQ(VP::s_pStencil, nullptr);
    EXPECT_EQ(VP::s_pFifoObjA, nullptr);
    EXPECT_EQ(VP::s_pBuffer[1], nullptr);
    // Graphics commands drawn after the shut-down count into no FIFO whose memory went back.
    EXPECT_EQ(GX().cpuFifo, nullptr);
    EXPECT_EQ(GX().gpFifo, nullptr);
    GXSetCopyClear(GXColor{0, 0, 0, 0}, 0);
    ASSERT_TRUE(VP::Preinitialize());
    EXPECT_EQ(GX().cpuFifo, VP::s_pFifoObjA);
}

TEST_F(VideoDevice, FlipRunsTheHooksInOrderAndHandsOnTheFrameTime)
{
    ASSERT_TRUE(VP::Preinitialize());
    RecordingHook a("a");
    RecordingHook b("b");
    RecordingHook c("c");
    eConfigBase config(nullptr);
    const struct
    {
        int frameRateMode;
        int ticks;
    } table[] = {{0, 20}, {1, 10}, {5, 20}};
    for (const auto& t : table) {
        config.m_frameRateMode = t.frameRateMode;
        config.Reset(nullptr, false);
        g_calls.clear();
        // Values other than zero, so that the checks below can tell a reset from counters that
        // were never touched.
        eVideo::s_nDrawCalls = 7;
        eVideo::s_nRenderedVerts = 9;
        const int time = eVideo::s_engineTime;
        const int frame = eVideo::s_nCurFrame;
        eVideo::BeginFrame();
        eVideo::EndFrame();
        eVideo::Flip();
        EXPECT_EQ(g_calls, (std::vector<std::string>{"flip a", "flip b", "flip c"}));
        EXPECT_EQ(eVideo::s_engineTime - time, t.ticks) << t.frameRateMode;
        EXPECT_EQ(eVideo::s_nCurFrame, frame + 1);
        EXPECT_EQ(eVideo::s_nDrawCalls, 0);
        EXPECT_EQ(eVideo::s_nRenderedVerts, 0);
    }
}

TEST_F(VideoDevice, FrameNumberWrapsToOneAndNeverMovesWithoutHooks)
{
    // The largest int: adding one would overflow, so the count goes on at 1 and skips 0. The first
    // call finds no hook and leaves the number alone.
    eVideo::s_nCurFrame = INT_MAX;
    eVideo::FlipRegistered(cTimeValue(20));
    EXPECT_EQ(eVideo::s_nCurFrame, INT_MAX);
    RecordingHook a("a");
    eVideo::FlipRegistered(cTimeValue(20));
    EXPECT_EQ(eVideo::s_nCurFrame, 1);
    eVideo::FlipRegistered(cTimeValue(20));
    EXPECT_EQ(eVideo::s_nCurFrame, 2);
}

TEST_F(VideoDevice, FlipWaitsForTheFrameAndSwapsDisplayBuffersAndFifos)
{
    ASSERT_TRUE(VP::Preinitialize());
    GXFifoObj* built = VP::s_pFifoObjA;
    GXFifoObj* read = VP::s_pFifoObjB;
    const int current = VP::s_nCurBuffer;

    eVideo::BeginFrame();
    eVideo::EndFrame();
    EXPECT_EQ(GX().lastCopyDest, VP::s_pBuffer[current]);
    gx::SetBusyPolls(3);
    const std::uint64_t polls = gx::StatusPolls();
    const std::uint64_t fired = GX().drawDoneFired;
    // Three busy answers and the idle one that ends the wait make the four polls.
    eVideo::Flip();
    // The processor is polled until idle; the frame just built goes to it and its token arrives.
    EXPECT_EQ(gx::StatusPolls() - polls, 4u);
    EXPECT_EQ(GX().drawDoneFired, fired + 1);
    EXPECT_FALSE(VP::s_bFrameDrawn);
    EXPECT_EQ(VP::s_pFifoObjA, read);
    EXPECT_EQ(VP::s_pFifoObjB, built);
    EXPECT_EQ(GX().gpFifo, built);
    EXPECT_EQ(GX().cpuFifo, read);
    // The FIFO the CPU takes over is written from the start of its memory, s_pFifoA as it stands
    // after the flip.
    EXPECT_EQ(read->writePtr, VP::s_pFifoA);
    // If the frame was built for buffer 0, the processor fills 0 while 1 is shown. The CPU
    // meanwhile records commands for 1, which run only after the next flip, so the buffer on
    // display is not drawn into.
    EXPECT_EQ(VP::s_nCurBuffer, 1 - current);
    // The processor draws this frame during the next: the display shows the one before it.
    EXPECT_EQ(VIGetNextFrameBuffer(), VP::s_pBuffer[1 - current]);
    // The semaphore stands at one again: the next frame's wait passes.
    EXPECT_EQ(OSGetSemaphoreCount(&VP::s_drawDoneSema), 1);

    // A flip without a frame does not wait.
    const std::uint64_t before = gx::StatusPolls();
    eVideo::Flip();
    EXPECT_EQ(gx::StatusPolls(), before);
}

TEST_F(VideoDevice, SixtyFramesPerSecondWaitsOneRetracePerFlip)
{
    // The setting and the television format are both needed for a 60 Hz mode; either alone gives
    // 50 Hz.
    platform::settings::SetEuRgb60Mode(1);
    vi::SetTvFormat(VI_EURGB60);
    ASSERT_TRUE(VP::Preinitialize());
    eConfigBase config(nullptr);
    config.m_frameRateMode = 1;
    config.Reset(nullptr, false);
    const std::uint32_t retraces = VIGetRetraceCount();
    for (int i = 0; i < 5; ++i) {
        eVideo::BeginFrame();
        eVideo::EndFrame();
        eVideo::Flip();
    }
    EXPECT_EQ(VIGetRetraceCount() - retraces, 5u);
    // At 30 frames per second a flip waits at least its own retrace.
    config.m_frameRateMode = 0;
    config.Reset(nullptr, false);
    const std::uint32_t before = VIGetRetraceCount();
    eVideo::Flip();
    EXPECT_GE(VIGetRetraceCount() - before, 1u);
}

TEST_F(VideoDevice, FlushShowsTwoClearedFrames)
{
    ASSERT_TRUE(VP::Preinitialize());
    eVideo::SetClearColor4f(1, 0, 0, 1);
    const std::uint64_t copies = GX().displayCopies;
    const int flips = vi::Flips();
    eVideo::Flush();
    // Two frames, because there are two display buffers and each must receive the cleared picture.
    EXPECT_EQ(GX().displayCopies, copies + 2);
    EXPECT_EQ(vi::Flips(), flips + 2);
    // Full red in the call above arrives as full b in the GX colour.
    EXPECT_EQ(GX().copyClearColor.b, 0xFF);
    EXPECT_EQ(GX().copyClearColor.a, 0xFF);
    // The clear colour is static and TearDown does not restore it.
    eVideo::s_nClearColor = eColor(0);
}

TEST_F(VideoDevice, VirtualScreenFollowsTheConfiguredResolution)
{
    int w = 0;
    int h = 0;
    eVideo::GetVirtualWidthHeight(&w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    platform::settings::SetAspectRatio(SC_ASPECT_RATIO_16x9);
    eVideo::GetVirtualWidthHeight(&w, &h);
    // 480 x 16 / 9 is 853.3, which is given as 854.
    EXPECT_EQ(w, 854);

    eConfigBase config(nullptr);
    const struct
    {
        bool fixed, keepAspect;
        int index;
        int w, h;
    } table[] = {
        {false, false, 7, 854, 480}, // not fixed: the screen
        {true, false, 7, 1280, 720}, // the table entry
        {true, true, 0, 854, 480},   // 640 x 480 in a 16:9 screen
        {true, true, 3, 1821, 1024}, // 1280 x 1024 in a 16:9 screen (truncated)
        {true, false, 9, 854, 480},  // an index outside the table keeps the screen
        {true, false, -1, 854, 480},
    };
    for (const auto& t : table) {
        // The fields are read at each query, so unlike the frame rate tests no Reset is called.
        config.m_useVirtualResolution = t.fixed;
        config.m_keepAspect = t.keepAspect;
        config.m_virtualResolution = t.index;
        eVideo::GetVirtualWidthHeight(&w, &h);
        EXPECT_EQ(w, t.w) << t.fixed << t.keepAspect << t.index;
        EXPECT_EQ(h, t.h) << t.fixed << t.keepAspect << t.index;
    }
}
