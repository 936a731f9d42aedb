/*
 * Defines the clip group's type record, naming cGroup as its base.
 */
#include "engine/model/eAnimationGroup.h"

SNOW_DEFINE_TYPE(eAnimationGroup, cGroup, 47, nullptr, nullptr, cGroup::kGroupTypeFlags)
