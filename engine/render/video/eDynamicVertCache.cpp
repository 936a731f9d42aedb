#include "engine/render/video/eDynamicVertCache.h"

#include "core/memory/cMemPool.h"

cMemPool* eDynamicVertCache::s_pool = nullptr;
int eDynamicVertCache::s_nCurrentBuffer = 0;
unsigned int eDynamicVertCache::s_nPositionFill = 0;
unsigned int eDynamicVertCache::s_nNormalFill = 0;

cMemPool* eDynamicVertCache::GetPool()
{
    static cStaticMemPool s_cachePool("Physique Cache", 0, cMemAllocator::kFlagMem1Hint | cMemAllocator::kFlagMem1);
    s_pool = &s_cachePool;
    return &s_cachePool;
}

bool eDynamicVertCache::Initialize()
{
    s_nCurrentBuffer = 0;
    s_nPositionFill = 0;
    s_nNormalFill = 0;
    return true;
}

void eDynamicVertCache::Uninitialize() {}

void eDynamicVertCache::Flip()
{
    s_nCurrentBuffer ^= 1;
    s_nPositionFill = 0;
    s_nNormalFill = 0;
}

bool eDynamicVertCacheVideoRegisterInit::Initialize()
{
    return eDynamicVertCache::Initialize();
}

void eDynamicVertCacheVideoRegisterInit::Uninitialize()
{
    eDynamicVertCache::Uninitialize();
}

const char* eDynamicVertCacheVideoRegisterInit::GetName()
{
    return "eDynamicVertCacheInit";
}

void eDynamicVertCacheVideoRegisterInit::Flip()
{
    eDynamicVertCache::Flip();
}
