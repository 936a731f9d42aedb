#pragma once
// Base of the meshes that static and dynamic models draw. Only the type's identity lives here so far: its kinds and its
// group refer to it.

#include "core/objects/cObject.h"

class eMesh : public cObject
{
    SNOW_TYPE(eMesh)
public:
    explicit eMesh(cBase* owner) : cObject(owner) {}
};
