#include "engine/render/material/eMaterialXboxSettings.h"

#include "core/files/cReadBlock.h"

SNOW_DEFINE_ABSTRACT_TYPE(eMaterialXboxSettings, cBase, 486)

bool eMaterialXboxSettings::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1);
    // Its content (none here) lies inside the block; a later version may hold some.
    block.Skip();
    return block.GetVersion() == 1;
}
