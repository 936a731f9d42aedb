/*
 * Consumes the platform block that ends a material's data, and deep-copies an owned
 * texture-coordinate generator.
 */
#include "engine/render/material/eMaterialRead.h"

#include "core/memory/cMemAllocator.h"
#include "core/memory/cMemPool.h"
#include "engine/render/texture/eTexCoordGen.h"

unsigned int eReadMaterialPlatformBlock(cFile& file, cMemPool* pool)
{
    cMemBlockSuspend suspend(pool);
    cReadBlock block(file, 1);
    if (block.GetVersion() == 0) {
        block.Skip();
    }
    return block.IsValid() ? block.GetVersion() : cReadBlock::kBadVersion;
}

void eReplaceTexCoordGen(cBase* owner, const eTexCoordGen* source, eTexCoordGen** generator)
{
    // The old generator goes before source is looked at, so source must not be that same object.
    delete *generator;
    *generator = nullptr;
    if (source == nullptr) {
        return;
    }
    cBase* copy = source->Copy(cMemPool::GetPoolFromPtr(owner), owner);
    *generator = dcast<eTexCoordGen*>(copy);
    // A copy that is no eTexCoordGen casts to null; it is deleted through its base pointer instead
    // of leaking.
    if (*generator == nullptr) {
        delete copy;
    }
}
