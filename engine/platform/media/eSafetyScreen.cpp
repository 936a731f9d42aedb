#include "engine/platform/media/eSafetyScreen.h"

#include "platform/os/StandInRecord.h"

bool eSafetyScreen::s_bLoad = false;

void eSafetyScreen::Show()
{
    platform::RecordCall("eSafetyScreen::Show");
}
