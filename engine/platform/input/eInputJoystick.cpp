/*
 * Keeps four controller records and turns each frame's raw readings into button states, stick
 * values, gestures, idle time and rumble. Update polls the platform layer once, then takes the
 * records in turn: it copies a record, lets PlatformUpdate fill in new readings, and works out
 * edges against the copy. The order inside that pass matters, because stick values feed the
 * magnitudes, directions and CheckThumb360, whose raw results are then updated as buttons
 * themselves. Other methods reset the shared s_state records, serve their idle times, or hand
 * start-up and shut-down to the platform layer.
 */
#include "engine/platform/input/eInputJoystick.h"

#include "core/objects/eConfigBase.h"
#include "engine/render/video/eVideo.h"
#include "math/mMath.h"

#include <algorithm>

eInputJoystick::eInputState eInputJoystick::s_state[kMaxControllers];
eInputJoystick::eInputState eInputJoystick::s_savedState[kMaxControllers];
bool eInputJoystick::s_bMasterRumbleEnabled = true;
bool eInputJoystick::s_bSimulatedPointer = false;

namespace {

constexpr cTimeValue kBatteryCheckInterval = 20 * cTimeValue::TICKS_PER_SECOND;
constexpr cTimeValue kBatteryWarningInterval = 60 * cTimeValue::TICKS_PER_SECOND;

bool ValidIndex(int index)
{
    return index >= 0 && index < eInputJoystick::kMaxControllers;
}

// A count-down timer moved on by dt, never below 0.
void CountDown(cTimeValue& time, cTimeValue dt)
{
    // The subtraction is done on signed ints, so a dt larger than the time left gives a negative
    // number that the maximum turns into 0: 5 left and a dt of 16 give 0, not -11.
    time = std::max(0, static_cast<int>(time) - static_cast<int>(dt));
}

// Degrees in (-180, 180].
float Direction(float x, float y)
{
    // With -x as the first argument, up (0, 1) gives 0, left (-1, 0) gives 90 and right (1, 0)
    // gives -90. An angle of -180 is folded to 180, so that straight down has a single value.
    float angle = mAtan2(-x, y) * mRAD_TO_DEG;
    if (angle <= -180.0f) {
        angle += 360.0f;
    }
    return angle;
}

} // namespace

eInputJoystick::eInputState::eInputState()
{
    // Reset leaves the custom basis and the attitude alone, so a new record has to clear those
    // rows itself, including their w.
    Reset();
    for (int i = 0; i < 3; ++i) {
        m_customBasis[i].Set(0.0f, 0.0f, 0.0f);
        m_customBasis[i].w = 0.0f;
        m_attitude[i].Set(0.0f, 0.0f, 0.0f);
        m_attitude[i].w = 0.0f;
    }
}

void eInputJoystick::eInputState::Reset()
{
    for (eInput::eButtonState& button : m_buttons) {
        button = eInput::eButtonState();
    }
    m_lastPressedButton = kAnyButton;
    m_present = true;
    m_presenceChanged = false;
    m_batteryLow = false;
    m_batteryWarningTime = 0;
    // Both battery timers at 0 make the next reading update query the battery at once instead of
    // after 20 s.
    m_batteryCheckTime = 0;
    m_rumbleEnabled = true;
    m_pointerEnabled = false;
    m_pointerSprite = cHandleT<eSprite>();
    m_idleTime = 0;
    m_rumbleIntensity = 0.0f;
    m_turnAngleA = 0.0f;
    m_turnAngleB = 0.0f;
    m_rumblePulseTime = 0;
    m_pointerAlpha = 1.0f;
}

bool eInputJoystick::Initialize()
{
    return PlatformInitialize();
}

void eInputJoystick::Uninitialize()
{
    PlatformUninitialize();
}

void eInputJoystick::Reset()
{
    for (eInputState& state : s_state) {
        state.Reset();
    }
    // The motors are stopped as well because clearing a record does not reach the hardware; a
    // motor already running would go on turning.
    StopRumble(-1);
}

void eInputJoystick::RecheckPresent()
{
    for (eInputState& state : s_state) {
        state.m_present = true;
    }
}

int eInputJoystick::GetFirstPresentController()
{
    for (int index = 0; index < kMaxControllers; ++index) {
        // Asks the device layer directly instead of reading m_present, which Reset and
        // RecheckPresent set to true without looking at the hardware.
        if (PlatformControllerPresent(index)) {
            return index;
        }
    }
    return -1;
}

cTimeValue eInputJoystick::GetIdleTime(int index)
{
    if (index < 0) {
        // The search starts from record 0, so the result is an idle time that really occurs: the
        // group counts as idle no longer than its most recently used controller.
        int smallest = s_state[0].m_idleTime;
        for (const eInputState& state : s_state) {
            smallest = std::min(smallest, static_cast<int>(state.m_idleTime));
        }
        return smallest;
    }
    return ValidIndex(index) ? s_state[index].m_idleTime : cTimeValue(0);
}

