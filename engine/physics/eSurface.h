#pragma once
// Collision surfaces. For now only the class's type record, which the game's own surface class
// derives from; the surface's fields and reader grow here later.

#include "core/objects/cObject.h"

// A collision material resource ("Surfaces", "srf"); not created by itself.
class eSurface : public cObject
{
    SNOW_TYPE(eSurface)
public:
    explicit eSurface(cBase* owner) : cObject(owner) {}
};
