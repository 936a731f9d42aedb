#pragma once
// Host stand-in for the Wii Remote library: connection probe, extension and data format, rumble motor,
// battery information, the speaker calls and the library's memory hooks. What the remotes report comes
// from scripts set through WPADControl.h; by default no remote is connected.

#include <cstdint>

using WPADCallback = void (*)(std::int32_t chan, std::int32_t result);
// Told the new extension device type of a remote.
using WPADExtensionCallback = void (*)(std::int32_t chan, std::int32_t type);
// The library's memory: alloc returns null when it has none; free reports success with 1.
using WPADAlloc = void* (*)(std::uint32_t size);
using WPADFree = std::int32_t (*)(void* memory);

constexpr std::int32_t WPAD_MAX_CONTROLLERS = 4;

// Results of the calls.
constexpr std::int32_t WPAD_ERR_NONE = 0;
constexpr std::int32_t WPAD_ERR_NO_CONTROLLER = -1;
constexpr std::int32_t WPAD_ERR_BUSY = -2;

// Extension device types a probe reports.
constexpr std::int32_t WPAD_DEV_CORE = 0;            // the remote alone
constexpr std::int32_t WPAD_DEV_NUNCHUK = 1;         // with a Nunchuk
constexpr std::int32_t WPAD_DEV_CLASSIC = 2;         // with a classic controller
constexpr std::int32_t WPAD_DEV_MPLS = 5;            // with MotionPlus
constexpr std::int32_t WPAD_DEV_MPLS_NUNCHUK = 6;    // MotionPlus with a Nunchuk behind it
constexpr std::int32_t WPAD_DEV_MPLS_CLASSIC = 7;    // MotionPlus with a classic controller behind it
constexpr std::int32_t WPAD_DEV_FUTURE = 251;        // a device newer than the library
constexpr std::int32_t WPAD_DEV_NOT_SUPPORTED = 252; // a device the library cannot use
constexpr std::int32_t WPAD_DEV_NOT_FOUND = 253;     // no device answered
constexpr std::int32_t WPAD_DEV_UNKNOWN = 255;       // still being identified

// Rumble motor commands.
constexpr std::int32_t WPAD_MOTOR_STOP = 0;
constexpr std::int32_t WPAD_MOTOR_RUMBLE = 1;

// Data formats: buttons, accelerometer and extension, without or with the pointer's sensor data.
constexpr std::uint32_t WPAD_FMT_ACC_EXT = 7;
constexpr std::uint32_t WPAD_FMT_ACC_DPD_EXT = 8;

// Speaker commands.
constexpr std::int32_t WPAD_SPEAKER_OFF = 0;
constexpr std::int32_t WPAD_SPEAKER_ON = 1;
constexpr std::int32_t WPAD_SPEAKER_MUTE = 2;   // the speaker's sound stops
constexpr std::int32_t WPAD_SPEAKER_UNMUTE = 3; // the speaker's sound plays
constexpr std::int32_t WPAD_SPEAKER_PLAY = 4;

// What WPADGetInfo reports of a remote; only the battery level is kept here.
struct WPADInfo
{
    std::uint8_t battery; // 0 (empty) to 4
};

// Installs the library's memory hooks.
void WPADRegisterAllocator(WPADAlloc alloc, WPADFree free);
// WPAD_ERR_NONE with the extension type in *type when the remote answers, WPAD_ERR_BUSY while it is
// being set up (type as last known), WPAD_ERR_NO_CONTROLLER when none is connected on the channel.
std::int32_t WPADProbe(std::int32_t chan, std::int32_t* type);
// The remote's information; WPAD_ERR_NONE on success.
std::int32_t WPADGetInfo(std::int32_t chan, WPADInfo* info);
// Starts or stops the rumble motor.
void WPADControlMotor(std::int32_t chan, std::int32_t command);
// Chooses the data the remote sends.
void WPADSetDataFormat(std::int32_t chan, std::uint32_t format);
// Sets the function told of extension changes; returns the one it replaces.
WPADExtensionCallback WPADSetExtensionCallback(std::int32_t chan, WPADExtensionCallback callback);
// Drops the remote's connection.
void WPADDisconnect(std::int32_t chan);

// Sends a speaker command; the callback, when given, is told the result. Returns the result.
std::int32_t WPADControlSpeaker(std::int32_t chan, std::int32_t command, WPADCallback callback);
// Whether the remote can take another block of speaker data now.
std::int32_t WPADCanSendStreamData(std::int32_t chan);
// Sends a block of encoded speaker data; returns WPAD_ERR_NONE when it was taken.
std::int32_t WPADSendStreamData(std::int32_t chan, const void* data, std::uint16_t length);
