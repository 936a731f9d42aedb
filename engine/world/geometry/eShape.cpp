/*
 * Registers the abstract base type; derived shapes must implement both queries.
 */
#include "engine/world/geometry/eShape.h"

SNOW_DEFINE_ABSTRACT_TYPE(eShape, cBase, 551)

eShape::eShape(cBase* owner) : cBase(owner) {}
