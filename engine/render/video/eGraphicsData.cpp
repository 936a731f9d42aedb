/*
 * Finds the graphics pool that a loading pool carries as a keyed value, and allocates and frees
 * graphics memory. ReadPlatformBlock passes that pool to the caller's reader when the block says
 * platform data is present.
 */
#include "engine/render/video/eGraphicsData.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemAllocator.h"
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

bool eGraphicsData::ReadPlatformBlock(cFile& file, cMemPool* loadingPool, void* context, BlockReader read)
{
    cMemBlockSuspend suspend(loadingPool);
    cReadBlock block(file, 1);
    bool ok = block.IsValid();
    if (ok && block.GetVersion() >= 1) {
        unsigned char present = 0;
        ok = block.Read(present);
        // A zero byte succeeds without calling the reader; a nonzero one fails if there is no
        // graphics pool.
        if (ok && present != 0) {
            cMemPool* graphics = GetPool(loadingPool);
            ok = graphics != nullptr && read(block, graphics, context);
        }
    }
    // Runs after failures too, whatever the reader left unread.
    block.Skip();
    return ok;
}
