#pragma once
// The HOME button menu. For now only what start-up and shut-down call and the system-UI hook the
// game installs; the menu itself grows here later.

class eHomeButton
{
public:
    // Told with 1 when the menu opens and 0 when it closes.
    using UICallback = void (*)(int shown);

    // Prepares the menu; false when it cannot.
    static bool Initialize();
    static void Uninitialize();

    // The game's system-UI notification; null until the game installs it.
    static UICallback s_uiCallback;
};
