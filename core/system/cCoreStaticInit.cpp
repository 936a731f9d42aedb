#include "core/system/cCoreStaticInit.h"

#include "core/objects/cBase.h"
#include "core/system/cBuildInfo.h"
#include "core/objects/cConfigWii.h"
#include "core/system/cDateTime.h"
#include "core/objects/cFactory.h"
#include "core/objects/cGroup.h"
#include "core/text/cLanguageSubscriber.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cObject.h"
#include "core/system/cRand.h"
#include "core/system/cThread.h"

bool s_bInPrimaryThread = false;

cMemPool* cBufferedFilePool()
{
    // Four 32 KB buffers and their headers; bit 0x1 travels with MEM1 as owners give it.
    static cDynamicMemPool s_pool("Buffered File", 0x20400, cMemAllocator::kFlagMem1Hint | cMemAllocator::kFlagMem1);
    return &s_pool;
}

// Every class the core registers at start-up; later classes are registered lazily on first use.
static void cRegisterCoreTypes()
{
    cConfigBase::Type();
    cConfigGC::Type();
    cConfigWii::Type();
    cListSubscriber::Type();
    cLanguageSubscriber::Type();
    cNamed::Type();
    cObject::Type();
    cGroup::Type();
    cFactory::Type();
    // References read from data are found, loaded and created through the factory owning the pool.
    cReferenceResolver::s_pResolver = &cFactory::s_referenceResolver;
}

void cCoreStaticInit()
{
    static bool s_done = false;
    if (s_done) {
        return;
    }
    s_done = true;
    // The root type first; the type table is built by the first registration.
    cBase::Type();
    s_nBuildId = cBuildIdFromTime(cGetBuildDateTime() + 12);
    // The game's generator starts from the calendar time until the game seeds it.
    cSetRandomSeed(static_cast<unsigned int>(cDateTime::Now()), 0);
    cRegisterCoreTypes();
    // The data root, cFile::s_dataDir, is empty: it is constructed so (assigning it here could
    // come before its own constructor, which runs in its file's turn).
    // The global pool first, so that it heads the pool list.
    cMemPool::AllocGlobalPool();
    // Start time (s_nInitialTime) and seconds per time-base tick go here.
    // The file system's two open-file records, then the buffered files' pool.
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
