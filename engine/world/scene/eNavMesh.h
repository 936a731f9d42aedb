#pragma once
// The walkable surface of a region for characters that find their way. Only the resource's identity lives here so far:
// regions and its group refer to it.

#include "core/objects/cObject.h"

class eNavMesh : public cObject
{
    SNOW_TYPE(eNavMesh)
public:
    explicit eNavMesh(cBase* owner) : cObject(owner) {}
    // cBase: copies the cObject part.
    void AssignCopy(const cBase* source) override;
};