void eInputJoystick::ResetIdleTime(int index)
{
    if (index < 0) {
        for (eInputState& state : s_state) {
            state.m_idleTime = 0;
        }
    } else if (ValidIndex(index)) {
        s_state[index].m_idleTime = 0;
    }
}

void eInputJoystick::Update(cTimeValue dt, bool readDevices, bool countIdle)
{
    const eConfigBase* config = eConfigBase::s_pInstance;
    const unsigned char stickDeadZone = config != nullptr ? config->m_stickDeadZone : 25;
    const unsigned char analogDeadZone = config != nullptr ? config->m_analogDeadZone : 10;
    int width = 0;
    int height = 0;
    eVideo::GetVirtualWidthHeight(&width, &height);
    const float halfWidth = static_cast<float>(width / 2);
    const float halfHeight = static_cast<float>(height / 2);

    PlatformPreUpdate();

    for (int index = 0; index < kMaxControllers; ++index) {
        eInputState& state = s_state[index];
        // This copy has to be taken before anything in the record changes. The button updates, the
        // rotation gesture, the presence flag and the idle test all compare against it.
        eInputState previous = state;
        eInput::eButtonState* const buttons = state.m_buttons;

        if (readDevices) {
            for (eInput::eButtonState& button : state.m_buttons) {
                // Raw readings are cleared first, so a controller that PlatformUpdate skips reads
                // as released. Values stay, because PlatformUpdate needs the previous
                // accelerations to work out their change.
                button.m_raw = 0;
            }
            state.m_present = PlatformControllerPresent(index);
            state.m_presenceChanged = state.m_present != previous.m_present;
            buttons[kNotPresent].m_value = state.m_present ? 0.0f : 1.0f;
            buttons[kBatteryLow].m_value = state.m_batteryLow ? 1.0f : 0.0f;

            // The query runs when the timer has reached 0 and restarts it at 20 s; in other frames
            // the timer moves on by dt and the last answer stands.
            if (static_cast<int>(state.m_batteryCheckTime) == 0) {
                state.m_batteryLow = PlatformControllerBatteryLow(index);
                state.m_batteryCheckTime = kBatteryCheckInterval;
            } else {
                CountDown(state.m_batteryCheckTime, dt);
            }
            if (state.m_batteryLow) {
                // The first low frame sets the timer to 60 s, later ones count it down, and
                // reaching 0 starts it again. A good battery clears it, so the next low reading
                // begins with a full 60 s immediately.
                if (static_cast<int>(state.m_batteryWarningTime) == 0) {
                    state.m_batteryWarningTime = kBatteryWarningInterval;
                } else {
                    CountDown(state.m_batteryWarningTime, dt);
                }
            } else {
                state.m_batteryWarningTime = 0;
            }
        }

        for (int axis = kStickAX; axis <= kStickBY; ++axis) {
            // The middle of the 0 to 255 range is the resting position, so sticks are centred when
            // no reading follows.
            buttons[axis].m_raw = 128;
        }
        if (readDevices) {
            PlatformUpdate(index);
        } else {
            for (eInput::eButtonState& button : state.m_buttons) {
                button.m_pressTime = eInput::s_curTime;
            }
        }

        for (int axis = kStickAX; axis <= kStickBY; ++axis) {
            buttons[axis].Update(previous.m_buttons[axis], false, true, stickDeadZone);
        }
        // Later writes win in m_lastPressedButton. Pressing A with nothing else held stores 14
        // here, then 30, 40 and 41 in the loop over the copies below.
        for (int button = 4; button <= 21; ++button) {
            buttons[button].Update(previous.m_buttons[button], false, false, analogDeadZone);
            if (buttons[button].m_pressed) {
                state.m_lastPressedButton = button;
            }
        }

        const float ax = buttons[kStickAX].m_value;
        const float ay = buttons[kStickAY].m_value;
        const float bx = buttons[kStickBX].m_value;
        const float by = buttons[kStickBY].m_value;
        // Worked out from the updated axis values, so these replace what PlatformUpdate stored
        // from the unfiltered stick. A full diagonal of (1, 1) has length 1.41 and is limited to
        // 1.
        buttons[kStickAMagnitude].m_value = std::min(1.0f, mSqrt(ax * ax + ay * ay));
        buttons[kStickBMagnitude].m_value = std::min(1.0f, mSqrt(bx * bx + by * by));
        buttons[kStickADirection].m_value = Direction(ax, ay);
        buttons[kStickBDirection].m_value = Direction(bx, by);

        state.m_turnAngleA = CheckThumb360(state.m_turnAngleA, &state, &previous, kStickAX, kStickAY, kTurnAClockwise,
                                           kTurnAAnticlockwise);
        state.m_turnAngleB = CheckThumb360(state.m_turnAngleB, &state, &previous, kStickBX, kStickBY, kTurnBClockwise,
                                           kTurnBAnticlockwise);
        // CheckThumb360 sets raw readings alone; this turns them into edges, so it has to follow
        // both calls.
        for (int button = kTurnAClockwise; button <= kTurnBAnticlockwise; ++button) {
            buttons[button].Update(previous.m_buttons[button], false, false, 0);
        }

        for (int button = kCopyA; button <= kAnyButton; ++button) {
            // Auto-repeat covers buttons 34 to 39. A repeat is also reported as a press, so menu
            // code that tests m_pressed steps on while the button is held.
            const bool repeat = button >= kCopyOne && button <= kMenuDown;
            eInput::eButtonState& b = buttons[button];
            b.Update(previous.m_buttons[button], repeat, false, analogDeadZone);
            if (b.m_repeated) {
                b.m_pressed = true;
            }
            if (b.m_pressed) {
                state.m_lastPressedButton = button;
            }
        }

        // Scales -1 to 1 up to half the virtual screen: at a width of 640, a pointer x of 0.5
        // becomes 160, and anything beyond the edge stops at 320.
        buttons[kPointerScreenX].m_value = mClamp(buttons[kPointerX].m_value * halfWidth, -halfWidth, halfWidth);
        buttons[kPointerScreenY].m_value = mClamp(buttons[kPointerY].m_value * halfHeight, -halfHeight, halfHeight);

        bool changed = false;
        // An exact comparison over all values, motion included, so moving the controller counts as
        // use just like a button. With countIdle false an unchanged record keeps its idle time.
        for (int button = 0; button < kButtonCount; ++button) {
            if (buttons[button].m_value != previous.m_buttons[button].m_value) {
                changed = true;
                break;
            }
        }
        if (changed) {
            state.m_idleTime = 0;
        } else if (countIdle) {
            state.m_idleTime += dt;
        }
        PlatformUpdateIdle(index, countIdle);

        // Adding 1 lifts the rumble level over its threshold in each frame, which keeps the motor
        // running without gaps until the pulse time is used up.
        if (static_cast<int>(state.m_rumblePulseTime) > 0) {
            state.m_rumbleIntensity += 1.0f;
            CountDown(state.m_rumblePulseTime, dt);
        }
        if (state.m_rumbleEnabled && s_bMasterRumbleEnabled) {
            PlatformUpdateRumble(index);
        }
    }
}

