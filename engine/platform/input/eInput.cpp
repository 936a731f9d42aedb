/*
 * Runs the joystick, mouse and keyboard layers against one shared input clock and turns raw
 * readings into values, edges, double taps and repeats. Update moves s_curTime on before the
 * devices run, and eButtonState::Update measures its times against that clock. Initialize has to
 * succeed in every device layer before Reset clears their states.
 */
#include "engine/platform/input/eInput.h"

#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputKeyboard.h"
#include "engine/platform/input/eInputMouse.h"
#include "platform/os/StandInRecord.h"

#include <algorithm>
#include <bit>
#include <cstdint>

cTimeValue eInput::s_curTime = 0;
cTimeValue eInput::s_savedCurTime = 0;
cTimeValue eInput::s_doubleTapTime = cTimeValue::TICKS_PER_SECOND / 4;
// Integer division: 37 ticks, not 37.5.
cTimeValue eInput::s_repeatTime = cTimeValue::TICKS_PER_SECOND / 16;
cTimeValue eInput::s_repeatDelayTime = cTimeValue::TICKS_PER_SECOND / 2;

namespace {

// offset / range, for a range the dead zone may have used up: a configuration whose dead zone covers the
// whole scale reads full deflection or rest instead of a division by zero.
float Scaled(int offset, int range)
{
    if (range <= 0) {
        return offset > 0 ? 1.0f : (offset < 0 ? -1.0f : 0.0f);
    }
    return static_cast<float>(offset) / static_cast<float>(range);
}

} // namespace

// Only prev's raw reading is used. The press and repeat times come from this object, so they must
// survive from one update to the next.
void eInput::eButtonState::Update(const eButtonState& prev, bool allowRepeat, bool centred, unsigned char deadZone)
{
    const int dz = deadZone;
    if (centred) {
        // With dead zone 20, raw 200 is 72 from centre, leaving 52 of 107, about 0.49. Raw 0 gives
        // -108 / 107, just past -1, which is why the result is clamped.
        const int d = static_cast<int>(m_raw) - 128;
        const int offset = d < 0 ? std::min(0, d + dz) : std::max(0, d - dz);
        m_value = std::clamp(Scaled(offset, 127 - dz), -1.0f, 1.0f);
    } else {
        // With dead zone 40, raw 30 becomes 0 and counts as rest, both for the edges below and as
        // the next update's previous reading.
        const int v = std::max(0, static_cast<int>(m_raw) - dz);
        // A plain state keeps the dead-zoned reading from here on.
        m_raw = static_cast<unsigned char>(v);
        m_value = Scaled(v, 255 - dz);
    }

    m_pressed = prev.m_raw == 0 && m_raw != 0;
    if (m_pressed) {
        // m_pressTime still holds the previous press here.
        m_doubleTapped = eInputElapsed(s_curTime, m_pressTime) < static_cast<int>(s_doubleTapTime);
        m_pressTime = s_curTime;
        // Starts the repeat interval at the press, so by the time the longer delay has passed the
        // first repeat is already due.
        m_lastRepeatTime = s_curTime;
    } else {
        m_doubleTapped = false;
    }
    m_released = prev.m_raw != 0 && m_raw == 0;

    m_repeated = false;
    const unsigned char rest = centred ? 128 : 0;
    if (m_raw == rest) {
        m_heldTime = 0;
        return;
    }
    m_heldTime = eInputElapsed(s_curTime, m_pressTime);
    // The delay is 300 ticks and the interval 37. With updates every 10 ticks, the first repeat
    // comes at 310 and the next at 350, since each interval counts from the update that last
    // fired.
    if (allowRepeat && static_cast<int>(m_heldTime) > static_cast<int>(s_repeatDelayTime) &&
        eInputElapsed(s_curTime, m_lastRepeatTime) > static_cast<int>(s_repeatTime)) {
        m_repeated = true;
        m_lastRepeatTime = s_curTime;
    }
}

bool eInput::eButtonState::operator==(const eButtonState& other) const
{
    // Comparing bits makes a NaN equal to itself, while 0.0 and -0.0 count as a change.
    return std::bit_cast<std::uint32_t>(m_value) == std::bit_cast<std::uint32_t>(other.m_value) &&
           m_raw == other.m_raw && m_pressed == other.m_pressed && m_released == other.m_released &&
           m_doubleTapped == other.m_doubleTapped && m_repeated == other.m_repeated &&
           static_cast<int>(m_heldTime) == static_cast<int>(other.m_heldTime) &&
           static_cast<int>(m_pressTime) == static_cast<int>(other.m_pressTime) &&
           static_cast<int>(m_lastRepeatTime) == static_cast<int>(other.m_lastRepeatTime);
}

bool eInput::Initialize()
{
    // Start-up and shut-down are noted in the stand-ins' record, where tests check the services' order
    // and can make this step fail.
    platform::RecordCall("eInput::Initialize");
    if (platform::CallFails("eInput::Initialize")) {
        return false;
    }
    // Stops at the first failure, so later devices are not started and Reset is not reached.
    if (!eInputJoystick::Initialize() || !eInputMouse::Initialize() || !eInputKeyboard::Initialize()) {
        return false;
    }
    Reset();
    return true;
}

void eInput::Uninitialize()
{
    platform::RecordCall("eInput::Uninitialize");
    // Shuts down in the reverse of the start order.
    eInputKeyboard::Uninitialize();
    eInputMouse::Uninitialize();
    eInputJoystick::Uninitialize();
}

void eInput::Reset()
{
    eInputJoystick::Reset();
    eInputMouse::Reset();
    eInputKeyboard::Reset();
}

void eInput::Update(cTimeValue dt, bool readDevices, bool countIdle)
{
    // Must come first, so that presses found in this update are stamped with the new time.
    s_curTime += dt;
    eInputJoystick::Update(dt, readDevices, countIdle);
    eInputMouse::Update(dt, readDevices, countIdle);
    eInputKeyboard::Update(dt, readDevices, countIdle);
}

void eInput::ResetIdleTime()
{
    eInputJoystick::ResetIdleTime(-1);
    eInputMouse::s_state.m_idleTime = 0;
    eInputKeyboard::s_state.m_idleTime = 0;
}

void eInput::RecheckPresent()
{
    eInputJoystick::RecheckPresent();
    eInputMouse::RecheckPresent();
    eInputKeyboard::RecheckPresent();
}
