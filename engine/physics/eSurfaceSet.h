#pragma once
// Sets of collision surfaces. For now only the class's record and an empty object, so that
// factories can hold a group of them; the set's surfaces and reader grow here later.

#include "core/objects/cObject.h"

class eSurfaceSet : public cObject
{
    SNOW_TYPE(eSurfaceSet)
public:
    explicit eSurfaceSet(cBase* owner) : cObject(owner) {}
    // cBase: the cObject part.
    void AssignCopy(const cBase* source) override;
};

// The physical properties per pair of surface properties. For now only the record and an empty
// object.
class eSurfacePropertyTable : public cObject
{
    SNOW_TYPE(eSurfacePropertyTable)
public:
    explicit eSurfacePropertyTable(cBase* owner) : cObject(owner) {}
    // cBase: the cObject part.
    void AssignCopy(const cBase* source) override;
};
