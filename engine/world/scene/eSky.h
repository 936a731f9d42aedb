#pragma once
// Skies drawn behind a map. For now only the class's record and an empty object, so that factories
// can hold a group of them; the sky's fields, reader and cull grow here later.

#include "core/objects/cObject.h"

class eSky : public cObject
{
    SNOW_TYPE(eSky)
public:
    explicit eSky(cBase* owner) : cObject(owner) {}
    // cBase: the cObject part.
    void AssignCopy(const cBase* source) override;
};
