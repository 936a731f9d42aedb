#include "engine/physics/eSurface.h"

SNOW_DEFINE_ABSTRACT_TYPE(eSurface, cObject, 57, "Surfaces", "srf", 0x05)
