#pragma once
// The remote-controller device: up to four Wii Remotes, each with an optional Nunchuk and MotionPlus. Every
// button, stick, pointer, motion and status value of a remote is a numbered button state, so that scripts and
// data name any of them by number. The members named Platform* and the free functions at the end bind the
// device to the remote libraries (KPAD over WPAD). All static; main thread only, apart from the library's
// callbacks, which write single words that the frame code reads.

#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"
#include "engine/platform/input/eInput.h"
#include "math/mVec3.h"
#include "platform/remote/KPAD.h"

#include <cstdint>

class eCamera;
class eSprite;

class eInputJoystick
{
public:
    static constexpr int kMaxControllers = 4;
    static constexpr int kButtonCount = 130;

    // The numbers under which a remote's inputs and values are read; stored in the game's data files.
    enum eButton : int
    {
        kStickAX = 0, // Nunchuk stick x, right positive (centred)
        kStickBX = 1, // no source here: rests at the centre
        kStickAY = 2, // Nunchuk stick y, up positive (centred)
        kStickBY = 3,
        kUp = 6,
        kDown = 7,
        kLeft = 8,
        kRight = 9,
        kMinus = 10,
        kPlus = 12,
        kA = 14,
        kB = 15,
        kC = 16,
        kZ = 17,
        kOne = 18,
        kTwo = 19,
        kHome = 20,
        kTurnAClockwise = 22, // stick A turned three quarters round
        kTurnAAnticlockwise = 23,
        kTurnBClockwise = 24,
        kTurnBAnticlockwise = 25,
        kStickAMagnitude = 26,
        kStickBMagnitude = 27,
        kStickADirection = 28, // degrees: 0 up, 90 left
        kStickBDirection = 29,
        kCopyA = 30, // copies of A, B, plus, HOME, 1, 2; the copies of 1 and 2 auto-repeat
        kCopyB = 31,
        kCopyPlus = 32,
        kCopyHome = 33,
        kCopyOne = 34,
        kCopyTwo = 35,
        kMenuLeft = 36, // cross key with auto-repeat; opposite directions cancel
        kMenuRight = 37,
        kMenuUp = 38,
        kMenuDown = 39,
        kAgainA = 40,
        kAnyButton = 41, // any of 10 to 21 but HOME
        kAcc = 42,       // 42-44 remote acceleration with gravity (m/s^2), 45 its length
        kAccNoGravity = 46,
        kVelocity = 50,
        kPosition = 54,
        kPitch = 58,
        kRoll = 59,
        kNunchukAcc = 60, // 60-77: the same eighteen values for the Nunchuk
        kNunchukAccNoGravity = 64,
        kNunchukVelocity = 68,
        kNunchukPosition = 72,
        kNunchukPitch = 76,
        kNunchukRoll = 77,
        kPointerX = 78, // -1 to 1, y up
        kPointerY = 79,
        kPointerDistance = 80,
        kPointerDistanceSpeed = 81,
        kPointerValid = 82,
        kPointerScreenX = 83, // virtual-screen units from the centre
        kPointerScreenY = 84,
        kConstant85 = 85,
        kConstant87 = 87,
        kExtension = 90,   // 0 none, 1 Nunchuk (also behind MotionPlus), -1 other
        kNotPresent = 91,  // 1 while the remote is absent
        kBatteryLow = 92,  // 1 while the battery is low
        kPointerRoll = 93, // radians
        kJerk = 94,        // 94-96, 97 length
        kNunchukJerk = 98, // 98-100, 101 length
        kMplsPitch = 102,
        kMplsRoll = 103,
        kMplsHeading = 104,
        kMplsAngle = 105, // 105-107 accumulated angles
        kMplsSpeed = 108, // 108-110 degrees per second
        kMplsPresent = 111,
        kGravity = 112, // 112-114
        kNunchukGravity = 115,
        kMplsRight = 118, // 118-120
        kWorldAcc = 121,  // 121-123, then velocity 124-126 and position 127-129 in the world frame
        kWorldVelocity = 124,
        kWorldPosition = 127,
    };

    // Binding hooks take these; bindings are fixed on this console.
    enum eAnalog : int
    {
    };
    enum eAxis : int
    {
    };
    enum eAxisElement : int
    {
    };
    // The MotionPlus revisions: 0 direction, 1 accelerometer, 2 pointer.
    enum eMotionPlusMode : int
    {
        kMotionPlusDirection = 0,
        kMotionPlusAccelerometer = 1,
        kMotionPlusPointer = 2,
    };

