/*
 * Resets the global pool to a floor measured once, on the first call.
 */
#include "tools/testsupport/GlobalPool.h"

#include "core/memory/cMemPool.h"
#include "engine/platform/audio/eAudio.h"

namespace snowtools {

void EmptyGlobalPool()
{
    cMemAllocator* global = cMemPool::AllocGlobalPool()->GetAllocator();
    static const unsigned int s_mark = [global] {
        global->Reset();
        eAudio::Initialize(0);
        return global->GetUsedSize();
    }();
    global->Reset();
    // The reset frees the channels' space too, so one block of the marked size reserves it again.
    if (s_mark != 0) {
        global->Malloc(s_mark, 1, "audio channels", __LINE__);
    }
}

} // namespace snowtools
