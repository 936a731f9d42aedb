// The remote device's platform layer over the remote libraries: the per-frame poll, the conversion of a
// remote's status into its button states and values, motion integration, the rumble pulses, the speaker and
// MotionPlus, and the library's callbacks.

#include "core/memory/cMemPool.h"
#include "core/system/cSaturate.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/media/eHomeButton.h"
#include "math/mMath.h"
#include "math/mVec3Cross.h"
#include "platform/remote/KPAD.h"
#include "platform/os/StandInRecord.h"
#include "platform/remote/WPAD.h"

#include <algorithm>
#include <string>

// Written by the poll and by the connect callback. Static storage starts zeroed, so wpad_err
// begins as no error, and PlatformUpdate may convert an all-zero status before the first
// successful read.
KPADStatus eInputJoystick::s_pKPadStatus[kMaxControllers];
bool eInputJoystick::s_Wiimote_present[kMaxControllers];
std::int32_t eInputJoystick::s_Wiimote_ext[kMaxControllers];
// The type PlatformUpdate saw last. It starts at 0 while PlatformInitialize sets s_Wiimote_ext to
// -1, so a first conversion before a connection already reports a change.
std::int32_t eInputJoystick::s_Wiimote_last_ext[kMaxControllers];
bool eInputJoystick::s_Wiimote_speaker_active[kMaxControllers];
bool eInputJoystick::s_bWMPEnabled[kMaxControllers] = {true, true, true, true};
std::int32_t eInputJoystick::s_WMPUnknownDevStatusFrameCount[kMaxControllers];
eInputJoystick::eRumbleController eInputJoystick::s_rumbleController[kMaxControllers];
mVec3 eInputJoystick::s_Wiimote_gravity[kMaxControllers];
mVec3 eInputJoystick::s_Wiimote_last_acc[kMaxControllers];
mVec3 eInputJoystick::s_Wiimote_calc_vel[kMaxControllers];
mVec3 eInputJoystick::s_Wiimote_last_vel[kMaxControllers];
mVec3 eInputJoystick::s_Wiimote_calc_pos[kMaxControllers];
mVec3 eInputJoystick::s_Nunchuk_gravity[kMaxControllers];
mVec3 eInputJoystick::s_Nunchuk_last_acc[kMaxControllers];
mVec3 eInputJoystick::s_Nunchuk_calc_vel[kMaxControllers];
mVec3 eInputJoystick::s_Nunchuk_last_vel[kMaxControllers];
mVec3 eInputJoystick::s_Nunchuk_calc_pos[kMaxControllers];
bool eInputJoystick::s_bJoystickInitialized = false;

