#pragma once
// The platform configuration of this console: the console record under its own type.

#include "core/objects/cConfigGC.h"

// Adds no field; the configuration root expects a record of exactly this class.
class cConfigWii : public cConfigGC
{
    SNOW_TYPE(cConfigWii)
public:
    explicit cConfigWii(cBase* owner) : cConfigGC(owner) {}

    // cBase: block version 1 holding the console record's block.
    bool Read(cFile& file, cMemPool* pool) override;
};