    // One remote's input state.
    struct eInputState
    {
        // The reset values, custom basis and attitude zero.
        eInputState();
        // Back to the reset values; the custom basis and the attitude are kept.
        void Reset();

        eInput::eButtonState m_buttons[kButtonCount];
        // The last of buttons 4 to 21 and 30 to 41 with a press edge.
        int m_lastPressedButton;
        bool m_present;
        // The present flag or the extension changed in the last read.
        bool m_presenceChanged;
        bool m_batteryLow;
        // Counts down from 60 s while the battery is low; exactly 60 s is the moment to warn.
        cTimeValue m_batteryWarningTime;
        // Counts down from 20 s to the next battery check.
        cTimeValue m_batteryCheckTime;
        bool m_rumbleEnabled;
        bool m_pointerEnabled;
        cHandleT<eSprite> m_pointerSprite;
        // Time without any change of any button value.
        cTimeValue m_idleTime;
        // Rumble asked for this frame; the motor update consumes it.
        float m_rumbleIntensity;
        // Rotation accumulated for stick A (buttons 0 and 2) and stick B (1 and 3), degrees.
        float m_turnAngleA;
        float m_turnAngleB;
        // While positive, a full-strength rumble every frame.
        cTimeValue m_rumblePulseTime;
        float m_pointerAlpha;
        // Rows of the custom MotionPlus basis.
        mVec3 m_customBasis[3];
        // The MotionPlus attitude rows: the library's Y, X and Z axes.
        mVec3 m_attitude[3];
    };

    // ---- Device ----

    static bool Initialize();
    static void Uninitialize();
    // Every record to its reset values, then every motor stopped.
    static void Reset();
    // Marks every remote present.
    static void RecheckPresent();
    // The lowest index whose remote answers the probe; -1 when none does.
    static int GetFirstPresentController();
    // A remote's idle time; for a negative index the smallest of the four; 0 for an index above 3.
    static cTimeValue GetIdleTime(int index);
    // A remote's idle time back to 0; a negative index: all four.
    static void ResetIdleTime(int index);
    // Polls the libraries, then updates the four records.
    static void Update(cTimeValue dt, bool readDevices, bool countIdle);
    // The stick-rotation gesture: presses clockwise or anticlockwise for one frame per three-quarter turn of
    // the stick; returns the new accumulated angle.
    static float CheckThumb360(float angle, eInputState* current, eInputState* previous, eButton xAxis, eButton yAxis,
                               eButton clockwise, eButton anticlockwise);
    // The pointers of remotes 0 to 3.
    static void Draw(const eCamera& camera);
    // The remote's pointer sprite at its pointer position, turned by the pointer's roll.
    static void DrawPointer(int index, const eCamera& camera);

    // Binding hooks: nothing on this console.
    static void BindReset(int index);
    static void BindAnalog(int index, eAnalog analog, eAxis axis, eAxisElement element);
    static void BindButton(int index, eButton button, bool on);
    static void PlatformCapture(int index);
    // The button bound to a button: the button itself.
    static eButton GetButtonBinding(int index, eButton button);

    // ---- Remote configuration, rumble, speaker and MotionPlus ----
    // An index outside 0 to 3 does nothing and answers false or 0 (the all-four meaning of a negative index
    // is kept where noted).

    // Motor off now; a negative index stops all four. Nothing before the platform layer is initialised.
    static void StopRumble(int index);
    static void SetPointerParam(int index, float a, float b);
    static void SetAccelParam(int index, float a, float b);
    // The integrated position and velocity of the remote, respectively the Nunchuk, to zero.
    static void ZeroMainAccelPosVel(int index);
    static void ZeroExtAccelPosVel(int index);
    // Pointer on or off; the data format follows at the next connection or extension change.
    static void EnablePointer(int index, bool on);
    static void EnableAimingMode(int index, bool on);
    // The extension type as a float: -1 before the first connection, 0 none.
    static float GetControllerExtension(int index);
    static void EnableControllerSpeaker(int index, bool on);
    // Whether the remote's speaker was switched on and is playing.
    static bool IsControllerSpeakerEnabled(int index);
    static void MotionPlusCalibrate(int index, bool start);
    static void MotionPlusSetZeroPlayParam(int index, float v);
    // Modes above 2 are ignored.
    static void MotionPlusSetZeroDriftMode(int index, unsigned int mode);
    // The library's MotionPlus defaults: direction revision off, accelerometer and pointer revision on, zero
    // drift mode 1, zero play on.
    static void MotionPlusReset(int index);
    static void MotionPlusEnable(int index, bool on);
    static void MotionPlusEnableRevisionMode(int index, eMotionPlusMode mode, bool on);
    static void MotionPlusConfigureRevisionMode(int index, eMotionPlusMode mode, float a, float b);
    static void MotionPlusSetCustomBasis(int index, const mVec3& r0, const mVec3& r1, const mVec3& r2);
    // A custom basis from one fixed axis and one axis of the current attitude (golf: down; table tennis: up).
    static void MotionPlusSetCustomGolfBasis(int index);
    static void MotionPlusSetCustomPingPongBasis(int index);
    // The attitude's angle about one axis of the custom basis, degrees.
    static float MotionPlusGetCustomAngleYL(int index, int axis);