namespace {

using eButtonState = eInput::eButtonState;

// The MotionPlus work area handed to the library.
void* s_pMplsWork = nullptr;

// Frames without an extension after which MotionPlus is switched off in the library.
constexpr int kMplsMissingFrames = 90;
// An acceleration whose length lies in this range counts as resting (m/s^2, both ends included).
constexpr float kRestMin = 8.33f;
// The limits are 15 percent either side of 9.8: 9.8 - 1.47 = 8.33 and 9.8 + 1.47 = 11.27.
constexpr float kRestMax = 11.27f;
// Integration moves on by a fixed sixtieth of a second per update and takes no account of the
// frame's dt.
constexpr float kStep = 1.0f / 60.0f;

// Negative indices fail here too, so a method for which -1 means all four has to deal with that
// before it asks.
bool ValidIndex(int index)
{
    return index >= 0 && index < eInputJoystick::kMaxControllers;
}

mVec3 Vec(float x, float y, float z)
{
    mVec3 v(x, y, z);
    v.w = 0.0f;
    return v;
}

mVec3 Zero()
{
    return Vec(0.0f, 0.0f, 0.0f);
}

float Length(const mVec3& v)
{
    return mSqrt(v.Dot(v));
}

// Looks at the length alone, so a slow turn in the hand still counts as resting. PlatformUpdate
// asks for two successive readings in range before it relies on the answer.
bool Resting(const mVec3& v)
{
    const float length = Length(v);
    return length >= kRestMin && length <= kRestMax;
}

mVec3 Sub(const mVec3& a, const mVec3& b)
{
    return Vec(a.x - b.x, a.y - b.y, a.z - b.z);
}

// Engine vector (x right, y forward, z up) of an accelerometer reading in units of g.
mVec3 FromAccelerometer(const KPADVec3D& acc)
{
    // A remote lying flat and still reads (0, -1, 0) in the library's axes, which becomes 9.8
    // along the engine's z axis.
    return Vec(9.8f * acc.x, 9.8f * -acc.z, 9.8f * -acc.y);
}

// A stick position (-1 to 1) as a raw reading: the centre reads 127.
unsigned char StickRaw(float position)
{
    // Limited before the offset is added: a reading far off the scale must not overflow it.
    const int raw = 127 + cSaturateCast<int>(mClamp(position * 127.0f, -128.0f, 128.0f));
    // A position of 1 gives 254 and -1 gives 0. The clamp catches the one value below the byte
    // range, 127 - 128 = -1, which would otherwise wrap round to 255.
    return static_cast<unsigned char>(std::clamp(raw, 0, 255));
}

void SetVec(eButtonState* buttons, int first, const mVec3& v)
{
    buttons[first].m_value = v.x;
    buttons[first + 1].m_value = v.y;
    buttons[first + 2].m_value = v.z;
}

void SetVecLength(eButtonState* buttons, int first, const mVec3& v)
{
    // Takes four consecutive button numbers, the components and then the length; with first = 42
    // the length lands in 45.
    SetVec(buttons, first, v);
    buttons[first + 3].m_value = Length(v);
}

mVec3 GetVec(const eButtonState* buttons, int first)
{
    return Vec(buttons[first].m_value, buttons[first + 1].m_value, buttons[first + 2].m_value);
}

// Trapezoid-like integration of one accelerometer: the sum of two samples times 1/60, not half of it.
void Integrate(const mVec3& acc, const mVec3& gravity, mVec3& lastAcc, mVec3& vel, mVec3& lastVel, mVec3& pos)
{
    // The present gravity is taken from both samples, so a gravity vector replaced in this update
    // does not show up as a jump in acceleration. With a steady 3 m/s^2 left over, one call adds
    // (3 + 3) / 60 = 0.1 to the velocity.
    const mVec3 a = Sub(acc, gravity);
    const mVec3 previous = Sub(lastAcc, gravity);
    vel =
        Vec(vel.x + (a.x + previous.x) * kStep, vel.y + (a.y + previous.y) * kStep, vel.z + (a.z + previous.z) * kStep);
    // Stored after the old sample has been used. The rest test of the next update reads the same
    // value.
    lastAcc = acc;
    pos = Vec(pos.x + (vel.x + lastVel.x) * kStep, pos.y + (vel.y + lastVel.y) * kStep,
              pos.z + (vel.z + lastVel.z) * kStep);
    lastVel = vel;
}

// The eighteen motion values of one accelerometer from its first number on: acceleration, without gravity,
// velocity, position (each with its length), then pitch and roll from the gravity vector.
void SetMotion(eButtonState* buttons, int first, const mVec3& acc, const mVec3& gravity, const mVec3& vel,
               const mVec3& pos)
{
    SetVecLength(buttons, first, acc);
    SetVecLength(buttons, first + 4, Sub(acc, gravity));
    SetVecLength(buttons, first + 8, vel);
    SetVecLength(buttons, first + 12, pos);
    const float g = Length(gravity);
    // Gravity is zero until a first resting reading or a MotionPlus attitude has supplied it, and
    // dividing by its length would then give no usable angle.
    if (g == 0.0f) {
        buttons[first + 16].m_value = 0.0f;
        buttons[first + 17].m_value = 0.0f;
    } else {
        // For a gravity of length 9.8 with a y part of 4.9 the ratio is 0.5 and the pitch 30
        // degrees; an x part of 4.9 gives a roll of -30. The clamp keeps rounding from pushing the
        // ratio past 1, where the arcsine has no result.
        buttons[first + 16].m_value = mAsin(mClamp(gravity.y / g, -1.0f, 1.0f)) * mRAD_TO_DEG;
        buttons[first + 17].m_value = -mAsin(mClamp(gravity.x / g, -1.0f, 1.0f)) * mRAD_TO_DEG;
    }
}

// The projection of v on u; zero for a zero u.
mVec3 Project(const mVec3& v, const mVec3& u)
{
    const float uu = u.Dot(u);
    if (uu == 0.0f) {
        return Zero();
    }
    // Dividing by the squared length makes the length of u irrelevant: v = (2, 3, 0) on u = (2, 0,
    // 0) gives k = 4 / 4 = 1 and the result (2, 0, 0).
    const float k = v.Dot(u) / uu;
    return Vec(u.x * k, u.y * k, u.z * k);
}

// v without its part along the unit axis, normalised when it is not zero.
mVec3 Orthogonal(const mVec3& v, const mVec3& axis)
{
    // A v that runs along the axis leaves nothing over, and the result is then the zero vector
    // instead of a unit one.
    mVec3 r = Sub(v, Project(v, axis));
    r.Normalize();
    return r;
}

// Zero counts as positive, so a product of exactly 0 cannot wipe out the length it is multiplied
// with.
float Sign(float v)
{
    return v >= 0.0f ? 1.0f : -1.0f;
}

} // namespace

// ---- Start-up and shut-down ----

bool eInputJoystick::PlatformInitialize()
{
    // The allocator is registered before KPADInit so that memory the library asks for while
    // starting comes from the platform heap.
    WPADRegisterAllocator(eInputJoystickWPADAlloc, eInputJoystickWPADFree);
    KPADInit();
    if (s_pMplsWork == nullptr) {
        s_pMplsWork = cPlatformMalloc(KPADGetMplsWorkSize(), false, 0);
    }
    // Without a work area the start fails before any remote is set up, and s_bJoystickInitialized
    // stays false, which keeps StopRumble away from the library.
    if (s_pMplsWork == nullptr) {
        return false;
    }
    KPADSetMplsWorkarea(s_pMplsWork);
    KPADReset();
    for (int index = 0; index < kMaxControllers; ++index) {
        KPADSetConnectCallback(index, eInputJoystickConnectCallback);
        s_rumbleController[index] = {0.0f, 0};
        s_bWMPEnabled[index] = true;
        MotionPlusReset(index);
        KPADEnableMpls(index, KPAD_MPLS_MODE_MPLS_ONLY);
        // Marks the extension as not known yet; the connect callback or the poll puts the probed
        // type here.
        s_Wiimote_ext[index] = -1;
    }
    // Set last, when the library is running and each remote has its callback and its MotionPlus
    // settings.
    s_bJoystickInitialized = true;
    return true;
}

void eInputJoystick::PlatformUninitialize()
{
    // The stop command goes to all four channels whatever motorOn says, so no remote is left
    // rumbling after the program has let go of it.
    for (int index = 0; index < kMaxControllers; ++index) {
        WPADControlMotor(index, WPAD_MOTOR_STOP);
        s_rumbleController[index].motorOn = 0;
    }
    // Input goes down only as the program ends: the library is done with its work area.
    cPlatformFree(s_pMplsWork, false);
    s_pMplsWork = nullptr;
}

void* eInputJoystickWPADAlloc(std::uint32_t size)
{
    return cPlatformMalloc(size, false, 0);
}

std::int32_t eInputJoystickWPADFree(void* memory)
{
    cPlatformFree(memory, false);
    return 1;
}

// ---- Per-frame poll ----

