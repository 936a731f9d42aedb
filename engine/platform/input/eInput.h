#pragma once
// The input front. For now only its start-up and shut-down; the devices grow here later.

class eInput
{
public:
    // Starts the controller libraries; false when they cannot start.
    static bool Initialize();
    static void Uninitialize();
};
