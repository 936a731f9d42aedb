#pragma once
// Host stand-in for the console's video interface: the display mode, the frame buffer scanned out, the black
// screen and the vertical retrace. Nothing is shown; the retrace is a counter that a wait advances at once
// (moving the OS layer's virtual clock on to it when that runs), so frame pacing costs no real time.
// platform/vi/VIControl.h sets the cable and television format and reads the state back.

#include "platform/gx/GX.h"

#include <cstdint>

// Television formats.
constexpr std::uint32_t VI_NTSC = 0;
constexpr std::uint32_t VI_PAL = 1;
constexpr std::uint32_t VI_MPAL = 2;
constexpr std::uint32_t VI_EURGB60 = 5;

// Scan modes.
constexpr std::uint32_t VI_INTERLACE = 0;
constexpr std::uint32_t VI_NON_INTERLACE = 1;
constexpr std::uint32_t VI_PROGRESSIVE = 2;

// Fields.
constexpr std::uint32_t VI_FIELD_ABOVE = 1;
constexpr std::uint32_t VI_FIELD_BELOW = 0;

void VIInit();
// Takes the mode; it applies at the next VIFlush.
void VIConfigure(const GXRenderModeObj* mode);
// Commits the configured mode, the next frame buffer and the black setting.
void VIFlush();
// Waits for the next vertical retrace.
void VIWaitForRetrace();
void VISetNextFrameBuffer(void* frameBuffer);
void* VIGetNextFrameBuffer();
void* VIGetCurrentFrameBuffer();
void VISetBlack(int black);
// 1 when a digital (component) cable is connected.
std::uint32_t VIGetDTVStatus();
std::uint32_t VIGetScanMode();
std::uint32_t VIGetTvFormat();
// The field the next retrace scans out.
std::uint32_t VIGetNextField();
std::uint32_t VIGetRetraceCount();
// Screen dimming after a long idle time; returns the previous setting.
int VIEnableDimming(int enable);