void eInputJoystick::PlatformPreUpdate()
{
    // The poll is where a HOME press is seen; the menu it opens runs its own frames over the remotes and the
    // sound, so input, audio and the HOME button call each other.
    eHomeButton::CheckHomeButtonPressed();

    for (int index = 0; index < kMaxControllers; ++index) {
        KPADStatus samples[KPAD_MAX_READ_BUFS];
        // Several samples may have gathered since the last frame. The newest is at index 0, and
        // its error code decides for the whole batch.
        const std::int32_t n = KPADRead(index, samples, KPAD_MAX_READ_BUFS);
        // A failed read leaves the previous status in place.
        if (n <= 0 || samples[0].wpad_err != WPAD_ERR_NONE) {
            continue;
        }
        const int count = std::min<int>(n, static_cast<int>(KPAD_MAX_READ_BUFS));
        KPADStatus& status = s_pKPadStatus[index];

        std::int32_t type = 0;
        const bool wasPresent = s_Wiimote_present[index];
        // Busy and other probe errors still count as present here; the one answer that means
        // absent is the missing controller.
        const bool present = WPADProbe(index, &type) != WPAD_ERR_NO_CONTROLLER;
        s_Wiimote_present[index] = present;
        if (present) {
            s_Wiimote_ext[index] = type;
            // A remote noticed by the probe before its connect callback gets the same data format,
            // extension callback and speaker set-up. The callback sets s_Wiimote_present as well,
            // so whichever comes first spares the other this work.
            if (!wasPresent) {
                eInputJoystickSetDataFormat(index, type);
                WPADSetExtensionCallback(index, eInputJoystickExtensionCallback);
                status.wpad_err = WPAD_ERR_NONE;
                if (!eHomeButton::s_bHomeMenuShown) {
                    EnableControllerSpeaker(index, true);
                }
            }
        } else if (wasPresent) {
            status.wpad_err = WPAD_ERR_NO_CONTROLLER;
        }

        // The newest sample, with the accelerations averaged over the samples and their speeds summed.
        status = samples[0];
        // Three x readings of 0.9, 1.0 and 1.1 are averaged to 1.0, while speeds of 0.1, 0.2 and
        // 0.1 add up to 0.4, so the speeds cover the whole frame. The totals are written after the
        // copy of samples[0], which would overwrite them.
        const float w = 1.0f / static_cast<float>(count);
        KPADVec3D acc{0.0f, 0.0f, 0.0f};
        KPADVec3D fsAcc{0.0f, 0.0f, 0.0f};
        float accValue = 0.0f;
        float fsAccValue = 0.0f;
        float accSpeed = 0.0f;
        float fsAccSpeed = 0.0f;
        float distSpeed = 0.0f;
        for (int i = 0; i < count; ++i) {
            const KPADStatus& s = samples[i];
            acc.x += s.acc.x * w;
            acc.y += s.acc.y * w;
            acc.z += s.acc.z * w;
            accValue += s.acc_value * w;
            fsAcc.x += s.ex_status.fs.acc.x * w;
            fsAcc.y += s.ex_status.fs.acc.y * w;
            fsAcc.z += s.ex_status.fs.acc.z * w;
            fsAccValue += s.ex_status.fs.acc_value * w;
            accSpeed += s.acc_speed;
            fsAccSpeed += s.ex_status.fs.acc_speed;
            distSpeed += s.dist_speed;
        }
        status.acc = acc;
        status.acc_value = accValue;
        status.ex_status.fs.acc = fsAcc;
        status.ex_status.fs.acc_value = fsAccValue;
        status.acc_speed = accSpeed;
        status.ex_status.fs.acc_speed = fsAccSpeed;
        status.dist_speed = distSpeed;

        const std::int32_t devType = status.dev_type;
        // Keeps the library's MotionPlus mode in line with the device type reported, so plugging
        // in or removing a Nunchuk behind the MotionPlus switches the mode. A mode already reached
        // is not requested again.
        if (s_bWMPEnabled[index]) {
            std::int32_t& missing = s_WMPUnknownDevStatusFrameCount[index];
            if (devType == WPAD_DEV_MPLS) {
                missing = 0;
                if (KPADGetMplsStatus(index) != 5) {
                    KPADEnableMpls(index, KPAD_MPLS_MODE_MPLS_ONLY);
                }
            } else if (devType == WPAD_DEV_MPLS_NUNCHUK) {
                missing = 0;
                if (KPADGetMplsStatus(index) != 6) {
                    KPADEnableMpls(index, KPAD_MPLS_MODE_MPLS_NUNCHUK);
                }
            } else if (devType == WPAD_DEV_CORE) {
                // Counts readings that show a bare remote. From 0, the first 91 of them raise the
                // counter to 91, and the 92nd switches MotionPlus off and starts the count again.
                // s_bWMPEnabled stays true, so a MotionPlus type reported later turns the mode on
                // once more.
                if (missing > kMplsMissingFrames) {
                    KPADDisableMpls(index);
                    missing = 0;
                } else {
                    ++missing;
                }
            }
        }

        // A MotionPlus with nothing plugged into it falls under -1. The value is written before
        // Update copies the record, so a change here does not by itself count as activity for the
        // idle time.
        float extension = -1.0f;
        if (devType == WPAD_DEV_CORE) {
            extension = 0.0f;
        } else if (devType == WPAD_DEV_NUNCHUK || devType == WPAD_DEV_MPLS_NUNCHUK) {
            extension = 1.0f;
        }
        s_state[index].m_buttons[kExtension].m_value = extension;
    }
}

// ---- Conversion of one remote ----

