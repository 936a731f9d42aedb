#pragma once
// Host stand-in for the console's audio mixer: keeps each voice's input level, pan and auxiliary
// sends as set. Nothing is mixed: no sound is produced on this host.

#include <cstdint>

struct AXVPB;

// Output modes of the mixer.
constexpr std::uint32_t MIX_SOUND_MODE_MONO = 0;
constexpr std::uint32_t MIX_SOUND_MODE_STEREO = 1;
constexpr std::uint32_t MIX_SOUND_MODE_SURROUND = 2;
constexpr std::uint32_t MIX_SOUND_MODE_DPL2 = 3;

void MIXInit();
void MIXQuit();
void MIXSetSoundMode(std::uint32_t mode);
std::uint32_t MIXGetSoundMode();
// Takes a voice into the mixer. Levels are in 0.1 dB (-960 is silence); pan 0 left, 64 centre, 127
// right; span 0 rear, 127 front.
void MIXInitChannel(AXVPB* voice, std::uint32_t mode, int input, int auxA, int auxB, int auxC, int pan, int span,
                    int fader);
// Leaves a voice's mix to the caller.
void MIXReleaseChannel(AXVPB* voice);
void MIXSetInput(AXVPB* voice, int dB);
void MIXSetPan(AXVPB* voice, int pan);
// Applies the changed settings; called from the audio-frame callback.
void MIXUpdateSettings();
