#include "game/entity/gcObjectRelationship.h"

// Registered with the values of its row in the game's type table; never created by itself.
SNOW_DEFINE_ABSTRACT_TYPE(gcObjectRelationship, cBase, 305)
