/*
 * Registers the three resource group types as children of cGroup, sharing its group-type flags.
 */
#include "engine/render/material/eMaterialGroups.h"

SNOW_DEFINE_TYPE(eMaterialGroup, cGroup, 17, nullptr, nullptr, cGroup::kGroupTypeFlags)
SNOW_DEFINE_TYPE(eMaterialSetGroup, cGroup, 40, nullptr, nullptr, cGroup::kGroupTypeFlags)
SNOW_DEFINE_TYPE(eSkinGroup, cGroup, 70, nullptr, nullptr, cGroup::kGroupTypeFlags)
