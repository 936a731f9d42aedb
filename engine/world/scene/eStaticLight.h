#pragma once
// Base of the baked lights of a map's static lighting. Only the type's identity lives here so far: its kinds and its
// group refer to it.

#include "core/objects/cObject.h"

class eStaticLight : public cObject
{
    SNOW_TYPE(eStaticLight)
public:
    explicit eStaticLight(cBase* owner) : cObject(owner) {}
};
