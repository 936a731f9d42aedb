#pragma once
// The 128 bytes that the console keeps across a software restart. The program does not interpret
// them: it only carries them from one run to the next.

class cSaveRegion
{
public:
    static constexpr unsigned int kAddress = 0x80700000u;
    static constexpr unsigned int kSize = 128;

    // Copies the kept bytes into s_resetSaveRegion; runs once before the heaps exist.
    static void HandleRestoreSaveRegion();
    // Copies s_resetSaveRegion back to the kept memory and registers it with the console, so that
    // the next run finds it after a restart.
    static void HandleStoreSaveRegion();

    static unsigned char s_resetSaveRegion[kSize];
};
