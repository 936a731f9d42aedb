#pragma once
// A full-screen overlay resource that cameras show through their effect slots. Only the resource's
// identity lives here so far: the slots and the permanent effects hold handles to it.

#include "core/objects/cObject.h"

class eCameraEffect : public cObject
{
    SNOW_TYPE(eCameraEffect)
public:
    explicit eCameraEffect(cBase* owner);
    // cBase: copies the cObject part.
    void AssignCopy(const cBase* source) override;
};