namespace {

// Buttons, the stick and the buttons derived from them: copies, menu directions (opposite directions
// cancel), "any button".
void ConvertButtons(const KPADStatus& k, eButtonState* b)
{
    using enum eInputJoystick::eButton;
    // The centre reads 127; the stick dead zone absorbs the difference from 128.
    const float sx = k.ex_status.fs.stick.x;
    const float sy = k.ex_status.fs.stick.y;
    // A first value from the unfiltered stick; Update works the magnitude out again once the dead
    // zone has been applied.
    b[kStickAMagnitude].m_value = std::min(1.0f, mSqrt(sx * sx + sy * sy));
    b[kStickAX].m_raw = StickRaw(sx);
    b[kStickAY].m_raw = StickRaw(sy);
    // Stick B has no hardware behind it, so its axes get the same centre reading that stick A has
    // at rest.
    b[kStickBX].m_raw = 127;
    b[kStickBY].m_raw = 127;

    static constexpr struct
    {
        std::uint32_t bit;
        int button;
    } kButtons[] = {
        {KPAD_BUTTON_A, kA},       {KPAD_BUTTON_B, kB},         {KPAD_BUTTON_C, kC},       {KPAD_BUTTON_Z, kZ},
        {KPAD_BUTTON_1, kOne},     {KPAD_BUTTON_2, kTwo},       {KPAD_BUTTON_UP, kUp},     {KPAD_BUTTON_DOWN, kDown},
        {KPAD_BUTTON_LEFT, kLeft}, {KPAD_BUTTON_RIGHT, kRight}, {KPAD_BUTTON_HOME, kHome}, {KPAD_BUTTON_MINUS, kMinus},
        {KPAD_BUTTON_PLUS, kPlus},
    };
    for (const auto& mapping : kButtons) {
        // Writes the held state at full scale or zero. Press edges are not taken from the library;
        // they come from Update, which compares with the previous record.
        b[mapping.button].m_raw = (k.hold & mapping.bit) != 0 ? 255 : 0;
    }

    b[kConstant85].m_value = -1.0f;
    b[kConstant87].m_value = -1.0f;

    // Copies the whole button state, not just the reading. Update then works out edges for the
    // copy from the copy's own previous state, which is what lets the copies of 1 and 2 repeat
    // while the originals do not.
    b[kCopyA] = b[kA];
    b[kCopyB] = b[kB];
    b[kCopyOne] = b[kOne];
    b[kCopyTwo] = b[kTwo];
    b[kCopyPlus] = b[kPlus];
    b[kCopyHome] = b[kHome];
    b[kMenuLeft].m_raw = b[kLeft].m_raw != 0 ? 255 : 0;
    b[kMenuRight].m_raw = b[kRight].m_raw != 0 ? 255 : 0;
    b[kMenuUp].m_raw = b[kUp].m_raw != 0 ? 255 : 0;
    b[kMenuDown].m_raw = b[kDown].m_raw != 0 ? 255 : 0;
    b[kAgainA].m_raw = b[kA].m_raw != 0 ? 255 : 0;
    // Left and right together become neither, so a menu cannot receive two opposite steps in one
    // frame. The plain buttons 6 to 9 keep both readings.
    if (b[kMenuLeft].m_raw == 255 && b[kMenuRight].m_raw == 255) {
        b[kMenuLeft].m_raw = 0;
        b[kMenuRight].m_raw = 0;
    }
    if (b[kMenuUp].m_raw == 255 && b[kMenuDown].m_raw == 255) {
        b[kMenuUp].m_raw = 0;
        b[kMenuDown].m_raw = 0;
    }
    bool any = false;
    // Starts at 10, so neither the cross key nor the stick counts as "any button"; the HOME button
    // is left out by the test.
    for (int button = kMinus; button <= 21; ++button) {
        if (button != kHome && b[button].m_raw != 0) {
            any = true;
        }
    }
    b[kAnyButton].m_raw = any ? 255 : 0;
}

// MotionPlus speeds and angles (the library gives turns), the attitude angles and the attitude frame.
void ConvertAttitude(const KPADStatus& k, eButtonState* b, eInputJoystick::eInputState& state)
{
    using enum eInputJoystick::eButton;
    const KPADVec3D& dx = k.mpls.dir.X;
    const KPADVec3D& dy = k.mpls.dir.Y;
    const KPADVec3D& dz = k.mpls.dir.Z;
    // A quarter turn, 0.25, becomes 90 degrees. The library's y and z change places here to suit
    // the engine's axis order, and in the frame vectors below as well.
    SetVec(b, kMplsSpeed, Vec(360.0f * k.mpls.mpls.x, 360.0f * k.mpls.mpls.z, 360.0f * k.mpls.mpls.y));
    SetVec(b, kMplsAngle, Vec(360.0f * k.mpls.angle.x, 360.0f * k.mpls.angle.z, 360.0f * k.mpls.angle.y));
    const mVec3 ex = Vec(dx.x, dx.z, dx.y);
    const mVec3 ey = Vec(dz.x, dz.z, dz.y);
    const mVec3 ez = Vec(dy.x, dy.z, dy.y);
    const float pitch = mAsin(mClamp(ey.z, -1.0f, 1.0f)) * mRAD_TO_DEG;
    float roll;
    // Pointing straight up or down, ex.z and ez.z both vanish and their arctangent says nothing
    // about the roll. The x parts of the same two axes still show it, so they are used there.
    if (std::fabs(std::fabs(pitch) - 90.0f) <= 1e-5f) {
        roll = mAtan2(ez.x, ex.x) * mRAD_TO_DEG;
    } else {
        roll = mAtan2(-ex.z, ez.z) * mRAD_TO_DEG;
    }
    float heading = mAtan2(-ey.x, ey.y) * mRAD_TO_DEG;
    // Gives the heading the same range as the stick directions, above -180 and up to 180.
    if (heading <= -180.0f) {
        heading += 360.0f;
    }
    b[kMplsPitch].m_value = pitch;
    b[kMplsRoll].m_value = roll;
    b[kMplsHeading].m_value = heading;
    // These rows keep the library's own axis order, without the swap used above, because the
    // custom basis methods work in that order.
    state.m_attitude[0] = Vec(dy.x, dy.y, dy.z);
    state.m_attitude[1] = Vec(dx.x, dx.y, dx.z);
    state.m_attitude[2] = Vec(dz.x, dz.y, dz.z);
}

} // namespace

