#pragma once
// Host stand-in for the Wii Remote library: for now only the speaker calls the audio layer makes.
// The remote-controller input layer grows it.

#include <cstdint>

using WPADCallback = void (*)(std::int32_t chan, std::int32_t result);

constexpr std::int32_t WPAD_MAX_CONTROLLERS = 4;
constexpr std::int32_t WPAD_ERR_NONE = 0;
constexpr std::int32_t WPAD_ERR_NO_CONTROLLER = -1;

// Speaker commands.
constexpr std::int32_t WPAD_SPEAKER_OFF = 0;
constexpr std::int32_t WPAD_SPEAKER_ON = 1;
constexpr std::int32_t WPAD_SPEAKER_MUTE = 2;   // the speaker's sound stops
constexpr std::int32_t WPAD_SPEAKER_UNMUTE = 3; // the speaker's sound plays
constexpr std::int32_t WPAD_SPEAKER_PLAY = 4;

// Sends a speaker command; the callback, when given, is told the result. Returns the result.
std::int32_t WPADControlSpeaker(std::int32_t chan, std::int32_t command, WPADCallback callback);
// Whether the remote can take another block of speaker data now.
std::int32_t WPADCanSendStreamData(std::int32_t chan);
// Sends a block of encoded speaker data; returns WPAD_ERR_NONE when it was taken.
std::int32_t WPADSendStreamData(std::int32_t chan, const void* data, std::uint16_t length);
