/*
 * Registers the external variable type; how it holds its float comes from gcFloatDefinition.
 */
#include "game/script/definitions/gcExternalVariable.h"

SNOW_DEFINE_TYPE(gcExternalVariable, cObject, 357, "External Variables", "ekv", 1)
