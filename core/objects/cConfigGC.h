#pragma once
// The console refinement of the platform configuration: maker and product codes.

#include "core/objects/cConfigBase.h"

// Adds the two-character maker code and up to three four-character product codes.
class cConfigGC : public cConfigBase
{
    SNOW_TYPE(cConfigGC)
public:
    static constexpr int kMakerCodeSize = 3;
    static constexpr int kProductCodeCount = 3;
    static constexpr int kProductCodeSize = 5;

    // Defaults: maker "7Q", every product code "ZPWA".
    explicit cConfigGC(cBase* owner);

    // cBase: block version 1: the base record in its own block, then the codes.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: copies every field of a console configuration source.
    void AssignCopy(const cBase* source) override;

    char m_makerCode[kMakerCodeSize];
    char m_productCodes[kProductCodeCount][kProductCodeSize];
};
