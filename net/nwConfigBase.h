#pragma once
// The network configuration: one child of the configuration root. For now the two sizes the game's
// memory budget counts; the other fields and the reader grow here later.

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
    // cBase: the sizes of a network configuration source.
    void AssignCopy(const cBase* source) override;

    // Bytes of each of a connection's two reliable buffers; sizes the network memory pool.
    int m_nReliableBufferSize = 0x4000;
    // Bytes kept for the platform's network layer.
    int m_nPlatformNetworkMemory = 0x29000;

    static nwConfigBase* s_pInstance;
};
