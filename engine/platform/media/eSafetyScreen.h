#pragma once
// The health-and-safety screen. For now only what start-up and the disc-error screen use; the
// screen itself grows here later.

class eSafetyScreen
{
public:
    // Runs the screen to its end.
    static void Show();

    // Set when the screen must read its pictures again (a disc error interrupted it).
    static bool s_bLoad;
};
