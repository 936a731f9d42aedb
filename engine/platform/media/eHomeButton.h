#pragma once
// The HOME button menu. For now only what start-up and shut-down call, the system-UI hook the game
// installs, and what the remote layer calls each frame; the menu itself grows here later.

class eHomeButton
{
public:
    // Told with 1 when the menu opens and 0 when it closes.
    using UICallback = void (*)(int shown);

    // Prepares the menu; false when it cannot.
    static bool Initialize();
    static void Uninitialize();

    // Called at the start of every frame's remote poll: opens the menu on a HOME press. Nothing yet.
    static void CheckHomeButtonPressed();

    // The game's system-UI notification; null until the game installs it.
    static UICallback s_uiCallback;
    // The menu loop is running: the remote layer then leaves the speakers and extra channels alone.
    static bool s_bHomeMenuShown;
};
