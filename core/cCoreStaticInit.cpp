#include "core/cCoreStaticInit.h"

#include "core/cDateTime.h"
#include "core/cMemPool.h"
#include "core/cRand.h"
#include "core/cThread.h"

bool s_bInPrimaryThread = false;

cMemPool* cBufferedFilePool()
{
    // Four 32 KB buffers and their headers; bit 0x1 travels with MEM1 as owners give it.
    static cDynamicMemPool s_pool("Buffered File", 0x20400, cMemAllocator::kFlagMem1Hint | cMemAllocator::kFlagMem1);
    return &s_pool;
}

void cCoreStaticInit()
{
    static bool s_done = false;
    if (s_done) {
        return;
    }
    s_done = true;
    // The game's generator starts from the calendar time until the game seeds it.
    cSetRandomSeed(static_cast<unsigned int>(cDateTime::Now()), 0);
    // The global pool first, so that it heads the pool list.
    cMemPool::AllocGlobalPool();
    cBufferedFilePool();
    s_bInPrimaryThread = cThread::InPrimary();
}

namespace {
// Runs before main in every program that links the core.
struct cCoreStaticInitRunner
{
    cCoreStaticInitRunner() { cCoreStaticInit(); }
} s_coreStaticInit;
} // namespace