void eInputJoystick::PlatformUpdate(int index)
{
    if (!ValidIndex(index)) {
        return;
    }
    const KPADStatus& k = s_pKPadStatus[index];
    // An absent remote is left out here. Its raw readings were cleared by Update and so read as
    // released, while motion and pointer values stay as last converted.
    if (k.wpad_err != WPAD_ERR_NONE) {
        return;
    }
    eInputState& state = s_state[index];
    eButtonState* const b = state.m_buttons;
    // Update has already set the flag from the presence test, so an extension change can add to it
    // but not cancel it.
    if (s_Wiimote_ext[index] != s_Wiimote_last_ext[index]) {
        s_Wiimote_last_ext[index] = s_Wiimote_ext[index];
        state.m_presenceChanged = true;
    }

    ConvertButtons(k, b);

    // Accelerations, and their change against the values of the previous update.
    const mVec3 acc = FromAccelerometer(k.acc);
    const mVec3 nunchukAcc = FromAccelerometer(k.ex_status.fs.acc);
    // Reads the acceleration stored by the previous update, so it has to come before SetMotion
    // overwrites those buttons. A change of 0.5 gives a jerk of 15.
    mVec3 jerk = Sub(acc, GetVec(b, kAcc));
    jerk.Scale(30.0f);
    mVec3 nunchukJerk = Sub(nunchukAcc, GetVec(b, kNunchukAcc));
    nunchukJerk.Scale(30.0f);

    const bool mpls = KPADGetMplsStatus(index) != 0;
    b[kMplsPresent].m_value = mpls ? 1.0f : 0.0f;

    const KPADVec3D& dx = k.mpls.dir.X;
    const KPADVec3D& dy = k.mpls.dir.Y;
    const KPADVec3D& dz = k.mpls.dir.Z;
    mVec3& gravity = s_Wiimote_gravity[index];
    // Compares with the reading of the previous update, which Integrate replaces further down; the
    // test would otherwise check the same sample twice.
    const bool resting = Resting(acc) && Resting(s_Wiimote_last_acc[index]);
    if (!mpls) {
        // Without MotionPlus, gravity can be measured only at rest and is held in between, so
        // whatever differs from it counts as movement. Clearing velocity and position here stops
        // the error of the integration from growing without end.
        if (resting) {
            gravity = acc;
            ZeroMainAccelPosVel(index);
        }
        SetVec(b, kMplsRight, Zero());
    } else {
        // The attitude gives gravity; resting only re-zeroes the integration.
        constexpr float kG = 9.80665f;
        // With the library's axes at X (1, 0, 0), Y (0, 1, 0) and Z (0, 0, 1) this gives (0, 0,
        // 9.80665), in line with what FromAccelerometer yields for a flat remote. Gravity
        // therefore follows the attitude even in the middle of a swing.
        gravity = Vec(kG * -dx.y, kG * dz.y, kG * dy.y);
        SetVec(b, kMplsRight, Vec(dx.x, -dx.z, -dx.y));
        if (resting) {
            ZeroMainAccelPosVel(index);
        }
    }
    mVec3& nunchukGravity = s_Nunchuk_gravity[index];
    // No attitude is used for the Nunchuk, so its gravity comes from resting readings whether or
    // not a MotionPlus is present.
    if (Resting(nunchukAcc) && Resting(s_Nunchuk_last_acc[index])) {
        nunchukGravity = nunchukAcc;
        ZeroExtAccelPosVel(index);
    }

    // Runs after gravity has been settled for this frame, and after a rest has cleared the sums,
    // so the new step starts from the corrected values.
    Integrate(acc, gravity, s_Wiimote_last_acc[index], s_Wiimote_calc_vel[index], s_Wiimote_last_vel[index],
              s_Wiimote_calc_pos[index]);
    Integrate(nunchukAcc, nunchukGravity, s_Nunchuk_last_acc[index], s_Nunchuk_calc_vel[index],
              s_Nunchuk_last_vel[index], s_Nunchuk_calc_pos[index]);

    ConvertAttitude(k, b, state);

    // Remote motion turned into the world frame by the attitude.
    const mVec3 r1 = Vec(dx.x, -dz.x, -dy.x);
    const mVec3 r2 = Vec(-dx.z, dz.z, dy.z);
    // The same direction as the gravity taken from the attitude above, so gravity turned into the
    // world frame lies along z.
    const mVec3 r3 = Vec(-dx.y, dz.y, dy.y);
    const auto toWorld = [&](const mVec3& v) { return Vec(r1.Dot(v), r2.Dot(v), r3.Dot(v)); };
    // Gravity is removed before the turn, so a remote held still gives about zero whichever way it
    // points.
    SetVec(b, kWorldAcc, toWorld(Sub(acc, gravity)));
    SetVec(b, kWorldVelocity, toWorld(s_Wiimote_calc_vel[index]));
    SetVec(b, kWorldPosition, toWorld(s_Wiimote_calc_pos[index]));

    SetVecLength(b, kJerk, jerk);
    SetVecLength(b, kNunchukJerk, nunchukJerk);
    SetMotion(b, kAcc, acc, gravity, s_Wiimote_calc_vel[index], s_Wiimote_calc_pos[index]);
    SetMotion(b, kNunchukAcc, nunchukAcc, nunchukGravity, s_Nunchuk_calc_vel[index], s_Nunchuk_calc_pos[index]);

    b[kPointerX].m_value = k.pos.x;
    // The library counts downwards, so the sign is turned to make up positive. Position and
    // distance are written even when the pointer is not seen; readers have to check kPointerValid.
    b[kPointerY].m_value = -k.pos.y;
    b[kPointerDistance].m_value = k.dist;
    b[kPointerDistanceSpeed].m_value = k.dist_speed;
    b[kPointerValid].m_value = k.dpd_valid_fg != 0 ? 1.0f : 0.0f;
    // A level horizon of (1, 0) gives 0. The result is in radians, unlike the other angles stored
    // here, and DrawPointer converts it.
    b[kPointerRoll].m_value = mAtan2(k.horizon.y, k.horizon.x);

    SetVec(b, kGravity, gravity);
    SetVec(b, kNunchukGravity, nunchukGravity);
}

