// The background loader's costs. Locked mode: one allocation and free on a map-sized dynamic pool
// with the allocator in locked mode, against the same without it. Object loads: a batch of 100
// object files read into a map by the loader thread (started, then waited for), against the same
// load on the calling thread.

#include "core/files/cFile.h"
#include "core/files/cFileSystem.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cType.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcMap.h"
#include "game/script/definitions/gcConstant.h"
#include "platform/disc/DVDControl.h"
#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/TempFolder.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

// A constant kept in a file of its own, so that the map's constant group loads it by type and GUID.
class tBenchObject : public gcConstant
{
    SNOW_TYPE(tBenchObject)
public:
    explicit tBenchObject(cBase* owner) : gcConstant(owner) {}
    bool Read(cFile& file, cMemPool*) override
    {
        cReadBlock block(file, 1);
        block.Read(m_value);
        return true;
    }
    unsigned int m_value = 0;
};
SNOW_DEFINE_TYPE(tBenchObject, gcConstant, 712, "BenchObjects", "bob", cType::kFlagExternal)

namespace {

constexpr int kObjects = 100;

void BM_AllocFree(benchmark::State& state, bool locked)
{
    cDynamicMemPool pool("Bench Map", 0x400000, 0);
    cMemAllocator* a = pool.GetAllocator();
    if (locked) {
        a->SetFlags(cMemAllocator::kFlagThreadSafe, 0);
    }
    for (auto _ : state) {
        void* p = a->Malloc(96, 8, "bench", 1);
        benchmark::DoNotOptimize(p);
        a->Free(p);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_AllocFreeUnlocked(benchmark::State& state)
{
    BM_AllocFree(state, false);
}
void BM_AllocFreeLocked(benchmark::State& state)
{
    BM_AllocFree(state, true);
}

// A disc with 100 object files and a map to load them into.
struct ObjectDisc
{
    ObjectDisc()
    {
        tBenchObject::Type();
        platform::disc::SetRoot(disc.Path().c_str());
        platform::disc::Reset();
        cFileSystem::Initialize(nullptr);
        for (unsigned int i = 0; i < kObjects; ++i) {
            const cGUID guid{0x42454E00, i + 1};
            char text[cGUID::kTextSize];
            guid.GetText(text);
            snowtools::ChunkFileWriter w;
            w.BeginFile();
            w.BeginBlock(2);
            w.U32(0);
            w.U32(0);
            w.U32(0);
            w.Name("Bench");
            w.U32(0);
            w.U32(0);
            w.U32(0);
            w.EndBlock();
            w.BeginBlock(1);
            w.U32(i);
            w.EndBlock();
            w.EndFile();
            disc.Write(std::string("BenchObjects/") + text + ".bob", w);
            guids.push_back(guid);
        }
    }

    // A fresh map in an emptied pool, and the records of every object.
    std::vector<gcMap::cObjectLoad> Fresh()
    {
        delete gcMap::Get();
        pool.Allocator().Reset();
        gcMap* map = new (&pool) gcMap(nullptr);
        pool.SetOwner(map);
        std::vector<gcMap::cObjectLoad> records(kObjects);
        for (int i = 0; i < kObjects; ++i) {
            records[i].pManagedType = tBenchObject::Type();
            records[i].guid = guids[i];
            records[i].nVisitMask = 0x200;
        }
        return records;
    }

    ~ObjectDisc() { delete gcMap::Get(); }

    snowtools::TempFolder disc{"loaderbench"};
    cDynamicMemPool pool{"Bench Map", 0x400000, 0};
    std::vector<cGUID> guids;
};

void BM_LoadObjects(benchmark::State& state, bool onLoader)
{
    ObjectDisc disc;
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    gcBackgroundLoader::SetSynchronous(false);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<gcMap::cObjectLoad> records = disc.Fresh();
        state.ResumeTiming();
        bool ok = false;
        if (onLoader) {
            loader.PreLoad();
            loader.SetObjectJobs(records.data(), kObjects);
            loader.Start();
            loader.WaitForFinish();
            ok = !loader.IsFailed();
        } else {
            ok = loader.LoadObjects(kObjects, records.data());
        }
        if (!ok) {
            state.SkipWithError("an object did not load");
            break;
        }
    }
    loader.PreLoad();
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_LoadObjectsOnCallingThread(benchmark::State& state)
{
    BM_LoadObjects(state, false);
}
void BM_LoadObjectsOnLoaderThread(benchmark::State& state)
{
    BM_LoadObjects(state, true);
}

} // namespace

BENCHMARK(BM_AllocFreeUnlocked);
BENCHMARK(BM_AllocFreeLocked);
BENCHMARK(BM_LoadObjectsOnCallingThread)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadObjectsOnLoaderThread)->Unit(benchmark::kMicrosecond);
