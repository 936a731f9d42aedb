#include "platform/vi/VI.h"

#include "platform/vi/VIControl.h"

#include "platform/os/OSControl.h"

#include <cstring>

namespace {

struct ViState
{
    // Settings of the machine.
    bool digitalCable = false;
    std::uint32_t tvFormat = VI_PAL;
    std::uint32_t startScanMode = VI_INTERLACE;

    // What the program asked for (pending until VIFlush) and what is committed.
    bool configured = false;
    bool configurePending = false;
    GXRenderModeObj pendingMode{};
    GXRenderModeObj committedMode{};
    int configureCount = 0;
    void* pendingBuffer = nullptr;
    void* nextBuffer = nullptr;
    void* currentBuffer = nullptr;
    bool pendingBlack = true;
    bool black = true;
    bool dimming = false;

    std::uint32_t retraces = 0;
    int flips = 0;
    int blackFlips = 0;
    int flushes = 0;
    int retraceWaits = 0;
};

ViState g_vi;

bool IsProgressive(const GXRenderModeObj& mode)
{
    return mode.viTVmode == VI_TVMODE_EURGB60_PROG;
}

// The television format scanned out: the committed mode's, else the console's setting.
std::uint32_t ScannedFormat()
{
    return g_vi.configured ? static_cast<std::uint32_t>(g_vi.committedMode.viTVmode) >> 2 : g_vi.tvFormat;
}

// PAL retraces 50 times a second, every other format 60 times; the OS layer's virtual clock moves by one.
void UpdateRetracePeriod()
{
    platform::os::SetRetracePeriod(ScannedFormat() == VI_PAL ? OS_TIMER_CLOCK / 50 : OS_TIMER_CLOCK / 60);
}

} // namespace

void VIInit()
{
    // The console starts with a black screen until the program shows a frame.
    g_vi.pendingBlack = g_vi.black = true;
    UpdateRetracePeriod();
}

void VIConfigure(const GXRenderModeObj* mode)
{
    if (mode == nullptr) {
        return;
    }
    g_vi.pendingMode = *mode;
    g_vi.configurePending = true;
}

void VIFlush()
{
    ++g_vi.flushes;
    if (g_vi.configurePending) {
        g_vi.committedMode = g_vi.pendingMode;
        g_vi.configured = true;
        g_vi.configurePending = false;
        ++g_vi.configureCount;
        UpdateRetracePeriod();
    }
    g_vi.black = g_vi.pendingBlack;
    if (g_vi.pendingBuffer != g_vi.nextBuffer) {
        if (g_vi.nextBuffer != nullptr) {
            ++g_vi.flips;
            if (g_vi.black) {
                ++g_vi.blackFlips;
            }
        }
        g_vi.nextBuffer = g_vi.pendingBuffer;
    }
}

void VIWaitForRetrace()
{
    // The retrace comes at once (on the virtual clock, the time moves on to it): the committed buffer is now on
    // screen.
    platform::os::AdvanceToNextRetrace();
    ++g_vi.retraces;
    ++g_vi.retraceWaits;
    g_vi.currentBuffer = g_vi.nextBuffer;
}

void VISetNextFrameBuffer(void* frameBuffer)
{
    g_vi.pendingBuffer = frameBuffer;
}

void* VIGetNextFrameBuffer()
{
    return g_vi.nextBuffer;
}

void* VIGetCurrentFrameBuffer()
{
    return g_vi.currentBuffer;
}

void VISetBlack(int black)
{
    g_vi.pendingBlack = black != 0;
}

std::uint32_t VIGetDTVStatus()
{
    return g_vi.digitalCable ? 1u : 0u;
}

std::uint32_t VIGetScanMode()
{
    if (!g_vi.configured) {
        return g_vi.startScanMode;
    }
    return IsProgressive(g_vi.committedMode) ? VI_PROGRESSIVE : VI_INTERLACE;
}

std::uint32_t VIGetTvFormat()
{
    return g_vi.tvFormat;
}

std::uint32_t VIGetNextField()
{
    return (g_vi.retraces & 1u) == 0 ? VI_FIELD_ABOVE : VI_FIELD_BELOW;
}

std::uint32_t VIGetRetraceCount()
{
    return g_vi.retraces;
}

int VIEnableDimming(int enable)
{
    const bool before = g_vi.dimming;
    g_vi.dimming = enable != 0;
    return before ? 1 : 0;
}

namespace platform::vi {

void SetDTVStatus(bool digital)
{
    g_vi.digitalCable = digital;
}

void SetTvFormat(std::uint32_t format)
{
    g_vi.tvFormat = format;
}

void SetScanMode(std::uint32_t mode)
{
    g_vi.startScanMode = mode;
}

void Reset()
{
    g_vi = ViState{};
    UpdateRetracePeriod();
}

const GXRenderModeObj& CommittedMode()
{
    return g_vi.committedMode;
}

int ConfigureCount()
{
    return g_vi.configureCount;
}

bool IsBlack()
{
    return g_vi.black;
}

int BlackFlips()
{
    return g_vi.blackFlips;
}

int Flips()
{
    return g_vi.flips;
}

int FlushCount()
{
    return g_vi.flushes;
}

int RetraceWaits()
{
    return g_vi.retraceWaits;
}

bool DimmingEnabled()
{
    return g_vi.dimming;
}

} // namespace platform::vi
