#pragma once
// Test and start-up controls of the audio stand-in (AI, AX, AXRmt, MIX). Nothing in the engine
// calls these.

#include "platform/audio/AX.h"
#include "platform/os/OS.h"

#include <cstdint>

namespace platform::audio {

// One audio frame (96 samples at 32 kHz) in timer ticks.
constexpr OSTime kFrameTicks = OS_TIMER_CLOCK * 3 / 1000;

// Moves the DSP on by ticks: for every whole audio frame passed, each running voice's address
// moves by 96 x its rate samples (wrapping to its loop address when it loops, else resting at its
// loop address, where the engine keeps silence), then the frame callback runs in interrupt context.
// Time short of a frame is kept for the next call.
void Advance(OSTime ticks);

// Back to the state before AIInit and AXInit: voices free and stopped, counters 0, no callback.
void Reset();

// A voice by index (0 to 31).
const AXVPB& Voice(int index);
// Whether a voice that does not loop has played past its end (it then rests at its loop address).
bool VoiceRanOut(int index);

// The mixer's record of one voice.
struct MixChannel
{
    bool active; // taken in by MIXInitChannel, not released since
    std::uint32_t mode;
    int input;
    int auxA;
    int auxB;
    int auxC;
    int pan;
    int span;
    int fader;
};
MixChannel Mix(int index);

bool AIInitialized();
bool AXInitialized();
bool MIXInitialized();
// Audio frames run (and so frame callbacks made when one is registered) since Reset.
std::uint64_t FrameCount();
std::uint64_t MixUpdateCount();
// Samples the remote-speaker output was moved on by, since Reset.
std::uint64_t RemoteSamplesAdvanced();

} // namespace platform::audio
