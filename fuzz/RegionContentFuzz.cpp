// Reads arbitrary bytes as one record of a region's content in a data file: a timer, a trigger, a
// room instance or a surface. What was read is copied, visited, run (a timer is started and
// updated, a trigger switched on and off in the current map's world) and deleted, and the pool
// must be as it was.
//
// Input: a mode byte, then the file after its magic and format version, which the harness writes;
// the record's block starts the file. The mode's low two bits choose the class: 0 timer, 1 trigger,
// 2 room instance, 3 surface; bit 2 reads the file a second time over what the first read made.

#include "core/files/cFile.h"
#include "core/memory/cMemPool.h"
#include "engine/world/scene/eWorld.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "game/core/content/gcRoomInstance.h"
#include "game/core/content/gcSurface.h"
#include "game/core/content/gcTimer.h"
#include "game/core/content/gcTrigger.h"
#include "game/core/gcMap.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void CheckAt(bool condition, int line)
{
    if (!condition) {
        std::fprintf(stderr, "RegionContentFuzz: check on line %d failed\n", line);
        std::abort();
    }
}
#define Check(condition) CheckAt((condition), __LINE__)

void CountVisit(cBase*, cBase*, void* context)
{
    ++*static_cast<int*>(context);
}

void ReadFile(cMemPool* pool, cBase* object, bool twice)
{
    for (int pass = 0; pass < (twice ? 2 : 1); ++pass) {
        cFile file;
        Check(file.Open("/Content/record.dat"));
        object->Read(file, pool);
        Check(file.GetCurrentPos() <= file.GetSize());
        file.Close(false);
    }
}

void Content(uint8_t mode, const uint8_t* data, size_t size)
{
    static FuzzDisc disc("content");
    static cDynamicMemPool pool("RegionContentFuzz", 0x200000, 0);
    static eWorld world;
    static gcMap* map = [] {
        auto* m = new gcMap(nullptr);
        m->SetWorld(&world);
        return m;
    }();
    Check(gcMap::Get() == map);
    std::FILE* out = disc.Create("/Content/record.dat");
    if (out == nullptr) {
        return;
    }
    FuzzPutFileHeader(out, false);
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    static const cNewFunc kNew[] = {gcTimer::GetNewFunc(), gcTrigger::GetNewFunc(), gcRoomInstance::GetNewFunc(),
                                    gcSurface::GetNewFunc()};
    const unsigned int usedBefore = pool.GetAllocator()->GetUsedSize();
    gcEvent::s_nEnableEvents = 1;
    cBase* object = kNew[mode & 3](&pool, nullptr);
    Check(object != nullptr);
    ReadFile(&pool, object, (mode & 4) != 0);
    cBase* copy = kNew[mode & 3](&pool, nullptr);
    Check(copy != nullptr);
    copy->AssignCopy(object);
    int visits = 0;
    copy->VisitReferences(0x2000, nullptr, CountVisit, &visits, 1);
    object->VisitReferences(0x2000, nullptr, CountVisit, &visits, 1);

    switch (mode & 3) {
    case 0: {
        auto* timer = static_cast<gcTimer*>(object);
        timer->nFlags &= ~(gcTimer::kRunning | gcTimer::kListed);
        timer->Activate(true, (mode & 8) != 0);
        for (int step : {1, 0, 600, 7}) {
            gcTimer::UpdateAll(step);
        }
        static_cast<gcTimer*>(copy)->Activate(true, false);
        gcTimer::DeactivateAll(&pool);
        Check(gcTimer::s_nActiveTimers == 0);
        break;
    }
    case 1: {
        auto* trigger = static_cast<gcTrigger*>(object);
        trigger->Activate(true);
        trigger->Activate(false);
        trigger->Activate(true);
        break;
    }
    default:
        break;
    }

    delete copy;
    delete object;
    Check(world.m_pUnplacedVolumes == nullptr);
    Check(FuzzPoolUseIsBack(pool.GetAllocator()->GetUsedSize(), usedBefore));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzInput scope;
    if (size < 1 || size > 0x10000) {
        return 0;
    }
    Content(data[0], data + 1, size - 1);
    return 0;
}
