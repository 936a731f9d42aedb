#pragma once
// A line through the world that cameras and characters follow. Only the resource's identity lives here so far:
// controllers and its group refer to it.

#include "core/objects/cObject.h"

class ePath : public cObject
{
    SNOW_TYPE(ePath)
public:
    explicit ePath(cBase* owner) : cObject(owner) {}
    // cBase: copies the cObject part.
    void AssignCopy(const cBase* source) override;
};
