#include "engine/world/geometry/eMesh.h"

// Abstract: objects are made through the creation functions of its kinds.
SNOW_DEFINE_ABSTRACT_TYPE(eMesh, cObject, 14, "Meshes", "msh", 0x01)
