/*
 * Holds both buffers' shared state and builds their pool, which has no memory yet, on first
 * request.
 */
#include "engine/render/video/eDisplayList.h"

#include "core/memory/cMemPool.h"

eDisplayList eDisplayList::s_displayList[2];
eDisplayList* eDisplayList::s_pCurrent = &eDisplayList::s_displayList[0];

cMemPool* eDisplayList::GetPool()
{
    static cStaticMemPool s_pool("Dynamic Display List", 0, cMemAllocator::kFlagMem1Hint | cMemAllocator::kFlagMem1);
    return &s_pool;
}