// ---- Presence, battery, rumble ----

bool eInputJoystick::PlatformControllerPresent(int index)
{
    if (!ValidIndex(index)) {
        return false;
    }
    std::int32_t type = 0;
    const std::int32_t result = WPADProbe(index, &type);
    // Stricter than the poll, which takes any answer but a missing controller as present; here an
    // error other than busy means absent.
    return result == WPAD_ERR_NONE || result == WPAD_ERR_BUSY;
}

bool eInputJoystick::PlatformControllerBatteryLow(int index)
{
    // An absent remote or a failed query answers false, so the low state needs an actual level of
    // 0 and a lost connection starts no battery warning.
    if (!ValidIndex(index) || !PlatformControllerPresent(index)) {
        return false;
    }
    WPADInfo info{};
    if (WPADGetInfo(index, &info) != WPAD_ERR_NONE) {
        return false;
    }
    return info.battery == 0;
}

// Strength becomes the share of frames in which the motor runs. With a demand of 0.3 in every
// frame the level goes 0.3, 0.6, 0.9, 1.2: the fourth frame starts the motor and sets the level to
// 0.095. The next goes to 0.395 and stops it, then come 0.695 and 0.995, so from there it runs one
// frame in three.
void eInputJoystick::PlatformUpdateRumble(int index)
{
    if (!ValidIndex(index)) {
        return;
    }
    eRumbleController& rumble = s_rumbleController[index];
    float& intensity = s_state[index].m_rumbleIntensity;
    // The motor is commanded only when its state changes; a level climbing from 0.095 to 0.95 gives one
    // frame of rumble.
    if (rumble.level >= 0.95f && rumble.motorOn != 1) {
        rumble.motorOn = 1;
        WPADControlMotor(index, WPAD_MOTOR_RUMBLE);
    } else if (rumble.level < 0.095f && rumble.motorOn != 0) {
        rumble.motorOn = 0;
        WPADControlMotor(index, WPAD_MOTOR_STOP);
    } else {
        // A demand of 1 passes the threshold each time, since 0.095 + 1 is above 0.95, and the
        // motor stays on with no further command.
        rumble.level += intensity;
        if (rumble.level >= 0.95f) {
            rumble.level = 0.095f;
            if (rumble.motorOn != 1) {
                rumble.motorOn = 1;
                WPADControlMotor(index, WPAD_MOTOR_RUMBLE);
            }
        } else if (rumble.motorOn != 0) {
            rumble.motorOn = 0;
            WPADControlMotor(index, WPAD_MOTOR_STOP);
        }
    }
    // The demand holds for one frame; whoever wants the rumble to last has to add to it again
    // before the next update.
    intensity = 0.0f;
}

void eInputJoystick::PlatformUpdateIdle(int, bool) {}

void eInputJoystick::StopRumble(int index)
{
    // Noted for the tests of the game's reset handling, which check that rumble stops first.
    platform::RecordCall(("eInputJoystick::StopRumble(" + std::to_string(index) + ")").c_str());
    if (!s_bJoystickInitialized) {
        return;
    }
    if (index < 0) {
        for (int i = 0; i < kMaxControllers; ++i) {
            // motorOn has to follow the hardware. If it stayed at 1, PlatformUpdateRumble would
            // take the motor as running and not send the next start command.
            s_rumbleController[i].motorOn = 0;
            WPADControlMotor(i, WPAD_MOTOR_STOP);
        }
    } else if (ValidIndex(index)) {
        s_rumbleController[index].motorOn = 0;
        WPADControlMotor(index, WPAD_MOTOR_STOP);
    }
}

// ---- Remote configuration ----

void eInputJoystick::SetPointerParam(int index, float a, float b)
{
    if (!ValidIndex(index)) {
        return;
    }
    // One pair of values serves position, horizon and distance alike, so the three are filtered in
    // the same way.
    KPADSetPosParam(index, a, b);
    KPADSetHoriParam(index, a, b);
    KPADSetDistParam(index, a, b);
}

void eInputJoystick::SetAccelParam(int index, float a, float b)
{
    if (ValidIndex(index)) {
        KPADSetAccParam(index, a, b);
    }
}

void eInputJoystick::ZeroMainAccelPosVel(int index)
{
    if (ValidIndex(index)) {
        // Gravity and the last acceleration are left as they are, so the rest test of the next
        // update still has its earlier sample.
        s_Wiimote_calc_pos[index] = Zero();
        s_Wiimote_calc_vel[index] = Zero();
    }
}

void eInputJoystick::ZeroExtAccelPosVel(int index)
{
    if (ValidIndex(index)) {
        s_Nunchuk_calc_pos[index] = Zero();
        s_Nunchuk_calc_vel[index] = Zero();
    }
}

void eInputJoystick::EnablePointer(int index, bool on)
{
    if (!ValidIndex(index)) {
        return;
    }
    if (on) {
        KPADEnableDPD(index);
    } else {
        KPADDisableDPD(index);
    }
    // DrawPointer and the choice of data format both read this flag.
    s_state[index].m_pointerEnabled = on;
}

void eInputJoystick::EnableAimingMode(int index, bool on)
{
    if (!ValidIndex(index)) {
        return;
    }
    if (on) {
        KPADEnableAimingMode(index);
    } else {
        KPADDisableAimingMode(index);
    }
}

float eInputJoystick::GetControllerExtension(int index)
{
    // Gives the library's own type number, which differs from the 0, 1 or -1 stored in the
    // kExtension button.
    return ValidIndex(index) ? static_cast<float>(s_Wiimote_ext[index]) : 0.0f;
}

// ---- Speaker ----

void eInputJoystick::EnableControllerSpeaker(int index, bool on)
{
    if (!ValidIndex(index)) {
        return;
    }
    if (on) {
        // Switching on happens in steps: the callback of this command sends the play command, and
        // that one's callback mutes the speaker. s_Wiimote_speaker_active is therefore not yet set
        // when this returns.
        WPADControlSpeaker(index, WPAD_SPEAKER_ON, eInputJoystickSpeakerOnCallback);
    } else {
        WPADControlSpeaker(index, WPAD_SPEAKER_OFF, nullptr);
        s_Wiimote_speaker_active[index] = false;
    }
}

