#pragma once
// Animation clips. For now only the class's record and an empty object, so that factories can hold
// a group of them; the clip's key frames, reader and sampling grow with the model layer.

#include "core/objects/cObject.h"

class eAnimation : public cObject
{
    SNOW_TYPE(eAnimation)
public:
    explicit eAnimation(cBase* owner) : cObject(owner) {}
    // cBase: the cObject part.
    void AssignCopy(const cBase* source) override;
};
