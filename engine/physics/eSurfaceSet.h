#pragma once
// Sets of collision surfaces. For now the class's record and the list of surfaces that geometry answers by
// index; the set's reader grows here later.

#include "core/containers/cArray.h"
#include "core/objects/cHandle.h"
#include "core/objects/cObject.h"

class eSurfaceSet : public cObject
{
    SNOW_TYPE(eSurfaceSet)
public:
    explicit eSurfaceSet(cBase* owner) : cObject(owner) {}
    // cBase: the cObject part and the surfaces.
    void AssignCopy(const cBase* source) override;

    // The surfaces, by surface number.
    cArray<cHandle> m_surfaces;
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
