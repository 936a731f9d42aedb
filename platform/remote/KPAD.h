#pragma once
// Host stand-in for the processed remote input library: per-remote status samples (buttons, accelerometers,
// pointer, Nunchuk, MotionPlus) read once a frame, with the pointer, accelerometer and MotionPlus settings the
// engine makes. The samples come from the frames scripted through WPADControl.h.

#include "platform/remote/WPAD.h"

#include <cstdint>

struct KPADVec2D
{
    float x;
    float y;
};

struct KPADVec3D
{
    float x;
    float y;
    float z;
};

// The Nunchuk's part of a sample.
struct KPADFSStatus
{
    KPADVec2D stick; // -1 to 1 each, right and up positive
    KPADVec3D acc;   // in units of g
    float acc_value; // length of acc
    float acc_speed; // change of acc_value since the previous sample
};

// The classic controller's part of a sample.
struct KPADCLStatus
{
    std::uint32_t hold;
    KPADVec2D lstick;
};

struct KPADEXStatus
{
    KPADFSStatus fs;
    KPADCLStatus cl;
};

// MotionPlus: angular speed and accumulated angle in turns, and the attitude as three axes.
struct KPADMPDir
{
    KPADVec3D X;
    KPADVec3D Y;
    KPADVec3D Z;
};

struct KPADMPStatus
{
    KPADVec3D mpls;
    KPADVec3D angle;
    KPADMPDir dir;
};

// One sample of one remote.
struct KPADStatus
{
    std::uint32_t hold;       // buttons held (KPAD_BUTTON_*)
    KPADVec3D acc;            // in units of g
    float acc_value;          // length of acc
    float acc_speed;          // change of acc_value since the previous sample
    KPADVec2D pos;            // pointer position, -1 to 1, y down
    KPADVec2D horizon;        // the pointer's horizon direction (roll)
    float dist;               // distance to the sensor bar
    float dist_speed;         // its change since the previous sample
    std::int8_t dpd_valid_fg; // non-zero while the pointer sees the sensor bar
    std::uint8_t dev_type;    // extension device type (WPAD_DEV_*)
    std::int8_t wpad_err;     // WPAD_ERR_* of the sample
    KPADEXStatus ex_status;
    KPADMPStatus mpls;
};

// Bits of KPADStatus::hold.
constexpr std::uint32_t KPAD_BUTTON_LEFT = 0x0001;
constexpr std::uint32_t KPAD_BUTTON_RIGHT = 0x0002;
constexpr std::uint32_t KPAD_BUTTON_DOWN = 0x0004;
constexpr std::uint32_t KPAD_BUTTON_UP = 0x0008;
constexpr std::uint32_t KPAD_BUTTON_PLUS = 0x0010;
constexpr std::uint32_t KPAD_BUTTON_2 = 0x0100;
constexpr std::uint32_t KPAD_BUTTON_1 = 0x0200;
constexpr std::uint32_t KPAD_BUTTON_B = 0x0400;
constexpr std::uint32_t KPAD_BUTTON_A = 0x0800;
constexpr std::uint32_t KPAD_BUTTON_MINUS = 0x1000;
constexpr std::uint32_t KPAD_BUTTON_Z = 0x2000;
constexpr std::uint32_t KPAD_BUTTON_C = 0x4000;
constexpr std::uint32_t KPAD_BUTTON_HOME = 0x8000;

// Most samples one read returns.
constexpr std::uint32_t KPAD_MAX_READ_BUFS = 16;

// MotionPlus modes KPADEnableMpls takes and KPADGetMplsStatus reports (0: off).
constexpr std::uint8_t KPAD_MPLS_MODE_MPLS_ONLY = 4;
constexpr std::uint8_t KPAD_MPLS_MODE_MPLS_NUNCHUK = 5;

// Told of a remote's connection (reason 0) and disconnection (any other reason).
using KPADConnectCallback = void (*)(std::int32_t chan, std::int32_t reason);

void KPADInit();
void KPADReset();
// Up to length samples of the remote into samples, newest first; the count read, 0 when none, negative on an
// error.
std::int32_t KPADRead(std::int32_t chan, KPADStatus* samples, std::uint32_t length);
void KPADSetConnectCallback(std::int32_t chan, KPADConnectCallback callback);

// Pointer, accelerometer and aiming settings.
void KPADSetPosParam(std::int32_t chan, float playRadius, float sensitivity);
void KPADSetHoriParam(std::int32_t chan, float playRadius, float sensitivity);
void KPADSetDistParam(std::int32_t chan, float playRadius, float sensitivity);
void KPADSetAccParam(std::int32_t chan, float playRadius, float sensitivity);
void KPADEnableDPD(std::int32_t chan);
void KPADDisableDPD(std::int32_t chan);
void KPADEnableAimingMode(std::int32_t chan);
void KPADDisableAimingMode(std::int32_t chan);

// MotionPlus: its work area, switching it on and off, its status, calibration and the revisions of its
// attitude.
std::uint32_t KPADGetMplsWorkSize();
void KPADSetMplsWorkarea(void* work);
void KPADEnableMpls(std::int32_t chan, std::uint8_t mode);
void KPADDisableMpls(std::int32_t chan);
// The mode MotionPlus runs in on the remote; 0 when it does not run.
std::uint8_t KPADGetMplsStatus(std::int32_t chan);
void KPADStartMplsCalibration(std::int32_t chan);
void KPADStopMplsCalibration(std::int32_t chan);
// The calibration's progress: a negative value while it runs, 0 when done.
float KPADWorkMplsCalibration(std::int32_t chan);
void KPADSetMplsZeroPlayParam(std::int32_t chan, float radius);
void KPADSetMplsZeroDriftMode(std::int32_t chan, std::uint32_t mode);
void KPADEnableMplsZeroPlay(std::int32_t chan);
void KPADDisableMplsZeroPlay(std::int32_t chan);
void KPADInitMplsZeroPlayParam(std::int32_t chan);
void KPADEnableMplsDirRevise(std::int32_t chan);
void KPADDisableMplsDirRevise(std::int32_t chan);
void KPADEnableMplsAccRevise(std::int32_t chan);
void KPADDisableMplsAccRevise(std::int32_t chan);
void KPADEnableMplsDpdRevise(std::int32_t chan);
void KPADDisableMplsDpdRevise(std::int32_t chan);
void KPADInitMplsDirReviseParam(std::int32_t chan);
void KPADInitMplsAccReviseParam(std::int32_t chan);
void KPADInitMplsDpdReviseParam(std::int32_t chan);
void KPADSetMplsDirReviseParam(std::int32_t chan, float revisePw);
void KPADSetMplsAccReviseParam(std::int32_t chan, float revisePw, float reviseRange);
void KPADSetMplsDpdReviseParam(std::int32_t chan, float revisePw);
