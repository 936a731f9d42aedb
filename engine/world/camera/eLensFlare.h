#pragma once
// A flare of sprites a sun light draws over the finished view. Only the resource's identity lives here so far: the sun
// light and its group refer to it.

#include "core/objects/cObject.h"

class eLensFlare : public cObject
{
    SNOW_TYPE(eLensFlare)
public:
    explicit eLensFlare(cBase* owner) : cObject(owner) {}
    // cBase: copies the cObject part.
    void AssignCopy(const cBase* source) override;
};
