#include "engine/platform/input/eInputJoystick.h"

bool eInputJoystick::s_Wiimote_speaker_active[eInputJoystick::kMaxControllers] = {};

bool eInputJoystick::IsControllerSpeakerEnabled(int index)
{
    return index >= 0 && index < kMaxControllers && s_Wiimote_speaker_active[index];
}
