/*
 * Takes a static snapshot of the OS save area, kSize bytes long.
 */
#include "core/cSaveRegion.h"

#include "platform/os/OS.h"

#include <cstring>

unsigned char cSaveRegion::s_resetSaveRegion[cSaveRegion::kSize];

void cSaveRegion::HandleRestoreSaveRegion()
{
    std::memcpy(s_resetSaveRegion, OSGetSaveRegionArea(), kSize);
}
