#pragma once
// The console's HOME button: on a press the platform's HOME button menu runs in a modal loop of its own
// (sounds paused, rumble and speakers off, the game told before and after) and the player's choice is
// carried out; while the game has the menu disabled a press shows a small "not available" icon instead,
// which fades in, stays and fades out over the game's frames. Resources come from the disc at start-up.
// All static; main thread only.

#include "platform/gx/GX.h"
#include "platform/homemenu/HBM.h"

#include <cstdint>

class cMemPool;
class eTPLSource;

class eHomeButton
{
public:
    // Told with 1 when the menu opens and 0 when it closes.
    using UICallback = void (*)(int shown);

    // Icon states.
    enum eIconState : int
    {
        kIconFadingIn = 0,
        kIconShown = 1,
        kIconFadingOut = 2,
        kIconHidden = 3,
    };

    static constexpr unsigned int kPoolSize = 0x181880;
    static constexpr unsigned int kPoolFlags = 4;
    static constexpr unsigned int kWorkMemorySize = 0x80000;
    static constexpr unsigned int kSoundWorkSize = 0x18700;
    static constexpr int kIconFadeFrames = 15;
    // The icon starts fading out on this frame of its run.
    static constexpr int kIconFadeOutFrame = 75;

    // Loads the resources and prepares the menu's record. A missing resource leaves the game without the
    // menu (true); false only when the work areas cannot be allocated.
    static bool Initialize();
    // Frees every loaded resource and work area.
    static void Uninitialize();
    // A whole disc file in a 32-byte aligned block of the pool, size set to its length; null when it is
    // missing, cannot be opened, allocated or read whole.
    static void* LoadHomeButtonResource(const char* path, unsigned int& size);
    // Reads the icon file into the pool; false when it is missing or malformed.
    static bool LoadHomeButtonNotAvailIcon();
    // The icon from any source of texture-file bytes (the disc file above, or memory).
    static bool ReadNotAvailIcon(eTPLSource& source);
    // Counts disables down (enable) or up; at 0 the menu is back and the icon reset. A disable that asks
    // for no icon keeps the icon off until the count returns to 0.
    static void EnableHomeButton(bool enable, bool showIcon);
    // At the start of every frame's remote poll: a HOME press opens the menu, or shows the icon while the
    // menu is disabled.
    static void CheckHomeButtonPressed();
    // The modal menu loop, up to the player's choice and two black frames.
    static void DisplayHomeButtonMenu();
    // The menu's cursor comes from the pointer alone: both answer false and write nothing.
    static bool CalcAnalogCursorPos(float x, float y, Vec2* pos);
    static bool CalcDigitalCursorPos(unsigned long hold, Vec2* pos);
    static bool IsHomeBtnNotAvailIconShown();
    // The icon's fade, once per video frame (from eVideo::BeginFrame).
    static void Update();
    // The icon's drawing, once per video frame (from eVideo::EndFrame).
    static void Draw();

    // The layout file's language suffix of a console language code.
    static const char* GetLanguageSuffix(unsigned int languageCode);
    // The "HomeButton" pool, made on first use.
    static cMemPool* GetPool();

    static cMemPool* s_homeButtonPool;
    static HBMDataInfo s_homeButtonInfo;
    static void* s_pHomeButtonSounds;
    static void* s_pHomeButtonSoundInstance;
    static bool s_bHomeButtonValid;
    static std::uint16_t s_nHomeButtonDisableCounter;
    // The menu loop is running: the remote layer then leaves the speakers and extra channels alone.
    static bool s_bHomeMenuShown;
    // The game's system-UI notification; null until the game installs it.
    static UICallback s_uiCallback;
    static bool s_bShowNotAvailIcon;
    static int s_state;
    // Icon transparency: 0 opaque, 255 invisible.
    static std::uint8_t s_fadeAlpha;
    static int s_totalFrame;
    static int s_fadeFrame;
    static void* s_pNotAvailIconTexData;
    static int s_nIconWidth;
    static int s_nIconHeight;
    static float s_fIconXPos;
    static float s_fIconYPos;
    static GXTexObj s_notAvailIconTexObj;
    static Mtx s_matrix;
};
