#pragma once
// The game camera. For now the switch of the pause-mode free camera, which holds the game world
// while the first viewport is paused; the camera itself grows here later.

class gcCamera
{
public:
    // Set by a console script operation; off by default.
    static bool s_bPauseModeEnabled;
};