// The sine between the previous and the current stick direction gives the step, at most 90 degrees
// a call. Going from up (0, 1) to right (1, 0) gives s = 1 and an angle of -90; two more such
// steps reach -270, which presses clockwise and starts again at 0.
float eInputJoystick::CheckThumb360(float angle, eInputState* current, eInputState* previous, eButton xAxis,
                                    eButton yAxis, eButton clockwise, eButton anticlockwise)
{
    mVec3 p(previous->m_buttons[xAxis].m_value, previous->m_buttons[yAxis].m_value, 0.0f);
    mVec3 c(current->m_buttons[xAxis].m_value, current->m_buttons[yAxis].m_value, 0.0f);
    p.Normalize();
    const float length = c.Normalize();
    // A centred stick has no direction, so letting go abandons a turn that was begun.
    if (length <= 1e-5f) {
        angle = 0.0f;
    } else {
        const float s = mClamp(c.x * p.y - c.y * p.x, -1.0f, 1.0f);
        const float d = mAsin(s) * mRAD_TO_DEG;
        // A change of direction restarts the count; turning anticlockwise makes the angle grow.
        if (s > 0.0f) {
            angle = angle > 0.0f ? -d : angle - d;
        } else if (s < 0.0f) {
            angle = angle < 0.0f ? -d : angle - d;
        }
    }
    eInput::eButtonState* const buttons = current->m_buttons;
    if (angle >= 270.0f) {
        buttons[anticlockwise].m_raw = 255;
        angle = 0.0f;
    } else if (angle <= -270.0f) {
        buttons[clockwise].m_raw = 255;
        angle = 0.0f;
    } else {
        // Releasing both directions in the other frames is what limits a gesture to one frame and
        // lets the next one give a new edge.
        buttons[anticlockwise].m_raw = 0;
        buttons[clockwise].m_raw = 0;
    }
    return angle;
}

void eInputJoystick::BindReset(int) {}

void eInputJoystick::BindAnalog(int, eAnalog, eAxis, eAxisElement) {}

void eInputJoystick::BindButton(int, eButton, bool) {}

void eInputJoystick::PlatformCapture(int) {}

eInputJoystick::eButton eInputJoystick::GetButtonBinding(int, eButton button)
{
    return button;
}
