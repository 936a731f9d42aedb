#pragma once
// The 128 bytes that the console keeps across a software restart.

class cSaveRegion
{
public:
    static constexpr unsigned int kAddress = 0x80700000u;
    static constexpr unsigned int kSize = 128;

    // Copies the kept bytes into s_resetSaveRegion; runs once before the heaps exist.
    static void HandleRestoreSaveRegion();

    static unsigned char s_resetSaveRegion[kSize];
};
