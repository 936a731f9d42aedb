#pragma once
// Test and start-up controls of the system-settings stand-in. Nothing in the engine calls these.

#include <cstdint>

namespace platform::settings {

void SetLanguage(std::uint8_t language);
void SetAspectRatio(std::uint8_t aspect);
void SetProgressiveMode(std::uint8_t on);
void SetEuRgb60Mode(std::uint8_t on);
void SetSoundMode(std::uint8_t mode);

// Back to the defaults: English, 4:3, interlaced, 50 Hz, stereo.
void Reset();

// Applies one program argument of the form /sc_language=N, /sc_aspect=N, /sc_progressive=N,
// /sc_eurgb60=N or /sc_sound=N. Returns false, changing nothing, for any other argument or a value
// out of its range (language 0-9, aspect 0-1, progressive 0-1, 60 Hz 0-1, sound 0-2).
bool ApplyArgument(const char* argument);

} // namespace platform::settings
