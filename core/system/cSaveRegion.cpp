#include "core/system/cSaveRegion.h"

#include "platform/os/OS.h"

#include <cstring>

unsigned char cSaveRegion::s_resetSaveRegion[cSaveRegion::kSize];

void cSaveRegion::HandleRestoreSaveRegion()
{
    std::memcpy(s_resetSaveRegion, OSGetSaveRegionArea(), kSize);
}

void cSaveRegion::HandleStoreSaveRegion()
{
    // The kept memory stands for the console's fixed address kAddress.
    auto* area = static_cast<unsigned char*>(OSGetSaveRegionArea());
    std::memcpy(area, s_resetSaveRegion, kSize);
    OSSetSaveRegion(area, area + kSize);
}
