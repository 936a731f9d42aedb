#pragma once
// Full-screen movie playback. For now only its start-up and shut-down; playback grows here later.

class eMovie
{
public:
    // Prepares the movie player; false when it cannot.
    static bool Initialize();
    static void Uninitialize();
};
