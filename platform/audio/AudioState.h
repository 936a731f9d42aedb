#pragma once
// State the audio stand-in's files share; not for engine code.

#include "platform/audio/AXControl.h"

#include <atomic>

namespace platform::audio {

extern std::atomic<bool> g_aiInitialized;

// The mixer back to its state before MIXInit.
void ResetMixer();

} // namespace platform::audio
