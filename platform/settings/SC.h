#pragma once
// Host stand-in for the console's system settings. Engine code calls these by the console's names;
// the values come from the program's command line or from tests (platform/settings/SCControl.h).

#include <cstdint>

// Console languages.
constexpr std::uint8_t SC_LANG_JAPANESE = 0;
constexpr std::uint8_t SC_LANG_ENGLISH = 1;
constexpr std::uint8_t SC_LANG_GERMAN = 2;
constexpr std::uint8_t SC_LANG_FRENCH = 3;
constexpr std::uint8_t SC_LANG_SPANISH = 4;
constexpr std::uint8_t SC_LANG_ITALIAN = 5;
constexpr std::uint8_t SC_LANG_DUTCH = 6;

// Aspect ratios.
constexpr std::uint8_t SC_ASPECT_RATIO_4x3 = 0;
constexpr std::uint8_t SC_ASPECT_RATIO_16x9 = 1;

// Sound modes.
constexpr std::uint8_t SC_SOUND_MODE_MONO = 0;
constexpr std::uint8_t SC_SOUND_MODE_STEREO = 1;
constexpr std::uint8_t SC_SOUND_MODE_SURROUND = 2;

// The console's language setting.
std::uint8_t SCGetLanguage();
// The television's aspect ratio setting.
std::uint8_t SCGetAspectRatio();
// 1 when progressive scan is on.
std::uint8_t SCGetProgressiveMode();
// 1 when the 60 Hz (EuRGB60) mode is on.
std::uint8_t SCGetEuRgb60Mode();
// The sound output setting.
std::uint8_t SCGetSoundMode();
