#pragma once
// The network configuration: one child of the configuration root. For now only the record itself;
// its fields and reader grow here later.

#include "core/objects/cBase.h"

// Network configuration record; constructing one makes it the live instance.
class nwConfigBase : public cBase
{
    SNOW_TYPE(nwConfigBase)
public:
    explicit nwConfigBase(cBase* owner);
    // Clears the live instance when it is this record.
    ~nwConfigBase() override;

    // cBase: block version 1; its fields are passed over for now, so the defaults stay.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: nothing to copy yet.
    void AssignCopy(const cBase* source) override;

    static nwConfigBase* s_pInstance;
};