bool eInputJoystick::IsControllerSpeakerEnabled(int index)
{
    return ValidIndex(index) && s_Wiimote_speaker_active[index];
}

void eInputJoystickSpeakerOnCallback(std::int32_t index, std::int32_t result)
{
    if (!ValidIndex(index)) {
        return;
    }
    if (result == WPAD_ERR_NONE) {
        // With the HOME menu open the speaker is neither marked active nor told to play, and the
        // chain ends here.
        if (!eHomeButton::s_bHomeMenuShown) {
            // Marked before the play command: its callback may come at once and switch the speaker off again.
            eInputJoystick::s_Wiimote_speaker_active[index] = true;
            WPADControlSpeaker(index, WPAD_SPEAKER_PLAY, eInputJoystickSpeakerPlayCallback);
        }
    } else {
        WPADControlSpeaker(index, WPAD_SPEAKER_OFF, nullptr);
        eInputJoystick::s_Wiimote_speaker_active[index] = false;
    }
}

void eInputJoystickSpeakerPlayCallback(std::int32_t index, std::int32_t result)
{
    if (!ValidIndex(index)) {
        return;
    }
    if (result == WPAD_ERR_NONE) {
        // Silent until the audio layer starts a sound on the remote.
        WPADControlSpeaker(index, WPAD_SPEAKER_MUTE, nullptr);
    } else {
        // A failed play command takes back both the power-on and the active mark, so
        // IsControllerSpeakerEnabled does not report a speaker that cannot play.
        WPADControlSpeaker(index, WPAD_SPEAKER_OFF, nullptr);
        eInputJoystick::s_Wiimote_speaker_active[index] = false;
    }
}

// ---- MotionPlus ----

void eInputJoystick::MotionPlusCalibrate(int index, bool start)
{
    if (!ValidIndex(index)) {
        return;
    }
    if (start) {
        KPADStartMplsCalibration(index);
    } else {
        KPADStopMplsCalibration(index);
    }
}

void eInputJoystick::MotionPlusSetZeroPlayParam(int index, float v)
{
    if (ValidIndex(index)) {
        KPADSetMplsZeroPlayParam(index, v);
    }
}

void eInputJoystick::MotionPlusSetZeroDriftMode(int index, unsigned int mode)
{
    // The mode is unsigned, so a negative number passed in arrives as a very large one and is
    // turned away by the same test.
    if (ValidIndex(index) && mode <= 2) {
        KPADSetMplsZeroDriftMode(index, mode);
    }
}

void eInputJoystick::MotionPlusReset(int index)
{
    if (!ValidIndex(index)) {
        return;
    }
    // The on and off states come first, then the parameters, which discards what
    // MotionPlusConfigureRevisionMode or MotionPlusSetZeroPlayParam set earlier. Whether
    // MotionPlus is wanted, and the custom basis, are not touched.
    KPADDisableMplsDirRevise(index);
    KPADEnableMplsAccRevise(index);
    KPADEnableMplsDpdRevise(index);
    KPADInitMplsDirReviseParam(index);
    KPADInitMplsAccReviseParam(index);
    KPADInitMplsDpdReviseParam(index);
    KPADSetMplsZeroDriftMode(index, 1);
    KPADDisableMplsZeroPlay(index);
    KPADEnableMplsZeroPlay(index);
    KPADInitMplsZeroPlayParam(index);
}

void eInputJoystick::MotionPlusEnable(int index, bool on)
{
    if (!ValidIndex(index)) {
        return;
    }
    if (on) {
        // A count left from before would shorten the time the MotionPlus is given to show up. The
        // poll changes to the Nunchuk mode by itself if one is reported.
        s_WMPUnknownDevStatusFrameCount[index] = 0;
        s_bWMPEnabled[index] = true;
        KPADEnableMpls(index, KPAD_MPLS_MODE_MPLS_ONLY);
    } else {
        // The flag has to be cleared as well, or the poll would switch MotionPlus on again at the
        // next reading that reports one.
        s_bWMPEnabled[index] = false;
        KPADDisableMpls(index);
    }
}

void eInputJoystick::MotionPlusEnableRevisionMode(int index, eMotionPlusMode mode, bool on)
{
    if (!ValidIndex(index)) {
        return;
    }
    switch (mode) {
    case kMotionPlusDirection:
        on ? KPADEnableMplsDirRevise(index) : KPADDisableMplsDirRevise(index);
        break;
    case kMotionPlusAccelerometer:
        on ? KPADEnableMplsAccRevise(index) : KPADDisableMplsAccRevise(index);
        break;
    case kMotionPlusPointer:
        on ? KPADEnableMplsDpdRevise(index) : KPADDisableMplsDpdRevise(index);
        break;
    default:
        break;
    }
}

// The accelerometer mode uses both values; direction and pointer take a and ignore b. Other modes
// change nothing.
void eInputJoystick::MotionPlusConfigureRevisionMode(int index, eMotionPlusMode mode, float a, float b)
{
    if (!ValidIndex(index)) {
        return;
    }
    switch (mode) {
    case kMotionPlusDirection:
        KPADSetMplsDirReviseParam(index, a);
        break;
    case kMotionPlusAccelerometer:
        KPADSetMplsAccReviseParam(index, a, b);
        break;
    case kMotionPlusPointer:
        KPADSetMplsDpdReviseParam(index, a);
        break;
    default:
        break;
    }
}

void eInputJoystick::MotionPlusSetCustomBasis(int index, const mVec3& r0, const mVec3& r1, const mVec3& r2)
{
    if (!ValidIndex(index)) {
        return;
    }
    // Rows are stored as given, neither normalised nor checked. Their length does not affect the
    // measured angle, since Project divides it out, but a zero row adds nothing to it.
    s_state[index].m_customBasis[0] = r0;
    s_state[index].m_customBasis[1] = r1;
    s_state[index].m_customBasis[2] = r2;
}

