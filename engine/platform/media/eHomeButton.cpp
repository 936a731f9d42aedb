#include "engine/platform/media/eHomeButton.h"

#include "platform/os/StandInRecord.h"

eHomeButton::UICallback eHomeButton::s_uiCallback = nullptr;
bool eHomeButton::s_bHomeMenuShown = false;

bool eHomeButton::Initialize()
{
    platform::RecordCall("eHomeButton::Initialize");
    return !platform::CallFails("eHomeButton::Initialize");
}

void eHomeButton::Uninitialize()
{
    platform::RecordCall("eHomeButton::Uninitialize");
}

void eHomeButton::CheckHomeButtonPressed() {}
