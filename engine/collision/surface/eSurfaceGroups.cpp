/*
 * Registers the three group types for surfaces, surface sets and property tables, all with
 * cGroup's type flags.
 */
#include "engine/collision/surface/eSurfaceGroups.h"

SNOW_DEFINE_TYPE(eSurfaceGroup, cGroup, 58, nullptr, nullptr, cGroup::kGroupTypeFlags)
SNOW_DEFINE_TYPE(eSurfaceSetGroup, cGroup, 60, nullptr, nullptr, cGroup::kGroupTypeFlags)
SNOW_DEFINE_TYPE(eSurfacePropertyTableGroup, cGroup, 697, nullptr, nullptr, cGroup::kGroupTypeFlags)
