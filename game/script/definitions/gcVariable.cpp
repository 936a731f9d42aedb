/*
 * Registers the variable type; gcFloatDefinition supplies reading and copying.
 */
#include "game/script/definitions/gcVariable.h"

SNOW_DEFINE_TYPE(gcVariable, cObject, 121, "Variables", "kv", 4)
