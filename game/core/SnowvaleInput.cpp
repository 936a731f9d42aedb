/*
 * Drives the engine's input once per frame and keeps two running totals for the closing summary.
 * The presence check belongs before the first update, and the summary after the last one.
 */
#include "game/core/SnowvaleInput.h"

#include "core/objects/eConfigBase.h"
#include "engine/platform/input/eInput.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputKeyboard.h"
#include "engine/platform/input/eInputMouse.h"

#include <cstdio>
#include <string>

namespace {

// Grows by one per update and is not reset between runs.
int s_updates = 0;
// Remotes that reported a change of presence, summed over the updates.
int s_presenceChanges = 0;

} // namespace

void SnowvaleInputReport()
{
    std::printf("  input: %d remote channels, pointer device and keyboard started\n", eInputJoystick::kMaxControllers);
}

void SnowvaleInputLoopStart()
{
    eInput::RecheckPresent();
}

void SnowvaleInputFrame()
{
    // Passes the engine's own frame time, the same value that the summary prints as ticks.
    eInput::Update(eConfigBase::s_updateTime, true, true);
    ++s_updates;
    // Read right after the update, one flag per channel. Two channels changing in the same frame
    // add two.
    for (const eInputJoystick::eInputState& state : eInputJoystick::s_state) {
        s_presenceChanges += state.m_presenceChanged ? 1 : 0;
    }
}

void SnowvaleInputSummary()
{
    std::string present;
    for (int index = 0; index < eInputJoystick::kMaxControllers; ++index) {
        // Builds a list such as "0, 2". It stays empty when no remote is present, and "none" is
        // printed in its place.
        if (eInputJoystick::s_state[index].m_present) {
            present += (present.empty() ? "" : ", ") + std::to_string(index);
        }
    }
    std::printf("  input: %d updates of %d ticks (input clock %d); remotes present: %s (first present %d, %d "
                "presence changes); pointer device %s, keyboard %s\n",
                s_updates, static_cast<int>(eConfigBase::s_updateTime), static_cast<int>(eInput::s_curTime),
                present.empty() ? "none" : present.c_str(), eInputJoystick::GetFirstPresentController(),
                s_presenceChanges, eInputMouse::s_state.m_present ? "present" : "absent",
                eInputKeyboard::s_state.m_present ? "present" : "absent");
}
