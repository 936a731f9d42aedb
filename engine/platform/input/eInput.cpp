#include "engine/platform/input/eInput.h"

#include "platform/os/StandInRecord.h"

bool eInput::Initialize()
{
    platform::RecordCall("eInput::Initialize");
    return !platform::CallFails("eInput::Initialize");
}

void eInput::Uninitialize()
{
    platform::RecordCall("eInput::Uninitialize");
}
