#pragma once
// Test and start-up controls of the video-interface stand-in. Nothing in the engine calls these.

#include "platform/gx/GX.h"

#include <cstdint>

namespace platform::vi {

// The connected cable: true for a digital (component) cable, which allows progressive scan.
void SetDTVStatus(bool digital);
// The television format the console reports (VI_PAL, VI_EURGB60, ...).
void SetTvFormat(std::uint32_t format);
// The scan mode before the program configures one (VI_INTERLACE or VI_PROGRESSIVE).
void SetScanMode(std::uint32_t mode);
// Back to the defaults: analogue cable, PAL, interlaced, nothing configured, counters at 0.
void Reset();

// The mode last committed by VIFlush, and how many modes were committed.
const GXRenderModeObj& CommittedMode();
int ConfigureCount();
bool IsBlack();
// Display-buffer changes (a new buffer after another) committed while the screen was black.
int BlackFlips();
// Display-buffer changes committed in all.
int Flips();
int FlushCount();
// VIWaitForRetrace calls since start or Reset.
int RetraceWaits();
bool DimmingEnabled();

} // namespace platform::vi