    // ---- Platform layer ----

    static bool PlatformInitialize();
    static void PlatformUninitialize();
    // Once a frame before the remotes are updated: reads the libraries.
    static void PlatformPreUpdate();
    // Turns the remote's status into its raw readings and values.
    static void PlatformUpdate(int index);
    // The probe answers (busy counts as present).
    static bool PlatformControllerPresent(int index);
    // The battery level byte is 0.
    static bool PlatformControllerBatteryLow(int index);
    // Turns the frame's rumble demand into the motor's pulses.
    static void PlatformUpdateRumble(int index);
    static void PlatformUpdateIdle(int index, bool countIdle);

    // ---- State ----

    static eInputState s_state[kMaxControllers];
    // The records kept with a saved game state.
    static eInputState s_savedState[kMaxControllers];
    static bool s_bMasterRumbleEnabled;
    // Scripts switch it; nothing reads it on this console.
    static bool s_bSimulatedPointer;

    // The status used this frame; its wpad_err doubles as the skip mark (0 use, -1 skip).
    static KPADStatus s_pKPadStatus[kMaxControllers];
    static bool s_Wiimote_present[kMaxControllers];
    // Extension type: -1 before the first connection, 0 none.
    static std::int32_t s_Wiimote_ext[kMaxControllers];
    static std::int32_t s_Wiimote_last_ext[kMaxControllers];
    // The speaker was switched on and is playing (written by the speaker callbacks).
    static bool s_Wiimote_speaker_active[kMaxControllers];
    // MotionPlus is wanted on the remote.
    static bool s_bWMPEnabled[kMaxControllers];
    // Frames seen with MotionPlus wanted but no extension reported.
    static std::int32_t s_WMPUnknownDevStatusFrameCount[kMaxControllers];
    struct eRumbleController
    {
        float level;
        std::int32_t motorOn;
    };
    static eRumbleController s_rumbleController[kMaxControllers];
    static mVec3 s_Wiimote_gravity[kMaxControllers];
    static mVec3 s_Wiimote_last_acc[kMaxControllers];
    static mVec3 s_Wiimote_calc_vel[kMaxControllers];
    static mVec3 s_Wiimote_last_vel[kMaxControllers];
    static mVec3 s_Wiimote_calc_pos[kMaxControllers];
    static mVec3 s_Nunchuk_gravity[kMaxControllers];
    static mVec3 s_Nunchuk_last_acc[kMaxControllers];
    static mVec3 s_Nunchuk_calc_vel[kMaxControllers];
    static mVec3 s_Nunchuk_last_vel[kMaxControllers];
    static mVec3 s_Nunchuk_calc_pos[kMaxControllers];
    static bool s_bJoystickInitialized;
};

// The remote's status record (for the HOME button menu); null for an index outside 0 to 3.
void eInputJoystickGetKPADStatus(int index, KPADStatus** out);
// The library's callbacks.
void eInputJoystickConnectCallback(std::int32_t index, std::int32_t reason);
void eInputJoystickExtensionCallback(std::int32_t index, std::int32_t type);
void eInputJoystickSpeakerOnCallback(std::int32_t index, std::int32_t result);
void eInputJoystickSpeakerPlayCallback(std::int32_t index, std::int32_t result);
// Chooses the remote's data format for a device type.
void eInputJoystickSetDataFormat(std::int32_t index, std::int32_t type);
// The library's memory, from the main platform heap.
void* eInputJoystickWPADAlloc(std::uint32_t size);
std::int32_t eInputJoystickWPADFree(void* memory);
