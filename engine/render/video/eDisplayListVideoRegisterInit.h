#pragma once
// The dynamic display lists' video hook: sizes and allocates the two buffers once the engine configuration is
// known, swaps them at every flip and frees them at shutdown.

#include "engine/render/video/eIVideoRegisterInit.h"

class eDisplayListVideoRegisterInit : public eIVideoRegisterInit
{
public:
    // eIVideoRegisterInit: both buffers from the pool's memory; false when any allocation fails or the
    // configured capacity asks for more than the pool can address.
    bool Initialize() override;
    void Uninitialize() override;   // eIVideoRegisterInit
    const char* GetName() override; // eIVideoRegisterInit
    // eIVideoRegisterInit: the other buffer becomes current, emptied.
    void Flip() override;

    // Bytes of one buffer and of the pool for a capacity of n vertices; 0 when they do not fit 32 bits.
    static unsigned int GetBufferSize(unsigned int n);
    static unsigned int GetPoolSize(unsigned int n);
};
