// Input: what the map's input updates found: the remotes present, the pointer device and the keyboard.
// Headless, the remote stand-in connects no remote and the pointer and keyboard never exist.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "core/objects/eConfigBase.h"
#include "engine/platform/input/eInput.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputKeyboard.h"
#include "engine/platform/input/eInputMouse.h"

#include <cstdio>
#include <string>

namespace {

class Input : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent&) override
    {
        m_presenceChanges = 0;
        return true;
    }

    // The map's update of this frame read the devices.
    void Frame(const SnowvaleContent&, const SnowvaleView&) override
    {
        for (const eInputJoystick::eInputState& state : eInputJoystick::s_state) {
            m_presenceChanges += state.m_presenceChanged ? 1 : 0;
        }
    }

    void Report(int frames) override
    {
        std::string present;
        for (int index = 0; index < eInputJoystick::kMaxControllers; ++index) {
            if (eInputJoystick::s_state[index].m_present) {
                present += (present.empty() ? "" : ", ") + std::to_string(index);
            }
        }
        std::printf("  input: %d updates of %d ticks (input clock %d); remotes present: %s (first present %d, %d "
                    "presence changes); pointer device %s, keyboard %s\n",
                    frames, static_cast<int>(eConfigBase::s_updateTime), static_cast<int>(eInput::s_curTime),
                    present.empty() ? "none" : present.c_str(), eInputJoystick::GetFirstPresentController(),
                    m_presenceChanges, eInputMouse::s_state.m_present ? "present" : "absent",
                    eInputKeyboard::s_state.m_present ? "present" : "absent");
    }

private:
    int m_presenceChanges = 0;
};

} // namespace

SnowvaleKind& SnowvaleInput()
{
    static Input s_kind;
    return s_kind;
}
