#include "engine/world/scene/eStaticLight.h"

// Abstract: objects are made through the creation functions of its kinds.
SNOW_DEFINE_ABSTRACT_TYPE(eStaticLight, cObject, 74, "StaticLight", "lit", 0)
