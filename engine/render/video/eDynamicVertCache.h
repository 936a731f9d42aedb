#pragma once
// The per-frame store of skinned vertices that models write for the graphics processor. The narrow form:
// its pool, made without memory at engine start-up, and the double-buffer switch of its video hook; the
// cache's storage and fills grow with the model layer.

#include "engine/render/video/eIVideoRegisterInit.h"

class cMemPool;

class eDynamicVertCache
{
public:
    // "Physique Cache": a linear pool given its memory when the cache starts.
    static cMemPool* GetPool();
    // Starts the cache; true (it has nothing to allocate yet).
    static bool Initialize();
    static void Uninitialize();
    // The other buffer becomes current and both fill positions restart.
    static void Flip();

    static cMemPool* s_pool;
    static int s_nCurrentBuffer;
    static unsigned int s_nPositionFill;
    static unsigned int s_nNormalFill;
};

// The first video hook: starts the cache and swaps its buffers at every flip.
class eDynamicVertCacheVideoRegisterInit : public eIVideoRegisterInit
{
public:
    bool Initialize() override;     // eIVideoRegisterInit
    void Uninitialize() override;   // eIVideoRegisterInit
    const char* GetName() override; // eIVideoRegisterInit: "eDynamicVertCacheInit"
    void Flip() override;           // eIVideoRegisterInit
};
