#pragma once
// The HOME button menu. For now only what the remote layer calls each frame; the menu itself grows here.

class eHomeButton
{
public:
    // Called at the start of every frame's remote poll: opens the menu on a HOME press. Nothing yet.
    static void CheckHomeButtonPressed();

    // The menu loop is running: the remote layer then leaves the speakers and extra channels alone.
    static bool s_bHomeMenuShown;
};
