#include "engine/platform/input/eInputJoystick.h"

#include "platform/os/StandInRecord.h"

#include <string>

bool eInputJoystick::s_Wiimote_speaker_active[eInputJoystick::kMaxControllers] = {};

bool eInputJoystick::IsControllerSpeakerEnabled(int index)
{
    return index >= 0 && index < kMaxControllers && s_Wiimote_speaker_active[index];
}

void eInputJoystick::StopRumble(int index)
{
    if (index < 0 || index >= kMaxControllers) {
        return;
    }
    platform::RecordCall(("eInputJoystick::StopRumble(" + std::to_string(index) + ")").c_str());
}
