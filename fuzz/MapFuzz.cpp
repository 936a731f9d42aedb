// Reads arbitrary bytes as a map's block in a data file. Whatever was read is visited, its state
// written and read back through a save capture, and the map deleted; the pool must be as it was.
//
// Input: a mode byte, then the file after its magic and format version, which the harness writes;
// the map's block starts the file. Mode bit 0 reads the file a second time over what the first
// read made; bit 1 skips the save round trip.

#include "core/files/cFile.h"
#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "game/core/gcMap.h"
#include "game/core/gcReplicationVisitor.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void CheckAt(bool condition, int line)
{
    if (!condition) {
        std::fprintf(stderr, "MapFuzz: check on line %d failed\n", line);
        std::abort();
    }
}
#define Check(condition) CheckAt((condition), __LINE__)

void CountVisit(cBase*, cBase*, void* context)
{
    ++*static_cast<int*>(context);
}

void ReadMap(uint8_t mode, const uint8_t* data, size_t size)
{
    static FuzzDisc disc("map");
    static cDynamicMemPool pool("MapFuzz", 0x400000, 0);
    std::FILE* out = disc.Create("/Maps/map.dat");
    if (out == nullptr) {
        return;
    }
    FuzzPutFileHeader(out, false);
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    const unsigned int usedBefore = pool.GetAllocator()->GetUsedSize();
    gcMap* map = new (&pool) gcMap(nullptr);
    Check(map != nullptr);
    Check(gcMap::Get() == map);
    for (int pass = 0; pass < ((mode & 1) != 0 ? 2 : 1); ++pass) {
        cFile file;
        Check(file.Open("/Maps/map.dat"));
        map->Read(file, &pool);
        Check(file.GetCurrentPos() <= file.GetSize());
        file.Close(false);
    }
    int visits = 0;
    map->VisitReferences(0x2000, nullptr, CountVisit, &visits, 1);
    Check(map->GetRegion(0) == nullptr && map->GetRegion(1) == nullptr);

    if ((mode & 2) == 0) {
        static unsigned char buffer[0x8000];
        cOutStream capture(buffer, sizeof(buffer));
        gcReplicationVisitor writer(&capture);
        map->Replicate(&writer);
        cInStream restore(buffer, capture.HasOverflowed() ? static_cast<int>(sizeof(buffer))
                                                          : (capture.GetPosition() + 7) / 8);
        gcReplicationVisitor reader(&restore);
        map->Replicate(&reader);
    }

    delete map;
    Check(gcMap::Get() == nullptr);
    Check(FuzzPoolUseIsBack(pool.GetAllocator()->GetUsedSize(), usedBefore));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzInput scope;
    if (size < 1 || size > 0x10000) {
        return 0;
    }
    ReadMap(data[0], data + 1, size - 1);
    return 0;
}
