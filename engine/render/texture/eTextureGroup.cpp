/*
 * Registers the texture group's runtime type, with cGroup as its base.
 */
#include "engine/render/texture/eTextureGroup.h"

SNOW_DEFINE_TYPE(eTextureGroup, cGroup, 11, nullptr, nullptr, cGroup::kGroupTypeFlags)
