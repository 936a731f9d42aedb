#pragma once
// A named place in the world that scripts refer to. Only the resource's identity lives here so far: regions and its
// group refer to it.

#include "core/objects/cObject.h"

class ePoint : public cObject
{
    SNOW_TYPE(ePoint)
public:
    explicit ePoint(cBase* owner) : cObject(owner) {}
    // cBase: copies the cObject part.
    void AssignCopy(const cBase* source) override;
};
