#include "engine/render/video/eGraphicsData.h"

#include "core/memory/cMemPool.h"

cMemPool* eGraphicsData::GetPool(cMemPool* loadingPool)
{
    if (loadingPool == nullptr) {
        return nullptr;
    }
    void* value = nullptr;
    if (!loadingPool->GetValue(kPoolKey, &value)) {
        return nullptr;
    }
    return static_cast<cMemPool*>(value);
}

void* eGraphicsData::Alloc(cMemPool* graphicsPool, unsigned int size, const char* tag, int line)
{
    if (graphicsPool == nullptr || graphicsPool->GetAllocator() == nullptr) {
        return nullptr;
    }
    return graphicsPool->GetAllocator()->Malloc(size, kAlignment, tag, line);
}

void eGraphicsData::Free(void* memory)
{
    if (memory != nullptr) {
        cPoolDelete(memory);
    }
}
