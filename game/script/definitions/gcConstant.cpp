/*
 * Registers the constant type; how it holds its float comes from gcFloatDefinition.
 */
#include "game/script/definitions/gcConstant.h"

SNOW_DEFINE_TYPE(gcConstant, cObject, 123, "Constants", "k", 5)
