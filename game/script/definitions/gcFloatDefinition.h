#pragma once
// What constants, variables and external variables share: a managed resource holding one float.

#include "core/objects/cObject.h"

// The common part of the three float definitions. Not a type of its own: each definition
// registers its own record.
class gcFloatDefinition : public cObject
{
public:
    // Holds 0.0 until data is read.
    explicit gcFloatDefinition(cBase* owner) : cObject(owner), fValue(0.0f) {}

    // cBase: a block of exactly version 1: the object part, then the float. Another version, or
    // a part that fails, leaves the file at the block's end and the value as it was; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the object part and the value of a definition of the same class.
    void AssignCopy(const cBase* source) override;

    float fValue;
};
