#include "engine/platform/media/eMovie.h"

#include "platform/os/StandInRecord.h"

bool eMovie::Initialize()
{
    platform::RecordCall("eMovie::Initialize");
    return !platform::CallFails("eMovie::Initialize");
}

void eMovie::Uninitialize()
{
    platform::RecordCall("eMovie::Uninitialize");
}
