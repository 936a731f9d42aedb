// The map's run. Narrow until the map's frame is built: the map ends at once.

#include "game/core/gcMap.h"

#include "platform/os/StandInRecord.h"

void (*gcMap::s_pOnFrameDrawn)(gcMap* map) = nullptr;

void gcMap::Run()
{
    platform::RecordCall("gcMap::Run");
}