void eInputJoystick::MotionPlusSetCustomGolfBasis(int index)
{
    if (!ValidIndex(index)) {
        return;
    }
    eInputState& state = s_state[index];
    mVec3* basis = state.m_customBasis;
    // The fixed row comes first because the other two are built from it. An attitude row 0 of
    // (0.6, 0.8, 0) loses its vertical part, leaving (0.6, 0, 0), and becomes (1, 0, 0); if it is
    // exactly vertical, rows 0 and 1 are both zero.
    basis[2] = Vec(0.0f, -1.0f, 0.0f);
    basis[0] = Orthogonal(state.m_attitude[0], basis[2]);
    basis[1] = mCross(basis[0], basis[2]);
}

void eInputJoystick::MotionPlusSetCustomPingPongBasis(int index)
{
    if (!ValidIndex(index)) {
        return;
    }
    eInputState& state = s_state[index];
    mVec3* basis = state.m_customBasis;
    // Here row 0 is the fixed one, along the library's z axis. An attitude row 1 of (0.6, 0, 0.8)
    // loses its z part and is normalised to (1, 0, 0), and the cross product supplies the row at
    // right angles to both.
    basis[0] = Vec(0.0f, 0.0f, 1.0f);
    basis[1] = Orthogonal(state.m_attitude[1], basis[0]);
    basis[2] = mCross(basis[0], basis[1]);
}

float eInputJoystick::MotionPlusGetCustomAngleYL(int index, int axis)
{
    if (!ValidIndex(index)) {
        return 0.0f;
    }
    // Picks the two rows other than the axis: axis 0 gives rows 2 and 1, axis 1 gives 0 and 2,
    // axis 2 gives 1 and 0. An axis outside that range uses rows 2 and 0, so the arrays are not
    // overrun.
    const int i = axis == 1 || axis == 2 ? axis - 1 : 2;
    const int j = axis == 0 || axis == 1 ? axis + 1 : 0;
    const mVec3* a = s_state[index].m_attitude;
    const mVec3* basis = s_state[index].m_customBasis;
    // The part of attitude row i along its own basis row acts as the cosine, the part along the
    // other row as the sine. The sine's sign comes from row j, which tells the two turning
    // directions apart. For unit rows turned by 30 degrees these are 0.866 and 0.5 in size.
    const float c = Length(Project(a[i], basis[i])) * Sign(a[i].Dot(basis[i]));
    const float s = Length(Project(a[i], basis[j])) * Sign(a[j].Dot(basis[i]));
    return mAtan2(s, c) * mRAD_TO_DEG;
}

// ---- Library callbacks ----

void eInputJoystickGetKPADStatus(int index, KPADStatus** out)
{
    // Hands out the address of the live record, not a copy, so its contents change with each later
    // poll.
    if (out != nullptr) {
        *out = ValidIndex(index) ? &eInputJoystick::s_pKPadStatus[index] : nullptr;
    }
}

void eInputJoystickConnectCallback(std::int32_t index, std::int32_t reason)
{
    if (reason == 0) {
        // The device keeps four remotes: a connection on any other channel is refused, and touches nothing.
        if (!ValidIndex(index)) {
            if (!eHomeButton::s_bHomeMenuShown) {
                WPADDisconnect(index);
            }
            return;
        }
        std::int32_t type = -1;
        // Stored before the data format is chosen, because eInputJoystickSetDataFormat may replace
        // the type with 0. A failed probe is kept as -1, meaning not known.
        eInputJoystick::s_Wiimote_ext[index] = WPADProbe(index, &type) == WPAD_ERR_NONE ? type : -1;
        eInputJoystickSetDataFormat(index, type);
        WPADSetExtensionCallback(index, eInputJoystickExtensionCallback);
        eInputJoystick::s_pKPadStatus[index].wpad_err = WPAD_ERR_NONE;
        if (!eHomeButton::s_bHomeMenuShown) {
            eInputJoystick::EnableControllerSpeaker(index, true);
        }
        // Tells the poll that the set-up is done, so it does not repeat it at the next reading.
        eInputJoystick::s_Wiimote_present[index] = true;
    } else {
        if (!ValidIndex(index)) {
            return;
        }
        // PlatformUpdate then skips the remote. Failed reads leave the status alone, so the mark
        // holds until the remote connects or delivers samples again.
        eInputJoystick::s_pKPadStatus[index].wpad_err = WPAD_ERR_NO_CONTROLLER;
        eInputJoystick::s_WMPUnknownDevStatusFrameCount[index] = 0;
        eInputJoystick::s_Wiimote_present[index] = false;
    }
}

void eInputJoystickExtensionCallback(std::int32_t index, std::int32_t type)
{
    if (!ValidIndex(index)) {
        return;
    }
    // The store comes before the call for the same reason as on connection. PlatformUpdate later
    // notices the difference from s_Wiimote_last_ext and reports the change.
    eInputJoystick::s_Wiimote_ext[index] = type;
    eInputJoystickSetDataFormat(index, type);
}

void eInputJoystickSetDataFormat(std::int32_t index, std::int32_t type)
{
    if (!ValidIndex(index)) {
        return;
    }
    // Types that report no usable extension count as none.
    if (type == WPAD_DEV_CORE || type == WPAD_DEV_FUTURE || type == WPAD_DEV_NOT_SUPPORTED ||
        type == WPAD_DEV_UNKNOWN) {
        eInputJoystick::s_Wiimote_ext[index] = 0;
    }
    // The pointer's sensor data is sent only while a present remote has its pointer on.
    const eInputJoystick::eInputState& state = eInputJoystick::s_state[index];
    WPADSetDataFormat(index, state.m_present && state.m_pointerEnabled ? WPAD_FMT_ACC_DPD_EXT : WPAD_FMT_ACC_EXT);
}
