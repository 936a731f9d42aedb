#pragma once
// External variables: named floats that scripts read and set, each in a file of its own.

#include "game/script/definitions/gcFloatDefinition.h"

// A named float that scripts read and set, in a data file of its own; the globals file keeps their values.
class gcExternalVariable : public gcFloatDefinition
{
    SNOW_TYPE(gcExternalVariable)
public:
    explicit gcExternalVariable(cBase* owner) : gcFloatDefinition(owner) {}
};
