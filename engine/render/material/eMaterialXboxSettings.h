#pragma once
// Stands for another console's per-material settings: registered so that data naming it is understood, never
// created on this console, and without content.

#include "core/objects/cBase.h"

class eMaterialXboxSettings : public cBase
{
    SNOW_TYPE(eMaterialXboxSettings)
public:
    explicit eMaterialXboxSettings(cBase* owner) : cBase(owner) {}

    // cBase: accepts a block of version 1 and reads nothing from it.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: nothing to copy.
    void AssignCopy(const cBase*) override {}
    // Always true: the block holds nothing to check.
    virtual bool IsValid() const { return true; }
};
