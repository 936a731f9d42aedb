#pragma once
// Host stand-in for the console's HOME button menu library: the menu's data record, its per-frame
// calculation over the remotes' records, drawing and sound. Nothing is drawn or played here; every call
// is logged and the menu's course (how long it stays open, what it returns, which button was chosen) is
// scripted through HBMControl.h. By default the menu closes on its first frame with no button chosen.

#include "platform/remote/KPAD.h"

#include <cstdint>

// A 2D point of the menu's screen (cursor positions, the layout's adjustment).
struct Vec2
{
    float x;
    float y;
};

// Everything the menu needs, filled by the caller before HBMCreate.
struct HBMDataInfo
{
    void* layoutBuf; // layout archive
    void* spkSeBuf;  // remote-speaker sound archive
    void* msgBuf;    // message text
    void* configBuf; // configuration text
    void* mem;       // work memory
    int (*sound_callback)(int event, int id);
    int backFlag;
    int region; // the console's language code
    int cursor;
    int messageFlag;
    std::uint32_t configBufSize; // bytes of configBuf
    std::uint32_t memSize;       // bytes of mem
    float frameDelta;            // animation step per call of HBMCalc
    Vec2 adjust;                 // layout scale (x wider on a 16:9 display)
    void* pAllocator;
};

// One remote as the menu sees it: its status sample (null when absent), cursor position and device type.
struct HBMKPadData
{
    KPADStatus* kpad;
    Vec2 pos;
    std::uint32_t use_devtype;
};

struct HBMControllerData
{
    HBMKPadData wiiCon[4];
};

// Results of HBMGetSelectBtnNum.
constexpr int HBM_SELECT_NULL = -1;
constexpr int HBM_SELECT_BTN1 = 1; // to the system menu
constexpr int HBM_SELECT_BTN2 = 2; // restart

void HBMCreate(const HBMDataInfo* info);
void HBMDelete();
void HBMInit();
// 1 scales the layout by the record's adjustment.
void HBMSetAdjustFlag(int flag);
void HBMSetBlackOutColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);
void HBMCreateSound(void* soundData, void* memBuf, std::uint32_t memSize);
void HBMDeleteSound();
void HBMUpdateSound();
// One frame of the menu over the remotes' records: below 0 while the menu stays open, else the button
// that closed it.
int HBMCalc(const HBMControllerData* controllers);
void HBMDraw();
// The button the player chose (HBM_SELECT_NULL until one was).
int HBMGetSelectBtnNum();
// Fades the menu out to black and closes it (a reset press while it is open).
void HBMStartBlackOut();
