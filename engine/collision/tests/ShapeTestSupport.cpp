/*
 * Defines the three test classes' types, numbered 745 to 747.
 */
#include "engine/collision/tests/ShapeTestSupport.h"

SNOW_DEFINE_TYPE(tProbeShape, eShape, 745)
SNOW_DEFINE_TYPE(tSurface, eSurface, 746)
SNOW_DEFINE_TYPE(tSurfaceGeom, eGeom, 747)
