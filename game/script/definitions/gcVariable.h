#pragma once
// Variables: named floats that scripts read and set.

#include "game/script/definitions/gcFloatDefinition.h"

// A named float that scripts read and set, held in the data of the factory that names it.
class gcVariable : public gcFloatDefinition
{
    SNOW_TYPE(gcVariable)
public:
    explicit gcVariable(cBase* owner) : gcFloatDefinition(owner) {}
};
