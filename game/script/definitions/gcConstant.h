#pragma once
// Constants: named floats that scripts read.

#include "game/script/definitions/gcFloatDefinition.h"

// A named float that scripts read; changed only by data or a copy.
class gcConstant : public gcFloatDefinition
{
    SNOW_TYPE(gcConstant)
public:
    explicit gcConstant(cBase* owner) : gcFloatDefinition(owner) {}
};
